// Branches: "b" always jumps, "bt" and "bf" pop a 4-byte entry and jump when it is not 0 / is 0.
// Every 4096th branch of the process (jumping or not) empties the window's message queue, so a
// long loop in a script does not leave the window unanswered.
#include <cstring>

#include "script/Bytecode.h"
#include "script/Interpreter.h"
#include "script/VMFrame.h"

uint32_t g_VMBranchCount = 0;

void VM_CountBranch() {
    if ((++g_VMBranchCount & 0xFFFu) == 0) g_VMHooks.processMessages();
}

namespace {
namespace KW_LOCAL {

// The offset counts words from the branch word itself; pc already points past it. A target
// outside the code ends the run with an error rather than reading outside the block.
void Jump(uint32_t word, VMFrame* frame) {
    const int64_t target = static_cast<int64_t>(frame->currentInstruction) + 4 * static_cast<int64_t>(VM_BranchOffset(word));
    if (target < 0 || target > frame->codeLength) {
        VM_Error(frame, "Branch outside the code in %s", VM_LevelName(frame) ? VM_LevelName(frame) : "<unknown>");
        return;
    }
    frame->pc = static_cast<int32_t>(target);
}

uint8_t* Conditional(uint32_t word, uint8_t* sp, VMFrame* frame, bool jumpWhen) {
    VM_CountBranch();
    if (!VM_StackHolds(frame, sp, 4)) return VM_StackUnderflow(sp, frame);
    int32_t value;
    std::memcpy(&value, sp, 4);
    if ((value != 0) == jumpWhen) Jump(word, frame);
    return sp + 4;
}

}  // namespace KW_LOCAL
}  // namespace

uint8_t* VM_DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    VM_CountBranch();
    KW_LOCAL::Jump(word, frame);
    return sp;
}

uint8_t* VM_DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    return KW_LOCAL::Conditional(word, sp, frame, true);
}

uint8_t* VM_DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    return KW_LOCAL::Conditional(word, sp, frame, false);
}
