// Saved games: the run-state block of the stream and the load queue. A load is only queued
// here; it is carried out at the start of the next step.
#pragma once
#include <cstdint>

class IBuffer;

constexpr int32_t SAVED_GAME_FORMAT = 851;

// The run-state block as read from a stream, before any of it is applied.
struct SavedRunState {
    int32_t gameId = 0;
    int32_t roomIndex = -1;
    int32_t roomChangeCode = -1;
    int32_t transitionKind = 0;
    int32_t score = 0;
    bool showScore = false;
    bool captionSet = false;
    char* captionScore = nullptr;
    int32_t lives = 0;
    bool showLives = false;
    char* captionLives = nullptr;
    double health = 0;
    bool showHealth = false;
    char* captionHealth = nullptr;
    int32_t cursorSprite = -1;
    int32_t stepCounter = 0;
    bool drawingEnabled = true;
};
// Frees the captions it holds.
void SavedRunState_Free(SavedRunState* state);

// Writes the run-state block at the buffer's position.
void Game_SaveGlobals(IBuffer* buffer);
// Reads the run-state block into the staging record, changing nothing of the game. False when
// the first value is not the format number or the stream ends inside the block (the record is
// then freed).
bool Game_ReadGlobals(IBuffer* buffer, SavedRunState* state);
// Applies a staged run-state block to the running game (the captions move into the run state).
void Game_ApplyGlobals(SavedRunState* state);
// Reads and applies the run-state block; false with nothing changed when it cannot be read.
bool Game_LoadGlobals(IBuffer* buffer);

// The load queue.
// Queues the buffer for the next step; false (with its warning) when a file load is already
// queued or the index names no buffer.
bool Game_QueueLoadBuffer(int32_t index);
// Reads a file of the save area (else the bundle area) into a new buffer and queues it.
void Game_LoadFile(const char* name);
// The queued buffer's index (-1 when none) and the buffer the file load made (-1 when none).
int32_t Game_QueuedLoadBuffer();
int32_t Game_QueuedFileBuffer();
// Empties the queue, deleting a buffer that a file load made.
void Game_ClearLoadQueue();

// Saving. Both refuse (writing nothing) while a room of the run uses physics: the fatal error
// is shown, which ends the game.
// game_save: the stream written as the whole file in the save area; false when nothing was written.
bool Game_SaveFile(const char* name);
// game_save_buffer: the stream written at the buffer's position; false without a buffer.
bool Game_SaveBuffer(int32_t index);
// The rooms block.
void Game_SaveRooms(IBuffer* buffer);
// The whole stream (run state, globals, rooms, virtual keys) at the buffer's position.
bool Game_SaveStream(IBuffer* buffer);

// Loads the whole stream from the buffer's position. It is read and checked in full before any
// of the running game changes; a stream that cannot be read leaves the game as it was, logs
// why and answers false.
bool Game_LoadStream(IBuffer* buffer);
// The step's turn: performs the queued load (false when none was queued or it failed). A
// buffer made by a file load is deleted whatever the outcome.
bool Game_ProcessQueuedLoadSave();
