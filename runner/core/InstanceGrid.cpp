#include "core/InstanceGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Instance.h"
#include "core/ObjectDef.h"

namespace {
namespace KW_LOCAL {

// Cells of 128 × 128 pixels; an instance over more than 64 cells is kept aside, and an area over
// more than 1,024 cells is left to the caller's walk.
constexpr int kCellShift = 7;
constexpr int64_t kAsideCells = 64;
constexpr int64_t kQueryCells = 1024;
// Beyond this a coordinate is not filed by cell (a box reaches at most 2^31).
constexpr double kFarthest = 1099511627776.0;  // 2^40

constexpr uint8_t kNotFiled = 0;
constexpr uint8_t kInCells = 1;
constexpr uint8_t kAside = 2;

// A filed instance with its box as filed and a bit for each list it is in, so that a gathering
// refuses most of a cell's instances without reading them. The instance is filed in every cell
// its box widened by a pixel on each side reaches (the shape tests compare against right + 1
// and bottom + 1).
struct Entry {
    int32_t left, top, right, bottom;
    CInstance* in;
    uint64_t lists;
};

uint64_t ListsOf(const CInstance* in) {
    uint64_t bits = 0;
    for (const ObjectInstanceLink* l = in->m_pObjectLinks; l; l = l->nextOfInstance)
        if (l->list) bits |= l->list->bit;
    return bits;
}

// The cells that hold instances, in an open-addressed table: a lookup costs one probe of a flat
// array rather than a walk through a node, and a slot fills half a cache line. Cells are not
// taken out when they empty; the table drops the empty ones when it grows. A key has its top
// bit clear, so a slot with the top bit set is free.
constexpr uint64_t kFree = uint64_t{1} << 63;

struct alignas(32) Cell {
    uint64_t key = kFree;
    std::vector<Entry> entries;
};

class CellTable {
public:
    CellTable() : m_Slots(1024) {}

    std::vector<Entry>* Find(uint64_t key) {
        for (size_t i = Home(key);; i = (i + 1) & (m_Slots.size() - 1)) {
            Cell& c = m_Slots[i];
            if (c.key == key) return &c.entries;
            if (c.key == kFree) return nullptr;
        }
    }
    // Starts fetching the slot a lookup of the key probes first.
    void PrefetchSlot(uint64_t key) const { __builtin_prefetch(&m_Slots[Home(key)]); }
    std::vector<Entry>& Obtain(uint64_t key) {
        if (std::vector<Entry>* v = Find(key)) return *v;
        if ((m_Used + 1) * 2 > m_Slots.size()) Grow();
        ++m_Used;
        return Place(key);
    }

private:
    // The top bits of the key's Fibonacci hash.
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_Shift); }
    std::vector<Entry>& Place(uint64_t key) {
        size_t i = Home(key);
        while (m_Slots[i].key != kFree) i = (i + 1) & (m_Slots.size() - 1);
        m_Slots[i].key = key;
        return m_Slots[i].entries;
    }
    void Grow() {
        std::vector<Cell> old;
        old.swap(m_Slots);
        size_t kept = 0;
        for (const Cell& c : old) kept += c.key != kFree && !c.entries.empty();
        size_t size = old.size();
        while ((kept + 1) * 4 > size) size *= 2;
        m_Slots.assign(size, Cell{});
        m_Shift = 64;
        for (size_t n = size; n > 1; n >>= 1) --m_Shift;
        m_Used = 0;
        for (Cell& c : old)
            if (c.key != kFree && !c.entries.empty()) {
                Place(c.key).swap(c.entries);
                ++m_Used;
            }
    }

    std::vector<Cell> m_Slots;
    size_t m_Used = 0;
    int m_Shift = 54;  // 64 - log2 of the table's size
};

struct Grid {
    CellTable cells;
    std::vector<CInstance*> aside;
    std::vector<CInstance*> queue;
};

Grid& TheGrid() {
    static Grid* grid = new Grid;  // outlives every instance deleted at exit
    return *grid;
}

// Whole cells are 2^kCellShift pixels: the shift rounds towards minus infinity.
int64_t CellOf(int64_t v) { return v >> kCellShift; }

// Cells whose numbers agree in their low 31 and 32 bits share a key, and so their entries: the
// boxes in the entries tell them apart.
uint64_t Key(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx) & 0x7fffffffu) << 32) | static_cast<uint32_t>(cy);
}

void Unfile(Grid& g, CInstance* in) {
    if (in->m_GridFiled == kAside) {
        const int32_t slot = in->m_GridAsideSlot;
        CInstance* moved = g.aside.back();
        g.aside[slot] = moved;
        moved->m_GridAsideSlot = slot;
        g.aside.pop_back();
    } else if (in->m_GridFiled == kInCells) {
        for (int64_t cy = in->m_GridCells[1]; cy <= in->m_GridCells[3]; ++cy)
            for (int64_t cx = in->m_GridCells[0]; cx <= in->m_GridCells[2]; ++cx) {
                std::vector<Entry>* v = g.cells.Find(Key(cx, cy));
                if (!v) continue;
                auto at = std::find_if(v->begin(), v->end(), [&](const Entry& e) { return e.in == in; });
                if (at != v->end()) {
                    *at = v->back();
                    v->pop_back();
                }
            }
    }
    in->m_GridFiled = kNotFiled;
}

bool FollowsSkeleton(CInstance* in) {
    if (in->m_pSkeleton) return true;
    SpriteShapeInfo info;
    return g_InstanceHooks.getSprite && g_InstanceHooks.getSprite(in->m_SpriteIndex, &info) &&
           info.kind == SPRITE_KIND_SKELETON;
}

void PutAside(Grid& g, CInstance* in) {
    if (in->m_GridFiled == kAside) return;
    Unfile(g, in);
    in->m_GridAsideSlot = static_cast<int32_t>(g.aside.size());
    g.aside.push_back(in);
    in->m_GridFiled = kAside;
}

void File(Grid& g, CInstance* in) {
    if (FollowsSkeleton(in)) {
        PutAside(g, in);
        return;
    }
    in->EnsureBoundingBox();
    const Entry e{std::min(in->m_BBoxLeft, in->m_BBoxRight), std::min(in->m_BBoxTop, in->m_BBoxBottom),
                  std::max(in->m_BBoxLeft, in->m_BBoxRight), std::max(in->m_BBoxTop, in->m_BBoxBottom), in,
                  in->m_GridLists};
    const int64_t cells[4] = {CellOf(int64_t{e.left} - 1), CellOf(int64_t{e.top} - 1), CellOf(int64_t{e.right} + 1),
                              CellOf(int64_t{e.bottom} + 1)};
    if ((cells[2] - cells[0] + 1) * (cells[3] - cells[1] + 1) > kAsideCells) {
        PutAside(g, in);
        return;
    }
    const bool sameBox = in->m_GridBox[0] == e.left && in->m_GridBox[1] == e.top && in->m_GridBox[2] == e.right &&
                         in->m_GridBox[3] == e.bottom;
    in->m_GridBox[0] = e.left, in->m_GridBox[1] = e.top, in->m_GridBox[2] = e.right, in->m_GridBox[3] = e.bottom;
    if (in->m_GridFiled == kInCells && in->m_GridCells[0] == cells[0] && in->m_GridCells[1] == cells[1] &&
        in->m_GridCells[2] == cells[2] && in->m_GridCells[3] == cells[3]) {
        // The same cells: only the entries change, if anything does.
        if (sameBox) return;
        for (int64_t cy = cells[1]; cy <= cells[3]; ++cy)
            for (int64_t cx = cells[0]; cx <= cells[2]; ++cx)
                for (Entry& f : g.cells.Obtain(Key(cx, cy)))
                    if (f.in == in) f = e;
        return;
    }
    Unfile(g, in);
    for (int i = 0; i < 4; ++i) in->m_GridCells[i] = static_cast<int32_t>(cells[i]);
    for (int64_t cy = cells[1]; cy <= cells[3]; ++cy)
        for (int64_t cx = cells[0]; cx <= cells[2]; ++cx) g.cells.Obtain(Key(cx, cy)).push_back(e);
    in->m_GridFiled = kInCells;
}

// The first cell the instance was filed in.
uint64_t FirstKey(const CInstance* in) { return Key(in->m_GridCells[0], in->m_GridCells[1]); }

void PrefetchEntries(Grid& g, const CInstance* in) {
    if (in->m_GridFiled != kInCells) return;
    if (const std::vector<Entry>* v = g.cells.Find(FirstKey(in)))
        for (size_t b = 0; b < v->size() * sizeof(Entry); b += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(v->data()) + b);
}

// Files every queued instance but `keep`, which stays queued: a gathering that leaves an
// instance out need not file it, and a query's own instance, moved there only for its test, is
// filed once it is back.
void FileQueued(Grid& g, const CInstance* keep = nullptr) {
    // Many queued instances (a step's moves) lie apart in memory, as do their cells: the
    // instance eight places ahead, the slot of the cell four places ahead and that cell's
    // entries two places ahead are fetched while this one is filed.
    constexpr size_t kInstanceAhead = 8, kSlotAhead = 4, kEntriesAhead = 2;
    const bool ahead = g.queue.size() > kEntriesAhead;
    // Filing computes boxes, which queues nothing; the queue is read by index all the same.
    size_t kept = 0;
    for (size_t i = 0; i < g.queue.size(); ++i) {
        if (ahead) {
            const size_t n = g.queue.size();
            if (i + kInstanceAhead < n && g.queue[i + kInstanceAhead]) {
                const CInstance* next = g.queue[i + kInstanceAhead];
                __builtin_prefetch(&next->m_BBoxDirty);
                __builtin_prefetch(&next->m_X);
                __builtin_prefetch(&next->m_GridFiled);
            }
            if (i + kSlotAhead < n && g.queue[i + kSlotAhead] && g.queue[i + kSlotAhead]->m_GridFiled == kInCells)
                g.cells.PrefetchSlot(FirstKey(g.queue[i + kSlotAhead]));
            if (i + kEntriesAhead < n && g.queue[i + kEntriesAhead]) PrefetchEntries(g, g.queue[i + kEntriesAhead]);
        }
        CInstance* in = g.queue[i];
        if (!in) continue;
        if (in == keep) {
            in->m_GridQueueSlot = static_cast<int32_t>(kept);
            g.queue[kept++] = in;
            continue;
        }
        in->m_GridQueueSlot = -1;
        File(g, in);
    }
    g.queue.resize(kept);
}

}  // namespace KW_LOCAL
}  // namespace

void InstanceGrid_Queue(CInstance* instance) {
    if (!instance || instance->m_GridQueueSlot >= 0) return;
    KW_LOCAL::Grid& g = KW_LOCAL::TheGrid();
    instance->m_GridQueueSlot = static_cast<int32_t>(g.queue.size());
    g.queue.push_back(instance);
}

void InstanceGrid_Refile(CInstance* instance) {
    if (instance->m_GridQueueSlot < 0) return;
    KW_LOCAL::Grid& g = KW_LOCAL::TheGrid();
    g.queue[instance->m_GridQueueSlot] = nullptr;
    instance->m_GridQueueSlot = -1;
    KW_LOCAL::File(g, instance);
}

void InstanceGrid_ListsChanged(CInstance* instance) {
    instance->m_GridLists = KW_LOCAL::ListsOf(instance);
    // No box as filed: the entries are written again.
    instance->m_GridBox[0] = INT32_MAX;
    instance->m_GridBox[2] = INT32_MIN;
    InstanceGrid_Queue(instance);
}

void InstanceGrid_Forget(CInstance* instance) {
    KW_LOCAL::Grid& g = KW_LOCAL::TheGrid();
    if (instance->m_GridQueueSlot >= 0) g.queue[instance->m_GridQueueSlot] = nullptr;
    instance->m_GridQueueSlot = -1;
    KW_LOCAL::Unfile(g, instance);
}

bool InstanceGrid_Gather(double left, double top, double right, double bottom, const ObjectInstanceList* list,
                         const CInstance* skip, std::vector<CInstance*>* out) {
    using namespace KW_LOCAL;
    out->clear();
    for (double v : {left, top, right, bottom})
        if (!(std::fabs(v) < kFarthest)) return false;
    // The area widened by the pixel each filed box was widened by, and by its own.
    const int64_t l = static_cast<int64_t>(std::floor(std::min(left, right))) - 1;
    const int64_t r = static_cast<int64_t>(std::floor(std::max(left, right))) + 1;
    const int64_t t = static_cast<int64_t>(std::floor(std::min(top, bottom))) - 1;
    const int64_t b = static_cast<int64_t>(std::floor(std::max(top, bottom))) + 1;
    const int64_t cx0 = CellOf(l), cx1 = CellOf(r), cy0 = CellOf(t), cy1 = CellOf(b);
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kQueryCells) return false;
    Grid& g = TheGrid();
    FileQueued(g, skip);
    const uint64_t wanted = list ? list->bit : ~uint64_t{0};
    const bool single = cx0 == cx1 && cy0 == cy1;
    for (int64_t cy = cy0; cy <= cy1; ++cy)
        for (int64_t cx = cx0; cx <= cx1; ++cx) {
            const std::vector<Entry>* v = g.cells.Find(Key(cx, cy));
            if (!v) continue;
            for (const Entry& e : *v) {
                if (!(e.lists & wanted) || int64_t{e.left} - 1 > r || l > int64_t{e.right} + 1 ||
                    int64_t{e.top} - 1 > b || t > int64_t{e.bottom} + 1 || e.in == skip)
                    continue;
                // An instance over several cells is met in the first cell both it and the area
                // cover, and only there.
                if (!single && (cx != std::max(cx0, CellOf(int64_t{e.left} - 1)) ||
                                cy != std::max(cy0, CellOf(int64_t{e.top} - 1))))
                    continue;
                out->push_back(e.in);
            }
        }
    for (CInstance* in : g.aside)
        if (in != skip) out->push_back(in);
    return true;
}

void InstanceGrid_PrefetchSlot(const CInstance* instance) {
    if (instance->m_GridFiled == KW_LOCAL::kInCells) KW_LOCAL::TheGrid().cells.PrefetchSlot(KW_LOCAL::FirstKey(instance));
}

void InstanceGrid_PrefetchEntries(const CInstance* instance) { KW_LOCAL::PrefetchEntries(KW_LOCAL::TheGrid(), instance); }

bool InstanceGrid_FollowsSkeleton(CInstance* instance) { return KW_LOCAL::FollowsSkeleton(instance); }
