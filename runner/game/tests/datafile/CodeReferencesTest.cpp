// Code records, the variable and function chains, and the renumbering of old bytecode.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/tests/LoaderFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using loader_test::LoaderTest;

// Assembles bytecode from 32-bit words, lets the loader renumber and patch it, and reads the
// outcome from the loaded copy at the offsets the writer's layout reports. Words stores each value
// low byte first, so an opcode is the fourth byte of its word. A variable or function lists its
// occurrences as instruction offsets within a code entry, and the loader replaces the word after
// each instruction with the resolved id. Names or bytecode that cannot be accepted end the load
// with exit code 1 and a report, unless an exit path is set.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : words)
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return bytes;
}

// Gives Function_Add something to register; the tests look only at the id it receives.
void Builtin(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetReal(result, 1); }

class CodeReferences : public LoaderTest {
protected:
    // Reads the loader's own data, where the patches are made, and not the bytes that the test
    // built.
    uint32_t DataWord(uint32_t at) const {
        uint32_t v;
        std::memcpy(&v, DataFile_Data() + at, 4);
        return v;
    }
};

TEST_F(CodeReferences, Format14OpcodesAreRenumbered) {
    // Old comparisons 0x11 to 0x16 share the new opcode 0x15 and move their kind, the old number
    // minus 0x10, to bits 8-15: 0x13 becomes 0x15 with kind 3. The top three bits of an opcode
    // survive, so 0xE1 becomes 0xE5 just as 0x01 becomes 0x05.
    struct Case {
        uint8_t old;
        uint8_t renumbered;
        int comparisonKind;  // -1: bits 8-15 untouched
    } cases[] = {
        {0x00, 0x00, -1}, {0x01, 0x05, -1}, {0x10, 0x14, -1}, {0x11, 0x15, 0x01}, {0x13, 0x15, 0x03},
        {0x16, 0x15, 0x06}, {0x17, 0x16, -1}, {0x1E, 0x1D, -1}, {0x1F, 0x1F, -1}, {0xE1, 0xE5, -1},
    };
    DataFileWriter w;
    w.Header().formatVersion = 14;
    std::vector<uint32_t> words;
    // Type 0x0F takes no operand, so words with bit 30 set still follow one another.
    for (const Case& c : cases) words.push_back(static_cast<uint32_t>(c.old) << 24 | 0x0FAB00u);
    // An instruction with an operand (bit 30, type 0: 8 bytes) whose operand is not renumbered.
    words.push_back(0x41000000u);
    // Both words belong to the 8-byte operand. Each looks like old opcode 0x13 and would turn into
    // 0x15 if the walk stepped into the operand.
    words.push_back(0x13000000u);
    words.push_back(0x13000000u);
    std::vector<uint8_t> code;
    for (uint32_t v : words)
        for (int k = 0; k < 4; ++k) code.push_back(static_cast<uint8_t>(v >> (8 * k)));
    w.AddCode(CodeEntry{"ksc_Script_a", code, 0, 0, 0, {}});
    DataFileLayout layout;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Build(bytes, nullptr, &layout));
    ASSERT_TRUE(Load(bytes));
    const uint32_t at = layout.bytecodeOffsets[0];
    for (size_t i = 0; i < std::size(cases); ++i) {
        const uint32_t word = DataWord(at + 4 * static_cast<uint32_t>(i));
        EXPECT_EQ(word >> 24, cases[i].renumbered) << i;
        // The words were built with 0xAB in this field, so any row without a comparison kind must
        // still show it.
        EXPECT_EQ((word >> 8) & 0xFF, cases[i].comparisonKind < 0 ? 0xABu : static_cast<uint32_t>(cases[i].comparisonKind))
            << i;
    }
    // Ten one-word instructions come first, so the instruction with the operand lies 40 bytes in.
    const uint32_t operandAt = at + 4 * static_cast<uint32_t>(std::size(cases));
    EXPECT_EQ(DataWord(operandAt) >> 24, 0x45u);
    EXPECT_EQ(DataWord(operandAt + 4), 0x13000000u);
    EXPECT_EQ(DataWord(operandAt + 8), 0x13000000u);
}

TEST_F(CodeReferences, Format15BytecodeIsLeftAsItIs) {
    DataFileWriter w;
    w.AddCode(CodeEntry{"ksc_Script_a", Words({0x13000000u}), 2, 3, 4, {}});
    DataFileLayout layout;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Build(bytes, nullptr, &layout));
    ASSERT_TRUE(Load(bytes));
    // In format 14 this same word would have been renumbered to 0x15.
    EXPECT_EQ(DataWord(layout.bytecodeOffsets[0]), 0x13000000u);
    // A code entry made for the index points at the bytecode with its header numbers.
    CCode code(0, false);
    EXPECT_STREQ(code.m_pName, "ksc_Script_a");
    ASSERT_NE(code.m_pBytecode, nullptr);
    EXPECT_EQ(code.m_pBytecode->m_pData, DataFile_Data() + layout.bytecodeOffsets[0]);
    EXPECT_EQ(code.m_pBytecode->m_Length, 4);
    EXPECT_EQ(code.m_pBytecode->m_Header1, 2);
    EXPECT_EQ(code.m_pBytecode->m_Header2, 3);
    // The header: local count, argument count, and the entry offset (here the code's end).
    EXPECT_EQ(code.m_HeaderLocals, 2);
    EXPECT_EQ(code.m_HeaderArgs, 3);
    EXPECT_EQ(code.m_EntryOffset, 4);
    // Only index 0 exists; an index past the table gives an entry without bytecode.
    CCode outside(5, false);
    EXPECT_EQ(outside.m_pBytecode, nullptr);
}

// An entry offset off the words of the bytecode ends the load naming the record.
TEST_F(CodeReferences, AnEntryOutsideTheBytecodeEndsTheLoad) {
    // The code is 4 bytes long: -4 lies before it, 2 is not on a word and 8 is past the end. An
    // offset of 4, the end itself, is accepted in the format 15 test.
    for (const int32_t entry : {-4, 2, 8}) {
        DataFileWriter w;
        w.AddCode(CodeEntry{"ksc_Script_a", Words({0x13000000u}), 0, 0, entry, {}});
        EXPECT_EQ(LoadExit(Build(w)), 1) << entry;
        ASSERT_FALSE(loader_test::Reports().empty());
        EXPECT_NE(loader_test::Reports().back().message.find("the entry offset " + std::to_string(entry) +
                                                             " of code record 0 lies outside its bytecode"),
                  std::string::npos)
            << loader_test::Reports().back().message;
    }
}

// A debugger string's index is a 4-byte operand for the loader's walk as for the interpreter:
// an operand word that reads as an instruction with an operand of its own is not walked into.
TEST_F(CodeReferences, TheWalkGivesEveryTypeItsOperand) {
    EXPECT_EQ(VM_TypeSize(7), 4);
    // Type 7 in bits 16-19 of the first word makes the second word its operand. Taken as an
    // instruction, the second word would want 8 more bytes, which the block does not have, so the
    // walk succeeds only if it skips that word.
    const std::vector<uint8_t> block = Words({0xC0070000u | (1u << 30), 0x40000000u});
    EXPECT_TRUE(Bytecode_Walk(block.data(), static_cast<uint32_t>(block.size())));
}

// After the walk each record's bytecode goes through the installed check; a refusal is a load
// error naming the entry.
TEST_F(CodeReferences, BytecodeTheCheckRefusesEndsTheLoad) {
    DataFileWriter w;
    CodeEntry sound;
    sound.name = "gml_Script_sound";
    sound.bytecode = Words({0x84000001u});
    w.AddCode(sound);
    CodeEntry broken;
    broken.name = "gml_Script_broken";
    broken.bytecode = Words({0x01000000u});
    w.AddCode(broken);
    g_GameDataHooks.verifyBytecode = [](const uint8_t* code, uint32_t, int32_t, char* error, size_t size) {
        // Byte 3 is the opcode of the first word: 0x84 passes and 0x01 is refused.
        if (code[3] != 0x01) return true;
        std::snprintf(error, size, "unknown opcode");
        return false;
    };
    EXPECT_EQ(LoadExit(Build(w)), 1);
    ASSERT_FALSE(loader_test::Reports().empty());
    EXPECT_NE(loader_test::Reports().back().message.find("the bytecode of gml_Script_broken is not sound: unknown opcode"),
              std::string::npos)
        << loader_test::Reports().back().message;
    // The hook is global and would otherwise go on checking the bytecode of later loads.
    g_GameDataHooks.verifyBytecode = nullptr;
}

TEST_F(CodeReferences, VariableChainsArePatched) {
    struct Case {
        uint8_t format;
        uint32_t keptBits;
    } cases[] = {{15, 0xF0000000u}, {14, 0xF0000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        DataFileWriter w;
        w.Header().formatVersion = c.format;
        // Instructions with a 4-byte operand at 0 and 8; the operands (link words) carry top bits.
        const int32_t code = w.AddCode(CodeEntry{"ksc_Script_a", Words({0x40050000u, 0xA0000000u, 0x40050000u, 0x50000000u}), 0, 0, 0, {}});
        // The offsets 0 and 8 name the instructions; the words that get patched are the operands
        // at 4 and 12.
        w.AddVariable(VariableRef{"hp", kScopeInstance, 3, {{static_cast<uint32_t>(code), 0}, {static_cast<uint32_t>(code), 8}}});
        w.AddVariable(VariableRef{"score", kScopeGlobal, 0, {}});
        DataFileLayout layout;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(w.Build(bytes, nullptr, &layout));
        ASSERT_TRUE(Load(bytes));
        const uint32_t at = layout.bytecodeOffsets[0];
        // Above format 14 the id comes from the index stored in the file, here 3. Format 14 has
        // the id looked up by name.
        const int32_t id = c.format > 14 ? VARIABLE_ID_BASE + 3 : VariableName_FindUser("hp");
        EXPECT_EQ(DataWord(at + 4) & 0x0FFFFFFFu, static_cast<uint32_t>(id));
        EXPECT_EQ(DataWord(at + 12) & 0x0FFFFFFFu, static_cast<uint32_t>(id));
        // Only the low 28 bits take the id, and the top three bits stay. 0xA0000000 comes through
        // whole, while 0x50000000 shows as 0x40000000 below because bit 28 is outside the compared
        // mask.
        EXPECT_EQ(DataWord(at + 4) & 0xE0000000u, 0xA0000000u & c.keptBits);
        EXPECT_EQ(DataWord(at + 12) & 0xE0000000u, 0x40000000u);
        if (c.format > 14) {
            EXPECT_EQ(Code_Variable_FindInstance("hp"), 3);
            EXPECT_EQ(Code_Variable_FindGlobal("score"), 0);
            // The highest instance index is 3, which makes 4 variables counting from 0.
            EXPECT_NE(Log().find("got 4 instance variables\n"), std::string::npos) << Log();
        }
        // Both formats use the same names, so the second row must not find what the first one
        // registered.
        ResetRunTime();
    }
}

TEST_F(CodeReferences, UnknownBuiltInVariableEndsTheLoad) {
    DataFileWriter w;
    const int32_t code = w.AddCode(CodeEntry{"ksc_Script_a", Words({0, 0}), 0, 0, 0, {}});
    // This id has the name looked up among the built-in variables, where it is not found; an
    // ordinary instance variable would simply be accepted.
    w.AddVariable(VariableRef{"no_such_builtin", kScopeInstance, kVariableIdBuiltin, {{static_cast<uint32_t>(code), 0}}});
    EXPECT_EQ(LoadExit(Build(w)), 1);
    ASSERT_FALSE(loader_test::Reports().empty());
    EXPECT_EQ(loader_test::Reports().back().message, "Error on load\nUnable to find variable no_such_builtin\n");
    EXPECT_TRUE(loader_test::Reports().back().fatal);
}

TEST_F(CodeReferences, FunctionChainsArePatchedWithTheFunctionId) {
    // Registered before the load, because the loader resolves function names while it reads the
    // file.
    Function_Add("kw_loader_builtin", Builtin, 1, 0);
    int builtin = -1;
    ASSERT_TRUE(Code_Function_Find("kw_loader_builtin", &builtin));
    DataFileWriter w;
    // Six words make three pairs of instruction and link word, at 0, 8 and 16. The built-in takes
    // the first and last and the script the middle one, so the two chains interleave and a mix-up
    // would show.
    const int32_t code = w.AddCode(CodeEntry{"ksc_Script_a", Words({0, 0, 0, 0, 0, 0}), 0, 0, 0, {"a", "b"}});
    w.AddScript(Script{"scr_target", code});
    w.AddFunction(FunctionRef{"kw_loader_builtin", {{static_cast<uint32_t>(code), 0}, {static_cast<uint32_t>(code), 16}}});
    w.AddFunction(FunctionRef{"scr_target", {{static_cast<uint32_t>(code), 8}}});
    DataFileLayout layout;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Build(bytes, nullptr, &layout));
    ASSERT_TRUE(Load(bytes));
    const uint32_t at = layout.bytecodeOffsets[0];
    EXPECT_EQ(DataWord(at + 4), static_cast<uint32_t>(builtin));
    EXPECT_EQ(DataWord(at + 20), static_cast<uint32_t>(builtin));
    // A script's id is the base plus its index, and scr_target is script 0.
    EXPECT_EQ(DataWord(at + 12), static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE + 0));
    // The local-variable tables that follow the records.
    EXPECT_STREQ(Code_Variable_NameOf("ksc_Script_a", -7, VARIABLE_ID_BASE + 1), "b");
}

TEST_F(CodeReferences, UnresolvedFunctionEndsTheProcess) {
    DataFileWriter w;
    const int32_t code = w.AddCode(CodeEntry{"ksc_Script_a", Words({0, 0}), 0, 0, 0, {}});
    w.AddFunction(FunctionRef{"no_such_function", {{static_cast<uint32_t>(code), 0}}});
    // No exit path is set here, so the process ends with code 1.
    EXPECT_EQ(LoadExit(Build(w)), 1);
    ASSERT_FALSE(loader_test::Reports().empty());
    EXPECT_EQ(loader_test::Reports().back().message, "Error on load\nUnable to find function no_such_function\n");
    EXPECT_TRUE(loader_test::Reports().back().fatal);
}

TEST_F(CodeReferences, UnresolvedFunctionWithAnExitPathEndsTheGameAndPatchesOn) {
    // With this set, the same unresolved name no longer stops the load.
    g_GameExitPathSet = true;
    DataFileWriter w;
    const int32_t code = w.AddCode(CodeEntry{"ksc_Script_a", Words({0, 0}), 0, 0, 0, {}});
    w.AddFunction(FunctionRef{"no_such_function", {{static_cast<uint32_t>(code), 0}}});
    DataFileLayout layout;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Build(bytes, nullptr, &layout));
    EXPECT_TRUE(Load(bytes));
    // The same code that Command_GameEnd leaves, so the game is asked to end although the load
    // succeeded.
    EXPECT_EQ(RoomChangeCode, -100);
    // The unresolved function is patched in as id -1, which fills all 32 bits of the word.
    EXPECT_EQ(DataWord(layout.bytecodeOffsets[0] + 4), 0xFFFFFFFFu);
}

}  // namespace KW_LOCAL
}  // namespace
