// Paths, scripts and time lines through the resource family: times and positions along paths,
// copies and appends of missing paths, script_execute's arguments and its object-model seam,
// and time-line moments.
#include <cmath>

#include "core/CompiledCode.h"
#include "core/ObjectBase.h"
#include "game/TimeLine.h"
#include "sprites/tests/resources/ResourceWorld.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using Lines = std::vector<std::string>;

// The path, script and time-line built-ins are called by name in a game with little or no data of
// its own, and their answers, messages and stored records are compared. For scripts, a link
// provider supplies a code table whose last entry is RecordArguments, which notes what it was
// given in two globals that the test reads after each call. Function values take another route,
// through a replaceable hook that ResourceWorld::TearDown resets. Indices such as path + 1 or line
// + 1 stand for resources that do not exist.
class PathScriptTimeLine : public ResourceWorld {};

// The compiled application of the script tests: the spine fixture's event code, then a
// script that records what it was given and answers the sum of its arguments.
int32_t g_SeenCount = -1;
std::vector<double> g_SeenArguments;

DynValue* RecordArguments(CInstance*, CInstance*, DynValue* result, int argc, DynValue** args) {
    // Takes the global count instead of argc, so the test can compare the count a script sees with
    // the number of values really passed.
    g_SeenCount = g_ScriptArgumentCount;
    // Emptied on each call, so the list describes the latest call alone.
    g_SeenArguments.clear();
    double sum = 0;
    for (int i = 0; i < argc; ++i) {
        g_SeenArguments.push_back(DynValue_ToReal(args[i]));
        sum += g_SeenArguments.back();
    }
    DynValue_SetReal(result, sum);
    return result;
}

// The fixture's three entries keep their places 0 to 2, and the script follows at index 3.
const CompiledCodeEntry kScriptCode[] = {
    spine_test::kCode[0],
    spine_test::kCode[1],
    spine_test::kCode[2],
    Compiled_Script("ksc_Script_scr_record", RecordArguments),
};

CompiledLinkInfo* ScriptProvider(CompiledLinkInfo* info) {
    // Must equal the number of entries in kScriptCode; a smaller count would leave out the script,
    // which stands last.
    info->codeEntryCount = 4;
    info->codeTable = kScriptCode;
    return info;
}

TEST_F(PathScriptTimeLine, PathTimesPositionsAndPoints) {
    DataFileWriter w;
    StartGame(w, {});
    const double path = Call("path_add", nullptr, {});
    // The path is left open so that its length is the single 250 stretch; closed, the way back
    // would count as well.
    Call("path_set_closed", nullptr, {path, 0});
    Call("path_add_point", nullptr, {path, 0, 0, 100});
    Call("path_add_point", nullptr, {path, 250, 0, 100});
    EXPECT_EQ(Call("path_get_length", nullptr, {path}), 250);
    // Both answers scale with the length of 250: 0.5 gives 125 and 0.2 gives x = 50.
    EXPECT_EQ(Call("path_get_time", nullptr, {path, 0.5}), 125);
    EXPECT_EQ(Call("path_get_x", nullptr, {path, 0.2}), 50);
    EXPECT_EQ(Call("path_get_number", nullptr, {path}), 2);
    // A point index outside the path reads the constant point (0, 0, speed 1).
    EXPECT_EQ(Call("path_get_point_x", nullptr, {path, 1}), 250);
    EXPECT_EQ(Call("path_get_point_speed", nullptr, {path, 9}), 1);
    EXPECT_EQ(Call("path_get_closed", nullptr, {path}), 0);
    // A missing path: -1 from the numbers, 0 from the closed flag, "<undefined>" as its name.
    for (const char* getter : {"path_get_length", "path_get_kind", "path_get_number", "path_get_precision"})
        EXPECT_EQ(Call(getter, nullptr, {path + 1}), -1) << getter;
    EXPECT_EQ(Call("path_get_time", nullptr, {path + 1, 0.5}), -1);
    EXPECT_EQ(Call("path_get_point_y", nullptr, {path + 1, 0}), -1);
    EXPECT_EQ(Call("path_get_closed", nullptr, {path + 1}), 0);
    EXPECT_EQ(CallText("path_get_name", Reals({path + 1})), "<undefined>");
    // Reading a missing path or point answers a default and reports nothing, unlike the changing
    // calls in the next test.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PathScriptTimeLine, MissingPathsAreReportedAndChangeNothing) {
    DataFileWriter w;
    StartGame(w, {});
    const double path = Call("path_add", nullptr, {});
    Call("path_add_point", nullptr, {path, 4, 5, 100});
    // This 0 means failure and is not a path index; a successful duplicate answers the new path's
    // index, as below.
    EXPECT_EQ(Call("path_duplicate", nullptr, {path + 5}), 0);
    // The destination comes first and the source second, and each has its own message when it is
    // missing.
    Call("path_append", nullptr, {path, path + 5});
    Call("path_append", nullptr, {path + 5, path});
    EXPECT_EQ(Call("path_delete", nullptr, {path + 5}), 0);
    Call("path_assign", nullptr, {path, path + 5});
    EXPECT_EQ(TakeMessages(), (Lines{"Trying to duplicate non-existing path.", "Appending a non-existing path.",
                                     "Appending to non-existing path.", "Trying to delete non-existing path.",
                                     "Error assigning a path."}));
    // The failed append and assign must leave the path with its one original point.
    EXPECT_EQ(Call("path_get_number", nullptr, {path}), 1);
    // With both there the source's points follow the destination's.
    const double copy = Call("path_duplicate", nullptr, {path});
    EXPECT_EQ(copy, path + 1);
    Call("path_append", nullptr, {path, copy});
    EXPECT_EQ(Call("path_get_number", nullptr, {path}), 2);
    EXPECT_EQ(Call("path_delete", nullptr, {copy}), 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PathScriptTimeLine, ScriptExecutePassesAtMostFifteenArguments) {
    // The provider has to be set before the link is taken, so that the table containing the script
    // is the one used.
    Compiled_SetLinkProvider(ScriptProvider);
    Compiled_TakeLink();
    DataFileWriter w;
    // The name and the 3 agree with the last entry of kScriptCode, so the two must be changed
    // together.
    w.AddScript(Script{"scr_record", 3});
    StartGame(w, {});
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(CallText("script_get_name", Reals({0})), "scr_record");
    EXPECT_EQ(CallText("script_get_text", Reals({0})), "");
    EXPECT_EQ(CallText("script_get_text", Reals({4})), "");

    struct Case {
        int values;       // arguments after the script index
        int32_t seen;     // what argument_count reads inside the script
        double sum;
    };
    // The values are 1, 2, 3 and so on. Of 19 only the first 15 arrive, adding up to 15 * 16 / 2 =
    // 120, where all 19 would give 190.
    for (const Case& c : {Case{19, 15, 120}, Case{15, 15, 120}, Case{3, 3, 6}, Case{0, 0, 0}}) {
        // The leading 0 is the index of the script to run and is not counted among its arguments.
        std::vector<double> numbers{0};
        for (int i = 1; i <= c.values; ++i) numbers.push_back(i);
        // A marker no case would produce, to show that the call restores the count it found.
        g_ScriptArgumentCount = 77;
        std::vector<DynValue> values;
        for (double n : numbers) values.push_back(DynValue_Real(n));
        EXPECT_EQ(Call("script_execute", nullptr, std::move(values)), c.sum) << c.values;
        EXPECT_EQ(g_SeenCount, c.seen);
        EXPECT_EQ(g_SeenArguments.size(), static_cast<size_t>(c.seen));
        EXPECT_EQ(g_ScriptArgumentCount, 77);  // the caller's count is back
    }
    g_ScriptArgumentCount = 0;
    // 0.4 names script 0 both ways; a missing index is reported and answers nothing.
    EXPECT_EQ(Call("script_execute", nullptr, {0.4, 2, 3}), 5);
    EXPECT_TRUE(LeavesResult("script_execute", nullptr, {6, 1}));
    EXPECT_EQ(TakeMessages(), Lines{"Trying to execute non-existing script."});
}

TEST_F(PathScriptTimeLine, ScriptExecuteCallsFunctionValuesThroughTheObjectModel) {
    DataFileWriter w;
    StartGame(w, {});
    g_ObjectModelEnabled = true;
    ZUObjectBase* function = ZUObjectBase_Alloc(0, VALUE_UNDEFINED);
    // Makes a fresh value for each call, all of them pointing at the one function object, which
    // the test holds until it releases it at the end.
    auto FunctionValue = [function] {
        DynValue v = DynValue_Undefined();
        v.obj = function;
        v.kind = VALUE_OBJECT;
        return v;
    };
    // No hook is installed yet, so the call ends with exit code 1 and the message names the
    // missing hook.
    EXPECT_EQ(CatchExit([&] { Call("script_execute", nullptr, {FunctionValue(), DynValue_Real(1)}); }), 1);
    EXPECT_EQ(TakeMessages(), Lines{"ScriptObjectHooks::callObject is not installed"});

    // Static so that the hook, a lambda without captures, can write to it.
    static int s_Arguments = -1;
    g_ScriptObjectHooks.callObject = [](CInstance*, DynValue* result, DynValue*, int32_t argc, DynValue* args) {
        s_Arguments = argc;
        DynValue_SetReal(result, DynValue_ToReal(&args[0]) * 2);
        return true;
    };
    // The function value itself is not passed on: the hook gets two arguments, the first being 21,
    // and answers 21 * 2 = 42.
    EXPECT_EQ(Call("script_execute", nullptr, {FunctionValue(), DynValue_Real(21), DynValue_Real(0)}), 42);
    EXPECT_EQ(s_Arguments, 2);
    g_ObjectModelEnabled = false;
    ZUObjectBase_Release(function);
}

TEST_F(PathScriptTimeLine, TimeLineMoments) {
    DataFileWriter w;
    StartGame(w, {});
    const double line = Call("timeline_add", nullptr, {});
    EXPECT_EQ(CallText("timeline_get_name", Reals({line})), "__newtimeline" + std::to_string(int(line)));
    // An existing line without moments answers 0, which sets it apart from the -1 of a missing
    // line.
    EXPECT_EQ(Call("timeline_max_moment", nullptr, {line}), 0);
    EXPECT_EQ(Call("timeline_max_moment", nullptr, {line + 1}), -1);
    EXPECT_EQ(Call("timeline_size", nullptr, {line + 1}), -1);
    Call("timeline_moment_add_script", nullptr, {line, 30, 0});
    Call("timeline_moment_add_script", nullptr, {line, 10, 0});
    Call("timeline_moment_add_script", nullptr, {line, 30, 1});  // replaces the action at 30
    EXPECT_EQ(Call("timeline_size", nullptr, {line}), 2);
    EXPECT_EQ(Call("timeline_max_moment", nullptr, {line}), 30);
    // Moments are kept in ascending order whatever the order of adding, so index 1 is moment 30,
    // now holding script 1.
    EXPECT_EQ(TimeLine_Data(static_cast<int32_t>(line))->GetMomentEvent(1).script, 1);
    Call("timeline_moment_clear", nullptr, {line, 30});
    EXPECT_EQ(Call("timeline_max_moment", nullptr, {line}), 10);
    Call("timeline_moment_add", nullptr, {line, 5, 0});
    // Adding at moment 5 this way stores no entry: only moment 10 is left and the size stays 1.
    EXPECT_EQ(Call("timeline_size", nullptr, {line}), 1);
    Call("timeline_clear", nullptr, {line});
    // Clearing empties the line but keeps it, so the size is 0 and not -1.
    EXPECT_EQ(Call("timeline_size", nullptr, {line}), 0);
    EXPECT_EQ(Call("timeline_delete", nullptr, {line + 1}), 0);
    EXPECT_EQ(TakeMessages(), Lines{"Trying to delete non-existing timeline."});
    EXPECT_EQ(Call("timeline_delete", nullptr, {line}), 1);
    EXPECT_EQ(Call("timeline_exists", nullptr, {line}), 0);
}

}  // namespace KW_LOCAL
}  // namespace
