// The plain dispatch loop. Loads, stores, constants, add, sub, typed comparisons and branches on
// plain numbers and whole locals run inline, taking exactly the quick paths their handlers
// take first; anything else goes to the handler. An inline step observes and changes nothing
// but the value stack, the local it stores to and the branch count, so pc, the current
// instruction and the frame's stack pointer are written only before a handler runs and when
// the code ends: wherever a handler, an error report or the debugger could look at them they
// are what the instruction-by-instruction loop leaves.
#include "script/ExecLoop.h"

#include <cstring>

#include "core/ObjectBase.h"
#include "script/Bytecode.h"
#include "script/Exceptions.h"
#include "script/Interpreter.h"
#include "script/QuickNumbers.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace {

// What the inline steps read of the frame, kept in registers: the current level's top (its
// call record), the lowest stack pointer that needs no growth, and the locals' slots. Loaded
// again after every handler and every growth of the stack.
struct QuickState {
    const uint8_t* top;
    const uint8_t* low;
    DynValue* slots;
    uint32_t slotCount;

    void Load(const VMFrame* frame) {
        top = reinterpret_cast<const uint8_t*>(frame->callRecord);
        low = frame->stack + VM_STACK_MARGIN;
        const ZUObjectBase* locals = frame->locals;
        slots = locals ? locals->m_pSlots : nullptr;
        slotCount = slots && locals->m_SlotCount > 0 ? static_cast<uint32_t>(locals->m_SlotCount) : 0;
    }
    // The slot of the operand's id - 100000; null outside the slots.
    DynValue* Slot(uint32_t ref) const {
        const uint32_t slot = (ref & 0x0FFFFFFFu) - 100000u;
        return slot < slotCount ? &slots[slot] : nullptr;
    }
};

// The target of a taken branch at pc, or -1 when it lies outside the code (the handler then
// reports it).
inline int32_t BranchTarget(uint32_t word, int32_t pc, int32_t length) {
    const int64_t target = static_cast<int64_t>(pc) + 4 * static_cast<int64_t>(VM_BranchOffset(word));
    return target >= 0 && target <= length ? static_cast<int32_t>(target) : -1;
}

// Counts the branch about to run inline; false, counting nothing, for the one that pumps the
// window's messages, which its handler runs.
inline bool CountQuickBranch() {
    if (((g_VMBranchCount + 1) & 0xFFFu) == 0) return false;
    ++g_VMBranchCount;
    return true;
}

// "pop" of a value into a whole local (scope -7 in the word, no array index) holding nothing
// that needs freeing: a variable holding a real, bool or int64, a real entry, or an int32 entry
// (stored as a real). The configurable flag goes when the operand asks. Null otherwise.
inline uint8_t* StoreLocal(uint32_t word, uint8_t* sp, uint32_t ref, const QuickState& q) {
    constexpr uint32_t kScopeInWordNoIndex = 0xA0000000u;  // bits 31 (no index), 29 (scope in word)
    if ((word & 0x000FFFFFu) != (static_cast<uint32_t>(VM_TYPE_VARIABLE) << 16 | 0xFFF9u)) return nullptr;
    if ((ref & 0xE0000000u) != kScopeInWordNoIndex) return nullptr;
    DynValue* local = q.Slot(ref);
    if (!local || local->Kind() - 1u < 3u) return nullptr;
    constexpr uint64_t kRealTail = static_cast<uint64_t>(VALUE_REAL) << 32;
    uint64_t payload, tail;
    int32_t size;
    switch (VM_SecondType(word)) {
    case VM_TYPE_VARIABLE: {
        size = 16;
        if (q.top - sp < size) return nullptr;
        std::memcpy(&payload, sp, 8);
        std::memcpy(&tail, sp + 8, 8);
        const uint32_t kind = static_cast<uint32_t>(tail >> 32) & KIND_MASK;
        if (kind != VALUE_REAL && kind != VALUE_BOOL && kind != VALUE_INT64) return nullptr;
        break;
    }
    case VM_TYPE_DOUBLE:
        size = 8;
        if (q.top - sp < size) return nullptr;
        std::memcpy(&payload, sp, 8);
        tail = kRealTail;
        break;
    case VM_TYPE_INT: {
        size = 4;
        if (q.top - sp < size) return nullptr;
        int32_t i;
        std::memcpy(&i, sp, 4);
        const double d = i;
        std::memcpy(&payload, &d, 8);
        tail = kRealTail;
        break;
    }
    default:
        return nullptr;
    }
    if (VariableRef{ref}.DropsConfigurable()) tail &= ~uint64_t{2};
    ArrayBoundsError.failed = false;
    std::memcpy(local, &payload, 8);
    std::memcpy(reinterpret_cast<uint8_t*>(local) + 8, &tail, 8);
    return sp + size;
}


// A constant push: "push.i" (its immediate as an int32 entry) or "push.d" (an 8-byte real
// entry): the entry's type and size, the instruction's size and the number.
struct QuickConstant {
    uint8_t type;
    int32_t entrySize;
    int32_t size;
    VMQuickNumber number;
};

inline bool ReadConstant(const uint8_t* at, QuickConstant* constant) {
    const uint32_t word = VM_ReadWord(at, 0);
    if (VM_Opcode(word) == VM_OP_PUSH_I) {
        *constant = {VM_TYPE_INT, 4, 4, {0.0, VM_Immediate(word), true, false}};
        return true;
    }
    if (VM_Opcode(word) == VM_OP_PUSH && VM_FirstType(word) == VM_TYPE_DOUBLE) {
        *constant = {VM_TYPE_DOUBLE, 8, 12, {0.0, 0, false, false}};
        std::memcpy(&constant->number.real, at + 4, 8);
        return true;
    }
    return false;
}

// True when the operator word takes a variable on the left and the constant's entry on the
// right (the immediate type reads as an int32 entry).
inline bool TakesLocalAndConstant(uint32_t word, const QuickConstant& constant) {
    const uint8_t right = VM_FirstType(word) == VM_TYPE_IMMEDIATE ? uint8_t{VM_TYPE_INT} : VM_FirstType(word);
    return VM_SecondType(word) == VM_TYPE_VARIABLE && right == constant.type;
}

}  // namespace

void VM_ExecLoop(VMFrame* frame, DynValue* result) {
    g_pVMCurrentFrame = frame;
    uint8_t* sp = reinterpret_cast<uint8_t*>(frame->callRecord);
    frame->sp = sp;
    QuickState q;
    for (;;) {
        const uint8_t* code = frame->bytecode;
        int32_t length = frame->codeLength;
        int32_t pc = frame->pc;
        q.Load(frame);
        while (pc < length) {
            const uint8_t* at = code + pc;
            const uint32_t word = VM_ReadWord(at, 0);
            uint8_t* next = nullptr;
            int32_t size = 4;
            bool pushes = true;
            switch (VM_Opcode(word)) {
            case VM_OP_PUSH_L:
                // A local slot holding a number (the handler looks at the operand's id only).
                if (VM_FirstType(word) == VM_TYPE_VARIABLE) {
                    const DynValue* local = q.Slot(VM_ReadWord(at, 4));
                    if (local && VM_IsPlainNumber(*local)) {
                        // The local against a constant, then a conditional branch; or the
                        // local and a constant added or subtracted, stored into a local. Run
                        // as one step when every instruction would take its quick path and no
                        // push needs the stack to grow; the stack is left as the instructions
                        // leave it (their entries are all taken again).
                        VMQuickNumber left;
                        QuickConstant constant;
                        if (pc + 20 <= length && VM_QuickNumberOf<VM_TYPE_VARIABLE>(reinterpret_cast<const uint8_t*>(local), &left) &&
                            ReadConstant(at + 8, &constant) && sp - q.low >= 16 + constant.entrySize) {
                            const VMQuickNumber& right = constant.number;
                            const int32_t third = pc + 8 + constant.size;
                            const uint32_t op = VM_ReadWord(code, third);
                            if (VM_Opcode(op) == VM_OP_SET && VM_Mode(op) < 7 && TakesLocalAndConstant(op, constant) &&
                                third + 8 <= length) {
                                const uint32_t branch = VM_ReadWord(code, third + 4);
                                const uint8_t branchOp = VM_Opcode(branch);
                                if (branchOp == VM_OP_BT || branchOp == VM_OP_BF) {
                                    const int32_t target = BranchTarget(branch, third + 4, length);
                                    if (target >= 0 && CountQuickBranch()) {
                                        const double d = left.isInt && right.isInt ? VM_CompareSign(left.integer, right.integer)
                                                                                   : left.AsReal() - right.AsReal();
                                        pc = VM_SetKindHolds(VM_Mode(op), d) == (branchOp == VM_OP_BT) ? target : third + 8;
                                        continue;
                                    }
                                }
                            } else if ((VM_Opcode(op) == VM_OP_ADD || VM_Opcode(op) == VM_OP_SUB) && VM_Mode(op) == 0 &&
                                       TakesLocalAndConstant(op, constant) && !(left.isInt && right.isInt) &&
                                       third + 12 <= length &&
                                       VM_ReadWord(code, third + 4) == (static_cast<uint32_t>(VM_OP_POP) << 24 | 0x55FFF9u)) {
                                // A real result: the store takes it as a variable holding a real.
                                const uint32_t ref = VM_ReadWord(code, third + 8);
                                DynValue* store = q.Slot(ref);
                                if ((ref & 0xE0000000u) == 0xA0000000u && store && store->Kind() - 1u >= 3u) {
                                    const double sum = VM_Opcode(op) == VM_OP_ADD ? left.AsReal() + right.AsReal()
                                                                                  : left.AsReal() - right.AsReal();
                                    ArrayBoundsError.failed = false;
                                    *store = DynValue_Real(sum);
                                    pc = third + 12;
                                    continue;
                                }
                            }
                        }
                        next = sp - sizeof(DynValue);
                        VM_StoreEntry(next, VM_LoadEntry(local));
                        size = 8;
                    }
                }
                break;
            case VM_OP_PUSH:
                if (VM_FirstType(word) == VM_TYPE_DOUBLE) {
                    next = sp - 8;
                    std::memcpy(next, at + 4, 8);
                    size = 12;
                } else if (VM_FirstType(word) == VM_TYPE_INT) {
                    next = sp - 4;
                    std::memcpy(next, at + 4, 4);
                    size = 8;
                }
                break;
            case VM_OP_PUSH_I: {
                const int32_t value = VM_Immediate(word);
                next = sp - 4;
                std::memcpy(next, &value, 4);
                break;
            }
            case VM_OP_POP:
                next = StoreLocal(word, sp, VM_ReadWord(at, 4), q);
                size = 8;
                pushes = false;
                break;
            case VM_OP_ADD:
                if (VM_Mode(word) == 0) next = VM_QuickArithmeticAt(word, sp, q.top, VM_QuickRealAdd, VM_QuickIntAdd);
                break;
            case VM_OP_SUB:
                if (VM_Mode(word) == 0) next = VM_QuickArithmeticAt(word, sp, q.top, VM_QuickRealSub, VM_QuickIntSub);
                break;
            case VM_OP_SET:
                next = VM_QuickCompareAt(word, sp, q.top);
                break;
            case VM_OP_B:
                if (const int32_t target = BranchTarget(word, pc, length); target >= 0 && CountQuickBranch()) {
                    pc = target;
                    continue;
                }
                break;
            case VM_OP_BT:
            case VM_OP_BF:
                if (const int32_t target = BranchTarget(word, pc, length);
                    target >= 0 && q.top - sp >= 4 && CountQuickBranch()) {
                    int32_t value;
                    std::memcpy(&value, sp, 4);
                    sp += 4;
                    pc = (value != 0) == (VM_Opcode(word) == VM_OP_BT) ? target : pc + 4;
                    continue;
                }
                break;
            default:
                break;
            }
            if (next) {
                if (pushes && next < q.low) [[unlikely]] {
                    next = VM_GrowStackBlock(next, frame);
                    q.Load(frame);
                }
                sp = next;
                pc += size;
                continue;
            }
            // The instruction's handler, as the debugging loop runs it.
            frame->currentInstruction = pc;
            frame->pc = pc + VM_InstructionSize(word);
            frame->sp = sp;
            sp = g_VMHandlers[VM_HandlerSlot(word)](word, sp, at + 4, frame);
            g_pVMCurrentFrame = frame;
            if (sp > reinterpret_cast<uint8_t*>(frame->callRecord)) [[unlikely]] sp = VM_StackUnderflow(sp, frame);
            frame->sp = sp;
            if (g_JSException.pendingFlag) [[unlikely]] {
                if (g_JSException.handlerFrame != frame) {
                    VM_TakeResult(frame, sp, result);
                    return;
                }
                sp = VM_EnterHandler(frame);
            }
            code = frame->bytecode;
            length = frame->codeLength;
            pc = frame->pc;
            q.Load(frame);
        }
        frame->pc = pc;
        frame->sp = sp;
        if (frame->callDepth > 0 && !g_JSException.pendingFlag) {
            sp = frame->stack + frame->stackSize - VM_ReturnFromCall(frame);
            frame->sp = sp;
            continue;
        }
        break;
    }
    VM_TakeResult(frame, sp, result);
}
