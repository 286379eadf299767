/*
 * Follows bytecode along its paths with a model of the stack in place of the stack itself, and
 * refuses code whose instructions would take bytes, values or strings that do not lie there. Each
 * stack is a node in a shared tree (its top entry and a parent), so two equal ids mean equal
 * stacks. Build first has Decode mark the instruction starts, then Flow walks from the entry: Step
 * gives an instruction's effect on the stack, and Merge joins the stacks where paths meet.
 * AddEntry walks from a further start on top of a finished Build and undoes its marks on failure.
 * The first error, kept by Fail, ends the work.
 */
#include "script/CodeAnalysis.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/Builtins.h"
#include "script/Bytecode.h"
#include "script/VMFrame.h"

namespace {
namespace KW_LOCAL {

// The handler slots (bits 24-28 of the word) whose effects differ.
enum Slot : int32_t {
    // The slots with no name here (9, 11, 13 to 16 and 19) go to the default case of Step, with
    // the two-operand operators.
    kPush = 0, kPushLocal = 1, kPushGlobal = 2, kPushBuiltin = 3, kPushImmediate = 4, kPop = 5, kDup = 6,
    kConv = 7, kMul = 8, kRem = 10, kAdd = 12, kNeg = 17, kNot = 18, kShr = 20, kSet = 21, kBranch = 22,
    kBranchTrue = 23, kBranchFalse = 24, kCall = 25, kPushEnv = 26, kPopEnv = 27, kRet = 28, kExit = 29,
    kPopNull = 30, kBreakSlot = 31,
};

// Deeper than this the analysis does not follow a stack (far beyond what memory holds).
constexpr int32_t kMaxDepth = 1 << 26;
// Bounds the memory of the shape tree: with 4194304 nodes in it, Push fails instead of adding
// another.
constexpr size_t kMaxNodes = size_t{1} << 22;
// The type byte of a "popenv" that leaves its block early.
constexpr uint32_t kLeaveEarly = 0xF0;
// Bit 23 of "pushenv": the target is an object value on the stack.
constexpr uint32_t kObjectTarget = 1u << 23;
constexpr int32_t kScopeProperty = -9;
constexpr int32_t kScopeElement = -10;
constexpr int32_t kScopeEnclosingArgument = -13;

int32_t EntrySize(uint8_t type) { return VM_StackEntrySize(type); }

}  // namespace KW_LOCAL
}  // namespace

// Returns false whatever happens, so a caller can write "return Fail(...)". Only the first failure
// is kept: a later, vaguer message from a caller further out cannot replace it. Text past 255
// characters is cut, and m_Error may be null.
bool VMCodeAnalysis::Fail(int32_t pc, const char* format, ...) {
    if (m_Failed) return false;
    m_Failed = true;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (m_Error) *m_Error = "offset " + std::to_string(pc) + ": " + text;
    return false;
}

uint32_t VMCodeAnalysis::WordAt(int32_t pc) const { return VM_ReadWord(m_Code, pc); }

// How many operand bytes the handler itself reads, which CheckOperands holds against the code's
// end. A variable's operand counts only when the word has its extra-operand bit.
int32_t VMCodeAnalysis::OperandBytesRead(uint32_t word) {
    const uint8_t first = VM_FirstType(word);
    switch (VM_HandlerSlot(word)) {
    case KW_LOCAL::kPush:
        // The two 8-byte constants. Because of them CheckOperands can tell by the size alone that
        // an operand is no id.
        if (first == VM_TYPE_DOUBLE || first == VM_TYPE_LONG) return 8;
        if (first == VM_TYPE_VARIABLE) return VM_HasExtraOperand(word) ? 4 : 0;
        return first <= VM_TYPE_DEBUG_STRING ? 4 : 0;
    case KW_LOCAL::kPushLocal:
    case KW_LOCAL::kPushGlobal:
    case KW_LOCAL::kPushBuiltin:
        return 4;
    case KW_LOCAL::kPop:
        return (first == VM_TYPE_VARIABLE || first == VM_TYPE_INT) && VM_HasExtraOperand(word) ? 4 : 0;
    case KW_LOCAL::kCall:
        return first == VM_TYPE_INT ? 4 : 0;
    default:
        return 0;
    }
}

// Gives the node for this entry on top of the shape, making it only when the tree has none yet.
// Pushing the same entry on the same shape twice gives the same id, which lets Merge and Flow
// compare whole stacks as integers. The shape must be a real node, so callers test for kNotReached
// first.
int32_t VMCodeAnalysis::Push(int32_t shape, VMEntryClass cls, int32_t size) {
    using namespace KW_LOCAL;
    const int32_t depth = m_Nodes[static_cast<size_t>(shape)].depth + size;
    if (depth > kMaxDepth) {
        Fail(m_Pc, "the stack grows past what the check follows");
        return kNotReached;
    }
    // Parent, class and size packed in one key: the size has the low 28 bits, and the depth limit
    // just checked (1 << 26) keeps it from running into the class.
    const uint64_t key = static_cast<uint64_t>(shape) << 32 | static_cast<uint64_t>(cls) << 28 |
                         static_cast<uint64_t>(size);
    if (auto found = m_NodeIds.find(key); found != m_NodeIds.end()) return found->second;
    if (m_Nodes.size() >= kMaxNodes) {
        Fail(m_Pc, "the code is too large for the check to follow");
        return kNotReached;
    }
    const auto id = static_cast<int32_t>(m_Nodes.size());
    m_Nodes.push_back(VMShapeNode{shape, depth, size, cls});
    m_NodeIds.emplace(key, id);
    return id;
}

// Adds one plain entry. No bytes, or a shape already lost, come back unchanged, so calls can be
// nested without a test between them. Two pushes of 4 bytes are not the same node as one of 8;
// Merge evens that out.
int32_t VMCodeAnalysis::PushPlain(int32_t shape, int32_t bytes) {
    return bytes > 0 && shape != kNotReached ? Push(shape, VMEntryClass::Plain, bytes) : shape;
}

// Takes raw bytes off the top, across entry boundaries if need be. Where it consumes them, taking
// any part of a value or string sets m_LosesValues; callers that only want to know whether the
// bytes are there pass false.
int32_t VMCodeAnalysis::TakePlain(int32_t pc, int32_t shape, int32_t bytes, bool consumes) {
    if (shape == kNotReached) return kNotReached;
    const int32_t depth = Node(shape).depth;
    if (depth < bytes) return Fail(pc, "takes %d bytes from a stack of %d", bytes, depth), kNotReached;
    // The depth test above keeps this walk from passing the root. Taking 20 bytes from a 4-byte
    // string over a 16-byte value goes round twice, while taking 4 bytes from a value leaves 12
    // plain bytes in its place.
    for (int32_t left = bytes; left > 0;) {
        const VMShapeNode top = Node(shape);
        if (top.cls == VMEntryClass::With)
            return Fail(pc, "takes %d bytes from a with block's record", bytes), kNotReached;
        if (consumes && top.cls != VMEntryClass::Plain) m_LosesValues = true;
        shape = top.parent;
        // What is left of an entry read in part is bytes nothing may read as a value.
        if (top.size > left) shape = PushPlain(shape, top.size - left);
        left -= top.size;
    }
    return shape;
}

// Takes exactly one entry of the class. Sixteen plain bytes are refused where a value is wanted,
// although the size fits: what counts is that a value was pushed there.
int32_t VMCodeAnalysis::TakeClass(int32_t pc, int32_t shape, VMEntryClass cls) {
    if (shape == kNotReached) return kNotReached;
    const int32_t size = cls == VMEntryClass::Variable ? 16 : 4;
    const VMShapeNode top = Node(shape);
    if (top.depth < size) return Fail(pc, "takes %d bytes from a stack of %d", size, top.depth), kNotReached;
    if (top.cls == VMEntryClass::With)
        return Fail(pc, "takes %d bytes from a with block's record", size), kNotReached;
    if (top.cls != cls)
        return Fail(pc, cls == VMEntryClass::Variable ? "takes a value where no value lies"
                                                      : "takes a string where no string lies"),
               kNotReached;
    return top.parent;
}

// What an operator takes for an operand of the type. A type not listed takes nothing.
int32_t VMCodeAnalysis::TakeOperand(int32_t pc, int32_t shape, uint8_t type) {
    switch (type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG: return TakePlain(pc, shape, 8);
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
    case VM_TYPE_IMMEDIATE: return TakePlain(pc, shape, 4);
    case VM_TYPE_VARIABLE: return TakeClass(pc, shape, VMEntryClass::Variable);
    case VM_TYPE_STRING: return TakeClass(pc, shape, VMEntryClass::String);
    default: return shape;
    }
}

// As TakeOperand, except that an immediate type here means there is no entry to take, where
// TakeOperand takes 4 bytes for it.
int32_t VMCodeAnalysis::TakeEntry(int32_t pc, int32_t shape, uint8_t type) {
    return type == VM_TYPE_IMMEDIATE || type == VM_TYPE_DEBUG_STRING ? shape : TakeOperand(pc, shape, type);
}

// Only values and strings keep a class of their own; numbers and bools are plain bytes of their
// entry size.
int32_t VMCodeAnalysis::PushType(int32_t shape, uint8_t type) {
    if (shape == kNotReached) return kNotReached;
    switch (type) {
    case VM_TYPE_VARIABLE: return Push(shape, VMEntryClass::Variable, 16);
    case VM_TYPE_STRING: return Push(shape, VMEntryClass::String, 4);
    default: return PushPlain(shape, KW_LOCAL::EntrySize(type));
    }
}

// Makes the top bytes one plain entry and leaves the depth as it is, for when an instruction
// rearranges bytes without regard to entry boundaries.
int32_t VMCodeAnalysis::Flatten(int32_t pc, int32_t shape, int32_t bytes) {
    return PushPlain(TakePlain(pc, shape, bytes), bytes);
}

// Gives the one stack that stands for both where two paths meet: an entry stays a value or string
// only if both paths have it so at the same place. The depths must be equal, and a with block's
// record never becomes plain bytes. The result says no more than either input, so merging at one
// instruction again and again comes to rest.
int32_t VMCodeAnalysis::Merge(int32_t pc, int32_t a, int32_t b) {
    if (a == b) return a;
    if (Node(a).depth != Node(b).depth) {
        Fail(pc, "paths meet with stack depths %d and %d", Node(a).depth, Node(b).depth);
        return kNotReached;
    }
    // The entries of the two down to what they share, the top first.
    struct Entry {
        VMEntryClass cls;
        int32_t size;
    };
    std::vector<Entry> merged;
    // Ends at the latest at the root, as the depths are equal, and earlier where the ids agree,
    // since equal ids mean that all beneath is equal too.
    while (a != b) {
        const VMShapeNode x = Node(a), y = Node(b);
        if (x.size == y.size) {
            if (x.cls != y.cls && (x.cls == VMEntryClass::With || y.cls == VMEntryClass::With)) {
                Fail(pc, "paths meet inside different with blocks");
                return kNotReached;
            }
            // A value on one path and plain bytes on the other: from here on it can no longer be
            // taken as a value.
            if (x.cls != y.cls) m_LosesValues = true;
            merged.push_back({x.cls == y.cls ? x.cls : VMEntryClass::Plain, x.size});
            a = x.parent;
            b = y.parent;
            continue;
        }
        // Entries that do not line up: plain bytes down to where both have a boundary.
        const int32_t top = x.depth;
        // Each round drops the deeper side's top entry until the depths agree. With 4 over 16
        // bytes on one side and 16 over 4 on the other, the depths go 20/20, 16/20, 16/4, 0/4,
        // 0/0, and the result is one plain entry of 20 bytes.
        do {
            const VMShapeNode& deeper = Node(a).depth >= Node(b).depth ? Node(a) : Node(b);
            if (deeper.cls == VMEntryClass::With) {
                Fail(pc, "paths meet inside different with blocks");
                return kNotReached;
            }
            if (deeper.cls != VMEntryClass::Plain) m_LosesValues = true;
            if (Node(a).depth >= Node(b).depth) a = Node(a).parent;
            else b = Node(b).parent;
        } while (Node(a).depth != Node(b).depth);
        merged.push_back({VMEntryClass::Plain, top - Node(a).depth});
    }
    // Builds the merged entries back up from the shared part, the deepest first, since they were
    // collected from the top down.
    for (auto entry = merged.rbegin(); entry != merged.rend() && a != kNotReached; ++entry)
        a = Push(a, entry->cls, entry->size);
    // Push has reported the cause by now, and Fail keeps that first message.
    if (a == kNotReached) Fail(pc, "the stack grows past what the check follows");
    return a;
}

// Ids from 100000 up are slots, those below name built-in variables. A push of a local or global
// needs a slot; "pushbltn" takes the id as a built-in's index whatever its size. With 200
// built-ins, id 199 passes and 200 does not. Without tables nothing is checked.
bool VMCodeAnalysis::CheckVariable(int32_t pc, int32_t slot, int32_t id) {
    if (!m_Tables) return true;
    const bool isSlot = id >= 100000;
    if (slot == KW_LOCAL::kPushBuiltin ? id >= m_Tables->builtinVariableCount
                             : !isSlot && (id >= 10000 || id >= m_Tables->builtinVariableCount))
        return Fail(pc, "variable %d is not in its table", id);
    if ((slot == KW_LOCAL::kPushLocal || slot == KW_LOCAL::kPushGlobal) && !isSlot) return Fail(pc, "variable %d is not a slot", id);
    return true;
}

// Ids below FUNCTION_ID_SCRIPT_BASE index the function table; from there up to
// FUNCTION_ID_SCRIPT_EXECUTE the base is subtracted to get a script's index, so base + 5 needs at
// least six scripts.
bool VMCodeAnalysis::CheckFunction(int32_t pc, int32_t id) {
    if (!m_Tables) return true;
    if (id < 0) return Fail(pc, "a call of function %d", id);
    if (id < FUNCTION_ID_SCRIPT_BASE && id >= m_Tables->functionCount)
        return Fail(pc, "function %d is not in the function table", id);
    if (id >= FUNCTION_ID_SCRIPT_BASE && id < FUNCTION_ID_SCRIPT_EXECUTE &&
        id - FUNCTION_ID_SCRIPT_BASE >= m_Tables->scriptCount)
        return Fail(pc, "script %d is not in the script table", id - FUNCTION_ID_SCRIPT_BASE);
    return true;
}

// The operands each handler reads: inside the block, and the ids they name in their tables.
bool VMCodeAnalysis::CheckOperands(int32_t pc, uint32_t word) {
    const int32_t read = OperandBytesRead(word);
    // Compared against what is left, not by adding to pc, so that the sum cannot overflow near the
    // largest length.
    if (read > m_Length - pc - 4) return Fail(pc, "the operand runs past the code's end");
    // Operands of 8 bytes are constants and name nothing in a table.
    if (!m_Tables || read != 4) return true;
    const uint32_t operand = WordAt(pc + 4);
    const uint8_t first = VM_FirstType(word);
    const int32_t slot = VM_HandlerSlot(word);
    // An argument of an enclosing call names no variable: its id holds how many environments
    // out (bits 8-15) and which argument (bits 0-7).
    const VariableRef ref{operand};
    const bool enclosingArgument = ref.ScopeInImmediate() && !ref.ScopeIsInstanceId() &&
                                   VM_Immediate(word) == KW_LOCAL::kScopeEnclosingArgument;
    switch (slot) {
    case KW_LOCAL::kPush:
        // The unsigned comparison refuses a negative index along with one that is too large.
        if (first == VM_TYPE_STRING && operand >= static_cast<uint32_t>(m_Tables->stringCount))
            return Fail(pc, "string %d is not in the string table", static_cast<int32_t>(operand));
        if (first == VM_TYPE_DEBUG_STRING) {
            // A negative count stands for having no table of debugger strings at all, as opposed
            // to an empty one.
            if (m_Tables->watchStringCount < 0) return Fail(pc, "a debugger string has no table here");
            if (operand >= static_cast<uint32_t>(m_Tables->watchStringCount))
                return Fail(pc, "debugger string %d is not in the watch's table", static_cast<int32_t>(operand));
        }
        if (first == VM_TYPE_VARIABLE && !enclosingArgument) return CheckVariable(pc, slot, ref.Id());
        return true;
    case KW_LOCAL::kPushLocal:
    case KW_LOCAL::kPushGlobal:
    case KW_LOCAL::kPushBuiltin:
        return CheckVariable(pc, slot, VariableRef{operand}.Id());
    case KW_LOCAL::kPop:
        return first != VM_TYPE_VARIABLE || enclosingArgument || CheckVariable(pc, slot, ref.Id());
    case KW_LOCAL::kCall:
        return CheckFunction(pc, static_cast<int32_t>(operand));
    default:
        return true;
    }
}

// Walks the code once in address order, so code that no path reaches has its operands checked too.
// It must come before Flow: branch targets are tested against m_Start, and the try hook's
// arguments are found through m_Prev.
bool VMCodeAnalysis::Decode() {
    // One more than the code's words, so that an index made from the end offset is still inside
    // the tables.
    const size_t words = static_cast<size_t>(m_Length / 4) + 1;
    m_Start.assign(words, 0);
    m_Prev.assign(words, -1);
    int32_t previous = -1;
    for (int32_t pc = 0; pc < m_Length;) {
        const uint32_t word = WordAt(pc);
        const int32_t size = VM_InstructionSize(word);
        if (size > m_Length - pc) return Fail(pc, "the operand runs past the code's end");
        // An operand's word stays 0. With an 8-byte instruction at offset 0, words 0 and 2 are
        // starts, word 1 is not, and m_Prev of word 2 is 0.
        m_Start[static_cast<size_t>(pc / 4)] = 1;
        m_Prev[static_cast<size_t>(pc / 4)] = previous;
        if (!CheckOperands(pc, word)) return false;
        previous = pc / 4;
        pc += size;
    }
    return true;
}

// Where a run's own level ends without "ret" (at "exit" or the code's end), the run takes the 16
// bytes on top of its stack as its result: a value, or fewer than 16 bytes (none is taken).
bool VMCodeAnalysis::EndsRun(int32_t pc, int32_t shape) {
    if (shape == kNotReached) return false;
    const VMShapeNode top = Node(shape);
    // An empty stack has no result to take, and a value on top is a proper one.
    if (top.depth == 0 || top.cls == VMEntryClass::Variable) return true;
    bool record = false;
    // Looks for a with block still open; the root, id 0, ends the walk. With one open, a short
    // stack does not pass either: 12 plain bytes alone are accepted, the same 12 above a record
    // are not.
    for (int32_t s = shape; s > 0 && !record; s = Node(s).parent) record = Node(s).cls == VMEntryClass::With;
    if (!record && top.depth < 16) return true;
    return Fail(pc, "the run ends with %d bytes on top that are no value", top.depth);
}

// Remembers the stack with which paths run off the code's end: kNotReached while none has, the
// shape while they agree, kPathsDisagree for good once two differ. Paths that stop at "ret" or
// "exit" are not noted.
void VMCodeAnalysis::NoteEnd(int32_t shape) {
    if (m_EndShape == kNotReached) m_EndShape = shape;
    else if (m_EndShape != shape) m_EndShape = kPathsDisagree;
}

// The offset counts words from the branch itself, not from the instruction after it: at offset 8,
// a branch of 3 lands at 20 and one of -2 at 0. Landing exactly on the code's end is allowed and
// ends the run. The sum is made in 64 bits so that it cannot wrap.
bool VMCodeAnalysis::BranchTarget(int32_t pc, uint32_t word, int32_t* target) {
    const int64_t at = pc + 4 * static_cast<int64_t>(VM_BranchOffset(word));
    if (at < 0 || at > m_Length || (at < m_Length && !m_Start[static_cast<size_t>(at / 4)]))
        return Fail(pc, "the branch lands at %lld, not on an instruction", static_cast<long long>(at));
    *target = static_cast<int32_t>(at);
    return true;
}

// Whether the instruction at this word index turns an int into a value and the one before it in
// the code pushes a constant, which is then given. It goes by address order alone, and an index of
// -1 (nothing before) is simply no constant.
bool VMCodeAnalysis::PushedConstant(int32_t convIndex, int32_t* value) const {
    if (convIndex < 0) return false;
    const uint32_t conv = WordAt(convIndex * 4);
    if (VM_HandlerSlot(conv) != KW_LOCAL::kConv || (VM_Mode(conv) & 3) != 0 || VM_FirstType(conv) != VM_TYPE_INT ||
        VM_SecondType(conv) != VM_TYPE_VARIABLE)
        return false;
    const int32_t pushIndex = m_Prev[static_cast<size_t>(convIndex)];
    if (pushIndex < 0) return false;
    const uint32_t push = WordAt(pushIndex * 4);
    if (VM_HandlerSlot(push) == KW_LOCAL::kPushImmediate ||
        (VM_HandlerSlot(push) == KW_LOCAL::kPush && VM_FirstType(push) == VM_TYPE_IMMEDIATE)) {
        *value = VM_Immediate(push);
        return true;
    }
    if (VM_HandlerSlot(push) == KW_LOCAL::kPush && VM_FirstType(push) == VM_TYPE_INT) {
        *value = static_cast<int32_t>(WordAt(pushIndex * 4 + 4));
        return true;
    }
    return false;
}

// A try hook whose catch and finally targets were pushed as constants just before it: the
// handler a throw dispatches to (the catch target, else the finally target) starts with the
// thrown value on what lay beneath the hook's arguments.
void VMCodeAnalysis::TryHookEntries(int32_t pc, int32_t base, std::vector<Work>* work) {
    // Going back from the call, the order is the catch target's conversion and push, then those of
    // the finally target. If either is not a constant, no handler is added here.
    const int32_t call = pc / 4;
    const int32_t catchConv = m_Prev[static_cast<size_t>(call)];
    const int32_t catchPush = catchConv >= 0 ? m_Prev[static_cast<size_t>(catchConv)] : -1;
    const int32_t finallyConv = catchPush >= 0 ? m_Prev[static_cast<size_t>(catchPush)] : -1;
    int32_t catchTarget, finallyTarget;
    if (!PushedConstant(catchConv, &catchTarget) || !PushedConstant(finallyConv, &finallyTarget)) return;
    // A target of -1 means there is none: catch -1 with finally 40 enters at 40.
    const int32_t target = catchTarget != -1 ? catchTarget : finallyTarget;
    if (!IsStart(target)) return;
    const int32_t entry = Push(base, VMEntryClass::Variable, 16);
    if (entry != kNotReached) work->push_back({target, entry});
}

// The top `moved` bytes go beneath the `over` bytes under them. Whole entries on both sides
// keep what they are; otherwise the bytes moved become plain.
int32_t VMCodeAnalysis::Swap(int32_t pc, int32_t shape, int32_t moved, int32_t over) {
    // With nothing to move, or nothing to move it past, the stack stays as it is, but the bytes
    // must still be there.
    if (moved == 0 || over == 0) return TakePlain(pc, shape, moved + over, false) == kNotReached ? kNotReached : shape;
    std::vector<VMShapeNode> entries;  // the top first
    size_t movedEntries = 0;
    int32_t below = shape, taken = 0;
    while (taken < moved + over && below > 0 && Node(below).cls != VMEntryClass::With) {
        entries.push_back(Node(below));
        taken += Node(below).size;
        // Stays 0 when no entry ends exactly at the moved bytes, that is, when the cut goes
        // through an entry.
        if (taken == moved) movedEntries = entries.size();
        below = Node(below).parent;
    }
    // Entries that do not line up become one plain entry. Flatten also reports the stacks that are
    // too shallow or run into a with block's record, where the loop above stopped short.
    if (taken != moved + over || movedEntries == 0) return Flatten(pc, shape, moved + over);
    // The moved entries go down first and those they passed go on top of them, each group in its
    // own order. A string moved beneath a value: the string is pushed on what lay below, then the
    // value on it.
    for (size_t k = movedEntries; k-- > 0 && below != kNotReached;)
        below = Push(below, entries[k].cls, entries[k].size);
    for (size_t k = entries.size(); k-- > movedEntries && below != kNotReached;)
        below = Push(below, entries[k].cls, entries[k].size);
    return below;
}

// Works out what one instruction does to stack s. The effect holds the stack once the operands are
// off (base), the stack for the instruction after it (next, kNotReached when the path stops here),
// and a branch's target with the stack it arrives with. False means a failure has been recorded.
bool VMCodeAnalysis::Step(int32_t pc, uint32_t word, int32_t s, Effect* e, std::vector<Work>* work) {
    using namespace KW_LOCAL;
    const uint8_t opcode = VM_Opcode(word);
    const uint8_t first = VM_FirstType(word), second = VM_SecondType(word);
    const auto typeByte = static_cast<uint8_t>((word >> 16) & 0xFF);
    const int32_t mode = VM_Mode(word);
    const int32_t slot = VM_HandlerSlot(word);
    // A variable operand's array index and scope, then the object (and key) a scope of -9 (-10)
    // takes. A scope popped from the stack never takes an object.
    const auto reference = [&](int32_t shape) {
        int32_t scope = VM_Immediate(word);
        if (VM_HasExtraOperand(word)) {
            const VariableRef ref{WordAt(pc + 4)};
            if (ref.HasArrayIndex()) shape = TakePlain(pc, shape, 4);
            if (!ref.ScopeInImmediate()) {
                shape = TakePlain(pc, shape, 4);
                scope = 0;
            } else if (ref.ScopeIsInstanceId()) {
                // Moves an instance id out of the way of the negative scopes: an id of -9 in the
                // word becomes 99991 and is not mistaken for the property scope.
                scope += 100000;
            }
        }
        if (scope == kScopeProperty || scope == kScopeElement) shape = TakeClass(pc, shape, VMEntryClass::Variable);
        if (scope == kScopeElement) shape = TakeClass(pc, shape, VMEntryClass::Variable);
        return shape;
    };
    const auto branch = [&](int32_t shape) {
        e->targetShape = shape;
        return BranchTarget(pc, word, &e->target);
    };
    e->base = s;
    e->next = s;
    switch (slot) {
    case kPush:
        if (first == VM_TYPE_VARIABLE) {
            e->base = reference(s);
            e->next = PushType(e->base, VM_TYPE_VARIABLE);
        } else if (first == VM_TYPE_STRING || first == VM_TYPE_DEBUG_STRING) {
            e->next = PushType(s, VM_TYPE_STRING);
        } else if (first == VM_TYPE_IMMEDIATE) {
            e->next = PushPlain(s, 4);
        } else {
            e->next = PushPlain(s, VM_OperandSize(first));
        }
        break;
    case kPushLocal:
    case kPushGlobal:
    case kPushBuiltin:
        e->next = PushType(s, VM_TYPE_VARIABLE);
        break;
    case kPushImmediate:
        e->next = PushPlain(s, 4);
        break;
    case kPop:
        if (first == VM_TYPE_IMMEDIATE) {
            // The top entry of the second type's size moves d bytes down past the d bytes above
            // it (which move up), or is copied d bytes above the top; then the stack pointer
            // moves a bytes.
            const int32_t size = EntrySize(second);
            const int32_t d = static_cast<int8_t>(word & 0xFF) * 4;
            const int32_t a = static_cast<int8_t>((word >> 8) & 0xFF) * 4;
            int32_t shape = s;
            if (d > 0) shape = Swap(pc, s, size, d);
            else if (d < 0 && -d < size) shape = Flatten(pc, s, size);
            else if (TakePlain(pc, s, size, false) == kNotReached) shape = kNotReached;
            // Bytes gained by moving the pointer up count as plain even where a value has just
            // been copied into them.
            e->next = a >= 0 ? TakePlain(pc, shape, a) : PushPlain(shape, -a);
            e->base = e->next;
        } else if (first == VM_TYPE_VARIABLE || first == VM_TYPE_INT) {
            const bool valueFirst = first == VM_TYPE_INT;
            if ((second == 8 || second == 9) && !valueFirst) {
                // Deletes (pushing whether it went) or declares a variable; no value is popped.
                e->base = reference(s);
                e->next = second == 8 ? PushType(e->base, VM_TYPE_VARIABLE) : e->base;
            } else if (EntrySize(second) == 0 || second == VM_TYPE_FLOAT) {
                e->next = kNotReached;
            } else {
                // The first type tells which lies on top: for an int the value, with the index,
                // scope and object beneath it; for a variable the other way round.
                e->base = valueFirst ? reference(TakeEntry(pc, s, second)) : TakeEntry(pc, reference(s), second);
                e->next = e->base;
            }
        } else {
            e->next = kNotReached;
        }
        break;
    case kDup: {
        if (mode != 0) {
            // Swap: the top e values move beneath the next g; other types only report. A level
            // that holds fewer stops the run.
            if (typeByte != VM_TYPE_VARIABLE) break;
            // A low byte of 0x12 moves one value (16 bytes) beneath the next two (32 bytes).
            const int32_t moved = static_cast<int32_t>((word >> 4) & 0xF) * 16;
            const int32_t over = static_cast<int32_t>(word & 0xF) * 16;
            if (Node(s).depth < moved + over) {
                e->next = kNotReached;
                break;
            }
            e->next = Swap(pc, s, moved, over);
            break;
        }
        const int32_t size = typeByte <= VM_TYPE_STRING ? EntrySize(typeByte) : 0;
        if (size == 0) break;
        // The count is one less than the entries spanned. Bit 15 asks for just the deepest of
        // them: with n = 2 on values the span is 48 bytes, and either all three are copied or,
        // with the bit, only the third from the top.
        const int32_t n = static_cast<int32_t>(word & 0x7FFF);
        const bool one = (word & 0x8000) != 0;
        const int32_t span = (n + 1) * size;
        const int32_t added = one ? size : span;
        // Values and strings are copied with their own references, each where one lies; other
        // types copy bytes, which are plain in the copy.
        if (typeByte == VM_TYPE_VARIABLE || typeByte == VM_TYPE_STRING) {
            // The copies have to fit in the margin kept above the stack, so a single dup may not
            // add more than that.
            if (added > VM_STACK_MARGIN) return Fail(pc, "a dup of %d bytes passes the stack's margin", added);
            const VMEntryClass cls = typeByte == VM_TYPE_VARIABLE ? VMEntryClass::Variable : VMEntryClass::String;
            int32_t shape = s;
            // Steps over the entries above the wanted one, whatever their class, since they are
            // not copied.
            if (one) shape = TakePlain(pc, shape, span - size, false);
            for (int32_t k = 0; k < added / size && shape != kNotReached; ++k) shape = TakeClass(pc, shape, cls);
            if (shape == kNotReached) return false;
            shape = s;
            // Starts again from s: the takes above only proved what lies there, and the originals
            // stay beneath the copies.
            for (int32_t k = 0; k < added / size && shape != kNotReached; ++k) shape = Push(shape, cls, size);
            e->next = shape;
        } else {
            if (TakePlain(pc, s, span, false) == kNotReached) return false;
            e->next = PushPlain(s, added);
        }
        break;
    }
    case kConv:
        if (mode & 3) {
            e->base = TakeOperand(pc, s, first);
            // The mode's low bit marks the forms that leave 4 plain bytes; the others leave a
            // value.
            e->next = (mode & 1) ? PushPlain(e->base, 4) : PushType(e->base, VM_TYPE_VARIABLE);
        } else {
            e->base = TakeOperand(pc, s, first);
            const bool converts = first <= VM_TYPE_STRING && second <= VM_TYPE_STRING &&
                                  !(first == VM_TYPE_VARIABLE && second == VM_TYPE_VARIABLE);
            e->next = converts ? PushType(e->base, second) : kNotReached;
        }
        break;
    case kNeg:
    case kNot: {
        if (mode == 1 || mode == 2) {
            e->base = TakeOperand(pc, s, first);
            e->next = slot == kNot && mode == 1 ? PushPlain(e->base, 4) : PushType(e->base, VM_TYPE_VARIABLE);
            break;
        }
        // In place: a value stays one; the bytes of other types become plain.
        if (first == VM_TYPE_STRING) {
            e->next = kNotReached;
        } else if (first == VM_TYPE_VARIABLE) {
            e->base = TakeClass(pc, s, VMEntryClass::Variable);
            // The value is changed where it lies, so the stack after it is the very same node,
            // while the base still shows it taken.
            e->next = e->base == kNotReached ? kNotReached : s;
        } else {
            e->base = TakePlain(pc, s, EntrySize(first));
            e->next = Flatten(pc, s, EntrySize(first));
        }
        break;
    }
    case kSet:
        // A comparison takes its right side from the top, then the left, and leaves a 4-byte
        // result.
        e->base = TakeOperand(pc, TakeOperand(pc, s, first), second);
        e->next = PushPlain(e->base, 4);
        break;
    case kBranch:
        // Nothing falls through to the next instruction; the path goes on only at the target.
        e->next = kNotReached;
        if (!branch(s)) return false;
        break;
    case kBranchTrue:
    case kBranchFalse:
        // The condition is off the stack on both ways out.
        e->base = e->next = TakePlain(pc, s, 4);
        if (e->next != kNotReached && !branch(e->next)) return false;
        break;
    case kCall: {
        const int32_t n = VM_Immediate(word);
        if (n < 0 || (first != VM_TYPE_INT && first != VM_TYPE_VARIABLE)) {
            e->next = kNotReached;
            break;
        }
        const int32_t id = first == VM_TYPE_INT ? static_cast<int32_t>(WordAt(pc + 4)) : -1;
        // Its first argument is needed for the call to have anything to run, so with none the path
        // is not followed on.
        if (first == VM_TYPE_INT && id == FUNCTION_ID_SCRIPT_EXECUTE && n < 1) {
            e->next = kNotReached;
            break;
        }
        int32_t shape = s;
        // A function value: the function, then the value to use as self, then the arguments.
        const int32_t values = n + (first == VM_TYPE_VARIABLE ? 2 : 0);
        for (int32_t k = 0; k < values && shape != kNotReached; ++k)
            shape = TakeClass(pc, shape, VMEntryClass::Variable);
        e->base = shape;
        e->next = PushType(shape, VM_TYPE_VARIABLE);
        // The shape at this point lies beneath both arguments, which is what a handler finds under
        // the thrown value.
        if (shape != kNotReached && first == VM_TYPE_INT && id == m_TryHook && n == 2) TryHookEntries(pc, shape, work);
        break;
    }
    case kPushEnv: {
        e->base = (word & kObjectTarget) ? TakeClass(pc, s, VMEntryClass::Variable) : TakePlain(pc, s, 4);
        // The record goes on whether or not there is an instance: with none, "pushenv" jumps to
        // the block's "popenv", which finds it and ends the block.
        e->next = e->base == kNotReached ? kNotReached : Push(e->base, VMEntryClass::With, VM_WITH_RECORD_SIZE);
        // The jump carries the record along, because "popenv" is refused without one on top.
        if (e->next != kNotReached && !branch(e->next)) return false;
        break;
    }
    case kPopEnv: {
        const VMShapeNode top = Node(s);
        if (top.cls != VMEntryClass::With) {
            // Only to word the failure: tells a record buried under leftover bytes from no record
            // at all.
            int32_t record = s;
            while (record > 0 && Node(record).cls != VMEntryClass::With) record = Node(record).parent;
            if (record <= 0) return Fail(pc, "the end of a with block without its record");
            return Fail(pc, "the end of a with block with %d bytes above its record",
                        top.depth - Node(record).depth);
        }
        // Back to the body with the record for the next instance; on after it without.
        if (typeByte != kLeaveEarly && !branch(s)) return false;
        e->base = e->next = top.parent;
        break;
    }
    case kRet: {
        // A type without an entry returns none: at the run's own level the stack stays as it is.
        const int32_t size = typeByte < 16 ? EntrySize(typeByte) : 0;
        // A returned entry must be of its type; with none to return, the whole stack is left for
        // EndsRun to judge.
        e->base = size > 0 ? TakeEntry(pc, s, typeByte) : s;
        e->next = kNotReached;
        if (size == 0 && typeByte != VM_TYPE_IMMEDIATE && !EndsRun(pc, s)) return false;
        break;
    }
    case kExit:
        e->next = kNotReached;
        if (!EndsRun(pc, s)) return false;
        break;
    case kPopNull:
    case kBreakSlot:
        // These slots also serve an opcode that is no break and drops its entry, below. A break
        // leaves the stack alone; the index check only looks at the 4 bytes on top.
        if (opcode == VM_OP_BREAK) {
            const int32_t code = VM_Immediate(word);
            if (code == VM_BREAK_ARRAY_CHECK && (Node(s).depth < 4 || Node(s).cls == VMEntryClass::With))
                return Fail(pc, "an index check on an empty stack");
            // A stop steps back one word and runs what it finds there.
            if (code == 0 && VM_InstructionSize(word) != 4)
                return Fail(pc, "a breakpoint word with an operand would run its operand");
            break;
        }
        e->base = e->next = TakeEntry(pc, s, first);
        break;
    default: {
        // The two-operand operators: right (first type) on top, left beneath. The object-model
        // forms (a mode, except for "rem") give a value; the typed form a value when either side
        // is one, else a string, a real or int64, or a 4-byte integer or bool.
        e->base = TakeOperand(pc, TakeOperand(pc, s, first), second);
        // The mode of "rem" does not make it an object-model form, so its result goes by its
        // types.
        const bool objectModel = mode != 0 && slot != kRem;
        uint8_t result;
        if (objectModel || first == VM_TYPE_VARIABLE || second == VM_TYPE_VARIABLE) result = VM_TYPE_VARIABLE;
        else if (first == VM_TYPE_STRING || second == VM_TYPE_STRING) result = VM_TYPE_STRING;
        else if (first == VM_TYPE_DOUBLE || second == VM_TYPE_DOUBLE || first == VM_TYPE_LONG || second == VM_TYPE_LONG)
            result = VM_TYPE_DOUBLE;
        else result = VM_TYPE_INT;
        e->next = PushType(e->base, result);
        break;
    }
    }
    // The failure is tested first because kNotReached alone is ambiguous: in next it may just mean
    // that the path ends here. A base that is lost with no failure recorded is reported after it.
    if (m_Failed) return false;
    if (e->base == kNotReached) return Fail(pc, "the stack grows past what the check follows");
    return true;
}

// Takes starts from the list, the last one first, and follows each through the code until its path
// ends or brings nothing new. An instruction is visited again when a later path changes its stack,
// and its successors then see the changed one.
bool VMCodeAnalysis::Flow(std::vector<Work> work) {
    while (!work.empty()) {
        auto [pc, shape] = work.back();
        work.pop_back();
        while (pc < m_Length) {
            // Counts each visit to an instruction, so repeated merging cannot make the work grow
            // without bound.
            if (--m_Budget < 0) return Fail(pc, "the paths are too many to follow");
            const auto index = static_cast<size_t>(pc / 4);
            if (m_Shape[index] != kNotReached) {
                const int32_t merged = Merge(pc, m_Shape[index], shape);
                if (merged == kNotReached) return false;
                // The stack known here already covers this path, so all that follows has been or
                // will be visited with it.
                if (merged == m_Shape[index]) break;
                shape = merged;
            }
            // Saves the old marks before they are overwritten; one instruction may be saved
            // several times.
            if (m_Undo) m_Undo->push_back({static_cast<int32_t>(index), m_Shape[index], m_Base[index]});
            m_Shape[index] = shape;
            const uint32_t word = WordAt(pc);
            // Push has no offset of its own to report and uses this one.
            m_Pc = pc;
            Effect effect;
            if (!Step(pc, word, shape, &effect, &work)) return false;
            m_Base[index] = effect.base;
            if (effect.target >= 0) {
                if (effect.targetShape == kNotReached) return Fail(pc, "the stack grows past what the check follows");
                // A target at the code's end has no instruction to visit: it is judged as an end
                // of the run at once, like falling off the end below.
                if (effect.target < m_Length) work.push_back({effect.target, effect.targetShape});
                else if (!EndsRun(pc, effect.targetShape)) return false;
                else NoteEnd(effect.targetShape);
            }
            if (effect.next == kNotReached) break;
            shape = effect.next;
            pc += VM_InstructionSize(word);
            if (pc >= m_Length) {
                if (!EndsRun(pc, shape)) return false;
                NoteEnd(shape);
            }
        }
    }
    return true;
}

// Starts afresh each time, so one object can serve several codes. The order matters: the starts
// from Decode are needed to judge the entry, and the tables must be sized before Flow writes to
// them. The caller's code has to stay in place while the analysis is used, since only its address
// is kept.
bool VMCodeAnalysis::Build(const uint8_t* code, int32_t length, int32_t entry, const VMVerifyTables* tables,
                           int32_t tryHookFunction, std::string* error) {
    m_Code = code;
    m_Length = length;
    m_Tables = tables;
    // With tables, their try hook counts and the parameter is ignored.
    m_TryHook = tables ? tables->tryHookFunction : tryHookFunction;
    m_Error = error;
    m_Failed = false;
    // Node 0 is the empty stack, with no parent; the walks down the tree stop at it.
    m_Nodes.assign(1, VMShapeNode{-1, 0, 0, VMEntryClass::Plain});
    m_NodeIds.clear();
    m_EndShape = kNotReached;
    m_LosesValues = false;
    if (length < 0 || length % 4 != 0) return Fail(0, "the code's length %d is not whole words", length);
    if (!Decode()) return false;
    if (entry < 0 || entry > length || entry % 4 != 0 || (entry < length && !IsStart(entry)))
        return Fail(entry, "the entry is no instruction's start");
    m_Shape.assign(m_Start.size(), kNotReached);
    m_Base.assign(m_Start.size(), kNotReached);
    // For 100 words the tables hold 101, which gives 64 * 101 + 65536 = 72000 visits.
    m_Budget = 64 * static_cast<int64_t>(m_Start.size()) + 65536;
    // Nothing to run is no error; m_EndShape then stays kNotReached.
    if (entry == length) return true;
    return Flow({{entry, 0}});
}

// Follows the code from another start with a given stack, merging into the marks that Build left.
// The shape must be an id from this same analysis. On failure the earlier results stand as before,
// so the caller can go on using them.
bool VMCodeAnalysis::AddEntry(int32_t pc, int32_t shape, std::string* error) {
    m_Error = error;
    m_Failed = false;
    if (!IsStart(pc)) return Fail(pc, "the handler is no instruction's start");
    std::vector<Undo> undo;
    m_Undo = &undo;
    m_Budget = 64 * static_cast<int64_t>(m_Start.size()) + 65536;
    const int32_t endShape = m_EndShape;
    const bool losesValues = m_LosesValues;
    const bool ok = Flow({{pc, shape}});
    // The undo list is local to this call, so the pointer must not outlive it.
    m_Undo = nullptr;
    if (!ok) {
        m_EndShape = endShape;
        m_LosesValues = losesValues;
        // Newest first: where an instruction was marked twice, the last write restores the mark it
        // had before this call. Nodes added to the tree stay.
        for (auto u = undo.rbegin(); u != undo.rend(); ++u) {
            m_Shape[static_cast<size_t>(u->index)] = u->shape;
            m_Base[static_cast<size_t>(u->index)] = u->base;
        }
    }
    return ok;
}
