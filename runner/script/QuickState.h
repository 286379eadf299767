// What the dispatch loop's inline steps keep of the frame in registers, and how they take and
// count branches: shared by the loop (ExecLoop.cpp), its inline variable steps
// (InlineVariableSteps.h) and its fused steps (FusedSteps.h).
#pragma once
#include <cstdint>

#include "core/DynValue.h"
#include "core/ObjectBase.h"
#include "script/Bytecode.h"
#include "script/Interpreter.h"
#include "script/VMFrame.h"

namespace exec_loop {

// The bits of a variable operand for a whole local named in the word: 31 (no array index) and 29
// (the scope in the word), not 30 (an instance id).
constexpr uint32_t kScopeInWordNoIndex = 0xA0000000u;

// What the inline steps read of the frame, kept in registers: the current level's top (its
// call record), the lowest stack pointer that needs no growth, and the locals' slots. Loaded
// again after every handler and every growth of the stack.
struct QuickState {
    const uint8_t* top;
    const uint8_t* low;
    DynValue* slots;
    uint32_t slotCount;

    void Load(const VMFrame* frame) {
        low = frame->stack + VM_STACK_MARGIN;
        LoadLevel(frame);
    }
    // The same for another level on a stack that did not move.
    void LoadLevel(const VMFrame* frame) {
        top = reinterpret_cast<const uint8_t*>(frame->callRecord);
        const ZUObjectBase* locals = frame->locals;
        slots = locals ? locals->m_pSlots : nullptr;
        slotCount = slots && locals->m_SlotCount > 0 ? static_cast<uint32_t>(locals->m_SlotCount) : 0;
    }
    // The slot of the operand's id - 100000; null outside the slots.
    [[gnu::always_inline]] DynValue* Slot(uint32_t ref) const {
        const uint32_t slot = (ref & 0x0FFFFFFFu) - 100000u;
        return slot < slotCount ? &slots[slot] : nullptr;
    }
};

// The target of a taken branch at pc, or -1 when it lies outside the code (the handler then
// reports it).
inline int32_t BranchTarget(uint32_t word, int32_t pc, int32_t length) {
    const int64_t target = static_cast<int64_t>(pc) + 4 * static_cast<int64_t>(VM_BranchOffset(word));
    return static_cast<uint64_t>(target) <= static_cast<uint64_t>(length) ? static_cast<int32_t>(target) : -1;
}

// Counts the branch about to run inline; false, counting nothing, for the one that pumps the
// window's messages, which its handler runs.
inline bool CountQuickBranch(uint32_t& count = g_VMBranchCount) {
    if (((count + 1) & 0xFFFu) == 0) return false;
    ++count;
    return true;
}

}  // namespace exec_loop
