// Variables whose names scripts hold as text: the global object's (variable_global_*) and the
// running instance's (variable_local_*). The plain and exists forms address the variable
// itself; the array forms one element, by row and column.
#include <cstdlib>

#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "core/VariableList.h"
#include "core/Variables.h"
#include "interaction/InteractionHandlers.h"

namespace {
namespace KW_LOCAL {

enum class Owner { Global, Local };

constexpr int32_t kIndexLimit = ARRAY_ROW_STRIDE;  // rows and columns from 32000 on are refused

// A variable named by text. `builtin`: a built-in variable (its getter and setter take element
// 0 for the plain forms).
struct NamedVariable {
    int32_t id = -1;
    bool builtin = false;
};

// The name's variable id: a built-in variable's index (local forms only: the global object has
// no built-in variables), the slot of a variable the data file declares, else the name's entry
// in the table of names, added when `create` is set. False when the name has no variable.
bool Resolve(Owner owner, const char* name, bool create, NamedVariable* variable) {
    if (name == nullptr || name[0] == 0) return false;
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) {
        if (owner == Owner::Global) return false;
        variable->id = builtin;
        variable->builtin = true;
        return true;
    }
    if (g_VariablesDeclared) {
        // Declared variables own the slots; a name the data file does not declare would share a
        // slot number with one of them, so it has no variable.
        const int32_t slot = owner == Owner::Global ? Code_Variable_FindGlobal(name) : Code_Variable_FindInstance(name);
        if (slot < 0) return false;
        variable->id = VARIABLE_ID_BASE + slot;
        return true;
    }
    variable->id = create ? VariableName_FindOrAdd(name) : VariableName_FindUser(name);
    return variable->id >= 0;
}

bool Read(Owner owner, CInstance* self, const NamedVariable& v, int32_t index, DynValue* value) {
    if (owner == Owner::Global) return Global_GetVariable(v.id, index, value);
    return self != nullptr && Variable_GetValue_Direct(self, v.id, index, value);
}

void Write(Owner owner, CInstance* self, const NamedVariable& v, int32_t index, const DynValue* value) {
    if (owner == Owner::Global) {
        Global_SetVariable(v.id, index, value);
    } else if (self != nullptr) {
        Variable_SetValue_Direct(self, v.id, index, value);
    }
}

// The element index of the plain and exists forms: the whole variable; a built-in variable's
// element 0 (its getter and setter take the index themselves).
int32_t WholeIndex(const NamedVariable& v) { return v.builtin ? 0 : ARRAY_INDEX_NONE; }

// row * 32000 + column. A negative row or column gives a negative index the core reports as out
// of bounds; it is never packed into a positive element or the whole-variable marker.
int32_t PackIndex(int32_t row, int32_t column) {
    if (row >= 0 && column >= 0) return row * ARRAY_ROW_STRIDE + column;
    const int64_t magnitude = std::llabs(static_cast<int64_t>(row)) * ARRAY_ROW_STRIDE + std::llabs(static_cast<int64_t>(column));
    const int64_t lowest = static_cast<int64_t>(ARRAY_INDEX_NONE) + 1;
    return static_cast<int32_t>(-magnitude < lowest ? lowest : -magnitude);
}

// The element index of an array form (arguments from `first` on: one index, or row and
// column); false, after the error, for a row or column of 32000 or more.
bool ElementIndex(int argc, DynValue* args, int first, bool twoIndices, int32_t* index) {
    const int32_t row = twoIndices && first < argc ? Arg_GetInt32(args, first) : 0;
    const int at = twoIndices ? first + 1 : first;
    const int32_t column = at < argc ? Arg_GetInt32(args, at) : 0;
    if (row >= kIndexLimit || column >= kIndexLimit) {
        Runtime_NonFatalError("Array index >= 32000");
        return false;
    }
    *index = PackIndex(row, column);
    return true;
}

const char* NameArg(int argc, DynValue* args) { return argc > 0 ? Arg_GetString(args, 0) : nullptr; }

// While alive, reading a variable-list entry that is not there fails instead of giving 0.
class MissingEntriesFail {
public:
    MissingEntriesFail() : m_Saved(g_UnsetVariableReadFails) { g_UnsetVariableReadFails = true; }
    ~MissingEntriesFail() { g_UnsetVariableReadFails = m_Saved; }
    MissingEntriesFail(const MissingEntriesFail&) = delete;
    MissingEntriesFail& operator=(const MissingEntriesFail&) = delete;

private:
    bool m_Saved;
};

void Exists(Owner owner, DynValue* result, CInstance* self, int argc, DynValue* args) {
    NamedVariable v;
    bool exists = false;
    if (Resolve(owner, NameArg(argc, args), false, &v)) {
        DynValue scratch = DynValue_Undefined();
        {
            MissingEntriesFail missingFails;
            exists = Read(owner, self, v, WholeIndex(v), &scratch);
        }
        exists = exists && scratch.Kind() != VALUE_UNSET;
        DynValue_Free(&scratch);
    }
    DynValue_SetReal(result, exists ? 1.0 : 0.0);
}

// `indices`: 0 the plain form, 1 the array form, 2 the two-index form.
void Get(Owner owner, DynValue* result, CInstance* self, int argc, DynValue* args, int indices) {
    int32_t index = ARRAY_INDEX_NONE;
    if (indices > 0 && !ElementIndex(argc, args, 1, indices == 2, &index)) return;
    NamedVariable v;
    if (!Resolve(owner, NameArg(argc, args), false, &v)) return;
    if (indices == 0) index = WholeIndex(v);
    DynValue value = DynValue_Undefined();
    if (Read(owner, self, v, index, &value) && value.Kind() != VALUE_UNSET) DynValue_Assign(result, &value);
    DynValue_Free(&value);
}

void Set(Owner owner, CInstance* self, int argc, DynValue* args, int indices) {
    int32_t index = ARRAY_INDEX_NONE;
    if (indices > 0 && !ElementIndex(argc, args, 1, indices == 2, &index)) return;
    const int valueAt = 1 + indices;
    if (valueAt >= argc) return;
    NamedVariable v;
    const char* name = NameArg(argc, args);
    if (!Resolve(owner, name, true, &v)) {
        // The value would be lost: say so.
        Runtime_NonFatalError("%s: there is no %s variable named %s", g_CurrentFunctionName,
                              owner == Owner::Global ? "global" : "instance", name != nullptr ? name : "");
        return;
    }
    if (indices == 0) index = WholeIndex(v);
    Write(owner, self, v, index, &args[valueAt]);
}

}  // namespace KW_LOCAL
}  // namespace

void F_VariableGlobalExists(DynValue* result, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Exists(KW_LOCAL::Owner::Global, result, self, argc, args);
}
void F_VariableGlobalGet(DynValue* result, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Get(KW_LOCAL::Owner::Global, result, self, argc, args, 0);
}
void F_VariableGlobalArrayGet(DynValue* result, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Get(KW_LOCAL::Owner::Global, result, self, argc, args, 1);
}
void F_VariableGlobalArray2Get(DynValue* result, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Get(KW_LOCAL::Owner::Global, result, self, argc, args, 2);
}
void F_VariableGlobalSet(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Set(KW_LOCAL::Owner::Global, self, argc, args, 0);
}
void F_VariableGlobalArraySet(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Set(KW_LOCAL::Owner::Global, self, argc, args, 1);
}
void F_VariableGlobalArray2Set(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Set(KW_LOCAL::Owner::Global, self, argc, args, 2);
}
void F_VariableLocalExists(DynValue* result, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Exists(KW_LOCAL::Owner::Local, result, self, argc, args);
}
void F_VariableLocalGet(DynValue* result, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Get(KW_LOCAL::Owner::Local, result, self, argc, args, 0);
}
void F_VariableLocalArrayGet(DynValue* result, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Get(KW_LOCAL::Owner::Local, result, self, argc, args, 1);
}
void F_VariableLocalArray2Get(DynValue* result, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Get(KW_LOCAL::Owner::Local, result, self, argc, args, 2);
}
void F_VariableLocalSet(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Set(KW_LOCAL::Owner::Local, self, argc, args, 0);
}
void F_VariableLocalArraySet(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Set(KW_LOCAL::Owner::Local, self, argc, args, 1);
}
void F_VariableLocalArray2Set(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Set(KW_LOCAL::Owner::Local, self, argc, args, 2);
}
