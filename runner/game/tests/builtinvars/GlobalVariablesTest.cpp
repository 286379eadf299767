// The global built-in variables: arguments, run state, room record, input and errors.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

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

// The room, background and view variables: each reads its own field of the running room (of
// the background or view its index names; an index outside 0 .. 7 names 0) and a write changes that field
// alone. Every field starts with a value of its own, worked out below from its place; the model
// holds what each variable must read at each index, and after each write every variable is read
// again at every index and compared with it.
struct RoomVariable {
    const char* name;
    const char* field;  // variables of the same field (the two spellings) share it
    char kind;          // 'i' rounded integer, 'f' float, 'b' flag rule, 'r' read-only
    bool indexed;
};
constexpr RoomVariable kRoomVariables[] = {
    {"room_width", "width", 'i', false},           {"room_height", "height", 'i', false},
    {"room_speed", "speed", 'i', false},           {"room_persistent", "persistent", 'b', false},
    {"background_color", "colour", 'i', false},    {"background_colour", "colour", 'i', false},
    {"background_showcolor", "show", 'b', false},  {"background_showcolour", "show", 'b', false},
    {"view_enabled", "views", 'b', false},         {"background_visible", "bvisible", 'b', true},
    {"background_foreground", "fore", 'b', true},  {"background_index", "bindex", 'i', true},
    {"background_x", "bx", 'f', true},             {"background_y", "by", 'f', true},
    {"background_width", "bwidth", 'r', true},     {"background_height", "bheight", 'r', true},
    {"background_htiled", "htiled", 'b', true},    {"background_vtiled", "vtiled", 'b', true},
    {"background_xscale", "bxscale", 'f', true},   {"background_yscale", "byscale", 'f', true},
    {"background_hspeed", "bhspeed", 'f', true},   {"background_vspeed", "bvspeed", 'f', true},
    {"background_blend", "blend", 'i', true},      {"background_alpha", "alpha", 'f', true},
    {"view_visible", "vvisible", 'b', true},       {"view_xview", "xview", 'f', true},
    {"view_yview", "yview", 'f', true},            {"view_wview", "wview", 'f', true},
    {"view_hview", "hview", 'f', true},            {"view_xport", "xport", 'i', true},
    {"view_yport", "yport", 'i', true},            {"view_wport", "wport", 'i', true},
    {"view_hport", "hport", 'i', true},            {"view_angle", "angle", 'f', true},
    {"view_hborder", "hborder", 'i', true},        {"view_vborder", "vborder", 'i', true},
    {"view_hspeed", "vhspeed", 'i', true},         {"view_vspeed", "vvspeed", 'i', true},
    {"view_object", "object", 'i', true},          {"view_surface_id", "surface", 'i', true},
};

TEST_F(GlobalVariables, RoomBackgroundAndViewVariablesReadAndWriteTheirOwnField) {
    // Room: width 1001, height 1002, speed 1003, colour 0xFF00FF00 (read unsigned), persistent,
    // no background colour shown, views enabled. Background i: visible for odd i, foreground for
    // i = 0, 3, 6, index 10 + i (its resource i0 + i is (2 × index) × (3 × index)), x 20.5 + i,
    // y 30.5 + i, tiled across for even i and down for i = 0 and 4, speeds 40.25 + i and 50.25 +
    // i, scales 60.5 + i and 70.5 + i, blend 80 + i, alpha i / 8. View i: visible for i = 2 and 5,
    // view 100.5 + i, 200.5 + i, 300.5 + i, 400.5 + i, port 500 + i, 600 + i, 700 + i, 800 + i,
    // angle 9.5 × i, borders 10 + i and 20 + i, speeds -i and 30 + i, object 100000 + i, surface
    // 40 + i.
    room.m_Width = 1001;
    room.m_Height = 1002;
    room.m_Speed = 1003;
    room.m_Colour = static_cast<int32_t>(0xFF00FF00u);
    room.m_Persistent = true;
    room.m_ShowColour = false;
    room.m_ViewsEnabled = true;
    for (int32_t i = 0; i < 8; ++i) {
        RoomBackground& b = *room.m_pBackgrounds[i];
        const float f = static_cast<float>(i);
        b = RoomBackground{i % 2 == 1, i % 3 == 0, 10 + i, 20.5f + f, 30.5f + f, i % 2 == 0, i % 4 == 0,
                           40.25f + f, 50.25f + f, 60.5f + f, 70.5f + f, 80 + i, f / 8};
        RoomView& v = *room.m_pViews[i];
        v = RoomView{i == 2 || i == 5, 100.5f + f, 200.5f + f, 300.5f + f, 400.5f + f, 500 + i, 600 + i, 700 + i,
                     800 + i, 9.5f * f, 10 + i, 20 + i, -i, 30 + i, 100000 + i, 40 + i};
    }
    g_GameStateHooks.backgroundSize = [](int32_t index, int32_t* w, int32_t* h) {
        if (index < 10) return false;
        *w = 2 * index;
        *h = 3 * index;
        return true;
    };
    // The model: field → the value at each index (one value for the room's own fields).
    std::map<std::string, std::vector<double>> model = {
        {"width", {1001}}, {"height", {1002}}, {"speed", {1003}}, {"colour", {4278255360.0}},
        {"persistent", {1}}, {"show", {0}}, {"views", {1}}};
    for (int32_t i = 0; i < 8; ++i) {
        const double d = i;
        const std::pair<const char*, double> at[] = {
            {"bvisible", i % 2 == 1}, {"fore", i % 3 == 0}, {"bindex", 10 + d}, {"bx", 20.5 + d}, {"by", 30.5 + d},
            {"bwidth", 2 * (10 + d)}, {"bheight", 3 * (10 + d)}, {"htiled", i % 2 == 0}, {"vtiled", i % 4 == 0},
            {"bxscale", 60.5 + d}, {"byscale", 70.5 + d}, {"bhspeed", 40.25 + d}, {"bvspeed", 50.25 + d},
            {"blend", 80 + d}, {"alpha", d / 8}, {"vvisible", i == 2 || i == 5}, {"xview", 100.5 + d},
            {"yview", 200.5 + d}, {"wview", 300.5 + d}, {"hview", 400.5 + d}, {"xport", 500 + d}, {"yport", 600 + d},
            {"wport", 700 + d}, {"hport", 800 + d}, {"angle", 9.5 * d}, {"hborder", 10 + d}, {"vborder", 20 + d},
            {"vhspeed", -d}, {"vvspeed", 30 + d}, {"object", 100000 + d}, {"surface", 40 + d}};
        for (const auto& [field, value] : at) model[field].push_back(value);
    }
    auto expectModel = [&](const std::string& after) {
        for (const RoomVariable& v : kRoomVariables) {
            const std::vector<double>& values = model.at(v.field);
            if (!v.indexed) {
                EXPECT_EQ(Real(v.name), values[0]) << v.name << " after " << after;
                continue;
            }
            for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(Real(v.name, nullptr, i), values[i]) << v.name << "[" << i << "] after " << after;
            EXPECT_EQ(Real(v.name, nullptr, 9), values[0]) << v.name << "[9] after " << after;
            EXPECT_EQ(Real(v.name, nullptr, -3), values[0]) << v.name << "[-3] after " << after;
            EXPECT_EQ(Real(v.name), values[0]) << v.name << " without index after " << after;
        }
    };
    expectModel("nothing");
    // Each writable variable in turn: halves round to even (2n + 2.5 to 2n + 2, 2n + 3.5 to
    // 2n + 4); n + 0.25 is a float exactly;
    // the flag rule makes 0.75 true and 0.25 false. An index of 9 writes element 0.
    int32_t turn = 0;
    for (const RoomVariable& v : kRoomVariables) {
        if (v.kind == 'r') continue;
        const int32_t index = v.indexed ? (turn % 3 == 0 ? 9 : turn % 8) : ARRAY_INDEX_NONE;
        const int32_t element = v.indexed && index < 8 ? index : 0;
        double assigned = 0, stored = 0;
        switch (v.kind) {
        case 'i': assigned = 2 * turn + (turn % 2 ? 2.5 : 3.5); stored = 2 * turn + (turn % 2 ? 2 : 4); break;
        case 'f': assigned = stored = turn + 0.25; break;
        default: assigned = model.at(v.field)[element] ? 0.25 : 0.75; stored = assigned > 0.5; break;
        }
        EXPECT_TRUE(Set(v.name, assigned, nullptr, index)) << v.name;
        model[v.field][element] = stored;
        if (std::string(v.field) == "bindex") {
            // The size read is the size of the background resource now shown.
            model["bwidth"][element] = stored >= 10 ? 2 * stored : 0;
            model["bheight"][element] = stored >= 10 ? 3 * stored : 0;
        }
        expectModel(std::string(v.name) + " = " + std::to_string(assigned));
        ++turn;
    }
    // The variables write into the room record itself.
    EXPECT_EQ(room.m_Width, static_cast<int32_t>(model["width"][0]));
    EXPECT_EQ(room.m_pViews[7]->portWidth, static_cast<int32_t>(model["wport"][7]));
    EXPECT_EQ(room.m_pBackgrounds[7]->x, static_cast<float>(model["bx"][7]));
    // Without a running room every one reads 0 and a write is accepted and goes nowhere.
    g_GameStateHooks.currentRoom = [] { return static_cast<CGameRoom*>(nullptr); };
    for (const RoomVariable& v : kRoomVariables) {
        EXPECT_EQ(Real(v.name, nullptr, 3), 0) << v.name;
        if (v.kind != 'r') {
            EXPECT_TRUE(Set(v.name, 1, nullptr, 3)) << v.name;
        }
    }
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
