// The save and bundle areas and the mapping of script names into them.
#include "storage/LoadSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "storage/LoadSavePaths.h"
#include "storage/UTF8.h"

LoadSaveWhitelist g_SaveWhitelist;
LoadSaveWhitelist g_BundleWhitelist;

namespace {
namespace KW_LOCAL {

// Used when the game has no name of its own: never an empty prefix.
constexpr const char* kFallbackGameName = "KilnworksGame";

struct Areas {
    std::string gameName;
    bool roaming = false;
    bool bundleSet = false;
    std::string bundleFolderGiven;
    bool workingSet = false;
    std::string workingText;
    // A save folder given for the whole run (a game started by another), kept across resets.
    std::string savePrefixGiven;
    // Cached forms, empty until computed.
    std::string savePrefix;
    std::string bundleFolder;
};

Areas& TheAreas() {
    static Areas areas;
    return areas;
}

std::string UsableGameName(const std::string& name) {
    std::string cleaned;
    for (char c : name) cleaned += (c == '/' || c == '\\') ? '_' : c;
    if (cleaned.empty() || cleaned == "." || cleaned == "..") return kFallbackGameName;
    return cleaned;
}

std::string EnvFolder(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    std::string base = home != nullptr && home[0] == '/' ? home : "/tmp";
    return base + "/" + homeRelative;
}

std::string ExecutableFolder() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return Paths_CurrentDirectory();
    buffer[n] = 0;
    return Paths_Parent(buffer);
}

// The name with a trailing "/" (the root stays "/").
std::string WithSeparator(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') return folder;
    return folder + "/";
}

bool CopyOut(char* destination, int capacity, const std::string& text) {
    if (destination == nullptr || capacity <= 0) return false;
    if (text.size() >= size_t(capacity) || text.size() >= size_t(PATH_MAX)) {
        destination[0] = 0;
        return false;
    }
    std::memcpy(destination, text.c_str(), text.size() + 1);
    return true;
}

bool MatchesEntry(const WhitelistEntry* entry, const std::string& name, bool prefixOnly) {
    if (entry->prefix) return Paths_IsWithin(name, entry->path, nullptr);
    if (prefixOnly) return false;
    return UTF8_CompareNoCase(name.c_str(), entry->path) == 0;
}

bool WalkList(const LoadSaveWhitelist* list, const char* name, bool prefixOnly) {
    if (list == nullptr || name == nullptr) return false;
    std::string full = Paths_Normalise(name);
    for (const WhitelistEntry* e = list->head; e != nullptr; e = e->next) {
        if (MatchesEntry(e, full, prefixOnly)) return true;
    }
    return false;
}

// The mapped name inside an area, checked against escapes through symbolic links.
bool StaysInside(const std::string& mapped, const std::string& areaFolder) {
    return Paths_RealFormInside(mapped, areaFolder);
}

}  // namespace KW_LOCAL
}  // namespace

// --- the areas -------------------------------------------------------------------------------

void LoadSave_SetGameName(const char* name) {
    KW_LOCAL::TheAreas().gameName = name != nullptr ? name : "";
    KW_LOCAL::TheAreas().savePrefix.clear();
}

void LoadSave_SetRoaming(bool roaming) {
    KW_LOCAL::TheAreas().roaming = roaming;
    KW_LOCAL::TheAreas().savePrefix.clear();
}

void LoadSave_SetBundleFolder(const char* folder) {
    KW_LOCAL::Areas& a = KW_LOCAL::TheAreas();
    a.bundleSet = folder != nullptr && folder[0] != 0;
    a.bundleFolderGiven = a.bundleSet ? folder : "";
    a.bundleFolder.clear();
}

void LoadSave_SetWorkingDirectory(const char* text) {
    KW_LOCAL::Areas& a = KW_LOCAL::TheAreas();
    a.workingSet = text != nullptr;
    a.workingText = text != nullptr ? text : "";
}

const char* LoadSave_GetWorkingDirectory() {
    const KW_LOCAL::Areas& a = KW_LOCAL::TheAreas();
    return a.workingSet ? a.workingText.c_str() : nullptr;
}

void LoadSave_ResetAreas() {
    KW_LOCAL::TheAreas().savePrefix.clear();
    KW_LOCAL::TheAreas().bundleFolder.clear();
}

void LoadSave_SetSaveFolder(const char* folder) {
    KW_LOCAL::TheAreas().savePrefixGiven = folder != nullptr ? folder : "";
    KW_LOCAL::TheAreas().savePrefix.clear();
}

const char* GetSavePrePend() {
    using namespace KW_LOCAL;
    Areas& a = TheAreas();
    if (a.savePrefix.empty() && !a.savePrefixGiven.empty()) {
        a.savePrefix = WithSeparator(Paths_Normalise(a.savePrefixGiven.c_str()));
        g_pMainConsole->Output("SavePrePend = %s\n", a.savePrefix.c_str());
    } else if (a.savePrefix.empty()) {
        std::string base = a.roaming ? EnvFolder("XDG_CONFIG_HOME", ".config") : EnvFolder("XDG_DATA_HOME", ".local/share");
        a.savePrefix = WithSeparator(Paths_Normalise((WithSeparator(base) + UsableGameName(a.gameName)).c_str()));
        g_pMainConsole->Output("SavePrePend = %s\n", a.savePrefix.c_str());
    }
    return a.savePrefix.c_str();
}

const char* GetGameFolder() {
    using namespace KW_LOCAL;
    Areas& a = TheAreas();
    if (a.bundleFolder.empty()) {
        std::string folder = a.bundleSet ? a.bundleFolderGiven : ExecutableFolder();
        a.bundleFolder = WithSeparator(Paths_Normalise(folder.c_str()));
    }
    return a.bundleFolder.c_str();
}

// --- whitelists ------------------------------------------------------------------------------

void LoadSave_AddToWhitelist(LoadSaveWhitelist* list, const char* path, bool prefix) {
    if (list == nullptr || path == nullptr || path[0] == 0) return;
    auto* entry = static_cast<WhitelistEntry*>(MEM_ALLOC(sizeof(WhitelistEntry)));
    entry->path = String_Duplicate(Paths_Normalise(path).c_str());
    entry->prefix = prefix ? 1 : 0;
    entry->next = list->head;
    list->head = entry;
}

bool LoadSave_IsWhitelisted(const LoadSaveWhitelist* list, const char* fullName) {
    return KW_LOCAL::WalkList(list, fullName, false);
}

bool LoadSave_IsWhitelistedPrefix(const LoadSaveWhitelist* list, const char* name) {
    return KW_LOCAL::WalkList(list, name, true);
}

void LoadSave_MarkPickedForSave(const char* name) { LoadSave_AddToWhitelist(&g_SaveWhitelist, name, false); }
void LoadSave_MarkPickedForOpen(const char* name) { LoadSave_AddToWhitelist(&g_BundleWhitelist, name, false); }

void LoadSave_ClearWhitelists() {
    for (LoadSaveWhitelist* list : {&g_SaveWhitelist, &g_BundleWhitelist}) {
        while (list->head != nullptr) {
            WhitelistEntry* next = list->head->next;
            MEM_FREE(list->head->path);
            MEM_FREE(list->head);
            list->head = next;
        }
    }
}

// --- mapping ---------------------------------------------------------------------------------

bool LoadSave_FullName(char* destination, int capacity, const char* name) {
    if (name == nullptr || name[0] == 0) return KW_LOCAL::CopyOut(destination, capacity, "");
    if (!KW_LOCAL::CopyOut(destination, capacity, Paths_Normalise(name))) {
        if (destination != nullptr && capacity > 0) destination[0] = 0;
        return false;
    }
    return true;
}

void LoadSave_SavePath(char* destination, int capacity, const char* name) {
    using namespace KW_LOCAL;
    if (destination == nullptr || capacity <= 0) return;
    destination[0] = 0;
    if (name == nullptr || name[0] == 0) return;

    const std::string full = Paths_Normalise(name);
    const bool whitelisted = LoadSave_IsWhitelisted(&g_SaveWhitelist, full.c_str());
    const std::string prefix = GetSavePrePend();
    const std::string current = Paths_CurrentDirectory();
    const char* working = LoadSave_GetWorkingDirectory();

    std::string rest;
    std::string result;
    bool inArea = false;
    // A name the user picked in a file dialog is where the user put it: it is never moved into
    // the save area, even when it lies under the current or working folder.
    if (whitelisted && !Paths_IsWithin(full, prefix, &rest)) {
        if (!CopyOut(destination, capacity, full)) destination[0] = 0;
        return;
    }
    // Already in the save area first, so that mapping a mapped name gives the same name. Then a
    // name under the current folder keeps its path from there, whether or not it also lies in
    // the program's folder: a program started from a folder above its own (./run from the
    // project) finds its files under the path between the two, where saves made before are.
    if (Paths_IsWithin(full, prefix, &rest)) {
        result = full;
        inArea = true;
    } else if (Paths_IsWithin(full, current, &rest)) {
        result = prefix + rest;
        inArea = true;
    } else if (working != nullptr && working[0] != 0 && Paths_IsWithin(full, Paths_Normalise(working), &rest)) {
        result = prefix + rest;
        inArea = true;
    }

    if (inArea) {
        if (!StaysInside(result, prefix) || !CopyOut(destination, capacity, result)) {
            destination[0] = 0;
            g_pMainConsole->Output("Error! not allowing save with filename '%s'\n", full.c_str());
            return;
        }
        return;
    }
    destination[0] = 0;
    g_pMainConsole->Output("Error! not allowing save with filename '%s'\n", full.c_str());
}

void LoadSave_BundlePath(char* destination, int capacity, const char* name) {
    using namespace KW_LOCAL;
    if (destination == nullptr || capacity <= 0) return;
    destination[0] = 0;
    if (name == nullptr || name[0] == 0) return;

    const std::string full = Paths_Normalise(name);
    const std::string bundle = GetGameFolder();
    const std::string current = Paths_CurrentDirectory();
    const char* working = LoadSave_GetWorkingDirectory();

    // A name picked in an open dialog is read where it is, as a saved one is written there.
    if (LoadSave_IsWhitelisted(&g_BundleWhitelist, full.c_str())) {
        CopyOut(destination, capacity, full);
        return;
    }
    std::string rest;
    std::string result;
    bool inArea = true;
    if (Paths_IsWithin(full, bundle, &rest)) {
        result = full;
    } else if (Paths_IsWithin(full, current, &rest)) {
        result = bundle + rest;
    } else if (working != nullptr && working[0] != 0 && Paths_IsWithin(full, Paths_Normalise(working), &rest)) {
        result = bundle + rest;
    } else {
        inArea = false;
    }

    if (inArea && StaysInside(result, bundle)) CopyOut(destination, capacity, result);
}
