#include "net/Extensions.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Builtins.h"
#include "core/Console.h"
#include "core/Constants.h"
#include "core/Instance.h"
#include "game/ErrorReport.h"
#include "game/Scripts.h"
#include "net/ExtensionPackage.h"
#include "net/ExtensionTable.h"
#include "net/ExternalLibrary.h"

namespace {
namespace KW_LOCAL {

// How a call of an id is served.
constexpr int32_t CALL_KIND_LIBRARY = 0;
constexpr int32_t CALL_KIND_SCRIPTS = 2;

struct IdEntry {
    int32_t callKind = CALL_KIND_LIBRARY;
    int32_t libraryIndex = -1;  // the defined external function, -1 for none
};

struct ExtensionState {
    // Every package read, owned here; the table's slots point at them (null: empty or skipped).
    std::vector<std::unique_ptr<CExtensionPackage>> packages;
    std::vector<CExtensionPackage*> table;
    // Ids 0..maxId are valid; only the ids functions have get an entry, the rest call nothing.
    int32_t maxId = 0;
    std::unordered_map<int32_t, IdEntry> ids;
};

ExtensionState& State() {
    static ExtensionState state;
    return state;
}

bool IsSkipped(const CExtensionPackage* package) { return package->GetName() == EXTENSION_SKIPPED_PACKAGE; }

// Calls fn(package, file, function) for every function of every package in the table.
template <typename Fn>
void ForEachFunction(Fn fn) {
    for (CExtensionPackage* package : State().table) {
        if (package == nullptr) continue;
        for (int32_t j = 0; j < package->GetFileCount(); ++j) {
            CExtensionFile* file = package->GetFile(j);
            for (int32_t k = 0; k < file->GetFunctionCount(); ++k) fn(*file, *file->GetFunction(k));
        }
    }
}

// The libraries that did not load during a preparation: their further functions are refused
// at once, so a missing library is tried and logged once, not once for each of its functions.
using MissingLibraries = std::unordered_set<std::string>;

void DefineFunction(const CExtensionFile& file, const CExtensionFunction& function, MissingLibraries& missing) {
    IdEntry& entry = State().ids[function.GetId()];
    if (file.GetKind() == EXTENSION_FILE_SCRIPTS) {
        entry.callKind = CALL_KIND_SCRIPTS;
        return;
    }
    entry.callKind = CALL_KIND_LIBRARY;
    entry.libraryIndex = -1;
    if (missing.count(file.GetFileName()) != 0) return;
    bool isText[EXTERNAL_MAX_ARGUMENTS + 1];
    for (int i = 0; i <= EXTERNAL_MAX_ARGUMENTS; ++i) isText[i] = function.GetArgumentType(i) == EXTENSION_TYPE_TEXT;
    bool libraryMissing = false;
    entry.libraryIndex = Extension_DefineDLLFunction(file.GetFileName().c_str(), function.GetExternalName().c_str(),
                                                     function.GetKind(), function.GetArgumentCount(), isText,
                                                     function.GetResultType() == EXTENSION_TYPE_TEXT, &libraryMissing);
    if (libraryMissing) missing.insert(file.GetFileName());
}

// Runs the initialisation or finalisation function of every file.
bool RunFileFunctions(const std::string& (CExtensionFile::*name)() const, const char* what) {
    for (CExtensionPackage* package : State().table) {
        if (package == nullptr || IsSkipped(package)) continue;
        for (int32_t j = 0; j < package->GetFileCount(); ++j) {
            const std::string& function = (package->GetFile(j)->*name)();
            if (function.empty()) continue;
            auto* stand_in = new CInstance(0.0f, 0.0f, 0, 0, false);
            DynValue result = DynValue_Undefined();
            bool ok = true;
            if (const int32_t script = Script_Find(function.c_str()); script >= 0) {
                if (!Script_Perform(script, stand_in, stand_in, 0, &result, nullptr)) {
                    ShowError(g_PendingCodeError, true);
                    ok = false;
                }
            } else if (const CExtensionFunction* found = package->FindFunction(function.c_str())) {
                Extension_Call(found->GetId(), 0, nullptr, &result);
            } else {
                char message[1024];
                std::snprintf(message, sizeof message, "Could not locate %s function %s", what, function.c_str());
                ShowError(message, true);
                ok = false;
            }
            DynValue_Free(&result);
            delete stand_in;
            if (!ok) return false;
        }
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

void ExtensionTable_SetPackages(std::vector<std::unique_ptr<CExtensionPackage>> packages) {
    KW_LOCAL::ExtensionState& state = KW_LOCAL::State();
    state.table.clear();
    for (const auto& package : packages) state.table.push_back(package.get());
    // Packages stay alive as long as the process (a slot may be emptied, never a package freed).
    for (auto& package : packages)
        if (package) state.packages.push_back(std::move(package));
    state.maxId = 0;
    state.ids.clear();
}

void Extension_Reset() { ExtensionTable_SetPackages({}); }

bool Extension_Prepare() {
    using namespace KW_LOCAL;
    ExtensionState& state = State();
    for (CExtensionPackage*& package : state.table) {
        if (package == nullptr) continue;
        if (IsSkipped(package)) {
            package = nullptr;
            continue;
        }
        for (int32_t j = 0; j < package->GetFileCount(); ++j) {
            const CExtensionFile* file = package->GetFile(j);
            for (int32_t c = 0; c < file->GetConstantCount(); ++c)
                Code_Constant_AddDefinition(file->GetConstant(c)->GetName().c_str());
        }
    }
    state.maxId = 0;
    state.ids.clear();
    ForEachFunction([&](const CExtensionFile&, const CExtensionFunction& function) {
        if (function.GetId() > state.maxId) state.maxId = function.GetId();
    });
    MissingLibraries missing;
    ForEachFunction([&](const CExtensionFile& file, const CExtensionFunction& function) {
        if (function.GetId() < 0) {
            g_pMainConsole->Output("Extension function %s has the negative id %d: skipped\n", function.GetName().c_str(),
                                   function.GetId());
            return;
        }
        if (file.GetKind() == EXTENSION_FILE_LIBRARY || file.GetKind() == EXTENSION_FILE_SCRIPTS)
            DefineFunction(file, function, missing);
    });
    return true;
}

int32_t Extension_PackageCount() { return static_cast<int32_t>(KW_LOCAL::State().table.size()); }

CExtensionPackage* Extension_Package(int32_t index) {
    const auto& table = KW_LOCAL::State().table;
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
    return table[static_cast<size_t>(index)];
}

int Extension_FindFunction(const char* name) {
    // Names are resolved while the file loads, before the preparation drops the skipped package.
    for (const CExtensionPackage* package : KW_LOCAL::State().table) {
        if (package == nullptr || KW_LOCAL::IsSkipped(package)) continue;
        const CExtensionFunction* function = package->FindFunction(name);
        if (function != nullptr && function->GetId() >= 0) return function->GetId();
    }
    return -1;
}

bool Extension_Call(int32_t id, int32_t argc, DynValue* args, DynValue* result) {
    using namespace KW_LOCAL;
    const ExtensionState& state = State();
    if (id < 0 || id > state.maxId) return false;
    const auto it = state.ids.find(id);
    const IdEntry entry = it != state.ids.end() ? it->second : IdEntry{};
    if (entry.callKind == CALL_KIND_LIBRARY) {
        Extension_CallDLL(entry.libraryIndex, argc, args, result);
        return true;
    }
    // Functions of script files run nothing here: the result stays as the caller set it.
    return entry.callKind == CALL_KIND_SCRIPTS;
}

bool Extension_CallById(int32_t functionId, int32_t argc, DynValue* args, DynValue* result) {
    const int64_t id = static_cast<int64_t>(functionId) - FUNCTION_ID_EXTENSION_BASE;
    if (id < 0 || id > INT32_MAX) return false;
    return Extension_Call(static_cast<int32_t>(id), argc, args, result);
}

bool Extension_RunInit() { return KW_LOCAL::RunFileFunctions(&CExtensionFile::GetInitFunction, "initialization"); }

bool Extension_RunFinal() { return KW_LOCAL::RunFileFunctions(&CExtensionFile::GetFinalFunction, "finalization"); }
