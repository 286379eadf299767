// The collision queries and the collision events over random scenes, against a walk of each
// target's whole list in its order: instances are made, moved, resized, turned, given other
// sprites and masks, changed into other objects, deactivated and destroyed between queries.
// Objects have parents, so that a query on a parent meets its children in the parent's order,
// and some boxes are so large that the grid keeps them aside. A game of more objects than the
// grid tells apart by their lists' bits has instances of objects whose lists share the bits of
// the four's lists; a crowded game has instances of 70 objects, most of them children in a tree
// whose parents change while it runs, packed so that every cell holds instances of many.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/GlobalTables.h"
#include "game/Objects.h"
#include "game/Step.h"
#include "sprites/Sprite.h"
#include "sprites/resources/ResourceFunctions.h"
#include "sprites/tests/game/GameWorld.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using Lines = std::vector<std::string>;

constexpr int32_t kObjects = 4;  // 0 base; 1 unit (child of 0); 2 ring (solid); 3 dot (child of 1)
constexpr int32_t kArea = 300;
constexpr int32_t kAlikeFirst = 32;  // the first object whose lists have the bits of object 0's
constexpr int32_t kCrowdObjects = 70;

class CollisionScan : public GameWorld, public ::testing::WithParamInterface<uint32_t> {
protected:
    // The four objects, with their collision events.
    void AddFour(DataFileWriter& w) {
        GameObject base = SpriteObject("base", spriteBlock, {{kEventCollision, 2}});
        GameObject unit = SpriteObject("unit", spriteWidget, {{kEventCollision, 2}, {kEventCollision, 1}});
        unit.parent = 0;
        GameObject ring = SpriteObject("ring", spriteRing, {{kEventCollision, 1}, {kEventCollision, 3}}, true);
        GameObject dot = SpriteObject("dot", spriteBall, {{kEventCollision, 2}});
        dot.parent = 1;
        for (const GameObject& o : {base, unit, ring, dot}) w.AddObject(o);
    }

    // Starts a room of random instances of the four objects. With alike, 32 more objects follow
    // (no parents, no events): each list gets the next of 64 bits, so objects 32 to 35 have
    // the bits of objects 0 to 3, and instances of those four are made as well.
    void StartScene(std::mt19937& rng, int32_t count, bool alike = false) {
        DataFileWriter w;
        AddFour(w);
        const int32_t sprites[] = {spriteBlock, spriteWidget, spriteRing, spriteBall};
        for (int32_t i = kObjects; alike && i < kAlikeFirst + kObjects; ++i)
            w.AddObject(SpriteObject("other" + std::to_string(i), sprites[i % kObjects], {}));
        std::vector<RoomInstance> instances;
        for (int32_t i = 0; i < count; ++i) {
            int32_t object = Pick(rng, alike ? 2 * kObjects : kObjects);
            if (object >= kObjects) object += kAlikeFirst - kObjects;
            instances.push_back(Inst(object, 100001 + i, Pick(rng, kArea), Pick(rng, kArea)));
        }
        StartGame(w, instances);
        if (alike)
            for (int32_t i = 0; i < kObjects; ++i) {
                ASSERT_EQ(ObjectMap_Find(i)->m_Instances.bit, ObjectMap_Find(kAlikeFirst + i)->m_Instances.bit);
                ASSERT_EQ(ObjectMap_Find(i)->m_AllInstances.bit, ObjectMap_Find(kAlikeFirst + i)->m_AllInstances.bit);
            }
    }

    // Starts a room of random instances of 70 objects: the four, then 66 more, each a child of
    // an earlier one (two in three) or of none, every fifth with a collision event with an
    // earlier one. The lists of so many share bits in every way.
    void StartCrowd(std::mt19937& rng, int32_t count) {
        DataFileWriter w;
        AddFour(w);
        const int32_t sprites[] = {spriteBlock, spriteWidget, spriteRing, spriteBall};
        for (int32_t i = kObjects; i < kCrowdObjects; ++i) {
            GameObject o = SpriteObject("crowd" + std::to_string(i), sprites[Pick(rng, 4)], {});
            if (i % 5 == 0) o = SpriteObject(o.name, o.sprite, {{kEventCollision, static_cast<uint32_t>(Pick(rng, i))}});
            if (Pick(rng, 3) != 0) o.parent = Pick(rng, i);
            w.AddObject(o);
        }
        std::vector<RoomInstance> instances;
        for (int32_t i = 0; i < count; ++i)
            instances.push_back(Inst(Pick(rng, kCrowdObjects), 100001 + i, Pick(rng, kArea), Pick(rng, kArea)));
        StartGame(w, instances);
        objectCount = kCrowdObjects;
    }

    static int32_t Pick(std::mt19937& rng, int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); }

    // Every instance in the room's lists, live or not.
    static std::vector<CInstance*> Everyone() {
        std::vector<CInstance*> out;
        for (InstanceList* list : {&Run_CurrentRoom()->m_Active, &Run_CurrentRoom()->m_Deactivated})
            for (CInstance* in = list->first; in; in = in->m_pNext) out.push_back(in);
        return out;
    }
    static CInstance* SomeLive(std::mt19937& rng) {
        std::vector<CInstance*> live;
        for (CInstance* in : Everyone())
            if (Instance_IsLive(in)) live.push_back(in);
        return live.empty() ? nullptr : live[Pick(rng, static_cast<int32_t>(live.size()))];
    }

    // One random change of the kinds games make.
    void Change(std::mt19937& rng) {
        std::vector<CInstance*> all = Everyone();
        if (all.empty()) return;
        CInstance* in = all[Pick(rng, static_cast<int32_t>(all.size()))];
        const int32_t sprites[] = {spriteBlock, spriteRing, spriteWidget, spriteBall, -1};
        const float scales[] = {1.0f, 2.0f, -1.0f, 0.5f, 0.0f, 45.0f};
        const float angles[] = {0.0f, 30.0f, 90.0f, 200.0f};
        switch (Pick(rng, 10)) {
        case 0:
        case 1:
        case 2: in->SetPosition(static_cast<float>(Pick(rng, kArea)), static_cast<float>(Pick(rng, kArea))); break;
        case 3: in->SetPosition(in->m_X + static_cast<float>(Pick(rng, 9)) - 4.5f, in->m_Y + static_cast<float>(Pick(rng, 7)) - 3.0f); break;
        case 4: Call("instance_create", nullptr, {static_cast<double>(Pick(rng, kArea)), static_cast<double>(Pick(rng, kArea)),
                                                  static_cast<double>(Pick(rng, objectCount))}); break;
        case 5: if (Instance_IsLive(in)) Call("instance_destroy", in, {}); break;
        case 6: (Pick(rng, 2) ? in->SetSpriteIndex(sprites[Pick(rng, 5)]) : in->SetMaskIndex(sprites[Pick(rng, 5)])); break;
        case 7: (Pick(rng, 2) ? in->SetImageXScale(scales[Pick(rng, 6)]) : in->SetImageYScale(scales[Pick(rng, 6)])); break;
        case 8: in->SetImageAngle(angles[Pick(rng, 4)]); break;
        case 9:
            if (Pick(rng, 3) == 0) {
                Call("instance_activate_all", nullptr, {});
            } else if (Pick(rng, 2) == 0) {
                Call("instance_deactivate_object", nullptr, {static_cast<double>(in->m_ID)});
            } else if (Instance_IsLive(in)) {
                Call("instance_change", in, {static_cast<double>(Pick(rng, objectCount)), 0});
            }
            if (objectCount > kObjects && Pick(rng, 4) == 0) {
                // Another parent, always an earlier object (or none): instances made from now on
                // enter its lists, those made before stay in the lists they entered.
                const int32_t child = kObjects + Pick(rng, objectCount - kObjects);
                Call("object_set_parent", nullptr, {static_cast<double>(child), static_cast<double>(Pick(rng, child + 1) - 1)});
            }
            UpdateActiveLists();
            break;
        }
    }

    // The target's instances in its order, the whole list walked.
    static std::vector<CInstance*> Walk(int32_t target) {
        std::vector<CInstance*> out;
        if (target == TARGET_ALL) {
            for (CInstance* in = Run_CurrentRoom()->m_Active.first; in; in = in->m_pNext)
                if (Instance_IsLive(in)) out.push_back(in);
        } else if (target > 99999) {
            CInstance* in = InstanceMap_Find(target);
            if (Instance_IsLive(in)) out.push_back(in);
        } else if (CObjectDef* object = ObjectMap_Find(target)) {
            for (ObjectInstanceLink* l = object->m_AllInstances.first; l; l = l->next)
                if (Instance_IsLive(l->instance)) out.push_back(l->instance);
        }
        return out;
    }
    template <typename Test>
    static double FirstOf(int32_t target, Test test) {
        for (CInstance* in : Walk(target))
            if (test(in)) return in->m_ID;
        return TARGET_NOONE;
    }
    // The first of the target meeting self placed at (x, y).
    static double PlacedFirst(CInstance* self, float x, float y, int32_t target, bool solidOnly = false) {
        const float ox = self->m_X, oy = self->m_Y;
        self->SetPosition(x, y);
        const double id = FirstOf(target, [&](CInstance* in) {
            return in != self && (!solidOnly || in->m_Solid) && Collision_Instance(self, in, true);
        });
        self->SetPosition(ox, oy);
        return id;
    }

    // Defined with the collision events' effects below.
    void CompareEventRounds(std::mt19937& rng, int32_t rounds);

    int32_t objectCount = kObjects;  // the objects of the scene

    // Gives one of the four sprites a box of its own (the sprite in manual mode), as a game
    // does with sprite_set_bbox: the instances drawn with it change their boxes (those using it
    // only as their mask keep theirs until something else changes them).
    void SetSomeSpriteBox(std::mt19937& rng) {
        const int32_t sprites[] = {spriteBlock, spriteRing, spriteWidget, spriteBall};
        const double sprite = sprites[Pick(rng, 4)];
        const int32_t left = Pick(rng, 24) - 8, top = Pick(rng, 24) - 8;
        Call("sprite_set_bbox_mode", nullptr, {sprite, static_cast<double>(SPRITE_BBOX_MANUAL)});
        Call("sprite_set_bbox", nullptr, {sprite, static_cast<double>(left), static_cast<double>(top),
                                          static_cast<double>(left + Pick(rng, 40)), static_cast<double>(top + Pick(rng, 40))});
    }

    // With spriteBoxes, some rounds also change a sprite's box, and the box of every instance
    // without a mask is worked out afresh from its sprite before the walks compare.
    void AskRounds(std::mt19937& rng, int32_t rounds, bool spriteBoxes = false) {
        for (int32_t round = 0; round < rounds && !HasFailure(); ++round) {
            for (int32_t c = Pick(rng, 4); c > 0; --c) Change(rng);
            if (spriteBoxes) {
                if (Pick(rng, 2) == 0) SetSomeSpriteBox(rng);
                for (CInstance* in : Everyone())
                    if (in->m_MaskIndex < 0) Compute_BoundingBox(in);
            }
            AskAll(rng, "round " + std::to_string(round));
        }
    }

    // Asks each query once with random arguments and compares with the walk.
    void AskAll(std::mt19937& rng, const std::string& where) {
        CInstance* self = SomeLive(rng);
        if (!self) return;
        const int32_t targets[] = {Pick(rng, objectCount), 1, 2, 3, TARGET_ALL, self->m_ID, 100001 + Pick(rng, 80)};
        const int32_t target = targets[Pick(rng, 7)];
        // Mostly next to some instance, so that most queries meet something.
        CInstance* near = SomeLive(rng);
        const bool nearby = Pick(rng, 4) != 0;
        const float x = nearby ? near->m_X + static_cast<float>(Pick(rng, 24)) - 12.0f : static_cast<float>(Pick(rng, kArea));
        const float y = nearby ? near->m_Y + static_cast<float>(Pick(rng, 24)) - 12.0f : static_cast<float>(Pick(rng, kArea));
        const float x2 = x + static_cast<float>(Pick(rng, 120)) - 60.0f, y2 = y + static_cast<float>(Pick(rng, 120)) - 60.0f;
        const float r = static_cast<float>(Pick(rng, 40));
        const bool precise = Pick(rng, 2), notMe = Pick(rng, 2);
        const double t = target, p = precise, n = notMe;
        const std::string at = where + " self " + std::to_string(self->m_ID) + " target " + std::to_string(target) +
                               " at " + std::to_string(x) + "," + std::to_string(y);
        const double place = PlacedFirst(self, x, y, target);
        EXPECT_EQ(Call("instance_place", self, {x, y, t}), place) << at;
        EXPECT_EQ(Call("place_meeting", self, {x, y, t}), place != TARGET_NOONE ? 1 : 0) << at;
        // Where the instance stands now, as a step's own checks ask.
        EXPECT_EQ(Call("instance_place", self, {self->m_X, self->m_Y, t}), PlacedFirst(self, self->m_X, self->m_Y, target)) << at;
        EXPECT_EQ(Call("place_free", self, {x, y}), PlacedFirst(self, x, y, TARGET_ALL, true) == TARGET_NOONE ? 1 : 0) << at;
        EXPECT_EQ(Call("place_empty", self, {x, y}), PlacedFirst(self, x, y, TARGET_ALL) == TARGET_NOONE ? 1 : 0) << at;
        auto notSelf = [&](CInstance* in) { return !(notMe && in == self); };
        const double circle = notMe && target == self->m_ID ? TARGET_NOONE : FirstOf(target, [&](CInstance* in) {
            return notSelf(in) && in->CollidesEllipse(x - r, y - r, x + r, y + r, precise);
        });
        EXPECT_EQ(Call("collision_circle", self, {x, y, r, t, p, n}), circle) << at << " r " << r;
        const double point = notMe && target == self->m_ID ? TARGET_NOONE : FirstOf(target, [&](CInstance* in) {
            return notSelf(in) && in->CollidesPoint(x, y, precise);
        });
        EXPECT_EQ(Call("collision_point", self, {x, y, t, p, n}), point) << at;
        const double rect = notMe && target == self->m_ID ? TARGET_NOONE : FirstOf(target, [&](CInstance* in) {
            return notSelf(in) && in->CollidesRectangle(x, y, x2, y2, precise);
        });
        EXPECT_EQ(Call("collision_rectangle", self, {x, y, x2, y2, t, p, n}), rect) << at;
        const double line = notMe && target == self->m_ID ? TARGET_NOONE : FirstOf(target, [&](CInstance* in) {
            return notSelf(in) && in->CollidesLine(x, y, x2, y2, precise);
        });
        EXPECT_EQ(Call("collision_line", self, {x, y, x2, y2, t, p, n}), line) << at;
        EXPECT_EQ(Call("instance_position", self, {x, y, t}),
                  FirstOf(target, [&](CInstance* in) { return in->CollidesPoint(x, y, true); }))
            << at;
        if (target != TARGET_ALL && target <= 99999) {
            EXPECT_EQ(Call("instance_number", self, {t}), static_cast<double>(Walk(target).size())) << at;
        }
    }
};

TEST_P(CollisionScan, QueriesAnswerTheFirstOfTheTargetAsAWalkOfItsWholeListDoes) {
    std::mt19937 rng(GetParam());
    StartScene(rng, 80);
    AskRounds(rng, 80);
}

// What a collision event does: each in turn moves its instance a little, moves it far, moves
// the next instance by id, or destroys its instance (the events' order decides the outcome).
uint32_t s_Count = 0;
void EventEffect(CInstance* self, int32_t type, int32_t) {
    if (type != kEventCollision) return;
    switch ((static_cast<uint32_t>(self->m_ID) * 7u + s_Count++) % 5u) {
    case 0: self->SetPosition(self->m_X + 13.0f, self->m_Y); break;
    case 1: self->SetPosition(self->m_X - 70.0f, self->m_Y + 5.0f); break;
    case 2:
        if (CInstance* next = InstanceMap_Find(self->m_ID + 1)) next->SetPosition(self->m_X + 3.0f, self->m_Y + 3.0f);
        break;
    case 3: Command_DestroyInstance(self); break;
    default: break;
    }
}

// The collision events of one pass as the whole lists give them: for each instance of the
// first object in order, each instance of the second in order.
void WalkCollisionEvents() {
    ISpriteHooks& sprites = Hooks_Sprites();
    for (int32_t p = 0; p < g_CollisionPairCount; ++p) {
        CObjectDef* objectI = ObjectMap_Find(g_pCollisionPairs[p].i);
        CObjectDef* objectJ = ObjectMap_Find(g_pCollisionPairs[p].j);
        if (!objectI || !objectJ || objectI->m_Instances.count == 0) continue;
        const uint64_t stamp = EventPassCounter++;
        auto skipped = [&](CInstance* i) { return i->m_MarkedDestroyed || i->m_Deactivated || i->m_CreationStamp > stamp; };
        auto moveBack = [](CInstance* i) {
            i->SetPosition(i->m_XPrevious, i->m_YPrevious);
            i->m_PathPosition = i->m_PathPositionPrevious;
        };
        for (ObjectInstanceLink* la = objectI->m_Instances.first; la; la = la->next) {
            CInstance* a = la->instance;
            if (skipped(a)) continue;
            for (ObjectInstanceLink* lb = objectJ->m_Instances.first; lb; lb = lb->next) {
                CInstance* b = lb->instance;
                if (b == a || skipped(b) || skipped(a) || !sprites.InstancesCollide(a, b, true)) continue;
                const bool solid = a->m_Solid || b->m_Solid;
                if (solid) moveBack(a), moveBack(b);
                PerformEventObject(a, b, a->m_ObjectIndex, EVENT_COLLISION, b->m_ObjectIndex);
                PerformEventObject(b, a, b->m_ObjectIndex, EVENT_COLLISION, a->m_ObjectIndex);
                if (solid) {
                    for (CInstance* i : {a, b}) i->SetPosition(i->m_X + i->m_HSpeed, i->m_Y + i->m_VSpeed);
                    if (sprites.InstancesCollide(a, b, true)) moveBack(a), moveBack(b);
                }
            }
        }
    }
}

struct Snapshot {
    CInstance* in;
    float x, y, xp, yp;
    uint8_t destroyed, destroyEventDone;
};

// Runs rounds of random changes, each followed by one pass of the collision events, and
// compares the events and where they leave the instances with a walk of both lists.
void CollisionScan::CompareEventRounds(std::mt19937& rng, int32_t rounds) {
    spine_test::OnEvent() = EventEffect;
    for (int32_t round = 0; round < rounds && !HasFailure(); ++round) {
        for (int32_t c = Pick(rng, 6); c > 0; --c) Change(rng);
        std::vector<Snapshot> before;
        for (CInstance* in : Everyone()) {
            in->m_HSpeed = static_cast<float>(Pick(rng, 5)) - 2.0f;
            in->m_VSpeed = static_cast<float>(Pick(rng, 5)) - 2.0f;
            before.push_back({in, in->m_X, in->m_Y, in->m_XPrevious, in->m_YPrevious, in->m_MarkedDestroyed,
                              in->m_DestroyEventDone});
        }
        TakeLog();
        s_Count = 0;
        HandleCollision();
        const Lines events = TakeLog();
        std::vector<Snapshot> after;
        for (const Snapshot& s : before) {
            after.push_back({s.in, s.in->m_X, s.in->m_Y, 0, 0, s.in->m_MarkedDestroyed, 0});
            s.in->SetPosition(s.x, s.y);
            s.in->m_MarkedDestroyed = s.destroyed;
            s.in->m_DestroyEventDone = s.destroyEventDone;
        }
        s_Count = 0;
        WalkCollisionEvents();
        const std::string at = "round " + std::to_string(round);
        EXPECT_EQ(events, TakeLog()) << at;
        for (const Snapshot& s : after) {
            EXPECT_EQ(s.x, s.in->m_X) << at << " instance " << s.in->m_ID;
            EXPECT_EQ(s.y, s.in->m_Y) << at << " instance " << s.in->m_ID;
            EXPECT_EQ(s.destroyed, s.in->m_MarkedDestroyed) << at << " instance " << s.in->m_ID;
        }
    }
}

TEST_P(CollisionScan, CollisionEventsComeInTheOrderOfAWalkOfBothLists) {
    std::mt19937 rng(GetParam());
    StartScene(rng, 120);
    CompareEventRounds(rng, 10);
}

// Instances of objects whose lists share the bits of the target's are gathered with it and
// must be told apart by their lists.
TEST_P(CollisionScan, ObjectsWhoseListsShareBitsAreToldApart) {
    std::mt19937 rng(GetParam());
    StartScene(rng, 120, true);
    if (HasFatalFailure()) return;
    AskRounds(rng, 40);
    CompareEventRounds(rng, 5);
}

// Every cell holds instances of many objects, their lists sharing bits, and a query on a parent
// meets instances of many children: the queries and the events read only the instances of the
// target's lists, and still answer as the walks do while instances change objects and objects
// change parents.
TEST_P(CollisionScan, CrowdsOfManyObjectsAnswerAsTheWalksDo) {
    InitResourceFunctions();
    std::mt19937 rng(GetParam());
    StartCrowd(rng, 300);
    if (HasFatalFailure()) return;
    AskRounds(rng, 60);
    CompareEventRounds(rng, 6);
}

// A sprite's box set by the game moves the boxes of the instances drawn with it, for the
// queries' look-up as for the walks.
TEST_P(CollisionScan, SpriteBoxesSetByTheGameMoveTheBoxesOfTheInstancesDrawnWithThem) {
    InitResourceFunctions();
    std::mt19937 rng(GetParam());
    StartScene(rng, 80);
    AskRounds(rng, 60, true);
}

// Instances that move a pixel or three at a time, as those of a stepping game do, some of them
// growing or shrinking now and then: every query between the moves, and the collision events,
// answer as the walks do, however far each instance has drifted since it was last filed.
TEST_P(CollisionScan, InstancesDriftingAFewPixelsAtATimeAnswerAsTheWalksDo) {
    std::mt19937 rng(GetParam());
    StartScene(rng, 80);
    const float scales[] = {1.0f, 0.5f, 1.25f, -1.0f};
    for (int32_t round = 0; round < 60 && !HasFailure(); ++round) {
        for (CInstance* in : Everyone()) {
            in->SetPosition(in->m_X + static_cast<float>(Pick(rng, 7) - 3) * 0.75f,
                            in->m_Y + static_cast<float>(Pick(rng, 7) - 3) * 0.75f);
            if (Pick(rng, 16) == 0) in->SetImageXScale(scales[Pick(rng, 4)]);
        }
        AskAll(rng, "round " + std::to_string(round));
        if (round % 10 == 9) CompareEventRounds(rng, 1);
    }
}

// Once every instance is filed, one instance comes into the target's list in each of the ways
// a game brings it there, and is the only instance waiting to be filed: the next query must
// meet it where it now stands.
class GridFiling : public GameWorld {};

TEST_F(GridFiling, AnInstanceThatJustCameIntoTheTargetIsMetWhereItStands) {
    // Changed in place: the instance neither moves nor changes its box, only its lists.
    enum Way { kCreated, kMovedThenChanged, kChangedThenMoved, kChangedInPlace };
    for (Way way : {kCreated, kMovedThenChanged, kChangedThenMoved, kChangedInPlace}) {
        SCOPED_TRACE(way);
        DataFileWriter w;
        w.AddObject(SpriteObject("seeker", spriteBlock));
        w.AddObject(SpriteObject("target", spriteBlock));
        // The seeker, a target far off and an instance of the seeker's object to change.
        StartGame(w, {Inst(0, 100001, 10, 10), Inst(1, 100002, 900, 900), Inst(0, 100003, 400, 400)});
        CInstance* self = InstanceMap_Find(100001);
        CInstance* other = InstanceMap_Find(100003);
        // Files every instance.
        ASSERT_EQ(Call("instance_place", self, {500, 500, 1}), TARGET_NOONE);
        double expected = 100003;
        float at = 500;  // where the instance that came into the target stands
        switch (way) {
        case kCreated: expected = Call("instance_create", nullptr, {500, 500, 1}); break;
        case kMovedThenChanged:
            other->SetPosition(500, 500);
            Call("instance_change", other, {1, 0});
            UpdateActiveLists();
            break;
        case kChangedThenMoved:
            Call("instance_change", other, {1, 0});
            UpdateActiveLists();
            other->SetPosition(500, 500);
            break;
        case kChangedInPlace:
            Call("instance_change", other, {1, 0});
            UpdateActiveLists();
            at = 400;
            break;
        }
        EXPECT_EQ(Call("instance_place", self, {at, at, 1}), expected);
        EXPECT_EQ(Call("place_meeting", self, {at, at, 1}), 1);
        EXPECT_EQ(Call("collision_point", self, {at + 5, at + 5, 1, 1, 1}), expected);
        if (way != kChangedInPlace) {
            EXPECT_EQ(Call("instance_place", self, {400, 400, 1}), TARGET_NOONE);
        }
        // Where the changed instance stood, as one of the seeker's object, nothing is left.
        EXPECT_EQ(Call("instance_place", self, {400, 400, 0}), way == kCreated ? 100003 : TARGET_NOONE);
    }
}

TEST_F(GridFiling, AnInstanceTestedElsewhereIsMetWhereItStandsAfterwards) {
    // Filed where it stands, moved just before its test (waiting to be filed), or turned (its box
    // waiting to be worked out where it stands): after place_meeting tests it at (500, 500), it
    // is met at (100, 100), where it stands, not at (500, 500); its box is the one it has there.
    enum Way { kFiled, kMovedBefore, kTurnedBefore };
    for (Way way : {kFiled, kMovedBefore, kTurnedBefore}) {
        SCOPED_TRACE(way);
        DataFileWriter w;
        w.AddObject(SpriteObject("mover", spriteBlock));
        w.AddObject(SpriteObject("seeker", spriteBlock));
        StartGame(w, {Inst(0, 100001, 60, 60), Inst(1, 100002, 900, 900)});
        CInstance* mover = InstanceMap_Find(100001);
        CInstance* seeker = InstanceMap_Find(100002);
        mover->SetPosition(100, 100);
        // Files every instance.
        if (way != kMovedBefore) {
            ASSERT_EQ(Call("instance_place", seeker, {800, 800, 0}), TARGET_NOONE);
        }
        if (way == kTurnedBefore) mover->SetDirection(45);
        EXPECT_EQ(Call("place_meeting", mover, {500, 500, 1}), 0);
        EXPECT_EQ(mover->m_X, 100);
        EXPECT_EQ(Call("instance_place", seeker, {100, 100, 0}), 100001);
        EXPECT_EQ(Call("instance_place", seeker, {500, 500, 0}), TARGET_NOONE);
        EXPECT_EQ(Call("collision_point", seeker, {101, 101, 0, 0, 0}), 100001);
        EXPECT_EQ(Call("collision_point", seeker, {501, 501, 0, 0, 0}), TARGET_NOONE);
        mover->EnsureBoundingBox();
        EXPECT_EQ(mover->m_BBoxLeft, 100);
        EXPECT_EQ(mover->m_BBoxTop, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CollisionScan, ::testing::Range(1u, 41u));

}  // namespace KW_LOCAL
}  // namespace
