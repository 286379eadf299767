// The interpreter against Lua 5.4 on the same two programs: fib(27) by recursive script calls,
// and a loop of 10^7 iterations over a local variable. The goal is at most 1.5 times Lua's time.
// Both programs need the arithmetic and comparison instructions; until the interpreter has
// them its benchmarks report so and measure nothing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/DebuggerLink.h"
#include "core/ObjectBase.h"
#include "core/ScriptArguments.h"
#include "core/Variables.h"
#include "script/Bytecode.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/Verifier.h"

#ifdef KW_HAVE_LUA54
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {
namespace KW_LOCAL {

uint32_t Word(uint8_t opcode, uint8_t first, uint8_t second = 0, uint16_t low = 0) {
    return static_cast<uint32_t>(opcode) << 24 | static_cast<uint32_t>(second) << 20 |
           static_cast<uint32_t>(first) << 16 | low;
}
uint32_t Branch(uint8_t opcode, int32_t words) { return static_cast<uint32_t>(opcode) << 24 | (words & 0x7FFFFF); }

constexpr uint32_t kLess = 1;  // the comparison kind "<" of "set"
constexpr uint32_t kNoIndexScopeInWord = 0xA0000000u;

struct Code {
    std::vector<uint32_t> words;
    VMBuffer* buffer = new VMBuffer();
    CCode code{0, false};
    explicit Code(std::vector<uint32_t> w) : words(std::move(w)) {
        buffer->m_pData = reinterpret_cast<const uint8_t*>(words.data());
        buffer->m_Length = static_cast<int32_t>(words.size() * 4);
        code.m_pName = "bench";
        code.m_pBytecode = buffer;
    }
};

int32_t g_Argument0 = -1;

// fib(argument0): below 2 the argument itself, else fib(n - 1) + fib(n - 2).
std::vector<uint32_t> FibWords() {
    const uint32_t pushArg[] = {Word(VM_OP_PUSH_B, VM_TYPE_VARIABLE) | VM_EXTRA_OPERAND_BIT,
                                static_cast<uint32_t>(g_Argument0)};
    const uint32_t callFib[] = {Word(VM_OP_CALL, VM_TYPE_INT, 0, 1), static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE)};
    std::vector<uint32_t> w;
    auto add = [&](std::initializer_list<uint32_t> words) { w.insert(w.end(), words); };
    add({pushArg[0], pushArg[1], Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 2),
         Word(VM_OP_SET, VM_TYPE_INT, VM_TYPE_VARIABLE, kLess << 8), Branch(VM_OP_BF, 4)});
    add({pushArg[0], pushArg[1], Word(VM_OP_RET, VM_TYPE_VARIABLE)});
    add({pushArg[0], pushArg[1], Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1),
         Word(VM_OP_SUB, VM_TYPE_INT, VM_TYPE_VARIABLE), callFib[0], callFib[1]});
    add({pushArg[0], pushArg[1], Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 2),
         Word(VM_OP_SUB, VM_TYPE_INT, VM_TYPE_VARIABLE), callFib[0], callFib[1]});
    add({Word(VM_OP_ADD, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE), Word(VM_OP_RET, VM_TYPE_VARIABLE)});
    return w;
}

// i = 0; while (i < 10^7) i = i + 1; the answer is i.
std::vector<uint32_t> LoopWords() {
    const uint32_t local0 = kNoIndexScopeInWord | 100000u;
    const uint16_t scopeLocal = static_cast<uint16_t>(-7);
    double limit = 1e7;
    uint32_t limitWords[2];
    std::memcpy(limitWords, &limit, 8);
    const uint32_t pushI = Word(VM_OP_PUSH_L, VM_TYPE_VARIABLE) | VM_EXTRA_OPERAND_BIT;
    return {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 0),
            Word(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, scopeLocal) | VM_EXTRA_OPERAND_BIT, local0,
            // the loop's test, at word 3
            pushI, 100000u, Word(VM_OP_PUSH, VM_TYPE_DOUBLE) | VM_EXTRA_OPERAND_BIT, limitWords[0], limitWords[1],
            Word(VM_OP_SET, VM_TYPE_DOUBLE, VM_TYPE_VARIABLE, kLess << 8), Branch(VM_OP_BF, 8),
            pushI, 100000u, Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1), Word(VM_OP_ADD, VM_TYPE_INT, VM_TYPE_VARIABLE),
            Word(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, scopeLocal) | VM_EXTRA_OPERAND_BIT, local0,
            Branch(VM_OP_B, -13),
            // the end, at word 17
            pushI, 100000u, Word(VM_OP_RET, VM_TYPE_VARIABLE)};
}

Code* g_Fib = nullptr;

void SetUpInterpreter() {
    if (g_Fib) return;
    g_Argument0 = Variable_BuiltIn_Add(
        "argument0",
        [](CInstance*, int32_t, DynValue* result) {
            *result = g_ScriptArgumentCount > 0 ? g_pScriptArguments[0] : DynValue_Real(0);
            return true;
        },
        nullptr);
    // As the game's argument0: a copy of the call's first argument whenever it has one.
    Variable_BuiltIn_MarkArgumentRead(g_Argument0, 0);
    g_Fib = new Code(FibWords());
    g_JSScriptTableHooks.record = [](int32_t index) -> void* { return index == 0 ? g_Fib : nullptr; };
    g_JSScriptTableHooks.code = [](void* record) { return &static_cast<Code*>(record)->code; };
    g_VMHooks.processMessages = [] { return true; };
}

// Runs the code with local slot 0 holding the real given; answers the result (-1 on an error).
double Run(Code& code, double local0) {
    ZUObjectBase* locals = ZUObjectBase_NewEmpty(1);
    locals->m_pSlots[0] = DynValue_Real(local0);
    DynValue result = DynValue_Real(-1);
    VM_ExecScript(&code.code, nullptr, nullptr, &result, locals, 0, nullptr, 0, nullptr);
    ZUObjectBase_Release(locals);
    return result.Kind() == VALUE_REAL ? result.real : -1;
}

// True when the code passes the loader's verification; otherwise the benchmark reports what is
// wrong with its bytecode and measures nothing.
bool Sound(const Code& code, benchmark::State& state) {
    VMVerifyTables tables;
    tables.scriptCount = 2;
    tables.builtinVariableCount = g_Argument0 + 1;
    std::string error;
    if (VM_VerifyBytecode(code.buffer->m_pData, code.buffer->m_Length, tables, &error)) return true;
    state.SkipWithError(("the bytecode is not sound: " + error).c_str());
    return false;
}

// True when the operators the programs use are built: a trial run in which an unbuilt
// instruction only sets the error flag (as during a debugger's watch evaluation).
bool OperatorsBuilt() {
    SetUpInterpreter();
    Code trial({Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 2), Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1),
                Word(VM_OP_SUB, VM_TYPE_INT, VM_TYPE_INT), Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 2),
                Word(VM_OP_SET, VM_TYPE_INT, VM_TYPE_INT, kLess << 8), Word(VM_OP_POPZ, VM_TYPE_INT)});
    g_DebuggerEvaluating = true;
    g_DebuggerErrorOccurred = false;
    Run(trial, 0);
    g_DebuggerEvaluating = false;
    const bool built = !g_DebuggerErrorOccurred;
    g_DebuggerErrorOccurred = false;
    return built;
}

void BM_InterpreterFib27(benchmark::State& state) {
    if (!OperatorsBuilt()) {
        state.SkipWithError("needs the operators (sub, add, set)");
        return;
    }
    Code main({Word(VM_OP_PUSH_L, VM_TYPE_VARIABLE) | VM_EXTRA_OPERAND_BIT, 100000u,
               Word(VM_OP_CALL, VM_TYPE_INT, 0, 1), static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE),
               Word(VM_OP_RET, VM_TYPE_VARIABLE)});
    if (!Sound(*g_Fib, state) || !Sound(main, state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(Run(main, 27));
    state.counters["fib"] = Run(main, 27);
}
BENCHMARK(BM_InterpreterFib27)->Unit(benchmark::kMillisecond);

void BM_InterpreterLoop1e7(benchmark::State& state) {
    if (!OperatorsBuilt()) {
        state.SkipWithError("needs the operators (add, set)");
        return;
    }
    Code loop(LoopWords());
    if (!Sound(loop, state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(Run(loop, 0));
    state.counters["i"] = Run(loop, 0);
}
BENCHMARK(BM_InterpreterLoop1e7)->Unit(benchmark::kMillisecond);

#ifdef KW_HAVE_LUA54
double RunLua(const char* program) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    double answer = -1;
    if (luaL_dostring(lua, program) == LUA_OK) answer = lua_tonumber(lua, -1);
    lua_close(lua);
    return answer;
}

void BM_LuaFib27(benchmark::State& state) {
    const char* program = "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
                          "return fib(27)";
    for (auto _ : state) benchmark::DoNotOptimize(RunLua(program));
    state.counters["fib"] = RunLua(program);
}
BENCHMARK(BM_LuaFib27)->Unit(benchmark::kMillisecond);

void BM_LuaLoop1e7(benchmark::State& state) {
    const char* program = "local i = 0 while i < 1e7 do i = i + 1 end return i";
    for (auto _ : state) benchmark::DoNotOptimize(RunLua(program));
    state.counters["i"] = RunLua(program);
}
BENCHMARK(BM_LuaLoop1e7)->Unit(benchmark::kMillisecond);
#endif

// A script call and return, which the interpreter has now: 2000 calls of a script that answers
// a constant, per iteration.
void BM_InterpreterScriptCalls(benchmark::State& state) {
    SetUpInterpreter();
    static Code* constant = new Code({Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 7), Word(VM_OP_RET, VM_TYPE_INT)});
    g_JSScriptTableHooks.record = [](int32_t index) -> void* { return index == 0 ? g_Fib : index == 1 ? constant : nullptr; };
    std::vector<uint32_t> words;
    for (int i = 0; i < 2000; ++i) {
        words.push_back(Word(VM_OP_CALL, VM_TYPE_INT, 0, 0));
        words.push_back(static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE + 1));
        words.push_back(Word(VM_OP_POPZ, VM_TYPE_VARIABLE));
    }
    Code calls(words);
    for (auto _ : state) benchmark::DoNotOptimize(Run(calls, 0));
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_InterpreterScriptCalls);

}  // namespace KW_LOCAL
}  // namespace
