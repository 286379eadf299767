// The global built-in variables: the run state they expose, the view of the current room they
// read and write, and the links to the parts of the runner they read.
#pragma once
#include <cstdint>
#include <ctime>

#include "core/DynValue.h"
#include "game/Room.h"
#include "core/Unbuilt.h"

class CInstance;

// The run state itself (score, lives, health, captions, cursor, transition kind, step counter)
// is kept by the game start code (GameStart.h); these variables read and write it.

// The text logged whenever a script assigns transition_kind.
constexpr const char* TRANSITION_KIND_MESSAGE =
    "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n";
constexpr const char* ARGUMENT_ERROR_MESSAGE = "illegal access of argument, argument is not provided to script";
constexpr const char* ROOM_SPEED_ERROR_MESSAGE = "Trying to set the room speed to a value <= 0.";

// Keeps the working directory (the game file name up to its last '/', else its last '\');
// nothing when it is set already.
void Variable_BuiltIn_InitWorkingDirectory(const char* gameFileName);

// --- the current room as the variables see it ----------------------------------------------

// Pointers to the fields of one of the current room's backgrounds.
struct RoomBackgroundFields {
    bool* visible = nullptr;
    bool* foreground = nullptr;
    int32_t* index = nullptr;
    float* x = nullptr;
    float* y = nullptr;
    bool* htiled = nullptr;
    bool* vtiled = nullptr;
    float* hspeed = nullptr;
    float* vspeed = nullptr;
    float* xscale = nullptr;
    float* yscale = nullptr;
    int32_t* blend = nullptr;
    float* alpha = nullptr;
};

// Pointers to the fields of one of the current room's views.
struct RoomViewFields {
    bool* visible = nullptr;
    float* xview = nullptr;
    float* yview = nullptr;
    float* wview = nullptr;
    float* hview = nullptr;
    int32_t* xport = nullptr;
    int32_t* yport = nullptr;
    int32_t* wport = nullptr;
    int32_t* hport = nullptr;
    float* angle = nullptr;
    int32_t* hborder = nullptr;
    int32_t* vborder = nullptr;
    int32_t* hspeed = nullptr;
    int32_t* vspeed = nullptr;
    int32_t* object = nullptr;
    int32_t* surface = nullptr;
};

// Pointers to the current room's record. A null pointer reads 0 and ignores writes.
struct RoomFields {
    char** caption = nullptr;  // memory-manager text, may be null
    int32_t* width = nullptr;
    int32_t* height = nullptr;
    int32_t* speed = nullptr;
    bool* persistent = nullptr;
    int32_t* colour = nullptr;
    bool* showColour = nullptr;
    bool* viewsEnabled = nullptr;
    RoomBackgroundFields backgrounds[ROOM_BACKGROUND_COUNT];
    RoomViewFields views[ROOM_VIEW_COUNT];
};

// What the room variables and commands need of the rooms, the resources and the platform.
// A room entry left null uses the room code (the running room, the room table and order);
// tests install their own. The program's start-up installs the resource sizes, the frame
// rates, the clock, the date and the program path; the system query of os_version raises the
// error naming it until the platform services are built.
struct GameStateHooks {
    // The running room; null when no room runs.
    CGameRoom* (*currentRoom)() = nullptr;
    // The running room's index; the room table and order.
    int32_t (*currentRoomIndex)() = nullptr;
    bool (*roomExists)(int32_t index) = nullptr;
    int32_t (*roomFirst)() = nullptr;
    int32_t (*roomLast)() = nullptr;
    int32_t (*roomPrevious)(int32_t index) = nullptr;
    int32_t (*roomNext)(int32_t index) = nullptr;
    // CGameRoom::AddInstance on the current room (no event); null when no room runs.
    CInstance* (*addInstance)(float x, float y, int32_t object) = nullptr;
    // Background_Exists + Background_Get: false when the background does not exist.
    bool (*backgroundSize)(int32_t index, int32_t* width, int32_t* height) = nullptr;
    // Sprite_Exists + Sprite_Get: false when the sprite does not exist; else its size.
    bool (*spriteSize)(int32_t index, int32_t* width, int32_t* height) = nullptr;
    // The frame rates (Part of the main loop) and the microsecond clock since start.
    int32_t (*fps)() = nullptr;
    double (*fpsReal)() = nullptr;
    uint64_t (*timeMicroseconds)() = nullptr;
    // The broken-down current time as the date built-ins keep it (local or universal).
    bool (*currentTime)(struct tm* out) = nullptr;
    // Window version as major * 65536 + minor; -1 when unknown.
    int32_t (*osVersion)() = Unbuilt<"g_GameStateHooks.osVersion">{};
    // The executable's path kept by start-up.
    const char* (*programPath)() = nullptr;
};
extern GameStateHooks g_GameStateHooks;

// The running room through the hook, else the room code; null when no room runs.
CGameRoom* Room_Current();
// Whether a room runs, and its fields (all null when not).
bool Room_CurrentFields(RoomFields* out);
// The field pointers of a room record.
void RoomFields_FromRoom(CGameRoom* room, RoomFields* out);
// The fields of one view of the running room (all null when no room runs or the index is not
// 0 .. 7), without filling the whole record: reads that run per vertex take this.
RoomViewFields Room_CurrentView(int32_t view);
// The room entries through the hooks, else the room code.
int32_t Command_CurrentRoomIndex();
bool Command_RoomExists(int32_t index);
int32_t Command_RoomFirst();
int32_t Command_RoomLast();
int32_t Command_RoomPrevious(int32_t index);
int32_t Command_RoomNext(int32_t index);
CInstance* Command_AddInstanceToRoom(float x, float y, int32_t object);
