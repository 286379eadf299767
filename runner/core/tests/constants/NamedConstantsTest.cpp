// The named-constant table: built-ins, lookups, evaluation and the data file's definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/MemoryManager.h"
#include "core/tests/support/TestExit.h"

namespace {
namespace KW_LOCAL {

// Checks the named-constant table: the built-in set and its order, lookup by name, evaluation that
// tries resources before constants, and the definitions a data file supplies. The table and its
// hooks are global, so the fixture clears both around each test, and a test that wants the
// built-ins calls Code_Constant_Init itself. Texts meant for a message box are caught in a static
// list by RecordMessage. Resource lookups are answered from one map per kind, which lets a test
// decide exactly which kinds know a name.
std::vector<std::string>& Messages() {
    static std::vector<std::string> shown;
    return shown;
}
void RecordMessage(const char* text) { Messages().push_back(text); }

// Resource tables for the evaluation tests: name -> index per kind.
std::map<std::string, int> g_Resources[CONSTANT_RESOURCE_KIND_COUNT];
// A finder hook is given only the name, so the kind is fixed at compile time and each instance
// searches its own map. A miss is -1, as 0 is a valid resource index.
template <int Kind>
int FindResource(const char* name) {
    auto it = g_Resources[Kind].find(name);
    return it == g_Resources[Kind].end() ? -1 : it->second;
}

class NamedConstants : public ::testing::Test {
protected:
    // The table is emptied first so that the memory total taken at the end is a baseline without
    // constants. The resource finders stay unset, so unless a test installs them only constants
    // can answer.
    void SetUp() override {
        Code_Constant_FreeAll();
        g_ConstantHooks = ConstantHooks{};
        g_ConstantHooks.showMessage = RecordMessage;
        Messages().clear();
        for (auto& table : g_Resources) table.clear();
        // FreeAllReleasesEverything compares against this total, so it has to be read after the
        // table has been freed.
        m_MemoryBefore = MemoryManager_Total();
    }
    void TearDown() override {
        Code_Constant_FreeAll();
        g_ConstantHooks = ConstantHooks{};
    }
    // Each slot must get the finder of its own kind. A mixed-up pair would search the wrong map
    // and upset the order the resource test checks.
    void InstallResourceFinders() {
        g_ConstantHooks.findResource[CONSTANT_RESOURCE_OBJECT] = FindResource<CONSTANT_RESOURCE_OBJECT>;
        g_ConstantHooks.findResource[CONSTANT_RESOURCE_SPRITE] = FindResource<CONSTANT_RESOURCE_SPRITE>;
        g_ConstantHooks.findResource[CONSTANT_RESOURCE_SOUND] = FindResource<CONSTANT_RESOURCE_SOUND>;
        g_ConstantHooks.findResource[CONSTANT_RESOURCE_AUDIO] = FindResource<CONSTANT_RESOURCE_AUDIO>;
        g_ConstantHooks.findResource[CONSTANT_RESOURCE_BACKGROUND] = FindResource<CONSTANT_RESOURCE_BACKGROUND>;
        g_ConstantHooks.findResource[CONSTANT_RESOURCE_PATH] = FindResource<CONSTANT_RESOURCE_PATH>;
        g_ConstantHooks.findResource[CONSTANT_RESOURCE_FONT] = FindResource<CONSTANT_RESOURCE_FONT>;
        g_ConstantHooks.findResource[CONSTANT_RESOURCE_TIMELINE] = FindResource<CONSTANT_RESOURCE_TIMELINE>;
        g_ConstantHooks.findResource[CONSTANT_RESOURCE_SCRIPT] = FindResource<CONSTANT_RESOURCE_SCRIPT>;
        g_ConstantHooks.findResource[CONSTANT_RESOURCE_ROOM] = FindResource<CONSTANT_RESOURCE_ROOM>;
        g_ConstantHooks.findResource[CONSTANT_RESOURCE_SHADER] = FindResource<CONSTANT_RESOURCE_SHADER>;
    }
    int64_t m_MemoryBefore = 0;
};

// Holds the result of an evaluation and releases it at the end of its scope. The value starts as
// undefined because its memory is uninitialised, and both the evaluation and the release act on
// what it holds.
struct Evaluated {
    DynValue v;
    Evaluated() { DynValue_SetUndefinedRaw(&v); }
    ~Evaluated() { DynValue_Free(&v); }
};

TEST_F(NamedConstants, InitRegistersThe414BuiltinsInOrderAsReals) {
    Code_Constant_Init();
    // The count is asserted because the checks below read names by fixed index, where a short
    // table would give null.
    ASSERT_EQ(Code_Constant_Count(), 414);
    EXPECT_STREQ(Code_Constant_GetName(0), "self");
    EXPECT_STREQ(Code_Constant_GetName(5), "local");
    EXPECT_STREQ(Code_Constant_GetName(6), "true");
    EXPECT_STREQ(Code_Constant_GetName(412), "timezone_local");
    EXPECT_STREQ(Code_Constant_GetName(413), "timezone_utc");
    for (int i = 0; i < Code_Constant_Count(); ++i) {
        EXPECT_EQ(Code_Constant_GetValue(i)->kind, static_cast<uint32_t>(VALUE_REAL)) << Code_Constant_GetName(i);
    }
    // With 414 constants the last index is 413, so 414 is the first one outside; a negative index
    // answers null too.
    EXPECT_EQ(Code_Constant_GetName(414), nullptr);
    EXPECT_EQ(Code_Constant_GetValue(-1), nullptr);
}

TEST_F(NamedConstants, BuiltinValues) {
    Code_Constant_Init();
    const std::pair<const char*, double> expected[] = {
        {"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"local", -7},
        {"true", 1}, {"false", 0}, {"pi", 3.1415927410125732},
        {"pr_trianglefan", 6}, {"c_aqua", 16776960}, {"c_red", 255}, {"c_orange", 4235519},
        {"c_silver", 12632256}, {"c_white", 16777215}, {"bm_subtract", 3}, {"bm_zero", 1},
        {"bm_inv_dest_colour", 10}, {"bm_src_alpha_sat", 11}, {"se_equalizer", 64}, {"fa_volumeid", 8},
        {"fa_archive", 32}, {"mb_any", -1}, {"vk_nokey", 0}, {"vk_anykey", 1}, {"vk_return", 13},
        {"vk_printscreen", 44}, {"vk_f12", 123}, {"vk_numpad9", 105}, {"vk_decimal", 110},
        {"vk_lcontrol", 162}, {"vk_ralt", 165}, {"gp_face1", 32769}, {"gp_axisrv", 32788},
        {"ev_step", 3}, {"ev_alarm", 2}, {"ev_collision", 4}, {"ev_keyrelease", 10},
        {"ev_joystick1_button8", 28}, {"ev_joystick2_left", 31}, {"ev_global_middle_release", 58},
        {"ev_mouse_wheel_down", 61}, {"ev_outside", 0}, {"ev_user15", 25}, {"ev_close_button", 30},
        {"ev_step_end", 2}, {"ev_gui", 64}, {"ty_string", 1}, {"dll_stdcall", 1}, {"cr_none", -1},
        {"cr_size_nesw", -6}, {"cr_size_all", -22}, {"pt_shape_snow", 13}, {"ps_change_motion", 2},
        {"ef_snow", 11}, {"display_portrait_flipped", 3}, {"phy_joint_angle", 8},
        {"phy_joint_motor_speed", 7}, {"phy_debug_render_collision_pairs", 64},
        {"audio_falloff_exponent_distance_clamped", 6}, {"audio_3d", 2}, {"ov_achievements", 5},
        {"lb_disp_time_ms", 3}, {"ugc_result_success", 1}, {"ugc_query_RankedByTextSearch", 11},
        {"ugc_list_Followed", 8}, {"ugc_match_ControllerBindings", 11}, {"timezone_utc", 1},
    };
    for (const auto& [name, value] : expected) {
        DynValue* found = Code_Constant_Find(name);
        // The assertion stops the test before a missing name would be read through a null pointer.
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->real, value) << name;
    }
    // The constant is pi rounded to float and widened again, 3.1415927410125732, so it must not
    // equal the double M_PI. The comparison is exact on purpose.
    EXPECT_EQ(Code_Constant_Find("pi")->real, static_cast<double>(3.14159265358979323846f));
    EXPECT_NE(Code_Constant_Find("pi")->real, M_PI);
}

TEST_F(NamedConstants, PlatformConstantsFollowTheBuiltins) {
    // The hook is called from within Code_Constant_Init once the built-ins are in place, so its
    // constant takes index 414 and the count becomes 415.
    g_ConstantHooks.addPlatformConstants = [] { Code_Constant_AddReal("os_linux", 6); };
    Code_Constant_Init();
    ASSERT_EQ(Code_Constant_Count(), 415);
    EXPECT_STREQ(Code_Constant_GetName(414), "os_linux");
}

TEST_F(NamedConstants, ValidNames) {
    // A valid name starts with an ASCII letter or an underscore, and digits may only follow. The
    // bytes of a UTF-8 letter are refused like punctuation, and empty and null names are invalid.
    const std::pair<const char*, bool> cases[] = {
        {"c_red", true}, {"_a1", true}, {"_", true}, {"A", true}, {"abc123", true},
        {"9x", false}, {"", false}, {nullptr, false}, {"a-b", false}, {"a b", false}, {"caf\xC3\xA9", false},
        {"$x", false}, {"x.y", false},
    };
    for (const auto& [name, valid] : cases) {
        EXPECT_EQ(Code_Constant_IsValidName(name), valid) << (name ? name : "(null)");
    }
}

TEST_F(NamedConstants, FindIgnoresCaseEvaluateDoesNot) {
    Code_Constant_Init();
    ASSERT_NE(Code_Constant_Find("C_RED"), nullptr);
    EXPECT_EQ(Code_Constant_Find("C_RED")->real, 255);
    // A prefix of a known name does not match.
    EXPECT_EQ(Code_Constant_Find("c_re"), nullptr);
    EXPECT_EQ(Code_Constant_Find(nullptr), nullptr);

    Evaluated e;
    // A failed evaluation still writes a result, the real -1. That is also the value of "self", so
    // callers have to go by the returned bool and not by the number.
    EXPECT_FALSE(Code_Constant_Evaluate("C_RED", &e.v));
    EXPECT_EQ(e.v.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(e.v.real, -1);
    EXPECT_TRUE(Code_Constant_Evaluate("c_red", &e.v));
    EXPECT_EQ(e.v.real, 255);
}

TEST_F(NamedConstants, TheNewestOfTwoSameNamedConstantsWins) {
    Code_Constant_Init();
    // Adding a known name does not overwrite the old constant; both stay in the table and the
    // later one is found by Find and by Evaluate.
    Code_Constant_AddReal("c_red", 7);
    EXPECT_EQ(Code_Constant_Find("c_red")->real, 7);
    Evaluated e;
    EXPECT_TRUE(Code_Constant_Evaluate("c_red", &e.v));
    EXPECT_EQ(e.v.real, 7);
}

// One arrangement of resources sharing a name, and the number the evaluation must give. An empty
// list leaves only the constant to answer.
struct EvaluateCase {
    const char* label;
    std::vector<std::pair<int, int>> resources;  // kind, index of a resource named "thing"
    int expected;
};

TEST_F(NamedConstants, ResourcesAreTriedInOrderBeforeConstants) {
    InstallResourceFinders();
    // Each "before" case sets two neighbouring kinds against each other, so together they pin the
    // whole order from object to shader. The kind that must lose is listed first, which shows that
    // the order of insertion plays no part.
    const EvaluateCase cases[] = {
        {"object before sprite", {{CONSTANT_RESOURCE_SPRITE, 3}, {CONSTANT_RESOURCE_OBJECT, 7}}, 7},
        {"sprite before sound", {{CONSTANT_RESOURCE_SOUND, 1}, {CONSTANT_RESOURCE_SPRITE, 4}}, 4},
        {"sound before audio", {{CONSTANT_RESOURCE_AUDIO, 1}, {CONSTANT_RESOURCE_SOUND, 2}}, 2},
        {"audio before background", {{CONSTANT_RESOURCE_BACKGROUND, 1}, {CONSTANT_RESOURCE_AUDIO, 5}}, 5},
        {"background before path", {{CONSTANT_RESOURCE_PATH, 1}, {CONSTANT_RESOURCE_BACKGROUND, 6}}, 6},
        {"path before font", {{CONSTANT_RESOURCE_FONT, 1}, {CONSTANT_RESOURCE_PATH, 8}}, 8},
        {"font before time line", {{CONSTANT_RESOURCE_TIMELINE, 1}, {CONSTANT_RESOURCE_FONT, 9}}, 9},
        {"time line before script", {{CONSTANT_RESOURCE_SCRIPT, 1}, {CONSTANT_RESOURCE_TIMELINE, 10}}, 10},
        {"script before room", {{CONSTANT_RESOURCE_ROOM, 1}, {CONSTANT_RESOURCE_SCRIPT, 11}}, 11},
        {"room before shader", {{CONSTANT_RESOURCE_SHADER, 1}, {CONSTANT_RESOURCE_ROOM, 12}}, 12},
        {"shader", {{CONSTANT_RESOURCE_SHADER, 13}}, 13},
        {"index 0 counts", {{CONSTANT_RESOURCE_SHADER, 0}}, 0},
        {"resource before constant", {{CONSTANT_RESOURCE_PATH, 2}}, 2},
        {"constant when no resource", {}, 77},
    };
    // The constant exists during each case, so 77 can only come out when no resource has the name.
    Code_Constant_AddReal("thing", 77);
    for (const EvaluateCase& c : cases) {
        // Without clearing, a resource from an earlier case would win over the ones under test.
        for (auto& table : g_Resources) table.clear();
        for (auto [kind, index] : c.resources) g_Resources[kind]["thing"] = index;
        Evaluated e;
        EXPECT_TRUE(Code_Constant_Evaluate("thing", &e.v)) << c.label;
        EXPECT_EQ(e.v.kind, static_cast<uint32_t>(VALUE_REAL)) << c.label;
        EXPECT_EQ(e.v.real, c.expected) << c.label;
    }
}

TEST_F(NamedConstants, EvaluateOfAnUnknownNameLeavesMinusOne) {
    Code_Constant_Init();
    // The cast gives the three items one type, which the braced list needs for its element type to
    // be deduced.
    for (const char* name : {"no_such_thing", "", static_cast<const char*>(nullptr)}) {
        Evaluated e;
        // The result starts out holding a string, so the test also covers replacing a value that
        // owns something. Neither the text nor its kind may remain after the miss.
        DynValue_SetString(&e.v, "previous");
        EXPECT_FALSE(Code_Constant_Evaluate(name, &e.v));
        EXPECT_EQ(e.v.kind, static_cast<uint32_t>(VALUE_REAL));
        EXPECT_EQ(e.v.real, -1);
    }
}

TEST_F(NamedConstants, AStringConstantIsSharedAndReleased) {
    DynValue text;
    DynValue_SetUndefinedRaw(&text);
    DynValue_SetString(&text, "hello");
    Code_Constant_Add("greeting", &text);
    // One reference belongs to the local value and one to the table, so the text is shared and not
    // copied. Evaluating adds a third, which goes when the inner scope ends.
    EXPECT_EQ(text.str->refCount, 2);
    {
        Evaluated e;
        EXPECT_TRUE(Code_Constant_Evaluate("greeting", &e.v));
        EXPECT_STREQ(DynValue_GetText(&e.v), "hello");
        EXPECT_EQ(text.str->refCount, 3);
    }
    // Freeing the table gives up its reference only. The local value still owns the text, which is
    // why the count ends at 1 and DynValue_Free is needed afterwards.
    Code_Constant_FreeAll();
    EXPECT_EQ(text.str->refCount, 1);
    DynValue_Free(&text);
}

TEST_F(NamedConstants, FreeAllReleasesEverything) {
    Code_Constant_Init();
    Code_Constant_AddReal("extra", 1);
    Code_Constant_FreeAll();
    EXPECT_EQ(Code_Constant_Count(), 0);
    EXPECT_EQ(Code_Constant_Find("c_red"), nullptr);
    // The total must return to the baseline from SetUp, which covers the built-ins as well as the
    // constant added after them.
    EXPECT_EQ(MemoryManager_Total(), m_MemoryBefore);
    // And the table fills again.
    Code_Constant_Init();
    EXPECT_EQ(Code_Constant_Count(), 414);
}

TEST_F(NamedConstants, DefinitionsAreTrimmedAndAddedAsZero) {
    // Spaces, tabs and line ends are removed from both sides before the name is checked, so the
    // stored name is the bare word.
    EXPECT_TRUE(Code_Constant_AddDefinition("  my_const \t\r\n"));
    ASSERT_EQ(Code_Constant_Count(), 1);
    EXPECT_STREQ(Code_Constant_GetName(0), "my_const");
    EXPECT_EQ(Code_Constant_GetValue(0)->kind, static_cast<uint32_t>(VALUE_REAL));
    // A definition brings only a name; its value is the real 0.
    EXPECT_EQ(Code_Constant_GetValue(0)->real, 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NamedConstants, AnInvalidDefinitionShowsItsNameAndAddsNothing) {
    // The name is shown after trimming and is followed by two spaces, so " 9x " gives the same
    // text as "9x". An empty or null name leaves three spaces in a row.
    const std::pair<const char*, const char*> cases[] = {
        {"9x", "Constant name 9x  is not valid."},
        {" 9x ", "Constant name 9x  is not valid."},
        {"", "Constant name   is not valid."},
        {"a-b", "Constant name a-b  is not valid."},
        // A non-ASCII letter at the end is not trimmed away.
        {"caf\xC3\xA9", "Constant name caf\xC3\xA9  is not valid."},
        {nullptr, "Constant name   is not valid."},
    };
    for (const auto& [text, message] : cases) {
        // Clearing for each case lets the size check prove that exactly one message was shown for
        // this name.
        Messages().clear();
        EXPECT_FALSE(Code_Constant_AddDefinition(text)) << message;
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], message);
    }
    EXPECT_EQ(Code_Constant_Count(), 0);
}

TEST_F(NamedConstants, ALongInvalidNameIsCutToTheMessageBuffer) {
    // The name is 2001 characters long. The message keeps 1023 characters: the 14 of "Constant
    // name " and 1009 of the name, so the closing words are lost.
    const std::string name = "9" + std::string(2000, 'x');
    EXPECT_FALSE(Code_Constant_AddDefinition(name.c_str()));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].size(), 1023u);
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(Messages()[0].rfind("Constant name 9xxx", 0), 0u);
}

TEST_F(NamedConstants, WithoutAMessageBoxTheTextGoesToTheLog) {
    // The fixture has installed a message hook, so it must be removed to reach the fallback, whose
    // text the guard then collects.
    g_ConstantHooks.showMessage = nullptr;
    TestExitGuard guard;
    EXPECT_FALSE(Code_Constant_AddDefinition("9x"));
    EXPECT_NE(guard.MainText().find("Constant name 9x  is not valid."), std::string::npos);
}

TEST_F(NamedConstants, DataFileConstantsStopAtTheFirstInvalidName) {
    const char* names[] = {"VersionMajor", " 9x", "after"};
    // The constants are added one by one with no rollback: "VersionMajor" stays in the table, "
    // 9x" stops the run, and "after" is not reached.
    EXPECT_FALSE(Code_Constant_AddFromData(names, 3));
    ASSERT_EQ(Code_Constant_Count(), 1);
    EXPECT_STREQ(Code_Constant_GetName(0), "VersionMajor");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Constant name 9x  is not valid.");
    EXPECT_STREQ(CONSTANT_PREPARE_FAILED_TEXT, "Failed to define the constants.");
}

TEST_F(NamedConstants, DataFileConstantsAllValid) {
    Code_Constant_Init();
    const char* names[] = {"VersionMajor", "VersionMinor", "c_red"};
    EXPECT_TRUE(Code_Constant_AddFromData(names, 3));
    // A null list with a count of 0 succeeds and adds nothing.
    EXPECT_TRUE(Code_Constant_AddFromData(nullptr, 0));
    // 414 built-ins and three definitions make 417, so the second "c_red" was added beside the
    // built-in one.
    EXPECT_EQ(Code_Constant_Count(), 417);
    // A game constant named like a built-in hides it, and reads as 0.
    EXPECT_EQ(Code_Constant_Find("c_red")->real, 0);
}

}  // namespace KW_LOCAL
}  // namespace
