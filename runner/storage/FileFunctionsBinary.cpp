// Binary files by slot number.
#include <cstring>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "storage/FileFunctions.h"
#include "storage/FileFunctionsArgs.h"
#include "storage/FileHandle.h"
#include "storage/FileName.h"
#include "storage/IniFile.h"
#include "storage/LoadSave.h"

// Lets scripts read and write files a byte at a time through small slot numbers, which index a
// fixed table shared by the handlers here. Opening picks a free slot, fills it and answers its
// number; later calls pass that number back and go through one check before touching the handle.
// The mode kept from opening decides whether a byte may be read or written. Closing frees the
// slot, and shutdown closes whatever is still open before it turns to the text files and the ini.
BinaryFileSlot g_BinaryFiles[FILE_SLOT_COUNT];

namespace {
namespace KW_LOCAL {

// The search starts at 1, so 31 files can be open at once. A failed open leaves its name in a slot
// still marked free, so leftovers are released here before the slot is used again. The slot is not
// marked as taken; the caller does that once the file is open.
int FindBinarySlot() {
    for (int i = 1; i < FILE_SLOT_COUNT; ++i) {
        BinaryFileSlot& s = g_BinaryFiles[i];
        if (s.inUse == 0) {
            MEM_FREE(s.name);
            s.name = nullptr;
            if (s.handle != nullptr) LoadSave_FClose(s.handle);
            s.handle = nullptr;
            return i;
        }
    }
    return -1;
}

// A missing slot argument reads as 0 and is refused like any number outside 1 to 31. When this
// returns null the error has already been raised with the caller's message, so handlers simply
// return.
BinaryFileSlot* OpenSlot(int argc, DynValue* args, const char* message) {
    int slot = FileArg_Int(argc, args, 0);
    if (slot < 1 || slot >= FILE_SLOT_COUNT || !g_BinaryFiles[slot].inUse || g_BinaryFiles[slot].handle == nullptr) {
        Runtime_NonFatalError("%s", message);
        return nullptr;
    }
    return &g_BinaryFiles[slot];
}

// Closes the slot's handle; a write that failed is reported (or only logged).
void CloseHandle(BinaryFileSlot* s, bool report = true) {
    // Read before closing, since the handle must not be used afterwards.
    const bool writes = s->handle != nullptr && s->handle->write;
    const bool ok = LoadSave_FClose(s->handle);
    s->handle = nullptr;
    if (writes && !ok && s->name != nullptr && s->name[0] != 0) File_WriteFailed(s->name, report);
}

}  // namespace KW_LOCAL
}  // namespace

void F_FileBinOpen(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // -1 stands until the open succeeds, so the early returns below answer failure.
    FileResult_Real(result, -1);
    int slot = KW_LOCAL::FindBinarySlot();
    if (slot < 0) {
        Runtime_NonFatalError("Cannot open another file (maximum exceeded).");
        return;
    }
    const char* name = FileArg_String(argc, args, 0);
    const int32_t mode = FileArg_Int(argc, args, 1);
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_ExistingPath(mapped, sizeof(mapped), name);
    BinaryFileSlot& s = g_BinaryFiles[slot];
    s.name = String_Duplicate(mapped);
    const char* letters = mode == 0 ? "rb" : mode == 1 ? "wb" : "rw";
    if (mode != 0 && mapped[0] != 0) FileName_CreateParentDirs(mapped);
    BufferFileHandle* handle = LoadSave_FOpen(mapped, letters);
    if (handle == nullptr) {
        g_pMainConsole->Output("Error opening binary file %s\n", name != nullptr ? name : "");
        return;
    }
    s.handle = handle;
    s.mode = mode;
    s.inUse = 1;
    FileResult_Real(result, slot);
}

void F_FileBinRewrite(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    BinaryFileSlot* s = KW_LOCAL::OpenSlot(argc, args, "Trying to rewrite unopened file.");
    if (s == nullptr) return;
    KW_LOCAL::CloseHandle(s);
    s->handle = LoadSave_FOpen(s->name, "wb+");
    LoadSave_FSeek(s->handle, 0, 0);
    // From here on bytes can be written but not read, whatever mode the file was opened with.
    s->mode = 1;
}

void F_FileBinClose(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    BinaryFileSlot* s = KW_LOCAL::OpenSlot(argc, args, "Trying to close unopened file.");
    if (s == nullptr) return;
    // The name is freed only after this call, which needs it to report a failed write.
    KW_LOCAL::CloseHandle(s);
    MEM_FREE(s->name);
    s->name = nullptr;
    s->inUse = 0;
}

void F_FileBinSeek(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    BinaryFileSlot* s = KW_LOCAL::OpenSlot(argc, args, "File is not opened.");
    if (s != nullptr) LoadSave_FSeek(s->handle, static_cast<int64_t>(FileArg_Real(argc, args, 1)), 0);
}

void F_FileBinSize(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    BinaryFileSlot* s = KW_LOCAL::OpenSlot(argc, args, "File is not opened.");
    if (s == nullptr) return;
    // The size is found by moving to the end and asking for the position there, then going back.
    // At position 3 of a 10-byte file this reads 3, moves, reads 10, returns to 3 and answers 10.
    const int64_t position = LoadSave_FGetSize(s->handle);
    LoadSave_FSeek(s->handle, 0, 2);
    const int64_t size = LoadSave_FGetSize(s->handle);
    LoadSave_FSeek(s->handle, position, 0);
    FileResult_Real(result, double(size));
}

void F_FileBinPosition(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    BinaryFileSlot* s = KW_LOCAL::OpenSlot(argc, args, "File is not opened.");
    if (s != nullptr) FileResult_Real(result, double(LoadSave_FGetSize(s->handle)));
}

void F_FileBinReadByte(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    BinaryFileSlot* s = KW_LOCAL::OpenSlot(argc, args, "File is not opened.");
    if (s == nullptr) return;
    FileResult_Real(result, 0);
    uint8_t byte = 0;
    if ((s->mode != 0 && s->mode != 2) || s->name == nullptr || LoadSave_FRead(&byte, 1, 1, s->handle) != 1) {
        Runtime_NonFatalError("Error reading byte.");
        return;
    }
    FileResult_Real(result, byte);
}

void F_FileBinWriteByte(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    BinaryFileSlot* s = KW_LOCAL::OpenSlot(argc, args, "File is not opened.");
    if (s == nullptr || (s->mode != 1 && s->mode != 2)) return;
    // Only the low eight bits are kept: 300 is written as 44 and -1 as 255.
    const uint8_t byte = static_cast<uint8_t>(FileArg_Int(argc, args, 1) & 0xFF);
    LoadSave_FWrite(&byte, 1, 1, s->handle);
}

void File_WriteFailed(const char* name, bool report) {
    if (report)
        Runtime_NonFatalError("Error writing file '%s'.", name);
    else
        g_pMainConsole->Output("Error writing file '%s'.\n", name);
}

void File_CloseAll(bool report) {
    for (BinaryFileSlot& s : g_BinaryFiles) {
        if (s.handle != nullptr) KW_LOCAL::CloseHandle(&s, report);
        MEM_FREE(s.name);
        s.name = nullptr;
        s.inUse = 0;
    }
    // Text files still open are written too, so nothing written by a script is lost at exit.
    File_CloseTextFiles(report);
    // So is an ini still open, when it changed.
    Ini_CloseCurrent();
}
