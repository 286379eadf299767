// The dispatch loop's step on an instance's variable through an id a local holds, `e.v = e.v + c`
// or `e.v += c` (or "-"), decoded here once from the words; the element step's run hands it to
// RunInstanceVariableStep (FusedSteps.h).
// Compilers lay the first out as "push.v e" and "conv.v.i" (the id), "push.v" of the variable with
// its scope from the stack, a constant pushed and converted to a variable, "add.v.v" or
// "sub.v.v", the id again and "pop.v.v" of the variable; and the compound store as the id, "dup.i
// 0", the read, the constant and the operator, and "pop.i.v" of the variable above the id.
#include <cstring>

#include "core/DynValue.h"
#include "core/Variables.h"
#include "script/Bytecode.h"
#include "script/FusedSteps.h"

namespace {
namespace KW_LOCAL {

using namespace exec_loop;

// An instance's variable named by the scope on the stack, no array index (bit 31 set, bits 29
// and 30 clear), not a built-in.
bool IsStackScopeVariable(uint32_t ref) {
    return (ref & 0xE0000000u) == 0x80000000u && VariableRef{ref}.Id() >= BUILTIN_VARIABLE_ID_LIMIT;
}

// The same variable in the store as in the read (a store's operand may also drop the
// configurable flag, which a store of a real keeps no trace of).
bool SameVariable(uint32_t store, uint32_t read) { return (store & ~(1u << 28)) == read; }

}  // namespace KW_LOCAL
}  // namespace

namespace exec_loop {

// At pc "push.v" of a whole local (step->localSlot) and "conv.v.i", which the caller has seen.
bool DecodeInstanceVariableStep(const uint8_t* code, int32_t pc, int32_t length, FusedStep* step) {
    using namespace KW_LOCAL;
    constexpr uint32_t kPair = static_cast<uint32_t>(VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE) << 16;
    constexpr uint32_t kPushVariable = static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_VARIABLE << 16;
    constexpr uint32_t kDupId = static_cast<uint32_t>(VM_OP_DUP) << 24 | VM_TYPE_INT << 16;
    constexpr uint32_t kPopVariable = static_cast<uint32_t>(VM_OP_POP) << 24 | kPair;
    constexpr uint32_t kPopAboveId =
        static_cast<uint32_t>(VM_OP_POP) << 24 | static_cast<uint32_t>(VM_TYPE_VARIABLE << 4 | VM_TYPE_INT) << 16;
    constexpr int32_t kIdSize = 12;
    if (pc + kIdSize + 4 > length) return false;
    // The compound store copies the id for the read.
    const bool compound = VM_ReadWord(code, pc + kIdSize) == kDupId;
    const int32_t read = pc + kIdSize + (compound ? 4 : 0);
    if (read + 8 > length || (VM_ReadWord(code, read) & 0xFF0F0000u) != kPushVariable) return false;
    const uint32_t ref = VM_ReadWord(code, read + 4);
    if (!IsStackScopeVariable(ref)) return false;
    const int32_t opAt = ConvertedConstant(code, read + 8, length, &step->constant);
    if (opAt < 0 || opAt + 4 > length) return false;
    const uint32_t op = VM_ReadWord(code, opAt);
    if ((VM_Opcode(op) != VM_OP_ADD && VM_Opcode(op) != VM_OP_SUB) || (op & 0x00FF0E00u) != kPair) return false;
    int32_t store = opAt + 4;
    if (compound) {
        if (store + 8 > length || (VM_ReadWord(code, store) & 0xFFFF0000u) != kPopAboveId) return false;
    } else {
        // The same id again, then the store.
        if (store + kIdSize + 8 > length || std::memcmp(code + store, code + pc, kIdSize) != 0) return false;
        store += kIdSize;
        if ((VM_ReadWord(code, store) & 0xFFFF0000u) != kPopVariable) return false;
    }
    if (!SameVariable(VM_ReadWord(code, store + 4), ref)) return false;
    step->op = kElementStep;
    step->throughId = true;
    step->instance.noRow = kNoSlot;
    step->instance.idSlot = step->localSlot;
    step->instance.variableSlot = static_cast<uint32_t>(VariableRef{ref}.Id() - VARIABLE_ID_BASE);
    step->localSlot = kNoSlot;
    step->elementOp = VM_Opcode(op);
    // What the instructions push at most: the id twice, the variable and the constant.
    step->room = static_cast<ptrdiff_t>(2 * sizeof(DynValue) + 8);
    step->after = store + 8;
    step->target = -1;
    return true;
}

}  // namespace exec_loop
