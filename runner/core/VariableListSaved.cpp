// The saved form of a variable list: the entry count, then per entry the variable's name and
// its value. Names are looked up in one table both ways, so a round trip keeps every
// variable under its own name.
#include "core/Console.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "core/VariableList.h"
#include "core/Variables.h"

namespace {
namespace KW_LOCAL {

const char* const UNKNOWN_VARIABLE_NAME = "<unknown variable>";

// Names go through the buffer's own value calls (string values, type 11).
void WriteName(IBuffer* buffer, const char* name) {
    DynValue v;
    DynValue_InitString(&v, name);
    buffer->Write(BUFFER_STRING, &v);
    DynValue_Free(&v);
}

// A memory-manager copy of the next string value, or null when none could be read.
char* ReadName(IBuffer* buffer) {
    DynValue v;
    DynValue_SetUndefinedRaw(&v);
    char* copy = nullptr;
    if (buffer->Read(BUFFER_STRING, &v) >= 0 && v.Kind() == VALUE_STRING) {
        const char* text = DynValue_GetText(&v);
        copy = String_Duplicate(text ? text : "");
    }
    DynValue_Free(&v);
    return copy;
}

}  // namespace KW_LOCAL
}  // namespace

// The saved form: the entry count, then per entry its variable name and its value.
void CVariableList::Serialise(IBuffer* buffer) const {
    DynValue count = DynValue_Real(m_Count);
    buffer->Write(BUFFER_S32, &count);
    for (BucketIterator it = BucketIterator_Begin(this); it.current; BucketIterator_Next(&it)) {
        const VariableListEntry* e = it.current;
        const char* name = nullptr;
        switch (e->key.Kind()) {
        case VALUE_INT32:
            if (VariableList_GetNameTable().nameOf) name = VariableList_GetNameTable().nameOf(e->key.i32);
            if (!name) name = KW_LOCAL::UNKNOWN_VARIABLE_NAME;
            break;
        case VALUE_STRING:
            name = (e->key.str && e->key.str->text) ? e->key.str->text : "";
            break;
        default:
            // A property keyed by another value has no variable name; the reader skips it.
            name = "";
            break;
        }
        KW_LOCAL::WriteName(buffer, name);
        DynValue_Save(&e->value, buffer);
    }
}

bool CVariableList::Deserialise(IBuffer* buffer) {
    Clear();
    DynValue countValue = DynValue_Real(0.0);
    int64_t count = 0;
    const bool counted = buffer->Read(BUFFER_S32, &countValue) >= 0;
    if (counted) count = DynValue_ToInt64(&countValue);
    DynValue_Free(&countValue);
    if (!counted) return false;
    for (int64_t i = 0; i < count; ++i) {
        char* name = KW_LOCAL::ReadName(buffer);
        // Nothing more to read: the rest of the record is missing.
        if (!name) return false;
        bool loaded = false;
        int32_t id = VariableList_GetNameTable().idOf ? VariableList_GetNameTable().idOf(name) : -1;
        if (id < 0) {
            g_pMainConsole->Output("WARNING: Load game failed to find variable \"%s\"\n", name);
            DynValue skipped;
            DynValue_SetUndefinedRaw(&skipped);
            loaded = DynValue_Load(&skipped, buffer);
            DynValue_Free(&skipped);
        } else {
            VariableListEntry* e = VariableListEntry_New(&g_VariableEntryPool, id);
            DynValue_SetUndefinedRaw(&e->value);
            loaded = Variable_LoadValue(&e->value, buffer);
            Insert(e);
        }
        MEM_FREE(name);
        if (!loaded) return false;
    }
    return true;
}

