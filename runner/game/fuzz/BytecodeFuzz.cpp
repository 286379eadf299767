// libFuzzer target: any bytes as the code blocks of up to three scripts. Each block goes through
// the bytecode check the loader runs; when all pass, the first runs in the interpreter (the others
// as the scripts it calls), with the built-ins of try, throw and catch and a few plain ones, data
// file strings, locals and globals. Code that passed the check must never read or write outside
// what it may, whatever it does: error reports end its run, a throw no try takes is reported.
//
// So that every input ends: a script may call only the scripts after it (a call of an earlier one,
// or through script_execute, goes to a script without bytecode), and after 8,192 branches (or
// handlers entered) every word of every block becomes one that stops the run with an error.
//
// Input: a byte whose value modulo 3 is the number of blocks less one, then each block as a
// 16-bit count of words and the words (the last block takes what is left).
//
// A run that ends as the code says (by "ret", "exit" or its code's end, or a throw a try takes)
// must leave nothing behind, whatever its levels left on their stacks: LeakSanitizer looks at
// every such input whose blocks keep their values whole (the check finds no value or string
// read as plain bytes, which drops its reference by the code's own doing). A run an error report
// stops drops its stack where it stands, which may leak; each input therefore runs first with
// leak detection off, and again with it on when that run ended without a fatal report (the runs
// are alike: the branch count starts from 0 each time).
//
// With KW_FUZZ_SEEDS_OUT set, the target writes its seeds there instead: blocks laid out as a
// compiler lays them out (try and catch around calls that throw in the middle of an expression,
// in loops, switches, with blocks and nested trys, a finally block, code after return).
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "core/ScriptArguments.h"
#include "core/Variables.h"
#include "game/fuzz/FuzzSupport.h"
#include "script/Bytecode.h"
#include "script/CodeAnalysis.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/StringConstants.h"
#include "script/VMFrame.h"
#include "script/Verifier.h"
#include "script/WellKnownObjects.h"
#include "tools/bytecode/Assembler.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kMaxScripts = 3;
constexpr int32_t kLocalSlots = 8;
constexpr uint32_t kPumpLimit = 2;  // times 4096 branches
const char* const kStrings[] = {"", "@ ", "boom", "a longer text of the data file"};

struct Script {
    std::vector<uint32_t> words;
    std::unique_ptr<CCode> code;
};
std::vector<std::unique_ptr<Script>> g_Scripts;  // the blocks, then one script without bytecode
uint32_t g_Pumps = 0;
bool g_FatalReport = false;  // the run reported a fatal error

void Answer(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    if (argc > 0) DynValue_Assign(result, &args[0]);
}
void MakeText(DynValue* result, CInstance*, CInstance*, int argc, DynValue*) {
    DynValue_Free(result);
    DynValue_InitString(result, argc > 0 ? "made" : "");
}
void Refuse(DynValue*, CInstance*, CInstance*, int, DynValue*) { JS_ThrowTypeError("refused"); }

// An object-model routine as a built-in of the right type (the sanitizer checks the type a
// function is called through).
template <void (*Routine)(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*)>
void AsBuiltin(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args) {
    Routine(result, self, other, argc, args);
}

void RegisterBuiltins() {
    Function_FreeAll();
    Function_Add("@@try_hook@@", AsBuiltin<JS_TryHook>, 2, 0);
    Function_Add("@@try_unhook@@", AsBuiltin<JS_TryUnhook>, 0, 0);
    Function_Add("@@throw@@", AsBuiltin<JS_Throw>, 1, 0);
    Function_Add("@@finish_catch@@", AsBuiltin<JS_FinishCatch>, 0, 0);
    Function_Add("@@finish_finally@@", AsBuiltin<JS_FinishFinally>, 0, 0);
    Function_Add("answer", Answer, -1, 0);
    Function_Add("make_text", MakeText, -1, 0);
    Function_Add("refuse", Refuse, -1, 0);
}

// Every 4096th branch: past the limit, every word of every block becomes a call of a function
// value with -1 arguments, which stops the run with an error at its next instruction.
bool Pump() {
    if (++g_Pumps < kPumpLimit) return true;
    constexpr uint32_t kStop = static_cast<uint32_t>(VM_OP_CALLV) << 24 | VM_TYPE_VARIABLE << 16 | 0xFFFFu;
    for (const auto& script : g_Scripts)
        for (uint32_t& word : script->words) word = kStop;
    Code_Changed();
    return true;
}

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    Fuzz_Setup();
    Runtime_SetErrorReporter([](const char*, bool fatal) { g_FatalReport = g_FatalReport || fatal; });
    g_GameExitPathSet = true;
    RegisterBuiltins();
    VM_Init();
    g_VMHooks.processMessages = Pump;
    g_VMHooks.showStackOverflow = [](const char*, const char*) {};
    g_StringConstantHooks.dataFileString = [](int32_t index) -> const char* {
        return index >= 0 && index < static_cast<int32_t>(std::size(kStrings)) ? kStrings[index] : nullptr;
    };
    g_JSScriptTableHooks.record = [](int32_t index) -> void* {
        return index >= 0 && index < static_cast<int32_t>(g_Scripts.size()) ? g_Scripts[index].get() : nullptr;
    };
    g_JSScriptTableHooks.code = [](void* record) { return static_cast<Script*>(record)->code.get(); };
    g_JSLocalVariableCount = kLocalSlots;
}

// Script calls of a block go only to the scripts after it: a call of another script, or of
// script_execute, calls the script without bytecode instead.
void KeepCallsForward(std::vector<uint32_t>& words, int32_t index, int32_t noCode) {
    for (size_t at = 0; at < words.size();) {
        const uint32_t word = words[at];
        if (VM_HandlerSlot(word) == VM_HandlerSlot(static_cast<uint32_t>(VM_OP_CALL) << 24) &&
            VM_FirstType(word) == VM_TYPE_INT && at + 1 < words.size()) {
            const auto id = static_cast<int32_t>(words[at + 1]);
            if (id == FUNCTION_ID_SCRIPT_EXECUTE ||
                (id >= FUNCTION_ID_SCRIPT_BASE && id < FUNCTION_ID_SCRIPT_EXECUTE && id - FUNCTION_ID_SCRIPT_BASE <= index))
                words[at + 1] = static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE + noCode);
        }
        at += static_cast<size_t>(VM_InstructionSize(word) / 4);
    }
}

std::unique_ptr<Script> MakeScript(std::vector<uint32_t> words, bool bytecode, int32_t index) {
    auto script = std::make_unique<Script>();
    script->words = std::move(words);
    script->code = std::make_unique<CCode>(index, false);
    script->code->m_pName = "ksc_Script_fuzz";
    if (bytecode) {
        auto* buffer = new VMBuffer();
        buffer->m_pData = reinterpret_cast<const uint8_t*>(script->words.data());
        buffer->m_Length = static_cast<int32_t>(script->words.size() * 4);
        script->code->m_pBytecode = buffer;
    }
    return script;
}

// The blocks of the input.
std::vector<std::vector<uint32_t>> Blocks(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint32_t>> blocks;
    if (size == 0) return blocks;
    const int32_t count = 1 + data[0] % kMaxScripts;
    size_t at = 1;
    for (int32_t k = 0; k < count; ++k) {
        size_t words = (size - at) / 4;
        if (k + 1 < count) {
            if (size - at < 2) break;
            words = std::min<size_t>(static_cast<size_t>(data[at] | data[at + 1] << 8), (size - at - 2) / 4);
            at += 2;
        }
        std::vector<uint32_t> block(words);
        if (words > 0) std::memcpy(block.data(), data + at, words * 4);
        at += words * 4;
        blocks.push_back(std::move(block));
    }
    return blocks;
}

void Reset() {
    g_pVMCurrentFrame = nullptr;
    g_VMBranchCount = 0;
    DynValue_Free(&g_JSException.pending);
    g_JSException = JSExceptionState{DynValue_Undefined(), false, false, nullptr, 0};
    g_pScriptArguments = nullptr;
    g_ScriptArgumentCount = 0;
}

// Checks and runs the blocks; true when they ran, keep their values whole and no fatal error
// was reported.
bool RunBlocks(const std::vector<std::vector<uint32_t>>& blocks) {
    const auto count = static_cast<int32_t>(blocks.size());
    VMVerifyTables tables;
    tables.stringCount = static_cast<int32_t>(std::size(kStrings));
    tables.functionCount = Function_Count();
    tables.scriptCount = count + 1;
    tables.builtinVariableCount = Variable_BuiltIn_Count();
    tables.tryHookFunction = 0;
    g_Scripts.clear();
    bool wholeValues = true;
    for (int32_t k = 0; k < count; ++k) {
        std::vector<uint32_t> words = blocks[static_cast<size_t>(k)];
        KeepCallsForward(words, k, count);
        const auto* code = reinterpret_cast<const uint8_t*>(words.data());
        const auto length = static_cast<int32_t>(words.size() * 4);
        std::string error;
        if (!VM_VerifyBytecode(code, length, tables, &error)) return false;
        VMCodeAnalysis analysis;
        wholeValues = wholeValues && analysis.Build(code, length, 0, &tables, -1, &error) && analysis.KeepsValuesWhole();
        g_Scripts.push_back(MakeScript(std::move(words), true, k));
    }
    g_Scripts.push_back(MakeScript({}, false, count));
    g_Pumps = 0;
    g_FatalReport = false;
    Reset();
    g_pGlobalObject = ZUObjectBase_NewEmpty(kLocalSlots);
    for (int32_t k = 0; k < kLocalSlots; ++k) g_pGlobalObject->m_pSlots[k] = DynValue_Real(k);
    ZUObjectBase* locals = ZUObjectBase_NewEmpty(kLocalSlots);
    for (int32_t k = 0; k < kLocalSlots; ++k) locals->m_pSlots[k] = DynValue_Real(k);
    DynValue args[2] = {DynValue_Real(1), DynValue_Undefined()};
    DynValue_InitString(&args[1], "argument");
    DynValue result = DynValue_Real(0);
    try {
        VM_ExecScript(g_Scripts[0]->code.get(), nullptr, nullptr, &result, locals, 2, args, 0, nullptr);
    } catch (const FuzzExit&) {
        // A report that ends the process ends the input.
        g_FatalReport = true;
    }
    Reset();
    DynValue_Free(&result);
    DynValue_Free(&args[1]);
    ZUObjectBase_Release(locals);
    ZUObjectBase_Release(g_pGlobalObject);
    g_pGlobalObject = nullptr;
    // The error objects the throws made: no collector runs between the inputs.
    ObjectRegistry_DeleteObjects();
    g_Scripts.clear();
    return wholeValues && !g_FatalReport;
}

// --- seeds ---------------------------------------------------------------------------------------

std::vector<uint32_t> Assemble(const std::string& text) {
    kwasm::AssemblerNames names;
    names.function = [](const std::string& name) {
        if (name.rfind("script", 0) == 0) return FUNCTION_ID_SCRIPT_BASE + std::atoi(name.c_str() + 6);
        int id = -1;
        return Code_Function_Find(name.c_str(), &id) ? id : -1;
    };
    names.variable = [](const std::string& name) { return 100000 + std::atoi(name.c_str()); };
    names.string = kwasm::TableStrings({std::begin(kStrings), std::end(kStrings)});
    std::vector<uint32_t> words;
    std::string error;
    if (!kwasm::Assemble(text, names, &words, &error)) {
        std::fprintf(stderr, "seed: %s\n", error.c_str());
        std::exit(1);
    }
    return words;
}

std::vector<uint8_t> Input(const std::vector<std::string>& texts) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(texts.size() - 1)};
    for (size_t k = 0; k < texts.size(); ++k) {
        const std::vector<uint32_t> words = Assemble(texts[k]);
        if (k + 1 < texts.size()) {
            bytes.push_back(static_cast<uint8_t>(words.size()));
            bytes.push_back(static_cast<uint8_t>(words.size() >> 8));
        }
        const auto* p = reinterpret_cast<const uint8_t*>(words.data());
        bytes.insert(bytes.end(), p, p + words.size() * 4);
    }
    return bytes;
}

const std::string kUnhook = "call.i @@try_unhook@@ [0]\npopz.v\n";
const std::string kFinishCatch = "call.i @@finish_catch@@ [0]\npopz.v\n";
std::string Hook(const std::string& caught, const std::string& finally = "-1") {
    return "push.i " + finally + "\nconv.i.v\npush.i " + caught + "\nconv.i.v\ncall.i @@try_hook@@ [2]\npopz.v\n";
}
// script1: throws "boom" from the middle of its expression while global 1 holds 1, else answers
// global 2.
const std::string kThrower = "push.g.v $1$\npush.i.e 1\nset.e.v [0x300]\nbt throw\npush.g.v $2$\nret.v\nthrow:\n"
                             "push.s \"@ \"\npush.s \"boom\"\nconv.s.v\ncall.i @@throw@@ [1]\nadd.v.s\nret.v\n";

void WriteSeeds(const std::string& folder) {
    Setup();
    // A loop of catches, each from the middle of "@ " + script1(1).
    Fuzz_WriteSeed(folder, "catch_in_loop.bin",
                   Input({"push.i.e 0\nconv.i.v\npop.v.v $2$ [-7]\nloop:\npush.v $2$ [-7]\npush.i.e 20\n"
                          "set.e.v [0x100]\nbf end\n" + Hook("caught") +
                              "push.s \"@ \"\nconv.s.v\npush.i.e 1\nconv.i.v\ncall.i script1 [1]\nadd.v.v\n"
                              "pop.v.v $3$ [-7]\n" + kUnhook + "b next\ncaught:\npop.v.v $4$ [-7]\n" + kUnhook +
                              kFinishCatch + "next:\npush.v $2$ [-7]\npush.i.e 1\nadd.e.v\npop.v.v $2$ [-7]\n"
                              "b loop\nend:\npush.v $4$ [-7]\nret.v\n",
                          kThrower}));
    // switch (k) { case 1: try { answer(script1(1)) } catch (e) { ... } break; default: ... }
    Fuzz_WriteSeed(folder, "switch_with_try.bin",
                   Input({"push.l.v $1$\ndup.v 0\npush.i.e 1\nset.e.v [0x300]\nbt case1\nb default\ncase1:\n" +
                              Hook("caught") +
                              "push.i.e 1\nconv.i.v\ncall.i script1 [1]\ncall.i answer [1]\npopz.v\n" + kUnhook +
                              "b endtry\ncaught:\npopz.v\n" + kUnhook + kFinishCatch +
                              "endtry:\nb endswitch\ndefault:\nendswitch:\npopz.v\npush.i.e 0\nret.i\n",
                          kThrower}));
    // with (other) { try { throw } catch { return } } and code after the return.
    Fuzz_WriteSeed(folder, "with_try_return.bin",
                   Input({"push.i.e -2\npushenv next\nbody:\n" + Hook("caught") +
                              "push.i.e 1\nconv.i.v\ncall.i script1 [1]\npopz.v\n" + kUnhook +
                              "b done\ncaught:\npopz.v\n" + kUnhook + kFinishCatch +
                              "popenv\npush.i.e 3\nret.i\n" + kUnhook + kFinishCatch + "done:\nnext:\npopenv body\n"
                              "push.i.e 0\nret.i\n",
                          kThrower}));
    // try { try { throw } finally { } } catch: the finally block rethrows to the outer catch.
    Fuzz_WriteSeed(folder, "nested_finally.bin",
                   Input({Hook("outer") + Hook("-1", "inner") +
                              "push.i.e 1\nconv.i.v\ncall.i script1 [1]\npopz.v\n" + kUnhook +
                              "b fell\ninner:\npopz.v\n" + kUnhook + "fell:\ncall.i @@finish_finally@@ [0]\npopz.v\n" +
                              kUnhook + "b done\nouter:\npopz.v\n" + kUnhook + kFinishCatch + "done:\npush.i.e 0\nret.i\n",
                          kThrower}));
    // Levels that end with values still on their stack: a switch's value (a fresh text) beneath
    // what a "ret" inside the switch returns, beneath a value an "exit" leaves, and beneath what
    // a called level's code ends with; and the run's own "ret" above two of them.
    const std::string kSwitchOnText = "call.i make_text [0]\ndup.v 0\n";
    Fuzz_WriteSeed(folder, "left_beneath_ret.bin",
                   Input({"call.i script1 [0]\npopz.v\ncall.i script2 [0]\npopz.v\n" + kSwitchOnText +
                              "push.i.e 0\nret.i\n",
                          kSwitchOnText + "push.s \"boom\"\nconv.s.v\nset.v.v [0x300]\nbt found\n"
                                          "push.s \"@ \"\nconv.s.v\nexit.i\nfound:\npopz.v\npush.i.e 0\nret.i\n",
                          kSwitchOnText + "push.s \"\"\nconv.s.v\nset.v.v [0x300]\nbt found\n"
                                          "push.s \"@ \"\nconv.s.v\nb end\nfound:\npush.s \"@ \"\nconv.s.v\nret.v\nend:\n"}));
    // A repeat whose body breaks and continues, and a call of a built-in that throws.
    Fuzz_WriteSeed(folder, "repeat_break.bin",
                   Input({"push.i.e 5\nconv.i.v\nloop:\ndup.v 0\npush.i.e 0\nset.e.v [0x600]\nbf end\n" +
                          Hook("caught") + "call.i refuse [0]\npopz.v\n" + kUnhook + "b next\ncaught:\npopz.v\n" +
                          kUnhook + kFinishCatch + "next:\npush.i.e 1\nsub.e.v\nb loop\nend:\npopz.v\n"
                          "call.i make_text [0]\nret.v\n"}));
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_WriteSeedsWhenAsked(KW_LOCAL::WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KW_LOCAL;
    Setup();
    const std::vector<std::vector<uint32_t>> blocks = Blocks(data, size);
    __lsan_disable();
    const bool ended = RunBlocks(blocks);
    __lsan_enable();
    if (ended) RunBlocks(blocks);
    return 0;
}
