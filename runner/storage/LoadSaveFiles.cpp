// Whole-file reads and writes through the area mapping, folder trees and the temporary folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "storage/FileName.h"
#include "storage/LoadSave.h"
#include "storage/LoadSavePaths.h"

namespace {
namespace KW_LOCAL {

// Reads, replaces and deletes files by way of the save and bundle mappings, builds and deletes
// folder trees, and keeps the run's temporary folder. Script names go through a mapping first, and
// a refused name comes back as an empty text that the later steps turn down. Writes go to a new
// file that is renamed over the target, so a reader finds the old content or the new, not a
// mixture. Platform_InitTempDirectory has to run before the temporary folder's name is of use.
std::string g_TempBase;
// Empty whenever there is no temporary folder, which the getter and the removal both rely on.
std::string g_TempFolder;
std::atomic<unsigned> g_TempCounter{0};

bool WriteAll(int fd, const uint8_t* data, int64_t size) {
    int64_t done = 0;
    while (done < size) {
        // One write may take fewer bytes than asked, so the loop goes on from what was taken.
        // Pieces stop at 1 GiB: a 2.5 GiB block needs at least three writes.
        size_t piece = size_t(std::min<int64_t>(size - done, 1 << 30));
        ssize_t n = write(fd, data + done, piece);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Without this exit a write that takes nothing would repeat forever.
        if (n == 0) return false;
        done += n;
    }
    return true;
}

// Writes the block to a new file beside the target, flushes it and renames it over the target.
bool ReplaceFile(const char* target, const uint8_t* data, int64_t size) {
    // A short name in the same folder, so the rename never crosses file systems and a long
    // target name does not make the temporary one too long.
    const char* slash = std::strrchr(target, '/');
    // For "/a/b/save.ini" the length is 4, which gives "/a/b/.kwtmp" followed by the process id
    // and the counter.
    const int folderLength = slash != nullptr ? int(slash - target) : 0;
    char temp[PATH_MAX + 64];
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::snprintf(temp, sizeof(temp), "%.*s/.kwtmp%d_%u", folderLength, target, int(getpid()),
                      g_TempCounter.fetch_add(1));
        // O_EXCL refuses a name that already exists, so no other file is overwritten. Only that
        // failure is worth another counter value; a missing folder or a full disk would fail the
        // same way again.
        fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return false;
    struct stat old;
    // The rename puts a new file in place of the old one, so the old permission bits are carried
    // over here or they would be lost.
    if (stat(target, &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAll(fd, data, size);
    // Flushed before the rename, so that after a crash the target's name does not stand for
    // content that never reached the disk.
    ok = ok && fsync(fd) == 0;
    // The close stands first in the expression so that it runs even after a failed write.
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp, target) == 0;
    if (!ok) {
        // The unlink may change errno, and LoadSave_WriteFile still has to log the cause of the
        // failure.
        int saved = errno;
        unlink(temp);
        errno = saved;
    }
    return ok;
}

// Declared ahead because the two functions call each other, one level of folders at a time.
bool DeleteTreeAt(int parentFd, const char* name, dev_t device);

// Deletes everything inside the open folder; links are removed, never followed.
bool DeleteContents(int folderFd, dev_t device) {
    // From here the stream owns the descriptor and closedir closes it; only when this call fails
    // is it closed by hand. Callers must not close it themselves.
    DIR* dir = fdopendir(folderFd);
    if (dir == nullptr) {
        close(folderFd);
        return false;
    }
    bool ok = true;
    while (ok) {
        // readdir returns null both at the end and on an error, and only a cleared errno tells
        // them apart.
        errno = 0;
        dirent* entry = readdir(dir);
        if (entry == nullptr) {
            ok = errno == 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        ok = DeleteTreeAt(dirfd(dir), entry->d_name, device);
        // Deleting while reading can upset the position in the folder, so each deletion starts the
        // reading again. The loop ends when a pass meets nothing but "." and "..", or at the first
        // entry that cannot be deleted.
        if (ok) rewinddir(dir);
    }
    closedir(dir);
    return ok;
}

bool DeleteTreeAt(int parentFd, const char* name, dev_t device) {
    struct stat st;
    if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // The stat does not follow links, so a link to a folder lands here and only the link goes.
    if (!S_ISDIR(st.st_mode)) return unlinkat(parentFd, name, 0) == 0;
    if (st.st_dev != device) return false;  // never into another file system
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A folder we may not read: make it ours to empty, then try again.
        if (fchmodat(parentFd, name, (st.st_mode & 07777) | S_IRWXU, 0) != 0) return false;
        fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
    }
    // Entries can be removed only from a folder its owner may write and search. A mode of 0555
    // opens well enough, but must become 0755 before it can be emptied.
    if ((st.st_mode & S_IRWXU) != S_IRWXU) fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    if (!DeleteContents(fd, device)) return false;
    return unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

}  // namespace KW_LOCAL
}  // namespace

// --- whole files -----------------------------------------------------------------------------

uint8_t* LoadSave_ReadWholeFile(const char* fullName, int32_t* outSize) {
    // Set before any exit, so a caller sees 0 along with every null result.
    if (outSize) *outSize = 0;
    if (fullName == nullptr || fullName[0] == 0) return nullptr;
    int fd = open(fullName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // Sizes must fit the int32_t count: 2147483646 bytes is the largest accepted.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size >= INT32_MAX) {
        close(fd);
        return nullptr;
    }
    const int32_t size = static_cast<int32_t>(st.st_size);
    // An empty file gets one byte, so that null can only mean failure.
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(size > 0 ? size_t(size) : 1));
    int32_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, block + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        // If the file shrank from 100 to 60 bytes after the fstat, the loop ends here and outSize
        // reports 60.
        if (n <= 0) break;
        done += static_cast<int32_t>(n);
    }
    close(fd);
    if (outSize) *outSize = done;
    return block;
}

bool LoadSave_FileExists(const char* fullName) {
    if (fullName == nullptr || fullName[0] == 0) return false;
    struct stat st;
    return stat(fullName, &st) == 0 && S_ISREG(st.st_mode) && access(fullName, R_OK) == 0;
}

uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* outSize) {
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), name);
    return LoadSave_ReadWholeFile(mapped, outSize);
}

uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* outSize) {
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_BundlePath(mapped, sizeof(mapped), name);
    return LoadSave_ReadWholeFile(mapped, outSize);
}

bool LoadSave_SaveFileExists(const char* name) {
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), name);
    return LoadSave_FileExists(mapped);
}

bool LoadSave_BundleFileExists(const char* name) {
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_BundlePath(mapped, sizeof(mapped), name);
    return LoadSave_FileExists(mapped);
}

void LoadSave_ExistingPath(char* destination, int capacity, const char* name) {
    LoadSave_SavePath(destination, capacity, name);
    // The mapping writes nothing for a null or zero-sized destination, so that case has to leave
    // before the text is read.
    if (destination == nullptr || capacity <= 0 || LoadSave_FileExists(destination)) return;
    char bundled[LOADSAVE_NAME_CAPACITY];
    LoadSave_BundlePath(bundled, sizeof(bundled), name);
    // When the bundle form does not fit, the destination keeps its save-area form.
    if (LoadSave_FileExists(bundled) && std::strlen(bundled) < static_cast<size_t>(capacity))
        std::memcpy(destination, bundled, std::strlen(bundled) + 1);
}

uint8_t* LoadSave_ReadSaveOrBundleFile(const char* name, int32_t* outSize) {
    // A save copy hides the bundle's file of the same name, even when the copy is empty.
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, outSize);
    if (LoadSave_BundleFileExists(name)) return LoadSave_ReadBundleFile(name, outSize);
    return nullptr;
}

bool LoadSave_WriteFile(const char* name, const void* data, int64_t size) {
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), name);
    if (mapped[0] == 0) return false;  // the refusal is logged by the mapping
    // Null data is accepted with size 0 and makes an empty file.
    if (size < 0 || (size > 0 && data == nullptr)) return false;
    // The outcome is not tested here: if a folder is still missing, ReplaceFile cannot open its
    // temporary file and that error is logged.
    FileName_CreateParentDirs(mapped);
    if (!KW_LOCAL::ReplaceFile(mapped, static_cast<const uint8_t*>(data), size)) {
        g_pMainConsole->Output("Error! failed to write file '%s': %s\n", mapped, std::strerror(errno));
        return false;
    }
    return true;
}

bool LoadSave_DeleteSaveFile(const char* name) {
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), name);
    if (mapped[0] == 0) return false;
    struct stat st;
    // lstat looks at the name itself, so a link is removed as a link and its target stays.
    if (lstat(mapped, &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(mapped) == 0;
}

// --- folders ---------------------------------------------------------------------------------

void FileName_CreateParentDirs(const char* name) {
    if (name == nullptr || name[0] == 0) return;
    char* folder = FileName_GetDir(name);
    if (folder != nullptr && folder[0] != 0) Support_CreateDirectoryTree(folder);
    MEM_FREE(folder);
}

bool Support_CreateDirectory(const char* folder) {
    if (folder == nullptr || folder[0] == 0) return false;
    // An existing name counts as success only if it is a folder, which also covers one that
    // another process has just made.
    return mkdir(folder, 0777) == 0 || (errno == EEXIST && Support_DirectoryExists(folder));
}

bool Support_DirectoryExists(const char* folder) {
    if (folder == nullptr || folder[0] == 0) return false;
    struct stat st;
    return stat(folder, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Support_CreateDirectoryTree(const char* folder) {
    if (folder == nullptr || folder[0] == 0) return false;
    std::string text = folder;
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    // Ends the recursion at the first ancestor that exists. With only "/a" present, "/a/b/c" first
    // makes "/a/b" and then itself.
    if (Support_DirectoryExists(text.c_str())) return true;
    if (text.find('/') == std::string::npos) return false;  // relative single name: no parent to work from
    char* parent = FileName_GetDir(text.c_str());
    bool ok = true;
    // A parent equal to the text would recurse without end.
    if (parent != nullptr && parent[0] != 0 && text != parent) ok = Support_CreateDirectoryTree(parent);
    MEM_FREE(parent);
    return ok && Support_CreateDirectory(text.c_str());
}

bool Support_DeleteDirectoryTree(const char* folder) {
    if (folder == nullptr || folder[0] == 0) return false;
    std::string full = Paths_Normalise(folder);
    if (full == "/") return false;
    std::string parent = Paths_Parent(full);
    // "/tmp/x/" is normalised to "/tmp/x", giving parent "/tmp" and leaf "x".
    std::string leaf = full.substr(full.rfind('/') + 1);
    int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return false;
    struct stat st;
    bool ok = false;
    if (fstatat(parentFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            ok = unlinkat(parentFd, leaf.c_str(), 0) == 0;  // the link goes, its target stays
        } else if (S_ISDIR(st.st_mode)) {
            // The folder's own device is passed, so the check accepts the starting folder and
            // stops at file systems mounted further down.
            ok = KW_LOCAL::DeleteTreeAt(parentFd, leaf.c_str(), st.st_dev);
        }
    }
    close(parentFd);
    return ok;
}

// --- the temporary folder --------------------------------------------------------------------

void Platform_InitTempDirectory() {
    using namespace KW_LOCAL;
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || base[0] == 0) base = "/tmp";
    g_TempBase = Paths_Normalise(base);
    // Cleared first, so that a failed attempt leaves no folder name from before.
    g_TempFolder.clear();
    Support_CreateDirectoryTree(g_TempBase.c_str());

    std::minstd_rand random(std::random_device{}());
    std::uniform_int_distribution<int> pick(0, 100000);
    for (int attempt = 0; attempt < 100000; ++attempt) {
        // A base of "/" is left out, or the name would start with two slashes.
        std::string candidate = (g_TempBase == "/" ? "" : g_TempBase) + "/kw_ttt_" + std::to_string(pick(random));
        // mkdir tests for the name and claims it in one step, so two runs cannot end up sharing a
        // folder.
        if (mkdir(candidate.c_str(), 0700) == 0) {
            g_TempFolder = candidate;
            return;
        }
        if (errno != EEXIST) break;
    }
    g_pMainConsole->Output("Error! unable to create a temporary folder in '%s'\n", g_TempBase.c_str());
}

char* Support_GetTempDirectory() { return String_Duplicate(KW_LOCAL::g_TempFolder.c_str()); }

void Platform_RemoveTempDirectory() {
    using namespace KW_LOCAL;
    if (!g_TempFolder.empty()) Support_DeleteDirectoryTree(g_TempFolder.c_str());
    // Forgotten even when the deletion failed, so a second call does nothing.
    g_TempFolder.clear();
}
