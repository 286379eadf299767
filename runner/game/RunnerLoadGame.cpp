// Choosing and reading the data file, options.ini beside it and the debug file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/CompiledCode.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "game/DataFile.h"
#include "game/ErrorReport.h"
#include "game/GameHeader.h"
#include "game/Input.h"
#include "platform/dialogs/Dialogs.h"
#include "storage/IniFile.h"

namespace {
namespace KW_LOCAL {

// Finds the game data, from data linked into the executable, the path given or a dialog, and
// publishes it in g_GameData.view. RunnerLoadGame settles the path first, stores it through
// SetGamePath, then uses it to look for options.ini and the debug file before the data itself is
// read. Failing to get a path or data ends in EndWithoutGame, while a missing options.ini or debug
// file does not stop the load. The path and the parsed options stay in the two globals here, which
// the DataFile_ getters hand out.
char* g_pGamePath = nullptr;
IniFile* g_pOptionsIni = nullptr;

bool IsRegularFile(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads a whole regular file into a new memory-manager block; null when it cannot be read.
uint8_t* ReadWholeFile(const std::string& name, uint64_t* size) {
    *size = 0;
    // Checked before opening because fopen can succeed on a directory and can block on a pipe.
    if (!IsRegularFile(name)) return nullptr;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return nullptr;
    uint8_t* data = nullptr;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long length = std::ftell(f);
        // Offsets in the file are 32-bit: a larger file cannot be a game.
        if (length >= 0 && static_cast<uint64_t>(length) <= 0xFFFFFFFFull && std::fseek(f, 0, SEEK_SET) == 0) {
            // An empty file still gets a one-byte block, so null means unreadable and a non-null
            // result with size 0 means empty.
            data = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(length ? static_cast<size_t>(length) : 1));
            if (std::fread(data, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
                MEM_FREE(data);
                data = nullptr;
            } else {
                *size = static_cast<uint64_t>(length);
            }
        }
    }
    std::fclose(f);
    return data;
}

// The platform's dialogs, unless something else was installed.
char* ChooseWithDialog() {
    const char* chosen = Dialog_ChooseGameFile();
    return chosen ? String_Duplicate(chosen) : nullptr;
}
void MessageWithDialog(const char* text) {
    Dialogs_Get()->ShowMessage(g_GameHeader.displayName ? g_GameHeader.displayName : "", text ? text : "");
}

void SetGamePath(const char* path) {
    if (g_pGamePath) MEM_FREE(g_pGamePath);
    // The old path is freed before the new one is copied, so the argument must not point into
    // g_pGamePath.
    g_pGamePath = path ? String_Duplicate(path) : nullptr;
}

void EndWithoutGame() {
    // Process_Exit is used only when no exit path is set. Otherwise this returns, so callers must
    // return right after it.
    if (g_GameExitPathSet) {
        RoomChangeCode = -100;
        return;
    }
    Process_Exit(1);
}

void ReadOptionsIni(const std::string& path) {
    // Pointers obtained earlier from DataFile_OptionsIni become invalid here, and the getter gives
    // null until a new file is parsed.
    delete g_pOptionsIni;
    g_pOptionsIni = nullptr;
    size_t cut = path.rfind('/');
    // A backslash counts only when the path has no slash: /games/a/data.win gives
    // /games/a/options.ini. A bare file name has no folder part and ends the search.
    if (cut == std::string::npos) cut = path.rfind('\\');
    if (cut == std::string::npos) return;
    const std::string name = path.substr(0, cut) + "/options.ini";
    g_pMainConsole->Output("Checking if INIFile %s Exists\n", name.c_str());
    uint64_t size = 0;
    uint8_t* text = IsRegularFile(name) ? ReadWholeFile(name, &size) : nullptr;
    if (!text) {
        g_pMainConsole->Output("!!!!No INI File %s\n", name.c_str());
        return;
    }
    // The block has no terminating zero, so it is copied into a string before being parsed as C
    // text.
    std::string contents(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
    MEM_FREE(text);
    g_pOptionsIni = IniFile::FromText(contents.c_str());
    IO_ReadVirtualButtons(g_pOptionsIni);
    OptionsIni_ReadDefault(g_pOptionsIni);
}

void ReadDebugFile(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return;
    // The last extension is swapped: /games/a.win gives /games/a.zudebug.
    const std::string name = path.substr(0, dot) + ".zudebug";
    uint64_t size = 0;
    if (uint8_t* data = ReadWholeFile(name, &size)) DebugFile_Load(data, size);
}

}  // namespace KW_LOCAL
}  // namespace

const char* DataFile_GamePath() { return KW_LOCAL::g_pGamePath; }
IniFile* DataFile_OptionsIni() { return KW_LOCAL::g_pOptionsIni; }

void RunnerLoadGame(const char* gamePath) {
    using namespace KW_LOCAL;
    g_pMainConsole->Output("RunnerLoadGame: %s\n", gamePath ? gamePath : "");
    // Defaults fill only the empty hooks, so hooks installed before this call are kept.
    if (!g_GameDataHooks.chooseGameFile) g_GameDataHooks.chooseGameFile = ChooseWithDialog;
    if (!g_GameDataHooks.showMessage) g_GameDataHooks.showMessage = MessageWithDialog;
    if (!g_GameDataHooks.showError) g_GameDataHooks.showError = ShowError;
    Compiled_TakeLink();
    const CompiledLinkInfo& link = Compiled_GetLink();
    const bool embedded = link.dataFile != nullptr && link.dataSize > 0;
    std::string path;
    if (embedded) {
        char self[4096];
        // readlink adds no terminating zero, so the string is built from the returned length. If
        // it fails, the given path is used. Embedded data needs this path only for the
        // neighbouring files and for messages.
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
        path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(gamePath ? gamePath : "");
    } else if (gamePath && *gamePath) {
        path = gamePath;
        g_pMainConsole->Output("RunnerLoadGame() - %s\n", path.c_str());
    } else {
        // The chosen name is kept as the UTF-8 bytes the dialog gave.
        char* chosen = g_GameDataHooks.chooseGameFile ? g_GameDataHooks.chooseGameFile() : nullptr;
        if (!chosen) {
            EndWithoutGame();
            return;
        }
        path = chosen;
        MEM_FREE(chosen);
    }
    SetGamePath(path.c_str());
    ReadOptionsIni(path);
    ReadDebugFile(path);

    g_pMainConsole->Output("Reading File %s\n", path.c_str());
    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (embedded) {
        data = DataFile_SetData(link.dataFile, static_cast<size_t>(link.dataSize));
        size = static_cast<uint64_t>(link.dataSize);
    } else {
        uint8_t* read = ReadWholeFile(path, &size);
        if (read) {
            g_pMainConsole->Output("Loaded File %s(%d)\n", path.c_str(), static_cast<int>(size));
            data = DataFile_SetData(read, static_cast<size_t>(size));
            // The file block goes away here while data stays in use, so the pointer from
            // DataFile_SetData must not depend on it.
            MEM_FREE(read);
        } else {
            g_pMainConsole->Output("FAILED to load File %s\n", path.c_str());
        }
    }
    if (!data) {
        char message[1024];
        std::snprintf(message, sizeof(message), "Unable to find game!!: %s", path.c_str());
        g_GameDataHooks.showMessage(message);
        EndWithoutGame();
        return;
    }
    // The size test comes first so that memcmp never reads past a shorter file. The result only
    // affects the log: data without this tag is still published.
    if (size >= 4 && (std::memcmp(data, "FORM", 4) == 0 || std::memcmp(data, "MROF", 4) == 0))
        g_pMainConsole->Output("IFF wad found\n");
    g_GameData.view.base = data;
    g_GameData.view.size = size;
}
