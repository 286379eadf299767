// The file family's registration, in its fixed order.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <zip.h>

#include "core/Console.h"
#include "core/Unbuilt.h"
#include "storage/FileFunctions.h"
#include "storage/FileFunctionsArgs.h"
#include "storage/FileHandle.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// An entry name that would land outside the target folder: absolute, with a drive, or with a
// ".." component.
bool ZipEntryNameIsUnsafe(const char* name) {
    if (name[0] == '/' || name[0] == '\\') return true;
    if (name[0] != '\0' && name[1] == ':') return true;
    const char* p = name;
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

// An entry name whose last component is empty or "." names the folder it lies in, not a file
// (with the target folder itself for "" and "."): its data would take that folder's place.
bool ZipEntryNamesNoFile(const char* name) {
    const char* last = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') last = p + 1;
    return last[0] == '\0' || (last[0] == '.' && last[1] == '\0');
}

// How reading an entry ended.
enum class EntryRead {
    Whole,        // every byte of its stated size, and its CRC matched
    Short,        // the data ended before the stated size
    CrcMismatch,  // every byte was there, but their CRC is not the one the archive states
    Longer,       // the data goes on past the stated size
    Failed,       // the library refused the data (the reason in its error)
};

// The entry's data read as it arrives: the block grows with what the archive really holds, never
// beyond the size the archive states.
EntryRead ReadEntry(zip_file_t* file, zip_uint64_t size, std::vector<uint8_t>* out) {
    constexpr zip_uint64_t kPiece = 64 * 1024;
    out->clear();
    while (out->size() < size) {
        const size_t have = out->size();
        const zip_uint64_t want = std::min<zip_uint64_t>(kPiece, size - have);
        out->resize(have + static_cast<size_t>(want));
        const zip_int64_t got = zip_fread(file, out->data() + have, want);
        if (got <= 0) {
            out->resize(have);
            return EntryRead::Short;
        }
        out->resize(have + static_cast<size_t>(got));
    }
    // The library checks the data's CRC once a read meets the end: an entry whose stated size
    // runs past its data into the bytes after it fails here.
    uint8_t after;
    const zip_int64_t got = zip_fread(file, &after, 1);
    if (got == 0) return EntryRead::Whole;
    if (got > 0) return EntryRead::Longer;
    return zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_CRC ? EntryRead::CrcMismatch : EntryRead::Failed;
}

// Logs why an entry that was not read whole is not extracted.
void LogEntryNotRead(EntryRead how, zip_file_t* file, const char* name, size_t have, zip_uint64_t size) {
    const auto stated = static_cast<unsigned long long>(size);
    switch (how) {
    case EntryRead::Whole: break;
    case EntryRead::Short:
        g_pMainConsole->Output("read underflow detected\n");
        g_pMainConsole->Output("UNZIP: entry %s ends after %zu of its %llu bytes; not extracted\n", name, have, stated);
        break;
    case EntryRead::CrcMismatch:
        g_pMainConsole->Output("UNZIP: CRC mismatch in entry %s (all %llu bytes read); not extracted\n", name, stated);
        break;
    case EntryRead::Longer:
        g_pMainConsole->Output("UNZIP: entry %s holds more than its %llu bytes; not extracted\n", name, stated);
        break;
    case EntryRead::Failed:
        g_pMainConsole->Output("UNZIP: entry %s cannot be read to its end (%s); not extracted\n", name,
                               zip_error_strerror(zip_file_get_error(file)));
        break;
    }
}

}  // namespace KW_LOCAL
}  // namespace

int32_t Command_ZipUnzip(const char* archive, const char* folder, int32_t nameLimit, int32_t nameSize, char* names) {
    using namespace KW_LOCAL;
    int error = 0;
    zip_t* zip = archive ? zip_open(archive, ZIP_RDONLY, &error) : nullptr;
    if (zip == nullptr) {
        g_pMainConsole->Output("Unable to open %s for decompression\n", archive ? archive : "");
        return 0;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name == nullptr) continue;
        if (names && i < nameLimit && nameSize > 0)
            std::snprintf(names + static_cast<size_t>(i) * static_cast<size_t>(nameSize), static_cast<size_t>(nameSize),
                          "%s/%s", folder, name);
        if (ZipEntryNameIsUnsafe(name)) {
            g_pMainConsole->Output("UNZIP: refusing entry outside the target folder: %s\n", name);
            continue;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
        if (st.size == 0) continue;
        if (ZipEntryNamesNoFile(name)) {
            g_pMainConsole->Output("UNZIP: refusing entry that names no file: '%s'\n", name);
            continue;
        }
        if (st.size > ZIP_UNZIP_ENTRY_LIMIT) {
            g_pMainConsole->Output("UNZIP: entry %s is too large to extract\n", name);
            continue;
        }
        char path[1024];
        int written = std::snprintf(path, sizeof(path), "%s/%s", folder, name);
        if (written < 0 || written >= static_cast<int>(sizeof(path))) continue;
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        if (file == nullptr) continue;
        std::vector<uint8_t> data;
        const EntryRead how = ReadEntry(file, st.size, &data);
        // A part of an entry, or bytes that fail their check, are not the entry: nothing is
        // written for it.
        if (how != EntryRead::Whole) LogEntryNotRead(how, file, name, data.size(), st.size);
        zip_fclose(file);
        if (how != EntryRead::Whole) continue;
        if (!LoadSave_WriteFile(path, data.data(), static_cast<int64_t>(data.size())))
            g_pMainConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
    }
    zip_close(zip);
    return static_cast<int32_t>(count);
}

namespace {
namespace KW_LOCAL {

// The HTTP built-ins are not part of this build yet: each says so by name.
void NotAvailable(const char* name) { Unbuilt_Raise(name); }
void F_HttpPostString(DynValue*, CInstance*, CInstance*, int, DynValue*) { NotAvailable("http_post_string"); }
void F_HttpGet(DynValue*, CInstance*, CInstance*, int, DynValue*) { NotAvailable("http_get"); }
void F_HttpGetFile(DynValue*, CInstance*, CInstance*, int, DynValue*) { NotAvailable("http_get_file"); }
void F_HttpRequest(DynValue*, CInstance*, CInstance*, int, DynValue*) { NotAvailable("http_request"); }

// zip_unzip(archive, folder): the archive is the save area's when it is there, else the one
// shipped beside the game; the folder is in the save area.
void F_ZipUnzip(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* archive = FileArg_String(argc, args, 0);
    const char* folder = FileArg_String(argc, args, 1);
    char archivePath[LOADSAVE_NAME_CAPACITY];
    char folderPath[LOADSAVE_NAME_CAPACITY];
    archivePath[0] = folderPath[0] = '\0';
    if (archive) LoadSave_ExistingPath(archivePath, sizeof(archivePath), archive);
    if (folder) LoadSave_SavePath(folderPath, sizeof(folderPath), folder);
    if (archivePath[0] == '\0' || folderPath[0] == '\0') {
        FileResult_Real(result, 0.0);
        return;
    }
    // The folder form without its final separator ("%s/%s" adds one).
    size_t n = std::strlen(folderPath);
    while (n > 1 && folderPath[n - 1] == '/') folderPath[--n] = '\0';
    FileResult_Real(result, Command_ZipUnzip(archivePath, folderPath, 0, 0, nullptr));
}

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

}  // namespace KW_LOCAL
}  // namespace

void InitFileFunctions() {
    for (TextFileSlot& s : g_TextFiles) s = TextFileSlot{};
    for (BinaryFileSlot& s : g_BinaryFiles) s = BinaryFileSlot{};
    for (const KW_LOCAL::FileEntry& e : KW_LOCAL::kFileFamily) Function_Add(e.name, e.handler, e.argc, 1);
}
