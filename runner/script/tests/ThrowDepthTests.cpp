// A throw caught by a try leaves the stack where the try's block started: what a half-evaluated
// expression had pushed goes, strings and values released, with blocks left (their self and
// other back), and the handler starts with the thrown value on top of what lay beneath the try.
// A try whose handler the check could not find (its targets not constants) has it followed when
// the throw comes, and takes no exception when that handler is not sound.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Builtins.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/tests/support/TestExit.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/StringConstants.h"
#include "script/VMFrame.h"
#include "script/Verifier.h"
#include "script/tests/InterpreterFixture.h"
#include "tools/bytecode/Assembler.h"
#include "tools/ksc/Ksc.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator, which takes the C library's place.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {
namespace KW_LOCAL {

// The bytes the process's allocator has handed out and not taken back.
int64_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<int64_t>(mallinfo2().uordblks);
#endif
}

// What "probe" saw when the code called it: the depth of the calling level's stack beneath the
// probe's own argument, the argument, the level's self and the stack block's size.
struct Probe {
    int32_t depth;
    double value;
    void* self;
    int32_t stackSize;
};
std::vector<Probe> g_Probes;

void ProbeBuiltin(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    VMFrame* frame = g_pVMCurrentFrame;
    const auto depth = static_cast<int32_t>(reinterpret_cast<uint8_t*>(frame->callRecord) - frame->sp) - 16 * argc;
    g_Probes.push_back({depth, argc > 0 ? Arg_GetReal(args, 0) : 0, frame->self, frame->stackSize});
    *result = DynValue_Real(0);
}

// Memory in bytes (the memory manager's, the allocator's) and the stack's depth, when "sample"
// is called the 1,000th and the last time.
struct Sample {
    int64_t managed;
    int64_t allocated;
    int32_t depth;
    int32_t stackSize;
};
int32_t g_Samples = 0;
std::vector<Sample> g_Sampled;
constexpr int32_t kThrows = 100000;

void SampleBuiltin(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    ++g_Samples;
    if (g_Samples == 1000 || g_Samples == kThrows) {
        VMFrame* frame = g_pVMCurrentFrame;
        g_Sampled.push_back({MemoryManager_Total(), AllocatedBytes(),
                             static_cast<int32_t>(reinterpret_cast<uint8_t*>(frame->callRecord) - frame->sp),
                             frame->stackSize});
    }
    *result = DynValue_Real(0);
}

const char* const kStrings[] = {"@ ", "boom"};

class ThrowDepthTest : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        Function_FreeAll();
        Function_Add("@@try_hook@@", reinterpret_cast<BuiltinHandler>(JS_TryHook), 2, 0);
        Function_Add("@@try_unhook@@", reinterpret_cast<BuiltinHandler>(JS_TryUnhook), 0, 0);
        Function_Add("@@throw@@", reinterpret_cast<BuiltinHandler>(JS_Throw), 1, 0);
        Function_Add("@@finish_catch@@", reinterpret_cast<BuiltinHandler>(JS_FinishCatch), 0, 0);
        Function_Add("probe", ProbeBuiltin, -1, 0);
        Function_Add("sample", SampleBuiltin, 0, 0);
        m_SavedStrings = g_StringConstantHooks.dataFileString;
        g_StringConstantHooks.dataFileString = [](int32_t index) -> const char* {
            return index >= 0 && index < static_cast<int32_t>(std::size(kStrings)) ? kStrings[index] : nullptr;
        };
        m_SavedScripts = g_JSScriptTableHooks;
        g_JSScriptTableHooks.record = [](int32_t index) -> void* {
            return index >= 0 && index < static_cast<int32_t>(s_Scripts.size()) ? s_Scripts[index].get() : nullptr;
        };
        g_JSScriptTableHooks.code = [](void* record) { return &static_cast<TestCode*>(record)->code; };
        g_VMHooks.processMessages = [] { return true; };
        g_Probes.clear();
    }
    void TearDown() override {
        s_Scripts.clear();
        s_ScriptWords.clear();
        Function_FreeAll();
        g_StringConstantHooks.dataFileString = m_SavedStrings;
        g_JSScriptTableHooks = m_SavedScripts;
        g_VMHooks = VMHooks{};
        InterpreterTest::TearDown();
    }

    // The assembly text of KSC source; its locals take the slots from 0 in the text assembled next.
    static std::string Compiled(const std::string& source) {
        ksc::Compiled compiled;
        std::string error;
        EXPECT_TRUE(ksc::Compile(source, ksc::Names{}, &compiled, &error)) << error;
        s_Locals = compiled.locals;
        return compiled.assembly;
    }
    // The words of the text; the locals of the source compiled last, else i (slot 2) and x
    // (slot 3); the strings above, the built-ins and the scripts by name.
    static std::vector<uint32_t> Assemble(const std::string& text) {
        kwasm::AssemblerNames names;
        names.function = [](const std::string& name) {
            for (size_t k = 0; k < s_ScriptNames.size(); ++k)
                if (s_ScriptNames[k] == name) return FUNCTION_ID_SCRIPT_BASE + static_cast<int32_t>(k);
            int id = -1;
            return Code_Function_Find(name.c_str(), &id) ? id : -1;
        };
        const std::vector<std::string> locals = std::exchange(s_Locals, {});
        names.variable = [&locals](const std::string& name) {
            for (size_t k = 0; k < locals.size(); ++k)
                if (locals[k] == name) return 100000 + static_cast<int32_t>(k);
            if (!locals.empty()) return -1;
            return name == "i" ? 100002 : name == "x" ? 100003 : -1;
        };
        names.string = kwasm::TableStrings({std::begin(kStrings), std::end(kStrings)});
        std::vector<uint32_t> words;
        std::string error;
        EXPECT_TRUE(kwasm::Assemble(text, names, &words, &error)) << error;
        // Each block is sound as the check at load sees it.
        VMVerifyTables tables;
        tables.stringCount = static_cast<int32_t>(std::size(kStrings));
        tables.functionCount = Function_Count();
        tables.scriptCount = static_cast<int32_t>(s_ScriptNames.size());
        Code_Function_Find("@@try_hook@@", &tables.tryHookFunction);
        EXPECT_TRUE(VM_VerifyBytecode(reinterpret_cast<const uint8_t*>(words.data()),
                                      static_cast<int32_t>(words.size() * 4), tables, &error))
            << error;
        return words;
    }
    // Adds a script of the text under the name.
    static void AddScript(const std::string& name, const std::string& text) {
        s_ScriptNames.push_back(name);
        s_ScriptWords.push_back(std::make_unique<std::vector<uint32_t>>(Assemble(text)));
        s_Scripts.push_back(std::make_unique<TestCode>(s_ScriptWords.back()->data(), s_ScriptWords.back()->size()));
    }

    static inline std::vector<std::string> s_ScriptNames;
    static inline std::vector<std::string> s_Locals;
    static inline std::vector<std::unique_ptr<std::vector<uint32_t>>> s_ScriptWords;
    static inline std::vector<std::unique_ptr<TestCode>> s_Scripts;
    const char* (*m_SavedStrings)(int32_t) = nullptr;
    JSScriptTableHooks m_SavedScripts;
};

// A try with its catch target pushed as a constant, as compilers lay it out.
std::string Hook(const std::string& caught) {
    return "push.e -1\nconv.i.v\npush.i " + caught + "\nconv.i.v\ncall.i @@try_hook@@ [2]\npopz.v\n";
}
const std::string kUnhook = "call.i @@try_unhook@@ [0]\npopz.v\n";
const std::string kFinishCatch = "call.i @@finish_catch@@ [0]\npopz.v\n";
// thrower(): throws "boom" from the middle of its own expression ("@ " + ...), whose level the
// throw ends.
const std::string kThrower = "push.s \"@ \"\npush.s \"boom\"\nconv.s.v\ncall.i @@throw@@ [1]\n"
                             "add.v.s\nret.v\n";

TEST_F(ThrowDepthTest, AThrowInTheMiddleOfAnExpressionLeavesTheStackWhereTheTryStarted) {
    s_ScriptNames.clear();
    AddScript("thrower", kThrower);
    // A switch value (5) lies beneath the try; "@ " + ("@ " + thrower()) is half evaluated,
    // one "@ " as a string entry, one as a value, when the throw comes.
    const std::vector<uint32_t> words = Assemble("push.i.e 5\nconv.i.v\n" + Hook("caught") +
                                                 "push.s \"@ \"\npush.s \"@ \"\nconv.s.v\ncall.i thrower [0]\n"
                                                 "add.v.v\nadd.v.s\npopz.v\n" +
                                                 kUnhook + "b done\ncaught:\ncall.i probe [1]\npopz.v\n" + kUnhook +
                                                 kFinishCatch + "done:\nret.v\n");
    // The exception keeps the thrown value until the next throw: the second run leaves as many
    // bytes as the first.
    EXPECT_EQ(Run(words).real, 5) << "the switch value is still beneath the try";
    const int64_t managed = MemoryManager_Total();
    EXPECT_EQ(Run(words).real, 5);
    EXPECT_EQ(MemoryManager_Total(), managed);
    ASSERT_EQ(g_Probes.size(), 2u);
    EXPECT_EQ(g_Probes[1].depth, 16) << "the catch finds the switch value alone beneath the thrown value";
}

TEST_F(ThrowDepthTest, AThrowOutOfAWithBlockGivesSelfAndOtherBack) {
    s_ScriptNames.clear();
    AddScript("thrower", kThrower);
    ZUObjectBase* self = Ordinary();
    ZUObjectBase* other = Ordinary();
    // with (other) { probe(1); thrower() } catch { probe(2) }
    const std::vector<uint32_t> words =
        Assemble(Hook("caught") +
                 "push.i.e -2\npushenv next\nbody:\npush.i.e 1\nconv.i.v\ncall.i probe [1]\npopz.v\n"
                 "call.i thrower [0]\npopz.v\nnext:\npopenv body\n" +
                 kUnhook + "b done\ncaught:\npush.i.e 2\nconv.i.v\ncall.i probe [1]\npopz.v\npopz.v\n" + kUnhook +
                 kFinishCatch + "done:\npush.i.e 3\nret.i\n");
    m_Words = words;
    TestCode code(m_Words.data(), m_Words.size());
    DynValue result = DynValue_Real(-1);
    VM_ExecScript(&code.code, self, other, &result, Locals(), 0, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 3);
    ASSERT_EQ(g_Probes.size(), 2u);
    EXPECT_EQ(g_Probes[0].self, other) << "inside the block";
    EXPECT_EQ(g_Probes[1].self, self) << "the catch runs as the try did";
    EXPECT_EQ(g_Probes[1].depth, 16) << "the with block's record is gone";
}

TEST_F(ThrowDepthTest, AHundredThousandCaughtThrowsKeepTheStackAndMemoryFlat) {
    // for (i = 0; i < 100000; i += 1) { try { x = "@ " + thrower() } catch (e) {} sample() }, laid
    // out by hand and as the compiler lays it out (the thrower throws from the middle of its own
    // expression, the loop's throw from the middle of the loop's).
    const std::string count = std::to_string(kThrows);
    const struct {
        const char* name;
        std::string thrower;
        std::string loop;
    } cases[] = {
        {"by hand", kThrower,
         "push.i.e 0\nconv.i.v\npop.v.v $i$ [-7]\nloop:\npush.v $i$ [-7]\npush.i " + count +
             "\nset.i.v [0x100]\nbf end\n" + Hook("caught") +
             "push.s \"@ \"\nconv.s.v\ncall.i thrower [0]\nadd.v.v\npop.v.v $x$ [-7]\n" + kUnhook +
             "b next\ncaught:\npopz.v\n" + kUnhook + kFinishCatch +
             "next:\ncall.i sample [0]\npopz.v\npush.v $i$ [-7]\npush.i.e 1\nadd.e.v\npop.v.v $i$ [-7]\n"
             "b loop\nend:\nexit.i\n"},
        {"compiled", Compiled("throw \"boom\""), ""},
    };
    for (const auto& c : cases) {
        s_ScriptNames.clear();
        s_ScriptWords.clear();
        s_Scripts.clear();
        g_Samples = 0;
        g_Sampled.clear();
        std::string loop = c.loop;
        if (loop.empty()) {
            AddScript("boom", c.thrower);
            AddScript("thrower", Compiled(R"(return "@ " + boom())"));
            loop = Compiled("var x\nfor (var i = 0; i < " + count +
                            R"(; i += 1) { try { x = "@ " + thrower() } catch (e) {} sample() })");
        } else {
            AddScript("thrower", c.thrower);
        }
        Run(Assemble(loop));
        ASSERT_EQ(g_Samples, kThrows) << c.name;
        ASSERT_EQ(g_Sampled.size(), 2u) << c.name;
        const Sample& early = g_Sampled[0];
        const Sample& late = g_Sampled[1];
        EXPECT_EQ(late.depth, 0) << c.name << ": the loop's level holds nothing between throws";
        EXPECT_EQ(late.depth, early.depth) << c.name;
        EXPECT_EQ(late.stackSize, early.stackSize) << c.name << ": the value stack did not grow";
        EXPECT_EQ(late.managed, early.managed)
            << c.name << ": the memory manager holds as many bytes after 99,000 more throws";
        // A leak of one string a throw would be megabytes; the allocator's own bookkeeping is not.
        EXPECT_LT(late.allocated - early.allocated, 64 * 1024) << c.name << ": the allocator's bytes stay flat";
    }
}

// Throws again until the window's messages were pumped (a few thousand at most).
int32_t g_Pumps = 0;
int32_t g_Rethrows = 0;
void RethrowUntilPumped(DynValue*, CInstance*, CInstance*, int, DynValue*) {
    if (g_Pumps > 0 || ++g_Rethrows > 10000) return;
    DynValue text = JS_Unset();
    DynValue_InitString(&text, "again");
    JS_ThrowValue(&text);
    DynValue_Free(&text);
}

TEST_F(ThrowDepthTest, AHandlerThatThrowsAgainStillLetsTheWindowAnswer) {
    // A catch that throws to itself again is a loop without a branch instruction: entering the
    // handler counts as a branch, so every 4096th entry pumps the window's messages.
    g_Pumps = 0;
    g_Rethrows = 0;
    Function_Add("rethrow_until_pumped", RethrowUntilPumped, 0, 0);
    g_VMHooks.processMessages = [] {
        ++g_Pumps;
        return true;
    };
    g_VMBranchCount = 0;
    const std::vector<uint32_t> words =
        Assemble(Hook("caught") + "call.i rethrow_until_pumped [0]\npopz.v\npush.i.e 0\nret.i\ncaught:\npopz.v\n"
                                  "call.i rethrow_until_pumped [0]\npopz.v\npush.i.e 7\nret.i\n");
    EXPECT_EQ(Run(words).real, 7);
    EXPECT_EQ(g_Pumps, 1);
    EXPECT_EQ(g_Rethrows, 4096) << "the 4096th handler entry pumps";
}

TEST_F(ThrowDepthTest, AHandlerOfTargetsThatAreNotConstantsIsFollowedWhenTheThrowComes) {
    s_ScriptNames.clear();
    // It throws 9: a number, which nothing need release when the report ends the process.
    AddScript("thrower", "push.i.e 9\nconv.i.v\ncall.i @@throw@@ [1]\nret.v\n");
    // The catch target comes from local x, the finally target from local i (-1): the check at
    // load cannot tell where the handler is. A sound one takes the exception; one that takes
    // more than the try left does not, and the throw finds no handler.
    const struct {
        const char* name;
        std::string handler;
        bool taken;
    } cases[] = {
        {"sound", "popz.v\n" + kUnhook + kFinishCatch + "push.i.e 2\nret.i\n", true},
        {"takes more than there is", "popz.v\npopz.v\npush.i.e 2\nret.i\n", false},
    };
    for (const auto& c : cases) {
        const std::vector<uint32_t> words =
            Assemble("push.v $i$ [-7]\npush.v $x$ [-7]\ncall.i @@try_hook@@ [2]\npopz.v\ncall.i thrower [0]\n"
                     "popz.v\n" + kUnhook + "push.i.e 1\nret.i\ncaught:\n" + c.handler);
        // The handler's offset: the words before the label.
        const std::vector<uint32_t> head =
            Assemble("push.v $i$ [-7]\npush.v $x$ [-7]\ncall.i @@try_hook@@ [2]\npopz.v\ncall.i thrower [0]\n"
                     "popz.v\n" + kUnhook + "push.i.e 1\nret.i\n");
        Locals()->m_pSlots[2] = DynValue_Real(-1);
        Locals()->m_pSlots[3] = DynValue_Real(static_cast<double>(head.size() * 4));
        TestExitGuard guard;
        double result = -1;
        const int code = CatchExit([&] { result = Run(words).real; });
        EXPECT_EQ(code, c.taken ? -12345 : 1) << c.name;
        if (c.taken) {
            EXPECT_EQ(result, 2) << c.name;
        }
        if (!c.taken) {
            EXPECT_NE(guard.MainText().find("Unable to find a handler for exception 9"), std::string::npos)
                << guard.MainText();
        }
        g_pVMCurrentFrame = nullptr;
    }
}

}  // namespace KW_LOCAL
}  // namespace
