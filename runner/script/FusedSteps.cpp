// Decoding of the dispatch loop's fused steps from a block's words.
#include "script/FusedSteps.h"

#include <algorithm>
#include <cstring>

#include "core/Variables.h"
#include "script/Bytecode.h"
#include "script/QuickState.h"

namespace {
namespace KW_LOCAL {

using namespace exec_loop;

// The element step at pc, where "push.v" of the local i (its slot in step->localSlot) and
// "conv.v.i" start an index; false when the words make none.
bool DecodeElementStep(const uint8_t* code, int32_t pc, int32_t length, FusedStep* step) {
    ElementStep* element = &step->element;
    constexpr uint32_t kPair = static_cast<uint32_t>(VM_TYPE_VARIABLE << 4 | VM_TYPE_VARIABLE) << 16;
    constexpr uint32_t kPushLocalScope = static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_VARIABLE << 16 | 0xFFF9u;
    constexpr uint32_t kPopLocalScope = static_cast<uint32_t>(VM_OP_POP) << 24 | kPair | 0xFFF9u;
    const uint8_t* at = code + pc;
    int32_t indexSize = 12;
    element->columnSlot = kNoSlot;
    element->stride = 0;
    step->wide = false;
    if (TwoDimensionalIndex pair; MatchTwoDimensionalIndex(VM_ReadWord(at, 0), at, pc, length, &pair)) {
        indexSize = pair.size;
        element->columnSlot = LocalSlot(pair.columnRef);
        element->stride = pair.stride;
        step->wide = pair.wide;
    }
    // The element's push: an indexed variable of a local, not a built-in.
    const int32_t read = pc + indexSize;
    if (read + 8 > length || (VM_ReadWord(code, read) & 0xFF0FFFFFu) != kPushLocalScope) return false;
    const uint32_t arrayRef = VM_ReadWord(code, read + 4);
    if ((arrayRef & 0xE0000000u) != 0x20000000u || VariableRef{arrayRef}.Id() < BUILTIN_VARIABLE_ID_LIMIT) return false;
    const int32_t opAt = ConvertedConstant(code, read + 8, length, &step->constant);
    if (opAt < 0 || opAt + 4 > length) return false;
    const uint32_t op = VM_ReadWord(code, opAt);
    if ((VM_Opcode(op) != VM_OP_ADD && VM_Opcode(op) != VM_OP_SUB) || (op & 0x00FF0E00u) != kPair) return false;
    // The same index again, then the element's store.
    const int32_t again = opAt + 4;
    const int32_t store = again + indexSize;
    if (store + 8 > length || std::memcmp(code + again, at, static_cast<size_t>(indexSize)) != 0 ||
        VM_ReadWord(code, store) != kPopLocalScope ||
        (VM_ReadWord(code, store + 4) & ~(1u << 28)) != (arrayRef & ~(1u << 28)))
        return false;
    step->op = kElementStep;
    step->throughId = false;
    element->rowSlot = step->localSlot;
    step->localSlot = kNoSlot;
    step->elementOp = VM_Opcode(op);
    element->arraySlot = LocalSlot(arrayRef);
    // What the instructions push at most: the index, the element and the constant.
    step->room = static_cast<ptrdiff_t>(2 * sizeof(DynValue) + 4);
    step->after = store + 8;
    step->target = -1;
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

namespace exec_loop {

bool DecodeFusedStep(const uint8_t* code, int32_t pc, int32_t length, FusedStep* step) {
    if (pc + 12 > length) return false;
    const uint32_t first = VM_ReadWord(code, pc);
    if (VM_FirstType(first) != VM_TYPE_VARIABLE || VM_InstructionSize(first) != 8) return false;
    step->fromArgument = VM_Opcode(first) == VM_OP_PUSH_B;
    step->ref = VM_ReadWord(code, pc + 4);
    if (VM_Opcode(first) == VM_OP_PUSH) {
        // "push.v" with its scope in the word and no index: of a local (-7), or of an argument
        // read through self (-1).
        if ((step->ref & 0xE0000000u) != kScopeInWordNoIndex) return false;
        const int32_t scope = VM_Immediate(first);
        step->fromArgument = scope == -1 && VariableRef{step->ref}.Id() < BUILTIN_VARIABLE_ID_LIMIT;
        if (!step->fromArgument && scope != -7) return false;
    }
    if (step->fromArgument) {
        const BuiltinVariableEntry* variable = Variable_BuiltIn_GetEntry(VariableRef{step->ref}.Id());
        if (!variable || variable->argumentRead < 0) return false;
        step->argument = variable->argumentRead;
    }
    step->localSlot = step->fromArgument ? kNoSlot : LocalSlot(step->ref);
    step->then = StepThen::Dispatch;
    const uint32_t push = VM_ReadWord(code, pc + 8);
    if ((push & kConvToInt32Mask) == kConvToInt32)
        return VM_Opcode(first) == VM_OP_PUSH && !step->fromArgument &&
               (KW_LOCAL::DecodeElementStep(code, pc, length, step) || DecodeInstanceVariableStep(code, pc, length, step));
    if (VM_Opcode(push) == VM_OP_RET && ((push >> 16) & 0xFF) == VM_TYPE_VARIABLE) {
        // The pushed value is the level's result.
        step->op = VM_OP_RET;
        step->constant = 0;
        step->storeSlot = kPushResult;
        step->room = sizeof(DynValue);
        step->after = pc + 8;
        step->target = -1;
        step->then = StepThen::Return;
        return true;
    }
    if (pc + 20 > length) return false;
    int32_t third;      // the operator's offset
    uint32_t entry;     // the constant's stack entry size
    if (VM_Opcode(push) == VM_OP_PUSH_I) {
        step->constant = VM_Immediate(push);
        third = pc + 12;
        entry = 4;
    } else if ((push & 0xFF0F0000u) == (static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_DOUBLE << 16)) {
        std::memcpy(&step->constant, code + pc + 12, 8);
        third = pc + 20;
        entry = 8;
    } else if ((push & 0xFF0F0000u) == (static_cast<uint32_t>(VM_OP_PUSH) << 24 | VM_TYPE_INT << 16)) {
        int32_t value;
        std::memcpy(&value, code + pc + 12, 4);
        step->constant = value;
        third = pc + 16;
        entry = 4;
    } else {
        return false;
    }
    if (third + 8 > length) return false;
    constexpr uint32_t V = VM_TYPE_VARIABLE << 4;
    // The constant converted to a variable, as compilers lay constants out.
    if (const uint32_t conv = VM_ReadWord(code, third);
        VM_Opcode(conv) == VM_OP_CONV && VM_Mode(conv) == 0 &&
        ((conv >> 16) & 0xFF) == (V | (entry == 8 ? VM_TYPE_DOUBLE : VM_TYPE_INT))) {
        third += 4;
        entry = sizeof(DynValue);
        if (third + 8 > length) return false;
    }
    step->room = static_cast<ptrdiff_t>(16 + std::max<uint32_t>(entry, sizeof(DynValue)));
    // The operator must read a variable (left) and the constant's entry (right; the immediate
    // type reads an int32 entry).
    const uint32_t op = VM_ReadWord(code, third);
    const uint32_t types = (op >> 16) & 0xFF;
    if (entry == 16 ? types != (V | VM_TYPE_VARIABLE)
                    : entry == 4 ? types != (V | VM_TYPE_INT) && types != (V | VM_TYPE_IMMEDIATE)
                                 : types != (V | VM_TYPE_DOUBLE))
        return false;
    step->op = VM_Opcode(op);
    switch (step->op) {
    case VM_OP_SET: {
        // The typed kinds, and the object model's relational ones against a constant converted
        // to a variable (a real).
        step->kind = VM_Mode(op);
        if (step->kind >= 7 && (step->kind > 10 || entry != sizeof(DynValue))) return false;
        const uint32_t branch = VM_ReadWord(code, third + 4);
        const uint8_t branchOp = VM_Opcode(branch);
        if (branchOp != VM_OP_BT && branchOp != VM_OP_BF) return false;
        step->onTrue = branchOp == VM_OP_BT;
        step->target = BranchTarget(branch, third + 4, length);
        step->after = third + 8;
        return step->target >= 0;
    }
    case VM_OP_MUL:
    case VM_OP_MOD:
        // Of a constant converted to a variable (the instructions' quick paths take two
        // variables); a divisor "mod" reports stays with the handler.
        if (entry != sizeof(DynValue) || (step->op == VM_OP_MOD && !(std::fabs(step->constant) >= VM_MOD_EPSILON)))
            return false;
        [[fallthrough]];
    case VM_OP_ADD:
    case VM_OP_SUB: {
        // The result is a variable holding a real, which "pop.v.v" of scope -7 stores whole, or
        // which stays on the stack for what follows. The object model's form (mode 1) of add,
        // sub and mul on a real or bool and a real constant gives the same real.
        if (VM_Mode(op) != 0 && (VM_Mode(op) != 1 || step->op == VM_OP_MOD || entry != sizeof(DynValue)))
            return false;
        if (third + 12 > length ||
            VM_ReadWord(code, third + 4) != (static_cast<uint32_t>(VM_OP_POP) << 24 | V << 16 | VM_TYPE_VARIABLE << 16 | 0xFFF9u)) {
            step->storeSlot = kPushResult;
            step->after = third + 4;
            step->target = -1;
            return true;
        }
        const uint32_t ref = VM_ReadWord(code, third + 8);
        if ((ref & 0xE0000000u) != kScopeInWordNoIndex) return false;
        step->storeSlot = LocalSlot(ref);
        step->after = third + 12;
        step->target = -1;
        // A loop's closing "b" runs with the step.
        if (third + 16 <= length) {
            const uint32_t next = VM_ReadWord(code, third + 12);
            if (VM_Opcode(next) == VM_OP_B) step->target = BranchTarget(next, third + 12, length);
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace exec_loop
