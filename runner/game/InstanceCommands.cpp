// Instance commands, queries and movements on the current room.
#include "game/InstanceCommands.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/InstanceGrid.h"
#include "core/ObjectDef.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "game/BuiltinVariables.h"
#include "game/GlobalVariables.h"
#include "game/Objects.h"

// Finds instances by target and by shape, and creates, alters or moves them. FindTarget walks a
// target in order. FirstInArea narrows the same target through the collision grid and falls back
// to that walk when the grid can't serve. The Meets tests then decide, through g_CollisionHooks
// where a hook is set and by boxes otherwise. Placement queries shift the instance with
// TrialPosition, test it and put it back; the contact, outside and bounce movements repeat such
// queries. The search buffers are static, so a shape test must not start another search.
CollisionHooks g_CollisionHooks;

namespace {
namespace KW_LOCAL {

// Pi rounded to single precision, then held as a double. Right angles therefore come out slightly
// off: the cosine for direction 90 is about -4.4e-8 instead of 0, which vanishes when added to a
// float coordinate such as 100.
constexpr double PI_SINGLE = 3.1415927410125732;

InstanceList* ActiveList() { return g_InstanceHooks.activeList ? g_InstanceHooks.activeList() : nullptr; }

// Copies the live instances into a separate vector, so callers can run events that alter the
// room's list without upsetting their loop. Instances created by those events are not visited.
std::vector<CInstance*> ActiveInstances() {
    std::vector<CInstance*> out;
    if (InstanceList* list = ActiveList()) {
        for (CInstance* in = list->first; in; in = in->m_pNext)
            if (Instance_IsLive(in)) out.push_back(in);
    }
    return out;
}

// --- shapes: the sprites subsystem's tests, else bounding boxes ---

bool HasShape(CInstance* in) {
    // A mask index of 0 or more takes the place of the sprite; a negative one falls back to it.
    // Only the lookup's success counts here, so info is thrown away.
    int32_t shape = in->m_MaskIndex >= 0 ? in->m_MaskIndex : in->m_SpriteIndex;
    SpriteShapeInfo info;
    return g_InstanceHooks.getSprite && g_InstanceHooks.getSprite(shape, &info);
}

// The box an instance covers: [left, right + 1) x [top, bottom + 1).
struct Box {
    double left, top, right, bottom;
};
// The stored right and bottom are the last pixels covered, so adding 1 turns them into exclusive
// edges. A box stored as 10 to 19 becomes [10, 20): x = 19.5 is inside, x = 20 is not.
Box BoxOf(CInstance* in) {
    in->EnsureBoundingBox();
    return {static_cast<double>(in->m_BBoxLeft), static_cast<double>(in->m_BBoxTop),
            static_cast<double>(in->m_BBoxRight) + 1.0, static_cast<double>(in->m_BBoxBottom) + 1.0};
}

bool MeetsInstance(CInstance* a, CInstance* b, bool precise) {
    if (g_CollisionHooks.instanceInstance) return g_CollisionHooks.instanceInstance(a, b, precise);
    if (!HasShape(a) || !HasShape(b)) return false;
    // With exclusive far edges, neighbours that only touch don't meet: a box stored as 10 to 19
    // ends at 20, and one starting at 20 fails 20 < 20.
    Box p = BoxOf(a), q = BoxOf(b);
    return p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
}

bool MeetsPoint(CInstance* in, float x, float y, bool precise) {
    if (g_CollisionHooks.instancePoint) return g_CollisionHooks.instancePoint(in, x, y, precise);
    if (!HasShape(in)) return false;
    Box b = BoxOf(in);
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

bool MeetsRectangle(CInstance* in, float x1, float y1, float x2, float y2, bool precise) {
    if (g_CollisionHooks.instanceRectangle) return g_CollisionHooks.instanceRectangle(in, x1, y1, x2, y2, precise);
    if (!HasShape(in)) return false;
    Box b = BoxOf(in);
    // The corners may come in any order. The rectangle includes its own far edges while the box
    // excludes its own: against a box stored as 10 to 19, a rectangle from 0 to 10 meets it and
    // one from 20 to 30 does not.
    double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), btm = std::max(y1, y2);
    return l < b.right && r >= b.left && t < b.bottom && btm >= b.top;
}

bool MeetsEllipse(CInstance* in, float x1, float y1, float x2, float y2, bool precise) {
    if (g_CollisionHooks.instanceEllipse) return g_CollisionHooks.instanceEllipse(in, x1, y1, x2, y2, precise);
    if (!HasShape(in)) return false;
    Box b = BoxOf(in);
    double cx = (static_cast<double>(x1) + x2) / 2, cy = (static_cast<double>(y1) + y2) / 2;
    double rx = std::fabs(static_cast<double>(x2) - x1) / 2, ry = std::fabs(static_cast<double>(y2) - y1) / 2;
    // A flat ellipse has no radius to divide by, so it is tested as the rectangle, here a line or
    // a point, that it has shrunk to.
    if (rx <= 0.0 || ry <= 0.0) return MeetsRectangle(in, x1, y1, x2, y2, precise);
    // Takes the point of the box nearest the centre and measures it in units of the radii, where
    // the ellipse is a unit circle. For corners (0, 0) and (20, 10) the centre is (10, 5) and the
    // radii 10 and 5. A box whose top left is (18, 9) gives 0.8 and 0.8, so 1.28 > 1 and no
    // meeting, although the bounding rectangle meets it.
    double nx = std::clamp(cx, b.left, b.right), ny = std::clamp(cy, b.top, b.bottom);
    double dx = (nx - cx) / rx, dy = (ny - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

bool MeetsLine(CInstance* in, float x1, float y1, float x2, float y2, bool precise) {
    if (g_CollisionHooks.instanceLine) return g_CollisionHooks.instanceLine(in, x1, y1, x2, y2, precise);
    if (!HasShape(in)) return false;
    Box b = BoxOf(in);
    // Clip the segment against the box (parametric form).
    double t0 = 0.0, t1 = 1.0;
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    // One entry per side: left, right, top, bottom. p is how fast the segment moves outwards
    // across that side, and q is how far inside it the segment starts, negative when it starts
    // outside.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - b.left, b.right - x1, y1 - b.top, b.bottom - y1};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so it can't cross it: starting outside rules out
        // a meeting, and starting inside sets no limit. This also avoids a division by zero, and
        // lets a segment of zero length work as a point.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        double t = q[i] / p[i];
        // A negative p means the segment enters across this side, which raises t0; a positive one
        // means it leaves, which lowers t1. From (0, 5) to (20, 5) against x [10, 20) and y [0,
        // 10), entering gives t0 = 10 / 20 = 0.5 and leaving gives t1 = 1, so they meet.
        if (p[i] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    return t0 <= t1;
}

// Moves the instance to (x, y) for a test and back afterwards, leaving it as it was: the test runs
// no game code, so its box, the box's mark and its place in the collision grid (filed as it
// stands, or queued to be filed) are put back as they were rather than worked out again.
class TrialPosition {
public:
    TrialPosition(CInstance* in, float x, float y)
        : m_In(in),
          m_X(in->m_X),
          m_Y(in->m_Y),
          m_Box{in->m_BBoxLeft, in->m_BBoxTop, in->m_BBoxRight, in->m_BBoxBottom},
          m_Precise(in->m_PreciseCollision),
          m_Dirty(in->m_BBoxDirty),
          m_Queued(in->m_GridQueueSlot >= 0) {
        // The move comes after the initialisers have saved the old state, since SetPosition may
        // change the box's mark and the grid queue.
        in->SetPosition(x, y);
    }
    ~TrialPosition() {
        // The position goes back first, and the box and its mark are written after it, so that
        // they replace whatever SetPosition did to them.
        m_In->SetPosition(m_X, m_Y);
        m_In->m_BBoxLeft = m_Box[0], m_In->m_BBoxTop = m_Box[1], m_In->m_BBoxRight = m_Box[2], m_In->m_BBoxBottom = m_Box[3];
        m_In->m_PreciseCollision = m_Precise;
        m_In->m_BBoxDirty = m_Dirty;
        // Only an entry that the trial itself caused is taken out. An instance already queued
        // beforehand still waits to be filed and must stay queued.
        if (!m_Queued) InstanceGrid_Unqueue(m_In);
    }
    // A copy would put the instance back a second time, perhaps after it has moved on.
    TrialPosition(const TrialPosition&) = delete;
    TrialPosition& operator=(const TrialPosition&) = delete;

private:
    CInstance* m_In;
    float m_X, m_Y;
    int32_t m_Box[4];
    uint8_t m_Precise, m_Dirty;
    bool m_Queued;
};

// With againstAll, any other instance that meets self blocks the place; without it, only solid
// ones do.
bool FreeAt(CInstance* self, float x, float y, bool againstAll) {
    return againstAll ? Command_PlaceEmpty(self, x, y) : Command_PlaceFree(self, x, y);
}

// A maximum of 0 or less means the default count, not no movement. A positive one that rounds to 0
// does give no steps.
int32_t StepCount(float maximum) { return maximum <= 0.0f ? COMMAND_MOVE_STEPS_DEFAULT : BuiltIn_Round(maximum); }

// Searches the instance's own links rather than the object's list, so the cost depends on how many
// lists the instance is in, not on how many instances the object has.
bool InObjectList(CInstance* in, const CObjectDef* object) {
    for (ObjectInstanceLink* l = in->m_pObjectLinks; l; l = l->nextOfInstance)
        if (l->list == &object->m_AllInstances) return true;
    return false;
}

// Calls visit(instance) for each instance the target reaches now, in order, until it answers
// true; answers that instance, else null.
template <typename Visit>
CInstance* FindTarget(int32_t target, Visit visit) {
    if (target == COMMAND_TARGET_ALL) {
        if (InstanceList* list = ActiveList())
            for (CInstance* in = list->first; in; in = in->m_pNext)
                if (Instance_IsLive(in) && visit(in)) return in;
        return nullptr;
    }
    if (target > 99999) {
        CInstance* in = InstanceMap_Find(target);
        return Instance_IsLive(in) && visit(in) ? in : nullptr;
    }
    CObjectDef* object = ObjectMap_Find(target);
    if (!object) return nullptr;
    for (ObjectInstanceLink* l = object->m_AllInstances.first; l; l = l->next)
        if (Instance_IsLive(l->instance) && visit(l->instance)) return l->instance;
    return nullptr;
}

// A whole-pixel area that holds every shape a query can meet.
struct Area {
    double left, top, right, bottom;
};
Area AreaOf(float x1, float y1, float x2, float y2) {
    return {std::min<double>(x1, x2), std::min<double>(y1, y2), std::max<double>(x1, x2), std::max<double>(y1, y2)};
}

// The area of the instance's box, false when its box follows a skeleton.
bool BoxArea(CInstance* in, Area* area) {
    // The caller must then walk the whole target, since there is no box to narrow the search with.
    if (InstanceGrid_FollowsSkeleton(in)) return false;
    in->EnsureBoundingBox();
    *area = {static_cast<double>(in->m_BBoxLeft), static_cast<double>(in->m_BBoxTop),
             static_cast<double>(in->m_BBoxRight), static_cast<double>(in->m_BBoxBottom)};
    return true;
}

// One buffer kept between searches, so its storage is reused rather than allocated for each query.
std::vector<CInstance*>& Gathered() {
    static std::vector<CInstance*> gathered;
    return gathered;
}

// The first instance of the target, in the target's order, that passes the test: only the
// instances whose boxes may meet the area are tested. Every shape test fails outside the box,
// so the answer is the one a walk of the whole target gives.
template <typename Test>
CInstance* FirstInArea(int32_t target, const Area& area, CInstance* skip, Test test) {
    // An id names at most one instance, so testing it directly needs no grid.
    if (target > 99999) return FindTarget(target, test);
    if (target == COMMAND_TARGET_ALL) {
        InstanceList* list = ActiveList();
        std::vector<CInstance*>& gathered = Gathered();
        if (!list || !InstanceGrid_Gather(area.left, area.top, area.right, area.bottom, nullptr, skip, &gathered))
            return FindTarget(target, test);
        // The room's list has no order numbers: when more than one instance passes, the walk
        // along it tells which comes first.
        static std::vector<CInstance*> passed;  // shape tests run no game code
        passed.clear();
        // The grid's answer is filtered by owner list, so that only instances of the active list
        // count, and by liveness before the shape test.
        for (CInstance* in : gathered)
            if (in->m_pOwnerList == list && Instance_IsLive(in) && test(in)) passed.push_back(in);
        // With none or one passing, order doesn't matter and the walk along the list is saved.
        if (passed.size() <= 1) return passed.empty() ? nullptr : passed[0];
        for (CInstance* in = list->first; in; in = in->m_pNext)
            if (std::find(passed.begin(), passed.end(), in) != passed.end()) return in;
        return nullptr;
    }
    CObjectDef* object = ObjectMap_Find(target);
    if (!object) return nullptr;
    static std::vector<ListCandidate> candidates;  // shape tests run no game code
    if (!Command_ListCandidates(&object->m_AllInstances, area.left, area.top, area.right, area.bottom, 0, skip,
                                &candidates))
        return FindTarget(target, test);
    // Candidates come in list order, so the first that passes is the answer. Destroyed and
    // deactivated ones may be among them and are dropped here.
    for (const ListCandidate& c : candidates)
        if (Instance_IsLive(c.instance) && test(c.instance)) return c.instance;
    return nullptr;
}

template <typename Test>
CInstance* FirstCandidate(CInstance* self, int32_t target, bool notMe, const Area& area, Test test) {
    // Asking for oneself while excluding oneself can't succeed, so the lookup is skipped.
    if (notMe && self && target > 99999 && target == self->m_ID) return nullptr;
    CInstance* skip = notMe ? self : nullptr;
    return FirstInArea(target, area, skip, [&](CInstance* in) { return in != skip && test(in); });
}

void PerformOn(CInstance* in, int32_t type) { PerformInstanceEvent(in, in, type, 0); }

}  // namespace KW_LOCAL
}  // namespace

// The visitor never stops the walk, so the whole target is collected. The result is a snapshot
// that later changes to the lists don't affect.
std::vector<CInstance*> Command_TargetInstances(int32_t target) {
    std::vector<CInstance*> out;
    KW_LOCAL::FindTarget(target, [&](CInstance* in) {
        out.push_back(in);
        return false;
    });
    return out;
}

// --- instances -----------------------------------------------------------------------------------

CInstance* Command_CreateInstance(int32_t object, float x, float y) {
    if (!Object_Exists(object)) {
        Runtime_NonFatalError("Creating instance for non-existing object: %d", object);
        return nullptr;
    }
    CInstance* in = Command_AddInstanceToRoom(x, y, object);
    if (!in) return nullptr;
    // The event runs after the instance is in the room, and the instance is returned without
    // another check. If its own create event destroys it, the caller gets one already marked
    // destroyed.
    KW_LOCAL::PerformOn(in, EVENT_CREATE);
    return in;
}

void Command_DestroyInstance(CInstance* instance) {
    if (!instance || instance->m_DestroyEventDone) return;
    // Set before the event, so a destroy event that destroys its own instance again returns at
    // once instead of recursing. The destroyed mark follows only after the event, so the instance
    // doesn't carry that mark from here while its event runs.
    instance->m_DestroyEventDone = 1;
    KW_LOCAL::PerformOn(instance, EVENT_DESTROY);
    instance->m_MarkedDestroyed = 1;
}

void Command_ChangeInstance(CInstance* instance, int32_t object, bool performEvents) {
    if (!Object_Exists(object)) {
        Runtime_NonFatalError("Asking to change into non-existing object: %d", object);
        return;
    }
    if (!instance || instance->m_ObjectIndex == object) return;
    // The destroy event must run before ChangeObject and the create event after it, so that each
    // belongs to the right object. An instance whose destroy event has already run doesn't get it
    // twice. Changing to the object it already has does nothing, not even events.
    if (performEvents && !instance->m_DestroyEventDone) KW_LOCAL::PerformOn(instance, EVENT_DESTROY);
    instance->ChangeObject(object);
    if (performEvents) KW_LOCAL::PerformOn(instance, EVENT_CREATE);
}

void Command_SetSprite(CInstance* instance, int32_t sprite) {
    int32_t w, h;
    // The size is asked for only to learn whether the sprite exists. Without the hook, every
    // sprite counts as missing and the instance keeps the one it has.
    if (!g_GameStateHooks.spriteSize || !g_GameStateHooks.spriteSize(sprite, &w, &h)) {
        Runtime_NonFatalError("Setting instance to non-existing sprite: %d", sprite);
        return;
    }
    if (instance) instance->SetSpriteIndex(sprite);
}

void Command_MoveSnap(CInstance* instance, int32_t gridWidth, int32_t gridHeight) {
    if (!instance) return;
    float x = instance->m_X, y = instance->m_Y;
    // Under the default rounding mode halves go to the even multiple: with a grid of 16, x = 24 is
    // 1.5 cells and goes to 32, and x = 40 is 2.5 cells and also goes to 32. A grid size of 0 or
    // less leaves that axis alone.
    if (gridWidth > 0) x = static_cast<float>(std::nearbyint(static_cast<double>(x) / gridWidth) * gridWidth);
    if (gridHeight > 0) y = static_cast<float>(std::nearbyint(static_cast<double>(y) / gridHeight) * gridHeight);
    // A position snapped onto 0 from its left is +0, not -0.
    instance->SetPosition(x == 0.0f ? 0.0f : x, y == 0.0f ? 0.0f : y);
}

void Command_Wrap(CInstance* instance, bool horizontal, bool vertical) {
    if (!instance) return;
    double w = 0.0, h = 0.0;
    int32_t sw, sh;
    if (g_GameStateHooks.spriteSize && g_GameStateHooks.spriteSize(instance->m_SpriteIndex, &sw, &sh)) {
        // The size keeps the sign of the scale, so a mirrored instance shortens the wrap distance.
        // Without a known sprite the distance is just the room's size.
        w = sw * static_cast<double>(instance->m_ImageXScale);
        h = sh * static_cast<double>(instance->m_ImageYScale);
    }
    RoomFields room;
    Room_CurrentFields(&room);
    const double roomW = room.width ? *room.width : 0, roomH = room.height ? *room.height : 0;
    double x = instance->m_X, y = instance->m_Y;
    if (horizontal) {
        // An axis wraps only when the instance is moving outwards. In a room 640 wide with a
        // sprite 32 wide, x = -1 moving left becomes 671; that is past the right edge, but still
        // moving left it isn't thrown back. Moving right, x = 640 becomes -32. With no speed on
        // the axis nothing happens.
        if (instance->m_HSpeed < 0.0f && x < 0.0) x += roomW + w;
        else if (instance->m_HSpeed > 0.0f && x >= roomW) x -= roomW + w;
    }
    if (vertical) {
        if (instance->m_VSpeed < 0.0f && y < 0.0) y += roomH + h;
        else if (instance->m_VSpeed > 0.0f && y >= roomH) y -= roomH + h;
    }
    instance->SetPosition(static_cast<float>(x), static_cast<float>(y));
}

void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed) {
    if (!instance) return;
    // The offset to the point is first written as the speed components, which gives the heading
    // but a length equal to the distance. SetSpeed must come last to put the wanted speed in its
    // place.
    instance->SetHSpeed(x - instance->m_X);
    instance->SetVSpeed(y - instance->m_Y);
    instance->SetSpeed(speed);
}

// --- queries -------------------------------------------------------------------------------------

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe) {
    return KW_LOCAL::FirstCandidate(self, target, notMe, {x, y, x, y},
                                    [&](CInstance* in) { return KW_LOCAL::MeetsPoint(in, x, y, precise); });
}

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe) {
    return KW_LOCAL::FirstCandidate(self, target, notMe, KW_LOCAL::AreaOf(x1, y1, x2, y2),
                                    [&](CInstance* in) { return KW_LOCAL::MeetsRectangle(in, x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe) {
    return KW_LOCAL::FirstCandidate(self, target, notMe, KW_LOCAL::AreaOf(x1, y1, x2, y2),
                                    [&](CInstance* in) { return KW_LOCAL::MeetsEllipse(in, x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notMe) {
    return KW_LOCAL::FirstCandidate(self, target, notMe, KW_LOCAL::AreaOf(x1, y1, x2, y2),
                                    [&](CInstance* in) { return KW_LOCAL::MeetsLine(in, x1, y1, x2, y2, precise); });
}

// For an object, the instances its list reaches are counted first, and those still waiting to be
// filed after a change are added. Every room instance or a single id needs no such addition.
int32_t Command_InstanceNumber(int32_t target) {
    int32_t count = 0;
    KW_LOCAL::FindTarget(target, [&](CInstance*) {
        ++count;
        return false;
    });
    if (target == COMMAND_TARGET_ALL || target > 99999) return count;
    CObjectDef* object = ObjectMap_Find(target);
    if (!object) return 0;
    // Instances changed into exactly this object during the step are not in its lists yet.
    for (int32_t i = 0; i < g_ChangedObjectList.count; ++i) {
        auto* in = static_cast<CInstance*>(g_ChangedObjectList.items[i]);
        if (in && in->m_ObjectIndex == target && Instance_IsLive(in) && !KW_LOCAL::InObjectList(in, object)) ++count;
    }
    return count;
}

// No instance is left out, so the one whose code asks can be found too. The test asks for precise
// shapes.
CInstance* Command_InstancePosition(float x, float y, int32_t target) {
    return KW_LOCAL::FirstCandidate(nullptr, target, false, {x, y, x, y},
                                    [&](CInstance* in) { return KW_LOCAL::MeetsPoint(in, x, y, true); });
}

bool Command_PositionMeeting(float x, float y, int32_t target) { return Command_InstancePosition(x, y, target) != nullptr; }

namespace {
namespace KW_LOCAL {

double SquaredDistance(CInstance* in, float x, float y) {
    double dx = static_cast<double>(in->m_X) - x, dy = static_cast<double>(in->m_Y) - y;
    return dx * dx + dy * dy;
}

}  // namespace KW_LOCAL
}  // namespace

// Compares squared distances from the instances' positions, not from their boxes. The comparison
// is strict, so on a tie the first in order wins. Instance ids are refused with null.
CInstance* Command_InstanceNearest(float x, float y, int32_t target) {
    if (target > 99999) return nullptr;
    CInstance* best = nullptr;
    double bestDistance = FLT_MAX;
    KW_LOCAL::FindTarget(target, [&](CInstance* in) {
        double d = KW_LOCAL::SquaredDistance(in, x, y);
        if (d < bestDistance) {
            bestDistance = d;
            best = in;
        }
        return false;
    });
    return best;
}

CInstance* Command_InstanceFurthest(float x, float y, int32_t target) {
    if (target > 99999) return nullptr;
    CInstance* best = nullptr;
    // Starts below 0 so that an instance exactly at the point, at distance 0, can still be the
    // answer.
    double bestDistance = -1.0;
    KW_LOCAL::FindTarget(target, [&](CInstance* in) {
        double d = KW_LOCAL::SquaredDistance(in, x, y);
        if (d > bestDistance) {
            bestDistance = d;
            best = in;
        }
        return false;
    });
    return best;
}

CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target) {
    using namespace KW_LOCAL;
    if (!self) return nullptr;
    // Must stand before BoxArea, so that the area is the box at (x, y) and not at the present
    // position. It is undone on every return, after the search has finished.
    TrialPosition trial(self, x, y);
    auto meets = [&](CInstance* in) { return in != self && MeetsInstance(self, in, true); };
    Area area;
    if (!BoxArea(self, &area)) return FindTarget(target, meets);
    return FirstInArea(target, area, self, meets);
}

bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y) {
    return Command_InstancePlace(self, x, y, target) != nullptr;
}

namespace {
namespace KW_LOCAL {

bool PlaceClear(CInstance* self, float x, float y, bool solidOnly) {
    // No instance means nothing to obstruct, so the place counts as clear.
    if (!self) return true;
    TrialPosition trial(self, x, y);
    auto meets = [&](CInstance* in) {
        // The solid flag that matters is the other instance's, not self's. It is checked before
        // the shape test, which costs more.
        return in != self && (!solidOnly || in->m_Solid) && MeetsInstance(self, in, true);
    };
    Area area;
    if (!BoxArea(self, &area)) return !FindTarget(COMMAND_TARGET_ALL, meets);
    return !FirstInArea(COMMAND_TARGET_ALL, area, self, meets);
}

}  // namespace KW_LOCAL
}  // namespace

bool Command_PlaceEmpty(CInstance* self, float x, float y) { return KW_LOCAL::PlaceClear(self, x, y, false); }

bool Command_PlaceFree(CInstance* self, float x, float y) { return KW_LOCAL::PlaceClear(self, x, y, true); }

// --- movement ------------------------------------------------------------------------------------

void Command_MoveContact(CInstance* self, float direction, float maximum, bool againstAll) {
    using namespace KW_LOCAL;
    if (!self) return;
    const int32_t n = StepCount(maximum);
    const double a = static_cast<double>(direction) * PI_SINGLE / 180.0;
    // Steps are one pixel long. The sine is negated because y grows downwards, so direction 90
    // moves up.
    const float dx = static_cast<float>(std::cos(a)), dy = static_cast<float>(-std::sin(a));
    // An instance that already overlaps something stays put, since there is no contact to
    // approach.
    if (!FreeAt(self, self->m_X, self->m_Y, againstAll)) return;
    for (int32_t i = 0; i < n; ++i) {
        const float nx = self->m_X + dx, ny = self->m_Y + dy;
        // Each place is tested before it is entered, so the instance stops at the last free one,
        // less than one further step from the obstacle. The test itself leaves the position as it
        // was; only SetPosition moves it.
        if (!FreeAt(self, nx, ny, againstAll)) break;
        self->SetPosition(nx, ny);
    }
}

bool Command_MoveOutside(CInstance* self, float direction, float maximum, bool againstAll) {
    using namespace KW_LOCAL;
    if (!self) return false;
    const int32_t n = StepCount(maximum);
    const double a = static_cast<double>(direction) * PI_SINGLE / 180.0;
    const float dx = static_cast<float>(std::cos(a)), dy = static_cast<float>(-std::sin(a));
    // Steps only while the present place is blocked. With a maximum of 5, an instance that needs 3
    // steps takes 3 and answers true; one that needs 8 takes 5, stays there and answers false.
    for (int32_t i = 0; i < n && !FreeAt(self, self->m_X, self->m_Y, againstAll); ++i)
        self->SetPosition(self->m_X + dx, self->m_Y + dy);
    return FreeAt(self, self->m_X, self->m_Y, againstAll);
}

void Command_MoveBounce(CInstance* self, bool advanced, bool againstAll) {
    using namespace KW_LOCAL;
    if (!self) return;
    bool collided = false;
    // An overlap is undone by going back to the previous position, and the tests below start from
    // there. The flag matters only to the advanced bounce, which then turns even if no nearby
    // heading is blocked.
    if (!FreeAt(self, self->m_X, self->m_Y, againstAll)) {
        self->SetPosition(self->m_XPrevious, self->m_YPrevious);
        collided = true;
    }
    const float x = self->m_X, y = self->m_Y;
    if (!advanced) {
        const float hs = self->m_HSpeed, vs = self->m_VSpeed;
        // All three places are tested before any speed changes, so each answer is about the
        // movement as it came in.
        const bool freeH = FreeAt(self, x + hs, y, againstAll);
        const bool freeV = FreeAt(self, x, y + vs, againstAll);
        const bool freeD = FreeAt(self, x + hs, y + vs, againstAll);
        if (!freeH) {
            self->SetHSpeed(-hs);
        } else if (freeV) {
            // Each axis is free alone but the two together are not: the instance is heading into
            // an outer corner, so both speeds are reversed.
            if (!freeD) {
                self->SetHSpeed(-hs);
                self->SetVSpeed(-vs);
            }
            return;
        }
        if (!freeV) self->SetVSpeed(-self->m_VSpeed);
        return;
    }
    const double speed = self->m_Speed;
    // The heading is rounded to tens of degrees, and the search goes out from it in steps of 10,
    // up to 350 either way.
    const double d0 = std::nearbyint(static_cast<double>(self->m_Direction) / 10.0) * 10.0;
    auto freeToward = [&](double angle) {
        const double a = angle * PI_SINGLE / 180.0;
        return FreeAt(self, static_cast<float>(x + speed * std::cos(a)), static_cast<float>(y - speed * std::sin(a)),
                      againstAll);
    };
    // e and f become the first free headings on either side. If a side has none, its value stays
    // at d0.
    double e = d0, f = d0;
    for (int32_t k = 1; k <= 35; ++k) {
        const double angle = d0 - 10.0 * k;
        if (freeToward(angle)) {
            e = angle;
            break;
        }
        collided = true;
    }
    for (int32_t k = 1; k <= 35; ++k) {
        const double angle = d0 + 10.0 * k;
        if (freeToward(angle)) {
            f = angle;
            // Nothing was overlapped and the nearest headings on both sides are free, so there is
            // nothing to bounce off and the direction stays unrounded.
            if (!collided) return;
            break;
        }
        collided = true;
    }
    // Mirrors the heading about the middle of the blocked arc. Falling at 300 onto a flat floor,
    // the free headings are e = 180 and f = 360, so the result is 180 + 360 + 180 - 300 = 420, the
    // same heading as 60. If no free heading is found, both equal d0 and the instance turns
    // straight back.
    if (collided) self->SetDirection(static_cast<float>(e + f + 180.0 - d0));
}

// --- at a position -------------------------------------------------------------------------------

void Command_PositionDestroy(float x, float y) {
    using namespace KW_LOCAL;
    for (CInstance* in : ActiveInstances()) {
        // The flag is read again at each turn, because the destroy event of an earlier instance
        // may already have destroyed this one.
        if (!in->m_DestroyEventDone && MeetsPoint(in, x, y, true)) Command_DestroyInstance(in);
    }
}

void Command_PositionChange(float x, float y, int32_t object, bool performEvents) {
    using namespace KW_LOCAL;
    // Checked once before the loop, so a bad object is reported once and not for each instance at
    // the point.
    if (!Object_Exists(object)) {
        Runtime_NonFatalError("Asking to change into non-existing object: %d", object);
        return;
    }
    for (CInstance* in : ActiveInstances()) {
        // Events of earlier changes may have destroyed, moved or altered later instances, so
        // liveness and shape are both tested when an instance's turn comes.
        if (Instance_IsLive(in) && MeetsPoint(in, x, y, true)) Command_ChangeInstance(in, object, performEvents);
    }
}
