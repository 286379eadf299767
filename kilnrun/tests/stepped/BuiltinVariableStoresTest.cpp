// The built-in variables a game's scripts read and store most (position, motion, depth, image
// speed, the room's size), read and written through self by code compiled from KSC, give the
// answers worked out by hand from the motion rules, in the plain loop and in the debugging loop
// (which runs every instruction by its handler).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/DebuggerLink.h"
#include "core/Variables.h"
#include "game/GameStart.h"
#include "game/Step.h"
#include "kilnrun/tests/games/InProcessStart.h"
#include "kilnrun/tests/stepped/SteppedGlobals.h"

namespace {
namespace KW_LOCAL {

using stepped_test::Global;

// The probe's creation code: each global holds what a read answered at that point.
const char* const kProbe =
    "global.x0 = x\nglobal.y0 = y\n"
    "x = 10.5\ny = 20\nglobal.sum = x + y\n"
    "hspeed = 3\nvspeed = -4\nglobal.s1 = speed\nglobal.d1 = direction\n"
    "speed = 10\nglobal.h2 = hspeed\nglobal.v2 = vspeed\n"
    "direction = 450\nglobal.d2 = direction\nglobal.h3 = hspeed\nglobal.v3 = vspeed\n"
    "direction -= 180\nglobal.d3 = direction\nglobal.v4 = vspeed\n"
    "x = true\nglobal.x1 = x\n"
    "depth = -y\nglobal.dp = depth\n"
    "image_speed = 0.25\nglobal.is = image_speed\n"
    "global.rw = room_width\nglobal.rh = room_height\n"
    "global.ob = object_index\n"
    "x = 188\ny = 100\nglobal.meet = place_meeting(x + 4, y, obj_wall)\n"
    "x = 100\nglobal.apart = place_meeting(x + 4, y, obj_wall)\n";

struct Expected {
    const char* global;
    double value;
};

// Worked out by hand: speed 5 at atan2(4, 3) = 53.130102°; speed 10 keeps the direction
// (hspeed 6, vspeed -8); 450° is 90° (straight up: vspeed -10); 90 - 180 is 270° (down: vspeed
// 10); true stores 1; depth -20 from y 20. The probe's 16 × 16 box at x 192 meets the wall's
// 32 × 32 box at (200, 100), and at x 104 does not.
const Expected kExpected[] = {
    {"x0", 40},   {"y0", 60},  {"sum", 30.5}, {"s1", 5},       {"d1", 53.130102354}, {"h2", 6},
    {"v2", -8},   {"d2", 90},  {"h3", 0},     {"v3", -10},     {"d3", 270},          {"v4", 10},
    {"x1", 1},    {"dp", -20}, {"is", 0.25},  {"rw", 320},     {"rh", 240},          {"meet", 1},
    {"apart", 0},
};

class BuiltinVariableStoresTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        games::GameSettings settings;
        settings.windowWidth = 320;
        settings.windowHeight = 240;
        games::GameBuilder b("builtin_stores", settings);
        const int32_t wall = b.SolidObject("obj_wall", b.Sprite("spr_wall", 32, 32, 0xFF808080));
        const int32_t probe = b.Object("obj_probe", b.Sprite("spr_probe", 16, 16, 0xFFFF0000));
        b.Event(probe, 0, 0, games::Ksc(kProbe));
        s_Probe = probe;
        b.Room("rm_start", {});
        s_Room = b.Room("rm_probe", {{200, 100, wall}, {40, 60, probe}});
        s_Started = InProcessGame_Start(b, "builtin_stores", s_Bytes);
    }

    static void TearDownTestSuite() {
        if (s_Started) InProcessGame_End();
    }

    void TearDown() override {
        g_DebuggerStep = DebuggerStepState{};
        g_DebuggerHooks = DebuggerLinkHooks{};
    }

    // Enters the probe's room (its creation code runs) through the chosen loop.
    static void PlayProbe(bool debugLoop) {
        g_DebuggerStep = DebuggerStepState{};
        if (debugLoop) {
            g_DebuggerHooks.isConnected = [] { return true; };
            g_DebuggerHooks.clock = [] { return uint64_t{0}; };
            g_DebuggerHooks.tick = [] {};
        }
        g_DebuggerStep.socketPresent = debugLoop;
        Room_Goto(s_Room);
        DoAStep();
        g_DebuggerStep.socketPresent = false;
    }

    static inline std::vector<uint8_t> s_Bytes;
    static inline int32_t s_Room = -1, s_Probe = -1;
    static inline bool s_Started = false;
};

TEST_F(BuiltinVariableStoresTest, ReadsAndStoresThroughSelfGiveTheMotionRulesAnswersInBothLoops) {
    ASSERT_TRUE(s_Started);
    for (const bool debugLoop : {false, true}) {
        PlayProbe(debugLoop);
        for (const Expected& e : kExpected)
            EXPECT_NEAR(Global(e.global), e.value, 1e-4) << "global." << e.global << (debugLoop ? " (debugging loop)" : "");
        EXPECT_EQ(Global("ob"), s_Probe);
    }
}

}  // namespace KW_LOCAL
}  // namespace
