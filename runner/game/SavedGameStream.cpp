// The saved-game stream as a whole: saving it, and loading it through a staging copy that is
// checked in full before the running game is touched.
#include <cstring>

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/DynValueOps.h"
#include "core/GlobalTables.h"
#include "core/IBuffer.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectDef.h"
#include "core/Variables.h"
#include "game/ErrorReport.h"
#include "game/GameStart.h"
#include "game/Input.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/SavedGame.h"
#include "game/SubsystemHooks.h"
#include "storage/Buffer.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t SAVE_FILE_BUFFER_SIZE = 131072;
constexpr const char* PHYSICS_MESSAGE = "ERROR: game_save unavailable for rooms using physics";

void PutS32(IBuffer* buffer, int32_t n) {
    DynValue v = DynValue_Real(n);
    buffer->Write(BUFFER_S32, &v);
}

// An s32 that must lie inside the data; false when the data ends first.
bool GetS32(IBuffer* buffer, int32_t* n) {
    *n = 0;
    const int64_t align = buffer->m_Alignment > 1 ? buffer->m_Alignment : 1;
    const int64_t at = (static_cast<int64_t>(buffer->m_Position) + align - 1) / align * align;
    if (buffer->m_Position < 0 || at + 4 > buffer->m_UsedSize) return false;
    DynValue v = DynValue_Real(0);
    const bool ok = buffer->Read(BUFFER_S32, &v) == 0;
    if (ok) *n = static_cast<int32_t>(DynValue_ToReal(&v));
    DynValue_Free(&v);
    return ok;
}

int64_t Remaining(IBuffer* buffer) { return static_cast<int64_t>(buffer->m_UsedSize) - buffer->m_Position; }

bool RunUsesPhysics() {
    for (int32_t i = 0; i < Run_RoomSlotCount(); ++i) {
        CGameRoom* room = Run_RoomSlot(i);
        if (room && (room->m_Physics || room->m_pPhysicsWorld)) return true;
    }
    return false;
}

int32_t GlobalSlotCount() { return g_pGlobalObject && g_pGlobalObject->m_pSlots ? g_pGlobalObject->m_SlotCount : 0; }

// Everything the stream holds, read but not yet applied.
struct Staging {
    SavedRunState run;
    bool runRead = false;
    DynValue* globals = nullptr;
    int32_t globalCount = 0;
    uint8_t* flags = nullptr;
    int32_t flagCount = 0;
    CGameRoom** rooms = nullptr;
    int32_t roomCount = 0;
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;

    ~Staging() {
        if (runRead) SavedRunState_Free(&run);
        for (int32_t i = 0; i < globalCount; ++i) DynValue_Free(&globals[i]);
        if (globals) MEM_FREE(globals);
        if (flags) MEM_FREE(flags);
        for (int32_t i = 0; i < roomCount; ++i) delete rooms[i];
        if (rooms) MEM_FREE(rooms);
    }
};

bool Fail(const char* why) {
    g_pMainConsole->Output("WARNING: Game load failed, %s\n", why);
    return false;
}

bool StageGlobals(IBuffer* buffer, Staging* s) {
    int32_t count = 0;
    if (!GetS32(buffer, &count)) return Fail("the saved game is cut short");
    if (count != GlobalSlotCount()) {
        g_pMainConsole->Output("Save game format has changed\n");
        return false;
    }
    // Each value takes at least its four-byte kind word.
    if (count < 0 || static_cast<int64_t>(count) * 4 > Remaining(buffer)) return Fail("the saved game is damaged");
    if (count > 0) {
        s->globals = static_cast<DynValue*>(MEM_ALLOC(sizeof(DynValue) * static_cast<size_t>(count)));
        for (int32_t i = 0; i < count; ++i) DynValue_SetUndefinedRaw(&s->globals[i]);
        s->globalCount = count;
        for (int32_t i = 0; i < count; ++i) {
            if (!Variable_LoadValue(&s->globals[i], buffer) || buffer->m_Position > buffer->m_UsedSize)
                return Fail("the saved game is damaged");
        }
    }
    int32_t size = 0;
    if (!GetS32(buffer, &size)) return Fail("the saved game is cut short");
    if (size < 0 || static_cast<int64_t>(size) * 4 > Remaining(buffer)) return Fail("the saved game is damaged");
    if (size > 0) {
        s->flags = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(size)));
        s->flagCount = size;
        for (int32_t i = 0; i < size; ++i) {
            int32_t flag = 0;
            if (!GetS32(buffer, &flag)) return Fail("the saved game is cut short");
            s->flags[i] = flag != 0 ? 1 : 0;
        }
    }
    return true;
}

// The first negative instance id among the room's instances (active and deactivated), or 0.
int32_t NegativeInstanceId(const CGameRoom* room) {
    for (const InstanceList* list : {&room->m_Active, &room->m_Deactivated})
        for (const CInstance* i = list->first; i; i = i->m_pNext)
            if (i->m_ID < 0) return i->m_ID;
    return 0;
}

bool FailWithId(const char* what, int32_t id) {
    g_pMainConsole->Output("WARNING: Game load failed, the saved game is damaged (%s %d)\n", what, id);
    return false;
}

// Instance ids are never negative: the id map finds no instance by such an id, so the instance
// could be neither reached nor taken out of the map when deleted. A save that holds one, or
// whose next instance id is negative, is refused whole.
bool StageRooms(IBuffer* buffer, Staging* s) {
    int32_t count = 0;
    if (!GetS32(buffer, &count) || !GetS32(buffer, &s->lastInstanceId) || !GetS32(buffer, &s->lastTileId))
        return Fail("the saved game is cut short");
    if (s->lastInstanceId < 0) return FailWithId("next instance id", s->lastInstanceId);
    if (count < 0 || static_cast<int64_t>(count) * 4 > Remaining(buffer)) return Fail("the saved game is damaged");
    if (count == 0) return true;
    s->rooms = static_cast<CGameRoom**>(MEM_ALLOC(sizeof(CGameRoom*) * static_cast<size_t>(count)));
    s->roomCount = count;
    for (int32_t i = 0; i < count; ++i) s->rooms[i] = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        int32_t present = 0;
        if (!GetS32(buffer, &present)) return Fail("the saved game is cut short");
        if (present == 0) continue;
        s->rooms[i] = new CGameRoom;
        // Staged rooms are entered nowhere: the instances go into the maps when the load is applied.
        if (!s->rooms[i]->DeSerialise(buffer, false)) return Fail("the saved game is damaged");
        if (const int32_t id = NegativeInstanceId(s->rooms[i])) return FailWithId("instance id", id);
    }
    return true;
}

void ApplyGlobals(Staging* s) {
    for (int32_t i = 0; i < s->globalCount; ++i) {
        DynValue_Free(&g_pGlobalObject->m_pSlots[i]);
        g_pGlobalObject->m_pSlots[i] = s->globals[i];
        DynValue_SetUndefinedRaw(&s->globals[i]);
    }
    Variable_ReplaceFlagTable(s->flags, s->flagCount);
    s->flags = nullptr;
    s->flagCount = 0;
}

void ApplyRooms(Staging* s) {
    if (CGameRoom* current = Run_CurrentRoom()) {
        current->DeleteAllInstances();
        current->DeleteAllDeactivated();
    }
    Object_ClearAllInstanceLists();
    InstanceMap_Clear(HASH_DELETE_VALUE);
    // Layer lists are not part of the stream: each slot keeps the one it had, so the live
    // layers built from them stay valid.
    for (int32_t i = 0; i < s->roomCount; ++i) {
        CGameRoom* old = Run_RoomSlot(i);
        if (old && s->rooms[i] && !s->rooms[i]->m_pStoredLayers) {
            s->rooms[i]->m_pStoredLayers = old->m_pStoredLayers;
            old->m_pStoredLayers = nullptr;
        }
    }
    Run_ReplaceRooms(s->rooms, s->roomCount, s->run.roomIndex);
    if (s->rooms) MEM_FREE(s->rooms);
    s->rooms = nullptr;
    s->roomCount = 0;
    Room_SetLastInstanceId(s->lastInstanceId);
    Room_SetLastTileId(s->lastTileId);
    CGameRoom* current = Run_CurrentRoom();
    if (!current) return;
    Hooks_Graphics().SizeWindowFromViews(current);
    for (CInstance* i = current->m_Active.first; i; i = i->m_pNext) {
        if (InstanceMap_Find(i->m_ID)) continue;
        InstanceMap_Insert(i->m_ID, i);
        if (i->m_pObject) {
            i->m_pObject->RemoveInstance(i);
            i->m_pObject->AddInstance(i);
        }
        Hooks_Layers().AddInstance(i);
    }
    // Deactivated instances are found by their ids too (a variable read by id, activation by
    // id), and stay on their layers while asleep; they join no object's list until activated.
    // So are those of the other rooms kept in the run (persistent rooms left behind): a room's
    // end takes only its active instances out of the map, so the saved game still reached its
    // sleepers by their ids, and a room's start enters only the active ones again. Like the
    // room start, which puts every instance of the map on a layer, they go on the live layers.
    const auto enter = [](CInstance* i) {
        if (InstanceMap_Find(i->m_ID)) return;
        InstanceMap_Insert(i->m_ID, i);
        Hooks_Layers().AddInstance(i);
    };
    for (CInstance* i = current->m_Deactivated.first; i; i = i->m_pNext) enter(i);
    for (int32_t slot = 0; slot < Run_RoomSlotCount(); ++slot) {
        CGameRoom* room = Run_RoomSlot(slot);
        if (!room || room == current) continue;
        for (CInstance* i = room->m_Deactivated.first; i; i = i->m_pNext) enter(i);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void Game_SaveRooms(IBuffer* buffer) {
    using namespace KW_LOCAL;
    const int32_t count = Run_RoomSlotCount();
    PutS32(buffer, count);
    PutS32(buffer, Room_LastInstanceId());
    PutS32(buffer, Room_LastTileId());
    // Each slot's present flag stands just before its room, where the loader reads it.
    for (int32_t i = 0; i < count; ++i) {
        CGameRoom* room = Run_RoomSlot(i);
        PutS32(buffer, room ? 1 : 0);
        if (room) room->Serialise(buffer);
    }
}

bool Game_SaveStream(IBuffer* buffer) {
    if (!buffer) return false;
    if (KW_LOCAL::RunUsesPhysics()) {
        ShowError(KW_LOCAL::PHYSICS_MESSAGE, true);
        return false;
    }
    Game_SaveGlobals(buffer);
    Global_SaveVariables(buffer);
    Game_SaveRooms(buffer);
    IO_SaveVirtualKeys(buffer);
    return true;
}

bool Game_SaveBuffer(int32_t index) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return false;
    return Game_SaveStream(buffer);
}

bool Game_SaveFile(const char* name) {
    using namespace KW_LOCAL;
    if (!name) return false;
    if (RunUsesPhysics()) {
        ShowError(PHYSICS_MESSAGE, true);
        return false;
    }
    const int32_t index = Buffer_CreateByType(SAVE_FILE_BUFFER_SIZE, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return false;
    bool ok = Game_SaveStream(buffer);
    if (ok) {
        char path[1024];
        LoadSave_SavePath(path, sizeof path, name);
        ok = LoadSave_WriteFile(path, buffer->GetData(), buffer->m_Position);
        if (!ok) g_pMainConsole->Output("WARNING: Game save failed, %s could not be written\n", path);
    }
    Buffer_Delete(index);
    return ok;
}

bool Game_LoadStream(IBuffer* buffer) {
    using namespace KW_LOCAL;
    if (!buffer) return false;
    Staging s;
    if (!Game_ReadGlobals(buffer, &s.run)) return Fail("not a saved game or cut short");
    s.runRead = true;
    if (!StageGlobals(buffer, &s)) return false;
    if (!StageRooms(buffer, &s)) return false;

    // The virtual keys come last; their reader changes nothing unless the whole block is there.
    if (!IO_LoadVirtualKeys(buffer) || buffer->m_Position > buffer->m_UsedSize)
        return Fail("the virtual keys of the saved game are damaged");

    Game_ApplyGlobals(&s.run);
    ApplyGlobals(&s);
    ApplyRooms(&s);
    return true;
}

bool Game_ProcessQueuedLoadSave() {
    const int32_t index = Game_QueuedLoadBuffer();
    if (index == -1) return false;
    IBuffer* buffer = Buffer_Get(index);
    const bool ok = buffer && Game_LoadStream(buffer);
    // The queue is emptied (and a file's buffer deleted) whatever the outcome.
    Game_ClearLoadQueue();
    return ok;
}
