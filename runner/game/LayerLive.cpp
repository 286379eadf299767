// Live layers of the running room: built at room start from the room's stored layers, torn
// down at room end. Layers and elements are recycled through pools; the live tiles of every
// layer share one growable store.
#include <cstddef>
#include <cstring>

#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "game/Layer.h"
#include "game/SubsystemHooks.h"

namespace {
namespace KW_LOCAL {

// A free list of items linked through their next field. Empty, it first makes as many items
// as its growth count and doubles that count; items are taken from and put back at the front.
template <typename T>
struct Pool {
    // Head of the free items; the last one returned is the first handed out again.
    T* free = nullptr;
    // How many items the next refill makes. A pool that starts at 32 makes 32, then 64, then 128,
    // so it has made 224 items after three refills.
    int32_t growth;

    explicit Pool(int32_t initialGrowth) : growth(initialGrowth) {}
    ~Pool() {
        while (free) {
            T* next = free->next;
            delete free;
            free = next;
        }
    }
    // Hands out an item reset to its default values. The link is read before the reset, because
    // the reset also clears next.
    T* Take() {
        if (!free) {
            for (int32_t i = 0; i < growth; ++i) {
                T* item = new T;
                item->next = free;
                free = item;
            }
            growth *= 2;
        }
        T* item = free;
        free = item->next;
        *item = T{};
        return item;
    }
    // Resets the item before linking it, so no old pointer lingers in the pool. It overwrites
    // next, so a caller walking a list must be done with the item's links by then.
    void Put(T* item) {
        *item = T{};
        item->next = free;
        free = item;
    }
};

// Pool links its items through a member called next, which CLayer does not have (its own link is
// m_pNext). The wrapper supplies it and keeps the pool's link apart from the live list's.
struct LayerItem {
    CLayer layer;
    LayerItem* next = nullptr;
};

// The pools and the shared tile store. Elements have one pool per kind, and an element must go
// back to the pool it was taken from, which For picks by kind.
struct LayerPools {
    Pool<LayerItem> layers{32};
    Pool<CLayerElement> backgrounds{32};
    Pool<CLayerElement> instances{256};
    Pool<CLayerElement> tiles{32};
    RoomTile* tileStore = nullptr;
    int32_t tileCapacity = 0;
    int32_t tileCount = 0;

    LayerPools() {
        tileCapacity = 1024;
        tileStore = static_cast<RoomTile*>(MEM_ALLOC(sizeof(RoomTile) * tileCapacity));
    }
    // The memory manager may already be gone at exit: the store is left to the process, still
    // held by this object (so a leak checker sees it in use, not lost).
    ~LayerPools() = default;
    // Any kind other than background or instance falls to the tile pool. The kind has to be read
    // before Put, which resets it to 0.
    Pool<CLayerElement>& For(int32_t kind) {
        if (kind == LAYER_ELEMENT_BACKGROUND) return backgrounds;
        if (kind == LAYER_ELEMENT_INSTANCE) return instances;
        return tiles;
    }
};

// The live layers as a doubly linked list in depth order. InsertByDepth keeps that order, and an
// empty list must have both first and last null.
struct LiveList {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
} g_Live;

// Built on the first call, so the tile store is requested from the memory manager at first use and
// not while globals are being constructed.
LayerPools& Pools() {
    static LayerPools pools;
    return pools;
}

// CLayer sits first in its pool item.
LayerItem* ItemOf(CLayer* layer) { return reinterpret_cast<LayerItem*>(layer); }
// ItemOf casts a CLayer pointer straight to its pool item, which is only valid while layer is at
// offset 0.
static_assert(offsetof(LayerItem, layer) == 0);

void AppendElement(CLayer* layer, CLayerElement* e) {
    e->previous = layer->m_pLast;
    e->next = nullptr;
    if (layer->m_pLast)
        layer->m_pLast->next = e;
    else
        layer->m_pFirst = e;
    layer->m_pLast = e;
    ++layer->m_Count;
}

// The element must belong to this layer, since the layer's ends and count are adjusted. The
// element's own links and kind stay as they were, so Layer_FreeAll can still read the kind
// afterwards.
void UnlinkElement(CLayer* layer, CLayerElement* e) {
    if (e->previous)
        e->previous->next = e->next;
    else
        layer->m_pFirst = e->next;
    if (e->next)
        e->next->previous = e->previous;
    else
        layer->m_pLast = e->previous;
    --layer->m_Count;
}

// Takes n tiles from the store; growing it moves the tiles and re-points every live block.
int32_t TakeTiles(int32_t n) {
    LayerPools& p = Pools();
    // The sum is made in 64 bits so that it cannot overflow. With 1000 of 1024 tiles used and 100
    // wanted, 1100 does not fit and the capacity doubles to 2048.
    if (static_cast<int64_t>(p.tileCount) + n > p.tileCapacity) {
        int64_t capacity = p.tileCapacity > 0 ? p.tileCapacity : 1;
        while (capacity < static_cast<int64_t>(p.tileCount) + n) capacity *= 2;
        auto* store = static_cast<RoomTile*>(MEM_ALLOC(sizeof(RoomTile) * static_cast<size_t>(capacity)));
        if (p.tileCount > 0) std::memcpy(store, p.tileStore, sizeof(RoomTile) * static_cast<size_t>(p.tileCount));
        MEM_FREE(p.tileStore);
        p.tileStore = store;
        p.tileCapacity = static_cast<int32_t>(capacity);
        // The elements hold raw pointers into the block just freed, so each is rebuilt from
        // tileStart, an index that survives the move. The layer still being built is not in g_Live
        // yet; that works because LoadTiles gives a stored layer at most one tile element, so it
        // has no earlier block to re-point.
        for (CLayer* l = g_Live.first; l; l = l->m_pNext)
            for (CLayerElement* e = l->m_pFirst; e; e = e->next)
                if (e->kind == LAYER_ELEMENT_TILES && e->tileCapacity > 0) e->tiles = p.tileStore + e->tileStart;
    }
    const int32_t start = p.tileCount;
    p.tileCount += n;
    return start;
}

// Expects tileList to be set. The tiles pointer is formed only after TakeTiles returns, because
// that call may move the store.
void FillTiles(CLayerElement* e) {
    const RoomLayerTileList* list = e->tileList;
    const int32_t n = list->count;
    e->tileStart = TakeTiles(n);
    e->tiles = Pools().tileStore + e->tileStart;
    e->tileCount = n;
    e->tileCapacity = n;
    for (int32_t i = 0; i < n; ++i) {
        RoomTileRecord r;
        // The record is a byte pointer, possibly into the loaded file where nothing guarantees
        // alignment, so it is copied into a local before its fields are read.
        std::memcpy(&r, list->records[i], sizeof r);
        RoomTile& t = e->tiles[i];
        t.x = static_cast<float>(r.x);
        t.y = static_cast<float>(r.y);
        t.background = r.background;
        t.left = r.left;
        t.top = r.top;
        t.width = r.width;
        t.height = r.height;
        t.depth = static_cast<float>(r.depth);
        t.id = r.id;
        t.scaleX = r.scaleX;
        t.scaleY = r.scaleY;
        // The colour word carries the blend colour in its low 24 bits and the alpha in its top
        // byte: 0x80FFFFFF gives blend 0xFFFFFF and alpha 128 / 255, about 0.5.
        t.blend = static_cast<int32_t>(r.colour & 0xFFFFFF);
        t.alpha = static_cast<float>(r.colour >> 24) / 255.0f;
        t.visible = true;
    }
}

// Passes over layers of equal depth too, so layers sharing a depth keep the order in which they
// were inserted. Inserting 200 into 100, 200, 300 puts it between the old 200 and the 300.
void InsertByDepth(CLayer* layer) {
    CLayer* before = g_Live.first;
    while (before && before->m_Depth <= layer->m_Depth) before = before->m_pNext;
    layer->m_pNext = before;
    if (before) {
        layer->m_pPrevious = before->m_pPrevious;
        if (before->m_pPrevious)
            before->m_pPrevious->m_pNext = layer;
        else
            g_Live.first = layer;
        before->m_pPrevious = layer;
    } else {
        layer->m_pPrevious = g_Live.last;
        if (g_Live.last)
            g_Live.last->m_pNext = layer;
        else
            g_Live.first = layer;
        g_Live.last = layer;
    }
    ++g_Live.count;
}

// Forwards each call of the layer seam to the matching free function and holds no state of its
// own.
class LayerHooks : public ILayerHooks {
public:
    bool LoadStoredLayers(CGameRoom* room, const DataFileView& view, uint32_t listOffset) override {
        return Layer_LoadStored(room, view, listOffset);
    }
    void CopyStoredLayers(CGameRoom* target, const CGameRoom* source) override { Layer_CopyStored(target, source); }
    void FreeStoredLayers(CGameRoom* room) override { Layer_FreeStored(room); }
    int32_t InstanceLayerId(const CGameRoom* room, int32_t instanceId) override {
        return Layer_OfInstance(room, instanceId);
    }
    void BuildRoomLayers(CGameRoom* room) override { Layer_BuildRoomLayers(room); }
    void FreeAll() override { Layer_FreeAll(); }
    void AddInstance(CInstance* instance) override { Layer_AddInstance(instance); }
    void RemoveInstance(CInstance* instance) override { Layer_RemoveInstance(instance); }
};

// Has static lifetime because Layer_InstallHooks passes on its address.
LayerHooks g_LayerHooks;

}  // namespace KW_LOCAL
}  // namespace

// Adds to g_Live without emptying it, so Layer_FreeAll has to run between two rooms or their
// layers mix. With a null room no layers are made, but the instances are still walked.
void Layer_BuildRoomLayers(CGameRoom* room) {
    using namespace KW_LOCAL;
    LayerPools& p = Pools();
    if (room) {
        if (const RoomLayerList* stored = Layer_StoredList(room)) {
            for (const RoomLayer* s = stored->first; s; s = s->next) {
                // A stored layer without elements gets no live layer, so Layer_AddInstance cannot
                // find one through its id.
                if (s->count <= 0) continue;
                CLayer* layer = &p.layers.Take()->layer;
                layer->m_ID = s->id;
                layer->m_Depth = s->depth;
                // Stored instance elements are passed over here. Instances are attached at the end
                // from the instance map, by their own layer id, so only those that really exist
                // get an element.
                for (const RoomLayerElement* se = s->first; se; se = se->next) {
                    if (se->kind == LAYER_ELEMENT_BACKGROUND && se->background) {
                        CLayerElement* e = p.backgrounds.Take();
                        e->kind = LAYER_ELEMENT_BACKGROUND;
                        // The background is shared with the stored layer, as is the tile list
                        // below. Layer_FreeAll does not delete them, and the stored layers must
                        // outlast any use of these pointers.
                        e->background = se->background;
                        AppendElement(layer, e);
                    } else if (se->kind == LAYER_ELEMENT_TILES && se->tiles) {
                        CLayerElement* e = p.tiles.Take();
                        e->kind = LAYER_ELEMENT_TILES;
                        e->tileList = se->tiles;
                        FillTiles(e);
                        AppendElement(layer, e);
                    }
                }
                InsertByDepth(layer);
            }
        }
    }
    InstanceMapIterator it;
    it.map = &g_InstanceMap;
    for (CInstance* i = it.SeekBucket(); i; i = it.Next()) Layer_AddInstance(i);
}

void Layer_FreeAll() {
    using namespace KW_LOCAL;
    if (!g_Live.first) return;
    LayerPools& p = Pools();
    while (CLayer* layer = g_Live.first) {
        while (CLayerElement* e = layer->m_pFirst) {
            UnlinkElement(layer, e);
            if (e->kind == LAYER_ELEMENT_INSTANCE) {
                // The instance is looked up by id, so a stored pointer to one that has left the
                // map is not followed. Clearing the flag lets Layer_AddInstance attach a surviving
                // instance again in the next room.
                if (CInstance* i = InstanceMap_Find(e->instanceId)) i->m_OnLayer = 0;
            }
            p.For(e->kind).Put(e);
        }
        g_Live.first = layer->m_pNext;
        if (g_Live.first) g_Live.first->m_pPrevious = nullptr;
        --g_Live.count;
        p.layers.Put(ItemOf(layer));
    }
    // The loop moves only the head. A stale last would make InsertByDepth hang the next layer
    // behind a pooled one and leave first null.
    g_Live.last = nullptr;
    g_Live.count = 0;
}

void Layer_AddInstance(CInstance* instance) {
    if (!instance || instance->m_OnLayer) return;
    int32_t id = instance->m_LayerID;
    // An instance without a layer id goes to the first live layer, the one with the smallest
    // depth. With no live layers the id stays -1 and the instance is left unattached.
    if (id == -1 && KW_LOCAL::g_Live.first) id = KW_LOCAL::g_Live.first->m_ID;
    CLayer* layer = Layer_Find(id);
    if (!layer) return;
    CLayerElement* e = KW_LOCAL::Pools().instances.Take();
    e->kind = LAYER_ELEMENT_INSTANCE;
    e->instanceId = instance->m_ID;
    e->instance = instance;
    KW_LOCAL::AppendElement(layer, e);
    // The id actually used is written back, because Layer_RemoveInstance searches only the layer
    // that m_LayerID names.
    instance->m_LayerID = id;
    instance->m_OnLayer = 1;
}

// Relies on m_LayerID being unchanged since the instance was attached; otherwise the search runs
// in another layer and the element stays behind in the old one.
void Layer_RemoveInstance(CInstance* instance) {
    if (!instance || !instance->m_OnLayer) return;
    if (CLayer* layer = Layer_Find(instance->m_LayerID)) {
        for (CLayerElement* e = layer->m_pFirst; e; e = e->next) {
            if (e->kind == LAYER_ELEMENT_INSTANCE && e->instance == instance) {
                KW_LOCAL::UnlinkElement(layer, e);
                KW_LOCAL::Pools().instances.Put(e);
                // Put has relinked the element into the free list, so stepping on through its next
                // would walk the pool.
                break;
            }
        }
    }
    instance->m_OnLayer = 0;
}

CLayer* Layer_First() { return KW_LOCAL::g_Live.first; }
int32_t Layer_Count() { return KW_LOCAL::g_Live.count; }

// Searches in depth order, so if two live layers share an id the one nearer the front answers.
CLayer* Layer_Find(int32_t id) {
    for (CLayer* l = KW_LOCAL::g_Live.first; l; l = l->m_pNext)
        if (l->m_ID == id) return l;
    return nullptr;
}

int32_t Layer_TileStoreCapacity() { return KW_LOCAL::Pools().tileCapacity; }
int32_t Layer_TileStoreCount() { return KW_LOCAL::Pools().tileCount; }

void Layer_InstallHooks() { Hooks_SetLayers(&KW_LOCAL::g_LayerHooks); }
