// The registration of the built-in variables and the instance variables' getters and setters.
#include <cstring>

#include "core/Instance.h"
#include "game/tests/builtinvars/SpineFixture.h"

namespace {
namespace KW_LOCAL {
using namespace spine_test;

// Checks built-in variables by name on one instance, made afresh for each test from object 0 at
// (10, 20). The fixture's Set and Real turn the name into an id and go through the direct variable
// calls. Many tests write through the variable and check the instance's own field, or set the
// field and read the variable, so that a getter and setter that are wrong in the same way cannot
// hide each other.
class InstanceVariables : public SpineTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it registers the variables and installs the hooks that the
        // calls on self rely on.
        SpineTest::SetUp();
        Object(0);
        self = world.Make(0, 10, 20);
    }
    CInstance* self = nullptr;
};

// Ids count up from 0 in registration order, so the last of 207 variables has id 206. An entry
// inserted in the middle shifts the ids after it and shows up in the table: argument0 to
// argument15 must fill 86 to 101 without a gap.
TEST_F(InstanceVariables, RegistrationOrderFixesTheIds) {
    EXPECT_EQ(Variable_BuiltIn_Count(), 207);
    struct Case {
        const char* name;
        int32_t id;
    };
    const Case cases[] = {
        {"x", 0},           {"alarm", 15},          {"depth", 19},          {"phy_rotation", 53},
        {"display_aa", 81}, {"webgl_enabled", 83},  {"argument_relative", 84}, {"argument", 85},
        {"argument0", 86},  {"argument15", 101},    {"argument_count", 102}, {"room", 108},
        {"room_width", 126}, {"view_surface_id", 167}, {"mouse_x", 168},     {"cursor_sprite", 176},
        {"fps", 183},       {"browser_height", 206},
    };
    for (const Case& c : cases) EXPECT_EQ(Variable_BuiltIn_Find(c.name), c.id) << c.name;
    // A second registration run gives the same ids.
    Variable_BuiltIn_Init();
    // A second run that appended its entries would give 414 here.
    EXPECT_EQ(Variable_BuiltIn_Count(), 207);
    EXPECT_EQ(Variable_BuiltIn_Find("browser_height"), 206);
}

TEST_F(InstanceVariables, ReadOnlyVariablesRefuseWrites) {
    const char* readOnly[] = {"object_index", "id",        "bbox_left",    "image_number", "sprite_width",
                              "path_index",   "async_load", "phy_mass",    "delta_time",   "instance_count",
                              "fps",          "room_first", "argument_count", "os_type"};
    for (const char* name : readOnly) {
        const BuiltinVariableEntry* e = Variable_BuiltIn_GetEntry(Id(name));
        // ASSERT rather than EXPECT, because the next line dereferences the entry.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->setter, nullptr) << name;
    }
    EXPECT_FALSE(Set("id", 5, self));
    EXPECT_EQ(Real("id", self), self->m_ID);
}

// The results fit rounding halves to even and then testing for non-zero: 0.5 rounds to 0 and reads
// 0, 1.5 rounds to 2 and reads 1, and negative numbers count as set.
TEST_F(InstanceVariables, InstanceFlagsFollowTheNonZeroRule) {
    struct Case {
        double assigned;
        double reads;
    };
    const Case cases[] = {{-1, 1}, {0.6, 1}, {0.4, 0}, {0.5, 0}, {1.5, 1}, {-3, 1}, {0, 0}};
    for (const char* name : {"visible", "solid", "persistent"}) {
        for (const Case& c : cases) {
            EXPECT_TRUE(Set(name, c.assigned, self));
            EXPECT_EQ(Real(name, self), c.reads) << name << " = " << c.assigned;
        }
    }
}

// Of the inputs shared with the instance flags only -1 gives another result: it is not above 0.5,
// so it reads 0 here.
TEST_F(InstanceVariables, TimelineFlagsFollowTheGreaterThanHalfRule) {
    const std::pair<double, double> cases[] = {{-1, 0}, {0.6, 1}, {0.4, 0}, {0.5, 0}, {1.5, 1}};
    for (auto [assigned, reads] : cases) {
        Set("timeline_running", assigned, self);
        EXPECT_EQ(Real("timeline_running", self), reads) << assigned;
    }
}

TEST_F(InstanceVariables, AlarmIndexOutsideTheTableSelectsAlarmZero) {
    // Slots 0 and 11 hold different values, so the reads below show which slot was chosen.
    self->SetAlarm(0, 7);
    self->SetAlarm(11, 3);
    EXPECT_EQ(Real("alarm", self, 11), 3);
    for (int32_t index : {12, -1, ARRAY_INDEX_NONE, ArrayIndex(1, 2)}) EXPECT_EQ(Real("alarm", self, index), 7) << index;
    Set("alarm", 2.5, self, 40);
    EXPECT_EQ(self->GetAlarm(0), 2);  // rounded, halves to even
}

TEST_F(InstanceVariables, ImageSingleSwitchesBetweenSpeedAndIndex) {
    self->m_ImageIndex = 2;
    self->m_ImageSpeed = 0.5f;
    // The index is 2, but a running animation (speed 0.5) makes the variable read -1.
    EXPECT_EQ(Real("image_single", self), -1);
    // A negative value sets the speed to 1 and leaves the index alone; 3 sets the index and stops
    // the animation.
    Set("image_single", -0.5, self);
    EXPECT_EQ(self->m_ImageSpeed, 1.0f);
    EXPECT_EQ(self->m_ImageIndex, 2.0f);
    Set("image_single", 3, self);
    EXPECT_EQ(self->m_ImageIndex, 3.0f);
    EXPECT_EQ(self->m_ImageSpeed, 0.0f);
    EXPECT_EQ(Real("image_single", self), 3);
}

TEST_F(InstanceVariables, SpriteSizesScaleAndReadZeroWithoutSprite) {
    self->SetSpriteIndex(-1);
    EXPECT_EQ(Real("sprite_width", self), 0);
    EXPECT_EQ(Real("sprite_xoffset", self), 0);
    self->SetSpriteIndex(SPRITE_BLOCK);
    self->SetImageXScale(2);
    EXPECT_EQ(Real("sprite_width", self), 32);
    EXPECT_EQ(Real("sprite_height", self), 16);
}

TEST_F(InstanceVariables, DepthReSortsOnlyOnChange) {
    // Written to the field directly, so the equal assignment that follows has nothing to change.
    // That case must come first, since self stays in the list once it is added.
    self->m_Depth = 5;
    Set("depth", 5, self);
    EXPECT_FALSE(g_ResortList.Contains(self));
    Set("depth", -3, self);
    EXPECT_TRUE(g_ResortList.Contains(self));
    EXPECT_EQ(self->m_Depth, -3.0f);
}

TEST_F(InstanceVariables, PathPositionIsClamped) {
    Set("path_position", 1.7, self);
    EXPECT_EQ(self->m_PathPosition, 1.0f);
    Set("path_position", -0.2, self);
    EXPECT_EQ(self->m_PathPosition, 0.0f);
}

TEST_F(InstanceVariables, BoundingBoxFollowsThePosition) {
    self->SetSpriteIndex(SPRITE_BLOCK);
    // Reading the box before the move matters: a box kept from the old position would still give
    // 10 below.
    EXPECT_EQ(Real("bbox_left", self), 10);
    Set("x", 40, self);
    EXPECT_EQ(Real("bbox_left", self), 40);
    // The box ends are inclusive: 40 + 15 = 55 across, and 20 + 15 = 35 down.
    EXPECT_EQ(Real("bbox_right", self), 55);
    EXPECT_EQ(Real("bbox_bottom", self), 35);
}

TEST_F(InstanceVariables, MotionSettersKeepSpeedsInStep) {
    Set("hspeed", 3, self);
    Set("vspeed", -4, self);
    EXPECT_FLOAT_EQ(Real("speed", self), 5);
    Set("direction", 450, self);
    EXPECT_FLOAT_EQ(Real("direction", self), 90);
}

TEST_F(InstanceVariables, PhysicsVariablesFailWithoutBody) {
    DynValue v = DynValue_Real(42);
    for (const char* name : {"phy_mass", "phy_rotation", "phy_speed_x", "phy_collision_x"}) {
        DynValue r = DynValue_Real(42);
        EXPECT_FALSE(Variable_GetValue_Direct(self, Id(name), ARRAY_INDEX_NONE, &r)) << name;
        // A failed read must leave the result untouched, so the 42 put in beforehand is still
        // there.
        EXPECT_EQ(r.real, 42.0);
    }
    EXPECT_FALSE(Variable_SetValue_Direct(self, Id("phy_rotation"), ARRAY_INDEX_NONE, &v));
}

TEST_F(InstanceVariables, DeviceValuesBeforeTheDeviceExists) {
    EXPECT_EQ(Real("display_aa", self), 0);
    EXPECT_EQ(Real("webgl_enabled", self), 1);
    EXPECT_EQ(Real("iap_data", self), -1);
    EXPECT_EQ(Real("async_load", self), -1);
}

TEST_F(InstanceVariables, AStringAssignedToANumberIsConverted) {
    DynValue s = DynValue_Undefined();
    DynValue_SetString(&s, "12.5");
    EXPECT_TRUE(SetValue("x", s, self));
    // 12.5 has an exact float form, so an exact comparison works.
    EXPECT_EQ(self->m_X, 12.5f);
    DynValue_Free(&s);
}

}  // namespace KW_LOCAL
}  // namespace
