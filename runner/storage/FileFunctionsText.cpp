// Text files by slot number, and the older family's one implicit file (slot 0).
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "storage/FileFunctions.h"
#include "storage/FileFunctionsArgs.h"
#include "storage/FileHandle.h"
#include "storage/FileName.h"
#include "storage/LoadSave.h"

// Script functions that read and write text files, with the open files kept in one shared table of
// slots. The numbered open calls hand out slots from 1 up and later calls pass the number back,
// while slot 0 belongs to the older calls, which take no number. State 0 marks a free slot, 1 one
// being read and 2 one being written, and the read and write calls check it before they touch the
// handle. A handle holds its whole file in memory, so written text is saved only when its slot is
// closed.
TextFileSlot g_TextFiles[FILE_SLOT_COUNT];

namespace {
namespace KW_LOCAL {

constexpr const char* kTooManyFiles = "Cannot open another file (maximum exceeded).";

// Slot 0 is left out because it holds the older calls' file. The slot found is not marked as
// taken: its state stays 0 until FillSlot runs, so an open that fails in between has nothing to
// undo.
int FindTextSlot() {
    for (int i = 1; i < FILE_SLOT_COUNT; ++i) {
        if (g_TextFiles[i].state == 0) {
            // FillSlot overwrites the name without freeing it, so one left on the slot has to go
            // first.
            MEM_FREE(g_TextFiles[i].name);
            g_TextFiles[i].name = nullptr;
            return i;
        }
    }
    return -1;
}

// A free slot for a new file, with -1 as the built-in's answer until the file is open; -1
// (reported) when every slot is taken.
int TakeTextSlot(DynValue* result) {
    // With -1 answered up front, callers can simply return on failure; FillSlot later replaces it
    // with the slot number.
    FileResult_Real(result, -1);
    const int slot = FindTextSlot();
    if (slot < 0) Runtime_NonFatalError("%s", kTooManyFiles);
    return slot;
}

// Fills the slot with an open file and answers its number.
void FillSlot(DynValue* result, int slot, const char* name, BufferFileHandle* file, int state) {
    TextFileSlot& s = g_TextFiles[slot];
    // The slot keeps its own copy of the name and takes over the handle; CloseSlot releases both.
    s.name = String_Duplicate(name);
    s.file = file;
    s.state = state;
    FileResult_Real(result, slot);
}

// Opens the save-area file for writing in the given mode, its folders made first.
void OpenForWriting(DynValue* result, int slot, const char* mapped, const char* mode) {
    if (mapped[0] != 0) FileName_CreateParentDirs(mapped);
    // Both writing modes used here give a handle even when there is nothing to load, because
    // LoadSave_FOpen then makes an empty one.
    FillSlot(result, slot, mapped, LoadSave_FOpen(mapped, mode), 2);
}

TextFileSlot* SlotInState(int slot, int state) {
    // The number is range-checked before it indexes the table. Slot 0 is refused as well, so the
    // numbered calls cannot reach the older calls' file.
    if (slot < 1 || slot >= FILE_SLOT_COUNT || g_TextFiles[slot].state != state) return nullptr;
    if (g_TextFiles[slot].file == nullptr) return nullptr;
    return &g_TextFiles[slot];
}

// Closes a slot's file; a writing file that could not be written is reported.
void CloseSlot(TextFileSlot* s, bool report = true) {
    const bool writing = s->state == 2;
    // Closing is what saves a writing file, so a failed save first shows here. The handle is freed
    // even then, but the slot's own copy of the name lives on for the report.
    const bool ok = LoadSave_FClose(s->file);
    if (writing && !ok && s->name != nullptr && s->name[0] != 0) File_WriteFailed(s->name, report);
    s->file = nullptr;
    MEM_FREE(s->name);
    s->name = nullptr;
    s->state = 0;
}

// The mapped name under which an existing file is read: the save copy first, else the bundle's.
bool MapExisting(const char* name, char* mapped, int capacity) {
    // An empty name is the failure answer, and it stays empty when neither place has the file.
    mapped[0] = 0;
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_SavePath(mapped, capacity, name);
    } else if (LoadSave_BundleFileExists(name)) {
        LoadSave_BundlePath(mapped, capacity, name);
    }
    return mapped[0] != 0;
}

// The older family reads in text mode: a CR directly before an LF is not seen.
int OldGetChar(BufferFileHandle* file) {
    int c = LoadSave_FGetChar(file);
    // The end test keeps a CR that is the last byte from causing a second read. That read would
    // set the end flag too early, and F_FileReadln would drop the CR.
    if (c == '\r' && !LoadSave_FEof(file)) {
        int next = LoadSave_FGetChar(file);
        if (next == '\n') return '\n';
        // The byte after a lone CR was only looked at, so step back and leave it for the next
        // call: "a\rb" is read as a, CR, b.
        LoadSave_FSeek(file, -1, 1);
    }
    return c;
}

}  // namespace KW_LOCAL
}  // namespace

void File_FormatRealG(char* destination, int capacity, double value) {
    if (destination == nullptr || capacity <= 0) return;
    char text[64];
    std::snprintf(text, sizeof(text), "%g", value);
    // Widen a one- or two-digit exponent to three digits.
    std::string s = text;
    size_t e = s.find('e');
    if (e != std::string::npos && e + 2 <= s.size()) {
        size_t digits = e + 2;  // after the sign
        size_t count = s.size() - digits;
        // For 1e10 with the text "1e+10", the digits start at index 3 and count is 2, so one zero
        // goes in and the result is "1e+010".
        if (count < 3) s.insert(digits, 3 - count, '0');
    }
    std::snprintf(destination, size_t(capacity), "%s", s.c_str());
}

// --- text files by slot ----------------------------------------------------------------------

void F_FileTextOpenRead(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    // The early returns below leave the answer at -1 and the slot free.
    const int slot = TakeTextSlot(result);
    if (slot < 0) return;
    const char* name = FileArg_String(argc, args, 0);
    char mapped[LOADSAVE_NAME_CAPACITY];
    if (!MapExisting(name, mapped, sizeof(mapped))) {
        g_pMainConsole->Output("ERROR!!! :: Failed to open file: %s\n", name != nullptr ? name : "");
        return;
    }
    // The "t" in the mode makes LoadSave_FOpen start reading after a UTF-8 byte order mark.
    BufferFileHandle* file = LoadSave_FOpen(mapped, "rt");
    if (file == nullptr) {
        g_pMainConsole->Output("ERROR!!! :: Failed to open file: %s\n", mapped);
        return;
    }
    FillSlot(result, slot, mapped, file, 1);
}

// Mode "w" loads nothing of an existing file. The slot starts out empty, and its contents are
// written under the mapped name when it closes.
void F_FileTextOpenWrite(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const int slot = KW_LOCAL::TakeTextSlot(result);
    if (slot < 0) return;
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), FileArg_String(argc, args, 0));
    KW_LOCAL::OpenForWriting(result, slot, mapped, "w");
}

void F_FileTextOpenAppend(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const int slot = KW_LOCAL::TakeTextSlot(result);
    if (slot < 0) return;
    const char* name = FileArg_String(argc, args, 0);
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), name);
    // The copy is made only while the save area has no such file; after that, the saved one is
    // extended.
    if (mapped[0] != 0 && !LoadSave_FileExists(mapped) && LoadSave_BundleFileExists(name)) {
        // Appending to a bundle file starts from a copy of it in the save area.
        int32_t size = 0;
        uint8_t* data = LoadSave_ReadBundleFile(name, &size);
        if (data != nullptr) LoadSave_WriteFile(mapped, data, size);
        MEM_FREE(data);
    }
    // Mode "a+" loads the existing data and puts the position at its end, so the copy above has to
    // be written before this call.
    KW_LOCAL::OpenForWriting(result, slot, mapped, "a+");
}

void F_FileTextOpenFromString(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const int slot = KW_LOCAL::TakeTextSlot(result);
    if (slot < 0) return;
    // A number is refused here, not converted to text.
    if (argc < 1 || args[0].Kind() != VALUE_STRING) {
        g_pMainConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    // LoadSave_FOpenFromText does not mark its handle for writing, so closing this slot saves
    // nothing. The fixed name just fills the slot's name field.
    KW_LOCAL::FillSlot(result, slot, "FileFromString", LoadSave_FOpenFromText(DynValue_GetText(&args[0])), 1);
}

// A number out of range is reported, but closing a slot in range that is not open passes without a
// message.
void F_FileTextClose(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    int slot = FileArg_Int(argc, args, 0);
    if (slot < 1 || slot >= FILE_SLOT_COUNT) {
        Runtime_NonFatalError("Trying to close text file that has not been opened.");
        return;
    }
    TextFileSlot& s = g_TextFiles[slot];
    if (s.state == 1 || s.state == 2) {
        KW_LOCAL::CloseSlot(&s);
    } else {
        s.state = 0;
    }
}

namespace {
namespace KW_LOCAL {

// A null answer means the error has already been reported, so callers just return and leave their
// result untouched.
BufferFileHandle* ReadingFile(int argc, DynValue* args) {
    TextFileSlot* s = SlotInState(FileArg_Int(argc, args, 0), 1);
    if (s == nullptr) Runtime_NonFatalError("File is not opened for reading.");
    return s != nullptr ? s->file : nullptr;
}

BufferFileHandle* WritingFile(int argc, DynValue* args) {
    TextFileSlot* s = SlotInState(FileArg_Int(argc, args, 0), 2);
    if (s == nullptr) Runtime_NonFatalError("File not opened for writing.");
    return s != nullptr ? s->file : nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

// Answers 1 as soon as the position reaches the end of the data: once both bytes of "ab" are read,
// it is already 1. F_FileEof needs a further read first.
void F_FileTextEof(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    BufferFileHandle* file = KW_LOCAL::ReadingFile(argc, args);
    if (file != nullptr) FileResult_Real(result, LoadSave_FEof(file) ? 1 : 0);
}

// The end of the file counts as a line end too, so a last line without a terminator still answers
// 1.
void F_FileTextEoln(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    BufferFileHandle* file = KW_LOCAL::ReadingFile(argc, args);
    if (file != nullptr) FileResult_Real(result, LoadSave_FEoln(file) ? 1 : 0);
}

// Reads up to the line end but not over it. With "ab\r\ncd" this gives "ab" and stops on the CR,
// F_FileTextReadln then takes "\r\n", and the next call here gives "cd". Without that call in
// between, this keeps answering empty text.
void F_FileTextReadString(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    BufferFileHandle* file = KW_LOCAL::ReadingFile(argc, args);
    if (file == nullptr) return;
    std::string text;
    while (!LoadSave_FEof(file)) {
        int c = LoadSave_FGetChar(file);
        if (c == '\r' || c == '\n') {
            LoadSave_FSeek(file, -1, 1);  // the terminator stays for readln and eoln
            break;
        }
        if (c != 0xFF) text += static_cast<char>(c);
    }
    FileResult_Text(result, text.c_str());
}

// The answer is 0 when no number follows; the position then rests on the first character that is
// not white space.
void F_FileTextReadReal(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    BufferFileHandle* file = KW_LOCAL::ReadingFile(argc, args);
    if (file == nullptr) return;
    double value = 0;
    LoadSave_FReadReal(file, &value);
    FileResult_Real(result, value);
}

// Takes the rest of the line together with its terminator, so a CR LF pair stays in the text. Only
// an LF ends the line here, while F_FileTextReadString also stops at a lone CR. At the end of the
// file the answer is empty text.
void F_FileTextReadln(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    BufferFileHandle* file = KW_LOCAL::ReadingFile(argc, args);
    if (file == nullptr) return;
    std::string text;
    while (!LoadSave_FEof(file)) {
        int c = LoadSave_FGetChar(file);
        text += static_cast<char>(c);
        if (c == '\n') break;
    }
    FileResult_Text(result, text.c_str());
}

void F_FileTextWriteString(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    BufferFileHandle* file = KW_LOCAL::WritingFile(argc, args);
    if (file != nullptr) LoadSave_FWriteText(file, FileArg_String(argc, args, 1));
}

void F_FileTextWriteReal(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    BufferFileHandle* file = KW_LOCAL::WritingFile(argc, args);
    if (file == nullptr) return;
    char text[1024];
    // One byte is held back for the space added next, which keeps this number apart from whatever
    // is written after it.
    File_FormatRealG(text, sizeof(text) - 1, FileArg_Real(argc, args, 1));
    std::strcat(text, " ");
    LoadSave_FWriteText(file, text);
}

void F_FileTextWriteln(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    BufferFileHandle* file = KW_LOCAL::WritingFile(argc, args);
    // LoadSave_FWriteText turns this into CR LF.
    if (file != nullptr) LoadSave_FWriteText(file, "\n");
}

// --- the older family: slot 0 ----------------------------------------------------------------

namespace {
namespace KW_LOCAL {

TextFileSlot& OldSlot() { return g_TextFiles[0]; }

// Does nothing when slot 0 is idle, so it can be run before an open without checking.
void CloseOld() {
    if (OldSlot().state != 0 || OldSlot().file != nullptr) CloseSlot(&OldSlot());
}

void OpenOldForWriting(const char* name, const char* mode) {
    // This saves and frees what the slot held; the assignments below would otherwise drop the old
    // handle along with its unsaved text.
    CloseOld();
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), name);
    if (mapped[0] != 0) FileName_CreateParentDirs(mapped);
    OldSlot().name = String_Duplicate(mapped);
    OldSlot().file = LoadSave_FOpen(mapped, mode);
    OldSlot().state = 2;
}

// A file open in the other direction counts as not open. The caller supplies the message, and null
// tells it that the message has been reported.
BufferFileHandle* OldFile(int state, const char* message) {
    if (OldSlot().state != state || OldSlot().file == nullptr) {
        Runtime_NonFatalError("%s", message);
        return nullptr;
    }
    return OldSlot().file;
}

}  // namespace KW_LOCAL
}  // namespace

void F_FileOpenRead(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    // Closing comes before the lookup, so a file just written through slot 0 is saved first and
    // can then be found and read back.
    CloseOld();
    const char* name = FileArg_String(argc, args, 0);
    char mapped[LOADSAVE_NAME_CAPACITY];
    // Failure is silent here. Slot 0 stays closed, and the next read call reports it.
    if (name == nullptr || !MapExisting(name, mapped, sizeof(mapped))) return;
    BufferFileHandle* file = LoadSave_FOpen(mapped, "rt");
    if (file == nullptr) return;
    OldSlot().name = String_Duplicate(mapped);
    OldSlot().file = file;
    OldSlot().state = 1;
}

void F_FileOpenWrite(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* name = FileArg_String(argc, args, 0);
    // A missing name is refused before CloseOld runs, so a file already open in slot 0 stays open.
    if (name == nullptr) {
        Runtime_NonFatalError("Error opening file for writing.");
        return;
    }
    KW_LOCAL::OpenOldForWriting(name, "w");
}

void F_FileOpenAppend(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* name = FileArg_String(argc, args, 0);
    if (name == nullptr) {
        Runtime_NonFatalError("Error opening file for appending.");
        return;
    }
    // LoadSave_FOpen treats "a" as both reading and writing, so text it can load is kept and new
    // text goes after it.
    KW_LOCAL::OpenOldForWriting(name, "a");
}

void F_FileClose(DynValue*, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::CloseOld(); }

// The flag goes up only when a read runs past the data. After both bytes of "ab" are read this
// still answers 0, and it answers 1 after one more attempt.
void F_FileEof(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    BufferFileHandle* file = KW_LOCAL::OldFile(1, "File is not opened for reading.");
    if (file != nullptr) FileResult_Real(result, file->endSeen ? 1 : 0);
}

// Unlike F_FileTextReadString, this uses up the line end, and a CR LF pair goes as one. A line
// longer than 1023 characters is handed out in pieces, the next call carrying on where this one
// stopped.
void F_FileReadString(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    BufferFileHandle* file = KW_LOCAL::OldFile(1, "File not opened for reading.");
    if (file == nullptr) return;
    std::string text;
    while (text.size() < 1023) {
        int c = KW_LOCAL::OldGetChar(file);
        // The flag is tested because the byte cannot tell: LoadSave_FGetChar answers 0xFF at the
        // end, and a real byte can have that value too.
        if (file->endSeen || c == '\n' || c == '\r') break;
        text += static_cast<char>(c);
    }
    FileResult_Text(result, text.c_str());
}

// The line end is kept as a single LF, even where the file has CR LF. A lone CR stays in the text
// and does not end the line. A last line without an LF is returned once the end flag goes up.
void F_FileReadln(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    BufferFileHandle* file = KW_LOCAL::OldFile(1, "File not opened for reading.");
    if (file == nullptr) return;
    std::string text;
    while (text.size() < 1023) {
        int c = KW_LOCAL::OldGetChar(file);
        if (file->endSeen) break;
        text += static_cast<char>(c);
        if (c == '\n') break;
    }
    FileResult_Text(result, text.c_str());
}

// A number that stops exactly at the end of the data does not raise the end flag, so F_FileEof
// stays 0 until another read is tried.
void F_FileReadReal(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    BufferFileHandle* file = KW_LOCAL::OldFile(1, "File not opened for reading.");
    if (file == nullptr) return;
    double value = 0;
    LoadSave_FReadReal(file, &value);
    FileResult_Real(result, value);
}

void F_FileWriteString(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    BufferFileHandle* file = KW_LOCAL::OldFile(2, "File not opened for writing.");
    if (file != nullptr) LoadSave_FWriteText(file, FileArg_String(argc, args, 0));
}

void F_FileWriteReal(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    BufferFileHandle* file = KW_LOCAL::OldFile(2, "File not opened for writing.");
    if (file == nullptr) return;
    char text[512];
    // The number is padded on the left to ten characters: 3.14159 becomes "3.1416" after four
    // spaces. Even the largest double has 309 digits before the point, which fits the array.
    std::snprintf(text, sizeof(text), "%10.4f", FileArg_Real(argc, args, 0));
    LoadSave_FWriteText(file, text);
}

void F_FileWriteln(DynValue*, CInstance*, CInstance*, int, DynValue*) {
    BufferFileHandle* file = KW_LOCAL::OldFile(2, "File not opened for writing.");
    if (file != nullptr) LoadSave_FWriteText(file, "\n");
}

// --- shutdown --------------------------------------------------------------------------------

void File_CloseTextFiles(bool report) {
    // The loop includes slot 0, so the older calls' file is saved and closed as well. Names and
    // states are reset even for slots that hold no handle.
    for (TextFileSlot& s : g_TextFiles) {
        if (s.file != nullptr) KW_LOCAL::CloseSlot(&s, report);
        MEM_FREE(s.name);
        s.name = nullptr;
        s.state = 0;
    }
}
