// Code as the compiler lays it out (locals, self's variables and arguments read by "push.v",
// array elements, every constant pushed typed and converted) gives the same answers in the
// plain loop, which runs most of it inline, as in the debugging loop, which runs each
// instruction's handler; and the answers are the language's, worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/DebuggerLink.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"
#include "core/tests/support/TestExit.h"
#include "script/Interpreter.h"
#include "script/tests/InterpreterFixture.h"
#include "tools/bytecode/Assembler.h"
#include "tools/ksc/Ksc.h"

namespace {
namespace KW_LOCAL {

// What CatchExit answers when nothing ended the process.
constexpr int kNoExit = -12345;

// Added to the id of a variable the assembly names with "[]".
constexpr int32_t kIndexedMark = 0x04000000;

// Self's own variables, by slot.
const char* const kSelfNames[] = {"hp", "sx", "arr"};

// argument0 and argument1, read as the runner's getters read them.
template <int K>
bool ArgumentGetter(CInstance*, int32_t, DynValue* result) {
    DynValue_Free(result);
    if (K < g_ScriptArgumentCount && g_pScriptArguments) DynValue_Assign(result, &g_pScriptArguments[K]);
    else *result = DynValue_Undefined();
    return true;
}

struct Answer {
    double real = 0;
    int64_t integer = 0;  // an int32's or int64's value
    std::string text;     // a string's
    uint32_t kind = VALUE_UNSET;
    int exitCode = kNoExit;
    std::string report;  // the error text, when the run ended the process
    std::vector<double> self;  // self's slots hp and sx afterwards
};

class CompiledLayoutTest : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        Variable_BuiltIn_FreeAll();
        Variable_BuiltIn_MarkArgumentRead(Variable_BuiltIn_Add("argument0", ArgumentGetter<0>, nullptr), 0);
        Variable_BuiltIn_MarkArgumentRead(Variable_BuiltIn_Add("argument1", ArgumentGetter<1>, nullptr), 1);
        g_DebuggerStep = DebuggerStepState{};
        g_DebuggerHooks.isConnected = [] { return true; };
        g_DebuggerHooks.clock = [] { return uint64_t{0}; };
        g_DebuggerHooks.tick = [] {};
    }
    void TearDown() override {
        g_DebuggerStep = DebuggerStepState{};
        g_DebuggerHooks = DebuggerLinkHooks{};
        Variable_BuiltIn_FreeAll();
        InterpreterTest::TearDown();
    }

    // The words of the source as the compiler lays them out; its locals take slots from 0.
    static std::vector<uint32_t> Compile(const std::string& source, size_t* localCount) {
        ksc::Names names;
        names.isBuiltinVariable = [](const std::string& name) { return name.rfind("argument", 0) == 0; };
        ksc::Compiled compiled;
        std::string error;
        EXPECT_TRUE(ksc::Compile(source, names, &compiled, &error)) << error;
        kwasm::AssemblerNames asmNames;
        asmNames.variable = [&compiled](std::string name) -> int32_t {
            // "a[]" takes an index from the stack: its id is marked, and the mark becomes the
            // operand's index bit below.
            if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0) {
                name.resize(name.size() - 2);
                for (size_t k = 0; k < compiled.locals.size(); ++k)
                    if (compiled.locals[k] == name) return kIndexedMark + 100000 + static_cast<int32_t>(k);
                for (size_t k = 0; k < std::size(kSelfNames); ++k)
                    if (name == kSelfNames[k]) return kIndexedMark + 100000 + static_cast<int32_t>(k);
                return -1;
            }
            for (size_t k = 0; k < compiled.locals.size(); ++k)
                if (compiled.locals[k] == name) return 100000 + static_cast<int32_t>(k);
            for (size_t k = 0; k < std::size(kSelfNames); ++k)
                if (name == kSelfNames[k]) return 100000 + static_cast<int32_t>(k);
            return Variable_BuiltIn_Find(name.c_str());
        };
        asmNames.function = [](const std::string&) { return -1; };
        asmNames.string = kwasm::TableStrings({});
        std::vector<uint32_t> words;
        EXPECT_TRUE(kwasm::Assemble(compiled.assembly, asmNames, &words, &error)) << error << compiled.assembly;
        for (size_t at = 0; at + 1 < words.size(); ++at) {
            const uint32_t word = words[at];
            const uint8_t opcode = VM_Opcode(word);
            if ((opcode == VM_OP_PUSH || opcode == VM_OP_POP) && VM_HasExtraOperand(word) &&
                (VM_FirstType(word) == VM_TYPE_VARIABLE || opcode == VM_OP_POP) &&
                (words[at + 1] & 0x0FFFFFFFu) >= static_cast<uint32_t>(kIndexedMark)) {
                words[at + 1] = (words[at + 1] & 0x70000000u) | ((words[at + 1] & 0x0FFFFFFFu) - kIndexedMark);
                ++at;
            }
        }
        *localCount = compiled.locals.size();
        return words;
    }

    // Runs the words with fresh locals (the first holding `first` when given) and a fresh self
    // (hp 100, sx 0, arr unset), through the plain loop or the debugging loop.
    static Answer Run(const std::vector<uint32_t>& words, size_t localCount, bool debugLoop,
                      const std::vector<double>& arguments, DynValue (*first)() = nullptr) {
        std::vector<uint32_t> owned = words;
        TestCode code(owned.data(), owned.size());
        ZUObjectBase* locals = ZUObjectBase_NewEmpty(static_cast<int32_t>(localCount) + 1);
        if (first) locals->m_pSlots[0] = first();
        ZUObjectBase* self = ZUObjectBase_NewEmpty(4);
        self->m_pSlots[0] = DynValue_Real(100);
        self->m_pSlots[1] = DynValue_Real(0);
        std::vector<DynValue> args;
        for (double a : arguments) args.push_back(DynValue_Real(a));
        g_DebuggerStep.socketPresent = debugLoop;
        Answer answer;
        DynValue result = DynValue_Real(-1);
        {
            TestExitGuard guard;
            answer.exitCode = CatchExit([&] {
                VM_ExecScript(&code.code, self, nullptr, &result, locals, static_cast<int32_t>(args.size()),
                              args.data(), 0, nullptr);
            });
            answer.report = guard.MainText();
        }
        g_pVMCurrentFrame = nullptr;
        g_DebuggerStep.socketPresent = false;
        answer.kind = result.Kind();
        if (answer.kind == VALUE_REAL || answer.kind == VALUE_BOOL) answer.real = result.real;
        if (answer.kind == VALUE_INT32) answer.integer = result.i32;
        if (answer.kind == VALUE_INT64) answer.integer = result.i64;
        if (answer.kind == VALUE_STRING && result.str && result.str->text) answer.text = result.str->text;
        for (int slot = 0; slot < 2; ++slot)
            answer.self.push_back(self->m_pSlots[slot].Kind() == VALUE_REAL ? self->m_pSlots[slot].real : -1);
        DynValue_Free(&result);
        return answer;
    }
};

struct LayoutCase {
    const char* name;
    const char* source;
    double expected;
    std::vector<double> arguments = {};
    std::vector<double> self = {100, 0};  // hp and sx afterwards
};

TEST_F(CompiledLayoutTest, InlineStepsGiveTheHandlersAnswers) {
    const LayoutCase cases[] = {
        {"locals", "var a = 3; var b = 4.5; a = a + b; a = a - 1; return a", 6.5},
        {"loop of every comparison",
         "var n = 0; var i = 0; while (i < 10) { n = n + 1; i = i + 1 }"
         "while (i <= 12) { n = n + 10; i = i + 1 } while (i > 5) { n = n + 100; i = i - 1 }"
         "while (i >= 3) { n = n + 1000; i = i - 2 } if (i == 1) n = n + 10000; if (i != 2) n = n + 100000; return n",
         // 10 steps, 3 (10..12), 8 (13 down to 6), 2 (5, 3) leaving i = 1
         10 + 30 + 800 + 2000 + 10000 + 100000},
        {"real constants", "var x = 0.25; var k = 0; while (x < 2.5) { x = x + 0.5; k = k + 1 } return x * 100 + k",
         275 + 5},
        {"large constants", "var i = 0; while (i < 100000) i = i + 40000; return i", 120000},
        {"self's variables", "hp = hp - 3; sx = hp * 2; return sx + hp", 97 * 2 + 97, {}, {97, 194}},
        {"a new variable of self", "arr = 4; return arr + 1", 5},
        {"local arrays", "var a; a[0] = 1; a[1] = 2; a[1] = a[1] + a[0]; a[1] = a[1] + a[0]; return a[1]", 4},
        {"self's arrays", "arr[0] = 5; arr[2] = 1; arr[1] = arr[0] * 2; arr[1] = arr[1] + 1; return arr[1] + arr[2]",
         12},
        {"an array shared by two locals is copied on its first store",
         "var a; a[0] = 1; var b = a; b[0] = 2; b[0] = b[0] + 5; return a[0] * 10 + b[0]", 17},
        {"indexes truncate", "var a; a[0] = 0; a[1] = 0; a[1.7] = 5; a[-0.5] = 7; return a[1] * 10 + a[0]", 57},
        // An index read from a local converts to a whole number as a constant's does.
        {"indexes held by locals",
         "var a; a[0] = 0; a[1] = 0; var i = 1.7; a[i] = 5; var j = -0.5; a[j] = 7;"
         "var k = 0; while (k < 2) { a[k] = a[k] + 1; k = k + 1 } return a[i] * 10 + a[j]",
         68},
        {"an index held by a local as a truth value", "var a; a[0] = 1; a[1] = 2; var t = 3 > 2; return a[t] * 10 + a[!t]",
         21},
        {"two-dimensional arrays", "var a; a[1, 2] = 3; a[1, 2] = a[1, 2] * 4; a[0, 0] = 1; return a[1, 2] + a[0, 0]",
         13},
        {"arguments", "return argument0 * 10 + argument1", 34, {3, 4}},
        {"argument loops", "var s = 0; while (argument0 > s) s = s + argument1; return s", 12, {10, 4}},
        {"conditions of reals", "var t = 0; var x = 0.6; if x t = t + 1; x = 0.5; if x t = t + 10; return t", 1},
        {"repeat", "var s = 0; repeat (3) s = s + 2; return s", 6},
        // -7 mod 3 keeps the dividend's sign; 7.5 mod 2 is no whole number.
        {"mod and mul", "var a = -7; var b = 3; var c = 7.5; return (a mod b) * 10 + (c mod 2) + b * c", -10 + 1.5 + 22.5},
        {"mod and mul by constants",
         "var s = 0; var i = 0; while (i < 10) { var m = i mod 3; var d = i * 2.5; s = s + m + d; i = i + 1 }"
         "var n = -7; var r = n mod 3; var f = 7.5; var g = f mod 2; return s + r * 1000 + g * 100",
         9 + 112.5 - 1000 + 150},
        {"mod of large whole numbers", "var a = 4503599627370497; var b = 10; return a mod b", 7},
    };
    for (const LayoutCase& c : cases) {
        size_t locals = 0;
        const std::vector<uint32_t> words = Compile(c.source, &locals);
        const Answer plain = Run(words, locals, false, c.arguments);
        const Answer stepped = Run(words, locals, true, c.arguments);
        EXPECT_EQ(plain.exitCode, kNoExit) << c.name << ": " << plain.report;
        EXPECT_EQ(stepped.exitCode, kNoExit) << c.name << ": " << stepped.report;
        EXPECT_EQ(plain.kind, VALUE_REAL) << c.name;
        EXPECT_DOUBLE_EQ(plain.real, c.expected) << c.name;
        EXPECT_EQ(stepped.kind, plain.kind) << c.name;
        EXPECT_DOUBLE_EQ(stepped.real, plain.real) << c.name;
        EXPECT_EQ(plain.self, c.self) << c.name;
        EXPECT_EQ(stepped.self, plain.self) << c.name;
    }
}

// An error met where an inline step would run is reported as the handler reports it.
TEST_F(CompiledLayoutTest, ErrorsOnTheInlinePathsAreTheHandlersErrors) {
    struct ErrorLayoutCase {
        const char* name;
        const char* source;
        const char* report;
    };
    const ErrorLayoutCase cases[] = {
        {"an element past the end", "var a; a[0] = 1; var i = 0; while (i < 5) { i = i + a[i] } return i",
         "out of range [1,1]"},
        {"an unset local", "var a; var b = a + 1; return b", "not set before reading it"},
        {"a negative index", "var a; a[0] = 1; return a[-2]", "out of range"},
        {"a local index past the end", "var a; a[0] = 1; var i = 2.5; return a[i]", "out of range"},
        {"a negative local index", "var a; a[0] = 1; var i = -1.5; return a[i]", "out of range"},
    };
    for (const ErrorLayoutCase& c : cases) {
        size_t locals = 0;
        const std::vector<uint32_t> words = Compile(c.source, &locals);
        const Answer plain = Run(words, locals, false, {});
        const Answer stepped = Run(words, locals, true, {});
        EXPECT_NE(plain.exitCode, kNoExit) << c.name;
        EXPECT_NE(plain.report.find(c.report), std::string::npos) << c.name << ": " << plain.report;
        EXPECT_EQ(stepped.exitCode, plain.exitCode) << c.name;
        EXPECT_EQ(stepped.report, plain.report) << c.name;
    }
}

// The values a local can hold when a comparison, an add, sub, mul or mod with a constant, or a
// store reads it.
DynValue HeldInt32(int32_t i) {
    DynValue v;
    v.bits = 0;
    v.i32 = i;
    v.flags = 0;
    v.kind = VALUE_INT32;
    return v;
}
DynValue HeldInt64(int64_t i) {
    DynValue v;
    v.i64 = i;
    v.flags = 0;
    v.kind = VALUE_INT64;
    return v;
}
DynValue HeldTrue() {
    DynValue v = DynValue_Real(1);
    v.kind = VALUE_BOOL;
    return v;
}
DynValue HeldText() {
    DynValue v;
    v.str = SharedText_New("ab");
    v.flags = 0;
    v.kind = VALUE_STRING;
    return v;
}
constexpr int64_t kBig = int64_t{1} << 40;

// Loops, conditions and arithmetic on a constant read a local as compilers lay them out, whatever
// it holds: a real or bool as a real, an int32 or int64 as itself (with a real constant the
// result is a real variable), and a string or undefined value as the instructions take them, a
// comparison false and arithmetic an error. The answers are the same in the plain loop and in the
// debugging loop.
TEST_F(CompiledLayoutTest, EveryValueALocalHoldsGivesTheInstructionsAnswer) {
    struct KindCase {
        const char* name;
        const char* source;  // its first local is i
        DynValue (*held)();
        uint32_t kind;       // of the result
        double real = 0;     // a real result
        int64_t integer = 0; // an int64 result
        const char* text = "";    // a string result
        const char* report = nullptr;  // the error reported instead
    };
    const char* const kLoop = "var i; while (i < 3) i = i + 1; return i";
    const char* const kCountDown = "var i; while (i >= -1) i = i - 1; return i";
    const char* const kIncrement = "var i; i = i + 1; return i";
    const char* const kDecrement = "var i; i = i - 1; return i";
    const char* const kTimes = "var i; return i * 3";
    const char* const kMod = "var i; return i mod 4";
    const char* const kIf = "var i; var n = 0; if (i == 1) n = 10; if (i != 2) n = n + 1; return n";
    const KindCase cases[] = {
        {"a real counts up", kLoop, [] { return DynValue_Real(0.5); }, VALUE_REAL, 3.5},
        {"an int32 counts up as reals", kLoop, [] { return HeldInt32(1); }, VALUE_REAL, 3},
        {"an int64 counts up as reals", kLoop, [] { return HeldInt64(1); }, VALUE_REAL, 3},
        {"an int64 past the bound stays", kLoop, [] { return HeldInt64(kBig); }, VALUE_INT64, 0, kBig},
        {"true counts as 1", kLoop, [] { return HeldTrue(); }, VALUE_REAL, 3},
        {"a string is never below a number", kLoop, HeldText, VALUE_STRING, 0, 0, "ab"},
        {"undefined is never below a number", kLoop, DynValue_Undefined, VALUE_UNDEFINED},
        {"an int32 counts down", kCountDown, [] { return HeldInt32(1); }, VALUE_REAL, -2},
        {"a string is never at least a number", kCountDown, HeldText, VALUE_STRING, 0, 0, "ab"},
        {"int32 + 1 does not wrap", kIncrement, [] { return HeldInt32(0x7FFFFFFF); }, VALUE_REAL, 2147483648.0},
        {"int64 + 1", kIncrement, [] { return HeldInt64(kBig); }, VALUE_REAL, 1099511627777.0},
        {"true + 1", kIncrement, [] { return HeldTrue(); }, VALUE_REAL, 2},
        {"a string + 1", kIncrement, HeldText, VALUE_UNSET, 0, 0, "", "DoAdd :: Execution Error"},
        {"undefined + 1", kIncrement, DynValue_Undefined, VALUE_UNSET, 0, 0, "", "DoAdd :2: undefined value"},
        {"int32 - 1 does not wrap", kDecrement, [] { return HeldInt32(INT32_MIN); }, VALUE_REAL, -2147483649.0},
        {"a string - 1", kDecrement, HeldText, VALUE_UNSET, 0, 0, "",
         "DoSub :: Execution Engine - Cannot operate on string type"},
        {"undefined - 1", kDecrement, DynValue_Undefined, VALUE_UNSET, 0, 0, "", "DoSub :2: undefined value"},
        {"int32 * 3", kTimes, [] { return HeldInt32(5); }, VALUE_REAL, 15},
        {"int64 * 3", kTimes, [] { return HeldInt64(kBig); }, VALUE_REAL, 3.0 * 1099511627776.0},
        {"true * 3", kTimes, [] { return HeldTrue(); }, VALUE_REAL, 3},
        {"a string * 3", kTimes, HeldText, VALUE_UNSET, 0, 0, "", "DoMul :: Execution Error"},
        {"undefined * 3", kTimes, DynValue_Undefined, VALUE_UNSET, 0, 0, "", "undefined value"},
        {"int32 mod 4", kMod, [] { return HeldInt32(7); }, VALUE_REAL, 3},
        {"int64 mod 4", kMod, [] { return HeldInt64(kBig + 3); }, VALUE_REAL, 3},
        {"real mod 4", kMod, [] { return DynValue_Real(-7.5); }, VALUE_REAL, -3.5},
        {"true mod 4", kMod, [] { return HeldTrue(); }, VALUE_REAL, 1},
        {"a string mod 4", kMod, HeldText, VALUE_UNSET, 0, 0, "",
         "DoMod :: Execution Engine - Cannot operate on string type"},
        {"undefined mod 4", kMod, DynValue_Undefined, VALUE_UNSET, 0, 0, "", "DoMod :2: undefined value"},
        {"an int32 1 equals 1", kIf, [] { return HeldInt32(1); }, VALUE_REAL, 11},
        {"an int64 1 equals 1", kIf, [] { return HeldInt64(1); }, VALUE_REAL, 11},
        {"true equals 1", kIf, [] { return HeldTrue(); }, VALUE_REAL, 11},
        {"a real near 1 equals 1", kIf, [] { return DynValue_Real(1 + 1e-12); }, VALUE_REAL, 11},
        {"an int32 2", kIf, [] { return HeldInt32(2); }, VALUE_REAL, 0},
        {"a string differs from both", kIf, HeldText, VALUE_REAL, 1},
        {"undefined differs from both", kIf, DynValue_Undefined, VALUE_REAL, 1},
        // The sum replaces a string (whose text is freed) in another local.
        {"a string replaced by a sum", "var i; var n = 0.5; i = n + 1; i = i + 1; return i", HeldText, VALUE_REAL,
         2.5},
    };
    for (const KindCase& c : cases) {
        size_t locals = 0;
        const std::vector<uint32_t> words = Compile(c.source, &locals);
        const Answer plain = Run(words, locals, false, {}, c.held);
        const Answer stepped = Run(words, locals, true, {}, c.held);
        if (c.report) {
            EXPECT_NE(plain.exitCode, kNoExit) << c.name;
            EXPECT_NE(plain.report.find(c.report), std::string::npos) << c.name << ": " << plain.report;
            EXPECT_EQ(stepped.exitCode, plain.exitCode) << c.name;
            EXPECT_EQ(stepped.report, plain.report) << c.name;
            continue;
        }
        for (const Answer* a : {&plain, &stepped}) {
            const char* loop = a == &plain ? "plain" : "debugging";
            EXPECT_EQ(a->exitCode, kNoExit) << c.name << " (" << loop << "): " << a->report;
            EXPECT_EQ(a->kind, c.kind) << c.name << " (" << loop << ")";
            EXPECT_EQ(a->real, c.real) << c.name << " (" << loop << ")";
            EXPECT_EQ(a->integer, c.integer) << c.name << " (" << loop << ")";
            EXPECT_EQ(a->text, c.text) << c.name << " (" << loop << ")";
        }
    }
}

// A 2-D index `a[i, j]` of locals whose row or column lies outside the array is reported as the
// read's handler reports it, in both loops; one inside reads the element.
TEST_F(CompiledLayoutTest, TwoDimensionalIndexesOfLocalsOutsideTheArrayAreReported) {
    struct TwoDimensionalCase {
        const char* name;
        const char* source;
        const char* report;  // null: the element is read, 3
    };
    const TwoDimensionalCase cases[] = {
        {"inside", "var a; a[1, 2] = 3; var i = 1; var j = 2; return a[i, j]", nullptr},
        {"inside, from fractions", "var a; a[1, 2] = 3; var i = 1.9; var j = 2.5; return a[i, j]", nullptr},
        {"a row past the last", "var a; a[1, 2] = 3; var i = 2; var j = 0; return a[i, j]", "out of range"},
        {"a column past the row's end", "var a; a[1, 2] = 3; var i = 1; var j = 3; return a[i, j]", "out of range"},
        {"a negative column", "var a; a[1, 2] = 3; var i = 1; var j = -1; return a[i, j]", "out of range"},
        {"a negative row", "var a; a[1, 2] = 3; var i = -1; var j = 2; return a[i, j]", "out of range"},
        // 134218 * 32000 = 2^32 + 8704: in 32 bits the pair would land on a[0, 8704].
        {"a row packed past 2^32", "var a; a[0, 8704] = 3; var i = 134218; var j = 0; return a[i, j]", "out of range"},
        {"the largest row", "var a; a[0, 8704] = 3; var i = 2147483647; var j = 8704; return a[i, j]", "out of range"},
    };
    for (const TwoDimensionalCase& c : cases) {
        size_t locals = 0;
        const std::vector<uint32_t> words = Compile(c.source, &locals);
        const Answer plain = Run(words, locals, false, {});
        const Answer stepped = Run(words, locals, true, {});
        if (!c.report) {
            for (const Answer* a : {&plain, &stepped}) {
                EXPECT_EQ(a->exitCode, kNoExit) << c.name << ": " << a->report;
                EXPECT_EQ(a->kind, VALUE_REAL) << c.name;
                EXPECT_EQ(a->real, 3) << c.name;
            }
            continue;
        }
        EXPECT_NE(plain.exitCode, kNoExit) << c.name;
        EXPECT_NE(plain.report.find(c.report), std::string::npos) << c.name << ": " << plain.report;
        EXPECT_EQ(stepped.exitCode, plain.exitCode) << c.name;
        EXPECT_EQ(stepped.report, plain.report) << c.name;
    }
}

}  // namespace KW_LOCAL
}  // namespace
