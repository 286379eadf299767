// File-system, file-name, parameter and environment built-ins.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "storage/FileFunctions.h"
#include "storage/FileFunctionsArgs.h"
#include "storage/FileName.h"
#include "storage/LoadSave.h"
#include "storage/LoadSavePaths.h"

namespace {
namespace KW_LOCAL {

// Answers script questions about files, folders, file names, parameters and the environment. Names
// are mapped into the save area or the bundle: lookups try the save area first and fall back to
// the bundle, while deleting, renaming and folder changes work on the save area alone. A file
// search collects its whole result at the start into one shared list, which the next and close
// calls then step through or drop, so one search runs at a time. The command-line parameters live
// in a table of their own, filled from outside and read by number.
constexpr int kAttrReadOnly = 0x01;
constexpr int kAttrHidden = 0x02;
constexpr int kAttrFolder = 0x10;
constexpr int kAttrArchive = 0x20;
constexpr int kAttrMask = 0x37;

// The index is that of the name last handed out. Names from the save area come before those from
// the bundle, and active is set only when the search found something.
struct FindNameList {
    bool active = false;
    size_t index = 0;
    std::vector<std::string> names;
};
FindNameList g_Find;

// A static inside the function is built on first use, so parameters can be added during start-up
// whatever order the global objects are built in.
std::vector<std::string>& Parameters() {
    static std::vector<std::string> table;
    return table;
}

// The attribute bits of an entry as a directory search reports them.
int AttributesOf(const std::string& leaf, const struct stat& st) {
    // Each entry gets either the folder or the archive bit, so the result is not 0. A file named
    // .cfg that its owner cannot write gives 0x20 + 0x01 + 0x02 = 0x23.
    int bits = 0;
    if (S_ISDIR(st.st_mode)) {
        bits |= kAttrFolder;
    } else {
        bits |= kAttrArchive;
    }
    if ((st.st_mode & S_IWUSR) == 0) bits |= kAttrReadOnly;
    if (!leaf.empty() && leaf[0] == '.') bits |= kAttrHidden;
    return bits & kAttrMask;
}

// The mapped form of an existing name: the save area's first, else the bundle's; empty when none.
std::string MapExistingAny(const char* name) {
    char mapped[LOADSAVE_NAME_CAPACITY];
    struct stat st;
    LoadSave_SavePath(mapped, sizeof(mapped), name);
    if (mapped[0] != 0 && stat(mapped, &st) == 0) return mapped;
    LoadSave_BundlePath(mapped, sizeof(mapped), name);
    if (mapped[0] != 0 && stat(mapped, &st) == 0) return mapped;
    return "";
}

// Adds the matches of one mapped pattern to the shared list and does not clear it, so the caller
// can search the save area and then the bundle. A name already listed is not added again, which
// makes a save file hide the bundle file of the same name. An empty pattern, or a folder that
// cannot be opened, adds nothing.
void SearchInto(const char* mappedPattern, int requested) {
    if (mappedPattern == nullptr || mappedPattern[0] == 0) return;
    const std::string pattern = mappedPattern;
    const size_t slash = pattern.rfind('/');
    if (slash == std::string::npos) return;
    const std::string folder = slash == 0 ? "/" : pattern.substr(0, slash);
    std::string wildcard = pattern.substr(slash + 1);
    if (wildcard == "*.*") wildcard = "*";  // every name, with or without a dot

    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> found;
    while (dirent* entry = readdir(dir)) {
        const std::string leaf = entry->d_name;
        if (leaf == "." || leaf == "..") continue;
        // With no flags set, a leading dot is matched by * as well, so hidden entries are found
        // here and left to the attribute test below.
        if (fnmatch(wildcard.c_str(), leaf.c_str(), 0) != 0) continue;
        struct stat st;
        if (stat((folder + "/" + leaf).c_str(), &st) != 0) continue;
        const int bits = AttributesOf(leaf, st);
        bool keep;
        if (bits & kAttrFolder) {
            keep = (requested & kAttrFolder) != 0;
        } else {
            // Files are all kept when no bit besides the folder bit is asked for; otherwise they
            // must share a requested bit. So 0 gives all matching files, 0x10 gives those and the
            // folders, 0x02 only hidden files, and 0x12 hidden files and the folders.
            keep = (requested & ~kAttrFolder) == 0 || (bits & requested) != 0;
        }
        if (keep) found.push_back(leaf);
    }
    closedir(dir);
    // readdir promises no order, so sorting makes the result repeatable. Each area is sorted by
    // itself, and the bundle's names follow the save area's.
    std::sort(found.begin(), found.end());
    for (const std::string& leaf : found) {
        if (std::find(g_Find.names.begin(), g_Find.names.end(), leaf) == g_Find.names.end()) {
            g_Find.names.push_back(leaf);
        }
    }
}

// The folder part of a name for filename_path and filename_dir: its own, or that of the file
// it names in the save or bundle area. The separator after the folder goes to *separator.
std::string FolderPart(const char* name, char* separator) {
    *separator = '/';
    char* dir = FileName_GetDir(name);
    std::string folder = dir;
    MEM_FREE(dir);
    // The source must be the text the folder was cut from, because the separator is looked up in
    // it by the folder's length. If the folder of data\map.txt is data, the character at index 4
    // is the backslash, and filename_path gives it back unchanged.
    std::string source = name;
    if (folder.empty()) {
        source = MapExistingAny(name);
        if (source.empty()) return "";
        dir = FileName_GetDir(source.c_str());
        folder = dir;
        MEM_FREE(dir);
    }
    if (!folder.empty() && folder.size() < source.size()) *separator = source[folder.size()];
    return folder;
}

// Takes ownership of the text: it is freed once the result has been set, so the caller must not
// use it again.
void SetTakenText(DynValue* result, char* text) {
    FileResult_Text(result, text);
    MEM_FREE(text);
}

}  // namespace KW_LOCAL
}  // namespace

// --- files and folders -----------------------------------------------------------------------

void F_FileExists(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* name = FileArg_String(argc, args, 0);
    FileResult_Real(result, LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name) ? 1 : 0);
}

void F_FileDelete(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* name = FileArg_String(argc, args, 0);
    // A file that exists only in the bundle answers 0 and is left alone.
    FileResult_Real(result, LoadSave_SaveFileExists(name) && LoadSave_DeleteSaveFile(name) ? 1 : 0);
}

void F_FileRename(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    FileResult_Real(result, 0);
    const char* from = FileArg_String(argc, args, 0);
    const char* to = FileArg_String(argc, args, 1);
    // Only a save file can be renamed, and both names are mapped into the save area, so the file
    // stays there.
    if (!LoadSave_SaveFileExists(from)) return;
    char mappedFrom[LOADSAVE_NAME_CAPACITY];
    char mappedTo[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mappedFrom, sizeof(mappedFrom), from);
    LoadSave_SavePath(mappedTo, sizeof(mappedTo), to);
    if (mappedFrom[0] == 0 || mappedTo[0] == 0) return;
    FileResult_Real(result, std::rename(mappedFrom, mappedTo) == 0 ? 1 : 0);
}

void F_FileCopy(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // Here 0 means success and -1 failure, unlike the 1 and 0 of delete and rename.
    FileResult_Real(result, -1);
    const char* source = FileArg_String(argc, args, 0);
    const char* destination = FileArg_String(argc, args, 1);
    char mappedSource[LOADSAVE_NAME_CAPACITY] = {0};
    if (LoadSave_SaveFileExists(source)) {
        LoadSave_SavePath(mappedSource, sizeof(mappedSource), source);
    } else if (LoadSave_BundleFileExists(source)) {
        LoadSave_BundlePath(mappedSource, sizeof(mappedSource), source);
    }
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadWholeFile(mappedSource, &size);
    // Reached when the mapped file gave no data, or when neither area reported the source and the
    // mapped name is still empty; the bundle reader then gets the unmapped name.
    if (data == nullptr) data = LoadSave_ReadBundleFile(source, &size);
    if (data == nullptr) {
        g_pMainConsole->Output("Unable to open source file %s\n", source != nullptr ? source : "");
        return;
    }
    const bool ok = LoadSave_WriteFile(destination, data, size);
    MEM_FREE(data);
    if (!ok) {
        g_pMainConsole->Output("Unable to open destination file %s\n", destination != nullptr ? destination : "");
        return;
    }
    FileResult_Real(result, 0);
}

void F_DirectoryExists(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* name = FileArg_String(argc, args, 0);
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), name);
    bool exists = Support_DirectoryExists(mapped);
    if (!exists) {
        LoadSave_BundlePath(mapped, sizeof(mapped), name);
        exists = Support_DirectoryExists(mapped);
    }
    FileResult_Real(result, exists ? 1 : 0);
}

void F_DirectoryCreate(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), FileArg_String(argc, args, 0));
    if (mapped[0] != 0) Support_CreateDirectoryTree(mapped);
    // The answer comes from looking afterwards, so a folder that was already there also gives 1.
    FileResult_Real(result, Support_DirectoryExists(mapped) ? 1 : 0);
}

void F_DirectoryDestroy(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* name = FileArg_String(argc, args, 0);
    if (name == nullptr || name[0] == 0) return;
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), name);
    if (mapped[0] == 0) return;
    // Only a folder inside the save area goes; never the area itself, never anything outside it.
    std::string rest;
    // An empty rest means that the mapped name is the save area's own folder.
    if (!Paths_IsWithin(mapped, GetSavePrePend(), &rest) || rest.empty()) return;
    Support_DeleteDirectoryTree(mapped);
}

void F_FileFindFirst(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    // A new search drops the one before it, even when it finds nothing itself. The names are
    // gathered now, so files created or deleted later do not change what the next calls answer.
    g_Find = FindNameList{};
    const char* pattern = FileArg_String(argc, args, 0);
    const int requested = static_cast<int>(FileArg_Real(argc, args, 1));
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), pattern);
    SearchInto(mapped, requested);
    LoadSave_BundlePath(mapped, sizeof(mapped), pattern);
    SearchInto(mapped, requested);
    if (g_Find.names.empty()) {
        FileResult_Text(result, "");
        return;
    }
    g_Find.active = true;
    FileResult_Text(result, g_Find.names[0].c_str());
}

void F_FileFindNext(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    using namespace KW_LOCAL;
    // The index moves before the name is read, because the first name was already given by the
    // opening call: the first next call goes from 0 to 1. Past the end the answer stays empty.
    if (g_Find.active) ++g_Find.index;
    if (!g_Find.active || g_Find.index >= g_Find.names.size()) {
        FileResult_Text(result, "");
        return;
    }
    FileResult_Text(result, g_Find.names[g_Find.index].c_str());
}

void F_FileFindClose(DynValue*, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::g_Find = KW_LOCAL::FindNameList{}; }

void F_FileAttributes(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    const std::string mapped = MapExistingAny(FileArg_String(argc, args, 0));
    struct stat st;
    if (mapped.empty() || stat(mapped.c_str(), &st) != 0) {
        FileResult_Real(result, 0);
        return;
    }
    // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole name is used. As
    // an existing entry has at least one bit, an answer of 0 means that nothing was found.
    FileResult_Real(result, AttributesOf(mapped.substr(mapped.rfind('/') + 1), st));
}

// --- file names ------------------------------------------------------------------------------

void F_FilenameName(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetTakenText(result, FileName_GetName(FileArg_String(argc, args, 0)));
}

void F_FilenamePath(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* name = FileArg_String(argc, args, 0);
    if (name == nullptr) {
        Runtime_Error("null string passed to filename_path");
        return;
    }
    char separator = '/';
    const std::string folder = KW_LOCAL::FolderPart(name, &separator);
    // The joined text is a temporary that lives until this call returns, so its pointer must not
    // be kept beyond it.
    FileResult_Text(result, folder.empty() ? "" : (folder + separator).c_str());
}

void F_FilenameDir(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* name = FileArg_String(argc, args, 0);
    if (name == nullptr) {
        Runtime_Error("null string passed to filename_dir");
        return;
    }
    char separator = '/';
    std::string folder = KW_LOCAL::FolderPart(name, &separator);
    // The length test keeps a lone separator, the root folder, from becoming an empty text.
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    FileResult_Text(result, folder.c_str());
}

void F_FilenameDrive(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetTakenText(result, FileName_GetDrive(FileArg_String(argc, args, 0)));
}

void F_FilenameExt(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetTakenText(result, FileName_GetExt(FileArg_String(argc, args, 0)));
}

void F_FilenameChangeExt(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetTakenText(result, FileName_ChangeExt(FileArg_String(argc, args, 0), FileArg_String(argc, args, 1)));
}

// --- parameters and environment --------------------------------------------------------------

void Parameter_Clear() { KW_LOCAL::Parameters().clear(); }
// A null text is stored as an empty one, so the parameters after it keep their numbers.
void Parameter_Add(const char* text) { KW_LOCAL::Parameters().push_back(text != nullptr ? text : ""); }
int parameter_count() { return static_cast<int>(KW_LOCAL::Parameters().size()); }

char* parameter_string(int n) {
    // Even the empty answer is a fresh copy, so the caller can free the result without knowing
    // which case it got.
    if (n < 0 || n >= parameter_count()) return String_Duplicate("");
    return String_Duplicate(KW_LOCAL::Parameters()[size_t(n)].c_str());
}

void F_ParameterCount(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    FileResult_Real(result, parameter_count());
}

void F_ParameterString(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // A missing argument reads as 0 and so answers the first parameter.
    KW_LOCAL::SetTakenText(result, parameter_string(FileArg_Int(argc, args, 0)));
}

void F_EnvironmentGetVariable(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* name = FileArg_String(argc, args, 0);
    // The text getenv returns belongs to the environment and must not be freed, so it does not go
    // through SetTakenText. An unset variable and an empty one both answer an empty text.
    const char* value = name != nullptr && name[0] != 0 ? std::getenv(name) : nullptr;
    FileResult_Text(result, value != nullptr ? value : "");
}
