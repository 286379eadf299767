// The file family's registration, in its fixed order.
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "storage/FileFunctions.h"
#include "storage/FileHandle.h"

namespace {

// The JSON, zip and HTTP built-ins are not part of this build yet: each says so by name.
void NotAvailable(const char* name) { Runtime_Error("%s: not available in this build", name); }
void F_HttpPostString(DynValue*, CInstance*, CInstance*, int, DynValue*) { NotAvailable("http_post_string"); }
void F_HttpGet(DynValue*, CInstance*, CInstance*, int, DynValue*) { NotAvailable("http_get"); }
void F_HttpGetFile(DynValue*, CInstance*, CInstance*, int, DynValue*) { NotAvailable("http_get_file"); }
void F_HttpRequest(DynValue*, CInstance*, CInstance*, int, DynValue*) { NotAvailable("http_request"); }
void F_JsonEncode(DynValue*, CInstance*, CInstance*, int, DynValue*) { NotAvailable("json_encode"); }
void F_JsonDecode(DynValue*, CInstance*, CInstance*, int, DynValue*) { NotAvailable("json_decode"); }
void F_ZipUnzip(DynValue*, CInstance*, CInstance*, int, DynValue*) { NotAvailable("zip_unzip"); }

struct FileEntry {
    const char* name;
    BuiltinHandler handler;
    int argc;
};

const FileEntry kFileFamily[] = {
    {"file_bin_open", F_FileBinOpen, 2},
    {"file_bin_rewrite", F_FileBinRewrite, 1},
    {"file_bin_close", F_FileBinClose, 1},
    {"file_bin_position", F_FileBinPosition, 1},
    {"file_bin_size", F_FileBinSize, 1},
    {"file_bin_seek", F_FileBinSeek, 2},
    {"file_bin_read_byte", F_FileBinReadByte, 1},
    {"file_bin_write_byte", F_FileBinWriteByte, 2},
    {"file_text_open_from_string", F_FileTextOpenFromString, 1},
    {"file_text_open_read", F_FileTextOpenRead, 1},
    {"file_text_open_write", F_FileTextOpenWrite, 1},
    {"file_text_open_append", F_FileTextOpenAppend, 1},
    {"file_text_close", F_FileTextClose, 1},
    {"file_text_read_string", F_FileTextReadString, 1},
    {"file_text_read_real", F_FileTextReadReal, 1},
    {"file_text_readln", F_FileTextReadln, 1},
    {"file_text_eof", F_FileTextEof, 1},
    {"file_text_eoln", F_FileTextEoln, 1},
    {"file_text_write_string", F_FileTextWriteString, 2},
    {"file_text_write_real", F_FileTextWriteReal, 2},
    {"file_text_writeln", F_FileTextWriteln, 1},
    {"file_open_read", F_FileOpenRead, 1},
    {"file_open_write", F_FileOpenWrite, 1},
    {"file_open_append", F_FileOpenAppend, 1},
    {"file_close", F_FileClose, 0},
    {"file_read_string", F_FileReadString, 0},
    {"file_read_real", F_FileReadReal, 0},
    {"file_readln", F_FileReadln, 0},
    {"file_eof", F_FileEof, 0},
    {"file_write_string", F_FileWriteString, 1},
    {"file_write_real", F_FileWriteReal, 1},
    {"file_writeln", F_FileWriteln, 0},
    {"file_exists", F_FileExists, 1},
    {"file_delete", F_FileDelete, 1},
    {"file_rename", F_FileRename, 2},
    {"file_copy", F_FileCopy, 2},
    {"directory_exists", F_DirectoryExists, 1},
    {"directory_create", F_DirectoryCreate, 1},
    {"directory_destroy", F_DirectoryDestroy, 1},
    {"file_find_first", F_FileFindFirst, 2},
    {"file_find_next", F_FileFindNext, 0},
    {"file_find_close", F_FileFindClose, 0},
    {"file_attributes", F_FileAttributes, 2},
    {"filename_name", F_FilenameName, 1},
    {"filename_path", F_FilenamePath, 1},
    {"filename_dir", F_FilenameDir, 1},
    {"filename_drive", F_FilenameDrive, 1},
    {"filename_ext", F_FilenameExt, 1},
    {"filename_change_ext", F_FilenameChangeExt, 2},
    {"execute_program", F_ExecuteProgram, 3},
    {"execute_shell", F_ExecuteShell, 2},
    {"parameter_count", F_ParameterCount, 0},
    {"parameter_string", F_ParameterString, 1},
    {"environment_get_variable", F_EnvironmentGetVariable, 1},
    {"ini_open_from_string", F_IniOpenFromString, 1},
    {"ini_open", F_IniOpen, 1},
    {"ini_close", F_IniClose, 0},
    {"ini_read_string", F_IniReadString, 3},
    {"ini_read_real", F_IniReadReal, 3},
    {"ini_write_string", F_IniWriteString, 3},
    {"ini_write_real", F_IniWriteReal, 3},
    {"ini_key_exists", F_IniKeyExists, 2},
    {"ini_section_exists", F_IniSectionExists, 1},
    {"ini_key_delete", F_IniKeyDelete, 2},
    {"ini_section_delete", F_IniSectionDelete, 1},
    {"http_post_string", F_HttpPostString, 2},
    {"http_get", F_HttpGet, 1},
    {"http_get_file", F_HttpGetFile, 2},
    {"http_request", F_HttpRequest, 4},
    {"json_encode", F_JsonEncode, 1},
    {"json_decode", F_JsonDecode, 1},
    {"zip_unzip", F_ZipUnzip, 2},
};
static_assert(sizeof(kFileFamily) / sizeof(kFileFamily[0]) == 72, "the file family has 72 built-ins");

}  // namespace

void InitFileFunctions() {
    for (TextFileSlot& s : g_TextFiles) s = TextFileSlot{};
    for (BinaryFileSlot& s : g_BinaryFiles) s = BinaryFileSlot{};
    for (const FileEntry& e : kFileFamily) Function_Add(e.name, e.handler, e.argc, 1);
}
