// The file family of built-ins: text, binary and the older one-file family, the file-system,
// file-name, execution, parameter, ini and JSON built-ins, and their registration.
#pragma once
#include <cstdint>

#include "core/Builtins.h"

struct BufferFileHandle;

// Registers the family's 72 built-ins in their fixed order and clears the file-slot tables.
void InitFileFunctions();
// Shutdown: closes every open file of the file built-ins, writing those opened for writing and
// the current ini when it changed. A write that fails is reported as a run-time error, or, with
// `report` false (a process ending outside the shutdown, where no report can be shown), only
// logged.
void File_CloseAll(bool report = true);
// Tells that the named file could not be written when closed: a non-fatal run-time error, or
// with `report` false only a log line.
void File_WriteFailed(const char* name, bool report);

// Extracts every entry of the archive into the folder (both full names already); answers the
// entry count, 0 when the archive cannot be opened. When names is given, the first nameLimit
// entries' "folder/name" texts are written into it, nameSize bytes per slot. Entries whose
// names are absolute or step outside the folder ("..") are skipped, as are entries larger than
// ZIP_UNZIP_ENTRY_LIMIT.
constexpr uint64_t ZIP_UNZIP_ENTRY_LIMIT = 256ull * 1024 * 1024;
int32_t Command_ZipUnzip(const char* archive, const char* folder, int32_t nameLimit, int32_t nameSize, char* names);

// --- the file-slot tables --------------------------------------------------------------------
constexpr int FILE_SLOT_COUNT = 32;  // slot 0 belongs to the older family (text) or is unused (binary)

struct TextFileSlot {
    int32_t state;  // 0 free, 1 reading, 2 writing
    char* name;
    BufferFileHandle* file;
};
struct BinaryFileSlot {
    uint8_t inUse;
    char* name;
    int32_t mode;
    BufferFileHandle* handle;
};
extern TextFileSlot g_TextFiles[FILE_SLOT_COUNT];
extern BinaryFileSlot g_BinaryFiles[FILE_SLOT_COUNT];
// Closes every text file slot (a part of File_CloseAll), writing those opened for writing; a
// write that fails is reported as File_WriteFailed says.
void File_CloseTextFiles(bool report);

// "%g" as the Windows C library writes it: at least three exponent digits.
void File_FormatRealG(char* destination, int capacity, double value);

// --- command-line parameters -----------------------------------------------------------------
void Parameter_Clear();
void Parameter_Add(const char* text);
int parameter_count();
// A new memory-manager copy of parameter n, or an empty text outside 0 .. count - 1.
char* parameter_string(int n);

// --- programs and documents ------------------------------------------------------------------
// Starts a program with an argument vector (arguments split at blanks, double quotes grouping),
// never through a shell. With wait set, returns when it has ended, pumping messages meanwhile.
bool Support_CreateProcess(const char* program, const char* arguments, const char* folder, bool wait);
// Opens a file or URL with the desktop's opener (xdg-open).
bool Support_ShellExecute(const char* file, const char* parameters, const char* folder);
// The window layer installs its message pump here; called while a started program is awaited.
void Support_SetMessagePump(void (*pump)());
bool Support_HasMessagePump();

// Called by the data-file loader; they do nothing.
void LoadGame_IffFoundHook();
void Options_LoadedHook();

// --- handlers --------------------------------------------------------------------------------
#define KW_FILE_HANDLER(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)
KW_FILE_HANDLER(F_FileBinOpen);
KW_FILE_HANDLER(F_FileBinRewrite);
KW_FILE_HANDLER(F_FileBinClose);
KW_FILE_HANDLER(F_FileBinPosition);
KW_FILE_HANDLER(F_FileBinSize);
KW_FILE_HANDLER(F_FileBinSeek);
KW_FILE_HANDLER(F_FileBinReadByte);
KW_FILE_HANDLER(F_FileBinWriteByte);
KW_FILE_HANDLER(F_FileTextOpenFromString);
KW_FILE_HANDLER(F_FileTextOpenRead);
KW_FILE_HANDLER(F_FileTextOpenWrite);
KW_FILE_HANDLER(F_FileTextOpenAppend);
KW_FILE_HANDLER(F_FileTextClose);
KW_FILE_HANDLER(F_FileTextReadString);
KW_FILE_HANDLER(F_FileTextReadReal);
KW_FILE_HANDLER(F_FileTextReadln);
KW_FILE_HANDLER(F_FileTextEof);
KW_FILE_HANDLER(F_FileTextEoln);
KW_FILE_HANDLER(F_FileTextWriteString);
KW_FILE_HANDLER(F_FileTextWriteReal);
KW_FILE_HANDLER(F_FileTextWriteln);
KW_FILE_HANDLER(F_FileOpenRead);
KW_FILE_HANDLER(F_FileOpenWrite);
KW_FILE_HANDLER(F_FileOpenAppend);
KW_FILE_HANDLER(F_FileClose);
KW_FILE_HANDLER(F_FileReadString);
KW_FILE_HANDLER(F_FileReadReal);
KW_FILE_HANDLER(F_FileReadln);
KW_FILE_HANDLER(F_FileEof);
KW_FILE_HANDLER(F_FileWriteString);
KW_FILE_HANDLER(F_FileWriteReal);
KW_FILE_HANDLER(F_FileWriteln);
KW_FILE_HANDLER(F_FileExists);
KW_FILE_HANDLER(F_FileDelete);
KW_FILE_HANDLER(F_FileRename);
KW_FILE_HANDLER(F_FileCopy);
KW_FILE_HANDLER(F_DirectoryExists);
KW_FILE_HANDLER(F_DirectoryCreate);
KW_FILE_HANDLER(F_DirectoryDestroy);
KW_FILE_HANDLER(F_FileFindFirst);
KW_FILE_HANDLER(F_FileFindNext);
KW_FILE_HANDLER(F_FileFindClose);
KW_FILE_HANDLER(F_FileAttributes);
KW_FILE_HANDLER(F_FilenameName);
KW_FILE_HANDLER(F_FilenamePath);
KW_FILE_HANDLER(F_FilenameDir);
KW_FILE_HANDLER(F_FilenameDrive);
KW_FILE_HANDLER(F_FilenameExt);
KW_FILE_HANDLER(F_FilenameChangeExt);
KW_FILE_HANDLER(F_ExecuteProgram);
KW_FILE_HANDLER(F_ExecuteShell);
KW_FILE_HANDLER(F_ParameterCount);
KW_FILE_HANDLER(F_ParameterString);
KW_FILE_HANDLER(F_EnvironmentGetVariable);
KW_FILE_HANDLER(F_IniOpenFromString);
KW_FILE_HANDLER(F_IniOpen);
KW_FILE_HANDLER(F_IniClose);
KW_FILE_HANDLER(F_IniReadString);
KW_FILE_HANDLER(F_IniReadReal);
KW_FILE_HANDLER(F_IniWriteString);
KW_FILE_HANDLER(F_IniWriteReal);
KW_FILE_HANDLER(F_IniKeyExists);
KW_FILE_HANDLER(F_IniSectionExists);
KW_FILE_HANDLER(F_IniKeyDelete);
KW_FILE_HANDLER(F_IniSectionDelete);
KW_FILE_HANDLER(F_JsonEncode);
KW_FILE_HANDLER(F_JsonDecode);
#undef KW_FILE_HANDLER
