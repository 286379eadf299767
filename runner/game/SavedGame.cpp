// The run-state block of saved games and the load queue.
#include "game/SavedGame.h"

#include <cstring>
#include <initializer_list>

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/DynValueOps.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "storage/Buffer.h"
#include "storage/FileHandle.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Writes and reads the run-state block of a saved game and holds the queue of one pending load.
// Game_SaveGlobals and Game_ReadGlobals must handle the same fields in the same order, since the
// stream carries no field names. Reading fills a SavedRunState, and Game_ApplyGlobals later copies
// it into the running game, so a bad block can be refused first. Game_LoadFile turns a file into a
// buffer and queues it through Game_QueueLoadBuffer, and Game_ClearLoadQueue empties the queue
// afterwards.
int32_t g_QueuedBuffer = -1;
// Set only when Game_LoadFile made the queued buffer, and then equal to g_QueuedBuffer. It marks
// that the queue must delete the buffer.
int32_t g_FileBuffer = -1;

void Put(IBuffer* buffer, int32_t type, double value) {
    DynValue v = DynValue_Real(value);
    buffer->Write(type, &v);
}

// A reader that remembers whether the stream ran out.
struct Reader {
    IBuffer* buffer;
    // Once false it stays false and later reads give 0 or null, so a caller can read a run of
    // fields and test once at the end.
    bool ok = true;

    double Get(int32_t type, int32_t size) {
        if (!ok) return 0;
        // The value must lie inside what was written (alignment padding included).
        const int64_t align = buffer->m_Alignment > 1 ? buffer->m_Alignment : 1;
        // Rounds the position up to the alignment: position 5 with alignment 4 gives 8, so a
        // 4-byte value needs 12 used bytes. The 64-bit sum cannot overflow near the top of the
        // 32-bit range.
        const int64_t at = (static_cast<int64_t>(buffer->m_Position) + align - 1) / align * align;
        if (at + size > buffer->m_UsedSize) {
            ok = false;
            return 0;
        }
        DynValue v = DynValue_Real(0);
        if (buffer->Read(type, &v) != 0) ok = false;
        const double d = ok ? DynValue_ToReal(&v) : 0;
        DynValue_Free(&v);
        return d;
    }
    int32_t S32() { return static_cast<int32_t>(Get(BUFFER_S32, 4)); }
    bool Flag() { return S32() != 0; }
    double F64() { return Get(BUFFER_F64, 8); }
    char* Text() {
        if (!ok) return nullptr;
        // Keeps the length given to memchr below above zero; a negative one would turn into a huge
        // size_t.
        if (buffer->m_Position < 0 || buffer->m_Position >= buffer->m_UsedSize) {
            ok = false;
            return nullptr;
        }
        // The text must end inside the stream.
        const uint8_t* data = buffer->GetData();
        if (!data || !std::memchr(data + buffer->m_Position, 0, static_cast<size_t>(buffer->m_UsedSize - buffer->m_Position))) {
            ok = false;
            return nullptr;
        }
        // The caller owns the returned text; for captions, SavedRunState_Free releases it.
        char* text = buffer->ReadString();
        if (!text) ok = false;
        return text;
    }
};

// Moves ownership: the old target is freed and the source is nulled, so freeing the staging record
// later cannot free the text a second time.
void ReplaceText(char** target, char** source) {
    if (*target) MEM_FREE(*target);
    *target = *source;
    *source = nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

void SavedRunState_Free(SavedRunState* state) {
    // Loops over the addresses of the fields, so each one is nulled in the record itself and a
    // second call does nothing.
    for (char** t : {&state->captionScore, &state->captionLives, &state->captionHealth}) {
        if (*t) MEM_FREE(*t);
        *t = nullptr;
    }
}

void Game_SaveGlobals(IBuffer* buffer) {
    using namespace KW_LOCAL;
    const RunState& s = g_RunState;
    // The format number goes first because the reader checks it before taking any other field.
    Put(buffer, BUFFER_S32, SAVED_GAME_FORMAT);
    Put(buffer, BUFFER_S32, s.gameId);
    Put(buffer, BUFFER_S32, Run_CurrentRoomIndex());
    Put(buffer, BUFFER_S32, RoomChangeCode);
    Put(buffer, BUFFER_S32, s.transitionKind);
    // Score and lives are stored as whole 32-bit numbers, so a fraction would be lost. Health is
    // written as f64 and keeps its fraction.
    Put(buffer, BUFFER_S32, static_cast<int32_t>(s.score));
    Put(buffer, BUFFER_S32, s.showScore);
    Put(buffer, BUFFER_S32, s.captionSet);
    // A null caption still writes a string, because the reader expects one here and would
    // otherwise misread the fields that follow.
    buffer->WriteString(s.captionScore ? s.captionScore : "");
    Put(buffer, BUFFER_S32, static_cast<int32_t>(s.lives));
    Put(buffer, BUFFER_S32, s.showLives);
    buffer->WriteString(s.captionLives ? s.captionLives : "");
    Put(buffer, BUFFER_F64, s.health);
    Put(buffer, BUFFER_S32, s.showHealth);
    buffer->WriteString(s.captionHealth ? s.captionHealth : "");
    Put(buffer, BUFFER_S32, s.cursorSprite);
    Put(buffer, BUFFER_S32, static_cast<int32_t>(g_StepCounter));
    Put(buffer, BUFFER_S32, s.drawingEnabled);
}

// The record is overwritten without freeing what it held, so it must not own captions on entry.
bool Game_ReadGlobals(IBuffer* buffer, SavedRunState* state) {
    *state = SavedRunState{};
    KW_LOCAL::Reader r{buffer};
    if (r.S32() != SAVED_GAME_FORMAT || !r.ok) return false;
    state->gameId = r.S32();
    state->roomIndex = r.S32();
    state->roomChangeCode = r.S32();
    state->transitionKind = r.S32();
    state->score = r.S32();
    state->showScore = r.Flag();
    state->captionSet = r.Flag();
    state->captionScore = r.Text();
    state->lives = r.S32();
    state->showLives = r.Flag();
    state->captionLives = r.Text();
    state->health = r.F64();
    state->showHealth = r.Flag();
    state->captionHealth = r.Text();
    state->cursorSprite = r.S32();
    state->stepCounter = r.S32();
    state->drawingEnabled = r.Flag();
    // One test covers all the reads above. If the stream ends after the first caption, that
    // caption is already allocated and is released here.
    if (!r.ok) {
        SavedRunState_Free(state);
        return false;
    }
    return true;
}

// Takes the captions out of the record, leaving nulls there. The room index is not applied here;
// ApplyRooms uses it when it replaces the rooms.
void Game_ApplyGlobals(SavedRunState* state) {
    using namespace KW_LOCAL;
    RunState& s = g_RunState;
    s.gameId = state->gameId;
    RoomChangeCode = state->roomChangeCode;
    s.transitionKind = state->transitionKind;
    s.score = state->score;
    s.showScore = state->showScore;
    s.captionSet = state->captionSet;
    ReplaceText(&s.captionScore, &state->captionScore);
    s.lives = state->lives;
    s.showLives = state->showLives;
    ReplaceText(&s.captionLives, &state->captionLives);
    s.health = state->health;
    s.showHealth = state->showHealth;
    ReplaceText(&s.captionHealth, &state->captionHealth);
    s.cursorSprite = state->cursorSprite;
    g_StepCounter = state->stepCounter;
    s.drawingEnabled = state->drawingEnabled;
}

bool Game_LoadGlobals(IBuffer* buffer) {
    SavedRunState state;
    if (!Game_ReadGlobals(buffer, &state)) return false;
    Game_ApplyGlobals(&state);
    SavedRunState_Free(&state);
    return true;
}

bool Game_QueueLoadBuffer(int32_t index) {
    // Only a queued file load blocks a new one. A queued buffer load is simply replaced by the
    // next request.
    if (KW_LOCAL::g_FileBuffer != -1) {
        g_pMainConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (!Buffer_Get(index)) {
        g_pMainConsole->Output("WARNING: No buffer available for %d\n", index);
        return false;
    }
    KW_LOCAL::g_QueuedBuffer = index;
    return true;
}

void Game_LoadFile(const char* name) {
    if (!name) {
        g_pMainConsole->Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    char path[1024];
    // Stays empty when neither area has the file, which skips the open below. The save area is
    // asked first, so a saved file hides a bundled one of the same name.
    path[0] = 0;
    if (LoadSave_SaveFileExists(name))
        LoadSave_SavePath(path, sizeof path, name);
    else if (LoadSave_BundleFileExists(name))
        LoadSave_BundlePath(path, sizeof path, name);
    BufferFileHandle* file = path[0] ? LoadSave_FOpen(path, "rb") : nullptr;
    if (!file) {
        g_pMainConsole->Output("WARNING: Game load failed, %s not found\n", path);
        return;
    }
    const int64_t size = LoadSave_FDataSize(file);
    // Buffer sizes are 32-bit signed, so larger files are refused before the cast below.
    if (size < 0 || size > INT32_MAX) {
        LoadSave_FClose(file);
        g_pMainConsole->Output("WARNING: Game load failed, %s not found\n", path);
        return;
    }
    const int32_t index = Buffer_CreateByType(static_cast<int32_t>(size), BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    bool read = buffer != nullptr;
    if (read && size > 0) {
        read = LoadSave_FRead(buffer->GetData(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
        // The bytes went straight into the buffer's memory, so the used size is set by hand. The
        // readers check against it and would otherwise see the stream as cut short.
        buffer->m_UsedSize = static_cast<int32_t>(size);
    }
    LoadSave_FClose(file);
    if (!read) {
        // Creation itself may have failed, in which case there is nothing to delete.
        if (index >= 0) Buffer_Delete(index);
        g_pMainConsole->Output("WARNING: Game load failed, %s not found\n", path);
        return;
    }
    // On success the queue takes over the buffer; if refused, it is deleted here. g_FileBuffer is
    // set only afterwards, because Game_QueueLoadBuffer refuses while it is set.
    if (Game_QueueLoadBuffer(index))
        KW_LOCAL::g_FileBuffer = index;
    else
        Buffer_Delete(index);
}

int32_t Game_QueuedLoadBuffer() { return KW_LOCAL::g_QueuedBuffer; }
int32_t Game_QueuedFileBuffer() { return KW_LOCAL::g_FileBuffer; }

void Game_ClearLoadQueue() {
    using namespace KW_LOCAL;
    // A buffer queued by index belongs to whoever created it and is left alone.
    if (g_FileBuffer != -1) Buffer_Delete(g_FileBuffer);
    g_FileBuffer = -1;
    g_QueuedBuffer = -1;
}
