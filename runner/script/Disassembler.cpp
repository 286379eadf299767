/*
 * Prints bytecode as a listing, one line per instruction: offset, raw bytes, mnemonic with type
 * suffixes, then the operand or branch target. VM_DisassembleCode walks a buffer by feeding each
 * returned offset into the next call. Each line is put together in a fixed-size Line before it
 * goes to the console, and AppendOperand decodes the extra operand by the instruction's first
 * type, showing names instead of numbers where a lookup finds them.
 */
#include "script/Disassembler.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/Console.h"
#include "core/Variables.h"
#include "script/Bytecode.h"
#include "script/StringConstants.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t MNEMONIC_COLUMN = 36;
constexpr int32_t OPERAND_COLUMN = 46;
constexpr int32_t FUNCTION_ID_LIMIT = 100000;
// Flags carried in the variable operand above its id, which takes the low 28 bits.
constexpr uint32_t VARIABLE_NAMED_BIT = 1u << 29;
constexpr uint32_t VARIABLE_INSTANCE_SCOPE_BIT = 1u << 30;

// One line being put together; appends are cut at the capacity.
struct Line {
    char text[512];
    size_t length = 0;

    void Append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (length >= sizeof(text) - 1) return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(text + length, sizeof(text) - length, format, args);
        va_end(args);
        // vsnprintf returns the length the whole text would have had, so the sum is capped. At
        // length 500, a piece of 30 characters writes 11 and leaves length at 511, with the
        // terminator in the last byte.
        if (n > 0) length = std::min(length + static_cast<size_t>(n), sizeof(text) - 1);
    }
    // The count comes from the caller rather than from length, so padding can follow a width other
    // than the one printed.
    void PadTo(int32_t column, int32_t count) {
        for (; count < column; ++count) Append(" ");
    }
};

template <typename T>
T Operand(const uint8_t* bytes) {
    // Copied rather than read through a cast pointer, because an operand sits 4 bytes after its
    // instruction word and may not be aligned for an 8-byte type.
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

const char* OrNull(const char* text) { return text ? text : "<null>"; }

void AppendVariable(Line* line, const char* codeName, uint32_t word, uint32_t operand) {
    if ((operand & VARIABLE_NAMED_BIT) == 0) {
        line->Append("$unknown$");
        return;
    }
    const int32_t id = static_cast<int32_t>(operand & 0x0FFFFFFF);
    int32_t scope = VM_Immediate(word);
    // With the bit set, an immediate of 5 asks for scope 100005.
    if (operand & VARIABLE_INSTANCE_SCOPE_BIT) scope += 100000;
    // Built-in ids outside the table name nothing.
    const bool builtIn = id < 100000;
    const char* name = builtIn && id >= Variable_BuiltIn_Count() ? nullptr : Code_Variable_GetName(codeName, scope, id);
    line->Append("$%s$", name ? name : "unknown");
}

void AppendOperand(Line* line, const char* codeName, uint32_t word, const uint8_t* operand) {
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE: line->Append("%f", Operand<double>(operand)); break;
    case VM_TYPE_FLOAT: line->Append("%f", static_cast<double>(Operand<float>(operand))); break;
    case VM_TYPE_INT: {
        const int32_t value = Operand<int32_t>(operand);
        // Only the operand of a call is tried as a function id; without an entry the plain number
        // is printed.
        const BuiltinFunctionEntry* entry =
            VM_Opcode(word) == VM_OP_CALL && value < FUNCTION_ID_LIMIT ? Function_GetEntry(value) : nullptr;
        if (entry) line->Append("%s", entry->name);
        else line->Append("%d", value);
        break;
    }
    case VM_TYPE_LONG: line->Append("%lld", static_cast<long long>(Operand<int64_t>(operand))); break;
    // Exactly 1 prints as true, any other value as false.
    case VM_TYPE_BOOL: line->Append("%s", Operand<int32_t>(operand) == 1 ? "true" : "false"); break;
    case VM_TYPE_VARIABLE: AppendVariable(line, codeName, word, Operand<uint32_t>(operand)); break;
    case VM_TYPE_STRING: line->Append("\"%s\"", OrNull(VM_DataFileString(Operand<int32_t>(operand)))); break;
    case VM_TYPE_DEBUG_STRING: line->Append("\"%s\"", OrNull(VM_WatchString(Operand<int32_t>(operand)))); break;
    case VM_TYPE_IMMEDIATE: line->Append("%d", VM_Immediate(word)); break;
    default: break;
    }
}

}  // namespace KW_LOCAL
}  // namespace

int32_t VM_DisassembleInstruction(const char* codeName, const uint8_t* bytes, int32_t length, int32_t offset,
                                  tagIConsole* console) {
    using namespace KW_LOCAL;
    // Returning length for a cut-off instruction ends the caller's walk: at offset 8 of 10 bytes
    // nothing is printed and 10 comes back.
    if (!bytes || offset < 0 || length - offset < 4) return length;
    const uint32_t word = VM_ReadWord(bytes, offset);
    const int32_t size = VM_InstructionSize(word);
    // The word alone tells the full size, so this check must come before the operand bytes are
    // read.
    if (length - offset < size) return length;

    Line line;
    line.Append("%08x : ", static_cast<uint32_t>(offset));
    for (int32_t i = 0; i < size; ++i) line.Append("%02x", bytes[offset + i]);
    // The offset and its separator take 11 characters and each byte two more, so a 4-byte
    // instruction ends at 19 and is padded to 36.
    line.PadTo(MNEMONIC_COLUMN, static_cast<int32_t>(line.length));

    // The column count follows the suffix rule (2 per suffix), not what the suffixes print.
    const uint8_t opcode = VM_Opcode(word);
    const char* mnemonic = VM_OpcodeName(opcode);
    line.Append("%s", mnemonic);
    int32_t column = std::max(MNEMONIC_COLUMN, 11 + 2 * size) + static_cast<int32_t>(std::strlen(mnemonic));
    // Bit 0x20 of the opcode means no suffix; without it, bit 0x80 means one type and its absence
    // two. A 4-letter mnemonic with two suffixes counts as 36 + 4 + 4 = 44, so two spaces follow.
    if ((opcode & 0xA0) == 0x80) {
        line.Append("%s", VM_DataTypeSuffix(VM_FirstType(word)));
        column += 2;
    } else if ((opcode & 0xA0) == 0) {
        line.Append("%s%s", VM_DataTypeSuffix(VM_FirstType(word)), VM_DataTypeSuffix(VM_SecondType(word)));
        column += 4;
    }
    line.PadTo(OPERAND_COLUMN, column);

    if (VM_HasExtraOperand(word)) {
        AppendOperand(&line, codeName, word, bytes + offset + 4);
    } else if (VM_IsBranchForm(word)) {
        // Branch offsets count 4-byte words from the branch itself: -3 at offset 0x20 prints
        // 0x00000014.
        line.Append("0x%08x", static_cast<uint32_t>(offset + 4 * VM_BranchOffset(word)));
    }
    // The text goes through "%s" because string operands may contain percent signs.
    console->Output("%s\n", line.text);
    return offset + size;
}

void VM_DisassembleCode(const char* codeName, const VMBuffer* code, tagIConsole* console) {
    if (!code || !code->m_pData) return;
    for (int32_t offset = 0; offset < code->m_Length;)
        offset = VM_DisassembleInstruction(codeName, code->m_pData, code->m_Length, offset, console);
}
