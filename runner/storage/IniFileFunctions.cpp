// The ini built-ins on the current ini.
#include <cstdio>

#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "storage/FileFunctions.h"
#include "storage/FileFunctionsArgs.h"
#include "storage/IniFile.h"

namespace {
namespace KW_LOCAL {

constexpr const char* kNoIniToRead = "Trying to read from undefined INI file";
constexpr const char* kNoIniToChange = "Trying to change undefined INI file";

// Shared guard of the built-ins that read or change the ini: with none open it reports the given
// message as a non-fatal error and still returns null, so each caller has to test the result
// before using it.
IniFile* CurrentIni(const char* message) {
    if (g_pCurrentIni == nullptr) Runtime_NonFatalError("%s", message);
    return g_pCurrentIni;
}

void CloseCurrent() {
    if (g_pCurrentIni == nullptr) return;
    // Serialise is called for its side effect: it writes a changed, named ini into the save area.
    // The text it returns belongs to the caller and is not needed here, so it is freed at once.
    // This has to come before the delete, or pending changes would be lost.
    MEM_FREE(g_pCurrentIni->Serialise());
    delete g_pCurrentIni;
    g_pCurrentIni = nullptr;
}

// The text form of any argument (a string's text, a number's text form, and so on).
void SetTextForm(DynValue* result, const DynValue* value) {
    TextBuffer buffer;
    TextBuffer_Init(&buffer, 64);
    DynValue_AppendText(&buffer, value);
    // The result is set while the buffer is still alive, because buffer.start points into it.
    FileResult_Text(result, buffer.start);
    TextBuffer_Free(&buffer);
}

}  // namespace KW_LOCAL
}  // namespace

// No close is needed first, since Ini_Open itself writes and frees the previous ini.
void F_IniOpen(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) { Ini_Open(FileArg_String(argc, args, 0)); }

void F_IniOpenFromString(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    // Replacing the pointer without this would leak the previous ini and drop its unwritten
    // changes.
    KW_LOCAL::CloseCurrent();
    // A missing or non-string argument gives an ini parsed from empty text, so an ini is current
    // afterwards either way.
    const char* text = argc > 0 && args[0].Kind() == VALUE_STRING ? DynValue_GetText(&args[0]) : "";
    g_pCurrentIni = IniFile::FromText(text);
}

// Closes like CloseCurrent but hands the serialised text to the script. With no ini open it gives
// "" and raises no error.
void F_IniClose(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    if (g_pCurrentIni == nullptr) {
        FileResult_Text(result, "");
        return;
    }
    char* text = g_pCurrentIni->Serialise();
    FileResult_Text(result, text);
    MEM_FREE(text);
    delete g_pCurrentIni;
    g_pCurrentIni = nullptr;
}

void F_IniReadString(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    IniFile* ini = CurrentIni(kNoIniToRead);
    if (ini == nullptr) return;
    IniKey* key = ini->FindKey(FileArg_String(argc, args, 0), FileArg_String(argc, args, 1));
    // The test is on the key, not its value: a key that exists with an empty value gives "", not
    // the default.
    if (key != nullptr) {
        FileResult_Text(result, key->value);
    } else if (argc > 2) {
        SetTextForm(result, &args[2]);
    } else {
        FileResult_Text(result, "");
    }
}

void F_IniReadReal(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // Read before the ini is looked up, because it is also the result when none is open.
    const double fallback = FileArg_Real(argc, args, 2);
    IniFile* ini = KW_LOCAL::CurrentIni(KW_LOCAL::kNoIniToRead);
    if (ini == nullptr) {
        FileResult_Real(result, fallback);
        return;
    }
    IniKey* key = ini->FindKey(FileArg_String(argc, args, 0), FileArg_String(argc, args, 1));
    FileResult_Real(result, key != nullptr ? Text_ParseDecimal(key->value, nullptr) : fallback);
}

void F_IniWriteString(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    IniFile* ini = KW_LOCAL::CurrentIni(KW_LOCAL::kNoIniToRead);
    if (ini == nullptr) return;
    const char* section = FileArg_String(argc, args, 0);
    const char* key = FileArg_String(argc, args, 1);
    // A value of another kind is written in its text form; a string, or a missing third argument,
    // takes the path below.
    if (argc > 2 && args[2].Kind() != VALUE_STRING) {
        TextBuffer buffer;
        TextBuffer_Init(&buffer, 64);
        DynValue_AppendText(&buffer, &args[2]);
        ini->WriteString(section, key, buffer.start);
        TextBuffer_Free(&buffer);
        return;
    }
    ini->WriteString(section, key, FileArg_String(argc, args, 2));
}

void F_IniWriteReal(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    IniFile* ini = KW_LOCAL::CurrentIni(KW_LOCAL::kNoIniToRead);
    if (ini == nullptr) return;
    char text[256];
    // "%f" keeps six decimals, so 2.5 is stored as 2.500000.
    std::snprintf(text, sizeof(text), "%f", FileArg_Real(argc, args, 2));
    ini->WriteString(FileArg_String(argc, args, 0), FileArg_String(argc, args, 1), text);
}

void F_IniKeyExists(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    IniFile* ini = KW_LOCAL::CurrentIni(KW_LOCAL::kNoIniToRead);
    // With no ini open the result is left as it was, not set to 0.
    if (ini == nullptr) return;
    FileResult_Real(result, ini->FindKey(FileArg_String(argc, args, 0), FileArg_String(argc, args, 1)) ? 1 : 0);
}

void F_IniSectionExists(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    IniFile* ini = KW_LOCAL::CurrentIni(KW_LOCAL::kNoIniToRead);
    if (ini == nullptr) return;
    FileResult_Real(result, ini->FindSection(FileArg_String(argc, args, 0)) ? 1 : 0);
}

void F_IniKeyDelete(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    IniFile* ini = KW_LOCAL::CurrentIni(KW_LOCAL::kNoIniToChange);
    if (ini != nullptr) ini->DeleteKey(FileArg_String(argc, args, 0), FileArg_String(argc, args, 1));
}

void F_IniSectionDelete(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    IniFile* ini = KW_LOCAL::CurrentIni(KW_LOCAL::kNoIniToChange);
    if (ini != nullptr) ini->DeleteSection(FileArg_String(argc, args, 0));
}
