// The variable-name tables: the user table of compiled references, the global and instance
// tables of the data file's variable chunk, and the local lists of each code entry.
#include <cstring>
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"

// Chooses the naming scheme: while false, ids index the user table; once true, they index the
// declared instance, global or local names.
bool g_VariablesDeclared = false;
// Goes up whenever a NameTable is appended to, stored into or freed, so a remembered name or index
// can be checked for age. Loading local lists does not change it.
uint32_t g_VariableNameChanges = 0;

namespace {
namespace KW_LOCAL {

// A growable array of memory-manager name copies (entries may be null).
struct NameTable {
    char** names = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    // Only grows. New slots are set to null because Free looks at every slot up to the capacity,
    // used or not.
    void Reserve(int32_t n) {
        if (n <= capacity) return;
        names = static_cast<char**>(MEM_REALLOC(names, sizeof(char*) * static_cast<size_t>(n)));
        for (int32_t i = capacity; i < n; ++i) names[i] = nullptr;
        capacity = n;
    }
    int32_t Append(const char* name) {
        // Capacity goes 16, 32, 64 and so on; the 17th name makes it 32.
        if (count >= capacity) Reserve(capacity < 16 ? 16 : capacity * 2);
        names[count] = String_Duplicate(name);
        ++g_VariableNameChanges;
        // Returns the index the name was just stored at, then counts it.
        return count++;
    }
    // Stores a copy at an index inside the table; false outside it.
    bool Store(int32_t index, const char* name) {
        // The table does not grow here: Resize must have made the slot beforehand. A name already
        // there is freed and replaced.
        if (index < 0 || index >= count) return false;
        if (names[index]) MEM_FREE(names[index]);
        names[index] = String_Duplicate(name);
        ++g_VariableNameChanges;
        return true;
    }
    int32_t Find(const char* name) const {
        if (!name) return -1;
        // A linear search; of two equal names the lower index wins, and empty slots are passed
        // over.
        for (int32_t i = 0; i < count; ++i) {
            if (names[i] && std::strcmp(names[i], name) == 0) return i;
        }
        return -1;
    }
    // Null means either an index outside the table or a slot with no name yet. The text stays
    // owned by the table and ends with the next Store to that slot or Free.
    const char* At(int32_t index) const { return (index >= 0 && index < count) ? names[index] : nullptr; }
    // Sized to exactly n empty entries.
    void Resize(int32_t n) {
        // Old names are dropped, not carried over. A size of zero or less leaves the table empty.
        Free();
        if (n <= 0) return;
        Reserve(n);
        count = n;
    }
    void Free() {
        for (int32_t i = 0; i < capacity; ++i) {
            if (names[i]) MEM_FREE(names[i]);
        }
        if (names) MEM_FREE(names);
        names = nullptr;
        count = capacity = 0;
        ++g_VariableNameChanges;
    }
};

NameTable g_UserNames;
NameTable g_GlobalNames;
NameTable g_InstanceNames;

// The local names of one code entry. The record owns codeName, the names array and each string in
// it; names is null when count is 0.
struct LocalList {
    char* codeName;
    int32_t count;
    char** names;
};
LocalList* g_Locals = nullptr;
int32_t g_LocalCount = 0;

void FreeLocals() {
    for (int32_t r = 0; r < g_LocalCount; ++r) {
        LocalList& l = g_Locals[r];
        if (l.codeName) MEM_FREE(l.codeName);
        for (int32_t i = 0; i < l.count; ++i) {
            if (l.names[i]) MEM_FREE(l.names[i]);
        }
        if (l.names) MEM_FREE(l.names);
    }
    // Goes last, since the records in this block hold the pointers freed above. The reset makes a
    // second call harmless.
    if (g_Locals) MEM_FREE(g_Locals);
    g_Locals = nullptr;
    g_LocalCount = 0;
}

// Returns the first list with that code name, or null. The pointer holds only until the lists are
// loaded again or freed.
const LocalList* FindLocals(const char* codeName) {
    if (!codeName) return nullptr;
    for (int32_t r = 0; r < g_LocalCount; ++r) {
        if (g_Locals[r].codeName && std::strcmp(g_Locals[r].codeName, codeName) == 0) return &g_Locals[r];
    }
    return nullptr;
}

const char* UnknownIfNull(const char* name) { return name ? name : "<unknown variable>"; }

// The names of variable ids as the saved forms of variable lists write and read them.
const char* NameOfId(int32_t id) {
    // Ids below the limit are built-ins and are never looked up in the tables. Above it the table
    // index is the id less VARIABLE_ID_BASE, so VARIABLE_ID_BASE + 3 is entry 3; an id under the
    // base gives a negative index and so null.
    if (id < BUILTIN_VARIABLE_ID_LIMIT) {
        return id >= 0 && id < Variable_BuiltIn_Count() ? Variable_BuiltIn_GetName(id) : nullptr;
    }
    const int32_t i = id - VARIABLE_ID_BASE;
    return g_VariablesDeclared ? g_InstanceNames.At(i) : g_UserNames.At(i);
}

int32_t IdOfName(const char* name) {
    // Built-ins are tried first, so a declared variable of the same name is not reached. The table
    // choice must match the one in NameOfId, or a saved name would come back as another id.
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    const int32_t i = g_VariablesDeclared ? g_InstanceNames.Find(name) : g_UserNames.Find(name);
    return i >= 0 ? VARIABLE_ID_BASE + i : -1;
}

int32_t FindGlobalSlot(const char* name) { return g_GlobalNames.Find(name); }
int32_t FindInstanceSlot(const char* name) { return g_InstanceNames.Find(name); }

}  // namespace KW_LOCAL
}  // namespace

// The object base and the saved variable lists name variables through these tables.
void Variable_InstallNameHooks() {
    using namespace KW_LOCAL;
    // These two hooks answer plain slot indices, or -1, while the table installed below works with
    // ids that include VARIABLE_ID_BASE.
    g_ObjectBaseHooks.findGlobalSlot = FindGlobalSlot;
    g_ObjectBaseHooks.findInstanceSlot = FindInstanceSlot;
    VariableNameTable table;
    table.nameOf = NameOfId;
    table.idOf = IdOfName;
    VariableList_SetNameTable(table);
}

int32_t VariableName_FindUser(const char* name) {
    const int32_t i = KW_LOCAL::g_UserNames.Find(name);
    // The miss is tested before the base is added; otherwise -1 would turn into the number just
    // below VARIABLE_ID_BASE.
    return i >= 0 ? VARIABLE_ID_BASE + i : -1;
}

int32_t VariableName_FindOrAddUser(const char* name) {
    int32_t i = KW_LOCAL::g_UserNames.Find(name);
    // Appending moves no existing entry, so ids given out earlier keep their names.
    if (i < 0) i = KW_LOCAL::g_UserNames.Append(name ? name : "");
    return VARIABLE_ID_BASE + i;
}

int32_t VariableName_FindOrAdd(const char* name) {
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    return VariableName_FindOrAddUser(name);
}

int32_t VariableName_UserCount() { return KW_LOCAL::g_UserNames.count; }
const char* VariableName_GetUser(int32_t index) { return KW_LOCAL::g_UserNames.At(index); }

void Code_Variable_Init(int32_t globalCount, int32_t instanceCount) {
    // Must run before Code_Variable_Add, which can only fill slots made here. The user table and
    // the local lists are left as they are.
    KW_LOCAL::g_GlobalNames.Resize(globalCount);
    KW_LOCAL::g_InstanceNames.Resize(instanceCount);
    Variable_InstallNameHooks();
}

// For a built-in the index is ignored and the id comes from the built-in lookup. Otherwise the
// caller's index decides the id, and the name is recorded only for the global and instance scopes.
int32_t Code_Variable_Add(const char* name, int32_t scope, int32_t index) {
    if (scope == VARIABLE_SCOPE_BUILTIN) return Variable_BuiltIn_Find(name);
    if (scope == VARIABLE_SCOPE_GLOBAL) KW_LOCAL::g_GlobalNames.Store(index, name);
    if (scope == VARIABLE_SCOPE_INSTANCE) KW_LOCAL::g_InstanceNames.Store(index, name);
    return VARIABLE_ID_BASE + index;
}

int32_t Code_Variable_FindInstance(const char* name) { return KW_LOCAL::g_InstanceNames.Find(name); }
int32_t Code_Variable_FindGlobal(const char* name) { return KW_LOCAL::g_GlobalNames.Find(name); }
int32_t Code_Variable_GlobalCount() { return KW_LOCAL::g_GlobalNames.count; }
int32_t Code_Variable_InstanceCount() { return KW_LOCAL::g_InstanceNames.count; }

int32_t Code_Variable_Find(ZUObjectBase* object, const char* name) {
    // The result is a table index, not an id. Global names are searched only for the global object
    // while the object model is off; any other case, a null object included, uses the instance
    // names.
    if (!g_ObjectModelEnabled && object && object == g_pGlobalObject) return KW_LOCAL::g_GlobalNames.Find(name);
    return KW_LOCAL::g_InstanceNames.Find(name);
}

void Code_Variable_LoadLocals(const CodeLocalsRecord* records, int32_t count) {
    using namespace KW_LOCAL;
    // Each load replaces the previous lists completely, and loading no records just empties them.
    FreeLocals();
    if (!records || count <= 0) return;
    g_Locals = static_cast<LocalList*>(MEM_ALLOC(sizeof(LocalList) * static_cast<size_t>(count)));
    g_LocalCount = count;
    for (int32_t r = 0; r < count; ++r) {
        LocalList& l = g_Locals[r];
        l.codeName = String_Duplicate(records[r].codeName ? records[r].codeName : "");
        // A record with no names array or a count of zero or less becomes an empty list, so its
        // names are never read.
        l.count = records[r].names && records[r].count > 0 ? records[r].count : 0;
        l.names = nullptr;
        if (l.count > 0) {
            l.names = static_cast<char**>(MEM_ALLOC(sizeof(char*) * static_cast<size_t>(l.count)));
            for (int32_t i = 0; i < l.count; ++i) l.names[i] = String_Duplicate(records[r].names[i]);
        }
    }
}

const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t id) {
    // Ids below the base go to the built-in table; Code_Variable_NameOf does not know them and
    // would call them unknown.
    if (id < VARIABLE_ID_BASE) return Variable_BuiltIn_GetName(id);
    return Code_Variable_NameOf(codeName, scope, id);
}

const char* Code_Variable_NameOf(const char* codeName, int32_t scope, int32_t id) {
    using namespace KW_LOCAL;
    const int32_t i = id - VARIABLE_ID_BASE;
    if (i < 0) return "<unknown variable>";
    // Comes before the scope tests: while nothing is declared the user table serves all scopes
    // alike.
    if (!g_VariablesDeclared) return UnknownIfNull(g_UserNames.At(i));
    if (scope == VARIABLE_SCOPE_GLOBAL) return UnknownIfNull(g_GlobalNames.At(i));
    // For these scopes the index counts within one code entry, so the same id can name different
    // variables under different code names.
    if (scope == -7 || scope == -12) {
        // The local list records its length: an index beyond it names nothing.
        const LocalList* l = FindLocals(codeName);
        if (!l || i >= l->count) return "<unknown variable>";
        return UnknownIfNull(l->names[i]);
    }
    // A scope greater than VARIABLE_ID_BASE is also accepted here and treated as instance scope.
    if (scope == VARIABLE_SCOPE_INSTANCE || scope == -9 || scope == -11 || scope > VARIABLE_ID_BASE) {
        return UnknownIfNull(g_InstanceNames.At(i));
    }
    return "<unknown variable>";
}

void Code_Variable_NoOp() {}

void Code_Variable_FreeAll() {
    using namespace KW_LOCAL;
    // The installed name hooks stay in place; with the tables empty they find no declared or user
    // name, and built-ins still resolve.
    g_UserNames.Free();
    g_GlobalNames.Free();
    g_InstanceNames.Free();
    FreeLocals();
}
