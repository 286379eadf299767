// The script table: loading, lookup, binding to code and calls with arguments.
#include <string>

#include "core/Code.h"
#include "core/DynValueOps.h"
#include "game/tests/LoaderFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using loader_test::LoaderTest;

// The compiled application of these tests: script 0 sums its arguments and calls script 1,
// which records the argument count it saw.
int32_t g_SeenInner = -1;
// Taken in Outer after its call to Inner has returned. It must show Outer's own count again, not
// the 1 that Inner saw.
int32_t g_SeenOuterAfterInner = -1;

// Records the global argument count, not argc, because the global is what Script_Perform has to
// switch for the call.
DynValue* Inner(CInstance*, CInstance*, DynValue* result, int argc, DynValue**) {
    g_SeenInner = g_ScriptArgumentCount;
    DynValue_SetReal(result, argc);
    return result;
}

// Adds its arguments as reals, so a text such as "3" counts as 3, and makes a nested call before
// it returns the sum.
DynValue* Outer(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += DynValue_ToReal(args[i]);
    DynValue inner[1] = {DynValue_Real(5)};
    ArrayRow row{1, 1, inner};
    DynValue ignored = DynValue_Undefined();
    // Calls script 1 with the single argument 5. The result is a plain number and is dropped; the
    // call matters for the argument globals it changes and restores.
    Script_Perform(1, self, other, 1, &ignored, &row);
    g_SeenOuterAfterInner = g_ScriptArgumentCount;
    DynValue_SetReal(result, sum);
    return result;
}

// Names are "ksc_Script_" plus the script's name, and the entries stand at the indices that the
// tests give as the scripts' code references, 0 and 1.
const CompiledCodeEntry kCode[] = {
    Compiled_Script("ksc_Script_outer", Outer),
    Compiled_Script("ksc_Script_inner", Inner),
};

CompiledLinkInfo* Provider(CompiledLinkInfo* info) {
    // Must match the number of entries in kCode.
    info->codeEntryCount = 2;
    info->codeTable = kCode;
    return info;
}

class Scripts : public LoaderTest {};

TEST_F(Scripts, EmptySlotsAndLookup) {
    DataFileWriter w;
    w.AddScriptWithCode("first");
    w.AddEmptyScript();
    w.AddScriptWithCode("twin");
    w.AddScriptWithCode("twin");
    ASSERT_TRUE(Load(Build(w)));
    // The empty slot counts too: four slots, with ids 0 to 3. Id 4 is the first one past the end.
    EXPECT_EQ(Script_Number(), 4);
    EXPECT_TRUE(Script_Exists(0));
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_FALSE(Script_Exists(4));
    EXPECT_FALSE(Script_Exists(-1));
    EXPECT_STREQ(Script_GetName(1), "<undefined>");
    EXPECT_STREQ(Script_GetName(99), "<undefined>");
    EXPECT_STREQ(Script_GetName(2), "twin");
    // Slots 2 and 3 share the name, and the lookup returns the lower one. It also compares case,
    // so "Twin" finds nothing.
    EXPECT_EQ(Script_Find("twin"), 2);
    EXPECT_EQ(Script_Find("Twin"), -1);
    EXPECT_EQ(Script_Find(""), -1);
    EXPECT_EQ(Script_Data(1), nullptr);
    EXPECT_EQ(Script_Data(4), nullptr);
    // Names resolve to scripts before built-ins.
    int id = -1;
    EXPECT_TRUE(Code_Function_Find("twin", &id));
    EXPECT_EQ(id, FUNCTION_ID_SCRIPT_BASE + 2);
}

TEST_F(Scripts, PrepareBindsBytecodeEntries) {
    DataFileWriter w;
    w.AddScriptWithCode("a");
    w.AddScriptWithCode("b");
    ASSERT_TRUE(Load(Build(w)));
    ASSERT_TRUE(Script_Prepare());
    ASSERT_NE(Script_Data(1)->GetCode(), nullptr);
    // Script 1 is bound to the entry carrying its own name, which shows that the binding did not
    // simply take the first entry.
    EXPECT_STREQ(Script_Data(1)->GetCode()->m_pName, "ksc_Script_b");
    // GetText hands out memory that the caller has to free.
    char* text = Script_Data(0)->GetText();
    EXPECT_STREQ(text, "");
    MEM_FREE(text);
}

TEST_F(Scripts, PrepareFailsWithoutCodeEntries) {
    DataFileWriter w;
    w.AddScript(Script{"orphan", 0});
    w.OmitChunk("CODE");
    ASSERT_TRUE(Load(Build(w)));
    // Without code the second word is the source text's reference; here it is 0 (none).
    EXPECT_FALSE(Script_Prepare());
    ASSERT_FALSE(loader_test::Reports().empty());
    EXPECT_EQ(loader_test::Reports().back().message, "COMPILATION ERROR in Script: orphan\n");
    EXPECT_TRUE(loader_test::Reports().back().fatal);
}

TEST_F(Scripts, PerformConsumesArgumentsAndRestoresTheCaller) {
    // The provider must be in place and its link data taken before Script_Prepare binds the
    // scripts to kCode.
    Compiled_SetLinkProvider(Provider);
    Compiled_TakeLink();
    DataFileWriter w;
    w.AddScript(Script{"outer", 0});
    w.AddScript(Script{"inner", 1});
    ASSERT_TRUE(Load(Build(w)));
    ASSERT_TRUE(Script_Prepare());

    // Stands in for a calling script: the globals point at two arguments, and the outermost call
    // must leave both pointer and count as it found them.
    DynValue callerArgs[2] = {DynValue_Real(7), DynValue_Real(8)};
    g_pScriptArguments = callerArgs;
    g_ScriptArgumentCount = 2;

    DynValue args[3] = {DynValue_Real(1), DynValue_Real(2), DynValue_Undefined()};
    // A text among the numbers, so the sum is 1 + 2 + 3 = 6 only if it is converted.
    DynValue_SetString(&args[2], "3");
    ArrayRow row{3, 3, args};
    DynValue result = DynValue_Undefined();
    EXPECT_TRUE(Script_Perform(0, nullptr, nullptr, 3, &result, &row));
    EXPECT_DOUBLE_EQ(DynValue_ToReal(&result), 6.0);
    EXPECT_EQ(g_SeenInner, 1);
    EXPECT_EQ(g_SeenOuterAfterInner, 3);
    // The call consumes its arguments: the row's values are left undefined, so the text in args[2]
    // needs no freeing here.
    for (const DynValue& a : args) EXPECT_EQ(a.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(g_pScriptArguments, callerArgs);
    EXPECT_EQ(g_ScriptArgumentCount, 2);
    // callerArgs lives on this test's stack, so the global must not keep pointing at it.
    g_pScriptArguments = nullptr;
    g_ScriptArgumentCount = 0;

    // Missing scripts answer false and run nothing.
    EXPECT_FALSE(Script_Perform(7, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_FALSE(Script_Perform(-1, nullptr, nullptr, 0, &result, nullptr));
    DynValue_Free(&result);
}

// A script held as bytecode hands its arguments to the interpreter's run.
int32_t g_RunArgumentCount = -1;
// The runner below is a lambda without captures, as a plain function pointer needs, so it reports
// through globals.
std::string g_RunFirstArgument;

TEST_F(Scripts, BytecodeScriptsRunWithTheirArguments) {
    DataFileWriter w;
    w.AddScriptWithCode("bytecode");
    w.Code(0).bytecode = {0x01, 0x00, 0x0F, 0x84};  // push.i 1
    ASSERT_TRUE(Load(Build(w)));
    ASSERT_TRUE(Script_Prepare());
    g_BytecodeRunner = [](ZUObjectBase*, ZUObjectBase*, CCode*, DynValue*, int, int32_t argc, DynValue* args) {
        g_RunArgumentCount = argc;
        // The text is copied, since the argument itself is consumed by the call and may not be
        // read afterwards.
        g_RunFirstArgument = argc > 0 && DynValue_GetText(&args[0]) ? DynValue_GetText(&args[0]) : "";
        return true;
    };
    DynValue args[2] = {DynValue_Undefined(), DynValue_Undefined()};
    DynValue_SetString(&args[0], "a");
    DynValue_SetString(&args[1], "b");
    ArrayRow row{2, 2, args};
    DynValue result = DynValue_Undefined();
    EXPECT_TRUE(Script_Perform(0, nullptr, nullptr, 2, &result, &row));
    EXPECT_EQ(g_RunArgumentCount, 2);
    EXPECT_EQ(g_RunFirstArgument, "a");
    // The runner is a global hook and would otherwise stay in place for later tests.
    g_BytecodeRunner = nullptr;
}

TEST_F(Scripts, ObjectModelPublishesNamedScripts) {
    // Static, so that the captureless lambda can reach them. They outlive one run of the test,
    // hence the clearing below.
    static std::vector<int32_t> made;
    static std::vector<ZUObjectBase*> functions;
    made.clear();
    functions.clear();
    g_ScriptObjectHooks.makeScriptFunction = [](int32_t id) -> ZUObjectBase* {
        made.push_back(id);
        functions.push_back(ZUObjectBase_Alloc(0, VALUE_UNDEFINED));
        return functions.back();
    };
    DataFileWriter w;
    w.Header().infoFlags = kInfoObjectModel;
    w.AddScriptWithCode("visible");
    w.AddEmptyScript();
    w.AddScriptWithCode("hidden@inner");
    ASSERT_TRUE(Load(Build(w)));
    // Only slot 0 is published. Slot 1 is empty, and the "@" in the name of slot 2 keeps that
    // script out.
    EXPECT_EQ(made, std::vector<int32_t>{FUNCTION_ID_SCRIPT_BASE + 0});
    ASSERT_NE(g_pGlobalObject, nullptr);
    EXPECT_NE(g_pGlobalObject->m_pProperties, nullptr);
    // Back to empty hooks before the objects go, so no later load calls the lambda.
    g_ScriptObjectHooks = ScriptObjectHooks{};
    // The object model's collector owns such objects; here the test gives them back.
    ZUObjectBase_Release(g_pGlobalObject);
    // Cleared after the release, so that nothing reaches the freed object through the global.
    g_pGlobalObject = nullptr;
    for (ZUObjectBase* f : functions) ZUObjectBase_Release(f);
}

}  // namespace KW_LOCAL
}  // namespace
