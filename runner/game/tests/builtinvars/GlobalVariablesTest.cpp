// The global built-in variables: arguments, run state, room record, input and errors.
#include <string>

#include "core/Instance.h"
#include "core/Variables.h"
#include "game/ErrorReport.h"
#include "game/Input.h"
#include "game/Scripts.h"
#include "game/tests/builtinvars/SpineFixture.h"

namespace {
namespace KW_LOCAL {
using namespace spine_test;

class GlobalVariables : public SpineTest {};

// --- arguments ---

class Arguments : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        args[0] = DynValue_Real(1);
        args[1] = DynValue_Real(2);
        g_pScriptArguments = args;
        g_ScriptArgumentCount = 2;
    }
    void TearDown() override {
        DynValue_Free(&args[0]);
        DynValue_Free(&args[1]);
        g_pScriptArguments = nullptr;
        g_ScriptArgumentCount = 0;
        SpineTest::TearDown();
    }
    DynValue args[2];
};

TEST_F(Arguments, PassedArgumentsRead) {
    EXPECT_EQ(Real("argument_count"), 2);
    EXPECT_EQ(Real("argument1"), 2);
    EXPECT_EQ(Real("argument", nullptr, 0), 1);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(Arguments, ArgumentBeyondThePassedOnesIsAFatalError) {
    for (int32_t index : {3, 2, -1, ARRAY_INDEX_NONE}) {
        Reports().clear();
        DynValue v = Get("argument", nullptr, index);
        EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
        ASSERT_EQ(Reports().size(), 1u) << index;
        EXPECT_EQ(Reports()[0].message, "illegal access of argument, argument is not provided to script");
        EXPECT_TRUE(Reports()[0].fatal);
    }
}

TEST_F(Arguments, NumberedArgumentBeyondThePassedOnesReadsUndefined) {
    DynValue v = Get("argument3");
    EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(Arguments, WritesNeverGoPastThePassedArguments) {
    EXPECT_TRUE(Set("argument1", 9));
    EXPECT_EQ(args[1].real, 9);
    EXPECT_TRUE(Set("argument", 8, nullptr, 0));
    EXPECT_EQ(args[0].real, 8);
    EXPECT_FALSE(Set("argument3", 5));
    EXPECT_FALSE(Set("argument", 5, nullptr, 15));
    EXPECT_EQ(Reports().size(), 2u);
    // An out-of-range index clamps to argument 0, which was passed.
    EXPECT_TRUE(Set("argument", 4, nullptr, 16));
    EXPECT_EQ(args[0].real, 4);
}

TEST_F(Arguments, OnlyTheNumberedArgumentsAreMarkedAsPlainReadsOfTheirArgument) {
    // The interpreter answers a marked variable from the call's argument itself, so each mark
    // must name the argument the variable's getter reads.
    int32_t marked = 0;
    for (int32_t id = 0; id < Variable_BuiltIn_Count(); ++id) {
        const BuiltinVariableEntry* entry = Variable_BuiltIn_GetEntry(id);
        if (entry->argumentRead < 0) continue;
        ++marked;
        EXPECT_EQ(std::string(entry->name), "argument" + std::to_string(entry->argumentRead));
    }
    EXPECT_EQ(marked, 16);
}

TEST_F(GlobalVariables, ConstantsHaveTheirKinds) {
    DynValue v = Get("pointer_invalid");
    EXPECT_EQ(v.Kind(), VALUE_PTR);
    EXPECT_EQ(reinterpret_cast<intptr_t>(v.ptr), -1);
    EXPECT_EQ(Get("pointer_null").Kind(), VALUE_PTR);
    EXPECT_EQ(Get("undefined").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Get("null").Kind(), VALUE_NULL);
    EXPECT_EQ(Real("os_type"), 0);
    EXPECT_EQ(Real("os_device"), -1);
    EXPECT_EQ(Real("secure_mode"), 0);
    EXPECT_EQ(Real("browser_width"), 640);
    EXPECT_EQ(Real("browser_height"), 480);
    EXPECT_EQ(Real("application_surface"), static_cast<double>(static_cast<int32_t>(0xFEEEDEADu)));
    EXPECT_EQ(Real("view_current"), 0);
    EXPECT_EQ(Text("game_guid"), "");
}

// --- run state ---

TEST_F(GlobalVariables, DisplayFlagsFollowTheGreaterThanHalfRule) {
    const std::pair<double, double> cases[] = {{-1, 0}, {0.5, 0}, {1.5, 1}, {0.6, 1}, {0.4, 0}};
    for (auto [assigned, reads] : cases) {
        Set("show_lives", assigned);
        EXPECT_EQ(Real("show_lives"), reads) << assigned;
    }
    EXPECT_FALSE(g_RunState.captionSet);
    Set("show_score", 0);
    EXPECT_TRUE(g_RunState.captionSet);
}

TEST_F(GlobalVariables, LivesCrossingZeroFiresNoMoreLivesOnce) {
    Object(0, {{EVENT_OTHER, 6}, {EVENT_OTHER, 9}});
    CInstance* a = world.Make(0);
    struct Case {
        double from, to;
        size_t runs;
    };
    const Case cases[] = {{3, 0.4, 1}, {1, 0, 1}, {0, -1, 0}, {-1, 5, 0}, {2, 0.5, 1}};
    for (const Case& c : cases) {
        g_RunState.lives = c.from;
        Runs().clear();
        Set("lives", c.to);
        ASSERT_EQ(Runs().size(), c.runs) << c.from << " -> " << c.to;
        if (c.runs) {
            EXPECT_EQ(Runs()[0].type, EVENT_OTHER);
            EXPECT_EQ(Runs()[0].number, 6);
            EXPECT_EQ(Runs()[0].instance, a->m_ID);
        }
    }
    g_RunState.lives = 3;
    Set("lives", 0.4);
    EXPECT_EQ(Real("lives"), 0);
}

TEST_F(GlobalVariables, HealthKeepsFractionsAndFiresOnCrossing) {
    Object(0, {{EVENT_OTHER, 9}});
    world.Make(0);
    Set("health", 5);
    Set("health", 2.5);
    EXPECT_EQ(Real("health"), 2.5);
    EXPECT_TRUE(Runs().empty());
    Set("health", 0);
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Runs()[0].number, 9);
    Set("health", -5);
    EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(GlobalVariables, TransitionKindLogsAndStaysZero) {
    guard.ClearText();
    Set("transition_kind", 5);
    EXPECT_EQ(Real("transition_kind"), 0);
    EXPECT_NE(guard.MainText().find("BUG: Room transitions don't function well - setting to 0 - look at "
                                    "Variable_BuiltIn SV_TransitionKind() .\n"),
              std::string::npos);
}

TEST_F(GlobalVariables, CaptionsReadTheirStartTexts) {
    EXPECT_EQ(Text("caption_score"), "");
    EXPECT_EQ(Text("caption_lives"), "");
    EXPECT_EQ(Text("caption_health"), "Health: ");
    DynValue s = DynValue_Undefined();
    DynValue_SetString(&s, "Points: ");
    EXPECT_TRUE(SetValue("caption_score", s));
    DynValue_Free(&s);
    EXPECT_EQ(Text("caption_score"), "Points: ");
}

TEST_F(GlobalVariables, TextSettersRefuseOtherKinds) {
    for (const char* name : {"caption_score", "caption_lives", "caption_health", "error_last"}) {
        int code = CatchExit([&] { Set(name, 12); });
        EXPECT_EQ(code, 1) << name;
    }
    EXPECT_EQ(Text("caption_health"), "Health: ");
}

TEST_F(GlobalVariables, ErrorVariables) {
    const std::pair<double, double> cases[] = {{0.4, 0}, {0.5, 1}, {0.49, 0}, {2, 1}};
    for (auto [assigned, reads] : cases) {
        Set("error_occurred", assigned);
        EXPECT_EQ(Real("error_occurred"), reads) << assigned;
    }
    DynValue s = DynValue_Undefined();
    DynValue_SetString(&s, "boom");
    EXPECT_TRUE(SetValue("error_last", s));
    EXPECT_EQ(s.str->refCount, 2);
    DynValue_Free(&s);
    EXPECT_EQ(Text("error_last"), "boom");
}

// --- room ---

TEST_F(GlobalVariables, RoomSpeedRoundsAndRefusesBelowOne) {
    room.m_Speed = 30;
    EXPECT_FALSE(Set("room_speed", 0.5));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].message, "Trying to set the room speed to a value <= 0.");
    EXPECT_FALSE(Reports()[0].fatal);
    EXPECT_EQ(room.m_Speed, 30);
    const std::pair<double, int32_t> cases[] = {{1.5, 2}, {2.5, 2}, {60, 60}};
    for (auto [assigned, stored] : cases) {
        EXPECT_TRUE(Set("room_speed", assigned));
        EXPECT_EQ(Real("room_speed"), stored);
    }
}

TEST_F(GlobalVariables, IndexedRoomVariablesClampToElementZero) {
    Set("view_xview", 5, nullptr, 8);
    EXPECT_EQ(room.m_pViews[0]->viewX, 5.0f);
    room.m_pBackgrounds[0]->x = 7;
    EXPECT_EQ(Real("background_x"), 7);
    Set("background_visible", 1, nullptr, 3);
    EXPECT_TRUE(room.m_pBackgrounds[3]->visible);
    Set("view_wport", 100.5, nullptr, 2);
    EXPECT_EQ(room.m_pViews[2]->portWidth, 100);
}

TEST_F(GlobalVariables, RoomRecordVariables) {
    Set("room_width", 800.5);
    EXPECT_EQ(room.m_Width, 800);
    room.m_Colour = static_cast<int32_t>(0xFF00FF00u);
    EXPECT_EQ(Real("background_color"), static_cast<double>(0xFF00FF00u));
    Set("background_colour", 255);
    EXPECT_EQ(Real("background_color"), 255);
    DynValue s = DynValue_Undefined();
    DynValue_SetString(&s, "Level 1");
    SetValue("room_caption", s);
    DynValue_Free(&s);
    EXPECT_EQ(Text("room_caption"), "Level 1");
    Set("room_caption", 3);
    EXPECT_EQ(room.m_pCaption, nullptr);
}

TEST_F(GlobalVariables, InstanceIdPastTheCountReadsNoone) {
    Object(0);
    CInstance* a = world.Make(0);
    CInstance* b = world.Make(0);
    EXPECT_EQ(Real("instance_count"), 2);
    EXPECT_EQ(Real("instance_id", nullptr, 0), a->m_ID);
    EXPECT_EQ(Real("instance_id", nullptr, 1), b->m_ID);
    EXPECT_EQ(Real("instance_id", nullptr, 2), -4);
    EXPECT_EQ(Real("instance_id", nullptr, -1), -4);
}

TEST_F(GlobalVariables, RoomAssignmentRequestsTheChange) {
    Set("room", 2);
    EXPECT_EQ(RoomChangeCode, 2);
    Set("room", 9);
    EXPECT_EQ(RoomChangeCode, -400);
}

// --- input ---

TEST_F(GlobalVariables, InputSettersIgnoreOutOfRangeValues) {
    Set("mouse_button", 2);
    EXPECT_EQ(Real("mouse_button"), 2);
    Set("mouse_button", 0);
    EXPECT_EQ(Real("mouse_button"), 2);
    Set("keyboard_key", 65);
    Set("keyboard_key", 300);
    EXPECT_EQ(Real("keyboard_key"), 65);
    DynValue s = DynValue_Undefined();
    DynValue_SetString(&s, "typed");
    SetValue("keyboard_string", s);
    DynValue_Free(&s);
    EXPECT_EQ(Text("keyboard_string"), "typed");
    Set("keyboard_string", 1);
    EXPECT_EQ(Text("keyboard_string"), "");
}

}  // namespace KW_LOCAL
}  // namespace
