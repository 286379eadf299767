// The debugging loop: single steps by source line (into, over, out, the step request), the
// debugger's service during long runs, and a run without a debugger server left as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/DebuggerLink.h"
#include "core/MemoryManager.h"
#include "core/tests/support/TestExit.h"
#include "script/DebugLoop.h"
#include "script/FunctionCalls.h"
#include "script/HandlerEntry.h"
#include "script/SourceLines.h"
#include "script/VMFrame.h"
#include "script/tests/InterpreterFixture.h"

namespace {
namespace KW_LOCAL {

const uint32_t kPopzInt = Word(VM_OP_POPZ, VM_TYPE_INT);
const uint32_t kPopzValue = Word(VM_OP_POPZ, VM_TYPE_VARIABLE);

// Lines start at 0, 4, 8 and 14.
const char kMainSource[] = "one\ntwo\nthree\nfour\n";
const char kCalleeSource[] = "alpha\nbeta\n";

// A code entry with its own words, line table and source text.
struct DebugCode {
    std::vector<uint32_t> words;
    std::vector<uint32_t> lines;  // pairs {bytecode offset, source position}
    std::unique_ptr<TestCode> code;

    DebugCode(std::vector<uint32_t> w, std::vector<uint32_t> l, const char* source, const char* name)
        : words(std::move(w)), lines(std::move(l)) {
        code = std::make_unique<TestCode>(words.data(), words.size());
        code->code.m_pName = name;
        code->code.m_pSourceText = source;
        if (!lines.empty()) {
            auto* table = new VMBuffer();
            table->m_pData = reinterpret_cast<const uint8_t*>(lines.data());
            table->m_Length = static_cast<int32_t>(lines.size() * 4);
            code->code.m_pDebugInfo = table;
        }
    }
};

// Where a stop happened: the code's name, the instruction's offset and the call depth.
struct Stop {
    std::string name;
    int32_t offset;
    int32_t depth;
    bool operator==(const Stop&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Stop& s) {
    return out << s.name << "@" << s.offset << " depth " << s.depth;
}

DebugCode* g_Callee = nullptr;
std::vector<Stop> g_Stops;
std::vector<int32_t> g_NextModes;  // the step mode the debugger asks for at each stop
uint64_t g_Now = 0;
int32_t g_Ticks = 0;

// Steps on from the frame as the debugger link does: from the line of the instruction the
// frame is about to run, its source text and its call depth.
void StepFrom(const VMFrame* frame, int32_t mode) {
    g_DebuggerStep.source = frame ? VM_LevelSourceText(frame) : nullptr;
    g_DebuggerStep.depth = frame ? frame->callDepth : 0;
    g_DebuggerStep.line = frame ? Debug_MapLineDirective(Debug_FindLineEntry(VM_LevelLineTable(frame), frame->pc),
                                                         VM_LevelSourceText(frame), nullptr)
                                : -1;
    g_DebuggerStep.mode = mode;
}

class DebugLoopTest : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        g_DebuggerStep = DebuggerStepState{};
        g_DebuggerStep.socketPresent = true;
        g_DebuggerHooks.isConnected = [] { return true; };
        g_DebuggerHooks.pauseLoop = [] {
            const VMFrame* frame = g_pVMCurrentFrame;
            g_Stops.push_back({VM_LevelName(frame), frame->pc, frame->callDepth});
            if (g_NextModes.empty()) return;
            StepFrom(frame, g_NextModes.front());
            g_NextModes.erase(g_NextModes.begin());
        };
        g_DebuggerHooks.clock = [] { return g_Now; };
        g_DebuggerHooks.tick = [] {
            ++g_Ticks;
            g_DebuggerStep.lastTick = g_Now;
        };
        g_JSScriptTableHooks.record = [](int32_t index) -> void* { return index == 0 ? g_Callee : nullptr; };
        g_JSScriptTableHooks.code = [](void* record) { return &static_cast<DebugCode*>(record)->code->code; };
        g_Stops.clear();
        g_NextModes.clear();
        g_Ticks = 0;
        g_VMInstructionCount = 0;
    }
    void TearDown() override {
        g_DebuggerStep = DebuggerStepState{};
        g_DebuggerHooks = DebuggerLinkHooks{};
        g_JSScriptTableHooks = JSScriptTableHooks{};
        g_Callee = nullptr;
        InterpreterTest::TearDown();
    }

    static DynValue RunCode(DebugCode& code) {
        DynValue result = DynValue_Real(-1);
        VM_ExecScript(&code.code->code, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        return result;
    }

    // Line 1: push.i 1, popz; line 2: the call of the callee (8 bytes), popz; line 3: push.i 2,
    // popz; line 4: push.i 3, ret.
    static DebugCode Main(const char* source = kMainSource) {
        return DebugCode(Join({PushI(1), {kPopzInt},
                               {Word(VM_OP_CALL, VM_TYPE_INT, 0, 0), static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE)},
                               {kPopzValue}, PushI(2), {kPopzInt}, PushI(3), {Word(VM_OP_RET, VM_TYPE_INT)}}),
                         {0, 0, 8, 4, 20, 8, 28, 14}, source, "main");
    }
    // Two lines of push.i, popz; its lines are the main text's lines 3 and 4 when it shares it.
    static DebugCode Callee(const char* source) {
        const bool shared = source == kMainSource;
        return DebugCode(Join({PushI(5), {kPopzInt}, PushI(6), {kPopzInt}}),
                         {0, shared ? 8u : 0u, 8, shared ? 14u : 6u}, source, "callee");
    }
};

TEST_F(DebugLoopTest, StepsStopAtTheFirstInstructionOfTheLineTheirRuleAccepts) {
    struct Case {
        const char* name;
        bool calleeSharesSource;
        std::vector<int32_t> modes;  // the first from before main's first instruction, then one per stop
        std::vector<Stop> stops;
    } cases[] = {
        {"into stops on every new line, in the call too", false, {0, 0, 0, 0, 0, 0},
         {{"main", 8, 0}, {"callee", 0, 1}, {"callee", 8, 1}, {"main", 16, 0}, {"main", 20, 0}, {"main", 28, 0}}},
        {"over does not stop in the deeper call", false, {1, 1, 1},
         {{"main", 8, 0}, {"main", 20, 0}, {"main", 28, 0}}},
        {"another mode value steps over", false, {7, 7, 7}, {{"main", 8, 0}, {"main", 20, 0}, {"main", 28, 0}}},
        {"out stops back in the caller's source", false, {0, 0, 2}, {{"main", 8, 0}, {"callee", 0, 1}, {"main", 16, 0}}},
        {"out never stops in the same source", true, {0, 0, 2}, {{"main", 8, 0}, {"callee", 0, 1}}},
        {"over from inside the call stops on its next line", false, {0, 0, 1, 1},
         {{"main", 8, 0}, {"callee", 0, 1}, {"callee", 8, 1}, {"main", 16, 0}}},
        {"a stop ends the step: the game runs on", false, {0}, {{"main", 8, 0}}},
    };
    for (const Case& c : cases) {
        DebugCode main = Main();
        DebugCode callee = Callee(c.calleeSharesSource ? kMainSource : kCalleeSource);
        g_Callee = &callee;
        const std::vector<uint32_t> mainWords = main.words;
        g_Stops.clear();
        g_NextModes.assign(c.modes.begin() + 1, c.modes.end());
        g_DebuggerStep.source = kMainSource;
        g_DebuggerStep.line = 1;
        g_DebuggerStep.depth = 0;
        g_DebuggerStep.mode = c.modes.front();
        // Each stopped instruction still runs once: the result is main's.
        EXPECT_EQ(RunCode(main).real, 3) << c.name;
        EXPECT_EQ(g_Stops, c.stops) << c.name;
        EXPECT_EQ(main.words, mainWords) << c.name << ": the step's break word never enters the code";
    }
}

TEST_F(DebugLoopTest, TheStepRequestStopsWithoutSourceText) {
    struct Case {
        const char* name;
        const char* source;
        bool lines;
    } cases[] = {{"no text", "", false}, {"text and lines", kMainSource, true}};
    for (const Case& c : cases) {
        DebugCode code(Join({PushI(4), {Word(VM_OP_RET, VM_TYPE_INT)}}), c.lines ? std::vector<uint32_t>{0, 0} : std::vector<uint32_t>{},
                       c.source, "main");
        g_Stops.clear();
        g_DebuggerStep.request = true;
        EXPECT_EQ(RunCode(code).real, 4) << c.name;
        EXPECT_EQ(g_Stops, (std::vector<Stop>{{"main", 0, 0}})) << c.name;
        EXPECT_FALSE(g_DebuggerStep.request) << c.name;
    }
    // A step mode alone never stops in code without source text.
    DebugCode bare(Join({PushI(4), {kPopzInt}, PushI(4), {Word(VM_OP_RET, VM_TYPE_INT)}}), {}, "", "main");
    g_Stops.clear();
    g_DebuggerStep.mode = 0;
    RunCode(bare);
    EXPECT_TRUE(g_Stops.empty());
    EXPECT_EQ(g_DebuggerStep.mode, 0);
}

TEST_F(DebugLoopTest, WithoutADebuggerServerNothingIsCountedOrStopped) {
    DebugCode main = Main();
    DebugCode callee = Callee(kCalleeSource);
    g_Callee = &callee;
    g_DebuggerStep.socketPresent = false;
    g_DebuggerStep.request = true;
    g_DebuggerStep.mode = 0;
    g_VMInstructionCount = 123;
    EXPECT_EQ(RunCode(main).real, 3);
    EXPECT_TRUE(g_Stops.empty());
    EXPECT_EQ(g_VMInstructionCount, 123u);
    EXPECT_TRUE(g_DebuggerStep.request);
}

TEST_F(DebugLoopTest, LongRunsServiceTheDebuggerWhenItsLastServiceIsOld) {
    struct Case {
        int32_t instructions;
        uint64_t age;  // microseconds since the last service when the run starts
        bool evaluating;
        int32_t ticks;
        uint32_t counter;
    } cases[] = {
        {20000, 1000000, false, 0, 20000},  // the clock is first read after 20000
        {20002, 1000000, false, 1, 1},
        {20002, 500000, false, 0, 1},       // half a second is not yet too old
        {60004, 1000000, false, 1, 1},      // the tick renews the service time
        {20002, 1000000, true, 0, 1},       // a watch runs inside a service: none nested
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words;
        for (int32_t i = 0; i < c.instructions / 2; ++i) words.insert(words.end(), {PushI(1)[0], kPopzInt});
        DebugCode code(std::move(words), {}, "", "main");
        g_Now = 5000000;
        g_DebuggerStep.lastTick = g_Now - c.age;
        g_VMInstructionCount = 0;
        g_Ticks = 0;
        g_DebuggerEvaluating = c.evaluating;
        RunCode(code);
        g_DebuggerEvaluating = false;
        EXPECT_EQ(g_Ticks, c.ticks) << c.instructions << " instructions, age " << c.age;
        EXPECT_EQ(g_VMInstructionCount, c.counter) << c.instructions << " instructions, age " << c.age;
    }
}

// s += t appends to s's text in place only where no stop can fall between the add and the store:
// a debugger stopped before the store sees the variable's old text, as the handlers leave it.
TEST_F(DebugLoopTest, AStopBetweenATextsAddAndItsStoreSeesTheOldText) {
    // The text a local holds, as a stop records it.
    static ZUObjectBase* locals = nullptr;
    static std::vector<std::string> seen;
    const auto text = [](int32_t slot) {
        const DynValue& v = locals->m_pSlots[slot];
        return v.Kind() == VALUE_STRING && v.str && v.str->text ? std::string(v.str->text) : std::string("?");
    };
    const auto local = [](uint8_t opcode, uint8_t first, uint8_t second, int32_t slot) {
        return VarOp(opcode, first, second, -7, kNoIndex | kScopeInWord, slot);
    };
    // push.v s, push.v t, add.v.v, pop.v.v s, push.v s, ret.v: s in slot 2, t in slot 3.
    const std::vector<uint32_t> words =
        Join({local(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, 2), local(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, 3),
              {Word(VM_OP_ADD, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE)},
              local(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, 2), local(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, 2),
              {Word(VM_OP_RET, VM_TYPE_VARIABLE)}});
    struct Case {
        const char* name;
        bool stepping;  // a stop before every instruction
        std::vector<std::string> seen;
    } cases[] = {
        {"stopped before every instruction", true, {"ab", "ab", "ab", "ab", "abc", "abc"}},
        {"never stopped", false, {}},
    };
    locals = Locals();
    g_DebuggerHooks.pauseLoop = [] {
        const DynValue& v = locals->m_pSlots[2];
        seen.push_back(v.Kind() == VALUE_STRING && v.str && v.str->text ? v.str->text : "?");
        g_DebuggerStep.request = true;
    };
    for (const Case& c : cases) {
        DynValue_InitString(&locals->m_pSlots[2], "ab");
        DynValue_InitString(&locals->m_pSlots[3], "c");
        seen.clear();
        g_DebuggerStep.request = c.stepping;
        DynValue result = Run(words, locals);
        g_DebuggerStep.request = false;
        EXPECT_EQ(seen, c.seen) << c.name;
        ASSERT_EQ(result.Kind(), VALUE_STRING) << c.name;
        EXPECT_STREQ(result.str->text, "abc") << c.name;
        EXPECT_EQ(text(2), "abc") << c.name;
        DynValue_Free(&result);
        for (int32_t slot : {2, 3}) {
            DynValue_Free(&locals->m_pSlots[slot]);
            DynValue_SetUndefinedRaw(&locals->m_pSlots[slot]);
        }
    }
}

// A frame made by hand as the debugger's watch evaluation makes one.
struct HandFrame {
    std::vector<uint32_t> words;
    VMBuffer buffer;
    VMFrame frame{};

    HandFrame(ZUObjectBase* locals, int32_t localsKept,
              std::vector<uint32_t> code = {PushI(9)[0], Word(VM_OP_RET, VM_TYPE_INT)})
        : words(std::move(code)) {
        buffer.m_pData = reinterpret_cast<const uint8_t*>(words.data());
        buffer.m_Length = static_cast<int32_t>(words.size() * 4);
        frame.stackSize = VM_STACK_STEP;
        frame.stack = static_cast<uint8_t*>(CodeMain_Alloc(VM_STACK_STEP));
        std::memset(frame.stack, 0, VM_STACK_STEP);
        auto* bottom = reinterpret_cast<CallRecord*>(frame.stack + VM_STACK_STEP - 16 - sizeof(CallRecord));
        bottom->stackTop = -1;
        frame.callRecord = bottom;
        frame.code = &buffer;
        frame.bytecode = buffer.m_pData;
        frame.codeLength = buffer.m_Length;
        frame.bottomName = "watch";
        frame.locals = locals;
        frame.localsKept = localsKept;
    }
    ~HandFrame() { CodeMain_Free(frame.stack); }
};

TEST_F(DebugLoopTest, LocalsAreReleasedOnlyWhenAskedAndNotKept) {
    struct Case {
        bool release;
        int32_t kept;
        bool released;
    } cases[] = {{true, 0, true}, {true, 1, false}, {false, 0, false}};
    for (const Case& c : cases) {
        ZUObjectBase* locals = ZUObjectBase_NewEmpty(2);
        HandFrame hand(locals, c.kept);
        const int32_t pooled = ZUObjectBase_PoolSize();
        DynValue result = DynValue_Real(-1);
        VM_ExecLoopDebug(&hand.frame, &result, c.release);
        EXPECT_EQ(result.real, 9);
        EXPECT_EQ(hand.frame.locals == nullptr, c.released) << c.release << " " << c.kept;
        EXPECT_EQ(ZUObjectBase_PoolSize() - pooled, c.released ? 1 : 0) << c.release << " " << c.kept;
        if (!c.released) ZUObjectBase_Release(locals);
        g_pVMCurrentFrame = nullptr;
    }
}

TEST_F(DebugLoopTest, AnErrorDuringAWatchEvaluationEndsTheRunQuietly) {
    // The array-index check fails for -1, at the evaluation's own level and in a call level.
    const uint32_t indexCheck = 0xFFFFFFFFu;
    DebugCode callee(Join({PushI(-1), {indexCheck}, PushI(5), {kPopzInt}}), {}, "", "callee");
    g_Callee = &callee;
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
    } cases[] = {
        {"own level", Join({PushI(-1), {indexCheck}, PushI(5), {Word(VM_OP_RET, VM_TYPE_INT)}})},
        {"call level", Join({{Word(VM_OP_CALL, VM_TYPE_INT, 0, 0), static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE)},
                             PushI(5), {Word(VM_OP_RET, VM_TYPE_INT)}})},
    };
    for (const Case& c : cases) {
        TestExitGuard guard;
        g_DebuggerEvaluating = true;
        g_DebuggerErrorOccurred = false;
        HandFrame hand(ZUObjectBase_NewEmpty(2), 0, c.words);
        DynValue result = DynValue_Real(-1);
        EXPECT_EQ(CatchExit([&] { VM_ExecLoopDebug(&hand.frame, &result, true); }), -12345) << c.name;
        g_DebuggerEvaluating = false;
        EXPECT_TRUE(g_DebuggerErrorOccurred) << c.name;
        EXPECT_EQ(guard.MainText(), "") << c.name;
        EXPECT_EQ(hand.frame.callDepth, 0) << c.name;
        EXPECT_EQ(hand.frame.pc, hand.frame.codeLength) << c.name;
        EXPECT_EQ(result.real, -1) << c.name;
        g_DebuggerErrorOccurred = false;
        g_pVMCurrentFrame = nullptr;
    }
}

TEST_F(DebugLoopTest, AStoppedWatchRunLetsGoOfWhatItsLevelsHeldAndEndsThem) {
    // Main holds two copies of local 0's text, the second as the callee's argument; the callee
    // fails reading a local nothing set. Or the watch's budget runs out before main's call,
    // whose argument is then still its operand.
    DebugCode callee(PushLocal(3), {}, "", "callee");
    g_Callee = &callee;
    const std::vector<uint32_t> main =
        Join({PushLocal(0), PushLocal(0),
              {Word(VM_OP_CALL, VM_TYPE_INT, 0, 1), static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE)},
              {kPopzValue, kPopzValue}, PushI(5), {Word(VM_OP_RET, VM_TYPE_INT)}});
    struct Case {
        const char* name;
        uint64_t stepsLeft;  // of the watch's budget when the run starts
        const char* stoppedIn;
        int32_t stoppedAt;
    } cases[] = {
        {"an error in the called level", VM_WATCH_INSTRUCTION_BUDGET, "callee", 0},
        {"the budget spent before the call", 2, "watch", 16},
    };
    for (const Case& c : cases) {
        ZUObjectBase* locals = ZUObjectBase_NewEmpty(4);
        DynValue_InitString(&locals->m_pSlots[0], "held");
        const SharedText* held = locals->m_pSlots[0].str;
        HandFrame hand(locals, 1, main);
        g_DebuggerEvaluating = true;
        g_DebuggerErrorOccurred = false;
        g_VMWatchSteps = VM_WATCH_INSTRUCTION_BUDGET - c.stepsLeft;
        DynValue result = DynValue_Real(-1);
        VM_ExecLoopDebug(&hand.frame, &result, false);
        g_DebuggerEvaluating = false;
        ASSERT_TRUE(hand.frame.stopped) << c.name;
        EXPECT_STREQ(VM_LevelName(&hand.frame), c.stoppedIn);
        EXPECT_EQ(hand.frame.currentInstruction, c.stoppedAt) << c.name;
        EXPECT_EQ(held->refCount, 3) << c.name;

        VM_ReleaseStoppedRun(&hand.frame);
        EXPECT_EQ(held->refCount, 1) << c.name;
        // Back at the run's own level, with its own locals.
        EXPECT_EQ(hand.frame.callRecord->stackTop, -1) << c.name;
        EXPECT_EQ(hand.frame.callDepth, 0) << c.name;
        EXPECT_EQ(hand.frame.locals, locals) << c.name;
        EXPECT_EQ(result.real, -1) << c.name;
        ZUObjectBase_Release(locals);
        g_DebuggerErrorOccurred = false;
        g_pVMCurrentFrame = nullptr;
    }
}

TEST_F(DebugLoopTest, AWatchRunNamesTheLevelItStopsInBeforeAndAfterACall) {
    // The watch (a level without a code object) calls a script, which answers 5; the budget
    // runs out in the called level, or back in the watch after the call returned.
    DebugCode callee(Join({PushI(5), {Word(VM_OP_RET, VM_TYPE_INT)}}), {}, "", "callee");
    g_Callee = &callee;
    const std::vector<uint32_t> main =
        Join({{Word(VM_OP_CALL, VM_TYPE_INT, 0, 0), static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE)}, {kPopzValue},
              PushI(7), {kPopzInt}, PushI(5), {Word(VM_OP_RET, VM_TYPE_INT)}});
    struct Case {
        uint64_t stepsLeft;  // of the watch's budget when the run starts
        const char* stoppedIn;
        int32_t stoppedAt;
    } cases[] = {
        {2, "callee", 4},  // the call and the callee's push ran
        {4, "watch", 12},  // and the callee's return and the watch's popz
    };
    for (const Case& c : cases) {
        ZUObjectBase* locals = ZUObjectBase_NewEmpty(2);
        HandFrame hand(locals, 1, main);
        g_DebuggerEvaluating = true;
        g_DebuggerErrorOccurred = false;
        g_VMWatchSteps = VM_WATCH_INSTRUCTION_BUDGET - c.stepsLeft;
        DynValue result = DynValue_Real(-1);
        VM_ExecLoopDebug(&hand.frame, &result, false);
        g_DebuggerEvaluating = false;
        ASSERT_TRUE(hand.frame.stopped) << c.stoppedIn;
        EXPECT_STREQ(VM_LevelName(&hand.frame), c.stoppedIn);
        EXPECT_EQ(hand.frame.currentInstruction, c.stoppedAt) << c.stoppedIn;
        VM_ReleaseStoppedRun(&hand.frame);
        EXPECT_STREQ(VM_LevelName(&hand.frame), "watch");
        ZUObjectBase_Release(locals);
        g_DebuggerErrorOccurred = false;
        g_pVMCurrentFrame = nullptr;
    }
}

}  // namespace KW_LOCAL
}  // namespace
