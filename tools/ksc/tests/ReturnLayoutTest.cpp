// KscReturnLayout: the compiler leaves nothing on the stack beneath a "ret" or an "exit", however
// deep inside blocks that keep values there (a switch's value, a repeat's counter, a with
// block's record) the return stands: a level's end does not look at what lies beneath its
// result. Each shape is compiled, assembled and followed path by path with the bytecode check's
// analysis.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/Bytecode.h"
#include "script/CodeAnalysis.h"
#include "tools/bytecode/Assembler.h"
#include "tools/ksc/Ksc.h"

namespace {
namespace KW_LOCAL {

// Ids given to names in the order they are first met, from `base`.
std::function<int32_t(const std::string&)> Numbering(int32_t base) {
    auto ids = std::make_shared<std::map<std::string, int32_t>>();
    return [ids, base](const std::string& name) {
        return ids->emplace(name, base + static_cast<int32_t>(ids->size())).first->second;
    };
}

TEST(KscReturnLayout, NothingLiesBeneathARetOrAnExit) {
    const char* const shapes[] = {
        "switch (k) { case 1: return 5 }",
        "repeat (3) { return 5 }",
        "switch (k) { default: repeat (2) { switch (j) { case 0: return 1; case 2: exit } } }",
        "with (all) { switch (k) { case 1: return 2 } }",
        "switch (k) { case 1: try { return 1 } finally { f() } }",
        "switch (k) { case 1: try { f() } catch (e) { repeat (2) return e } }",
        "for (i = 0; i < 3; i++) { switch (i) { case 1: exit; case 2: return i } }",
        "while (true) { repeat (2) { if k return k } }",
    };
    for (const char* shape : shapes) {
        ksc::Compiled compiled;
        std::string error;
        ASSERT_TRUE(ksc::Compile(shape, ksc::Names{}, &compiled, &error)) << shape << ": " << error;
        kwasm::AssemblerNames names;
        names.function = Numbering(0);
        names.variable = Numbering(100000);
        names.string = Numbering(0);
        const int32_t tryHook = names.function("@@try_hook@@");
        std::vector<uint32_t> words;
        ASSERT_TRUE(kwasm::Assemble(compiled.assembly, names, &words, &error)) << shape << ": " << error;
        const auto* code = reinterpret_cast<const uint8_t*>(words.data());
        const auto length = static_cast<int32_t>(words.size() * 4);
        VMCodeAnalysis analysis;
        ASSERT_TRUE(analysis.Build(code, length, 0, nullptr, tryHook, &error)) << shape << ": " << error;
        int32_t leaving = 0;
        for (int32_t pc = 0; pc < length; pc += 4) {
            if (!analysis.Reached(pc)) continue;
            const uint8_t opcode = VM_Opcode(VM_ReadWord(code, pc));
            // A "ret" takes its value first; an "exit" takes nothing.
            if (opcode == VM_OP_RET) {
                ++leaving;
                EXPECT_EQ(analysis.Node(analysis.BaseAt(pc)).depth, 0) << shape << ": the ret at " << pc;
            } else if (opcode == VM_OP_EXIT) {
                ++leaving;
                EXPECT_EQ(analysis.Node(analysis.ShapeAt(pc)).depth, 0) << shape << ": the exit at " << pc;
            }
        }
        EXPECT_GT(leaving, 0) << shape;
    }
}

}  // namespace KW_LOCAL
}  // namespace
