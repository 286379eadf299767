/*
 * Keeps the table that lets a 4-byte stack entry stand for a text record, and turns typed stack
 * entries into whole values. A handle is handed out for a record, looked up while the entry lives
 * and given back once the entry is consumed; the table is shared by the whole process and takes no
 * lock. Converting a string entry reads the table but leaves the handle in place, so the code that
 * pops the entry must release it afterwards. The two name functions only map codes to fixed text.
 */
#include "script/Bytecode.h"

#include <cstring>
#include <vector>

namespace {
namespace KW_LOCAL {

// Handle n names records[n - 1]; released slots are reused.
struct StringHandleTable {
    // A null element marks a released slot, whose handle then waits in freeHandles.
    std::vector<SharedText*> records;
    std::vector<uint32_t> freeHandles;
};

StringHandleTable& Handles() {
    static StringHandleTable table;
    return table;
}

}  // namespace KW_LOCAL
}  // namespace

// Equal records are not looked for: asking twice for one record gives two handles, each to be
// released. The record's reference count is not touched here.
uint32_t VM_StringHandleOf(SharedText* record) {
    if (!record) return 0;
    KW_LOCAL::StringHandleTable& t = KW_LOCAL::Handles();
    // The handle released last goes out first: with three records and handle 2 released, the next
    // call answers 2 again, not 4.
    if (!t.freeHandles.empty()) {
        const uint32_t handle = t.freeHandles.back();
        t.freeHandles.pop_back();
        t.records[handle - 1] = record;
        return handle;
    }
    t.records.push_back(record);
    return static_cast<uint32_t>(t.records.size());
}

SharedText* VM_StringRecord(uint32_t handle) {
    const KW_LOCAL::StringHandleTable& t = KW_LOCAL::Handles();
    return handle >= 1 && handle <= t.records.size() ? t.records[handle - 1] : nullptr;
}

void VM_ReleaseStringHandle(uint32_t handle) {
    KW_LOCAL::StringHandleTable& t = KW_LOCAL::Handles();
    // The null test makes a second release do nothing; otherwise the handle would be listed free
    // twice and later name two records at once.
    if (handle < 1 || handle > t.records.size() || !t.records[handle - 1]) return;
    t.records[handle - 1] = nullptr;
    t.freeHandles.push_back(handle);
}

const char* VM_OpcodeName(uint8_t opcode) {
    switch (opcode) {
    case VM_OP_POPV: return "popv";
    case VM_OP_CONV: return "conv";
    case VM_OP_MUL: return "mul";
    case VM_OP_DIV: return "div";
    case VM_OP_REM: return "rem";
    case VM_OP_MOD: return "mod";
    case VM_OP_ADD: return "add";
    case VM_OP_SUB: return "sub";
    case VM_OP_AND: return "and";
    case VM_OP_OR: return "or";
    case VM_OP_XOR: return "xor";
    case VM_OP_NEG: return "neg";
    case VM_OP_NOT: return "not";
    case VM_OP_SHL: return "shl";
    case VM_OP_SHR: return "shr";
    case VM_OP_SET: return "set";
    case VM_OP_POP: return "pop";
    case VM_OP_PUSHV: return "pushv";
    case VM_OP_PUSH_I: return "push.i";
    case VM_OP_DUP: return "dup";
    case VM_OP_CALLV:
    case VM_OP_CALL: return "call";
    case VM_OP_RET: return "ret";
    case VM_OP_EXIT: return "exit";
    case VM_OP_POPZ: return "popz";
    case VM_OP_B: return "b";
    case VM_OP_BT: return "bt";
    case VM_OP_BF: return "bf";
    case VM_OP_PUSHENV: return "pushenv";
    case VM_OP_POPENV: return "popenv";
    case VM_OP_PUSH: return "push";
    case VM_OP_PUSH_L: return "push.l";
    case VM_OP_PUSH_G: return "push.g";
    case VM_OP_PUSH_B: return "push.b";
    case VM_OP_BREAK: return "break";
    default: return "unknown";
    }
}

const char* VM_DataTypeSuffix(uint8_t type) {
    static const char* const suffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                             "",   "",   "",   "",   "",   "",   "",   ".e"};
    return suffixes[type & 0x0F];
}

namespace {
namespace KW_LOCAL {

// Copies bytes because an entry may start at an address not aligned for T, such as a double above
// a 4-byte entry.
template <typename T>
T ReadAt(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// out takes a copy of the value (strings share their record).
void CopyInto(DynValue* out, const DynValue& value) {
    DynValue_SetUndefinedRaw(out);
    DynValue_Assign(out, &value);
}

}  // namespace KW_LOCAL
}  // namespace

// Overwrites out without freeing what it held, so pass one that owns nothing.
const uint8_t* VM_StackEntryToValue(DynValue* out, const uint8_t* entry, uint8_t type) {
    using namespace KW_LOCAL;
    switch (type & 0x0F) {
    case VM_TYPE_DOUBLE: *out = DynValue_Real(ReadAt<double>(entry)); break;
    case VM_TYPE_FLOAT: *out = DynValue_Real(ReadAt<float>(entry)); break;
    case VM_TYPE_INT: *out = DynValue_Real(ReadAt<int32_t>(entry)); break;
    // Integers beyond 2^53 in magnitude may be rounded.
    case VM_TYPE_LONG: *out = DynValue_Real(static_cast<double>(ReadAt<int64_t>(entry))); break;
    case VM_TYPE_BOOL:
        out->real = ReadAt<int32_t>(entry) != 0 ? 1.0 : 0.0;
        out->flags = 0;
        out->kind = VALUE_BOOL;
        break;
    case VM_TYPE_VARIABLE: CopyInto(out, ReadAt<DynValue>(entry)); break;
    case VM_TYPE_STRING: {
        DynValue v;
        v.bits = 0;
        // A released or zero handle gives a string value with a null record.
        v.str = VM_StringRecord(ReadAt<uint32_t>(entry));
        v.flags = 0;
        v.kind = VALUE_STRING;
        CopyInto(out, v);
        break;
    }
    default: DynValue_SetUndefinedRaw(out); break;
    }
    // Moves 16 bytes for a variable, 4 for a string, and none for types 7 to 15.
    return entry + VM_StackEntrySize(type);
}

