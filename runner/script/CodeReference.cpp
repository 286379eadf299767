#include "script/CodeReference.h"

#include "core/Code.h"

namespace {
namespace KW_LOCAL {

// Code objects made for one code index (the table's entry, each event's own) share the data
// file's bytecode; the first one with bytecode answers for the index.
const CCode* CodeWithBytecode(int32_t index) {
    for (const CCode* code = Code_ListHead(); code; code = code->m_pNext)
        if (code->m_Index == index && code->m_pBytecode && code->m_pBytecode->m_pData) return code;
    return nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

uint64_t VM_CodeReference(const CCode* code) {
    if (!code || code->m_Index < 0) return 0;
    return (static_cast<uint64_t>(code->m_Index) + 1) << 32;
}

const VMBuffer* VM_BytecodeOf(uint64_t position) {
    const uint64_t block = position >> 32;
    if (block == 0 || block - 1 > INT32_MAX) return nullptr;
    const CCode* code = KW_LOCAL::CodeWithBytecode(static_cast<int32_t>(block - 1));
    return code ? code->m_pBytecode : nullptr;
}

uint8_t* VM_InstructionAt(uint64_t position) {
    const uint64_t offset = position & 0xFFFFFFFFu;
    if ((offset & 3) != 0) return nullptr;
    const VMBuffer* bytes = VM_BytecodeOf(position);
    if (!bytes) return nullptr;
    if (bytes->m_Length < 4 || offset > static_cast<uint64_t>(bytes->m_Length) - 4) return nullptr;
    // The bytecode lies in the runner's own copy of the data, which the loader patches too.
    return const_cast<uint8_t*>(bytes->m_pData) + offset;
}

uint64_t VM_CodeReferenceOfBytecode(const VMBuffer* bytecode) {
    if (!bytecode) return 0;
    for (const CCode* code = Code_ListHead(); code; code = code->m_pNext)
        if (code->m_pBytecode == bytecode) return VM_CodeReference(code);
    return 0;
}
