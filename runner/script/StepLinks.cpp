// Making the table of a block's fused steps and calls of scripts, with the links between them.
#include "script/StepLinks.h"

#include <memory>
#include <utility>

#include "core/Builtins.h"
#include "core/Code.h"
#include "script/Bytecode.h"
#include "script/FusedSteps.h"
#include "script/OutOfLineSteps.h"

namespace {
namespace KW_LOCAL {

// The script index a "call" word and its operand call directly (not through script_execute),
// or -1.
inline int32_t DirectScriptIndex(uint32_t word, uint32_t operand) {
    if (VM_Opcode(word) != VM_OP_CALL || VM_FirstType(word) != VM_TYPE_INT) return -1;
    const auto id = static_cast<int32_t>(operand);
    return id >= FUNCTION_ID_SCRIPT_BASE && id < FUNCTION_ID_SCRIPT_EXECUTE ? id - FUNCTION_ID_SCRIPT_BASE : -1;
}

}  // namespace KW_LOCAL
}  // namespace

namespace exec_loop {

[[gnu::noinline]] const FusedSteps* MakeFusedSteps(VMBuffer* buffer, const uint8_t* code, int32_t length, int32_t pc) {
    auto made = std::make_unique<FusedSteps>();
    made->data = code;
    made->length = length;
    made->remainder = pc & 3;
    // One more than the words: a step may end at the code's end.
    made->byWord.assign(static_cast<size_t>(length) / 4 + 1, 0);
    made->siteByWord.assign(made->byWord.size(), 0);
    made->steps.emplace_back();
    made->sites.emplace_back();
    FusedStep step{};
    for (int32_t at = made->remainder; at + 4 <= length; at += 4) {
        const uint32_t word = VM_ReadWord(code, at);
        const uint8_t opcode = VM_Opcode(word);
        if (opcode == VM_OP_CALL) {
            const int32_t index = at + 8 <= length ? KW_LOCAL::DirectScriptIndex(word, VM_ReadWord(code, at + 4)) : -1;
            if (index < 0 || made->sites.size() > 0xFFFF) continue;
            made->siteByWord[static_cast<size_t>(at) / 4] = static_cast<uint16_t>(made->sites.size());
            made->sites.emplace_back().index = index;
            continue;
        }
        if ((opcode != VM_OP_PUSH_L && opcode != VM_OP_PUSH_B && opcode != VM_OP_PUSH) || made->steps.size() > 0xFFFF ||
            (!DecodeFusedStep(code, at, length, &step) &&
             (opcode != VM_OP_PUSH ||
              (!DecodeBuiltinCallStep(code, at, length, &step) && !DecodeElementIntoLocal(code, at, length, &step)))))
            continue;
        made->byWord[static_cast<size_t>(at) / 4] = static_cast<uint16_t>(made->steps.size());
        made->steps.push_back(step);
    }
    const auto placeAt = [&](int32_t pc) -> uint16_t {
        return pc >= 0 && pc % 4 == made->remainder ? made->byWord[static_cast<size_t>(pc) / 4] : 0;
    };
    const auto linkOf = [](uint16_t place, size_t from) {
        if (place == 0) return StepLink::None;
        if (place == from + 1) return StepLink::Next;
        return place + size_t{1} == from ? StepLink::Previous : StepLink::Other;
    };
    for (size_t place = 1; place < made->steps.size(); ++place) {
        FusedStep& fused = made->steps[place];
        fused.targetPlace = placeAt(fused.target);
        fused.afterPlace = placeAt(fused.after);
        fused.targetLink = linkOf(fused.targetPlace, place);
        fused.afterLink = linkOf(fused.afterPlace, place);
    }
    // A step that leaves its result on the stack for a call of a script goes on to the call.
    for (FusedStep& fused : made->steps) {
        if ((fused.op != VM_OP_ADD && fused.op != VM_OP_SUB) || fused.storeSlot != kPushResult ||
            fused.after + 8 > length)
            continue;
        if (const uint16_t site = made->siteByWord[static_cast<size_t>(fused.after) / 4];
            site != 0 && VM_Immediate(VM_ReadWord(code, fused.after)) >= 1) {
            fused.then = StepThen::Call;
            fused.site = site;
            fused.callArguments = VM_Immediate(VM_ReadWord(code, fused.after));
        }
    }
    // The table it replaces (if any) is freed: whatever remembered it is stale from now on.
    if (buffer->m_pStepTable) Code_Changed();
    made->changes = g_CodeChanges;
    buffer->m_pStepTable = std::move(made);
    return static_cast<const FusedSteps*>(buffer->m_pStepTable.get());
}

}  // namespace exec_loop
