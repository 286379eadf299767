// Rooms: the resource rooms of the ROOM chunk (and those scripts add or duplicate), the
// run-time copy built from one when it starts, its live tiles, and the room table with its
// names and the room order.
#pragma once
#include <cstdint>

#include "core/Instance.h"
#include "game/DataFileView.h"

class CCode;
class IBuffer;
class CPhysicsWorld;

constexpr int32_t ROOM_BACKGROUND_COUNT = 8;
constexpr int32_t ROOM_VIEW_COUNT = 8;
constexpr uint32_t ROOM_ENTRY_SIZE = 88;
constexpr uint32_t ROOM_ENTRY_SIZE_WITH_LAYERS = 92;
constexpr uint32_t ROOM_BACKGROUND_RECORD_SIZE = 40;
constexpr uint32_t ROOM_VIEW_RECORD_SIZE = 56;
constexpr uint32_t ROOM_INSTANCE_RECORD_SIZE = 36;
constexpr uint32_t ROOM_TILE_RECORD_SIZE = 48;

struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0, y = 0;
    bool tileX = true, tileY = true;
    float speedX = 0, speedY = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};

struct RoomView {
    bool visible = false;
    float viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 480;
    int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
    float angle = 0;
    int32_t borderX = 32, borderY = 32;
    int32_t speedX = -1, speedY = -1;
    int32_t object = -1;
    int32_t surface = -1;
};

struct RoomTile {
    float x, y;
    int32_t background;
    int32_t left, top, width, height;
    float depth;
    int32_t id;
    float scaleX, scaleY;
    int32_t blend;
    float alpha;
    bool visible;
};

// An instance record as stored (36 bytes). The creation-code field holds the code-table slot
// once the room is loaded.
struct RoomInstanceRecord {
    int32_t x, y;
    int32_t object;
    int32_t id;
    int32_t code;
    float scaleX, scaleY;
    uint32_t colour;
    float rotation;
};
static_assert(sizeof(RoomInstanceRecord) == ROOM_INSTANCE_RECORD_SIZE);

struct RoomTileRecord {
    int32_t x, y;
    int32_t background;
    int32_t left, top, width, height;
    int32_t depth;
    int32_t id;
    float scaleX, scaleY;
    uint32_t colour;
};
static_assert(sizeof(RoomTileRecord) == ROOM_TILE_RECORD_SIZE);

// A list of record references: into the loaded data for resource rooms, private copies for a
// room that owns its records.
struct RoomRecordList {
    int32_t count = 0;
    uint8_t** records = nullptr;
};

class CGameRoom {
public:
    CGameRoom();
    ~CGameRoom();
    CGameRoom(const CGameRoom&) = delete;
    CGameRoom& operator=(const CGameRoom&) = delete;

    void Clear();
    // Reads a room entry at the offset; false (with the load error pending) when any part of
    // it lies outside the file.
    bool LoadFromChunk(const DataFileView& view, uint32_t entry);
    void SetName(const char* name);
    void Assign(CGameRoom* source, bool create);

    CInstance* AddInstance(float x, float y, int32_t object);
    int32_t AddInstanceRecord(float x, float y, int32_t object);
    int32_t AddTileRecord(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, float x,
                          float y, float depth, float scaleX, float scaleY, uint32_t colour);
    void ClearTileRecords();

    void UpdateActivation();
    void DeleteInstance(CInstance* instance);
    void DeleteAllInstances();
    void DeleteAllDeactivated();

    // Live tiles.
    int32_t AddTile(const RoomTile& tile);
    void DeleteTile(int32_t index);
    int32_t FindTileIndex(int32_t id);
    int32_t FindTileAt(float depth, float x, float y);
    void HideTileLayer(float depth);
    void ShowTileLayer(float depth);
    void ShiftTileLayer(float depth, float dx, float dy);
    void SetTileLayerDepth(float depth, float newDepth);
    void DeleteTileLayer(float depth);
    void DeleteTileLayerRegion(float depth, float x, float y);
    void SortTiles();
    // Tiles in the live array (a resource room counts its tile records but has no live tiles).
    int32_t LiveTileCount() const { return m_pTiles ? m_TileCount : 0; }

    // The room's part of a saved game. A room with physics reports the fatal error and is
    // written all the same. Reading answers false when the buffer runs out or a count is
    // impossible (what was read before stays in the room).
    void Serialise(IBuffer* buffer);
    bool DeSerialise(IBuffer* buffer, bool enterInMaps);

    const RoomInstanceRecord* InstanceRecord(int32_t i) const;
    const RoomTileRecord* TileRecord(int32_t i) const;

    int32_t m_LastTileFound = -1;
    CGameRoom* m_pSelf;
    char* m_pCaption = nullptr;
    int32_t m_Speed = 30;
    int32_t m_Width = 640, m_Height = 480;
    bool m_Persistent = false;
    int32_t m_Colour = 0xC0C0C0;
    bool m_ShowColour = true;
    RoomBackground* m_pBackgrounds[ROOM_BACKGROUND_COUNT];
    bool m_ViewsEnabled = false;
    bool m_ClearWithWindowColour = false;
    bool m_ClearDisplayBuffer = false;
    RoomView* m_pViews[ROOM_VIEW_COUNT];
    char* m_pCreationCodeText = nullptr;
    CCode* m_pCreationCode = nullptr;
    bool m_OwnsCreationCode = false;
    bool m_Physics = false;
    int32_t m_GravityX = 0, m_GravityY = 0;
    float m_PixelsToMetres = 0;
    InstanceList m_Active;
    InstanceList m_Deactivated;
    int32_t* m_pCreatedIds = nullptr;
    int32_t m_CreatedCount = 0;
    // The entry and its base (the loaded data); null for a room without one.
    const uint8_t* m_pEntry = nullptr;
    const uint8_t* m_pBase = nullptr;
    CPhysicsWorld* m_pPhysicsWorld = nullptr;
    int32_t m_TileCount = 0, m_TileCapacity = 0;
    RoomTile* m_pTiles = nullptr;
    RoomRecordList m_TileRecords;
    RoomRecordList m_InstanceRecords;
    char* m_pName = nullptr;
    bool m_OwnsRecords = false;
    // The stored layers, kept by the layer code.
    void* m_pStoredLayers = nullptr;

private:
    void FreeOwnedRecords();
    // Turns shared record lists into private copies before they change.
    void MakeRecordsPrivate();
    void RemoveTilesWhere(bool (*match)(const RoomTile&, float, float, float), float depth, float x, float y);
};

// The room table.
void Room_Init();
bool Room_Load(const DataFileView& view, const DataChunk& chunk);
bool Room_Prepare();
// Takes the room order from the game header.
void RoomOrder_Load();
void Room_SetLastInstanceId(int32_t id);
void Room_SetLastTileId(int32_t id);
// The next instance id (the counter advanced). At the largest 32-bit id there is none: a fatal
// run-time error is reported and the answer is -1, which the callers take as "no instance".
int32_t Room_NextInstanceId();
int32_t Room_NextTileId();
int32_t Room_LastInstanceId();
int32_t Room_LastTileId();
int32_t Room_Count();
bool Room_Exists(int32_t index);
CGameRoom* Room_Data(int32_t index);
const char* Room_GetName(int32_t index);
int32_t Room_Find(const char* name);
int32_t Room_Add();
int32_t Room_Duplicate(int32_t index);
bool Room_Assign(int32_t target, int32_t source);
int32_t Room_OrderCount();
int32_t Room_OrderEntry(int32_t position);
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Previous(int32_t index);
int32_t Room_Next(int32_t index);
void Room_Shutdown();

void Room_DeleteDestroyedInstances(CGameRoom* room);
void Room_ScrollBackgrounds(CGameRoom* room);

// Finds the ROOM chunk in the loaded data file and loads it (when the chunk walk did not).
bool Room_LoadFromGameData();
