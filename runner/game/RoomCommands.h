// Room and game commands (room navigation through the room-change code, ending and restarting
// the game), saving the screen, and extracting a zip archive.
#pragma once
#include <cstdint>
#include "core/Unbuilt.h"

void Command_RoomGoto(int32_t room);
void Command_RoomGotoPrevious();
void Command_RoomGotoNext();
void Command_RoomRestart();
void Command_GameEnd();
void Command_GameRestart();

// Reads the screen back and writes it as a PNG file (the graphics family installs it); false
// when it could not.
struct ScreenSaveHooks {
    bool (*saveScreen)(const char* fileName) = Unbuilt<"g_ScreenSaveHooks.saveScreen">{};
};
extern ScreenSaveHooks g_ScreenSaveHooks;
void Command_ScreenSave(const char* fileName);

// Extracts every entry of the archive into the folder (both full names already); answers the
// entry count, 0 when the archive cannot be opened. When names is given, the first nameLimit
// entries' "folder/name" texts are written into it, nameSize bytes per slot. Entries whose
// names are absolute or step outside the folder ("..") are skipped, as are entries larger than
// ZIP_UNZIP_ENTRY_LIMIT. Lives with the file built-ins (runner/storage).
constexpr uint64_t ZIP_UNZIP_ENTRY_LIMIT = 256ull * 1024 * 1024;
int32_t Command_ZipUnzip(const char* archive, const char* folder, int32_t nameLimit, int32_t nameSize, char* names);
