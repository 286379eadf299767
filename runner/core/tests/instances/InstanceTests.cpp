/*
 * Checks how instances are built from an object record, move, compute their bounding box, switch
 * sprite or object, copy each other and leave the lists that hold them. Most tests add objects,
 * make instances and compare fields directly, often over a table with a fresh instance per row;
 * index -1 serves where no object is needed. Objects have to be added before the instances that
 * use them, because the record is looked up during construction. Hooks, the registry and the
 * pending lists are global, so a test installs its hooks before the call that reaches them.
 */
#include <cmath>
#include <cstring>
#include <string>

#include "core/tests/instances/InstanceFixture.h"

namespace {
namespace KW_LOCAL {

// --- construction ---------------------------------------------------------------------------

TEST_F(InstanceTest, NewInstanceTakesObjectValuesAndDefaults) {
    AddObject(3, 5, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SOLID);
    // The constructor copies this counter into m_CreationStamp, so it is set before Make.
    EventPassCounter = 7;
    CInstance* i = Make(10.0f, 20.0f, 3);
    EXPECT_EQ(i->m_X, 10.0f);
    EXPECT_EQ(i->m_Y, 20.0f);
    EXPECT_EQ(i->m_XStart, 10.0f);
    EXPECT_EQ(i->m_YStart, 20.0f);
    EXPECT_EQ(i->m_XPrevious, 10.0f);
    EXPECT_EQ(i->m_YPrevious, 20.0f);
    for (int n = 0; n < INSTANCE_ALARM_COUNT; ++n) EXPECT_EQ(i->m_Alarm[n], -1);
    // Angle 270 points down the screen, since y grows downwards.
    EXPECT_EQ(i->m_GravityDirection, 270.0f);
    EXPECT_EQ(i->m_ImageBlend, 0xffffffu);
    EXPECT_EQ(i->m_Depth, 5.0f);
    EXPECT_EQ(i->m_SpriteIndex, 0);
    EXPECT_EQ(i->m_MaskIndex, -1);
    EXPECT_EQ(i->m_Visible, 1);
    EXPECT_EQ(i->m_Solid, 1);
    EXPECT_EQ(i->m_Persistent, 0);
    EXPECT_EQ(i->m_ImageSpeed, 1.0f);
    EXPECT_EQ(i->m_ImageXScale, 1.0f);
    EXPECT_EQ(i->m_ImageAlpha, 1.0f);
    EXPECT_EQ(i->m_PathIndex, -1);
    EXPECT_EQ(i->m_PathScale, 1.0f);
    EXPECT_EQ(i->m_TimelineIndex, -1);
    EXPECT_EQ(i->m_TimelineSpeed, 1.0f);
    EXPECT_EQ(i->m_MouseHoverFlags, 2);
    EXPECT_EQ(i->m_LayerID, -1);
    // A new instance has no computed box yet, so it starts out marked for computing.
    EXPECT_EQ(i->m_BBoxDirty, 1);
    EXPECT_EQ(i->m_CreationStamp, 7u);
    EXPECT_EQ(i->m_ObjectKind, OBJECT_KIND_INSTANCE);
    EXPECT_EQ(i->m_SlotCount, 2);
    EXPECT_EQ(i->m_pSlots[0].kind, VALUE_UNSET);
    ASSERT_GE(i->m_RegistryIndex, 0);
    // The stored index is the instance's own position in the registry, which lets it be found and
    // cleared without a search.
    EXPECT_EQ(g_ObjectRegistry.entries[i->m_RegistryIndex], i);
}

TEST_F(InstanceTest, ObjectFlagsGiveSolidVisiblePersistent) {
    // The flags are raw bits: 1 is solid, 2 visible and 4 persistent, and 7 sets all three.
    // Renumbering the flag constants would make these rows fail.
    const struct {
        int32_t flags;
        uint8_t solid, visible, persistent;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}, {4, 0, 0, 1}, {7, 1, 1, 1}};
    int32_t index = 10;
    for (const auto& c : cases) {
        AddObject(index, 0, -1, c.flags);
        // Each row registers its own object index, so no row sees the flags of an earlier one.
        CInstance* i = Make(0, 0, index++);
        EXPECT_EQ(i->m_Solid, c.solid) << c.flags;
        EXPECT_EQ(i->m_Visible, c.visible) << c.flags;
        EXPECT_EQ(i->m_Persistent, c.persistent) << c.flags;
    }
}

TEST_F(InstanceTest, MissingObjectLeavesNoRecordAndMinusOneIsStoredAsZero) {
    CInstance* none = Make(1, 2, -1);
    // Index -1 is stored as 0, the index of a possible real object, so m_ObjectIndex alone does
    // not tell whether an instance has an object. m_pObject does: it is null both here and for the
    // unknown index 42, which is kept as given.
    EXPECT_EQ(none->m_ObjectIndex, 0);
    EXPECT_EQ(none->m_pObject, nullptr);
    CInstance* missing = Make(1, 2, 42);
    EXPECT_EQ(missing->m_ObjectIndex, 42);
    EXPECT_EQ(missing->m_pObject, nullptr);
}

TEST_F(InstanceTest, DestructorUnregisters) {
    AddObject(0, 0, 0);
    CInstance* i = Make(0, 0, 0);
    // The index and the count are read first because the instance no longer exists after Destroy.
    int32_t index = i->m_RegistryIndex;
    int32_t count = g_ObjectRegistry.count;
    Destroy(i);
    EXPECT_EQ(g_ObjectRegistry.entries[index], nullptr);
    EXPECT_EQ(g_ObjectRegistry.count, count - 1);
}

// --- motion ---------------------------------------------------------------------------------

TEST_F(InstanceTest, SpeedsGiveDirectionAndSpeed) {
    // Vertical speed is positive downwards while angles run counter-clockwise, so (0, 3) is 270
    // degrees. For (3, 4) the angle is 360 - 53.13 = 306.87 and the speed is 5. No motion gives
    // direction 0.
    const struct {
        float hspeed, vspeed, direction, speed;
    } cases[] = {
        {0, 3, 270, 3}, {-2, 0, 180, 2}, {0, -1, 90, 1}, {0, 0, 0, 0}, {3, 0, 0, 3}, {1, -1, 45, std::sqrt(2.0f)}, {3, 4, 306.8699f, 5},
    };
    for (const auto& c : cases) {
        CInstance* i = Make(0, 0, -1);
        i->m_HSpeed = c.hspeed;
        i->m_VSpeed = c.vspeed;
        i->UpdateDirectionFromSpeeds();
        EXPECT_NEAR(i->m_Direction, c.direction, 1e-3) << c.hspeed << "," << c.vspeed;
        EXPECT_FLOAT_EQ(i->m_Speed, c.speed);
        // The range is half open: a direction that rounds up to 360 has to become 0.
        EXPECT_GE(i->m_Direction, 0.0f);
        EXPECT_LT(i->m_Direction, 360.0f);
    }
}

TEST_F(InstanceTest, SnappedDirectionsAreExact) {
    CInstance* i = Make(0, 0, -1);
    // These comparisons are exact, unlike the tolerance in the previous test. Converting from
    // radians in floating point can miss 180 or 270 by a tiny amount, so directions close to a
    // whole degree have to be snapped.
    i->SetHSpeed(-2.0f);
    EXPECT_EQ(i->m_Direction, 180.0f);
    i->SetHSpeed(0.0f);
    i->SetVSpeed(3.0f);
    EXPECT_EQ(i->m_Direction, 270.0f);
    EXPECT_EQ(i->m_Speed, 3.0f);
}

TEST_F(InstanceTest, SetDirectionWrapsIntoZeroTo360) {
    // For -720.5 the remainder is -0.5, and adding 360 gives 359.5. Adding 360 to -1e-6f rounds to
    // 360 in a float, which still has to end as 0. Near 1e12 neighbouring floats are 65536 apart,
    // so subtracting 360 repeatedly would change nothing; a remainder is needed.
    const struct {
        float set, direction;
    } cases[] = {{-90, 270}, {450, 90}, {360, 0}, {720, 0}, {-720.5f, 359.5f}, {359.5f, 359.5f}, {0, 0}, {-1e-6f, 0}, {1e12f, std::fmod(1e12f, 360.0f)}};
    for (const auto& c : cases) {
        CInstance* i = Make(0, 0, -1);
        i->SetDirection(c.set);
        EXPECT_EQ(i->m_Direction, c.direction) << c.set;
    }
}

TEST_F(InstanceTest, InfiniteDirectionDoesNotHang) {
    CInstance* i = Make(0, 0, -1);
    // Taking 360 off infinity leaves infinity, so a wrapping loop would never end. The remainder
    // of infinity is NaN, and that is the accepted result.
    i->SetDirection(INFINITY);
    EXPECT_TRUE(std::isnan(i->m_Direction));
    i->SetDirection(-INFINITY);
    EXPECT_TRUE(std::isnan(i->m_Direction));
}

TEST_F(InstanceTest, DirectionAndSpeedGiveSnappedSpeeds) {
    // The horizontal speed is speed times cosine and the vertical speed is minus speed times sine:
    // speed 2 at 45 degrees gives 1.414 and -1.414.
    const struct {
        float direction, speed, hspeed, vspeed;
    } cases[] = {{90, 2, 0, -2}, {0, 3, 3, 0}, {180, 1, -1, 0}, {270, 4, 0, 4}, {45, 2, std::sqrt(2.0f), -std::sqrt(2.0f)}};
    for (const auto& c : cases) {
        CInstance* i = Make(0, 0, -1);
        // Assigning the field leaves the components alone; SetDirection then derives both from
        // this speed and the new angle.
        i->m_Speed = c.speed;
        i->SetDirection(c.direction);
        EXPECT_FLOAT_EQ(i->m_HSpeed, c.hspeed) << c.direction;
        EXPECT_FLOAT_EQ(i->m_VSpeed, c.vspeed) << c.direction;
    }
    CInstance* exact = Make(0, 0, -1);
    exact->SetSpeed(2.0f);
    exact->SetDirection(90.0f);
    // The cosine of 90 degrees computed from a rounded pi is tiny but not zero, so an exact 0
    // shows that the component was snapped.
    EXPECT_EQ(exact->m_HSpeed, 0.0f);
    EXPECT_EQ(exact->m_VSpeed, -2.0f);
    // Snapped zeros are +0, whichever side of 0 the sine or cosine fell.
    for (float direction : {0.0f, 90.0f, 180.0f, 270.0f}) {
        exact->SetDirection(direction);
        // EXPECT_EQ treats -0 and +0 as equal, so the sign bit has to be tested separately.
        for (float v : {exact->m_HSpeed, exact->m_VSpeed})
            EXPECT_FALSE(v == 0.0f && std::signbit(v)) << direction;
    }
    // The same for the direction worked out from the speeds.
    exact->SetVSpeed(0.0f);
    // With no vertical speed, negating it gives -0, and atan2 of -0 and 3 is -0 too, so the sign
    // could slip into the direction unless it is cleared.
    exact->SetHSpeed(3.0f);
    EXPECT_EQ(exact->m_Direction, 0.0f);
    EXPECT_FALSE(std::signbit(exact->m_Direction));
}

TEST_F(InstanceTest, FrictionSlowsAndStopsWithoutReversing) {
    // Friction moves the speed towards zero from either side, so -3 becomes -2. A step that would
    // cross zero stops there: 0.5 with friction 1 gives 0, not -0.5. Negative friction speeds up,
    // taking 2 to 3.
    const struct {
        float speed, friction, after;
    } cases[] = {{0.5f, 1, 0}, {3, 1, 2}, {-3, 1, -2}, {-0.5f, 1, 0}, {0, 1, 0}, {2, -1, 3}, {1, 1, 0}};
    for (const auto& c : cases) {
        CInstance* i = Make(0, 0, -1);
        i->m_Speed = c.speed;
        // The speed was assigned directly, so the components are brought in line before friction
        // acts on them. The direction is still 0, which makes the horizontal speed equal the
        // signed speed in the checks.
        i->UpdateSpeedsFromDirection();
        i->m_Friction = c.friction;
        i->ApplyFrictionAndGravity();
        EXPECT_EQ(i->m_Speed, c.after) << c.speed << " - " << c.friction;
        EXPECT_EQ(i->m_HSpeed, c.after);
    }
}

TEST_F(InstanceTest, GravityAddsMotionInItsDirection) {
    CInstance* i = Make(0, 0, -1);
    // The gravity direction keeps its default of 270, so each of the two steps adds 0.5 downwards,
    // 1.0 in total.
    i->m_Gravity = 0.5f;
    i->ApplyFrictionAndGravity();
    i->ApplyFrictionAndGravity();
    // Motion added straight down keeps only the rounding of cos(270) horizontally.
    EXPECT_NEAR(i->m_HSpeed, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(i->m_VSpeed, 1.0f);
    // The direction is exactly 270 even though a rounding residue may remain in the horizontal
    // speed.
    EXPECT_EQ(i->m_Direction, 270.0f);
    EXPECT_EQ(i->m_Speed, 1.0f);
}

TEST_F(InstanceTest, AddMotionCombinesVectors) {
    CInstance* i = Make(0, 0, -1);
    // Speed 3 at 0 degrees and 4 at 90 degrees add up to the components (3, -4): length 5, with an
    // angle of about 53.13 degrees.
    i->AddMotion(0.0f, 3.0f);
    i->AddMotion(90.0f, 4.0f);
    EXPECT_FLOAT_EQ(i->m_HSpeed, 3.0f);
    EXPECT_FLOAT_EQ(i->m_VSpeed, -4.0f);
    EXPECT_FLOAT_EQ(i->m_Speed, 5.0f);
    EXPECT_NEAR(i->m_Direction, 53.1301f, 1e-3);
}

// --- bounding box ---------------------------------------------------------------------------

TEST_F(InstanceTest, BoundingBoxOfTheSpriteExample) {
    AddObject(0, 0, 0);
    // The sprite's box is 32 pixels wide and high with the origin 16 in. The left edge is 100.4 -
    // 16 = 84.4, rounded to 84; the right edge is 116.4, rounded to 116, less 1 because the bounds
    // are inclusive, giving 115.
    CInstance* i = Make(100.4f, 50.0f, 0);
    Compute_BoundingBox(i);
    EXPECT_EQ(i->m_BBoxLeft, 84);
    EXPECT_EQ(i->m_BBoxRight, 115);
    EXPECT_EQ(i->m_BBoxTop, 34);
    EXPECT_EQ(i->m_BBoxBottom, 65);
    EXPECT_EQ(i->m_BBoxDirty, 0);
}

TEST_F(InstanceTest, BoundingBoxCases) {
    AddObject(0, 0, 0);
    // Mirroring swaps the edges, which must be put back in order. At 16.5 the edges 0.5 and 32.5
    // round to the even 0 and 32, so the box is 0 to 31. Mask 1 replaces the sprite's shape with
    // one 8 wide and 10 high, offset by (2, 3). A missing mask leaves a single point at the
    // position, truncated towards zero: -3.7 becomes -3, not -4.
    const struct {
        const char* what;
        float x, y, xscale, yscale, angle;
        int32_t mask;
        int32_t left, top, right, bottom;
    } cases[] = {
        {"mirrored", 100, 50, -1, 1, 0, -1, 84, 34, 115, 65},
        {"doubled", 100, 50, 2, 2, 0, -1, 68, 18, 131, 81},
        {"half pixel ties to even", 16.5f, 16.5f, 1, 1, 0, -1, 0, 0, 31, 31},
        {"quarter turn", 100, 50, 1, 1, 90, -1, 84, 34, 115, 65},
        {"mask sprite", 10, 20, 1, 1, 0, 1, 12, 23, 19, 32},
        {"missing mask sprite", 10.9f, -3.7f, 1, 1, 0, 7, 10, -3, 10, -3},
    };
    for (const auto& c : cases) {
        CInstance* i = Make(c.x, c.y, 0);
        // The fields are assigned directly, without the setters, because the box is computed
        // explicitly below.
        i->m_ImageXScale = c.xscale;
        i->m_ImageYScale = c.yscale;
        i->m_ImageAngle = c.angle;
        i->m_MaskIndex = c.mask;
        Compute_BoundingBox(i);
        EXPECT_EQ(i->m_BBoxLeft, c.left) << c.what;
        EXPECT_EQ(i->m_BBoxTop, c.top) << c.what;
        EXPECT_EQ(i->m_BBoxRight, c.right) << c.what;
        EXPECT_EQ(i->m_BBoxBottom, c.bottom) << c.what;
    }
}

TEST_F(InstanceTest, BoundingBoxTakesPreciseFlagFromSprite) {
    AddObject(0, 0, 1);
    CInstance* i = Make(0, 0, 0);
    Compute_BoundingBox(i);
    EXPECT_EQ(i->m_PreciseCollision, 1);
    // An unknown sprite has to clear the flag; otherwise the 1 from the previous sprite would
    // linger.
    i->m_SpriteIndex = 99;
    Compute_BoundingBox(i);
    EXPECT_EQ(i->m_PreciseCollision, 0);
}

TEST_F(InstanceTest, HugePositionGivesIndefiniteBoundsInsteadOfOverflow) {
    AddObject(0, 0, 0);
    CInstance* i = Make(1e30f, 0, 0);
    Compute_BoundingBox(i);
    // 1e30 does not fit in 32 bits, and a plain C++ cast of such a value is undefined. The
    // expected bound is INT32_MIN, which x86 conversions return for values out of range.
    EXPECT_EQ(i->m_BBoxLeft, INT32_MIN);
}

TEST_F(InstanceTest, SettersMarkTheBoxDirtyOnlyOnChange) {
    AddObject(0, 0, 0);
    CInstance* i = Make(5, 6, 0);
    // All rows run in order on this one instance, so what counts as the same value depends on the
    // rows before: the rows with unchanged values come ahead of the one that changes that
    // property.
    const struct {
        const char* what;
        void (*set)(CInstance*);
        bool dirty;
    } cases[] = {
        {"same position", [](CInstance* i) { i->SetPosition(5, 6); }, false},
        {"new x", [](CInstance* i) { i->SetPosition(7, 6); }, true},
        {"same xscale", [](CInstance* i) { i->SetImageXScale(1); }, false},
        {"new xscale", [](CInstance* i) { i->SetImageXScale(2); }, true},
        {"new yscale", [](CInstance* i) { i->SetImageYScale(2); }, true},
        {"same angle", [](CInstance* i) { i->SetImageAngle(0); }, false},
        {"new angle", [](CInstance* i) { i->SetImageAngle(10); }, true},
        {"same mask", [](CInstance* i) { i->SetMaskIndex(-1); }, false},
        {"new mask", [](CInstance* i) { i->SetMaskIndex(1); }, true},
    };
    for (const auto& c : cases) {
        // Computing the box clears the mark, so each row sees only the effect of its own setter.
        Compute_BoundingBox(i);
        ASSERT_EQ(i->m_BBoxDirty, 0);
        c.set(i);
        EXPECT_EQ(i->m_BBoxDirty != 0, c.dirty) << c.what;
    }
}

// --- sprite, alarms, paths ------------------------------------------------------------------

TEST_F(InstanceTest, NewSpriteResetsImageIndexBeyondItsFrames) {
    // Sprite 1 has 3 frames, so an image index below 3 survives, including 2.9, while 3 and 5 go
    // back to 0. The unknown sprite 99 has no frames, so even 1 is reset.
    const struct {
        float imageIndex;
        int32_t sprite;
        float after;
    } cases[] = {{5, 1, 0}, {2, 1, 2}, {2.9f, 1, 2.9f}, {3, 1, 0}, {1, 99, 0}};
    for (const auto& c : cases) {
        CInstance* i = Make(0, 0, -1);
        i->m_ImageIndex = c.imageIndex;
        // Construction leaves the box marked dirty; clearing it here lets the later check show
        // that SetSpriteIndex marks it.
        i->m_BBoxDirty = 0;
        i->SetSpriteIndex(c.sprite);
        EXPECT_EQ(i->m_ImageIndex, c.after) << c.imageIndex << " on " << c.sprite;
        EXPECT_EQ(i->m_BBoxDirty, 1);
        EXPECT_EQ(i->m_SpriteIndex, c.sprite);
    }
}

TEST_F(InstanceTest, ImageNumberComesFromTheSprite) {
    CInstance* i = Make(0, 0, -1);
    i->SetSpriteIndex(1);
    EXPECT_EQ(i->GetImageNumber(), 3);
    i->SetSpriteIndex(99);
    EXPECT_EQ(i->GetImageNumber(), 0);
}

TEST_F(InstanceTest, AlarmsOutsideZeroToElevenReadMinusOneAndAreNotWritten) {
    CInstance* i = Make(0, 0, -1);
    i->SetAlarm(11, 30);
    EXPECT_EQ(i->GetAlarm(11), 30);
    const int32_t outside[] = {12, -1, INT32_MIN, 1000};
    for (int32_t n : outside) {
        i->SetAlarm(n, 99);
        EXPECT_EQ(i->GetAlarm(n), -1) << n;
    }
    // The loop stops before alarm 11, which holds 30. The others still read -1, so no write
    // outside the range landed in a valid alarm.
    for (int n = 0; n < 11; ++n) EXPECT_EQ(i->GetAlarm(n), -1);
}

TEST_F(InstanceTest, PathPositionsAreClamped) {
    CInstance* i = Make(0, 0, -1);
    // Both the current and the previous path position are held between 0 and 1.
    const struct {
        float set, stored;
    } cases[] = {{-0.5f, 0}, {0.25f, 0.25f}, {1.5f, 1}};
    for (const auto& c : cases) {
        i->SetPathPosition(c.set);
        EXPECT_EQ(i->m_PathPosition, c.stored);
        i->SetPathPositionPrevious(c.set);
        EXPECT_EQ(i->m_PathPositionPrevious, c.stored);
    }
    // The path speed is not clamped, and its sign is kept.
    i->SetPathSpeed(-3.0f);
    EXPECT_EQ(i->m_PathSpeed, -3.0f);
}

// --- skeletons ------------------------------------------------------------------------------

int g_SkeletonsMade = 0, g_SkeletonsDeleted = 0;
// The skeleton is really a heap int passed around as an opaque pointer. A new one holds 1 and each
// copy holds one more than its source, so the value tells a copy from a fresh one.
CSkeletonInstance* MakeSkeleton(int32_t) {
    ++g_SkeletonsMade;
    return reinterpret_cast<CSkeletonInstance*>(new int(1));
}
CSkeletonInstance* CopySkeleton(const CSkeletonInstance* s) {
    ++g_SkeletonsMade;
    return reinterpret_cast<CSkeletonInstance*>(new int(*reinterpret_cast<const int*>(s) + 1));
}
void DeleteSkeleton(CSkeletonInstance* s) {
    ++g_SkeletonsDeleted;
    // The memory was allocated as an int, so the pointer has to be cast back before it is deleted.
    delete reinterpret_cast<int*>(s);
}

TEST_F(InstanceTest, SkeletonSpritesGetAStateThatIsCopiedAndDeleted) {
    // The counters are globals, so they are cleared before anything is counted.
    g_SkeletonsMade = g_SkeletonsDeleted = 0;
    g_InstanceHooks.newSkeleton = MakeSkeleton;
    g_InstanceHooks.copySkeleton = CopySkeleton;
    g_InstanceHooks.deleteSkeleton = DeleteSkeleton;
    g_InstanceHooks.skeletonImageNumber = [](CInstance*) -> int32_t { return 45; };
    // The hooks are in place before this sprite is used, since assigning a sprite of the skeleton
    // kind creates the state through them.
    Sprites()[5] = SpriteShapeInfo{0, 0, 1, 1, 0, 0, 1, 0, SPRITE_KIND_SKELETON};
    CInstance* a = Make(0, 0, -1);
    a->SetSpriteIndex(5);
    ASSERT_NE(a->GetSkeletonInstance(), nullptr);
    // For a skeleton sprite the image number comes from the hook instead of the sprite's own frame
    // count.
    EXPECT_EQ(a->GetImageNumber(), 45);
    EXPECT_EQ(g_SkeletonsMade, 1);
    CInstance* b = Make(0, 0, -1);
    b->SetSpriteIndex(5);
    // The target already has a skeleton of its own. The copy has to delete that one before taking
    // its replacement, or it would leak; the new value is 1 + 1 = 2.
    b->CopyFrom(a, false);
    EXPECT_EQ(g_SkeletonsDeleted, 1);
    EXPECT_EQ(*reinterpret_cast<int*>(b->m_pSkeleton), 2);
    a->SetSpriteIndex(1);
    EXPECT_EQ(a->m_pSkeleton, nullptr);
    Destroy(b);
    // Three were made: one for each instance and one by the copy. Three are deleted: by the copy,
    // by the switch to a plain sprite and by Destroy.
    EXPECT_EQ(g_SkeletonsDeleted, 3);
}

// --- objects --------------------------------------------------------------------------------

std::vector<CInstance*> Members(const ObjectInstanceList& list) {
    // The walk follows the next links only, so a wrong count or last pointer does not show here;
    // tests that care check those separately.
    std::vector<CInstance*> v;
    for (ObjectInstanceLink* l = list.first; l; l = l->next) v.push_back(l->instance);
    return v;
}

TEST_F(InstanceTest, InstancesEnterTheirObjectAndAncestorLists) {
    CObjectDef* parent = AddObject(1, 0, -1);
    CObjectDef* child = AddObject(2, 0, -1, OBJECT_FLAG_VISIBLE, 1);
    CInstance* p = Make(0, 0, 1);
    CInstance* c1 = Make(0, 0, 2);
    CInstance* c2 = Make(0, 0, 2);
    // An unlinked instance still points to its object's record but appears in none of the lists.
    CInstance* unlinked = Make(0, 0, 2, false);
    EXPECT_EQ(Members(parent->m_Instances), (std::vector<CInstance*>{p}));
    // m_Instances holds an object's own instances, while m_AllInstances also takes in those of its
    // descendants, in order of creation here.
    EXPECT_EQ(Members(parent->m_AllInstances), (std::vector<CInstance*>{p, c1, c2}));
    EXPECT_EQ(Members(child->m_Instances), (std::vector<CInstance*>{c1, c2}));
    EXPECT_EQ(Members(child->m_AllInstances), (std::vector<CInstance*>{c1, c2}));
    EXPECT_EQ(unlinked->m_pObject, child);
    EXPECT_TRUE(child->IsDescendantOf(1));
    EXPECT_FALSE(parent->IsDescendantOf(2));

    // This instance is in the middle of the parent's full list and at the head of both of the
    // child's lists, so removal from either place is covered.
    Destroy(c1);
    EXPECT_EQ(Members(parent->m_AllInstances), (std::vector<CInstance*>{p, c2}));
    EXPECT_EQ(child->m_Instances.count, 1);
    EXPECT_EQ(parent->m_AllInstances.count, 2);
    EXPECT_EQ(child->m_AllInstances.last->instance, c2);
}

TEST_F(InstanceTest, ParentLoopDoesNotHoldTheRunner) {
    CObjectDef* a = AddObject(1, 0, -1);
    CObjectDef* b = AddObject(2, 0, -1, OBJECT_FLAG_VISIBLE, 1);
    // The two objects are now each other's parent, so a walk up the parents has no natural end.
    // Linking has to stop after listing the instance once in each.
    a->m_pParent = b;
    CInstance* i = Make(0, 0, 2);
    EXPECT_EQ(b->m_AllInstances.count, 1);
    EXPECT_EQ(a->m_AllInstances.count, 1);
    // Index 7 is not in the loop, so the search can only finish by noticing that it has come
    // round.
    EXPECT_FALSE(a->IsDescendantOf(7));
    Destroy(i);
    EXPECT_EQ(a->m_AllInstances.count, 0);
    EXPECT_EQ(b->m_AllInstances.count, 0);
}

TEST_F(InstanceTest, SetObjectIndexMovesBetweenObjects) {
    CObjectDef* first = AddObject(1, 3, 0);
    CObjectDef* second = AddObject(2, 8, 1, OBJECT_FLAG_SOLID);
    CInstance* i = Make(0, 0, 1);
    // Unlike ChangeObject, this moves the instance between the object lists at once. It also takes
    // depth, sprite and flags from the new object, so visible drops to 0 because object 2 is only
    // solid.
    i->SetObjectIndex(2, true);
    EXPECT_EQ(first->m_Instances.count, 0);
    EXPECT_EQ(first->m_AllInstances.count, 0);
    EXPECT_EQ(Members(second->m_Instances), (std::vector<CInstance*>{i}));
    EXPECT_EQ(i->m_Depth, 8.0f);
    EXPECT_EQ(i->m_SpriteIndex, 1);
    EXPECT_EQ(i->m_Solid, 1);
    EXPECT_EQ(i->m_Visible, 0);
}

TEST_F(InstanceTest, ChangeObjectIsCompletedByRelink) {
    CObjectDef* first = AddObject(1, 3, 0);
    CObjectDef* second = AddObject(2, -4, 1);
    InstanceList active;
    // A lambda that captures nothing can be used as a plain function pointer, so the hook reaches
    // the local list through a static pointer.
    static InstanceList* s_Active;
    s_Active = &active;
    g_InstanceHooks.activeList = []() { return s_Active; };
    CInstance* other = Make(0, 0, 1);
    CInstance* i = Make(0, 0, 1);
    InstanceList_InsertByDepth(&active, other);
    InstanceList_InsertByDepth(&active, i);

    // The index, the record and the new object's values change at once, but the lists stay as they
    // are. The instance is queued for relinking and resorting, and m_pPreviousObject remembers
    // whose lists it must leave.
    i->ChangeObject(2);
    EXPECT_EQ(i->m_ObjectIndex, 2);
    EXPECT_EQ(i->m_pObject, second);
    EXPECT_EQ(i->m_pPreviousObject, first);
    EXPECT_EQ(i->m_Depth, -4.0f);
    EXPECT_EQ(i->m_SpriteIndex, 1);
    EXPECT_TRUE(g_ChangedObjectList.Contains(i));
    EXPECT_TRUE(g_ResortList.Contains(i));
    // Still listed under the old object until relinked.
    EXPECT_EQ(first->m_Instances.count, 2);
    EXPECT_EQ(second->m_Instances.count, 0);

    // A repeated change to the same object must not overwrite the remembered previous object with
    // the current one, nor queue the instance twice. Otherwise relinking would no longer know the
    // old lists.
    i->ChangeObject(2);
    EXPECT_EQ(i->m_pPreviousObject, first);
    EXPECT_EQ(g_ChangedObjectList.count, 1);

    i->RelinkObject();
    EXPECT_EQ(i->m_pPreviousObject, nullptr);
    EXPECT_EQ(Members(first->m_Instances), (std::vector<CInstance*>{other}));
    EXPECT_EQ(Members(second->m_Instances), (std::vector<CInstance*>{i}));
    // Relinking also places the instance in the active list again by depth. Lower depths come
    // first, so -4 now stands ahead of 3.
    EXPECT_EQ(active.first, i);
    EXPECT_EQ(active.last, other);
    EXPECT_EQ(active.count, 2);
    // Relinking again does not list the instance twice.
    i->RelinkObject();
    EXPECT_EQ(second->m_Instances.count, 1);
    // The list is local while both instances still exist, so it is emptied before it goes out of
    // scope.
    InstanceList_Reset(&active);
}

TEST_F(InstanceTest, ChangeObjectRebuildsPhysics) {
    static int destroyed = 0, created = 0;
    // Statics keep their values if the test runs again in the same process, so they are reset
    // here.
    destroyed = created = 0;
    g_InstanceHooks.destroyBody = [](CInstance*) { ++destroyed; };
    g_InstanceHooks.createFixtures = [](CInstance*, CGameRoom*) { ++created; };
    AddObject(1, 0, -1);
    CObjectDef* physical = AddObject(2, 0, -1);
    physical->m_UsesPhysics = 1;
    CInstance* i = Make(0, 0, 1);
    // Any non-null pointer will do as a physics object, because the replaced hook only counts and
    // never follows it.
    i->m_pPhysicsObject = reinterpret_cast<CPhysicsObject*>(i);
    i->ChangeObject(2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(i->m_pPhysicsObject, nullptr);
    // By now there is no body to destroy, and object 1 does not use physics, so neither hook is
    // called again.
    i->ChangeObject(1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(created, 1);
}

TEST_F(InstanceTest, DeletedInstanceLeavesPendingListsAndItsRoomList) {
    AddObject(1, 0, -1);
    AddObject(2, 0, -1);
    InstanceList active;
    CInstance* i = Make(0, 0, 1);
    InstanceList_InsertByDepth(&active, i);
    // This leaves the instance waiting in both pending lists when it is destroyed. It has to leave
    // them and the depth-sorted list, or each would keep a pointer to freed memory.
    i->ChangeObject(2);
    Destroy(i);
    EXPECT_FALSE(g_ChangedObjectList.Contains(i));
    EXPECT_FALSE(g_ResortList.Contains(i));
    EXPECT_EQ(active.count, 0);
    EXPECT_EQ(active.first, nullptr);
}

// --- copy -----------------------------------------------------------------------------------

TEST_F(InstanceTest, CopyFromTakesStateAndVariablesButKeepsOwnPathOriginAndLinks) {
    CObjectDef* object = AddObject(1, 2, 0);
    AddObject(2, 0, -1);
    CInstance* source = Make(12, 34, 1);
    source->m_pSlots[0] = DynValue_Real(5.0);
    // The string's reference count is followed through the test: one reference here, a second from
    // the source's slot and a third from the copied slot. The expected 3 shows that the text is
    // shared, not duplicated.
    DynValue text;
    DynValue_InitString(&text, "name");
    DynValue_Assign(&source->m_pSlots[1], &text);
    DynValue v = DynValue_Real(8.0);
    source->m_pProperties->SetById(100007, ARRAY_INDEX_NONE, &v);
    source->m_PathOriginX = 50;
    source->m_PathIndex = 3;
    source->m_Speed = 4;
    source->SetAlarm(2, 9);
    source->m_CreationStamp = 77;
    source->m_SortDepth = 123;

    CInstance* dest = Make(0, 0, 2);
    // These two fields are given values of their own first: the path origin has to survive the
    // copy, while the other has to end up as 0.
    dest->m_PathOriginX = 7;
    dest->m_SkipRoomStart = 1;
    dest->CopyFrom(source, true);

    EXPECT_EQ(dest->m_ID, source->m_ID);
    EXPECT_EQ(dest->m_X, 12.0f);
    EXPECT_EQ(dest->m_Speed, 4.0f);
    EXPECT_EQ(dest->m_PathIndex, 3);
    EXPECT_EQ(dest->m_PathOriginX, 7.0f);
    EXPECT_EQ(dest->GetAlarm(2), 9);
    EXPECT_EQ(dest->m_ObjectIndex, 1);
    EXPECT_EQ(dest->m_SkipRoomStart, 0);
    // The creation stamp and the sort depth belong to the single instance, so the source's 77 and
    // 123 must not come across.
    EXPECT_NE(dest->m_CreationStamp, 77u);
    EXPECT_NE(dest->m_SortDepth, 123.0f);
    EXPECT_EQ(dest->m_pSlots[0].real, 5.0);
    EXPECT_EQ(text.str->refCount, 3);
    DynValue out = DynValue_Real(0);
    EXPECT_TRUE(dest->m_pProperties->GetById(100007, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, 8.0);
    // The target was made for object 2 and is now listed after the source under object 1.
    EXPECT_EQ(Members(object->m_Instances), (std::vector<CInstance*>{source, dest}));
    // Releases the test's own reference; the two slots hold theirs separately.
    DynValue_Free(&text);
}

// --- object model ---------------------------------------------------------------------------

TEST_F(InstanceTest, GlobalNameTable) {
    // Numbered arguments stop at 15, names are case sensitive, so "Room" is not found, and an
    // empty name is simply absent.
    const struct {
        const char* name;
        bool global;
    } cases[] = {{"room", true}, {"argument15", true}, {"argument16", false}, {"webgl_enabled", true},
                 {"application_surface", true}, {"kilnworks_version", true}, {"x", false}, {"null", false}, {"game_guid", false},
                 {"working_directory", false}, {"Room", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(GlobalNameTable_Contains(c.name), c.global) << c.name;
}

TEST_F(InstanceTest, ObjectModelGivesAccessorsForNonGlobalBuiltins) {
    // The position in this array is the index that the name hook receives. The array and the
    // vector below are static so that hooks without captures can use them.
    static const char* const names[] = {"x", "room", "null", "score", "game_guid"};
    static std::vector<ZUObjectBase*> made;
    made.clear();
    g_InstanceHooks.builtinVariableCount = []() -> int32_t { return 5; };
    g_InstanceHooks.builtinVariableName = [](int32_t i) { return names[i]; };
    g_InstanceHooks.makeBuiltinAccessor = [](int32_t) {
        ZUObjectBase* o = ZUObjectBase_Alloc(2, VALUE_UNDEFINED);
        // The test remembers each accessor so that it can release its own reference at the end.
        made.push_back(o);
        return o;
    };
    // The switch is on only while this one instance is built, so accessors are made for no other.
    g_ObjectModelEnabled = true;
    CInstance* i = Make(0, 0, -1);
    g_ObjectModelEnabled = false;
    // Of the five names, room and score are global and get no accessor on the instance; x, null
    // and game_guid do.
    EXPECT_EQ(made.size(), 3u);
    const struct {
        const char* name;
        bool present;
    } cases[] = {{"x", true}, {"room", false}, {"null", true}, {"score", false}, {"game_guid", true}};
    for (const auto& c : cases) {
        VariableListEntry* e = i->m_pProperties->FindByName(c.name);
        EXPECT_EQ(e != nullptr, c.present) << c.name;
        if (e) {
            EXPECT_EQ(e->value.Kind(), VALUE_OBJECT);
            EXPECT_EQ(e->value.flags, PROP_ENUMERABLE);
        }
    }
    // The instance goes first, so its property list lets go of the accessors while the test's
    // references still keep them alive.
    Destroy(i);
    for (ZUObjectBase* o : made) ZUObjectBase_Release(o);
}

}  // namespace KW_LOCAL
}  // namespace
