// Room and game commands (room navigation through the room-change code, ending and restarting
// the game) and saving the screen. Extracting a zip archive lives with the file built-ins
// (storage/FileFunctions.h).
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
