// What the disassembler's and the assembler's tests share: instruction words put together from
// their fields, and a world of names for the operands to show: data-file string 0 is "hello"
// and instance variable 1 is "speedy".
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/Variables.h"
#include "script/StringConstants.h"

namespace bytecode_test {

inline uint32_t Word(uint8_t opcode, uint8_t first, uint8_t second = 0, uint16_t immediate = 0) {
    return static_cast<uint32_t>(opcode) << 24 | static_cast<uint32_t>(second & 0x0F) << 20 |
           static_cast<uint32_t>(first & 0x0F) << 16 | immediate;
}

inline const char* StringOfDataFile(int32_t index) { return index == 0 ? "hello" : nullptr; }

class BytecodeNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedStrings_ = g_StringConstantHooks;
        g_StringConstantHooks.dataFileString = StringOfDataFile;
        savedDeclared_ = g_VariablesDeclared;
        g_VariablesDeclared = true;
        Code_Variable_Init(0, 2);
        Code_Variable_Add("speedy", VARIABLE_SCOPE_INSTANCE, 1);
    }
    void TearDown() override {
        g_StringConstantHooks = savedStrings_;
        g_VariablesDeclared = savedDeclared_;
        Code_Variable_FreeAll();
    }

    StringConstantHooks savedStrings_;
    bool savedDeclared_ = false;
};

}  // namespace bytecode_test
