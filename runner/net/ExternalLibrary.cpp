/*
 * Keeps the table of functions defined from shared libraries and calls them by index. A definition
 * maps the library name to a path, reuses the module if a record already holds it or opens it,
 * looks up the symbol and appends a record whose position is the index returned. A call checks
 * that record, splits the arguments into reals and texts and hands them to the typed thunks.
 * Records of one path share a single open module, so freeing a library closes it once and clears
 * the module in each of them, after which calls through them give 0.
 */
#include "net/ExternalLibrary.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/DynValue.h"
#include "game/CommandLine.h"
#include "net/ExternalCallbacks.h"
#include "net/ExternalCallThunks.h"
#include "platform/library/OSLibrary.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Frees the two texts made by Copy, hence delete[]. The module is left alone because other records
// may share it.
struct RecordDeleter {
    void operator()(DLLFunctionRecord* record) const {
        delete[] record->path;
        delete[] record->name;
        delete record;
    }
};
using Record = std::unique_ptr<DLLFunctionRecord, RecordDeleter>;

std::vector<Record>& Table() {
    static std::vector<Record> table;
    return table;
}

char* Copy(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The module already loaded under the mapped name (the latest definition's), or null.
void* LoadedModule(const std::string& path) {
    const std::vector<Record>& table = Table();
    // Newest first matters after a library was freed and defined again: older records of that path
    // keep a null module, and only the later ones hold the reopened one.
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (path == (*it)->path) return (*it)->module;
    return nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

void Extension_MapLibraryName(const char* dll, char* destination, int capacity) {
    if (capacity <= 0) return;
    const std::string name = OSLibrary_SharedName(dll);
    // The bundle first: a library written to the save area never stands in for a bundled one.
    std::string mapped = name;
    char path[LOADSAVE_NAME_CAPACITY];
    if (!name.empty() && LoadSave_BundleFileExists(name.c_str())) {
        LoadSave_BundlePath(path, sizeof path, name.c_str());
        mapped = path;
    } else if (!name.empty() && LoadSave_SaveFileExists(name.c_str())) {
        LoadSave_SavePath(path, sizeof path, name.c_str());
        mapped = path;
    }
    // When neither place has the file, the bare name goes out and dlopen applies its own search. A
    // result longer than the capacity is cut.
    std::snprintf(destination, static_cast<size_t>(capacity), "%s", mapped.c_str());
}

int Extension_DefineDLLFunction(const char* dll, const char* function, int, int argumentCount,
                                const bool* argumentIsText, bool resultIsText, bool* libraryMissing) {
    using namespace KW_LOCAL;
    // A CExtensionFunction whose count was never set carries -1 and is refused here, without being
    // reported as a missing library.
    if (argumentCount < 0 || argumentCount > EXTERNAL_MAX_ARGUMENTS || function == nullptr) return -1;
    int argumentBytes = 0;
    for (int i = 0; i < argumentCount; ++i) {
        const bool text = argumentIsText != nullptr && argumentIsText[i];
        // The thunks for more than four arguments take reals only.
        if (text && argumentCount > EXTERNAL_MAX_MIXED_ARGUMENTS) return -1;
        argumentBytes += text ? 4 : 8;
    }

    char mapped[LOADSAVE_NAME_CAPACITY];
    Extension_MapLibraryName(dll, mapped, sizeof mapped);
    void* module = LoadedModule(mapped);
    bool loadedNow = false;
    if (module == nullptr) {
        // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a later call;
        // RTLD_LOCAL keeps the library's symbols out of the lookups of others.
        module = dlopen(mapped, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = dlerror();
            g_pOutputConsole->Output("LoadLibraryA failed with error code %d\n", errno);
            g_pOutputConsole->Output("%s\n", why != nullptr ? why : mapped);
            if (libraryMissing != nullptr) *libraryMissing = true;
            return -1;
        }
        loadedNow = true;
    }

    bool stdcall = false;
    void* address = dlsym(module, function);
    if (address == nullptr) {
        // Second try under the decorated stdcall form, which ends in the size of the arguments: a
        // function f taking a real and a text is sought as "_f@12", from 8 + 4.
        const std::string decorated = "_" + std::string(function) + "@" + std::to_string(argumentBytes);
        address = dlsym(module, decorated.c_str());
        stdcall = true;
    }
    if (address == nullptr) {
        // A module that was already loaded belongs to earlier records and must stay open.
        if (loadedNow) dlclose(module);  // nothing refers to it
        return -1;
    }

    Record record(new DLLFunctionRecord{});
    // The path and name are copied because the mapped path is a local buffer and the function name
    // is the caller's.
    record->path = Copy(mapped);
    record->module = module;
    record->name = Copy(function);
    record->address = address;
    record->stdcall = stdcall;
    record->argumentCount = argumentCount;
    for (int i = 0; i < argumentCount; ++i) record->argumentIsText[i] = argumentIsText != nullptr && argumentIsText[i];
    record->resultIsText = resultIsText;
    Table().push_back(std::move(record));
    // Records are only appended, so an index stays valid until the table is cleared, even after
    // its library is freed.
    const int index = static_cast<int>(Table().size()) - 1;

    // The match is anywhere in the name, and the function runs right now, during its definition,
    // whatever arguments were declared for it.
    if (std::strstr(function, "RegisterCallbacks") != nullptr) ExternalCallbacks_Register(address);
    return index;
}

void Extension_CallDLL(int index, int argumentCount, const DynValue* arguments, DynValue* result) {
    using namespace KW_LOCAL;
    // Set before any check, so each early return below leaves a real 0, including for index -1,
    // which stands for a function that could not be defined.
    DynValue_SetReal(result, 0.0);
    if (index < 0 || index >= Extension_FunctionCount()) return;
    const DLLFunctionRecord& record = *Table()[static_cast<size_t>(index)];
    // The count must match exactly, as the thunk is chosen by it. The module is null once the
    // library has been freed, and the address is then stale.
    if (argumentCount != record.argumentCount || record.module == nullptr) return;
    if (!g_CommandLine.extensionCalls) return;

    double reals[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    const char* texts[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    unsigned textMask = 0;
    for (int i = 0; i < argumentCount; ++i) {
        const DynValue& value = arguments[i];
        // The bits are copied for every kind of value; the slot is simply not read when the mask
        // marks the argument as a text.
        std::memcpy(&reals[i], &value.bits, sizeof(double));
        if (value.Kind() == VALUE_STRING)
            texts[i] = DynValue_GetText(&value);
        else if (value.Kind() == VALUE_PTR)
            texts[i] = static_cast<const char*>(value.ptr);
        // The mask follows the types declared at definition, not the kind of the value passed,
        // because the library function's signature is fixed.
        if (record.argumentIsText[i]) textMask |= 1u << i;
    }
    if (record.resultIsText) {
        const char* text = ExternalCall_Text(record.address, argumentCount, textMask, reals, texts);
        DynValue_SetString(result, text != nullptr ? text : "");
    } else {
        DynValue_SetReal(result, ExternalCall_Real(record.address, argumentCount, textMask, reals, texts));
    }
}

void Extension_FreeLibrary(const char* dll) {
    char mapped[LOADSAVE_NAME_CAPACITY];
    Extension_MapLibraryName(dll, mapped, sizeof mapped);
    bool freed = false;
    for (KW_LOCAL::Record& record : KW_LOCAL::Table()) {
        if (record->module == nullptr || std::strcmp(record->path, mapped) != 0) continue;
        // One dlclose answers the one dlopen that the records of this path share; the loop goes on
        // so that none keeps the closed module.
        if (!freed) dlclose(record->module);
        freed = true;
        record->module = nullptr;
    }
}

// The pointer stays good while the table grows, since the vector moves only the owning pointers;
// clearing the table ends it.
const DLLFunctionRecord* Extension_Record(int index) {
    return index >= 0 && index < Extension_FunctionCount() ? KW_LOCAL::Table()[static_cast<size_t>(index)].get() : nullptr;
}

int Extension_FunctionCount() { return static_cast<int>(KW_LOCAL::Table().size()); }

// Indices handed out earlier lose their meaning here, as new definitions count from 0 again.
void Extension_ClearTable() { KW_LOCAL::Table().clear(); }
