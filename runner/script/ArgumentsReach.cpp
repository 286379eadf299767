#include "script/ArgumentsReach.h"

#include <cstdint>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/DebuggerLink.h"
#include "script/Bytecode.h"

namespace {
namespace KW_LOCAL {

// The code's interpreter flags: the answer has been worked out, and what it is.
constexpr int32_t kReachKnown = 1 << 0;
constexpr int32_t kReachesArguments = 1 << 1;

// Handler slots that name variables or call functions.
constexpr int32_t kPush = 0, kPushLocal = 1, kPop = 5, kCall = 25;
// The scopes through which a local slot can be read, and the id of local slot 0.
constexpr int32_t kScopeLocal = -7, kScopeEnvironments = -12, kScopeEnclosingArgument = -13;
constexpr int32_t kSlotZero = 100000;

// True when the variable operand of the instruction can name the arguments object.
bool ReferenceReaches(uint32_t word, uint32_t operand) {
    const VariableRef ref{operand};
    const int32_t scope = VM_Immediate(word);
    if (ref.ScopeInImmediate() && !ref.ScopeIsInstanceId() && scope == kScopeEnclosingArgument) return true;
    if (ref.Id() != kSlotZero) return false;
    // A scope taken from the stack may be any of them.
    if (!ref.ScopeInImmediate()) return true;
    return !ref.ScopeIsInstanceId() && (scope == kScopeLocal || scope == kScopeEnvironments);
}

bool Reaches(const uint8_t* code, int32_t length) {
    int32_t scriptRef = -1;
    if (!Code_Function_Find("@@script_ref@@", &scriptRef)) scriptRef = -1;
    for (int32_t pc = 0; pc < length;) {
        if (length - pc < 4) return true;
        const uint32_t word = VM_ReadWord(code, pc);
        const int32_t size = VM_InstructionSize(word);
        if (size > length - pc) return true;
        const bool operand = VM_HasExtraOperand(word) && size == 8;
        const uint32_t value = operand ? VM_ReadWord(code, pc + 4) : 0;
        const uint8_t first = VM_FirstType(word);
        switch (VM_HandlerSlot(word)) {
        case kPush:
            if (operand && first == VM_TYPE_VARIABLE && ReferenceReaches(word, value)) return true;
            break;
        case kPushLocal:
            if (operand && VariableRef{value}.Id() == kSlotZero) return true;
            break;
        case kPop:
            if (operand && (first == VM_TYPE_VARIABLE || first == VM_TYPE_INT) && ReferenceReaches(word, value))
                return true;
            break;
        case kCall:
            if (operand && first == VM_TYPE_INT && static_cast<int32_t>(value) == scriptRef) return true;
            break;
        default:
            break;
        }
        pc += size;
    }
    return false;
}

}  // namespace KW_LOCAL
}  // namespace

bool VM_CodeSeesArgumentsObject(CCode* code) {
    using namespace KW_LOCAL;
    if (g_DebuggerStep.socketPresent) return true;
    if (!code || !code->m_pBytecode || !code->m_pBytecode->m_pData) return true;
    if (!(code->m_VMFlags & kReachKnown)) {
        const bool reaches = Reaches(code->m_pBytecode->m_pData, code->m_pBytecode->m_Length);
        code->m_VMFlags |= kReachKnown | (reaches ? kReachesArguments : 0);
    }
    return (code->m_VMFlags & kReachesArguments) != 0;
}
