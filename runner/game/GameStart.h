// Starting the game, moving from room to room and ending the game; the run-state globals that
// scripts see as score, lives, health and the captions; and the requests through which
// built-ins ask for a room change.
#pragma once
#include <cstdint>

class CGameRoom;
class CInstance;

// The run state, reset at process start and between runs.
struct RunState {
    bool running = false;
    bool debuggerHold = false;
    double score = 0;
    double lives = -1;
    double health = 100.0;
    bool showScore = true;
    bool showLives = false;
    bool showHealth = false;
    char* captionScore = nullptr;
    char* captionLives = nullptr;
    char* captionHealth = nullptr;  // "Health: "
    int32_t cursorSprite = -1;
    int32_t transitionKind = 0;
    bool captionSet = false;
    bool drawingEnabled = true;
    int32_t gameId = 0;
};
extern RunState g_RunState;
// Steps since the game started (kept in saved games).
extern int64_t g_StepCounter;

void Run_InitGlobals();
void Run_FreeGlobals();

// Starts the game in the first room of the room order. False (with the reason shown and the
// room-change code set to end the game) when the order is empty or names no room of the list.
// When an extension's initialisation fails no room is started and the loop runs without one.
bool StartGame();
// Starts the first room of the room order as the game's start (and the room it goes to at once).
void Game_StartFirstRoom();
void Room_Start(int32_t index, bool starting);
void Room_End(bool gameEnding);
void Room_Goto(int32_t index);
void Game_End();
void FreeCarriedInstances();

// The running room (the run-time copy) and its index; none before the game starts.
CGameRoom* Run_CurrentRoom();
int32_t Run_CurrentRoomIndex();
// The run-time copy kept for a room index (persistent rooms), null when none.
CGameRoom* Run_RoomSlot(int32_t index);
// The length of the run's room array (saved games).
int32_t Run_RoomSlotCount();
// Saved-game loading: the run's room array becomes the given rooms (taken over, null for an
// empty slot; the old rooms are deleted) and the current room the one at the index (none when
// the index is outside the array).
void Run_ReplaceRooms(CGameRoom** rooms, int32_t count, int32_t currentIndex);
// Forgets the current room without deleting anything (shutdown).
void Run_ForgetCurrentRoom();
// Number of persistent instances carried to the next room.
int32_t Run_CarriedCount();
// Points the instance code and the event dispatch at the current room.
void Run_InstallRoomHooks();

// Requests acted on after the frame. Room requests answer false (and change nothing) for a
// room that does not exist.
bool Room_GotoRequest(int32_t index);
bool Room_GotoNextRequest();
bool Room_GotoPreviousRequest();
void Room_RestartRequest();
void Game_EndRequest();
void Game_RestartRequest();
