// The room record: defaults, loading from a ROOM entry, copying, instances and live tiles.
#include "game/Room.h"

#include <cfloat>
#include <cstring>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/GlobalTables.h"
#include "core/MemoryManager.h"
#include "core/ObjectDef.h"
#include "core/WholeNumber.h"
#include "game/DataFile.h"
#include "game/GameHeader.h"
#include "game/GameStart.h"
#include "game/SubsystemHooks.h"

namespace {
namespace KW_LOCAL {

char* CopyText(const char* text) { return text ? String_Duplicate(text) : nullptr; }

// Takes the pointer by reference and leaves it null, so a second call on the same field does
// nothing. The destructor relies on this: it frees the caption and then runs Clear, which frees it
// again.
void FreeText(char*& text) {
    if (text) MEM_FREE(text);
    text = nullptr;
}

// The pointer array belongs to the list in either case and is freed here. The records it points at
// are freed only when ownsRecords is true; otherwise they lie in the data file's memory or in
// another room.
void FreeList(RoomRecordList& list, bool ownsRecords) {
    if (list.records) {
        if (ownsRecords)
            for (int32_t i = 0; i < list.count; ++i)
                if (list.records[i]) MEM_FREE(list.records[i]);
        MEM_FREE(list.records);
    }
    list = RoomRecordList{};
}

// Reads a list (u32 count, then count u32 offsets) whose records each have recordSize bytes;
// answers the record offsets. False when the list or any record lies outside the file.
bool ReadRecordList(const DataFileView& view, uint32_t listOffset, uint32_t recordSize, uint32_t* count,
                    uint32_t** records) {
    *count = 0;
    *records = nullptr;
    uint32_t n = 0;
    if (!view.ReadU32(listOffset, &n)) return false;
    // The sums are done in 64 bits, so a huge count cannot wrap around and pass the check. With a
    // list at 1000 and a count of 3, the offsets are read from 1004, 1008 and 1012.
    if (!view.Has(static_cast<uint64_t>(listOffset) + 4, static_cast<uint64_t>(n) * 4)) return false;
    // An empty list is a success with no array, so callers test records for null before freeing
    // it.
    if (n == 0) return true;
    auto* offsets = static_cast<uint32_t*>(MEM_ALLOC(sizeof(uint32_t) * n));
    for (uint32_t i = 0; i < n; ++i) {
        offsets[i] = view.U32(static_cast<uint64_t>(listOffset) + 4 + 4ull * i);
        // One bad offset rejects the whole list. The array is freed here, and the outputs still
        // hold 0 and null, so the caller has nothing to release after a failure.
        if (offsets[i] == 0 || !view.Has(offsets[i], recordSize)) {
            MEM_FREE(offsets);
            return false;
        }
    }
    *count = n;
    *records = offsets;
    return true;
}

uint8_t* CopyRecord(const uint8_t* record, size_t size) {
    auto* copy = static_cast<uint8_t*>(MEM_ALLOC(size));
    std::memcpy(copy, record, size);
    return copy;
}

// Overwrites the target's count and array without freeing them, so the target must be empty or its
// old list held elsewhere, as MakeRecordsPrivate does. An empty source gives a null array.
void CopyOwnedList(RoomRecordList& target, const RoomRecordList& source, size_t recordSize) {
    target.count = source.count;
    target.records = source.count > 0 ? static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * source.count)) : nullptr;
    for (int32_t i = 0; i < source.count; ++i) target.records[i] = CopyRecord(source.records[i], recordSize);
}

// Appends one private record; the list must own its records.
void AppendOwned(RoomRecordList& list, const void* record, size_t size) {
    list.records = static_cast<uint8_t**>(MEM_REALLOC(list.records, sizeof(uint8_t*) * (list.count + 1)));
    list.records[list.count] = CopyRecord(static_cast<const uint8_t*>(record), size);
    ++list.count;
}

// The top byte of a colour is its alpha: 0x80FFFFFF gives 128 / 255, about 0.502, and 0xFFFFFFFF
// gives 1.
float AlphaOf(uint32_t colour) { return static_cast<float>(colour >> 24) / 255.0f; }

}  // namespace KW_LOCAL
}  // namespace

// --- the record ----------------------------------------------------------------------------------

CGameRoom::CGameRoom() : m_pSelf(this) {
    // The background and view slots must exist before Clear runs, because Clear writes the
    // defaults through these pointers.
    for (auto& b : m_pBackgrounds) b = new RoomBackground;
    for (auto& v : m_pViews) v = new RoomView;
    Clear();
}

CGameRoom::~CGameRoom() {
    using namespace KW_LOCAL;
    // Clear touches neither the physics world, the creation code object nor the name, so the
    // destructor releases these itself.
    if (m_pPhysicsWorld) Hooks_Physics().DestroyWorld(m_pPhysicsWorld);
    m_pPhysicsWorld = nullptr;
    FreeOwnedRecords();
    FreeText(m_pCaption);
    FreeText(m_pCreationCodeText);
    if (m_OwnsCreationCode) delete m_pCreationCode;
    m_pCreationCode = nullptr;
    Clear();
    FreeText(m_pName);
    // The slots are deleted last, since the Clear above still writes to them.
    for (auto& b : m_pBackgrounds) delete b;
    for (auto& v : m_pViews) delete v;
}

// Frees both pointer arrays in either case, but the records and the entry only when the room owns
// them. The ownership flag is left as it is, so a room that has gone private stays private through
// Clear and Assign.
void CGameRoom::FreeOwnedRecords() {
    KW_LOCAL::FreeList(m_InstanceRecords, m_OwnsRecords);
    KW_LOCAL::FreeList(m_TileRecords, m_OwnsRecords);
    if (m_OwnsRecords && m_pEntry) MEM_FREE(const_cast<uint8_t*>(m_pEntry));
    if (m_OwnsRecords) m_pEntry = nullptr;
}

// Puts the room back to its defaults and deletes its instances, live tiles and record lists. The
// name, the creation code object, the physics world and the ownership flag are kept, so callers
// that replace those must deal with them separately.
void CGameRoom::Clear() {
    KW_LOCAL::FreeText(m_pCaption);
    m_Width = 640;
    m_Height = 480;
    m_Speed = 30;
    m_Persistent = false;
    m_Colour = 0xC0C0C0;
    m_ShowColour = true;
    KW_LOCAL::FreeText(m_pCreationCodeText);
    for (auto* b : m_pBackgrounds) *b = RoomBackground{};
    m_ViewsEnabled = m_ClearWithWindowColour = m_ClearDisplayBuffer = false;
    for (auto* v : m_pViews) *v = RoomView{};
    m_Physics = false;
    // The instances go before the stored layers are freed further down, because deleting each one
    // still calls the layer hook's RemoveInstance.
    DeleteAllInstances();
    DeleteAllDeactivated();
    if (m_pCreatedIds) MEM_FREE(m_pCreatedIds);
    m_pCreatedIds = nullptr;
    m_CreatedCount = 0;
    if (m_pTiles) MEM_FREE(m_pTiles);
    m_pTiles = nullptr;
    m_TileCount = m_TileCapacity = 0;
    // This has to come before m_pEntry is set to null: a private entry is freed through that
    // pointer. The assignment after it then drops a shared entry as well.
    FreeOwnedRecords();
    m_pEntry = nullptr;
    m_pBase = nullptr;
    Hooks_Layers().FreeStoredLayers(this);
    m_pStoredLayers = nullptr;
    // The remembered tile index refers to the array just freed, so it is forgotten too.
    m_LastTileFound = -1;
}

void CGameRoom::SetName(const char* name) {
    KW_LOCAL::FreeText(m_pName);
    m_pName = KW_LOCAL::CopyText(name);
}

// An index outside the list gives null. The result points straight into the record memory, shared
// or private, and is valid only while that record is kept.
const RoomInstanceRecord* CGameRoom::InstanceRecord(int32_t i) const {
    if (i < 0 || i >= m_InstanceRecords.count) return nullptr;
    return reinterpret_cast<const RoomInstanceRecord*>(m_InstanceRecords.records[i]);
}

const RoomTileRecord* CGameRoom::TileRecord(int32_t i) const {
    if (i < 0 || i >= m_TileRecords.count) return nullptr;
    return reinterpret_cast<const RoomTileRecord*>(m_TileRecords.records[i]);
}

// Clears the room and fills it from the entry at this offset, checking each range before reading
// the list behind it. The entry, instance records and tile records are not copied but pointed at
// inside the view, so that memory must outlive their use. No live instances or tiles are made
// here; Assign with create does that. A failure returns at once and leaves the fields read so far
// in place.
bool CGameRoom::LoadFromChunk(const DataFileView& view, uint32_t entry) {
    using namespace KW_LOCAL;
    Clear();
    if (!view.Has(entry, ROOM_ENTRY_SIZE)) return DataFile_Fail("a room entry at %u lies outside the file", entry);
    // The version is a signed 16-bit little-endian number at bytes 38 and 39. From version 2 on
    // the entry is longer, so the larger size must be checked before the layer offset at byte 88
    // is read.
    const int16_t recordVersion = static_cast<int16_t>(view.base[entry + 38] | (view.base[entry + 39] << 8));
    if (recordVersion >= 2 && !view.Has(entry, ROOM_ENTRY_SIZE_WITH_LAYERS))
        return DataFile_Fail("a room entry at %u lies outside the file", entry);
    m_pEntry = view.base + entry;
    m_pBase = view.base;

    const uint32_t nameRef = view.U32(entry);
    const uint32_t captionRef = view.U32(entry + 4);
    const char* name = nameRef ? view.Text(nameRef) : nullptr;
    const char* caption = captionRef ? view.Text(captionRef) : nullptr;
    // A reference of 0 means there is no text and is accepted as null. A reference other than 0
    // that yields no text fails the load.
    if ((nameRef && !name) || (captionRef && !caption))
        return DataFile_Fail("the name or caption of the room at %u lies outside the file", entry);
    SetName(name);
    m_pCaption = CopyText(caption);
    m_Width = view.I32(entry + 8);
    m_Height = view.I32(entry + 12);
    m_Speed = view.I32(entry + 16);
    m_Persistent = view.I32(entry + 20) != 0;
    m_Colour = view.I32(entry + 24);
    m_ShowColour = view.I32(entry + 28) != 0;

    const int32_t codeIndex = view.I32(entry + 32);
    if (g_GameData.codePresent || g_CodeIsCompiled) {
        m_pCreationCodeText = String_Duplicate("");
        // An index of -1 means the room has no creation code. The object made here belongs to this
        // room, while rooms filled by Assign only borrow it.
        if (codeIndex != -1) {
            m_pCreationCode = new CCode(codeIndex, false);
            m_OwnsCreationCode = true;
        }
    }
    const uint16_t flags = static_cast<uint16_t>(view.base[entry + 36] | (view.base[entry + 37] << 8));
    m_ViewsEnabled = flags & 1;
    m_ClearWithWindowColour = flags & 2;
    // Bit 2 is stored inverted: when set, it turns the clearing off. Flags of 5 enable the views,
    // leave the window colour off and do not clear the display buffer.
    m_ClearDisplayBuffer = !(flags & 4);

    if (g_GameHeader.formatVersion >= 6) {
        m_Physics = view.I32(entry + 56) != 0;
        // Any four bytes may stand there: NaN gives 0, and beyond the range its nearer end.
        m_GravityX = WholeNumber(view.F32(entry + 76));
        m_GravityY = WholeNumber(view.F32(entry + 80));
        m_PixelsToMetres = view.F32(entry + 84);
        // The world takes the gravity as the room keeps it, truncated to integers.
        if (m_Physics)
            m_pPhysicsWorld = Hooks_Physics().CreateWorld(m_PixelsToMetres, m_Speed, static_cast<float>(m_GravityX),
                                                          static_cast<float>(m_GravityY));
    }

    uint32_t count = 0;
    uint32_t* records = nullptr;
    if (!ReadRecordList(view, view.U32(entry + 40), ROOM_BACKGROUND_RECORD_SIZE, &count, &records))
        return DataFile_Fail("the backgrounds of room %s lie outside the file", m_pName ? m_pName : "");
    // A room has eight backgrounds; records past the eighth are not used.
    for (uint32_t i = 0; i < count && i < ROOM_BACKGROUND_COUNT; ++i) {
        const uint32_t r = records[i];
        RoomBackground& b = *m_pBackgrounds[i];
        b.visible = view.I32(r) != 0;
        b.foreground = view.I32(r + 4) != 0;
        b.index = view.I32(r + 8);
        b.x = static_cast<float>(view.I32(r + 12));
        b.y = static_cast<float>(view.I32(r + 16));
        b.tileX = view.I32(r + 20) != 0;
        b.tileY = view.I32(r + 24) != 0;
        b.speedX = static_cast<float>(view.I32(r + 28));
        b.speedY = static_cast<float>(view.I32(r + 32));
        b.blend = 0xFFFFFF;
        b.alpha = 1.0f;
        int32_t w = 0, h = 0;
        // When the stretch word is set, the background is scaled to fill the room: a 320 by 240
        // image in a 640 by 480 room gets scales of 2 and 2. Without a usable size the scales stay
        // as Clear left them, which also avoids dividing by zero.
        if (view.I32(r + 36) != 0 && Hooks_Sprites().BackgroundSize(b.index, &w, &h) && w > 0 && h > 0) {
            b.scaleX = static_cast<float>(m_Width) / static_cast<float>(w);
            b.scaleY = static_cast<float>(m_Height) / static_cast<float>(h);
        }
    }
    if (records) MEM_FREE(records);

    if (!ReadRecordList(view, view.U32(entry + 44), ROOM_VIEW_RECORD_SIZE, &count, &records))
        return DataFile_Fail("the views of room %s lie outside the file", m_pName ? m_pName : "");
    // As with the backgrounds, records beyond the fixed number of slots are ignored, and slots
    // without a record keep the defaults from Clear.
    for (uint32_t i = 0; i < count && i < ROOM_VIEW_COUNT; ++i) {
        const uint32_t r = records[i];
        RoomView& v = *m_pViews[i];
        v.visible = view.I32(r) != 0;
        v.viewX = static_cast<float>(view.I32(r + 4));
        v.viewY = static_cast<float>(view.I32(r + 8));
        v.viewWidth = static_cast<float>(view.I32(r + 12));
        v.viewHeight = static_cast<float>(view.I32(r + 16));
        v.portX = view.I32(r + 20);
        v.portY = view.I32(r + 24);
        v.portWidth = view.I32(r + 28);
        v.portHeight = view.I32(r + 32);
        v.borderX = view.I32(r + 36);
        v.borderY = view.I32(r + 40);
        v.speedX = view.I32(r + 44);
        v.speedY = view.I32(r + 48);
        v.object = view.I32(r + 52);
    }
    if (records) MEM_FREE(records);

    if (!ReadRecordList(view, view.U32(entry + 48), ROOM_INSTANCE_RECORD_SIZE, &count, &records))
        return DataFile_Fail("the instances of room %s lie outside the file", m_pName ? m_pName : "");
    // An instance made with a negative id could never be found by it, nor taken out of the id
    // map when deleted.
    for (uint32_t i = 0; i < count; ++i) {
        // All ids are checked before the loop below starts changing the records, so a bad id fails
        // the load with the instance records unmodified. A record with a negative object passes,
        // since Assign skips it and makes no instance from it.
        const int32_t object = view.I32(records[i] + 8), id = view.I32(records[i] + 12);
        if (object >= 0 && id < 0) {
            MEM_FREE(records);
            return DataFile_Fail("instance %u of room %s has the id %d; instance ids are never negative", i,
                                 m_pName ? m_pName : "", id);
        }
    }
    if (count == 0) {
        view.PutU32(entry + 48, 0);
    } else {
        m_InstanceRecords.count = static_cast<int32_t>(count);
        m_InstanceRecords.records = static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * count));
        for (uint32_t i = 0; i < count; ++i) {
            m_InstanceRecords.records[i] = view.base + records[i];
            const int32_t code = view.I32(records[i] + 16);
            // The code number in the record is overwritten, in the file's memory, with the index
            // that Code_Add returns. Assign later passes that same field to Code_GetByIndex, so
            // the two must stay in step.
            view.PutU32(records[i] + 16, static_cast<uint32_t>(Code_Add(code, false)));
        }
    }
    if (records) MEM_FREE(records);

    if (!ReadRecordList(view, view.U32(entry + 52), ROOM_TILE_RECORD_SIZE, &count, &records))
        return DataFile_Fail("the tiles of room %s lie outside the file", m_pName ? m_pName : "");
    // This is the number of tile records, while m_pTiles is still null. The count therefore does
    // not by itself say that live tiles exist, and AddTile resets it when there is no array.
    m_TileCount = static_cast<int32_t>(count);
    if (count > 0) {
        m_TileRecords.count = static_cast<int32_t>(count);
        m_TileRecords.records = static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * count));
        for (uint32_t i = 0; i < count; ++i) m_TileRecords.records[i] = view.base + records[i];
    }
    if (records) MEM_FREE(records);

    if (recordVersion >= 2) {
        // An offset of 0 means the entry has no layers and is not an error.
        const uint32_t layers = view.U32(entry + 88);
        if (layers != 0 && !Hooks_Layers().LoadStoredLayers(this, view, layers))
            return DataFile_Fail("the layers of room %s are damaged", m_pName ? m_pName : "");
    }
    return true;
}

// Makes this room a copy of the source. With create set, live instances and tiles are built from
// the records; without it, a room sharing its records copies the source's live tiles instead. In
// both cases the source's live instances are copied at the end. The name is not copied, and
// whether the records are shared or duplicated depends on this room's own ownership flag, which
// Clear has kept.
void CGameRoom::Assign(CGameRoom* source, bool create) {
    using namespace KW_LOCAL;
    Clear();
    if (!source || source == this) return;
    m_pCaption = CopyText(source->m_pCaption);
    m_Width = source->m_Width;
    m_Height = source->m_Height;
    m_Speed = source->m_Speed;
    m_Persistent = source->m_Persistent;
    m_Colour = source->m_Colour;
    m_ShowColour = source->m_ShowColour;
    m_pCreationCodeText = CopyText(source->m_pCreationCodeText);
    // Clear leaves the creation code alone, so an owned one is deleted here before the pointer is
    // replaced. The source's object is then borrowed, not copied, and must stay alive while this
    // room uses it.
    if (m_OwnsCreationCode) delete m_pCreationCode;
    m_pCreationCode = source->m_pCreationCode;
    m_OwnsCreationCode = false;
    m_Physics = source->m_Physics;
    m_GravityX = source->m_GravityX;
    m_GravityY = source->m_GravityY;
    m_PixelsToMetres = source->m_PixelsToMetres;
    for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i) *m_pBackgrounds[i] = *source->m_pBackgrounds[i];
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) *m_pViews[i] = *source->m_pViews[i];
    m_ViewsEnabled = source->m_ViewsEnabled;
    m_ClearWithWindowColour = source->m_ClearWithWindowColour;
    m_ClearDisplayBuffer = source->m_ClearDisplayBuffer;

    // The old world also survives Clear and is destroyed before the new one is stored. The copy
    // gets a world of its own, so each room can destroy its world separately.
    if (m_pPhysicsWorld) Hooks_Physics().DestroyWorld(m_pPhysicsWorld);
    m_pPhysicsWorld = source->m_pPhysicsWorld ? Hooks_Physics().CopyWorld(source->m_pPhysicsWorld) : nullptr;

    if (!m_OwnsRecords) {
        // The records stay where the source keeps them.
        m_pEntry = source->m_pEntry;
        m_pBase = source->m_pBase;
        m_InstanceRecords.count = source->m_InstanceRecords.count;
        // Only the array of pointers is duplicated; each room frees its own array in FreeList. The
        // records themselves stay with their owner and must remain there while this room points at
        // them.
        if (source->m_InstanceRecords.count > 0) {
            m_InstanceRecords.records =
                static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * source->m_InstanceRecords.count));
            std::memcpy(m_InstanceRecords.records, source->m_InstanceRecords.records,
                        sizeof(uint8_t*) * source->m_InstanceRecords.count);
        }
        m_TileRecords.count = source->m_TileRecords.count;
        if (source->m_TileRecords.count > 0) {
            m_TileRecords.records = static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * source->m_TileRecords.count));
            std::memcpy(m_TileRecords.records, source->m_TileRecords.records,
                        sizeof(uint8_t*) * source->m_TileRecords.count);
        }
    } else {
        // A fresh entry of our own (the speed taken from the source's) with private records.
        auto* entry = static_cast<uint8_t*>(MEM_ALLOC(ROOM_ENTRY_SIZE_WITH_LAYERS));
        if (source->m_pEntry) std::memcpy(entry + 16, source->m_pEntry + 16, 4);
        m_pEntry = entry;
        m_pBase = nullptr;
        CopyOwnedList(m_InstanceRecords, source->m_InstanceRecords, ROOM_INSTANCE_RECORD_SIZE);
        CopyOwnedList(m_TileRecords, source->m_TileRecords, ROOM_TILE_RECORD_SIZE);
        // Counts records again, not live tiles: m_pTiles is null at this point and stays so unless
        // create is set.
        m_TileCount = m_TileRecords.count;
    }
    Hooks_Layers().CopyStoredLayers(this, source);

    if (create && source->m_pEntry) {
        for (int32_t i = 0; i < m_InstanceRecords.count; ++i) {
            const RoomInstanceRecord* r = InstanceRecord(i);
            if (r->object < 0) continue;
            // The instance takes the id stored in its record, not a new one, so ids given in the
            // room data remain valid in the running room.
            auto* instance = new CInstance(static_cast<float>(r->x), static_cast<float>(r->y), r->id, r->object, true);
            instance->m_pCreationCode = Code_GetByIndex(r->code);
            instance->SetImageXScale(r->scaleX);
            instance->SetImageYScale(r->scaleY);
            instance->SetImageAngle(r->rotation);
            instance->m_ImageBlend = r->colour & 0xFFFFFF;
            instance->m_ImageAlpha = AlphaOf(r->colour);
            // The fixtures are made after the scales and the angle are set, so the hook sees the
            // instance's final values.
            if (g_InstanceHooks.createFixtures && instance->m_pObject && instance->m_pObject->m_UsesPhysics)
                g_InstanceHooks.createFixtures(instance, this);
            instance->m_LayerID = Hooks_Layers().InstanceLayerId(this, r->id);
            InstanceList_InsertByDepth(&m_Active, instance);
            InstanceMap_Insert(instance->m_ID, instance);
            // The ids are kept in the order of the records, whereas the active list is ordered by
            // depth. The array grows by one for each instance made.
            m_pCreatedIds = static_cast<int32_t*>(MEM_REALLOC(m_pCreatedIds, sizeof(int32_t) * (m_CreatedCount + 1)));
            m_pCreatedIds[m_CreatedCount++] = instance->m_ID;
        }
        // The count restarts at 0 and rises as the records are converted. The array is sized for
        // every record beforehand, so it never grows in this loop.
        m_TileCount = 0;
        m_TileCapacity = m_TileRecords.count;
        m_pTiles = m_TileCapacity > 0 ? static_cast<RoomTile*>(MEM_ALLOC(sizeof(RoomTile) * m_TileCapacity)) : nullptr;
        for (int32_t i = 0; i < m_TileRecords.count; ++i) {
            const RoomTileRecord* r = TileRecord(i);
            RoomTile& t = m_pTiles[m_TileCount++];
            t.x = static_cast<float>(r->x);
            t.y = static_cast<float>(r->y);
            t.background = r->background;
            t.left = r->left;
            t.top = r->top;
            t.width = r->width;
            t.height = r->height;
            t.depth = static_cast<float>(r->depth);
            t.id = r->id;
            t.scaleX = r->scaleX;
            t.scaleY = r->scaleY;
            // The record packs both values in one word: 0x80FF0000 becomes a blend of 0xFF0000 and
            // an alpha of about 0.502.
            t.blend = static_cast<int32_t>(r->colour & 0xFFFFFF);
            t.alpha = AlphaOf(r->colour);
            t.visible = true;
        }
    } else if (!create && !m_OwnsRecords) {
        // A room that shares its records takes the source's live tiles as they are.
        m_TileCount = source->LiveTileCount();
        m_TileCapacity = m_TileCount;
        if (m_TileCount > 0) {
            m_pTiles = static_cast<RoomTile*>(MEM_ALLOC(sizeof(RoomTile) * m_TileCount));
            std::memcpy(m_pTiles, source->m_pTiles, sizeof(RoomTile) * m_TileCount);
        }
    }

    // The copies keep the ids of the originals and are entered in the instance map under them.
    // With create set, they join the instances just made from the records.
    for (CInstance* s = source->m_Active.first; s; s = s->m_pNext) {
        auto* copy = new CInstance(s->m_X, s->m_Y, s->m_ID, s->m_ObjectIndex, false);
        copy->CopyFrom(s, true);
        InstanceList_InsertByDepth(&m_Active, copy);
        InstanceMap_Insert(copy->m_ID, copy);
    }
    for (CInstance* s = source->m_Deactivated.first; s; s = s->m_pNext) {
        auto* copy = new CInstance(s->m_X, s->m_Y, s->m_ID, s->m_ObjectIndex, false);
        copy->CopyFrom(s, false);
        // Deactivated copies are simply appended, because only the active list is kept in depth
        // order.
        InstanceList_Append(&m_Deactivated, copy);
        InstanceMap_Insert(copy->m_ID, copy);
    }
}

// --- instances -----------------------------------------------------------------------------------

CInstance* CGameRoom::AddInstance(float x, float y, int32_t object) {
    const int32_t id = Room_NextInstanceId();
    if (id < 0) return nullptr;
    auto* instance = new CInstance(x, y, id, object, true);
    if (g_InstanceHooks.createFixtures && instance->m_pObject && instance->m_pObject->m_UsesPhysics)
        g_InstanceHooks.createFixtures(instance, this);
    InstanceList_InsertByDepth(&m_Active, instance);
    InstanceMap_Insert(instance->m_ID, instance);
    Hooks_Layers().AddInstance(instance);
    return instance;
}

// Gives the room its own copies of the entry and the records before they are edited, so that a
// change does not reach the data file's memory or another room. Later calls return at once.
// Pointers obtained earlier from InstanceRecord or TileRecord still refer to the shared records,
// not to the new copies.
void CGameRoom::MakeRecordsPrivate() {
    using namespace KW_LOCAL;
    if (m_OwnsRecords) return;
    RoomRecordList shared = m_InstanceRecords;
    m_InstanceRecords = RoomRecordList{};
    CopyOwnedList(m_InstanceRecords, shared, ROOM_INSTANCE_RECORD_SIZE);
    // Passing false frees only the old pointer array; the shared records belong to someone else.
    FreeList(shared, false);
    RoomRecordList tiles = m_TileRecords;
    m_TileRecords = RoomRecordList{};
    CopyOwnedList(m_TileRecords, tiles, ROOM_TILE_RECORD_SIZE);
    FreeList(tiles, false);
    auto* entry = static_cast<uint8_t*>(MEM_ALLOC(ROOM_ENTRY_SIZE_WITH_LAYERS));
    // The speed goes to byte 16, the offset at which LoadFromChunk reads it. It is the only field
    // of the new entry written here.
    std::memcpy(entry + 16, &m_Speed, 4);
    m_pEntry = entry;
    m_pBase = nullptr;
    m_OwnsRecords = true;
}

// Adds to the room's stored contents and makes no live instance; one appears when another room is
// assigned from this one with create set. The id is fetched before the records go private, so a
// failure returns -1 and changes nothing.
int32_t CGameRoom::AddInstanceRecord(float x, float y, int32_t object) {
    const int32_t id = Room_NextInstanceId();
    if (id < 0) return -1;
    MakeRecordsPrivate();
    // Records hold whole coordinates, so fractions are cut towards zero: 10.9 becomes 10 and -10.9
    // becomes -10. The rest is neutral: code index -1, scales of 1, an opaque white colour and no
    // rotation.
    RoomInstanceRecord r{static_cast<int32_t>(x), static_cast<int32_t>(y), object, id, -1,
                         1.0f, 1.0f, 0xFFFFFFFFu, 0.0f};
    KW_LOCAL::AppendOwned(m_InstanceRecords, &r, sizeof r);
    return r.id;
}

int32_t CGameRoom::AddTileRecord(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                                 float x, float y, float depth, float scaleX, float scaleY, uint32_t colour) {
    // The list must own its records before AppendOwned runs, or FreeList could not tell the new
    // heap record from those it must leave alone.
    MakeRecordsPrivate();
    RoomTileRecord r{static_cast<int32_t>(x), static_cast<int32_t>(y), background, left, top, width, height,
                     static_cast<int32_t>(depth), Room_NextTileId(), scaleX, scaleY, colour};
    KW_LOCAL::AppendOwned(m_TileRecords, &r, sizeof r);
    return r.id;
}

// The records have just been made private, so freeing them with true is correct. Live tiles in
// m_pTiles are not touched.
void CGameRoom::ClearTileRecords() {
    MakeRecordsPrivate();
    KW_LOCAL::FreeList(m_TileRecords, true);
}

// Moves instances between the two lists so that each lies where its m_Deactivated flag says.
// Changing the flag alone moves nothing until this runs. An instance reactivated by the first loop
// has its flag clear, so the second loop leaves it in place.
void CGameRoom::UpdateActivation() {
    for (CInstance* i = m_Deactivated.first; i;) {
        // The next pointer is saved first, because moving the instance to the other list changes
        // its links.
        CInstance* next = i->m_pNext;
        if (!i->m_Deactivated) {
            InstanceList_Remove(&m_Deactivated, i);
            InstanceList_InsertByDepth(&m_Active, i);
            if (i->m_pObject) {
                i->m_pObject->RemoveInstance(i);
                i->m_pObject->AddInstance(i);
            }
        }
        i = next;
    }
    for (CInstance* i = m_Active.first; i;) {
        CInstance* next = i->m_pNext;
        if (i->m_Deactivated) {
            InstanceList_Remove(&m_Active, i);
            InstanceList_Append(&m_Deactivated, i);
            if (i->m_pObject) i->m_pObject->RemoveInstance(i);
        }
        i = next;
    }
}

// Takes the instance out of the layers, the id map and its list before freeing it, so none of them
// keeps a pointer to it. The flag chooses the list, so it must agree with the list the instance is
// really in.
void CGameRoom::DeleteInstance(CInstance* instance) {
    if (!instance) return;
    Hooks_Layers().RemoveInstance(instance);
    InstanceMap_DeleteInstance(instance);
    InstanceList_Remove(instance->m_Deactivated ? &m_Deactivated : &m_Active, instance);
    delete instance;
}

void CGameRoom::DeleteAllInstances() {
    // Always takes the current first instance, so the loop ends only because the instance is
    // removed from the list on each turn. Removal must come before the delete, since it still uses
    // the links.
    while (CInstance* i = m_Active.first) {
        Hooks_Layers().RemoveInstance(i);
        InstanceMap_DeleteInstance(i);
        InstanceList_Remove(&m_Active, i);
        delete i;
    }
}

void CGameRoom::DeleteAllDeactivated() {
    while (CInstance* i = m_Deactivated.first) {
        Hooks_Layers().RemoveInstance(i);
        InstanceMap_DeleteInstance(i);
        InstanceList_Remove(&m_Deactivated, i);
        delete i;
    }
}

// Handles only the active list; a marked instance among the deactivated ones is not looked at
// here.
void Room_DeleteDestroyedInstances(CGameRoom* room) {
    if (!room) return;
    // Most steps destroy nothing: finding that out reads the instances in the order of their
    // memory. The deletions themselves keep the order of the list.
    bool any = false;
    InstanceList_ForEachMember(
        &room->m_Active, [](const CInstance* i, const void* ahead) { Instance_Fetch(i, ahead, i->m_MarkedDestroyed); },
        [&](const CInstance* i) { any = any || i->m_MarkedDestroyed; });
    if (!any) return;
    auto fetch = [](const CInstance* i, const void* ahead) {
        Instance_Fetch(i, ahead, i->m_MarkedDestroyed);
        Instance_Fetch(i, ahead, i->m_pNext);
    };
    InstanceList_Walk(&room->m_Active, fetch, [&](CInstance* i) {
        if (i->m_MarkedDestroyed) {
            // The resort list is told first, while the instance still exists, so that it does not
            // keep a pointer to freed memory.
            g_ResortList.Remove(i);
            room->DeleteInstance(i);
        }
    });
}

// Adds one step's speed to each position, including backgrounds that are not visible. The position
// is not wrapped here and keeps growing or shrinking.
void Room_ScrollBackgrounds(CGameRoom* room) {
    if (!room) return;
    for (RoomBackground* b : room->m_pBackgrounds) {
        b->x += b->speedX;
        b->y += b->speedY;
    }
}

// --- live tiles ----------------------------------------------------------------------------------

int32_t CGameRoom::AddTile(const RoomTile& tile) {
    // Without an array the count may still be the number of tile records, as after LoadFromChunk.
    // Resetting it puts the first live tile at index 0.
    if (!m_pTiles) m_TileCount = 0;
    if (m_TileCount >= m_TileCapacity) {
        // Room is made for ten tiles at a time: with 10 of 10 slots used, the array grows to 20.
        // The block may move, so pointers to tiles do not survive this call.
        m_TileCapacity += 10;
        m_pTiles = static_cast<RoomTile*>(MEM_REALLOC(m_pTiles, sizeof(RoomTile) * m_TileCapacity));
    }
    RoomTile& t = m_pTiles[m_TileCount];
    t = tile;
    // The id in the passed tile is replaced by a new one. The return value is the array index,
    // which changes when tiles are deleted or sorted; the id does not.
    t.id = Room_NextTileId();
    m_LastTileFound = m_TileCount;
    return m_TileCount++;
}

void CGameRoom::DeleteTile(int32_t index) {
    if (index < 0 || index >= LiveTileCount()) return;
    // Closes the gap and keeps the order: deleting index 1 of 4 tiles moves two tiles down by one
    // place.
    std::memmove(&m_pTiles[index], &m_pTiles[index + 1], sizeof(RoomTile) * (m_TileCount - index - 1));
    --m_TileCount;
    // Deleting the last tile frees the array and zeroes the capacity, so the next AddTile starts
    // from nothing.
    if (m_TileCount == 0) {
        MEM_FREE(m_pTiles);
        m_pTiles = nullptr;
        m_TileCapacity = 0;
    }
    // Tiles after the deleted one have new indices, so the remembered index can no longer be
    // relied on.
    m_LastTileFound = -1;
}

int32_t CGameRoom::FindTileIndex(int32_t id) {
    // Repeated lookups of one tile skip the scan. The remembered index is used only if it is in
    // range and the tile there still has the wanted id. A failed search returns -1 and leaves the
    // remembered index alone.
    if (m_LastTileFound >= 0 && m_LastTileFound < LiveTileCount() && m_pTiles[m_LastTileFound].id == id)
        return m_LastTileFound;
    for (int32_t i = 0; i < LiveTileCount(); ++i) {
        if (m_pTiles[i].id == id) {
            m_LastTileFound = i;
            return i;
        }
    }
    return -1;
}

namespace {
namespace KW_LOCAL {

// The left and top edges belong to the tile, the right and bottom ones do not: at x 32, with width
// 16 and scale 2, it covers 32 up to but not including 64. Neighbouring tiles thus never both
// claim a shared edge. A zero or negative scale contains no point.
bool TileContains(const RoomTile& t, float x, float y) {
    return t.x <= x && x < t.x + static_cast<float>(t.width) * t.scaleX && t.y <= y &&
           y < t.y + static_cast<float>(t.height) * t.scaleY;
}

}  // namespace KW_LOCAL
}  // namespace

// Among the tiles at exactly this depth that contain the point, picks the one whose centre is
// nearest. For 32 by 32 tiles at (0, 0) and (16, 0), the point (20, 10) gives squared distances of
// 52 and 180, so the first wins. On a tie the lower index is kept, and -1 means no tile was hit.
int32_t CGameRoom::FindTileAt(float depth, float x, float y) {
    int32_t found = -1;
    float best = FLT_MAX;
    for (int32_t i = 0; i < LiveTileCount(); ++i) {
        const RoomTile& t = m_pTiles[i];
        if (t.depth != depth || !KW_LOCAL::TileContains(t, x, y)) continue;
        const float cx = t.x + static_cast<float>(t.width) * t.scaleX / 2.0f;
        const float cy = t.y + static_cast<float>(t.height) * t.scaleY / 2.0f;
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

// A tile layer is simply the set of live tiles with exactly this depth; there is no tolerance in
// the comparison. The tiles stay in the array and can still be found.
void CGameRoom::HideTileLayer(float depth) {
    for (int32_t i = 0; i < LiveTileCount(); ++i)
        if (m_pTiles[i].depth == depth) m_pTiles[i].visible = false;
}

// Shows every tile at this depth, including any that were hidden before the layer was.
void CGameRoom::ShowTileLayer(float depth) {
    for (int32_t i = 0; i < LiveTileCount(); ++i)
        if (m_pTiles[i].depth == depth) m_pTiles[i].visible = true;
}

void CGameRoom::ShiftTileLayer(float depth, float dx, float dy) {
    for (int32_t i = 0; i < LiveTileCount(); ++i) {
        if (m_pTiles[i].depth != depth) continue;
        m_pTiles[i].x += dx;
        m_pTiles[i].y += dy;
    }
}

// Tiles already at the new depth merge with the moved ones and cannot be told apart by depth
// afterwards. The array order is not updated here; SortTiles does that.
void CGameRoom::SetTileLayerDepth(float depth, float newDepth) {
    for (int32_t i = 0; i < LiveTileCount(); ++i)
        if (m_pTiles[i].depth == depth) m_pTiles[i].depth = newDepth;
}

void CGameRoom::RemoveTilesWhere(bool (*match)(const RoomTile&, float, float, float), float depth, float x, float y) {
    // Runs from the end because DeleteTile moves later tiles down: going forwards would skip the
    // tile that slides into the freed place. The tiles moved here have already been tested.
    for (int32_t i = LiveTileCount() - 1; i >= 0; --i)
        if (match(m_pTiles[i], depth, x, y)) DeleteTile(i);
}

void CGameRoom::DeleteTileLayer(float depth) {
    // The match is a plain function pointer, so the lambda cannot capture; the depth is passed
    // through as an argument, and the unused coordinates are 0.
    RemoveTilesWhere([](const RoomTile& t, float d, float, float) { return t.depth == d; }, depth, 0, 0);
}

// Deletes every tile of the layer that covers the point, not just the nearest one as FindTileAt
// would choose.
void CGameRoom::DeleteTileLayerRegion(float depth, float x, float y) {
    using namespace KW_LOCAL;
    RemoveTilesWhere([](const RoomTile& t, float d, float px, float py) { return t.depth == d && TileContains(t, px, py); },
                     depth, x, y);
}

// Orders the live tiles from the greatest depth to the smallest. Depths of 10, 30, 20 become 30,
// 10, 20 and then 30, 20, 10.
void CGameRoom::SortTiles() {
    bool ordered = true;
    for (int32_t i = 1; i < LiveTileCount() && ordered; ++i) ordered = m_pTiles[i - 1].depth >= m_pTiles[i].depth;
    // When nothing is out of order, no tile moves and the remembered index stays valid.
    if (ordered) return;
    for (int32_t i = 1; i < LiveTileCount(); ++i) {
        const RoomTile t = m_pTiles[i];
        int32_t j = i - 1;
        // The strict comparison stops at an equal depth, so tiles of the same depth keep their
        // relative order.
        while (j >= 0 && m_pTiles[j].depth < t.depth) {
            m_pTiles[j + 1] = m_pTiles[j];
            --j;
        }
        m_pTiles[j + 1] = t;
    }
    // The indices have changed, so FindTileIndex must search afresh.
    m_LastTileFound = -1;
}
