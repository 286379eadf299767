// The stored layers of a room: read from the room entry, copied with the room, freed with it.
#include <cstring>

#include "core/MemoryManager.h"
#include "game/Layer.h"
#include "game/SubsystemHooks.h"

namespace {
namespace KW_LOCAL {

// Each layer record starts with id, type and depth at offsets 0, 4 and 8; what follows from offset
// 12 depends on the type.
constexpr uint32_t LAYER_HEADER_SIZE = 12;
// Counts the whole record, header included: the last field, the colour, is at offset 52 and takes
// 4 bytes.
constexpr uint32_t LAYER_BACKGROUND_SIZE = 56;

// Answers null only when the room has no list and make is false.
RoomLayerList* ListOf(CGameRoom* room, bool make) {
    auto* list = static_cast<RoomLayerList*>(room->m_pStoredLayers);
    if (!list && make) {
        list = new RoomLayerList;
        room->m_pStoredLayers = list;
    }
    return list;
}

// Layers stay in the order they are appended, which decides the order of layers of equal depth
// when the live ones are built.
RoomLayer* AppendLayer(RoomLayerList* list, int32_t id, int32_t type, int32_t depth) {
    auto* layer = new RoomLayer;
    layer->id = id;
    layer->type = type;
    layer->depth = depth;
    layer->previous = list->last;
    if (list->last)
        list->last->next = layer;
    else
        list->first = layer;
    list->last = layer;
    ++list->count;
    return layer;
}

RoomLayerElement* AppendElement(RoomLayer* layer, int32_t kind) {
    auto* e = new RoomLayerElement;
    e->kind = kind;
    e->previous = layer->last;
    if (layer->last)
        layer->last->next = e;
    else
        layer->first = e;
    layer->last = e;
    ++layer->count;
    return e;
}

// Owned records are separate allocations and are freed one by one. Otherwise they point into the
// loaded data, and only the array of pointers belongs to the list. The array is null for a copied
// list with no tiles.
void FreeTileList(RoomLayerTileList* list) {
    if (!list) return;
    if (list->owned)
        for (int32_t i = 0; i < list->count; ++i) MEM_FREE(list->records[i]);
    if (list->records) MEM_FREE(list->records);
    delete list;
}

// An element fills at most the payload of its own kind. The others are null, which both calls
// accept, so the kind need not be checked.
void FreeElement(RoomLayerElement* e) {
    delete e->background;
    FreeTileList(e->tiles);
    delete e;
}

// The stored depth of a record's depth d: (d + 1) * 100, wrapping like the 32-bit sum it is.
int32_t StoredDepth(int32_t d) {
    // A depth of 0 is stored as 100, 5 as 600 and -1 as 0. The sum is unsigned because signed
    // overflow is undefined.
    return static_cast<int32_t>((static_cast<uint32_t>(d) + 1u) * 100u);
}

// The offset is that of the whole layer record, not of the part behind the header. The room's
// width and height must already be set, since a stretched background is scaled to them.
bool LoadBackground(CGameRoom* room, RoomLayer* layer, const DataFileView& view, uint32_t r) {
    if (!view.Has(r, LAYER_BACKGROUND_SIZE)) return false;
    auto* b = new RoomBackground;
    b->visible = view.I32(r + 12) != 0;
    b->foreground = view.I32(r + 16) != 0;
    b->index = view.I32(r + 20);
    b->x = static_cast<float>(view.I32(r + 24));
    b->y = static_cast<float>(view.I32(r + 28));
    b->tileX = view.I32(r + 32) != 0;
    b->tileY = view.I32(r + 36) != 0;
    b->speedX = static_cast<float>(view.I32(r + 40));
    b->speedY = static_cast<float>(view.I32(r + 44));
    const bool stretch = view.I32(r + 48) != 0;
    const uint32_t colour = view.U32(r + 52);
    b->blend = static_cast<int32_t>(colour & 0xFFFFFF);
    b->alpha = static_cast<float>(colour >> 24) / 255.0f;
    b->scaleX = b->scaleY = 1.0f;
    int32_t w = 0, h = 0;
    // Stretching needs a known, positive size, which also keeps the divisions from dividing by
    // zero; otherwise the scale stays 1. A background 256 wide in a room 1024 wide gets scaleX 4.
    if (stretch && Hooks_Sprites().BackgroundSize(b->index, &w, &h) && w > 0 && h > 0) {
        b->scaleX = static_cast<float>(room->m_Width) / static_cast<float>(w);
        b->scaleY = static_cast<float>(room->m_Height) / static_cast<float>(h);
    }
    // The element takes over the background, and FreeElement deletes it.
    AppendElement(layer, LAYER_ELEMENT_BACKGROUND)->background = b;
    return true;
}

// The count is at offset 12 and the instance ids follow from 16. The ids are stored as read,
// without checking that such instances exist.
bool LoadInstances(RoomLayer* layer, const DataFileView& view, uint32_t r) {
    uint32_t n = 0;
    if (!view.ReadU32(static_cast<uint64_t>(r) + 12, &n)) return false;
    // The byte count is computed in 64 bits. In 32 bits a count of 0x40000000 times 4 would wrap
    // to 0 and pass the check.
    if (!view.Has(static_cast<uint64_t>(r) + 16, static_cast<uint64_t>(n) * 4)) return false;
    for (uint32_t i = 0; i < n; ++i)
        AppendElement(layer, LAYER_ELEMENT_INSTANCE)->instanceId = view.I32(static_cast<uint64_t>(r) + 16 + 4ull * i);
    return true;
}

// Offset 12 holds the offset of a separate list: a count, then one offset per tile record. An
// offset of 0 or a count of 0 is a valid layer without tiles and gets no element.
bool LoadTiles(RoomLayer* layer, const DataFileView& view, uint32_t r) {
    uint32_t listOffset = 0;
    if (!view.ReadU32(static_cast<uint64_t>(r) + 12, &listOffset)) return false;
    if (listOffset == 0) return true;
    uint32_t n = 0;
    if (!view.ReadU32(listOffset, &n)) return false;
    if (!view.Has(static_cast<uint64_t>(listOffset) + 4, static_cast<uint64_t>(n) * 4)) return false;
    if (n == 0) return true;
    // All offsets are checked before anything is allocated, so a bad one leaves nothing to free.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t t = view.U32(static_cast<uint64_t>(listOffset) + 4 + 4ull * i);
        if (t == 0 || !view.Has(t, ROOM_TILE_RECORD_SIZE)) return false;
    }
    auto* list = new RoomLayerTileList;
    list->count = static_cast<int32_t>(n);
    list->records = static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * n));
    // The records are not copied but point into the loaded file, so owned stays false and the file
    // data must stay in memory as long as this list is used.
    for (uint32_t i = 0; i < n; ++i)
        list->records[i] = view.base + view.U32(static_cast<uint64_t>(listOffset) + 4 + 4ull * i);
    AppendElement(layer, LAYER_ELEMENT_TILES)->tiles = list;
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

bool Layer_LoadStored(CGameRoom* room, const DataFileView& view, uint32_t listOffset) {
    using namespace KW_LOCAL;
    if (!room) return false;
    uint32_t n = 0;
    if (!view.ReadU32(listOffset, &n)) return false;
    if (!view.Has(static_cast<uint64_t>(listOffset) + 4, static_cast<uint64_t>(n) * 4)) return false;
    // The list is made even when the count is 0, so Layer_StoredList then answers an empty list
    // instead of null. A second call for the same room appends to the layers already there.
    RoomLayerList* list = ListOf(room, true);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t r = view.U32(static_cast<uint64_t>(listOffset) + 4 + 4ull * i);
        if (r == 0 || !view.Has(r, LAYER_HEADER_SIZE)) return false;
        // The layer is linked in before its content is read. The loaders check their record before
        // appending elements, so a layer that fails stays in the list empty, and Layer_FreeStored
        // releases it with the rest.
        RoomLayer* layer = AppendLayer(list, view.I32(r), view.I32(r + 4), StoredDepth(view.I32(r + 8)));
        bool ok = true;
        switch (layer->type) {
            case LAYER_TYPE_BACKGROUND: ok = LoadBackground(room, layer, view, r); break;
            case LAYER_TYPE_INSTANCES: ok = LoadInstances(layer, view, r); break;
            case LAYER_TYPE_TILES: ok = LoadTiles(layer, view, r); break;
            default: break;  // a layer of a kind this runner does not know stays empty
        }
        if (!ok) return false;
    }
    return true;
}

void Layer_CopyStored(CGameRoom* target, const CGameRoom* source) {
    using namespace KW_LOCAL;
    // Copying a room onto itself would append to the list being walked, and the loop would never
    // reach its end.
    if (!target || !source || target == source) return;
    const RoomLayerList* from = Layer_StoredList(source);
    if (!from) return;
    // Layers the target already has are kept and the copies go behind them.
    RoomLayerList* to = ListOf(target, true);
    for (const RoomLayer* l = from->first; l; l = l->next) {
        RoomLayer* layer = AppendLayer(to, l->id, l->type, l->depth);
        for (const RoomLayerElement* e = l->first; e; e = e->next) {
            switch (e->kind) {
                case LAYER_ELEMENT_BACKGROUND:
                    // Each element deletes its own background, so the copy needs a separate one; a
                    // shared one would be deleted twice.
                    if (e->background)
                        AppendElement(layer, LAYER_ELEMENT_BACKGROUND)->background = new RoomBackground(*e->background);
                    break;
                case LAYER_ELEMENT_INSTANCE:
                    AppendElement(layer, LAYER_ELEMENT_INSTANCE)->instanceId = e->instanceId;
                    break;
                case LAYER_ELEMENT_TILES:
                    if (e->tiles) {
                        auto* list = new RoomLayerTileList;
                        // The copy gets its own records, even where the source's point into the
                        // loaded file, so it depends neither on that data nor on the source room.
                        list->owned = true;
                        list->count = e->tiles->count;
                        if (list->count > 0) {
                            list->records = static_cast<uint8_t**>(MEM_ALLOC(sizeof(uint8_t*) * list->count));
                            for (int32_t i = 0; i < list->count; ++i) {
                                list->records[i] = static_cast<uint8_t*>(MEM_ALLOC(ROOM_TILE_RECORD_SIZE));
                                std::memcpy(list->records[i], e->tiles->records[i], ROOM_TILE_RECORD_SIZE);
                            }
                        }
                        AppendElement(layer, LAYER_ELEMENT_TILES)->tiles = list;
                    }
                    break;
                default: break;
            }
        }
    }
}

// Live background elements point at the backgrounds deleted here, so the live layers built from
// this room have to be gone first.
void Layer_FreeStored(CGameRoom* room) {
    if (!room) return;
    RoomLayerList* list = KW_LOCAL::ListOf(room, false);
    if (!list) return;
    for (RoomLayer* l = list->first; l;) {
        // The links are read before the delete, as the node holding them is gone afterwards.
        RoomLayer* nextLayer = l->next;
        for (RoomLayerElement* e = l->first; e;) {
            RoomLayerElement* nextElement = e->next;
            KW_LOCAL::FreeElement(e);
            e = nextElement;
        }
        delete l;
        l = nextLayer;
    }
    delete list;
    // Without this a later call would free the list again; with it, ListOf can start a new one.
    room->m_pStoredLayers = nullptr;
}

int32_t Layer_OfInstance(const CGameRoom* room, int32_t instanceId) {
    const RoomLayerList* list = Layer_StoredList(room);
    if (!list) return -1;
    for (const RoomLayer* l = list->first; l; l = l->next) {
        if (l->type != LAYER_TYPE_INSTANCES) continue;
        for (const RoomLayerElement* e = l->first; e; e = e->next)
            if (e->kind == LAYER_ELEMENT_INSTANCE && e->instanceId == instanceId) return l->id;
    }
    // Layer_AddInstance treats the same value as a request for the first live layer.
    return -1;
}

const RoomLayerList* Layer_StoredList(const CGameRoom* room) {
    return room ? static_cast<const RoomLayerList*>(room->m_pStoredLayers) : nullptr;
}
