// The check of bytecode at load: each rule refuses a block that breaks it, and sound blocks
// (branches that meet, code no path reaches, handlers found from their try hooks, with blocks)
// pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/Bytecode.h"
#include "script/CodeAnalysis.h"
#include "script/Verifier.h"

namespace {
namespace KW_LOCAL {

uint32_t Encode(uint8_t opcode, uint8_t first, uint8_t second = 0, uint16_t low = 0) {
    return static_cast<uint32_t>(opcode) << 24 | static_cast<uint32_t>(second) << 20 |
           static_cast<uint32_t>(first) << 16 | low;
}
uint32_t Branch(uint8_t opcode, int32_t words) { return static_cast<uint32_t>(opcode) << 24 | (words & 0x7FFFFF); }

const uint32_t kPushI = Encode(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE);
const uint32_t kExit = Encode(VM_OP_EXIT, 0);
const uint32_t kPopzV = Encode(VM_OP_POPZ, VM_TYPE_VARIABLE);
const uint32_t kPushL = Encode(VM_OP_PUSH_L, VM_TYPE_VARIABLE) | VM_EXTRA_OPERAND_BIT;
const uint32_t kCall = Encode(VM_OP_CALL, VM_TYPE_INT);
const uint32_t kPopzI = Encode(VM_OP_POPZ, VM_TYPE_INT);
// A popenv whose type byte is 0xF0: a break out of the block.
const uint32_t kLeaveEarly = Encode(VM_OP_POPENV, 0, 0xF);
const uint32_t kRetV = Encode(VM_OP_RET, VM_TYPE_VARIABLE);
const uint32_t kPushD = Encode(VM_OP_PUSH, VM_TYPE_DOUBLE) | VM_EXTRA_OPERAND_BIT;
const uint32_t kConvIV = Encode(VM_OP_CONV, VM_TYPE_INT, VM_TYPE_VARIABLE);
// Function 1 is the try hook: its catch and finally targets are pushed as constants.
constexpr uint32_t kTryHook = 1;
std::vector<uint32_t> Hook(int16_t catchAt, int16_t finallyAt) {
    return {Encode(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, static_cast<uint16_t>(finallyAt)), kConvIV,
            Encode(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, static_cast<uint16_t>(catchAt)), kConvIV, kCall | 2, kTryHook,
            kPopzV};
}
std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Case {
    const char* name;
    std::vector<uint32_t> words;
    const char* error;  // "" when the block is sound
    int32_t entry = 0;
};

TEST(Verifier, EachRuleRefusesTheBlockThatBreaksIt) {
    VMVerifyTables tables;
    tables.stringCount = 2;
    tables.functionCount = 2;
    tables.scriptCount = 1;
    tables.builtinVariableCount = 1;
    tables.tryHookFunction = kTryHook;
    const Case cases[] = {
        {"empty code", {}, ""},
        {"a push and its pop", {kPushI, Encode(VM_OP_POPZ, VM_TYPE_INT)}, ""},
        {"branches meet at one depth", {kPushI, Branch(VM_OP_BF, 3), kPushI, Encode(VM_OP_POPZ, VM_TYPE_INT), kExit}, ""},
        {"a branch to the code's end", {Branch(VM_OP_B, 1)}, ""},
        {"a handler no path reaches starts with the thrown value", {kExit, kPopzV, kExit}, ""},
        {"calls of a built-in, a script and script_execute",
         {kPushL, 100000, kCall | 1, 0, kCall | 1, 100000, kCall | 1, 499999, kPopzV}, ""},
        // pushenv's offset leads to its popenv, popenv's back to the body.
        {"a with block", {kPushI, Branch(VM_OP_PUSHENV, 3), kPushI, kPopzI, Branch(VM_OP_POPENV, -2), kExit}, ""},
        {"nested with blocks, the inner one left early",
         {kPushI, Branch(VM_OP_PUSHENV, 8), kPushI, Branch(VM_OP_PUSHENV, 5), kPushI, Branch(VM_OP_BF, 3), kLeaveEarly,
          Branch(VM_OP_B, 2), Branch(VM_OP_POPENV, -4), Branch(VM_OP_POPENV, -7), kExit},
         ""},
        {"a string and a built-in variable in their tables",
         {Encode(VM_OP_PUSH, VM_TYPE_STRING) | VM_EXTRA_OPERAND_BIT, 1, Encode(VM_OP_POPZ, VM_TYPE_STRING),
          Encode(VM_OP_PUSH_B, VM_TYPE_VARIABLE) | VM_EXTRA_OPERAND_BIT, 0, kPopzV}, ""},

        // An opcode byte without a name runs the handler of its low five bits (here push.l).
        {"an unknown opcode of push.l's handler", {0x41050000u, 100000, kPopzV}, ""},
        {"an unknown opcode whose handler reads past the end", {0x01000000u}, "the operand runs past"},
        {"a type without an entry pops nothing", {Encode(VM_OP_POPZ, 9)}, ""},
        // Bit 30 with a type of 8 to 15: no operand follows.
        {"bit 30 without an operand", {Encode(VM_OP_PUSH, 9) | VM_EXTRA_OPERAND_BIT, kExit}, ""},
        {"a string push whose index lies past the end", {Encode(VM_OP_PUSHV, VM_TYPE_STRING)}, "the operand runs past"},
        // The interpreter stops these with an error of its own.
        {"a negative argument count", {kCall | 0xFFFF, 0}, ""},
        {"script_execute without the script", {kCall, 499999}, ""},
        // Code no path reaches is decoded only.
        {"code after ret", {kPushL, 100000, kRetV, Branch(VM_OP_B, 2), kPopzV, kExit}, ""},
        {"code after exit that takes more than there is", {kExit, kPopzV, kPopzV}, ""},
        {"an if whose then-branch returns",
         {kPushI, Branch(VM_OP_BF, 4), kPushL, 100000, kRetV, Branch(VM_OP_B, 1), kExit}, ""},
        {"a value read where two reals lie", {kPushD, 0, 0, kPushD, 0, 0, kPopzV}, "takes a value where no value lies"},
        {"a string read where an integer lies", {kPushI, Encode(VM_OP_POPZ, VM_TYPE_STRING)},
         "takes a string where no string lies"},
        {"paths that disagree on an entry leave plain bytes",
         {kPushI, Branch(VM_OP_BF, 4), kPushL, 100000, Branch(VM_OP_B, 7), kPushD, 0, 0, kPushD, 0, 0, kPopzV},
         "offset 44: takes a value where no value lies"},
        {"a breakpoint word with an operand", {Encode(VM_OP_BREAK, VM_TYPE_INT) | VM_EXTRA_OPERAND_BIT, 0},
         "a breakpoint word with an operand"},
        // The handler of a try inside a switch starts above the switch value.
        {"a catch above a switch value",
         Join({{kPushL, 100000}, Hook(52, -1), {kPushL, 100000, kPopzV}, {Encode(VM_OP_B, 0, 0, 2)},
               {kPopzV, kPopzV, kExit}}),
         ""},
        {"a catch that takes more than the try left",
         Join({{kPushL, 100000}, Hook(52, -1), {kPushL, 100000, kPopzV}, {Encode(VM_OP_B, 0, 0, 4)},
               {kPopzV, kPopzV, kPopzV, kExit}}),
         "offset 60: takes 16 bytes from a stack of 0"},
        // A finally-only try: a throw enters at the thrown value's "popz", falling through enters
        // past it.
        {"a finally block entered both ways",
         Join({Hook(-1, 44), {kPushL, 100000, kPopzV}, {Encode(VM_OP_B, 0, 0, 2)}, {kPopzV, kExit}}), ""},
        {"a finally block fallen into at the thrown value's depth",
         Join({Hook(-1, 40), {kPushL, 100000, kPopzV}, {kPopzV, kExit}}), "takes 16 bytes from a stack of 0"},
        // Targets that are not constants are found when a throw goes to them.
        {"a try whose targets are variables", Join({{kPushL, 100000, kPushL, 100000, kCall | 2, kTryHook, kPopzV},
                                                    {kExit, kPopzV, kPopzV}}), ""},

        {"an operand past the end", {Encode(VM_OP_PUSH, VM_TYPE_DOUBLE) | VM_EXTRA_OPERAND_BIT, 0}, "runs past"},
        {"a branch into an operand", {kPushL, 100000, kPopzV, Branch(VM_OP_B, -2)}, "not on an instruction"},
        {"a branch outside the code", {Branch(VM_OP_B, 2)}, "lands at 8"},
        {"function -1", {kCall, 0xFFFFFFFFu}, "a call of function -1"},
        {"a function past the table", {kCall, 5}, "function 5 is not in the function table"},
        {"a script past the table", {kCall, 100001}, "script 1 is not in the script table"},
        {"a string past the table", {Encode(VM_OP_PUSH, VM_TYPE_STRING) | VM_EXTRA_OPERAND_BIT, 2}, "string 2"},
        {"a built-in variable past the table", {Encode(VM_OP_PUSH_B, VM_TYPE_VARIABLE) | VM_EXTRA_OPERAND_BIT, 7},
         "variable 7 is not in its table"},
        // The id of an argument of an enclosing call tells where the argument lies (one
        // environment out, argument 1), not a variable of a table.
        {"an argument of an enclosing call",
         {Encode(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, static_cast<uint16_t>(-13)) | VM_EXTRA_OPERAND_BIT, 0xA0000101u, kRetV},
         ""},
        {"paths meet at two depths", {kPushI, Branch(VM_OP_BF, 2), kPushI, kExit}, "paths meet with stack depths"},
        {"a pop below the start", {kPopzV}, "takes 16 bytes from a stack of 0"},
        {"a call's arguments below the start", {kPushL, 100000, kCall | 2, 0}, "takes 16 bytes from a stack of 0"},
        {"a dup past the margin", {kPushL, 100000, Encode(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 100)}, "passes the stack's margin"},
        {"the end of a with block without its start", {Branch(VM_OP_POPENV, 0)}, "without its record"},
        {"a body that takes the with block's record", {kPushI, Branch(VM_OP_PUSHENV, 2), kPopzI, Branch(VM_OP_POPENV, -1)},
         "takes 4 bytes from a with block's record"},
        {"the end of a with block under a value", {kPushI, Branch(VM_OP_PUSHENV, 2), kPushI, Branch(VM_OP_POPENV, -1)},
         "the end of a with block with 4 bytes above its record"},
        {"a branch out of a with block past its end",
         {kPushI, Branch(VM_OP_PUSHENV, 2), Branch(VM_OP_B, 2), Branch(VM_OP_POPENV, -1), kPushL, 100000, kRetV},
         "paths meet with stack depths"},
        // A run ending without "ret" takes the 16 bytes on top as its result.
        {"exit with a value on top", {kPushL, 100000, kExit}, ""},
        {"exit with two reals on top", {kPushD, 0, 0, kPushD, 0, 0, kExit}, "the run ends with 16 bytes on top"},
        {"exit inside a with block", {kPushI, Branch(VM_OP_PUSHENV, 2), kExit, Branch(VM_OP_POPENV, -1)},
         "the run ends with 16 bytes on top"},
        {"the code's end after two reals", {kPushD, 0, 0, kPushD, 0, 0}, "the run ends with 16 bytes on top"},
        {"a ret of no entry after two reals", {kPushD, 0, 0, kPushD, 0, 0, Encode(VM_OP_RET, 9)},
         "the run ends with 16 bytes on top"},
        {"a ret of the immediate type after two reals", {kPushD, 0, 0, kPushD, 0, 0, Encode(VM_OP_RET, VM_TYPE_IMMEDIATE)},
         ""},
        {"paths start at the entry", {kPopzV, kPushI, Encode(VM_OP_POPZ, VM_TYPE_INT)}, "", 4},
        {"an entry at the code's end", {kExit}, "", 4},
        {"an entry inside an instruction", {kPushL, 100000, kExit}, "the entry is no instruction's start", 4},
        {"an entry past the code", {kExit}, "the entry is no instruction's start", 8},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool sound = VM_VerifyBytecode(reinterpret_cast<const uint8_t*>(c.words.data()),
                                             static_cast<int32_t>(c.words.size() * 4), tables, &error, c.entry);
        EXPECT_EQ(sound, *c.error == 0) << c.name << ": " << error;
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        }
    }
}

// A debugger watch pushes its own strings; other code has no such table.
TEST(Verifier, DebuggerStringsMustNameAStringOfTheWatchsTable) {
    const uint32_t push = Encode(VM_OP_PUSH, VM_TYPE_DEBUG_STRING) | VM_EXTRA_OPERAND_BIT;
    const struct {
        int32_t watchStrings;
        uint32_t index;
        const char* error;
    } cases[] = {{-1, 0, "a debugger string has no table here"},
                 {2, 1, ""},
                 {2, 2, "debugger string 2 is not in the watch's table"},
                 {2, 0xFFFFFFFFu, "debugger string -1 is not in the watch's table"},
                 {0, 0, "debugger string 0"}};
    for (const auto& c : cases) {
        VMVerifyTables tables;
        tables.watchStringCount = c.watchStrings;
        const std::vector<uint32_t> words = {push, c.index, Encode(VM_OP_POPZ, VM_TYPE_STRING)};
        std::string error;
        const bool sound = VM_VerifyBytecode(reinterpret_cast<const uint8_t*>(words.data()),
                                             static_cast<int32_t>(words.size() * 4), tables, &error);
        EXPECT_EQ(sound, *c.error == 0) << c.watchStrings << " " << c.index << ": " << error;
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

// Sound code may still read a value or a string as plain bytes, or let paths meet with a value
// where another path has plain bytes: the reference it held is then lost by the code's own
// doing, and the analysis says so (the bytecode fuzz target looks for leaks only in code that
// keeps its values whole).
TEST(Verifier, TheAnalysisTellsCodeThatLosesAValuesReference) {
    const uint32_t kPopzD = Encode(VM_OP_POPZ, VM_TYPE_DOUBLE);
    const uint32_t kDupV = Encode(VM_OP_DUP, VM_TYPE_VARIABLE);
    const struct {
        const char* name;
        std::vector<uint32_t> words;
        bool whole;
    } cases[] = {
        {"a value pushed and popped", {kPushL, 100000, kPopzV}, true},
        {"a value copied and both popped", {kPushL, 100000, kDupV, kPopzV, kPopzV}, true},
        {"a value popped as a real", {kPushL, 100000, kPopzD, kPopzD}, false},
        {"a value returned as an integer", {kPushL, 100000, Encode(VM_OP_RET, VM_TYPE_INT)}, false},
        // One path leaves a value where the other leaves two reals; both go as reals.
        {"paths meet with a value and plain bytes",
         {kPushI, Branch(VM_OP_BF, 4), kPushL, 100000, Branch(VM_OP_B, 7), kPushD, 0, 0, kPushD, 0, 0, kPopzD, kPopzD},
         false},
    };
    for (const auto& c : cases) {
        VMCodeAnalysis analysis;
        std::string error;
        ASSERT_TRUE(analysis.Build(reinterpret_cast<const uint8_t*>(c.words.data()),
                                   static_cast<int32_t>(c.words.size() * 4), 0, nullptr, -1, &error))
            << c.name << ": " << error;
        EXPECT_EQ(analysis.KeepsValuesWhole(), c.whole) << c.name;
    }
}

}  // namespace KW_LOCAL
}  // namespace
