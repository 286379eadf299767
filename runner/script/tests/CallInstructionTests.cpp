// Branches, calls of built-ins, scripts, extension functions and function objects, call levels
// and their returns, exceptions thrown through call levels, and the breakpoint table.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Builtins.h"
#include "core/DebuggerLink.h"
#include "core/Instance.h"
#include "core/ScriptArguments.h"
#include "core/Variables.h"
#include "core/WithLoop.h"
#include "script/Breakpoints.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/VMFrame.h"
#include "script/Verifier.h"
#include "script/WellKnownObjects.h"
#include "script/StringConstants.h"
#include "script/tests/InterpreterFixture.h"

namespace {
namespace KW_LOCAL {

const uint32_t kPopzValue = Word(VM_OP_POPZ, VM_TYPE_VARIABLE);
const uint32_t kRetValue = Word(VM_OP_RET, VM_TYPE_VARIABLE);
const uint32_t kRetInt = Word(VM_OP_RET, VM_TYPE_INT);

std::vector<uint32_t> Call(int32_t id, int16_t argc) {
    return {Word(VM_OP_CALL, VM_TYPE_INT, 0, static_cast<uint16_t>(argc)), static_cast<uint32_t>(id)};
}
uint32_t Branch(uint8_t opcode, int32_t words) { return static_cast<uint32_t>(opcode) << 24 | (words & 0x7FFFFF); }
std::vector<uint32_t> PushGlobal(int32_t slot) {
    return {Word(VM_OP_PUSH_G, VM_TYPE_VARIABLE) | VM_EXTRA_OPERAND_BIT, static_cast<uint32_t>(100000 + slot)};
}
// push.d of the real; push.b of the built-in variable.
std::vector<uint32_t> PushDouble(double d) {
    uint32_t halves[2];
    std::memcpy(halves, &d, 8);
    return {Word(VM_OP_PUSH, VM_TYPE_DOUBLE) | VM_EXTRA_OPERAND_BIT, halves[0], halves[1]};
}
std::vector<uint32_t> PushBuiltin(int32_t id) {
    return {Word(VM_OP_PUSH_B, VM_TYPE_VARIABLE) | VM_EXTRA_OPERAND_BIT, static_cast<uint32_t>(id)};
}

// A script of the test's script table: its words, or no bytecode at all.
struct TestScript {
    std::vector<uint32_t> words;
    std::unique_ptr<TestCode> code;
};
std::vector<std::unique_ptr<TestScript>> g_Scripts;

// A script over the words (none: a script without bytecode).
std::unique_ptr<TestScript> MakeScript(std::vector<uint32_t> words, bool bytecode = true) {
    auto script = std::make_unique<TestScript>();
    script->words = std::move(words);
    script->code = std::make_unique<TestCode>(script->words.data(), script->words.size());
    if (!bytecode) {
        delete script->code->code.m_pBytecode;
        script->code->code.m_pBytecode = nullptr;
    }
    return script;
}

// What the replacing built-in puts in the script table: the script over these words at this
// index.
int32_t g_ReplaceAt = -1;
std::vector<uint32_t> g_ReplacementWords;
void ReplaceScript(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    g_Scripts[static_cast<size_t>(g_ReplaceAt)] = MakeScript(g_ReplacementWords);
    *result = DynValue_Real(0);
}

// What the probe built-in saw of the running call level.
int32_t g_StepsLeft = 0;
int32_t g_RecursiveScript = 0, g_LeafScript = 0;
int32_t g_Pumps = 0;

void Sum(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    double sum = 1000;
    for (int i = 0; i < argc; ++i) sum += args[i].real;
    *result = DynValue_Real(sum);
}

// The running level's argument count times 100 plus its first argument.
void Probe(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    const double first = g_ScriptArgumentCount > 0 ? g_pScriptArguments[0].real : 0;
    *result = DynValue_Real(g_ScriptArgumentCount * 100 + first);
}

// The index of the script to call next: the recursive one while steps are left.
void Step(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    *result = DynValue_Real(g_StepsLeft-- > 0 ? g_RecursiveScript : g_LeafScript);
}

// The slot counts of the locals objects the running levels read, in order.
std::vector<int32_t> g_LocalCounts;
void LocalCount(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    g_LocalCounts.push_back(VM_FrameLocals(g_pVMCurrentFrame)->m_SlotCount);
    *result = DynValue_Real(0);
}

template <typename Routine>
BuiltinHandler AsBuiltin(Routine routine) {
    return reinterpret_cast<BuiltinHandler>(routine);
}

// Answers the function id of a new built-in (its table index).
int32_t Register(const char* name, BuiltinHandler handler, int argc) { return Function_Add(name, handler, argc, 0) - 1; }

class CallTest : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        g_pScriptArguments = nullptr;
        g_ScriptArgumentCount = 0;
        Function_FreeAll();
        m_Sum = Register("sum", Sum, -1);
        m_Probe = Register("probe", Probe, 0);
        m_Step = Register("step", Step, 0);
        m_TryHook = Register("@@try_hook@@", AsBuiltin(JS_TryHook), 2);
        m_TryUnhook = Register("@@try_unhook@@", AsBuiltin(JS_TryUnhook), 0);
        m_Throw = Register("@@throw@@", AsBuiltin(JS_Throw), 1);
        m_FinishCatch = Register("@@finish_catch@@", AsBuiltin(JS_FinishCatch), 0);
        m_FinishFinally = Register("@@finish_finally@@", AsBuiltin(JS_FinishFinally), 0);
        g_JSScriptTableHooks.record = [](int32_t index) -> void* {
            return index >= 0 && index < static_cast<int32_t>(g_Scripts.size()) ? g_Scripts[index].get() : nullptr;
        };
        g_JSScriptTableHooks.code = [](void* record) { return &static_cast<TestScript*>(record)->code->code; };
        g_VMHooks.processMessages = [] {
            ++g_Pumps;
            return true;
        };
        // Global slots: 0 and 1 hold code positions of the tests' try statements, 2 the value
        // thrown, 3 the position -1.
        g_pGlobalObject = ZUObjectBase_NewEmpty(4);
        g_pGlobalObject->m_pSlots[2] = DynValue_Real(42);
        g_pGlobalObject->m_pSlots[3] = DynValue_Real(-1);
    }
    void TearDown() override {
        g_Scripts.clear();
        Function_FreeAll();
        g_JSScriptTableHooks = JSScriptTableHooks{};
        g_VMHooks = VMHooks{};
        ZUObjectBase_Release(g_pGlobalObject);
        InterpreterTest::TearDown();
    }

    // Adds a script over the words (none: a script without bytecode); answers its index.
    static int32_t Script(std::vector<uint32_t> words, bool bytecode = true) {
        g_Scripts.push_back(MakeScript(std::move(words), bytecode));
        return static_cast<int32_t>(g_Scripts.size()) - 1;
    }
    static std::vector<uint32_t> CallScript(int32_t index, int16_t argc) {
        return Call(FUNCTION_ID_SCRIPT_BASE + index, argc);
    }
    static void SetPosition(int32_t slot, size_t words) {
        g_pGlobalObject->m_pSlots[slot] = DynValue_Real(static_cast<double>(words * 4));
    }

    int32_t m_Sum = 0, m_Probe = 0, m_Step = 0, m_TryHook = 0, m_TryUnhook = 0, m_Throw = 0, m_FinishCatch = 0,
            m_FinishFinally = 0;
};

TEST_F(CallTest, AScriptCallCallsWhatTheScriptTableHoldsAtEachCall) {
    // Script "via" calls script "inner" from its one call site, and each run calls "via";
    // between the calls the table's entry for "inner" changes.
    const auto answer = [](int16_t v) { return Join({PushI(v), {kRetInt}}); };
    const int32_t inner = Script(answer(7));
    const int32_t via = Script(Join({CallScript(inner, 0), {kRetValue}}));
    const auto callVia = Join({CallScript(via, 0), {kRetValue}});
    EXPECT_EQ(Run(callVia).real, 7);
    g_Scripts[inner] = MakeScript(answer(8));
    EXPECT_EQ(Run(callVia).real, 8) << "another script in the entry";
    g_Scripts[inner] = MakeScript(answer(9), false);
    EXPECT_EQ(Run(callVia).real, 0) << "a script without bytecode answers the real 0";
    g_Scripts[inner] = MakeScript(answer(10));
    EXPECT_EQ(Run(callVia).real, 10) << "bytecode again";

    // A built-in run between two calls through the same site puts another script in the entry.
    g_ReplaceAt = inner;
    g_ReplacementWords = answer(11);
    const int32_t replace = Register("replace_script", ReplaceScript, 0);
    EXPECT_EQ(Run(Join({CallScript(via, 0), Call(replace, 0), {kPopzValue}, CallScript(via, 0),
                        {Word(VM_OP_ADD, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE)}, {kRetValue}}))
                  .real,
              10 + 11);

    // The table itself is another one: its hooks answer another script for the index.
    const int32_t other = Script(answer(12));
    static int32_t s_Inner, s_Other;
    s_Inner = inner;
    s_Other = other;
    g_JSScriptTableHooks.record = [](int32_t index) -> void* {
        return g_Scripts[static_cast<size_t>(index == s_Inner ? s_Other : index)].get();
    };
    EXPECT_EQ(Run(callVia).real, 12) << "another table";
}

TEST_F(CallTest, BranchesJumpByWordsFromTheBranchWord) {
    const uint32_t pushTrue = Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1);
    const uint32_t pushFalse = Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 0);
    // Each block returns local 0 (7) when the branch is taken and local 1 (8) when it is not.
    const auto tail = Join({PushLocal(1), {kRetValue}, PushLocal(0), {kRetValue}});
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        double result;
    } cases[] = {
        {"b jumps", Join({{Branch(VM_OP_B, 4)}, tail}), 7},
        {"bt jumps on 1", Join({{pushTrue, Branch(VM_OP_BT, 4)}, tail}), 7},
        {"bt goes on for 0", Join({{pushFalse, Branch(VM_OP_BT, 4)}, tail}), 8},
        {"bf jumps on 0", Join({{pushFalse, Branch(VM_OP_BF, 4)}, tail}), 7},
        {"bf goes on for 1", Join({{pushTrue, Branch(VM_OP_BF, 4)}, tail}), 8},
        // Forward to a backward branch that lands on the taken path.
        {"b backward", Join({{Branch(VM_OP_B, 6)}, PushLocal(0), {kRetValue}, PushLocal(1), {Branch(VM_OP_B, -5)}}), 7},
    };
    for (auto& c : cases) EXPECT_EQ(Run(c.words).real, c.result) << c.name;
}

TEST_F(CallTest, Every4096thBranchPumpsTheMessages) {
    // 8192 branches to the next word: taken or not, each one counts.
    std::vector<uint32_t> words;
    for (int i = 0; i < 4096; ++i) words.push_back(Branch(VM_OP_B, 1));
    for (int i = 0; i < 4096; ++i) {
        words.push_back(Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 0));
        words.push_back(Branch(VM_OP_BT, 100000));
    }
    g_VMBranchCount = 0;
    g_Pumps = 0;
    Run(words);
    EXPECT_EQ(g_Pumps, 2);
}

TEST_F(CallTest, ACountingLoopAnswersItsLimit) {
    // i = 0; while (i < limit) i = i + 1; return i — local 0 the counter, the limit a real
    // operand. Past 4096 branches the message pump runs inside the loop.
    const auto countTo = [](double limit) {
        const auto storeI = [](uint8_t valueType) {
            return VarOp(VM_OP_POP, VM_TYPE_VARIABLE, valueType, -7, kNoIndex | kScopeInWord, 0);
        };
        return Join({PushI(0), storeI(VM_TYPE_INT),
                     // the test, at word 3
                     PushLocal(0), PushDouble(limit),
                     {Word(VM_OP_SET, VM_TYPE_DOUBLE, VM_TYPE_VARIABLE, 1 << 8), Branch(VM_OP_BF, 8)},
                     PushLocal(0), PushI(1), {Word(VM_OP_ADD, VM_TYPE_INT, VM_TYPE_VARIABLE)}, storeI(VM_TYPE_VARIABLE),
                     {Branch(VM_OP_B, -13)},
                     // the end, at word 17
                     PushLocal(0), {kRetValue}});
    };
    for (double limit : {0.0, 1.0, 2.0, 5000.0, 100000.0}) {
        const std::vector<uint32_t> words = countTo(limit);
        std::string error;
        EXPECT_TRUE(VM_VerifyBytecode(reinterpret_cast<const uint8_t*>(words.data()), static_cast<int32_t>(words.size() * 4),
                                      VMVerifyTables{}, &error))
            << error;
        const DynValue result = Run(words);
        EXPECT_EQ(result.Kind(), VALUE_REAL) << limit;
        EXPECT_EQ(result.real, limit) << limit;
    }
}

TEST_F(CallTest, LocalAndConstantStepsAnswerAsTheirInstructions) {
    // "push.l; push constant; set; bt/bf" and "push.l; push constant; add/sub", its result popped
    // to a local or left on the stack, over plain numbers run as one step; every other operand
    // goes instruction by instruction.
    // 1 when local 0 compared with the constant holds (for bt: when it does not).
    const auto holds = [&](std::vector<uint32_t> constant, uint8_t type, uint16_t kind, uint8_t branch = VM_OP_BF) {
        return Join({PushLocal(0), constant, {Word(VM_OP_SET, type, VM_TYPE_VARIABLE, kind << 8), Branch(branch, 3)},
                     PushI(1), {kRetInt}, PushI(0), {kRetInt}});
    };
    // Local `into` = local 0 (op) the constant; answers local `into`.
    const auto compute = [&](std::vector<uint32_t> constant, uint8_t type, uint8_t op, int32_t into = 2) {
        return Join({PushLocal(0), constant, {Word(op, type, VM_TYPE_VARIABLE)},
                     VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -7, kNoIndex | kScopeInWord, into),
                     PushLocal(into), {kRetValue}});
    };
    // Local 0 (op) the constant, left on the stack as the answer.
    const auto leave = [&](std::vector<uint32_t> constant, uint8_t type, uint8_t op) {
        return Join({PushLocal(0), constant, {Word(op, type, VM_TYPE_VARIABLE)}, {kRetValue}});
    };
    DynValue flag = DynValue_Real(1);
    flag.kind = VALUE_BOOL;
    DynValue int32Value = DynValue_Undefined(), int32Max = DynValue_Undefined(), int64Value = DynValue_Undefined();
    DynValue text = DynValue_Undefined();
    DynValue_SetInt32(&int32Value, 7);
    DynValue_SetInt32(&int32Max, INT32_MAX);
    DynValue_SetInt64(&int64Value, 7);
    DynValue_SetString(&text, "abc");
    const DynValue real = DynValue_Real(7);
    struct Case {
        const char* name;
        DynValue local0;
        std::vector<uint32_t> words;
        uint32_t kind;
        double answer;  // an int32 answer as a real
    } cases[] = {
        {"real < int constant", real, holds(PushI(8), VM_TYPE_INT, 1), VALUE_REAL, 1},
        {"real < real constant fails", real, holds(PushDouble(3.5), VM_TYPE_DOUBLE, 1), VALUE_REAL, 0},
        {"bt jumps when it holds", real, holds(PushI(8), VM_TYPE_INT, 1, VM_OP_BT), VALUE_REAL, 0},
        {"bt goes on when it fails", real, holds(PushI(6), VM_TYPE_INT, 1, VM_OP_BT), VALUE_REAL, 1},
        {"the immediate type reads an int", real, holds(PushI(8), VM_TYPE_IMMEDIATE, 1), VALUE_REAL, 1},
        {"== within the epsilon", real, holds(PushDouble(7 + 1e-11), VM_TYPE_DOUBLE, 3), VALUE_REAL, 1},
        {"!= past the epsilon", real, holds(PushDouble(7.001), VM_TYPE_DOUBLE, 4), VALUE_REAL, 1},
        {">= and > on equal numbers", real, holds(PushI(7), VM_TYPE_INT, 5), VALUE_REAL, 1},
        {"> on equal numbers fails", real, holds(PushI(7), VM_TYPE_INT, 6), VALUE_REAL, 0},
        {"kind 0 never holds", real, holds(PushI(7), VM_TYPE_INT, 0), VALUE_REAL, 0},
        {"a bool local", flag, holds(PushI(1), VM_TYPE_INT, 2), VALUE_REAL, 1},
        {"an int32 local", int32Value, holds(PushI(6), VM_TYPE_INT, 6), VALUE_REAL, 1},
        {"an int64 local", int64Value, holds(PushI(8), VM_TYPE_INT, 5), VALUE_REAL, 0},
        {"a text local against a number", text, holds(PushI(8), VM_TYPE_INT, 1), VALUE_REAL, 0},
        {"a text local is not equal to a number", text, holds(PushI(8), VM_TYPE_INT, 4), VALUE_REAL, 1},
        {"real + int constant", real, compute(PushI(1), VM_TYPE_INT, VM_OP_ADD), VALUE_REAL, 8},
        {"real - real constant", real, compute(PushDouble(0.5), VM_TYPE_DOUBLE, VM_OP_SUB), VALUE_REAL, 6.5},
        {"into the same local", real, compute(PushI(-2), VM_TYPE_INT, VM_OP_ADD, 0), VALUE_REAL, 5},
        {"into a local holding a text", real, compute(PushI(1), VM_TYPE_INT, VM_OP_ADD, 3), VALUE_REAL, 8},
        {"a bool adds as a real", flag, compute(PushI(1), VM_TYPE_INT, VM_OP_ADD), VALUE_REAL, 2},
        {"an int32 local stays int32", int32Value, compute(PushI(1), VM_TYPE_INT, VM_OP_ADD), VALUE_INT32, 8},
        {"int32 wraps", int32Max, compute(PushI(1), VM_TYPE_INT, VM_OP_ADD), VALUE_INT32, INT32_MIN},
        {"an int32 local and a real constant", int32Value, compute(PushDouble(0.5), VM_TYPE_DOUBLE, VM_OP_SUB), VALUE_REAL, 6.5},
        {"an int64 local", int64Value, compute(PushI(1), VM_TYPE_INT, VM_OP_ADD), VALUE_INT64, 8},
        {"real - int constant left on the stack", real, leave(PushI(2), VM_TYPE_INT, VM_OP_SUB), VALUE_REAL, 5},
        {"a bool + real constant left on the stack", flag, leave(PushDouble(0.5), VM_TYPE_DOUBLE, VM_OP_ADD), VALUE_REAL, 1.5},
        {"an int32 local left on the stack", int32Max, leave(PushI(1), VM_TYPE_INT, VM_OP_ADD), VALUE_INT32, INT32_MIN},
        {"an int64 local left on the stack", int64Value, leave(PushI(2), VM_TYPE_INT, VM_OP_SUB), VALUE_INT64, 5},
        // Local 1 (8) is pushed, then the branch lands on the constant of a comparison: 8 < 8
        // fails where local 0 < 8 would hold.
        {"a branch onto the second instruction", real,
         Join({PushLocal(1), {Branch(VM_OP_B, 3)}, holds(PushI(8), VM_TYPE_INT, 1)}), VALUE_REAL, 0},
        // Local 1 (8) + 1 into local 2, entering at the constant.
        {"a branch into a computation", real,
         Join({PushLocal(1), {Branch(VM_OP_B, 3)}, compute(PushI(1), VM_TYPE_INT, VM_OP_ADD)}), VALUE_REAL, 9},
    };
    for (auto& c : cases) {
        DynValue_Assign(&Locals()->m_pSlots[0], &c.local0);
        DynValue_SetReal(&Locals()->m_pSlots[2], 0);
        DynValue_SetString(&Locals()->m_pSlots[3], "abc");
        DynValue result = Run(c.words);
        EXPECT_EQ(result.Kind(), c.kind) << c.name;
        if (result.Kind() == VALUE_INT32) EXPECT_EQ(result.i32, c.answer) << c.name;
        else if (result.Kind() == VALUE_INT64) EXPECT_EQ(result.i64, c.answer) << c.name;
        else EXPECT_EQ(result.real, c.answer) << c.name;
        DynValue_Free(&result);
    }
    DynValue_Free(&text);

    // Code that ends just after the constant runs the two pushes alone.
    DynValue_SetReal(&Locals()->m_pSlots[0], 7);
    const DynValue ended = Run(Join({PushLocal(0), PushDouble(1.5)}));
    EXPECT_EQ(ended.real, 1.5);

    // A loop made of those steps counts every branch: 5000 iterations pass the pump twice.
    const auto counter = VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -7, kNoIndex | kScopeInWord, 0);
    DynValue_SetReal(&Locals()->m_pSlots[0], 0);
    g_VMBranchCount = 0;
    g_Pumps = 0;
    const DynValue counted = Run(Join({PushLocal(0), PushDouble(5000), {Word(VM_OP_SET, VM_TYPE_DOUBLE, VM_TYPE_VARIABLE, 1 << 8), Branch(VM_OP_BF, 8)},
                                       PushLocal(0), PushI(1), {Word(VM_OP_ADD, VM_TYPE_INT, VM_TYPE_VARIABLE)}, counter,
                                       {Branch(VM_OP_B, -13)}, PushLocal(0), {kRetValue}}));
    EXPECT_EQ(counted.real, 5000);
    EXPECT_EQ(g_Pumps, 2);
}

TEST_F(CallTest, AFusedStepLandingOnAnotherChecksItsLocal) {
    // local 0 < 100 holds, so the comparison goes on into "local 2 = local n + 1": the second
    // step runs fused only while local n is a slot holding a real or a bool.
    const auto addingLocal = [](int32_t n) {
        return Join({PushLocal(0), PushI(100), {Word(VM_OP_SET, VM_TYPE_INT, VM_TYPE_VARIABLE, 1 << 8), Branch(VM_OP_BF, 7)},
                     PushLocal(n), PushI(1), {Word(VM_OP_ADD, VM_TYPE_INT, VM_TYPE_VARIABLE)},
                     VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -7, kNoIndex | kScopeInWord, 2),
                     PushLocal(2), {kRetValue}});
    };
    const auto words = addingLocal(1);
    DynValue flag = DynValue_Real(1), int32Value = DynValue_Undefined(), int64Value = DynValue_Undefined();
    flag.kind = VALUE_BOOL;
    DynValue_SetInt32(&int32Value, 8);
    DynValue_SetInt64(&int64Value, 8);
    const struct {
        const char* name;
        DynValue local1;
        uint32_t kind;
        double answer;
    } cases[] = {{"a real", DynValue_Real(8), VALUE_REAL, 9},
                 {"a bool", flag, VALUE_REAL, 2},
                 {"an int32", int32Value, VALUE_INT32, 9},
                 {"an int64", int64Value, VALUE_INT64, 9}};
    for (const auto& c : cases) {
        DynValue_Assign(&Locals()->m_pSlots[1], &c.local1);
        DynValue_SetReal(&Locals()->m_pSlots[2], 0);
        const DynValue result = Run(words);
        EXPECT_EQ(result.Kind(), c.kind) << c.name;
        if (result.Kind() == VALUE_INT32) EXPECT_EQ(result.i32, c.answer) << c.name;
        else if (result.Kind() == VALUE_INT64) EXPECT_EQ(result.i64, c.answer) << c.name;
        else EXPECT_EQ(result.real, c.answer) << c.name;
    }
    // Past the locals' slots (4) the push is the usual error.
    const ErrorCase errors[] = {{addingLocal(9), -1, "not set before reading it"}};
    ExpectErrors(errors);
}

// The break stops the loop tests below count, and the word the arming built-in puts a
// breakpoint on.
int32_t g_Stops = 0;
uint32_t* g_ArmAt = nullptr;

TEST_F(CallTest, BreakWordsReachAStepFusedBeforeTheyWereWritten) {
    // i = 0 .. 3 through the two fused steps; the block runs once before each breakpoint goes
    // in, so what the loop worked out from its words predates the break word.
    const auto counter = VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -7, kNoIndex | kScopeInWord, 0);
    const auto loop = [&](std::vector<uint32_t> body) {
        const int32_t back = -13 - static_cast<int32_t>(body.size());
        return Join({PushLocal(0), PushDouble(3),
                     {Word(VM_OP_SET, VM_TYPE_DOUBLE, VM_TYPE_VARIABLE, 1 << 8),
                      Branch(VM_OP_BF, 8 + static_cast<int32_t>(body.size()))},
                     body, PushLocal(0), PushI(1), {Word(VM_OP_ADD, VM_TYPE_INT, VM_TYPE_VARIABLE)}, counter,
                     {Branch(VM_OP_B, back)}, PushLocal(0), {kRetValue}});
    };
    g_DebuggerHooks.isConnected = [] { return true; };
    g_DebuggerHooks.pauseLoop = [] { ++g_Stops; };
    const auto runOnce = [&](TestCode& code) {
        DynValue_SetReal(&Locals()->m_pSlots[0], 0);
        DynValue result = DynValue_Real(-1);
        VM_ExecScript(&code.code, nullptr, nullptr, &result, Locals(), 0, nullptr, 0, nullptr);
        return result.real;
    };
    // The word the breakpoint covers: the comparison's constant, operator and branch run 4
    // times, the sum's constant, operator, store and closing branch 3.
    const struct {
        const char* name;
        size_t word;
        int32_t stops;
    } cases[] = {{"the limit", 2, 4}, {"the comparison", 5, 4}, {"its branch", 6, 4}, {"the step", 9, 3},
                 {"the add", 10, 3},  {"the store", 11, 3},     {"the closing branch", 13, 3}};
    for (const auto& c : cases) {
        std::vector<uint32_t> words = loop({});
        TestCode code(words.data(), words.size());
        EXPECT_EQ(runOnce(code), 3) << c.name;
        VM_AddBreakpoint(&words[c.word]);
        VM_InsertBreakpoints();
        g_Stops = 0;
        EXPECT_EQ(runOnce(code), 3) << c.name;
        EXPECT_EQ(g_Stops, c.stops) << c.name;
        // Taken out again, the loop runs with no stop.
        VM_RemoveBreakpoints();
        VM_ClearBreakpoint(&words[c.word]);
        g_Stops = 0;
        EXPECT_EQ(runOnce(code), 3) << c.name;
        EXPECT_EQ(g_Stops, 0) << c.name;
    }

    // A built-in in the loop puts a breakpoint on the comparison while the loop runs: every
    // later test stops.
    const int32_t arm = Register("arm_breakpoint", [](DynValue* result, CInstance*, CInstance*, int, DynValue*) {
        *result = DynValue_Real(0);
        if (g_ArmAt && VM_BreakpointCount() == 0) {
            VM_AddBreakpoint(g_ArmAt);
            VM_InsertBreakpoints();
        }
    }, 0);
    std::vector<uint32_t> words = loop(Join({Call(arm, 0), {kPopzValue}}));
    TestCode code(words.data(), words.size());
    g_Stops = 0;
    g_ArmAt = &words[5];
    EXPECT_EQ(runOnce(code), 3);
    EXPECT_EQ(g_Stops, 3);
    VM_RemoveBreakpoints();
    VM_ClearAllBreakpoints();
    g_ArmAt = nullptr;
    g_DebuggerHooks = DebuggerLinkHooks{};
}

TEST_F(CallTest, ACalledScriptMakesItsLocalsWhenFirstRead) {
    // Neither script touches its locals before its call: the outer one's wait in the call
    // record unmade while the inner one runs, and each is made with its own code's slot count.
    const int32_t localCount = Register("local_count", LocalCount, 0);
    const auto store = [](int32_t slot) {
        return VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, -7, kNoIndex | kScopeInWord, slot);
    };
    const int32_t inner = Script(Join({Call(localCount, 0), {kPopzValue}, PushI(5), store(1), PushLocal(1), {kRetValue}}));
    const int32_t outer = Script(Join({CallScript(inner, 0), {kPopzValue}, Call(localCount, 0), {kPopzValue},
                                       PushI(9), store(2), PushLocal(2), {kRetValue}}));
    // An unread level's locals are never made; a read of an unset one is the usual error.
    const int32_t untouched = Script(Join({PushI(3), {kRetInt}}));
    g_Scripts[inner]->code->code.m_HeaderLocals = 2;
    g_Scripts[outer]->code->code.m_HeaderLocals = 3;
    g_LocalCounts.clear();
    EXPECT_EQ(Run(Join({CallScript(outer, 0), {kRetValue}})).real, 9);
    EXPECT_EQ(g_LocalCounts, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(Run(Join({CallScript(untouched, 0), {kRetValue}})).real, 3);
    const int32_t unset = Script(Join({PushLocal(0), {kRetValue}}));
    const ErrorCase errors[] = {{Join({CallScript(unset, 0), {kRetValue}}), -1, "not set before reading it"}};
    ExpectErrors(errors);
}

TEST_F(CallTest, CallsReplaceTheirArgumentsWithTheResult) {
    const int32_t probe = Script(Join({Call(m_Probe, 0), {kRetValue}}));
    const int32_t noReturn = Script(Join({Call(m_Probe, 0), {kPopzValue}}));
    const int32_t returnsInt = Script(Join({PushI(-4), {kRetInt}}));
    const int32_t noBytecode = Script({}, false);
    const int32_t exits = Script(Join({Call(m_Probe, 0), {Word(VM_OP_EXIT, 0)}, PushI(5), {kRetInt}}));
    // Probes its own arguments, calls the probe script with one, and probes its own again.
    const int32_t nested =
        Script(Join({Call(m_Probe, 0), CallScript(probe, 1), {kPopzValue}, Call(m_Probe, 0), {kRetValue}}));
    Locals()->m_pSlots[2] = DynValue_Real(probe);
    // Twenty arguments (locals 0 and 1 ten times over) above a 4-byte entry.
    std::vector<uint32_t> twentyOverAnEntry = PushI(5);
    for (int i = 0; i < 10; ++i) twentyOverAnEntry = Join({twentyOverAnEntry, PushLocal(0), PushLocal(1)});
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        double result;
    } cases[] = {
        {"a built-in with two arguments", Join({PushLocal(0), PushLocal(1), Call(m_Sum, 2), {kRetValue}}), 1015},
        {"a built-in without arguments pushes", Join({Call(m_Sum, 0), {kRetValue}}), 1000},
        // Argument 0 is the entry on top.
        {"a script sees its arguments", Join({PushLocal(0), PushLocal(1), CallScript(probe, 2), {kRetValue}}), 208},
        {"a script that ends without ret answers 0", Join({PushLocal(0), CallScript(noReturn, 1), {kRetValue}}), 0},
        {"ret.i from a script hands a real", Join({CallScript(returnsInt, 0), {kRetValue}}), -4},
        {"exit from a script answers 0", Join({CallScript(exits, 0), {kRetValue}}), 0},
        {"script_execute calls the script its first argument names",
         Join({PushLocal(0), PushLocal(2), Call(FUNCTION_ID_SCRIPT_EXECUTE, 2), {kRetValue}}), 107},
        {"a script without bytecode answers 0 and takes its arguments",
         Join({PushLocal(1), PushLocal(0), PushLocal(0), CallScript(noBytecode, 2), {kPopzValue, kRetValue}}), 8},
        {"a call level gives its caller's arguments back", Join({PushLocal(1), CallScript(nested, 1), {kRetValue}}), 108},
        // A 4-byte entry beneath the arguments: the call level must still find them, answer in
        // their place and leave the entry as it was.
        {"a script called over a 4-byte entry sees its arguments",
         Join({PushI(5), PushLocal(0), PushLocal(1), CallScript(probe, 2), {kRetValue}}), 208},
        {"a script called over a 4-byte entry leaves it",
         Join({PushI(5), PushLocal(0), CallScript(nested, 1), {kPopzValue, Word(VM_OP_RET, VM_TYPE_INT)}}), 5},
        {"a script called over a 4-byte entry, without arguments",
         Join({PushI(6), CallScript(returnsInt, 0), {kPopzValue, Word(VM_OP_RET, VM_TYPE_INT)}}), 6},
        {"a built-in called over a 4-byte entry sees its arguments",
         Join({PushI(5), PushLocal(0), PushLocal(1), Call(m_Sum, 2), {kRetValue}}), 1015},
        {"a built-in called over a 4-byte entry leaves it",
         Join({PushI(5), PushLocal(0), Call(m_Sum, 1), {kPopzValue, Word(VM_OP_RET, VM_TYPE_INT)}}), 5},
        {"a built-in with twenty arguments over a 4-byte entry sees them all",
         Join({twentyOverAnEntry, Call(m_Sum, 20), {kRetValue}}), 1000 + 10 * 15},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Run(c.words).real, c.result) << c.name;
        EXPECT_EQ(g_pScriptArguments, nullptr) << c.name;
    }
}

TEST_F(CallTest, ScriptExecuteLeavesTheScriptItsOtherArguments) {
    Variable_BuiltIn_FreeAll();
    const int32_t argumentCount = Variable_BuiltIn_Add(
        "argument_count",
        [](CInstance*, int32_t, DynValue* result) {
            *result = DynValue_Real(g_ScriptArgumentCount);
            return true;
        },
        nullptr);
    const std::vector<uint32_t> pushCount = PushBuiltin(argumentCount);
    // script_execute(s, "a", "b"): the script sees two arguments.
    const int32_t counts = Script(Join({pushCount, {kRetValue}}));
    Locals()->m_pSlots[2] = DynValue_Real(counts);
    DynValue_SetUndefinedRaw(&Locals()->m_pSlots[3]);
    DynValue_SetString(&Locals()->m_pSlots[3], "a");
    EXPECT_EQ(Run(Join({PushLocal(3), PushLocal(3), PushLocal(2), Call(FUNCTION_ID_SCRIPT_EXECUTE, 3), {kRetValue}})).real,
              2);
    const ErrorCase cases[] = {
        {PushBuiltin(7), -1,
         "DoPushBuiltin :: variable index is out of range 7 max is 1"},
    };
    ExpectErrors(cases);
    Variable_BuiltIn_FreeAll();
}

// The plain argument reads as the game registers them: a copy of the running call's argument k
// when it has one, else undefined.
template <int32_t K>
bool ReadArgument(CInstance*, int32_t, DynValue* result) {
    DynValue_Free(result);
    DynValue_SetUndefinedRaw(result);
    if (g_pScriptArguments && K < g_ScriptArgumentCount) DynValue_Assign(result, &g_pScriptArguments[K]);
    return true;
}

TEST_F(CallTest, ArgumentReadsAnswerTheRunningCallsArguments) {
    Variable_BuiltIn_FreeAll();
    const int32_t argument0 = Variable_BuiltIn_Add("argument0", ReadArgument<0>, nullptr);
    const int32_t argument1 = Variable_BuiltIn_Add("argument1", ReadArgument<1>, nullptr);
    // The same read, unmarked: the handler's answer to compare with.
    const int32_t handlerRead = Variable_BuiltIn_Add("handler_argument1", ReadArgument<1>, nullptr);
    Variable_BuiltIn_MarkArgumentRead(argument0, 0);
    Variable_BuiltIn_MarkArgumentRead(argument1, 1);
    const int32_t marked = Script(Join({PushBuiltin(argument1), {kRetValue}}));
    const int32_t unmarked = Script(Join({PushBuiltin(handlerRead), {kRetValue}}));
    DynValue text;
    DynValue_SetUndefinedRaw(&text);
    DynValue_SetString(&text, "words");
    DynValue boolean = DynValue_Real(1);
    boolean.kind = VALUE_BOOL;
    DynValue wide;
    wide.bits = 0;
    wide.i64 = int64_t{1} << 40;
    wide.flags = 0;
    wide.kind = VALUE_INT64;
    DynValue flagged = DynValue_Real(2.5);
    flagged.flags = 6;
    struct Case {
        const char* name;
        DynValue argument;
        int16_t argc;  // 2: the value is argument 1; 1: the call has no argument 1
    } cases[] = {
        {"a real", DynValue_Real(-3.25), 2}, {"a real with flags", flagged, 2}, {"a bool", boolean, 2},
        {"an int64", wide, 2},          {"a string", text, 2},         {"past the call's arguments", DynValue_Real(9), 1},
    };
    for (const Case& c : cases) {
        Locals()->m_pSlots[2] = c.argument;
        DynValue answers[2];
        for (int32_t i = 0; i < 2; ++i)
            answers[i] = Run(Join({PushLocal(2), PushLocal(0), CallScript(i == 0 ? marked : unmarked, c.argc), {kRetValue}}));
        EXPECT_EQ(answers[0].Kind(), c.argc == 1 ? VALUE_UNDEFINED : c.argument.Kind()) << c.name;
        EXPECT_EQ(answers[0].Kind(), answers[1].Kind()) << c.name;
        EXPECT_EQ(answers[0].flags, answers[1].flags) << c.name;
        if (c.argument.Kind() == VALUE_STRING) {
            EXPECT_EQ(Text(answers[0]), "words") << c.name;
        } else if (c.argc == 2) {
            EXPECT_EQ(answers[0].bits, c.argument.bits) << c.name;
        }
        for (DynValue& answer : answers) DynValue_Free(&answer);
        DynValue_SetUndefinedRaw(&Locals()->m_pSlots[2]);  // the case's value, not a reference
    }
    DynValue_Free(&text);

    // A caller reads its own arguments again after a call level returns; a run without
    // arguments reads undefined.
    const int32_t inner = Script(Join({PushBuiltin(argument0), {kRetValue}}));
    const int32_t outer = Script(Join({PushGlobal(2), CallScript(inner, 1), {kPopzValue}, PushBuiltin(argument0), {kRetValue}}));
    EXPECT_EQ(Run(Join({PushLocal(1), CallScript(outer, 1), {kRetValue}})).real, 8);
    EXPECT_EQ(Run(Join({PushBuiltin(argument0), {kRetValue}})).Kind(), VALUE_UNDEFINED);
    Variable_BuiltIn_FreeAll();
}

TEST_F(CallTest, ArgumentStepsAnswerAsTheirInstructions) {
    // "push.b argument; push constant; set; bt/bf", "...; add/sub" leaving the result and
    // "...; add/sub; pop to a local" run as one step on a real or bool argument. Each program
    // runs once reading argument 1 through the marked variable and once through an unmarked
    // one, whose reads go through the handler instruction by instruction: the answers must match.
    Variable_BuiltIn_FreeAll();
    const int32_t marked = Variable_BuiltIn_Add("argument1", ReadArgument<1>, nullptr);
    const int32_t handlerRead = Variable_BuiltIn_Add("handler_argument1", ReadArgument<1>, nullptr);
    Variable_BuiltIn_MarkArgumentRead(marked, 1);
    // A script that answers its argument 0, read through the handler.
    static int32_t s_Echo;
    s_Echo = Script(Join({PushBuiltin(Variable_BuiltIn_Add("handler_argument0", ReadArgument<0>, nullptr)), {kRetValue}}));
    using Program = std::vector<uint32_t> (*)(int32_t variable);
    const struct {
        const char* name;
        Program program;
    } programs[] = {
        {"argument < 3, bf", [](int32_t v) {
             return Join({PushBuiltin(v), PushI(3), {Word(VM_OP_SET, VM_TYPE_INT, VM_TYPE_VARIABLE, 1 << 8), Branch(VM_OP_BF, 3)},
                          PushI(1), {kRetInt}, PushI(0), {kRetInt}});
         }},
        {"argument >= 2.5, bt", [](int32_t v) {
             return Join({PushBuiltin(v), PushDouble(2.5), {Word(VM_OP_SET, VM_TYPE_DOUBLE, VM_TYPE_VARIABLE, 5 << 8), Branch(VM_OP_BT, 3)},
                          PushI(1), {kRetInt}, PushI(0), {kRetInt}});
         }},
        {"argument returned", [](int32_t v) { return Join({PushBuiltin(v), {kRetValue}}); }},
        {"argument < 3 answers the argument, else 0", [](int32_t v) {
             return Join({PushBuiltin(v), PushI(3), {Word(VM_OP_SET, VM_TYPE_INT, VM_TYPE_VARIABLE, 1 << 8), Branch(VM_OP_BF, 4)},
                          PushBuiltin(v), {kRetValue}, PushI(0), {kRetInt}});
         }},
        {"argument - 1 passed to a script", [](int32_t v) {
             return Join({PushBuiltin(v), PushI(1), {Word(VM_OP_SUB, VM_TYPE_INT, VM_TYPE_VARIABLE)}, CallScript(s_Echo, 1),
                          {kRetValue}});
         }},
        {"argument - 1 left on the stack", [](int32_t v) {
             return Join({PushBuiltin(v), PushI(1), {Word(VM_OP_SUB, VM_TYPE_INT, VM_TYPE_VARIABLE)}, {kRetValue}});
         }},
        {"(argument - 1) + (argument + 0.25)", [](int32_t v) {
             return Join({PushBuiltin(v), PushI(1), {Word(VM_OP_SUB, VM_TYPE_INT, VM_TYPE_VARIABLE)}, PushBuiltin(v), PushDouble(0.25),
                          {Word(VM_OP_ADD, VM_TYPE_DOUBLE, VM_TYPE_VARIABLE), Word(VM_OP_ADD, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE)},
                          {kRetValue}});
         }},
        {"argument + 2 stored in a local", [](int32_t v) {
             return Join({PushBuiltin(v), PushI(2), {Word(VM_OP_ADD, VM_TYPE_INT, VM_TYPE_VARIABLE)},
                          VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -7, kNoIndex | kScopeInWord, 1),
                          PushLocal(1), {kRetValue}});
         }},
    };
    DynValue boolean = DynValue_Real(1);
    boolean.kind = VALUE_BOOL;
    DynValue int32Value = DynValue_Undefined(), int64Value = DynValue_Undefined();
    DynValue_SetInt32(&int32Value, 2);
    DynValue_SetInt64(&int64Value, 2);
    DynValue flagged = DynValue_Real(2.5);
    flagged.flags = 6;
    const struct {
        const char* name;
        DynValue argument;
    } arguments[] = {{"a real", DynValue_Real(2)}, {"a real below", DynValue_Real(-7.5)}, {"a bool", boolean},
                     {"a real with flags", flagged}, {"an int32", int32Value}, {"an int64", int64Value}};
    for (const auto& program : programs) {
        const int32_t fused = Script(program.program(marked));
        const int32_t plain = Script(program.program(handlerRead));
        g_Scripts[fused]->code->code.m_HeaderLocals = 2;
        g_Scripts[plain]->code->code.m_HeaderLocals = 2;
        for (const auto& argument : arguments) {
            Locals()->m_pSlots[2] = argument.argument;
            DynValue answers[2];
            for (int32_t i = 0; i < 2; ++i)
                answers[i] = Run(Join({PushLocal(2), PushLocal(0), CallScript(i == 0 ? fused : plain, 2), {kRetValue}}));
            EXPECT_EQ(answers[0].Kind(), answers[1].Kind()) << program.name << ", " << argument.name;
            EXPECT_EQ(answers[0].bits, answers[1].bits) << program.name << ", " << argument.name;
            EXPECT_EQ(answers[0].flags, answers[1].flags) << program.name << ", " << argument.name;
            EXPECT_NE(answers[0].Kind(), VALUE_UNDEFINED) << program.name << ", " << argument.name;
            DynValue_SetUndefinedRaw(&Locals()->m_pSlots[2]);
        }
    }

    // fib(n) = n below 2, else fib(n - 1) + fib(n - 2): the fused steps' results go on as the
    // calls' arguments, level after level.
    const int32_t argument0 = Variable_BuiltIn_Add("argument0", ReadArgument<0>, nullptr);
    Variable_BuiltIn_MarkArgumentRead(argument0, 0);
    const int32_t fib = static_cast<int32_t>(g_Scripts.size());
    const auto callFib = CallScript(fib, 1);
    Script(Join({PushBuiltin(argument0), PushI(2), {Word(VM_OP_SET, VM_TYPE_INT, VM_TYPE_VARIABLE, 1 << 8), Branch(VM_OP_BF, 4)},
                 PushBuiltin(argument0), {kRetValue},
                 PushBuiltin(argument0), PushI(1), {Word(VM_OP_SUB, VM_TYPE_INT, VM_TYPE_VARIABLE)}, callFib,
                 PushBuiltin(argument0), PushI(2), {Word(VM_OP_SUB, VM_TYPE_INT, VM_TYPE_VARIABLE)}, callFib,
                 {Word(VM_OP_ADD, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE), kRetValue}}));
    Locals()->m_pSlots[2] = DynValue_Real(15);
    const DynValue answer = Run(Join({PushLocal(2), callFib, {kRetValue}}));
    EXPECT_EQ(answer.Kind(), VALUE_REAL);
    EXPECT_EQ(answer.real, 610);
    DynValue_SetUndefinedRaw(&Locals()->m_pSlots[2]);
    Variable_BuiltIn_FreeAll();
}

TEST_F(CallTest, AScriptCallReportsAMissingScriptOrMissingArguments) {
    const ErrorCase cases[] = {
        {CallScript(57, 0), -1, "call to non-existent script"},
        {Join({PushLocal(0), CallScript(Script(Join({PushI(1), {kRetInt}})), 2)}), -1,
         "Stack underflow in gml_Script_test"},
    };
    ExpectErrors(cases);
}

// The source lines and code names the running levels report, in order.
std::vector<std::pair<int32_t, std::string>> g_Reports;
void ReportLine(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    const char* text = nullptr;
    int32_t line = -1;
    VM_FrameSourceLine(g_pVMCurrentFrame, &line, &text);
    const char* name = VM_LevelName(g_pVMCurrentFrame);
    g_Reports.emplace_back(line, name ? name : "");
    *result = DynValue_Real(0);
}

// A line table over pairs of a code offset and the offset of its source line in the text.
struct LineTable {
    std::vector<uint32_t> entries;
    VMBuffer buffer;
    explicit LineTable(std::vector<uint32_t> pairs) : entries(std::move(pairs)) {
        buffer.m_pData = reinterpret_cast<const uint8_t*>(entries.data());
        buffer.m_Length = static_cast<int32_t>(entries.size() * 4);
    }
    ~LineTable() { buffer.m_pData = nullptr; }
};

TEST_F(CallTest, ACalledScriptReportsItsOwnLinesAndItsCallerItsOwnAgain) {
    const int32_t reportLine = Register("report_line", ReportLine, 0);
    const uint32_t kPopzInt = Word(VM_OP_POPZ, VM_TYPE_INT);
    // The callee reports on its line 2 (from word 2).
    const int32_t callee = Script(Join({PushI(1), {kPopzInt}, Call(reportLine, 0), {kPopzValue}, PushI(4),
                                        {kRetInt}}));
    LineTable calleeLines({0, 0, 8, 7, 20, 22});
    CCode& calleeCode = g_Scripts[callee]->code->code;
    calleeCode.m_pDebugInfo = &calleeLines.buffer;
    calleeCode.m_pSourceText = "a = 1;\nreport_line();\nreturn 4;\n";
    calleeCode.m_pName = "gml_Script_callee";
    // The caller calls it on its line 1 and reports on its line 3 (from word 5).
    const int32_t caller = Script(Join({CallScript(callee, 0), {kPopzValue}, PushI(2), {kPopzInt},
                                        Call(reportLine, 0), {kPopzValue}, PushI(3), {kRetInt}}));
    LineTable callerLines({0, 0, 12, 10, 20, 17});
    CCode& callerCode = g_Scripts[caller]->code->code;
    callerCode.m_pDebugInfo = &callerLines.buffer;
    callerCode.m_pSourceText = "callee();\nb = 2;\nreport_line();\n";
    g_Reports.clear();
    EXPECT_EQ(Run(Join({CallScript(caller, 0), {kRetValue}})).real, 3);
    const std::vector<std::pair<int32_t, std::string>> expected = {{2, "gml_Script_callee"}, {3, "gml_Script_test"}};
    EXPECT_EQ(g_Reports, expected);

    // An error in a called script names that script.
    const int32_t faulty = Script(Join({Call(reportLine, 0), {kPopzValue, kPopzValue}}));
    g_Scripts[faulty]->code->code.m_pName = "gml_Script_faulty";
    const ErrorCase errors[] = {
        {Join({PushGlobal(2), CallScript(faulty, 0), {kRetValue}}), -1, "Stack underflow in gml_Script_faulty"}};
    ExpectErrors(errors);
    calleeCode.m_pDebugInfo = nullptr;
    callerCode.m_pDebugInfo = nullptr;
}

TEST_F(CallTest, DeepScriptRecursionGrowsTheStack) {
    // The recursive script asks the step built-in which script to run next and runs it through
    // script_execute; after 5000 levels the leaf answers 77 all the way back.
    g_RecursiveScript = Script(Join({Call(m_Step, 0), Call(FUNCTION_ID_SCRIPT_EXECUTE, 1), {kRetValue}}));
    g_LeafScript = Script(Join({PushI(77), {kRetInt}}));
    g_StepsLeft = 5000;
    EXPECT_EQ(Run(Join({CallScript(g_RecursiveScript, 0), {kRetValue}})).real, 77);
    EXPECT_EQ(g_pVMCurrentFrame, nullptr);
}

TEST_F(CallTest, ExtensionIdsGoToTheExtensionLayer) {
    static int32_t calledId;
    g_ExtensionCallHooks.callById = [](int32_t id, int32_t argc, DynValue* args, DynValue* result) {
        calledId = id;
        *result = DynValue_Real(argc * 10 + args[0].real);
        return true;
    };
    EXPECT_EQ(Run(Join({PushLocal(0), Call(FUNCTION_ID_EXTENSION_BASE + 3, 1), {kRetValue}})).real, 17);
    EXPECT_EQ(calledId, FUNCTION_ID_EXTENSION_BASE + 3);
    g_ExtensionCallHooks = ExtensionCallHooks{};
}

TEST_F(CallTest, ExceptionsCrossCallLevels) {
    const int32_t thrower = Script(Join({PushGlobal(2), Call(m_Throw, 1), {kPopzValue}}));
    // try { thrower() } catch: the catch target finds the thrown value on top.
    std::vector<uint32_t> caught = Join({PushGlobal(3), PushGlobal(0), Call(m_TryHook, 2), {kPopzValue},
                                         CallScript(thrower, 0), {kPopzValue}, PushLocal(1), {kRetValue}});
    SetPosition(0, caught.size());
    caught.push_back(kRetValue);
    EXPECT_EQ(Run(caught).real, 42);
    EXPECT_FALSE(g_JSException.pendingFlag);

    // A try inside the called script catches there; the caller goes on with the script's answer.
    std::vector<uint32_t> inner = Join({PushGlobal(3), PushGlobal(1), Call(m_TryHook, 2), {kPopzValue},
                                        CallScript(thrower, 0), {kPopzValue}, PushI(1), {kRetInt}});
    SetPosition(1, inner.size());
    inner.push_back(kRetValue);
    const int32_t catcher = Script(inner);
    EXPECT_EQ(Run(Join({CallScript(catcher, 0), {kRetValue}})).real, 42);

    // A finally-only try rethrows outward when it finishes; the outer catch takes the value.
    // Falling through, the finally block starts past the thrown value's "popz".
    std::vector<uint32_t> finallyOnly = Join({PushGlobal(1), PushGlobal(3), Call(m_TryHook, 2), {kPopzValue},
                                              CallScript(thrower, 0), {kPopzValue, Word(VM_OP_B, 0, 0, 2)}});
    const size_t finallyAt = finallyOnly.size();
    finallyOnly = Join({finallyOnly, {kPopzValue}, Call(m_TryUnhook, 0), {kPopzValue}, Call(m_FinishFinally, 0),
                        {kPopzValue}, PushI(1), {kRetInt}});
    std::vector<uint32_t> outer = Join({PushGlobal(3), PushGlobal(0), Call(m_TryHook, 2), {kPopzValue},
                                        CallScript(Script(finallyOnly), 0), {kPopzValue}, PushLocal(1), {kRetValue}});
    SetPosition(0, outer.size());
    outer.push_back(kRetValue);
    SetPosition(1, finallyAt);
    EXPECT_EQ(Run(outer).real, 42);

    // Nothing catches, or the catch target lies inside an instruction: the report names the value.
    g_pGlobalObject->m_pSlots[0] = DynValue_Real(4);
    for (const auto& words : {Join({CallScript(thrower, 0), {kRetValue}}), caught}) {
        TestExitGuard guard;
        EXPECT_EQ(CatchExit([&] { Run(words); }), 1);
        EXPECT_NE(guard.MainText().find("Unable to find a handler for exception 42"), std::string::npos)
            << guard.MainText();
        g_pVMCurrentFrame = nullptr;
    }
}

// The code a built-in runs in a nested run of its own: it throws global 2 (42) and has no try.
std::vector<uint32_t> g_ThrowingRunWords;
void RunThrowingCode(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    TestCode code(g_ThrowingRunWords.data(), g_ThrowingRunWords.size());
    VM_ExecScript(&code.code, nullptr, nullptr, result, nullptr, 0, nullptr, 0, nullptr);
}

TEST_F(CallTest, AThrowFromANestedRunLeavesTheCatchingLevelItsArguments) {
    g_ThrowingRunWords = Join({PushGlobal(2), Call(m_Throw, 1), {kPopzValue, kRetValue}});
    // A script called with one argument runs the throwing code through a built-in; the throw
    // ends the script's level and the run's own level catches it.
    const int32_t script =
        Script(Join({Call(Register("run_throwing", RunThrowingCode, 0), 0), {kPopzValue}, PushI(1),
                     {kRetInt}}));
    std::vector<uint32_t> words = Join({PushGlobal(3), PushGlobal(0), Call(m_TryHook, 2), {kPopzValue}, PushLocal(0),
                                        CallScript(script, 1), {kPopzValue}, PushLocal(1), {kRetValue}});
    SetPosition(0, words.size());
    // The catch: the probe sees the run's two arguments (5 first), not the ended level's one.
    words = Join({words, {kPopzValue}, Call(m_Probe, 0), {kRetValue}});
    DynValue args[] = {DynValue_Real(5), DynValue_Real(6)};
    EXPECT_EQ(Run(words, nullptr, 2, args).real, 205);
    EXPECT_FALSE(g_JSException.pendingFlag);
    EXPECT_EQ(g_pScriptArguments, nullptr);
    EXPECT_EQ(g_ScriptArgumentCount, 0);
}

void RefuseBuiltin(DynValue*, CInstance*, CInstance*, int, DynValue*) { JS_ThrowTypeError("refused"); }
void RefuseRoutine(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) { JS_ThrowTypeError("refused"); }

TEST_F(CallTest, ACallThatThrowsReleasesTheValuesItWasGiven) {
    // Local 2 holds a text whose references the test counts; local 3 an object with no call
    // routine, which serves as the self value; global 1 a function whose routine throws.
    DynValue text = JS_Unset();
    DynValue_InitString(&text, "counted");
    Locals()->m_pSlots[2] = text;
    Locals()->m_pSlots[3] = JS_ObjectValue(Ordinary());
    g_JSFunctionPrototype = Ordinary();
    g_pGlobalObject->m_pSlots[1] = JS_ObjectValue(JS_MakeNativeFunction(RefuseRoutine, 2, false));
    const int32_t refuse = Register("refuse", RefuseBuiltin, 2);
    const uint32_t callv2 = Word(VM_OP_CALLV, VM_TYPE_VARIABLE, 0, 2);
    const struct {
        const char* call;
        std::vector<uint32_t> words;
    } calls[] = {
        {"a built-in", Join({PushLocal(2), PushLocal(2), Call(refuse, 2)})},
        {"a function's routine", Join({PushLocal(2), PushLocal(2), PushLocal(3), PushGlobal(1), {callv2}})},
        {"an object that cannot be called", Join({PushLocal(2), PushLocal(2), PushLocal(3), PushLocal(3), {callv2}})},
        {"a number for the function", Join({PushLocal(2), PushLocal(2), PushLocal(3), PushLocal(0), {callv2}})},
    };
    for (const auto& c : calls) {
        // try { call } catch: the catch answers 2.
        std::vector<uint32_t> words = Join({PushGlobal(3), PushGlobal(0), Call(m_TryHook, 2), {kPopzValue}, c.words,
                                            {kPopzValue}, PushI(1), {kRetInt}});
        SetPosition(0, words.size());
        words = Join({words, {kPopzValue}, PushI(2), {kRetInt}});
        EXPECT_EQ(Run(words).real, 2) << c.call;
        EXPECT_EQ(text.str->refCount, 1) << c.call << " kept a reference to its arguments";
    }
    g_JSFunctionPrototype = nullptr;
}

TEST_F(CallTest, AFunctionObjectGetsAnArgumentsObjectOfItsCall) {
    // The callee answers its arguments object (local slot 0).
    const int32_t index = Script(Join({PushLocal(0), {kRetValue}}));
    g_Scripts[index]->code->code.m_HeaderArgs = 3;
    g_JSLocalVariableCount = 1;
    g_JSFunctionPrototype = Ordinary();
    ZUObjectBase* function = JS_MakeScriptFunction(FUNCTION_ID_SCRIPT_BASE + index);
    ASSERT_NE(function, nullptr);
    Locals()->m_pSlots[2] = JS_ObjectValue(function);
    Locals()->m_pSlots[3] = JS_ObjectValue(Ordinary());
    // One argument (7), the self value, the function: call.v 1.
    const DynValue result =
        Run(Join({PushLocal(0), PushLocal(3), PushLocal(2), {Word(VM_OP_CALLV, VM_TYPE_VARIABLE, 0, 1), kRetValue}}));
    g_JSLocalVariableCount = 0;
    ZUObjectBase* arguments = JS_ObjectOf(&result);
    ASSERT_NE(arguments, nullptr);
    EXPECT_STREQ(JS_ClassOf(arguments), "Arguments");
    EXPECT_EQ(Stored(arguments, "length").real, 1);
    EXPECT_EQ(ForInNames(arguments), std::vector<std::string>{"0"});

    const ErrorCase cases[] = {
        {Join({PushLocal(0), PushLocal(1), {Word(VM_OP_CALLV, VM_TYPE_VARIABLE, 0, 0)}}), 1,
         "Invalid callv target #2"},
        {Join({PushLocal(3), PushLocal(3), {Word(VM_OP_CALLV, VM_TYPE_VARIABLE, 0, 0)}}), 1,
         "Invalid callv target #1"},
    };
    ExpectErrors(cases);
}

TEST_F(CallTest, StringsArePushedFromTheStringTable) {
    const auto saved = g_StringConstantHooks.dataFileString;
    g_StringConstantHooks.dataFileString = [](int32_t index) -> const char* { return index == 2 ? "two" : nullptr; };
    const DynValue two = Run({Word(VM_OP_PUSH, VM_TYPE_STRING) | VM_EXTRA_OPERAND_BIT, 2, Word(VM_OP_RET, VM_TYPE_STRING)});
    EXPECT_EQ(Text(two), "two");
    DynValue copy = two;
    DynValue_Free(&copy);
    g_StringConstantHooks.dataFileString = saved;
}

// A built-in that runs code calling it again: runs nested through the native stack.
std::vector<uint32_t> g_NestWords;
int32_t g_Nested = 0;
int32_t g_Boxes = 0;

void Nest(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    if (++g_Nested >= 100000) return;
    TestCode code(g_NestWords.data(), g_NestWords.size());
    VM_ExecScript(&code.code, nullptr, nullptr, result, nullptr, 0, nullptr, 0, nullptr);
}

TEST_F(CallTest, NestedRunsStopAtTheNativeStackLimit) {
    g_NestWords = Join({Call(Register("nest", Nest, 0), 0), {kRetValue}});
    g_Nested = g_Boxes = 0;
    g_VMHooks.showStackOverflow = [](const char* caption, const char* codeName) {
        ++g_Boxes;
        EXPECT_STREQ(caption, "Stack overflow...");
        EXPECT_STREQ(codeName, "gml_Script_test");
    };
    // On a thread of its own with a 2 MB stack, so that the limit comes after a few thousand
    // runs rather than the 100000 the built-in would nest.
    using Self = std::remove_pointer_t<decltype(this)>;
    struct Outcome {
        Self* test;
        DynValue result;
    } outcome{this, DynValue_Real(-1)};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 2 * 1024 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, [](void* p) -> void* {
        auto* o = static_cast<Outcome*>(p);
        o->result = o->test->Run(g_NestWords);
        return nullptr;
    }, &outcome), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // One run met the limit and did not start; every run around it finished, and the game goes on.
    EXPECT_EQ(g_Boxes, 1);
    EXPECT_LT(g_Nested, 100000);
    EXPECT_GT(g_Nested, 10);
    EXPECT_EQ(outcome.result.Kind(), VALUE_REAL);
    EXPECT_EQ(outcome.result.real, 0);
    EXPECT_EQ(g_pVMCurrentFrame, nullptr);
    EXPECT_EQ(Run(Join({PushLocal(0), {kRetValue}})).real, 7);
}

TEST_F(CallTest, ABreakpointRunsTheInstructionItCovers) {
    m_Words = Join({PushLocal(0), {kRetValue}});
    TestCode code(m_Words.data(), m_Words.size());
    VM_Init();
    VM_AddBreakpoint(&m_Words[0]);
    VM_InsertBreakpoints();
    DynValue result = DynValue_Real(-1);
    VM_ExecScript(&code.code, nullptr, nullptr, &result, Locals(), 0, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 7);
    EXPECT_EQ(m_Words[0], VM_BREAKPOINT_WORD);
    VM_Term();
}

TEST(BreakpointTest, TheTableSavesAndRestoresWords) {
    std::vector<uint32_t> code(300, 0x84000000u);
    code[1] = 0x12345678u;
    VM_Init();
    VM_AddBreakpoint(&code[1]);
    VM_AddBreakpoint(&code[1]);
    EXPECT_EQ(VM_BreakpointCount(), 1);
    VM_InsertBreakpoints();
    EXPECT_EQ(code[1], VM_BREAKPOINT_WORD);
    VM_RemoveBreakpoints();
    EXPECT_EQ(code[1], 0x12345678u);
    VM_InsertBreakpoints();
    EXPECT_EQ(code[1], VM_BREAKPOINT_WORD);
    VM_RemoveBreakpoints();
    VM_ClearBreakpoint(&code[1]);
    EXPECT_EQ(VM_BreakpointCount(), 0);
    // 255 distinct addresses fit; the 256th is ignored.
    for (int i = 0; i < 256; ++i) VM_AddBreakpoint(&code[i]);
    EXPECT_EQ(VM_BreakpointCount(), VM_BREAKPOINT_SLOTS);
    VM_InsertBreakpoints();
    EXPECT_EQ(code[254], VM_BREAKPOINT_WORD);
    EXPECT_EQ(code[255], 0x84000000u);
    VM_RemoveBreakpoints();
    EXPECT_EQ(code[254], 0x84000000u);
    VM_Term();
    EXPECT_EQ(VM_BreakpointCount(), 0);
}

TEST(InterpreterStateTest, TermForgetsTheWithBlockVisitList) {
    CInstance instances[2] = {{0, 0, 100001, 0, false}, {0, 0, 100002, 0, false}};
    CInstance* first = &instances[0];
    VM_Init();
    EXPECT_FALSE(VisitList_TestAndAdd(first));
    EXPECT_TRUE(VisitList_TestAndAdd(first));
    EXPECT_FALSE(VisitList_TestAndAdd(&instances[1]));
    VM_Term();
    EXPECT_EQ(VisitList_Count(), 0);
    // A list made again starts empty.
    EXPECT_FALSE(VisitList_TestAndAdd(first));
    VisitList_Free();
}

// What a built-in called from a run saw of the run's stack block: the block, and whether every
// byte of it was clear but for the last g_RunWrote bytes (what the run itself had written).
struct SeenBlock {
    const uint8_t* block;
    bool clear;
};
std::vector<SeenBlock> g_SeenBlocks;
int32_t g_RunWrote = 1024;
// The code the next call of BlockProbe runs nested (once: the nested run's own call does not).
CCode* g_NestedCode = nullptr;

void BlockProbe(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    const VMFrame* frame = g_pVMCurrentFrame;
    const uint8_t* start = frame->stack;
    const uint8_t* end = start + frame->stackSize - g_RunWrote;
    g_SeenBlocks.push_back({frame->stack, std::all_of(start, end, [](uint8_t b) { return b == 0; })});
    if (CCode* nested = std::exchange(g_NestedCode, nullptr)) {
        DynValue answer = DynValue_Real(0);
        VM_ExecScript(nested, nullptr, nullptr, &answer, nullptr, 0, nullptr, 0, nullptr);
        g_NestedCode = nested;
    }
    *result = DynValue_Real(0);
}

// Pushes `count` 4-byte entries of 7, then drops them when `drop`: bytes a run leaves written
// on its block.
std::vector<uint32_t> Scribble(int count, bool drop = true) {
    std::vector<uint32_t> words(static_cast<size_t>(count), Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 7));
    if (drop) words.insert(words.end(), static_cast<size_t>(count), Word(VM_OP_POPZ, VM_TYPE_INT));
    return words;
}

TEST_F(CallTest, EveryRunStartsOnAClearBlockOfItsOwn) {
    const int32_t probe = Register("block_probe", BlockProbe, 0);
    // A run that goes 8,000 bytes deep without dropping anything, so that all beneath is what
    // the runs before it left.
    constexpr int kDeep = 2000;
    std::vector<uint32_t> deepThenProbe = Join({Scribble(kDeep, false), Call(probe, 0), {kPopzValue}});
    deepThenProbe.insert(deepThenProbe.end(), kDeep, Word(VM_OP_POPZ, VM_TYPE_INT));
    deepThenProbe.push_back(Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 7));
    deepThenProbe.push_back(kRetInt);
    g_SeenBlocks.clear();
    g_RunWrote = kDeep * 4 + 1024;
    // Runs one after another, after runs that wrote over their blocks: near the top, deeper than
    // the first run goes, and beyond the block (it grew).
    for (int count : {1, 200, 3000, 6000, 8500, 200}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(Run(Join({Scribble(count), PushLocal(0), {kRetValue}})).real, 7);
        EXPECT_EQ(Run(deepThenProbe).real, 7);
        ASSERT_FALSE(g_SeenBlocks.empty());
        EXPECT_TRUE(g_SeenBlocks.back().clear);
    }
    g_RunWrote = 1024;

    // A run nested in another (through a built-in) has a block of its own, also clear when the
    // run before it at that depth wrote over its block; the outer run's values stay as they were.
    const std::vector<uint32_t> nestedWords = Join({Call(probe, 0), {kPopzValue}, Scribble(500), PushI(7), {kRetInt}});
    TestCode nested(nestedWords.data(), nestedWords.size());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        g_SeenBlocks.clear();
        g_NestedCode = &nested.code;
        EXPECT_EQ(Run(Join({PushLocal(1), Scribble(100), Call(probe, 0), {kPopzValue}, {kRetValue}})).real, 8);
        g_NestedCode = nullptr;
        ASSERT_EQ(g_SeenBlocks.size(), 2u);
        EXPECT_NE(g_SeenBlocks[0].block, g_SeenBlocks[1].block);
        EXPECT_TRUE(g_SeenBlocks[1].clear);
    }
}

}  // namespace KW_LOCAL
}  // namespace
