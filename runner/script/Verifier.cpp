#include "script/Verifier.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Builtins.h"
#include "script/Bytecode.h"
#include "script/VMFrame.h"

namespace {

// A with block's record, whatever the number of instances it holds, counts as one entry.
constexpr int32_t WITH_RECORD = 16;
// The type byte of a "popenv" that leaves its block early: it drops the record and goes on.
constexpr uint32_t LEAVE_EARLY = 0xF0;
// The thrown value a handler starts with.
constexpr int32_t HANDLER_ENTRY = 16;
constexpr int32_t UNVISITED = INT32_MIN;

bool KnownType(uint8_t type) { return type <= VM_TYPE_DEBUG_STRING || type == VM_TYPE_IMMEDIATE; }

// The bytes an entry of the type takes on the stack ("push.e" pushes 4).
int32_t EntrySize(uint8_t type) { return type == VM_TYPE_IMMEDIATE ? 4 : VM_StackEntrySize(type); }

// The size of an operator's result: a variable when either side is one (or in the object-model
// forms), else a string, a real or int64, or an int32.
int32_t ResultSize(uint8_t right, uint8_t left, int32_t mode) {
    if (right == VM_TYPE_VARIABLE || left == VM_TYPE_VARIABLE || mode != 0) return 16;
    if (right == VM_TYPE_STRING || left == VM_TYPE_STRING) return 4;
    if (right == VM_TYPE_DOUBLE || left == VM_TYPE_DOUBLE || right == VM_TYPE_LONG || left == VM_TYPE_LONG) return 8;
    return 4;
}

class Verifier {
public:
    Verifier(const uint8_t* code, int32_t length, const VMVerifyTables& tables, std::string* error, int32_t entry)
        : m_Code(code), m_Length(length), m_Entry(entry), m_Tables(tables), m_Error(error),
          m_Depth(static_cast<size_t>(length / 4 + 1), UNVISITED), m_With(static_cast<size_t>(length / 4 + 1), NO_WITH),
          m_Start(static_cast<size_t>(length / 4 + 1), 0) {}

    bool Run() {
        if (m_Length < 0 || m_Length % 4 != 0) return Fail(0, "the code's length %d is not whole words", m_Length);
        if (!Decode()) return false;
        if (m_Entry < 0 || m_Entry > m_Length || m_Entry % 4 != 0 || (m_Entry < m_Length && !m_Start[Index(m_Entry)]))
            return Fail(m_Entry, "the entry is no instruction's start");
        if (m_Length == 0) return true;
        if (m_Entry < m_Length && !Flow(m_Entry, 0, NO_WITH)) return false;
        // What no path reaches is a handler's entry.
        for (int32_t pc = 0; pc < m_Length; pc += 4)
            if (m_Start[Index(pc)] && m_Depth[Index(pc)] == UNVISITED && !Flow(pc, HANDLER_ENTRY, NO_WITH)) return false;
        return true;
    }

private:
    // The with blocks open at an instruction, as a chain of records from the innermost out.
    struct WithRecord {
        int32_t top;    // the stack depth with the record on top
        int32_t outer;  // the enclosing block's record, or NO_WITH
    };
    static constexpr int32_t NO_WITH = -1;

    static size_t Index(int32_t pc) { return static_cast<size_t>(pc / 4); }

    // The depth below which the innermost open block's record lies: nothing but its "popenv"
    // takes from there.
    int32_t Floor(int32_t with) const { return with == NO_WITH ? 0 : m_Records[static_cast<size_t>(with)].top; }

    // Two chains of open blocks whose records sit at the same depths.
    bool SameBlocks(int32_t a, int32_t b) const {
        while (a != b) {
            if (a == NO_WITH || b == NO_WITH) return false;
            const WithRecord& x = m_Records[static_cast<size_t>(a)];
            const WithRecord& y = m_Records[static_cast<size_t>(b)];
            if (x.top != y.top) return false;
            a = x.outer;
            b = y.outer;
        }
        return true;
    }

    bool Fail(int32_t pc, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (m_Error) *m_Error = "offset " + std::to_string(pc) + ": " + text;
        return false;
    }

    // Every instruction: known opcode and types, operands inside the block, ids in their tables.
    bool Decode() {
        for (int32_t pc = 0; pc < m_Length;) {
            const uint32_t word = VM_ReadWord(m_Code, pc);
            const uint8_t opcode = VM_Opcode(word);
            if (std::strcmp(VM_OpcodeName(opcode), "unknown") == 0) return Fail(pc, "unknown opcode 0x%02X", opcode);
            const int32_t size = VM_InstructionSize(word);
            if (size > m_Length - pc) return Fail(pc, "the operand runs past the code's end");
            m_Start[Index(pc)] = 1;
            if (!CheckOperands(pc, word)) return false;
            pc += size;
        }
        return true;
    }

    bool CheckOperands(int32_t pc, uint32_t word) {
        const uint8_t opcode = VM_Opcode(word);
        const uint8_t first = VM_FirstType(word), second = VM_SecondType(word);
        const bool branch = VM_IsBranchForm(word);
        if (!branch && !KnownType(first)) return Fail(pc, "unknown type %d", first);
        const bool twoTypes = (word & 0xA0000000u) == 0;
        const bool storeKind = opcode == VM_OP_POP || opcode == VM_OP_POPV;
        if (twoTypes && !KnownType(second) && !(storeKind && (second == 8 || second == 9)))
            return Fail(pc, "unknown type %d", second);
        const uint32_t operand = VM_HasExtraOperand(word) && VM_OperandSize(first) == 4 ? VM_ReadWord(m_Code, pc + 4) : 0;
        if (opcode == VM_OP_PUSH && first == VM_TYPE_STRING && static_cast<int32_t>(operand) >= m_Tables.stringCount)
            return Fail(pc, "string %d is not in the string table", static_cast<int32_t>(operand));
        if (opcode == VM_OP_PUSH && first == VM_TYPE_DEBUG_STRING) {
            if (m_Tables.watchStringCount < 0) return Fail(pc, "a debugger string has no table here");
            if (operand >= static_cast<uint32_t>(m_Tables.watchStringCount))
                return Fail(pc, "debugger string %d is not in the watch's table", static_cast<int32_t>(operand));
        }
        const bool variable = VM_HasExtraOperand(word) && first == VM_TYPE_VARIABLE &&
                              (opcode == VM_OP_PUSH || opcode == VM_OP_PUSH_L || opcode == VM_OP_PUSH_G ||
                               opcode == VM_OP_PUSH_B || opcode == VM_OP_POP);
        if (variable && !CheckVariable(pc, opcode, VariableRef{operand}.Id())) return false;
        if (opcode == VM_OP_CALL || opcode == VM_OP_CALLV) {
            if (VM_Immediate(word) < 0) return Fail(pc, "a call with %d arguments", VM_Immediate(word));
            if (opcode == VM_OP_CALL && !CheckFunction(pc, static_cast<int32_t>(operand), VM_Immediate(word)))
                return false;
        }
        return true;
    }

    bool CheckVariable(int32_t pc, uint8_t opcode, int32_t id) {
        const bool slot = id >= 100000;
        if (opcode == VM_OP_PUSH_B ? id >= m_Tables.builtinVariableCount
                                   : !slot && (id >= 10000 || id >= m_Tables.builtinVariableCount))
            return Fail(pc, "variable %d is not in its table", id);
        if ((opcode == VM_OP_PUSH_L || opcode == VM_OP_PUSH_G) && !slot)
            return Fail(pc, "variable %d is not a slot", id);
        return true;
    }

    bool CheckFunction(int32_t pc, int32_t id, int32_t argc) {
        if (id < 0) return Fail(pc, "a call of function %d", id);
        if (id < FUNCTION_ID_SCRIPT_BASE && id >= m_Tables.functionCount)
            return Fail(pc, "function %d is not in the function table", id);
        if (id == FUNCTION_ID_SCRIPT_EXECUTE && argc < 1) return Fail(pc, "script_execute without the script");
        if (id >= FUNCTION_ID_SCRIPT_BASE && id < FUNCTION_ID_SCRIPT_EXECUTE &&
            id - FUNCTION_ID_SCRIPT_BASE >= m_Tables.scriptCount)
            return Fail(pc, "script %d is not in the script table", id - FUNCTION_ID_SCRIPT_BASE);
        return true;
    }

    // A target must be an instruction's start (or the code's end, which ends the run).
    bool Target(int32_t pc, uint32_t word, int32_t* target) {
        const int64_t at = pc + 4 * static_cast<int64_t>(VM_BranchOffset(word));
        if (at < 0 || at > m_Length || (at < m_Length && !m_Start[Index(static_cast<int32_t>(at))]))
            return Fail(pc, "the branch lands at %lld, not on an instruction", static_cast<long long>(at));
        *target = static_cast<int32_t>(at);
        return true;
    }

    // Where a path stands: the stack depth and the innermost open with block.
    struct State {
        int32_t depth;
        int32_t with;
    };

    // Follows every path from pc with the depth and open blocks given.
    bool Flow(int32_t entry, int32_t entryDepth, int32_t entryWith) {
        std::vector<std::pair<int32_t, State>> work{{entry, State{entryDepth, entryWith}}};
        while (!work.empty()) {
            auto [pc, state] = work.back();
            work.pop_back();
            while (pc < m_Length) {
                int32_t& seen = m_Depth[Index(pc)];
                if (seen != UNVISITED) {
                    if (seen != state.depth)
                        return Fail(pc, "paths meet with stack depths %d and %d", seen, state.depth);
                    if (!SameBlocks(m_With[Index(pc)], state.with))
                        return Fail(pc, "paths meet inside different with blocks");
                    break;
                }
                seen = state.depth;
                m_With[Index(pc)] = state.with;
                const uint32_t word = VM_ReadWord(m_Code, pc);
                int32_t next = pc + VM_InstructionSize(word);
                int32_t jump = -1;
                State jumpState{0, NO_WITH};
                bool ends = false;
                if (!Step(pc, word, &state, &jump, &jumpState, &ends)) return false;
                if (jump >= 0) work.push_back({jump, jumpState});
                if (ends) break;
                pc = next;
            }
        }
        return true;
    }

    // The stack effect of one instruction; jump and its state name a second successor.
    bool Step(int32_t pc, uint32_t word, State* state, int32_t* jump, State* jumpState, bool* ends) {
        const uint8_t opcode = VM_Opcode(word);
        const uint8_t first = VM_FirstType(word), second = VM_SecondType(word);
        int32_t* depth = &state->depth;
        // What the instruction may reach: the stack above the innermost open block's record.
        const int32_t floor = Floor(state->with);
        const int32_t room = *depth - floor;
        auto take = [&](int32_t bytes) {
            if (*depth < bytes) return Fail(pc, "takes %d bytes from a stack of %d", bytes, *depth);
            if (*depth - floor < bytes) return Fail(pc, "takes %d bytes from a with block's record", bytes);
            *depth -= bytes;
            return true;
        };
        auto branch = [&]() {
            *jumpState = *state;
            return Target(pc, word, jump);
        };
        auto target = [&](int32_t scope) { return scope == -9 ? 16 : scope == -10 ? 32 : 0; };
        // The array index, scope and object a variable operand takes.
        auto reference = [&]() {
            int32_t bytes = target(VM_Immediate(word));
            if (VM_HasExtraOperand(word)) {
                const VariableRef ref{VM_ReadWord(m_Code, pc + 4)};
                if (ref.HasArrayIndex()) bytes += 4;
                if (!ref.ScopeInImmediate()) bytes += 4;
            }
            return take(bytes);
        };
        switch (opcode) {
        case VM_OP_PUSH:
        case VM_OP_PUSHV:
            if (first == VM_TYPE_VARIABLE && !reference()) return false;
            // A watch's string goes on the stack as a string entry.
            *depth += first == VM_TYPE_VARIABLE ? 16 : first == VM_TYPE_DEBUG_STRING ? 4 : EntrySize(first);
            return true;
        case VM_OP_PUSH_L:
        case VM_OP_PUSH_G:
        case VM_OP_PUSH_B:
            *depth += 16;
            return true;
        case VM_OP_PUSH_I:
            *depth += 4;
            return true;
        case VM_OP_POP:
        case VM_OP_POPV: {
            if (first == VM_TYPE_IMMEDIATE) {
                // The rearrangement moves the top entry d bytes up, then the pointer a bytes.
                const int32_t d = static_cast<int8_t>(word & 0xFF) * 4;
                const int32_t a = static_cast<int8_t>((word >> 8) & 0xFF) * 4;
                const int32_t span = EntrySize(second) + (d > 0 ? d : 0);
                if (room < span || room < a) return Fail(pc, "a rearrangement past the stack's start");
                *depth -= a;
                return true;
            }
            if (first != VM_TYPE_INT && first != VM_TYPE_VARIABLE) return Fail(pc, "a store of type %d", first);
            if (second == VM_TYPE_FLOAT || second == VM_TYPE_DEBUG_STRING || second == VM_TYPE_IMMEDIATE)
                return Fail(pc, "a store of a value of type %d", second);
            const int32_t value = second == 8 || second == 9 ? 0 : EntrySize(second);
            if (!take(value) || !reference()) return false;
            if (second == 8) *depth += 16;
            return true;
        }
        case VM_OP_DUP: {
            const int32_t size = EntrySize(first);
            if (VM_Mode(word) != 0) {
                const int32_t moved = static_cast<int32_t>(((word >> 4) & 0xF) + (word & 0xF)) * 16;
                return room >= moved || Fail(pc, "a swap of %d bytes from a stack of %d", moved, room);
            }
            if (size == 0) return true;
            const int32_t n = static_cast<int32_t>(word & 0x7FFF);
            const int32_t span = (n + 1) * size;
            const int32_t added = (word & 0x8000) ? size : span;
            if (added > VM_STACK_MARGIN) return Fail(pc, "a dup of %d bytes passes the stack's margin", added);
            if (room < span) return Fail(pc, "a dup of %d bytes from a stack of %d", span, room);
            *depth += added;
            return true;
        }
        case VM_OP_CONV: {
            if (!take(EntrySize(first))) return false;
            *depth += (word & 0x100) ? 4 : (word & 0x200) ? 16 : EntrySize(second);
            return true;
        }
        case VM_OP_NEG:
        case VM_OP_NOT:
            if (VM_Mode(word) == 0) return take(EntrySize(first)) && (*depth += EntrySize(first), true);
            if (!take(EntrySize(first))) return false;
            *depth += opcode == VM_OP_NOT && VM_Mode(word) == 1 ? 4 : 16;
            return true;
        case VM_OP_SET:
            if (!take(EntrySize(first) + EntrySize(second))) return false;
            *depth += 4;
            return true;
        case VM_OP_B:
            *ends = true;
            return branch();
        case VM_OP_BT:
        case VM_OP_BF:
            return take(4) && branch();
        case VM_OP_PUSHENV:
            // The record goes on whether or not there is an instance: with none, "pushenv" jumps
            // to the block's "popenv", which finds the record and ends the block.
            if (!take((word & 0x800000) ? 16 : 4)) return false;
            *depth += WITH_RECORD;
            m_Records.push_back(WithRecord{*depth, state->with});
            state->with = static_cast<int32_t>(m_Records.size() - 1);
            return branch();
        case VM_OP_POPENV: {
            if (state->with == NO_WITH) return Fail(pc, "the end of a with block without its record");
            if (room != 0) return Fail(pc, "the end of a with block with %d bytes above its record", room);
            // Back to the body with the record for the next instance; on after it without.
            const bool early = ((word >> 16) & 0xFF) == LEAVE_EARLY;
            if (!early && !branch()) return false;
            *depth -= WITH_RECORD;
            state->with = m_Records[static_cast<size_t>(state->with)].outer;
            return true;
        }
        case VM_OP_CALL:
        case VM_OP_CALLV: {
            const int32_t n = VM_Immediate(word);
            if (!take(16 * n + (opcode == VM_OP_CALLV ? 32 : 0))) return false;
            *depth += 16;
            return true;
        }
        case VM_OP_RET:
            *ends = true;
            return take(first == VM_TYPE_IMMEDIATE ? 0 : EntrySize(first));
        case VM_OP_EXIT:
            *ends = true;
            return true;
        case VM_OP_POPZ:
            return take(first >= VM_TYPE_DEBUG_STRING ? 0 : EntrySize(first));
        case VM_OP_BREAK:
            return VM_Immediate(word) != VM_BREAK_ARRAY_CHECK || room >= 4 ||
                   Fail(pc, "an index check on an empty stack");
        default:
            // The two-operand operators.
            if (!take(EntrySize(first) + EntrySize(second))) return false;
            *depth += ResultSize(first, second, VM_Mode(word));
            return true;
        }
    }

    const uint8_t* m_Code;
    int32_t m_Length;
    int32_t m_Entry;
    const VMVerifyTables& m_Tables;
    std::string* m_Error;
    std::vector<int32_t> m_Depth;  // per word: the stack depth on entry, once a path reached it
    std::vector<int32_t> m_With;   // per word: the innermost with block open on entry
    std::vector<WithRecord> m_Records;
    std::vector<uint8_t> m_Start;  // per word: an instruction starts there
};

}  // namespace

bool VM_VerifyBytecode(const uint8_t* code, int32_t length, const VMVerifyTables& tables, std::string* error,
                      int32_t entry) {
    return Verifier(code, length, tables, error, entry).Run();
}
