/*
 * Runs a game from its start through its room changes to its end. StartGame resets the run state
 * and starts the first room; after that Room_End and Room_Start form a pair, the first leaving the
 * current room and the second entering the next. Persistent instances cross between them as copies
 * in g_Carried, while persistent rooms stay alive in their slot of g_RunRooms. The request
 * functions only write RoomChangeCode: a room number asks for that room, -1 means no request, -100
 * ends the game and -200 restarts it.
 */
#include "game/GameStart.h"

#include <cstdio>

#include "core/Code.h"
#include "core/Console.h"
#include "core/DynValue.h"
#include "core/GlobalTables.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectDef.h"
#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "game/DataFile.h"
#include "game/GameHeader.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/Startup.h"
#include "game/Step.h"
#include "game/SubsystemHooks.h"

RunState g_RunState;
int64_t g_StepCounter = 0;

namespace {
namespace KW_LOCAL {

// Indexed by room number, and the owner of its rooms. A null slot means the room has no live
// state, so Room_Start builds it anew.
CGameRoom** g_RunRooms = nullptr;
int32_t g_RunRoomCount = 0;
int32_t g_CurrentRoomIndex = -1;
// Also held in a slot of g_RunRooms, so it must never be deleted on its own without clearing that
// slot.
CGameRoom* g_CurrentRoom = nullptr;

// Copies owned by this list from Room_End until the next Room_Start, which deletes each one after
// use.
CInstance** g_Carried = nullptr;
int32_t g_CarriedCount = 0;
int32_t g_CarriedCapacity = 0;

// Takes the pointer by reference to clear it, so freeing the same caption twice does no harm.
void FreeCaption(char*& caption) {
    if (caption) MEM_FREE(caption);
    caption = nullptr;
}

void SizeRunRooms(int32_t n) {
    // The table only grows. New slots must be null, because Room_Start takes a null slot as a room
    // to build.
    if (n <= g_RunRoomCount) return;
    g_RunRooms = static_cast<CGameRoom**>(MEM_REALLOC(g_RunRooms, sizeof(CGameRoom*) * n));
    for (int32_t i = g_RunRoomCount; i < n; ++i) g_RunRooms[i] = nullptr;
    g_RunRoomCount = n;
}

void DeleteRunRooms() {
    for (int32_t i = 0; i < g_RunRoomCount; ++i) delete g_RunRooms[i];
    if (g_RunRooms) MEM_FREE(g_RunRooms);
    g_RunRooms = nullptr;
    g_RunRoomCount = 0;
    // The current room was one of those just deleted, so the pointer must not outlive them.
    g_CurrentRoom = nullptr;
    g_CurrentRoomIndex = -1;
}

void Carry(CInstance* copy) {
    if (g_CarriedCount >= g_CarriedCapacity) {
        // Grows by five at a time once it is full: 10, then 15, then 20. Room_End allocates the
        // first 10 itself.
        g_CarriedCapacity = g_CarriedCapacity == 0 ? 10 : g_CarriedCount + 5;
        g_Carried = static_cast<CInstance**>(MEM_REALLOC(g_Carried, sizeof(CInstance*) * g_CarriedCapacity));
    }
    g_Carried[g_CarriedCount++] = copy;
}

CInstance* FindActive(CGameRoom* room, int32_t id) {
    // Searches only this room's active list, so a match is an instance the room already holds.
    for (CInstance* i = room->m_Active.first; i; i = i->m_pNext)
        if (i->m_ID == id) return i;
    return nullptr;
}

void ShowStartFailure(const char* text) {
    // The console line is written in any case; the message box appears only if a hook is
    // installed.
    g_pMainConsole->Output("%s\n", text);
    if (g_GameDataHooks.showMessage) g_GameDataHooks.showMessage(text);
    RoomChangeCode = -100;
}

// Runs the room's creation code with a stand-in for self and other.
void RunRoomCreationCode(CGameRoom* room) {
    DynValue result = DynValue_Undefined();
    if (g_GameHeader.ObjectModel() && g_pGlobalObject) {
        // The global object stands in for an instance.
        Code_ExecuteOnObject(g_pGlobalObject, room->m_pCreationCode, &result);
    } else {
        // The code needs a self and an other, yet no instance of the room is meant. This one lives
        // only for the call and is not put into the room's list here.
        auto* stand_in = new CInstance(0.0f, 0.0f, 0, 0, false);
        Code_ExecuteOrReport(stand_in, stand_in, room->m_pCreationCode, &result, 0);
        delete stand_in;
    }
    // The code's return value is not used, but it must still be released.
    DynValue_Free(&result);
}

// These hooks look up g_CurrentRoom on each call, so they stay right across room changes without
// being installed again. Without a current room they answer null or false.
CGameRoom* HookCurrentRoom() { return g_CurrentRoom; }
InstanceList* HookActiveList() { return g_CurrentRoom ? &g_CurrentRoom->m_Active : nullptr; }
bool HookRoomPersistent() { return g_CurrentRoom && g_CurrentRoom->m_Persistent; }
CInstance* HookFirstActive() { return g_CurrentRoom ? g_CurrentRoom->m_Active.first : nullptr; }
CInstance* HookNextActive(CInstance* instance) { return instance ? instance->m_pNext : nullptr; }

}  // namespace KW_LOCAL
}  // namespace

void Run_InstallRoomHooks() {
    using namespace KW_LOCAL;
    g_InstanceHooks.currentRoom = HookCurrentRoom;
    g_InstanceHooks.activeList = HookActiveList;
    g_EventRoomHooks.currentRoomPersistent = HookRoomPersistent;
    g_EventRoomHooks.firstActive = HookFirstActive;
    g_EventRoomHooks.nextActive = HookNextActive;
}

CGameRoom* Run_CurrentRoom() { return KW_LOCAL::g_CurrentRoom; }
int32_t Run_CurrentRoomIndex() { return KW_LOCAL::g_CurrentRoomIndex; }
// Answers null for a number outside the table as well as for an empty slot, so callers need no
// range check.
CGameRoom* Run_RoomSlot(int32_t index) { return index >= 0 && index < KW_LOCAL::g_RunRoomCount ? KW_LOCAL::g_RunRooms[index] : nullptr; }
int32_t Run_CarriedCount() { return KW_LOCAL::g_CarriedCount; }
int32_t Run_RoomSlotCount() { return KW_LOCAL::g_RunRoomCount; }

void Run_ReplaceRooms(CGameRoom** rooms, int32_t count, int32_t currentIndex) {
    using namespace KW_LOCAL;
    // The old rooms are deleted first, so the array passed in must not contain any of them. The
    // rooms become owned by the table, but the array itself stays the caller's.
    DeleteRunRooms();
    if (count > 0) {
        SizeRunRooms(count);
        for (int32_t i = 0; i < count; ++i) g_RunRooms[i] = rooms[i];
    }
    // An index out of range or an empty slot leaves the game without a current room.
    if (currentIndex >= 0 && currentIndex < g_RunRoomCount && g_RunRooms[currentIndex]) {
        g_CurrentRoomIndex = currentIndex;
        g_CurrentRoom = g_RunRooms[currentIndex];
    }
}

void Run_ForgetCurrentRoom() {
    // The room is not deleted and stays in its slot. Room_End called after this only frees the
    // layers and returns.
    KW_LOCAL::g_CurrentRoom = nullptr;
    KW_LOCAL::g_CurrentRoomIndex = -1;
}

// --- run-state globals ---------------------------------------------------------------------------

void Run_InitGlobals() {
    using namespace KW_LOCAL;
    // The captions must be freed before the struct is overwritten, or their pointers would be
    // lost.
    FreeCaption(g_RunState.captionScore);
    FreeCaption(g_RunState.captionLives);
    FreeCaption(g_RunState.captionHealth);
    g_RunState = RunState{};
    g_RunState.captionHealth = String_Duplicate("Health: ");
    g_StepCounter = 0;
}

void Run_FreeGlobals() {
    using namespace KW_LOCAL;
    FreeCaption(g_RunState.captionScore);
    FreeCaption(g_RunState.captionLives);
    FreeCaption(g_RunState.captionHealth);
    // Of the remaining fields only this one is cleared; Run_InitGlobals resets the whole struct.
    g_RunState.gameId = 0;
}

// --- game start ----------------------------------------------------------------------------------

void Game_StartFirstRoom() {
    // The value stored next does not last: Room_Start sets RoomChangeCode to -1 before it runs any
    // events.
    const int32_t first = Room_First();
    RoomChangeCode = first;
    Room_Start(first, true);
    // A number from 0 up was requested by the events of the start itself. If room 0 asks for room
    // 3 while starting, room 0 is ended and room 3 started at once. One such change is followed
    // here; a later request stays in RoomChangeCode.
    if (RoomChangeCode >= 0) {
        const int32_t next = RoomChangeCode;
        Room_End(false);
        Room_Start(next, false);
    }
}

bool StartGame() {
    using namespace KW_LOCAL;
    g_pMainConsole->Output("StartGame()\n");
    // Comes first because instance and event code reaches the current room through these hooks.
    Run_InstallRoomHooks();
    CreateEventLists();
    g_RunState.score = 0;
    g_RunState.lives = -1;
    g_RunState.cursorSprite = -1;
    g_StepCounter = 0;
    g_RunState.transitionKind = 0;

    // Without its extensions the game does not start a room; the loop still runs frames.
    if (!Hooks_Network().RunExtensionInit()) return true;

    Hooks_Input().SetCursor(g_GameOptions.showCursor ? 0 : -1);
    Hooks_Graphics().SetDefaultInterpolation();
    Hooks_Graphics().ChooseRoomTarget();

    // A restart must not meet rooms of the previous game, so all slots are emptied and made again,
    // one for each room of the data.
    DeleteRunRooms();
    SizeRunRooms(Room_Count());
    // The persistent instances the last game ended with (a restart) are not carried into the
    // new one: their copies go.
    FreeCarriedInstances();

    // A damaged or hand-made file may name no room to start in; say so instead of running
    // off the end of the tables.
    const int32_t first = Room_First();
    // Tested before the room number is used, since an empty order has no first room to give.
    if (Room_OrderCount() <= 0) {
        ShowStartFailure("The game cannot start: its room order is empty.");
        return false;
    }
    if (!Room_Exists(first)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "The game cannot start: its room order names room %d, which is not in the room list (%d rooms).",
                      first, Room_Count());
        ShowStartFailure(text);
        return false;
    }

    // While the debugger waits, no room is started here, yet the start still counts as a success.
    if (!Hooks_Network().DebuggerWaitsForStart()) Game_StartFirstRoom();
    g_pMainConsole->Output("StartGame() - DONE\n");
    g_pMainConsole->Output("Total memory used = %lld bytes\n", static_cast<long long>(MemoryManager_Total()));
    return true;
}

void Room_Start(int32_t index, bool starting) {
    using namespace KW_LOCAL;
    // Drops the request being carried out, so that any other value found afterwards was set during
    // this start.
    RoomChangeCode = -1;
    if (starting) Hooks_Input().Clear();
    Hooks_Particles().ClearEffects();

    CGameRoom* resource = Room_Data(index);
    // A room without a resource can still start if its slot holds a live room, as after
    // Run_ReplaceRooms.
    if (index < 0 || (!resource && !Run_RoomSlot(index))) {
        // Only a room of the list can start; a request for any other ends the game.
        g_pMainConsole->Output("Room_Start: room %d does not exist\n", index);
        ReportRuntimeError("Attempting to go to a room that does not exist", true);
        RoomChangeCode = -100;
        return;
    }

    // Must come before the slot is read, because the index may lie beyond the present table.
    SizeRunRooms(index + 1);
    g_CurrentRoomIndex = index;
    g_CurrentRoom = g_RunRooms[index];
    const bool fresh = g_CurrentRoom == nullptr;
    if (!fresh) {
        // Room_End took this persistent room's instances out of the object lists and the id map;
        // they are put back here. Removing before adding keeps an instance that was still listed,
        // such as a deactivated one, from being listed twice.
        for (CInstance* i = g_CurrentRoom->m_Active.first; i; i = i->m_pNext) {
            if (i->m_pObject) {
                i->m_pObject->RemoveInstance(i);
                i->m_pObject->AddInstance(i);
            }
            InstanceMap_Insert(i->m_ID, i);
        }
    } else {
        auto* room = new CGameRoom;
        g_RunRooms[index] = room;
        // The room is current while its instances are made (physics fixtures, layers).
        g_CurrentRoom = room;
        // Create events do not run here; they wait for the loop further down, when the carried
        // instances are in place as well.
        room->Assign(resource, true);
    }
    CGameRoom* room = g_CurrentRoom;

    Hooks_Layers().BuildRoomLayers(room);
    Hooks_Graphics().SizeWindowFromViews(room);

    // A carried instance either overwrites the one with the same id or joins the room as a new
    // one. If a room that is built anew places persistent instance 100001 and the player returns
    // with 100001, the room must end up with one of them, in its carried state.
    for (int32_t c = 0; c < g_CarriedCount; ++c) {
        CInstance* carried = g_Carried[c];
        CInstance* target = FindActive(room, carried->m_ID);
        if (target) {
            target->CopyFrom(carried, true);
            target->RebuildPhysics(room);
        } else {
            // Unlike a match, this instance is unknown to the room, so it has to enter the active
            // list, the id map and the layers.
            target = new CInstance(carried->m_X, carried->m_Y, carried->m_ID, carried->m_ObjectIndex, false);
            target->CopyFrom(carried, true);
            target->RebuildPhysics(room);
            InstanceList_InsertByDepth(&room->m_Active, target);
            InstanceMap_Insert(target->m_ID, target);
            Hooks_Layers().AddInstance(target);
        }
        // The instance had its create event in an earlier room; the mark makes the create loop
        // below pass over it.
        target->m_SkipRoomStart = 1;
        // Its state now lives in the target, so the copy is no longer needed.
        delete carried;
    }
    if (g_Carried) MEM_FREE(g_Carried);
    g_Carried = nullptr;
    g_CarriedCapacity = 0;
    g_CarriedCount = 0;

    if (fresh) {
        for (int32_t n = 0; n < room->m_CreatedCount; ++n) {
            // Looked up by id on every turn, because an earlier create event may have removed the
            // instance and a kept pointer could be stale.
            CInstance* instance = InstanceMap_Find(room->m_pCreatedIds[n]);
            if (!instance) continue;
            if (instance->m_SkipRoomStart) {
                // Used up at once: the mark spares the instance this one create event and no more.
                instance->m_SkipRoomStart = 0;
                continue;
            }
            if (instance->m_MarkedDestroyed) continue;
            // The object's create event comes before the instance's own creation code, so that
            // code can override what the event set.
            PerformEventObject(instance, instance, instance->m_ObjectIndex, EVENT_CREATE, 0);
            if (instance->m_pCreationCode) {
                DynValue result = DynValue_Undefined();
                Code_ExecuteOrReport(instance, instance, instance->m_pCreationCode, &result, 0);
                DynValue_Free(&result);
            }
        }
        // The list serves only the first start of a room; one that is entered again runs no create
        // events.
        if (room->m_pCreatedIds) MEM_FREE(room->m_pCreatedIds);
        room->m_pCreatedIds = nullptr;
        room->m_CreatedCount = 0;
    }

    Room_DeleteDestroyedInstances(room);
    g_CarriedCount = 0;

    // Happens only when the game starts, after all create events and before the room's creation
    // code.
    if (starting) {
        PerformEventAll(EVENT_OTHER, 2);
        Room_DeleteDestroyedInstances(room);
    }

    // A persistent room entered again keeps its state, so its creation code does not run a second
    // time.
    if (fresh && room->m_pCreationCode) {
        RunRoomCreationCode(room);
        if (g_RunHeadless) Startup_EndHeadlessRun();
    }

    // Runs on every start, fresh or not, and reaches the carried instances too.
    PerformEventAll(EVENT_OTHER, 4);
    Room_DeleteDestroyedInstances(room);
}

void Room_End(bool gameEnding) {
    using namespace KW_LOCAL;
    // Done even when there is no current room, since the check follows only afterwards.
    Hooks_Layers().FreeAll();
    CGameRoom* room = g_CurrentRoom;
    if (!room) return;

    Room_DeleteDestroyedInstances(room);
    // Requests made by the events below are discarded. If room 3 is pending and an event asks for
    // room 5, RoomChangeCode is 3 again afterwards.
    const int32_t pending = RoomChangeCode;
    RoomChangeCode = -1;
    PerformEventAll(EVENT_OTHER, 5);
    Room_DeleteDestroyedInstances(room);
    // The extra event runs while the room and its instances still exist, after the one for leaving
    // the room.
    if (gameEnding) {
        PerformEventAll(EVENT_OTHER, 3);
        Room_DeleteDestroyedInstances(room);
    }
    RoomChangeCode = pending;

    Hooks_Input().DeleteAllVirtualKeys();

    // Also frees the array, so a new one has to be allocated before Carry can fill it.
    FreeCarriedInstances();
    g_CarriedCapacity = 10;
    g_Carried = static_cast<CInstance**>(MEM_ALLOC(sizeof(CInstance*) * g_CarriedCapacity));
    for (CInstance* i = room->m_Active.first; i; i = i->m_pNext) {
        // Only persistent instances that are neither destroyed nor deactivated travel on.
        if (i->m_MarkedDestroyed || i->m_Deactivated || !i->m_Persistent) continue;
        auto* copy = new CInstance(i->m_X, i->m_Y, i->m_ID, i->m_ObjectIndex, false);
        copy->CopyFrom(i, false);
        Carry(copy);
        // The original must go once it is copied. Marking it leaves the list intact during the
        // walk, and the sweep after the loop removes it.
        i->m_MarkedDestroyed = 1;
    }
    Room_DeleteDestroyedInstances(room);

    // The room stays in its slot, but its instances leave the object lists, the layers and the id
    // map, so the next room's code cannot find them. Room_Start puts them back. g_CurrentRoom
    // still points to this room until then.
    if (room->m_Persistent) {
        for (CInstance* i = room->m_Active.first; i; i = i->m_pNext) {
            if (i->m_MarkedDestroyed || i->m_Deactivated || i->m_Persistent) continue;
            if (i->m_pObject) i->m_pObject->RemoveInstance(i);
            Hooks_Layers().RemoveInstance(i);
            InstanceMap_DeleteInstance(i);
        }
    } else {
        // The slot is emptied before the room is deleted, so the table never holds a dead pointer
        // and the next visit builds the room afresh.
        if (g_CurrentRoomIndex >= 0 && g_CurrentRoomIndex < g_RunRoomCount) g_RunRooms[g_CurrentRoomIndex] = nullptr;
        delete room;
        g_CurrentRoom = nullptr;
    }
    g_ActivationChanged = false;
    g_ReactivatedList.Clear();
}

void Room_Goto(int32_t index) {
    // The order matters: Room_End fills the carried list that Room_Start empties into the new
    // room.
    Room_End(false);
    Room_Start(index, false);
}

void Game_End() {
    // The rooms must still exist here, because the ending events run in them. The copies of
    // persistent instances it leaves behind are freed by the next StartGame.
    Room_End(true);
    KW_LOCAL::DeleteRunRooms();
    Hooks_Network().EndGame();
    // A false answer skips the rest, so cursor, sound and graphics are then left as they are.
    if (!Hooks_Network().RunExtensionFinal()) return;
    Hooks_Input().SetCursor(0);
    Hooks_Audio().StopAll();
    Hooks_Graphics().ResetAfterGame();
    Hooks_Runner().CollectScriptObjects();
}

void FreeCarriedInstances() {
    using namespace KW_LOCAL;
    // Deletes the copies as well as the array, and resets the capacity so that a later Carry
    // allocates again.
    for (int32_t i = 0; i < g_CarriedCount; ++i) delete g_Carried[i];
    if (g_Carried) MEM_FREE(g_Carried);
    g_Carried = nullptr;
    g_CarriedCount = 0;
    g_CarriedCapacity = 0;
}

// --- requests ------------------------------------------------------------------------------------

bool Room_GotoRequest(int32_t index) {
    // A refused number leaves an earlier request standing; an accepted one replaces it.
    if (!Room_Exists(index)) return false;
    RoomChangeCode = index;
    return true;
}

// No check for the end of the order is needed here, as Room_GotoRequest refuses a room that does
// not exist.
bool Room_GotoNextRequest() { return Room_GotoRequest(Room_Next(KW_LOCAL::g_CurrentRoomIndex)); }

bool Room_GotoPreviousRequest() { return Room_GotoRequest(Room_Previous(KW_LOCAL::g_CurrentRoomIndex)); }

// With no current room the index is -1, which is the same as making no request.
void Room_RestartRequest() { RoomChangeCode = KW_LOCAL::g_CurrentRoomIndex; }

// Negative, so it cannot be taken for a room number, and Game_StartFirstRoom leaves it in place.
void Game_EndRequest() { RoomChangeCode = -100; }

void Game_RestartRequest() { RoomChangeCode = -200; }
