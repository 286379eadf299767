// The room table: resource rooms by index with their names, the room order from the header,
// and the instance and tile id counters.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "game/DataFile.h"
#include "game/DataFileChunks.h"
#include "game/GameHeader.h"
#include "game/GameStart.h"
#include "game/Room.h"

namespace {
namespace KW_LOCAL {

// Keeps the resource rooms and their names in two parallel arrays indexed by room number, where a
// null room marks a number with no room. Room_Load fills them from the file, and Room_Add and
// Room_Duplicate append at the end, so existing numbers do not shift. The room order is a separate
// list of room numbers, used only for first, last, previous and next; appended rooms are not
// entered in it. The table owns its rooms, its name copies and its order list, and FreeTable
// releases them together.
CGameRoom** g_Rooms = nullptr;
char** g_RoomNames = nullptr;
int32_t g_RoomCount = 0;
int32_t* g_RoomOrder = nullptr;
int32_t g_RoomOrderCount = 0;
int32_t g_LastInstanceId = 0;
int32_t g_LastTileId = 0;
bool g_RoomTableLoaded = false;

// Leaves null pointers and zero counts, so it can run on an empty table or twice in a row. The two
// id counters keep their values.
void FreeTable() {
    for (int32_t i = 0; i < g_RoomCount; ++i) {
        delete g_Rooms[i];
        if (g_RoomNames[i]) MEM_FREE(g_RoomNames[i]);
    }
    if (g_Rooms) MEM_FREE(g_Rooms);
    if (g_RoomNames) MEM_FREE(g_RoomNames);
    g_Rooms = nullptr;
    g_RoomNames = nullptr;
    g_RoomCount = 0;
    if (g_RoomOrder) MEM_FREE(g_RoomOrder);
    g_RoomOrder = nullptr;
    g_RoomOrderCount = 0;
    g_RoomTableLoaded = false;
}

// Grows both arrays to hold n rooms (the new slots empty).
void SetLength(int32_t n) {
    // At least one slot is requested, so a table of 0 rooms still gets a real block.
    g_Rooms = static_cast<CGameRoom**>(MEM_REALLOC(g_Rooms, sizeof(CGameRoom*) * (n > 0 ? n : 1)));
    g_RoomNames = static_cast<char**>(MEM_REALLOC(g_RoomNames, sizeof(char*) * (n > 0 ? n : 1)));
    // g_RoomCount still holds the old length here. Growing from 3 to 5 clears slots 3 and 4 and
    // leaves 0 to 2 alone.
    for (int32_t i = g_RoomCount; i < n; ++i) {
        g_Rooms[i] = nullptr;
        g_RoomNames[i] = nullptr;
    }
    g_RoomCount = n;
}

// Takes ownership of the room and overwrites its name. With 12 rooms in the table the new one gets
// index 12 and the name "__newroom12", stored once in the room and once as the table's own copy.
int32_t AppendRoom(CGameRoom* room) {
    const int32_t index = g_RoomCount;
    SetLength(g_RoomCount + 1);
    char name[32];
    std::snprintf(name, sizeof name, "__newroom%d", index);
    room->SetName(name);
    g_Rooms[index] = room;
    g_RoomNames[index] = String_Duplicate(name);
    return index;
}

// Gives the first position when a room is listed more than once, and -1 when it is not listed.
int32_t OrderPosition(int32_t index) {
    for (int32_t i = 0; i < g_RoomOrderCount; ++i)
        if (g_RoomOrder[i] == index) return i;
    return -1;
}

}  // namespace KW_LOCAL
}  // namespace

void Room_Init() {
    // The current room is forgotten while the rooms still exist, before FreeTable deletes them.
    Run_ForgetCurrentRoom();
    KW_LOCAL::FreeTable();
}

bool Room_Load(const DataFileView& view, const DataChunk& chunk) {
    using namespace KW_LOCAL;
    uint32_t count = 0;
    // The length test comes first because length - 4 is unsigned and would wrap. Dividing avoids
    // overflow with a huge count: a chunk of 20 bytes has room for (20 - 4) / 4 = 4 offsets, so a
    // count of 5 fails. A failure here leaves the old table in place.
    if (chunk.length < 4 || !view.ReadU32(chunk.offset, &count) || (chunk.length - 4) / 4 < count)
        return DataFile_Fail("the room list of its chunk runs past the chunk");
    FreeTable();
    SetLength(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = view.U32(static_cast<uint64_t>(chunk.offset) + 4 + 4ull * i);
        // A zero offset leaves the slot null, so later rooms keep their numbers and Room_Exists
        // answers false for this one.
        if (entry == 0) continue;
        auto* room = new CGameRoom;
        // Stored before loading, so that a room whose load fails still belongs to the table and is
        // released by FreeTable.
        g_Rooms[i] = room;
        if (!room->LoadFromChunk(view, entry)) return false;
        if (g_RoomNames[i]) MEM_FREE(g_RoomNames[i]);
        g_RoomNames[i] = room->m_pName ? String_Duplicate(room->m_pName) : nullptr;
    }
    RoomOrder_Load();
    g_RoomTableLoaded = true;
    return true;
}

bool Room_Prepare() { return true; }

void RoomOrder_Load() {
    using namespace KW_LOCAL;
    // The table keeps its own copy of the order, so FreeTable can release it without touching the
    // header's. Both id counters are also set back to the header's values.
    if (g_RoomOrder) MEM_FREE(g_RoomOrder);
    g_RoomOrder = nullptr;
    g_RoomOrderCount = g_GameHeader.roomOrder ? g_GameHeader.roomOrderCount : 0;
    if (g_RoomOrderCount > 0) {
        g_RoomOrder = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * g_RoomOrderCount));
        std::memcpy(g_RoomOrder, g_GameHeader.roomOrder, sizeof(int32_t) * g_RoomOrderCount);
    }
    Room_SetLastInstanceId(g_GameHeader.lastInstanceId);
    Room_SetLastTileId(g_GameHeader.lastTileId);
}

void Room_SetLastInstanceId(int32_t id) { KW_LOCAL::g_LastInstanceId = id; }
void Room_SetLastTileId(int32_t id) { KW_LOCAL::g_LastTileId = id; }
int32_t Room_NextInstanceId() {
    using namespace KW_LOCAL;
    // An id past the largest 32-bit one would wrap to a negative id, which no lookup finds: the
    // game cannot go on without new instances, so this is a fatal error.
    if (g_LastInstanceId == INT32_MAX) {
        Runtime_Error("Unable to create an instance: instance ids have run out (the last one given was %d)",
                      INT32_MAX);
        return -1;
    }
    // The counter holds the last id given: from 100000 the next is 100001. In the fatal case above
    // it does not move, so later calls fail as well.
    return ++g_LastInstanceId;
}
int32_t Room_NextTileId() { return ++KW_LOCAL::g_LastTileId; }
int32_t Room_LastInstanceId() { return KW_LOCAL::g_LastInstanceId; }
int32_t Room_LastTileId() { return KW_LOCAL::g_LastTileId; }

int32_t Room_Count() { return KW_LOCAL::g_RoomCount; }

bool Room_Exists(int32_t index) { return index >= 0 && index < KW_LOCAL::g_RoomCount && KW_LOCAL::g_Rooms[index]; }

CGameRoom* Room_Data(int32_t index) { return Room_Exists(index) ? KW_LOCAL::g_Rooms[index] : nullptr; }

const char* Room_GetName(int32_t index) {
    if (!Room_Exists(index) || !KW_LOCAL::g_RoomNames[index]) return "<undefined>";
    return KW_LOCAL::g_RoomNames[index];
}

int32_t Room_Find(const char* name) {
    using namespace KW_LOCAL;
    if (!name) return -1;
    for (int32_t i = 0; i < g_RoomCount; ++i)
        if (g_Rooms[i] && g_RoomNames[i] && std::strcmp(g_RoomNames[i], name) == 0) return i;
    return -1;
}

int32_t Room_Add() {
    auto* room = new CGameRoom;
    // An entry of its own: speed 30, no instances, no tiles.
    room->m_OwnsRecords = true;
    auto* entry = static_cast<uint8_t*>(MEM_ALLOC(ROOM_ENTRY_SIZE_WITH_LAYERS));
    const int32_t speed = 30;
    std::memcpy(entry + 16, &speed, 4);
    room->m_pEntry = entry;
    return KW_LOCAL::AppendRoom(room);
}

int32_t Room_Duplicate(int32_t index) {
    CGameRoom* source = Room_Data(index);
    if (!source) return -1;
    auto* room = new CGameRoom;
    room->m_OwnsRecords = true;
    room->Assign(source, false);
    // AppendRoom renames the copy, so it does not keep the source's name.
    return KW_LOCAL::AppendRoom(room);
}

bool Room_Assign(int32_t target, int32_t source) {
    using namespace KW_LOCAL;
    // Assigning an existing room to itself changes nothing and answers true; a missing room on
    // either side answers false.
    if (!Room_Exists(target) || !Room_Exists(source) || target == source) return target == source && Room_Exists(target);
    auto* room = new CGameRoom;
    room->m_OwnsRecords = g_Rooms[source]->m_OwnsRecords;
    room->Assign(g_Rooms[source], true);
    // The slot keeps its own name, which still matches the table's copy. It must be read before
    // the old room is deleted.
    room->SetName(g_Rooms[target]->m_pName);
    // The room that was in the slot goes; nothing else refers to a resource room.
    delete g_Rooms[target];
    g_Rooms[target] = room;
    return true;
}

int32_t Room_OrderCount() { return KW_LOCAL::g_RoomOrderCount; }

int32_t Room_OrderEntry(int32_t position) {
    if (position < 0 || position >= KW_LOCAL::g_RoomOrderCount) return -1;
    return KW_LOCAL::g_RoomOrder[position];
}

int32_t Room_First() { return KW_LOCAL::g_RoomOrderCount > 0 ? KW_LOCAL::g_RoomOrder[0] : -1; }

int32_t Room_Last() { return KW_LOCAL::g_RoomOrderCount > 0 ? KW_LOCAL::g_RoomOrder[KW_LOCAL::g_RoomOrderCount - 1] : -1; }

int32_t Room_Previous(int32_t index) {
    const int32_t p = KW_LOCAL::OrderPosition(index);
    // One test covers both the first room (0) and an unlisted one (-1). With the order 4, 2, 7,
    // the room before 2 is 4, and 4 has none.
    return p > 0 ? KW_LOCAL::g_RoomOrder[p - 1] : -1;
}

int32_t Room_Next(int32_t index) {
    using namespace KW_LOCAL;
    const int32_t p = OrderPosition(index);
    // Without p >= 0, an unlisted room (-1) would get position 0 and so the first room as its
    // next.
    return p >= 0 && p + 1 < g_RoomOrderCount ? g_RoomOrder[p + 1] : -1;
}

void Room_Shutdown() {
    Run_ForgetCurrentRoom();
    KW_LOCAL::FreeTable();
    g_StepCounter = 0;
}

bool Room_LoadFromGameData() {
    // Loading twice would take the code slots written into the records for code indexes.
    if (KW_LOCAL::g_RoomTableLoaded) return true;
    struct Found {
        bool seen = false;
        bool ok = true;
    } found;
    Chunk_Walk(
        g_GameData.view,
        [](const DataFileView& view, const uint8_t* tag, const DataChunk& chunk, void* context) {
            auto* f = static_cast<Found*>(context);
            // Answering true continues the walk and false ends it, so the first ROOM chunk with
            // content is the one loaded. An empty one counts as not seen.
            if (std::memcmp(tag, "ROOM", 4) != 0 || chunk.length == 0) return true;
            f->seen = true;
            f->ok = Room_Load(view, chunk);
            return false;
        },
        &found);
    // With no rooms to load, the order and the id counters still have to come from the header;
    // otherwise Room_Load has done this.
    if (!found.seen) RoomOrder_Load();
    return found.ok && !DataFile_HasError();
}
