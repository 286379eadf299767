#include "script/ArgumentsReach.h"

#include <cstdint>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/DebuggerLink.h"
#include "script/Bytecode.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kReachKnown = VM_REACH_KNOWN;
constexpr int32_t kReachesArguments = VM_REACHES_ARGUMENTS;
constexpr int32_t kReachesEnvironments = VM_REACHES_ENVIRONMENTS;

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

// True when the variable operand of the instruction can go past the call's own environment:
// along its links (scope -12 or -13), or by a scope taken from the stack, which may be either.
bool ReferenceLeavesEnvironment(uint32_t word, uint32_t operand) {
    const VariableRef ref{operand};
    if (!ref.ScopeInImmediate()) return true;
    const int32_t scope = VM_Immediate(word);
    return !ref.ScopeIsInstanceId() && (scope == kScopeEnvironments || scope == kScopeEnclosingArgument);
}

// The code's reach as interpreter flags: kReachesArguments when it can read its arguments
// object, kReachesEnvironments when it can also see its environment's links or keep the
// environment (a function it makes). Code that cannot be decoded reaches both.
int32_t Reach(const uint8_t* code, int32_t length) {
    constexpr int32_t kBoth = kReachesArguments | kReachesEnvironments;
    int32_t scriptRef = -1;
    if (!Code_Function_Find("@@script_ref@@", &scriptRef)) scriptRef = -1;
    int32_t reach = 0;
    for (int32_t pc = 0; pc < length && reach != kBoth;) {
        if (length - pc < 4) return kBoth;
        const uint32_t word = VM_ReadWord(code, pc);
        const int32_t size = VM_InstructionSize(word);
        if (size > length - pc) return kBoth;
        const bool operand = VM_HasExtraOperand(word) && size == 8;
        const uint32_t value = operand ? VM_ReadWord(code, pc + 4) : 0;
        const uint8_t first = VM_FirstType(word);
        switch (VM_HandlerSlot(word)) {
        case kPush:
            if (operand && first == VM_TYPE_VARIABLE && ReferenceReaches(word, value)) reach |= kReachesArguments;
            if (operand && first == VM_TYPE_VARIABLE && ReferenceLeavesEnvironment(word, value))
                reach |= kReachesEnvironments;
            break;
        case kPushLocal:
            if (operand && VariableRef{value}.Id() == kSlotZero) reach |= kReachesArguments;
            break;
        case kPop:
            if (operand && (first == VM_TYPE_VARIABLE || first == VM_TYPE_INT) && ReferenceReaches(word, value))
                reach |= kReachesArguments;
            if (operand && ReferenceLeavesEnvironment(word, value)) reach |= kReachesEnvironments;
            break;
        case kCall:
            if (operand && first == VM_TYPE_INT && static_cast<int32_t>(value) == scriptRef) reach |= kBoth;
            break;
        default:
            break;
        }
        pc += size;
    }
    return reach;
}

// The code's reach, worked out on the first question and kept in its flags.
int32_t ReachOf(CCode* code) {
    if (!(code->m_VMFlags & kReachKnown))
        code->m_VMFlags |= kReachKnown | Reach(code->m_pBytecode->m_pData, code->m_pBytecode->m_Length);
    return code->m_VMFlags;
}

}  // namespace KW_LOCAL
}  // namespace

bool VM_CodeSeesArgumentsObject(CCode* code) {
    using namespace KW_LOCAL;
    if (g_DebuggerStep.socketPresent) return true;
    if (!code || !code->m_pBytecode || !code->m_pBytecode->m_pData) return true;
    return (ReachOf(code) & kReachesArguments) != 0;
}

bool VM_CodeNeedsCallEnvironment(CCode* code) {
    using namespace KW_LOCAL;
    if (g_DebuggerStep.socketPresent) return true;
    if (!code || !code->m_pBytecode || !code->m_pBytecode->m_pData) return true;
    return (ReachOf(code) & (kReachesArguments | kReachesEnvironments)) != 0;
}
