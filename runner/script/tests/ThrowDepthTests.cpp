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

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
#endif

namespace {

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

    // The words of the text; locals i (slot 2) and x (slot 3), the strings above, the built-ins
    // and the scripts by name.
    static std::vector<uint32_t> Assemble(const std::string& text) {
        kwasm::AssemblerNames names;
        names.function = [](const std::string& name) {
            for (size_t k = 0; k < s_ScriptNames.size(); ++k)
                if (s_ScriptNames[k] == name) return FUNCTION_ID_SCRIPT_BASE + static_cast<int32_t>(k);
            int id = -1;
            return Code_Function_Find(name.c_str(), &id) ? id : -1;
        };
        names.variable = [](const std::string& name) { return name == "i" ? 100002 : name == "x" ? 100003 : -1; };
        names.string = [](const std::string& text) {
            for (size_t k = 0; k < std::size(kStrings); ++k)
                if (text == kStrings[k]) return static_cast<int32_t>(k);
            return -1;
        };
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
// thrower(): throws "boom" from the middle of its own expression.
const std::string kThrower = "push.i.e 7\nconv.i.v\npush.s \"boom\"\nconv.s.v\ncall.i @@throw@@ [1]\n"
                             "add.v.v\nret.v\n";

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
    const int64_t before = MemoryManager_Total();
    EXPECT_EQ(Run(words).real, 5);
    EXPECT_EQ(MemoryManager_Total(), before) << "the half-evaluated expression's strings are released";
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
    s_ScriptNames.clear();
    AddScript("thrower", kThrower);
    g_Samples = 0;
    g_Sampled.clear();
    // for (i = 0; i < 100000; i += 1) { try { x = "@ " + thrower() } catch (e) {} sample() }
    const std::vector<uint32_t> words =
        Assemble("push.i.e 0\nconv.i.v\npop.v.v $i$ [-7]\nloop:\npush.v $i$ [-7]\npush.i " +
                 std::to_string(kThrows) + "\nset.i.v [0x100]\nbf end\n" + Hook("caught") +
                 "push.s \"@ \"\nconv.s.v\ncall.i thrower [0]\nadd.v.v\npop.v.v $x$ [-7]\n" + kUnhook +
                 "b next\ncaught:\npopz.v\n" + kUnhook + kFinishCatch +
                 "next:\ncall.i sample [0]\npopz.v\npush.v $i$ [-7]\npush.i.e 1\nadd.e.v\npop.v.v $i$ [-7]\n"
                 "b loop\nend:\nexit.i\n");
    Run(words);
    ASSERT_EQ(g_Samples, kThrows);
    ASSERT_EQ(g_Sampled.size(), 2u);
    const Sample& early = g_Sampled[0];
    const Sample& late = g_Sampled[1];
    EXPECT_EQ(late.depth, 0) << "the loop's level holds nothing between throws";
    EXPECT_EQ(late.depth, early.depth);
    EXPECT_EQ(late.stackSize, early.stackSize) << "the value stack did not grow";
    EXPECT_EQ(late.managed, early.managed) << "the memory manager holds as many bytes after 99,000 more throws";
    // A leak of one string a throw would be megabytes; the allocator's own bookkeeping is not.
    EXPECT_LT(late.allocated - early.allocated, 64 * 1024) << "the allocator's bytes stay flat";
}

TEST_F(ThrowDepthTest, AHandlerOfTargetsThatAreNotConstantsIsFollowedWhenTheThrowComes) {
    s_ScriptNames.clear();
    AddScript("thrower", kThrower);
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
            EXPECT_NE(guard.MainText().find("Unable to find a handler for exception boom"), std::string::npos)
                << guard.MainText();
        }
        g_pVMCurrentFrame = nullptr;
    }
}

}  // namespace
