// Variables: the registry of built-in variables, variable ids, access on one instance and by
// target, the global object's and the scope chain's access, the name tables and the saving of
// the global variables.
//
// A variable id below 10000 names a built-in variable (its registration index); an id of
// 100000 + i names slot i of an instance's or the global object's slot array (the same number
// keys the variable in a variable list when the object has no slot array).
#pragma once
#include <cstdint>
#include "core/DynValue.h"
#include "core/Unbuilt.h"

class CInstance;
class CObjectDef;
class IBuffer;
struct ZUObjectBase;

constexpr int32_t BUILTIN_VARIABLE_MAX = 500;
constexpr int32_t BUILTIN_VARIABLE_ID_LIMIT = 10000;  // every id below names a built-in variable
constexpr int32_t VARIABLE_ID_BASE = 100000;          // id of slot 0
constexpr int32_t INSTANCE_FLAG_TABLE_START_SIZE = 10000;

// Targets of variable access and with-blocks (self and other are resolved by the caller).
constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;
constexpr int32_t TARGET_GLOBAL = -5;
constexpr int32_t TARGET_LOCAL = -7;
constexpr int32_t TARGET_INSTANCE_ID_BASE = 100000;  // 100000 and above: an instance id

// Scopes of the variable-name tables.
constexpr int32_t VARIABLE_SCOPE_BUILTIN = -6;
constexpr int32_t VARIABLE_SCOPE_GLOBAL = -5;
constexpr int32_t VARIABLE_SCOPE_INSTANCE = -1;

// --- registry of built-in variables ---------------------------------------------------------

// The array index is the packed row * 32000 + column (ARRAY_INDEX_NONE when none).
using BuiltinVariableGetter = bool (*)(CInstance* instance, int32_t arrayIndex, DynValue* result);
using BuiltinVariableSetter = bool (*)(CInstance* instance, int32_t arrayIndex, const DynValue* value);

struct BuiltinVariableEntry {
    char* name;  // memory-manager copy
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;  // null for a read-only variable
    uint8_t canSet;
    // 0-15 when the getter answers that argument of the running script call as it stands
    // (a copy of g_pScriptArguments[k]) whenever the call has it; -1 otherwise. The
    // interpreter then reads a number argument there itself.
    int8_t argumentRead = -1;
    // BUILTIN_QUICK_READ and BUILTIN_QUICK_STORE (see Variable_BuiltIn_MarkQuick).
    uint8_t quick = 0;
};

// The getter only reads state (the instance's own fields or the game's), changes nothing,
// reports nothing, and answers a real or a bool whenever it answers true: the interpreter then
// calls it in place of the read's handler.
constexpr uint8_t BUILTIN_QUICK_READ = 1;
// The setter, given a number and an instance, changes nothing but that instance's state (and
// what the game keeps about it, as the lists to re-sort), reports nothing and answers true: the
// interpreter then calls it in place of the store's handler.
constexpr uint8_t BUILTIN_QUICK_STORE = 2;

// Answers the new index, or -1 when the table is full (after the "INTERNAL ERROR: Adding too
// many variables" message box).
int32_t Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
int32_t Variable_BuiltIn_Find(const char* name);
const char* Variable_BuiltIn_GetName(int32_t index);
int32_t Variable_BuiltIn_Count();
// The registry's table; read it through Variable_BuiltIn_GetEntry.
extern BuiltinVariableEntry g_BuiltinVariables[BUILTIN_VARIABLE_MAX];
extern int32_t g_BuiltinVariableCount;
// Null outside the table. Inline: the interpreter looks entries up on every push.b.
inline const BuiltinVariableEntry* Variable_BuiltIn_GetEntry(int32_t index) {
    if (index < 0 || index >= g_BuiltinVariableCount) return nullptr;
    return &g_BuiltinVariables[index];
}
// Marks a registered variable with a getter as the plain read of argument k (0-15) of the
// running call (see BuiltinVariableEntry::argumentRead); anything else is ignored.
void Variable_BuiltIn_MarkArgumentRead(int32_t index, int32_t k);
// Marks a registered variable's reads and stores as quick (BUILTIN_QUICK_READ, BUILTIN_QUICK_STORE);
// a mark without the routine it speaks of is ignored, and so is an index outside the table.
void Variable_BuiltIn_MarkQuick(int32_t index, uint8_t quick);
void Variable_BuiltIn_FreeAll();

// Points the instance code's built-in-variable hooks (count and name) at this registry.
void Variable_InstallInstanceHooks();

// The message box the registry shows when full; the dialog layer installs the real one
// (until then the text goes to the main console).
using VariableMessageBox = void (*)(const char* text);
VariableMessageBox Variable_SetMessageBox(VariableMessageBox show);
// True once a message box other than the console's is installed.
bool Variable_HasMessageBox();

// Instance-variable flag table: one byte per variable id from 100000 on.
void Variable_InitFlagTable();
uint8_t InstanceVariable_GetFlag(int32_t id);
int32_t InstanceVariable_FlagTableSize();
// The table itself, as the saved game writes it and puts a loaded one in its place (the table
// given is the variables' from then on; null empties it).
uint8_t* Variable_FlagTable();
void Variable_ReplaceFlagTable(uint8_t* table, int32_t size);

// --- access on one instance ------------------------------------------------------------------

bool Variable_GetValue_Direct(CInstance* instance, int32_t id, int32_t arrayIndex, DynValue* value);
bool Variable_SetValue_Direct(CInstance* instance, int32_t id, int32_t arrayIndex, const DynValue* value);
// The same for a variable that is no built-in one (id at or above the built-in limit), on any
// script object, an instance or a struct: its own slot, else its property list.
bool Variable_GetOwnValue(ZUObjectBase* object, int32_t id, int32_t arrayIndex, DynValue* value);
bool Variable_SetOwnValue(ZUObjectBase* object, int32_t id, int32_t arrayIndex, const DynValue* value);
// Writes a variable's value (or one element of it) keeping the variable's property attributes; a
// variable that was unset becomes enumerable, configurable and writable. Plain stores into
// instance and global variables write so: a value's own flags are not attributes.
void Variable_WriteKeepingAttributes(DynValue* variable, int32_t arrayIndex, const DynValue* value);

// --- access by target --------------------------------------------------------------------------

// Set by the target reads when no instance matched.
extern bool g_VariableNotFound;

bool Target_GetVariable(int32_t target, int32_t id, int32_t arrayIndex, DynValue* value);
bool Object_GetVariable(int32_t objectIndex, int32_t id, int32_t arrayIndex, DynValue* value);
bool Instance_GetVariable(int32_t instanceId, int32_t id, int32_t arrayIndex, DynValue* value);
bool Target_GetSlot(int32_t target, int32_t slot, int32_t arrayIndex, DynValue* value);
bool Object_GetSlot(int32_t objectIndex, int32_t slot, int32_t arrayIndex, DynValue* value);
bool Instance_GetSlot(int32_t instanceId, int32_t slot, int32_t arrayIndex, DynValue* value);
const char* Target_GetObjectName(int32_t target);
bool Target_SetVariable(int32_t target, int32_t id, int32_t arrayIndex, const DynValue* value);
bool Target_SetSlot(int32_t target, int32_t slot, int32_t arrayIndex, const DynValue* value);

// The instances targets reach: the first live instance of an object (its own and its
// descendants' list, then the instances that changed into it or were reactivated this step),
// and a not-destroyed instance by id. Null when none.
CInstance* Object_FirstLiveInstance(int32_t objectIndex);
CInstance* Instance_FindNotDestroyed(int32_t instanceId);
bool Instance_IsLive(const CInstance* instance);  // neither destroyed nor deactivated

// --- global object and scopes (object model) ---------------------------------------------------

bool Global_GetVariable(int32_t id, int32_t arrayIndex, DynValue* result);
void Global_SetVariable(int32_t id, int32_t arrayIndex, const DynValue* value);

// The object model's scope chain (innermost first) and its accessor calls. The object model
// installs these; without it the chain is empty (no object model, no scopes), so its accessor
// calls are never reached (they raise the error naming them if they are).
struct ScopeChainHooks {
    // Number of scopes and the scope at a depth (0 innermost).
    int32_t (*count)() = nullptr;
    ZUObjectBase* (*scope)(int32_t depth) = nullptr;
    // Calls an accessor holder's getter or setter on the scope object.
    void (*callGetter)(ZUObjectBase* holder, ZUObjectBase* scope, DynValue* result) = Unbuilt<"g_ScopeChainHooks.callGetter">{};
    void (*callSetter)(ZUObjectBase* holder, ZUObjectBase* scope, const DynValue* value) = Unbuilt<"g_ScopeChainHooks.callSetter">{};
    // Makes the function value of a built-in (an object with "[[Call_Cpp]]"); null: none.
    ZUObjectBase* (*makeBuiltinFunction)(int32_t functionIndex) = nullptr;
};
extern ScopeChainHooks g_ScopeChainHooks;

bool ScopeChain_GetVariable(int32_t id, int32_t arrayIndex, DynValue* result);
void ScopeChain_SetVariable(int32_t id, int32_t arrayIndex, const DynValue* value);
bool ScopeChain_DeleteVariable(int32_t id, int32_t arrayIndex);

// The global slots and the flag table in the saved-game stream.
void Global_SaveVariables(IBuffer* buffer);
void Global_LoadVariables(IBuffer* buffer);
// Reads a variable's value from a saved game (DynValue_Load). The saved form keeps no property
// attributes: a variable brought back is enumerable, configurable and writable, as the plain
// store that made it left it, so stores through the object's form (o.x = v) take. False when the
// data is damaged.
bool Variable_LoadValue(DynValue* variable, IBuffer* buffer);

// --- name tables ---------------------------------------------------------------------------------

int32_t VariableName_FindOrAddUser(const char* name);
int32_t VariableName_FindUser(const char* name);
int32_t VariableName_FindOrAdd(const char* name);
int32_t VariableName_UserCount();
const char* VariableName_GetUser(int32_t index);  // null outside the table
// Points the object base and the saved variable lists at these tables.
void Variable_InstallNameHooks();

void Code_Variable_Init(int32_t globalCount, int32_t instanceCount);
int32_t Code_Variable_Add(const char* name, int32_t scope, int32_t index);
int32_t Code_Variable_FindInstance(const char* name);
int32_t Code_Variable_FindGlobal(const char* name);
int32_t Code_Variable_Find(ZUObjectBase* object, const char* name);
int32_t Code_Variable_GlobalCount();
int32_t Code_Variable_InstanceCount();

// One list of local names per code entry.
struct CodeLocalsRecord {
    const char* codeName;
    int32_t count;
    const char* const* names;
};
void Code_Variable_LoadLocals(const CodeLocalsRecord* records, int32_t count);
const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t id);
const char* Code_Variable_NameOf(const char* codeName, int32_t scope, int32_t id);
void Code_Variable_NoOp();
// Frees every name table (game data freed, tests).
void Code_Variable_FreeAll();

// Whether the data file declares its variables (bytecode format above 14); the loader sets it.
extern bool g_VariablesDeclared;
// Counts the changes of the user, global and instance name tables: a name found for an id holds
// while the count (and g_VariablesDeclared) stay as they were.
extern uint32_t g_VariableNameChanges;
