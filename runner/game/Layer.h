// Room layers: the stored layers a room entry carries (background, instance and tile layers,
// each with an id and a depth), and the live layers built from them while a room runs. Every
// instance of the running room is attached to the live layer its layer id names. Live layers,
// their elements and their tiles come from pools that are never returned to the heap.
#pragma once
#include <cstdint>

#include "game/DataFileView.h"
#include "game/Room.h"

class CInstance;
class CGameRoom;

enum LayerType : int32_t {
    LAYER_TYPE_BACKGROUND = 1,
    LAYER_TYPE_INSTANCES = 2,
    LAYER_TYPE_TILES = 3,
};

enum LayerElementKind : int32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_TILES = 3,
};

// --- stored layers ----------------------------------------------------------------------------

// A tile list of a stored layer: references to 48-byte tile records, either into the loaded
// data or private copies (owned).
struct RoomLayerTileList {
    int32_t count = 0;
    uint8_t** records = nullptr;
    bool owned = false;
};

struct RoomLayerElement {
    int32_t kind = 0;
    RoomLayerElement* next = nullptr;
    RoomLayerElement* previous = nullptr;
    RoomBackground* background = nullptr;  // kind 1
    int32_t instanceId = -1;               // kind 2
    RoomLayerTileList* tiles = nullptr;    // kind 3
};

struct RoomLayer {
    int32_t id = 0;
    int32_t type = 0;
    int32_t depth = 0;  // (d + 1) * 100
    RoomLayerElement* first = nullptr;
    RoomLayerElement* last = nullptr;
    int32_t count = 0;
    RoomLayer* next = nullptr;
    RoomLayer* previous = nullptr;
};

// The stored layers of a room (kept in CGameRoom::m_pStoredLayers).
struct RoomLayerList {
    RoomLayer* first = nullptr;
    RoomLayer* last = nullptr;
    int32_t count = 0;
};

// Appends one stored layer per record of the list (count, offsets) at the offset. False when
// any part of the list or a record lies outside the file (the layers read so far stay).
bool Layer_LoadStored(CGameRoom* room, const DataFileView& view, uint32_t listOffset);
void Layer_CopyStored(CGameRoom* target, const CGameRoom* source);
void Layer_FreeStored(CGameRoom* room);
// The id of the first stored instance layer that lists the id, -1 when none.
int32_t Layer_OfInstance(const CGameRoom* room, int32_t instanceId);
// The room's stored layers; null when it has none.
const RoomLayerList* Layer_StoredList(const CGameRoom* room);

// --- live layers ------------------------------------------------------------------------------

struct CLayerElement {
    int32_t kind = 0;
    CLayerElement* next = nullptr;
    CLayerElement* previous = nullptr;
    // kind 1
    RoomBackground* background = nullptr;
    // kind 2
    int32_t instanceId = -1;
    CInstance* instance = nullptr;
    // kind 3
    RoomLayerTileList* tileList = nullptr;
    int32_t tileCount = 0;
    int32_t tileCapacity = 0;
    RoomTile* tiles = nullptr;
    int32_t tileStart = 0;  // index of the block in the tile store
};

class CLayer {
public:
    int32_t m_ID = -1;
    int32_t m_Depth = 0;
    CLayerElement* m_pFirst = nullptr;
    CLayerElement* m_pLast = nullptr;
    int32_t m_Count = 0;
    int32_t m_DeleteElements = 1;
    CLayer* m_pNext = nullptr;
    CLayer* m_pPrevious = nullptr;
};

// Room start: live layers for the room's stored layers, then every instance attached.
void Layer_BuildRoomLayers(CGameRoom* room);
// Room end: every element and layer back to its pool.
void Layer_FreeAll();
void Layer_AddInstance(CInstance* instance);
void Layer_RemoveInstance(CInstance* instance);

// The live layer list, ordered by depth (smallest first).
CLayer* Layer_First();
int32_t Layer_Count();
CLayer* Layer_Find(int32_t id);
// The tile store's capacity and count (it only grows).
int32_t Layer_TileStoreCapacity();
int32_t Layer_TileStoreCount();

// Installs the layer code as the spine's layer seam.
void Layer_InstallHooks();
