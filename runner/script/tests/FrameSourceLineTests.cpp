// The error report's line: the running instruction's entry of the line table, mapped into the
// source text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Builtins.h"
#include "script/Interpreter.h"
#include "script/tests/InterpreterFixture.h"
#include "tools/bytecode/Assembler.h"

namespace {
namespace KW_LOCAL {

int32_t g_SeenLine = 0;
std::string g_SeenText;
bool g_SeenTable = false;

void RecordLine(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    const char* text = nullptr;
    g_SeenTable = VM_FrameSourceLine(g_pVMCurrentFrame, &g_SeenLine, &text);
    g_SeenText = text ? text : "";
    *result = DynValue_Real(0);
}

TEST_F(InterpreterTest, TheRunningInstructionNamesItsSourceLine) {
    Function_FreeAll();
    Function_Add("record_line", RecordLine, 0, 0);
    kwasm::AssemblerNames names;
    names.function = [](const std::string& name) {
        int id = -1;
        return Code_Function_Find(name.c_str(), &id) ? id : -1;
    };
    std::vector<uint32_t> words;
    std::string error;
    ASSERT_TRUE(kwasm::Assemble("push.i.e 1\n"
                                "popz.i\n"
                                "call.i record_line [0]\n"
                                "popz.v\n",
                                names, &words, &error))
        << error;
    // Line 1 starts the code; line 3 (after a directive naming line 2) starts at the call.
    const char* source = "a = 1;\n#line other 2\nrecord_line();\n";
    const uint32_t table[] = {0, 0, 8, 21};
    VMBuffer lines;
    lines.m_pData = reinterpret_cast<const uint8_t*>(table);
    lines.m_Length = sizeof table;
    TestCode code(words.data(), words.size());
    code.code.m_pDebugInfo = &lines;
    code.code.m_pSourceText = source;
    VM_ExecScript(&code.code, nullptr, nullptr, nullptr, Locals(), 0, nullptr, 0, nullptr);
    code.code.m_pDebugInfo = nullptr;
    lines.m_pData = nullptr;
    EXPECT_TRUE(g_SeenTable);
    EXPECT_EQ(g_SeenLine, 2);
    EXPECT_EQ(g_SeenText, "record_line();");

    // Without a line table there is no line.
    TestCode bare(words.data(), words.size());
    VM_ExecScript(&bare.code, nullptr, nullptr, nullptr, Locals(), 0, nullptr, 0, nullptr);
    EXPECT_FALSE(g_SeenTable);
    Function_FreeAll();
}

}  // namespace KW_LOCAL
}  // namespace
