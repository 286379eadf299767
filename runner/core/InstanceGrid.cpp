#include "core/InstanceGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include "core/Instance.h"
#include "core/ObjectDef.h"

namespace {
namespace KW_LOCAL {

// Cells of 128 × 128 pixels; an instance over more than 64 cells is kept aside, and an area over
// more than 1,024 cells is left to the caller's walk.
constexpr int kCellShift = 7;
constexpr int64_t kCellSize = int64_t{1} << kCellShift;
constexpr int64_t kAsideCells = 64;
constexpr int64_t kQueryCells = 1024;
constexpr int64_t kFetchedCells = 8;
// The pixels an instance filed again after a move is filed beyond its box on each side, so that
// small moves after it leave it filed as it is.
constexpr int32_t kMoveRoom = 4;
// Beyond this a coordinate is not filed by cell (a box reaches at most 2^31).
constexpr double kFarthest = 1099511627776.0;  // 2^40

constexpr uint8_t kNotFiled = 0;
constexpr uint8_t kInCells = 1;
constexpr uint8_t kAside = 2;

// A filed instance's box as filed (which holds its box), relative to the corner of the cell
// holding the entry, so that a gathering refuses most of a group's instances from these 8 bytes
// without reading them. The instance is filed in every cell its filed box widened by a pixel on
// each side reaches (the shape tests compare against right + 1 and bottom + 1); as such a box
// spans at most kAsideCells cells, every side lies within 16 bits of each of its cells' corners.
struct Head {
    int16_t left, top, right, bottom;
};

// One group's entries in one block: the heads side by side, eight to a cache line, then the
// instances, read only for a head that passes or when an instance looks for its own entry.
class Entries {
public:
    Entries() = default;
    Entries(Entries&& other) noexcept { Swap(other); }
    Entries& operator=(Entries&& other) noexcept {
        Swap(other);
        return *this;
    }
    Entries(const Entries&) = delete;
    Entries& operator=(const Entries&) = delete;
    ~Entries() { ::operator delete(m_Block); }

    void Swap(Entries& other) noexcept {
        std::swap(m_Block, other.m_Block);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }
    uint32_t Size() const { return m_Size; }
    bool Empty() const { return m_Size == 0; }
    Head* Heads() const { return static_cast<Head*>(m_Block); }
    CInstance** Instances() const { return reinterpret_cast<CInstance**>(Heads() + m_Capacity); }
    void Push(const Head& head, CInstance* in) {
        if (m_Size == m_Capacity) Grow();
        Heads()[m_Size] = head;
        Instances()[m_Size] = in;
        ++m_Size;
    }
    // The place of the instance's entry, or -1.
    int64_t IndexOf(const CInstance* in) const {
        CInstance** ins = Instances();
        for (uint32_t i = 0; i < m_Size; ++i)
            if (ins[i] == in) return i;
        return -1;
    }
    // Start fetching the heads, or the instances.
    void PrefetchHeads() const { PrefetchBytes(m_Block, m_Size * sizeof(Head)); }
    void PrefetchInstances() const { PrefetchBytes(Instances(), m_Size * sizeof(CInstance*)); }
    // The last entry takes the place of the one taken out; answers its instance (null when the
    // one taken out was the last).
    CInstance* RemoveAt(uint32_t i) {
        --m_Size;
        if (i == m_Size) return nullptr;
        Heads()[i] = Heads()[m_Size];
        return Instances()[i] = Instances()[m_Size];
    }

private:
    static void PrefetchBytes(const void* at, size_t bytes) {
        for (size_t b = 0; b < bytes; b += 64) __builtin_prefetch(static_cast<const char*>(at) + b);
    }
    void Grow() {
        const uint32_t capacity = m_Capacity ? m_Capacity * 2 : 8;
        void* block = ::operator new(capacity * (sizeof(Head) + sizeof(CInstance*)));
        if (m_Size) {
            std::memcpy(block, m_Block, m_Size * sizeof(Head));
            std::memcpy(static_cast<Head*>(block) + capacity, Instances(), m_Size * sizeof(CInstance*));
        }
        ::operator delete(m_Block);
        m_Block = block;
        m_Capacity = capacity;
    }

    void* m_Block = nullptr;
    uint32_t m_Size = 0, m_Capacity = 0;
};

// The place of the cell among the cells the instance is filed in, row by row. The entries of the
// first kSlotCells keep their places on the instance, so that a filing finds them however many
// entries their groups hold; the others are looked for.
constexpr int64_t kSlotCells = 4;
int64_t CellPlace(const CInstance* in, int64_t cx, int64_t cy) {
    return (cy - in->m_GridCells[1]) * (int64_t{in->m_GridCells[2]} - in->m_GridCells[0] + 1) + (cx - in->m_GridCells[0]);
}
// The place of the instance's entry in the cell (cx, cy), -1 when it has none there.
int64_t FindEntry(const Entries& v, const CInstance* in, int64_t cx, int64_t cy) {
    const int64_t place = CellPlace(in, cx, cy);
    if (place >= 0 && place < kSlotCells) {
        const int32_t slot = in->m_GridSlots[place];
        if (slot >= 0 && static_cast<uint32_t>(slot) < v.Size() && v.Instances()[slot] == in) return slot;
    }
    return v.IndexOf(in);
}
void PutEntry(Entries& v, const Head& head, CInstance* in, int64_t cx, int64_t cy) {
    const int64_t place = CellPlace(in, cx, cy);
    if (place >= 0 && place < kSlotCells) in->m_GridSlots[place] = static_cast<int32_t>(v.Size());
    v.Push(head, in);
}
void TakeEntry(Entries& v, uint32_t at, int64_t cx, int64_t cy) {
    CInstance* moved = v.RemoveAt(at);
    if (!moved) return;
    const int64_t place = CellPlace(moved, cx, cy);
    if (place >= 0 && place < kSlotCells) moved->m_GridSlots[place] = static_cast<int32_t>(at);
}

// A cell's entries, in one group for each set of lists its instances are in: a gathering for a
// list reads only the groups whose sets hold it, however many instances of other objects crowd
// the cell. Groups stay when they empty, to be filled again.
struct Group {
    const InstanceGridSet* set;
    Entries entries;
};
using Groups = std::vector<Group>;

bool Empty(const Groups& groups) {
    for (const Group& group : groups)
        if (!group.entries.Empty()) return false;
    return true;
}
Entries* FindGroup(Groups& groups, const InstanceGridSet* set) {
    for (Group& group : groups)
        if (group.set == set) return &group.entries;
    return nullptr;
}
Entries& ObtainGroup(Groups& groups, const InstanceGridSet* set) {
    if (Entries* entries = FindGroup(groups, set)) return *entries;
    groups.push_back(Group{set, Entries()});
    return groups.back().entries;
}

// The cells that hold instances, in an open-addressed table: a lookup costs one probe of a flat
// array rather than a walk through a node, and a slot fills half a cache line. Cells are not
// taken out when they empty; the table drops the empty ones when it grows. A key has its top
// bit clear, so a slot with the top bit set is free.
constexpr uint64_t kFree = uint64_t{1} << 63;

struct alignas(32) Cell {
    uint64_t key = kFree;
    Groups groups;
};

class CellTable {
public:
    CellTable() : m_Slots(1024) {}

    Groups* Find(uint64_t key) {
        for (size_t i = Home(key);; i = (i + 1) & (m_Slots.size() - 1)) {
            Cell& c = m_Slots[i];
            if (c.key == key) return &c.groups;
            if (c.key == kFree) return nullptr;
        }
    }
    // Starts fetching the slot a lookup of the key probes first.
    void PrefetchSlot(uint64_t key) const { __builtin_prefetch(&m_Slots[Home(key)]); }
    Groups& Obtain(uint64_t key) {
        if (Groups* v = Find(key)) return *v;
        if ((m_Used + 1) * 2 > m_Slots.size()) Grow();
        ++m_Used;
        return Place(key);
    }

private:
    // The top bits of the key's Fibonacci hash.
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_Shift); }
    Groups& Place(uint64_t key) {
        size_t i = Home(key);
        while (m_Slots[i].key != kFree) i = (i + 1) & (m_Slots.size() - 1);
        m_Slots[i].key = key;
        return m_Slots[i].groups;
    }
    void Grow() {
        size_t kept = 0;
        for (const Cell& c : m_Slots) kept += c.key != kFree && !Empty(c.groups);
        size_t size = m_Slots.size();
        while ((kept + 1) * 4 > size) size *= 2;
        std::vector<Cell> old(size);
        old.swap(m_Slots);
        m_Shift = 64;
        for (size_t n = size; n > 1; n >>= 1) --m_Shift;
        m_Used = 0;
        for (Cell& c : old)
            if (c.key != kFree && !Empty(c.groups)) {
                Place(c.key).swap(c.groups);
                ++m_Used;
            }
    }

    std::vector<Cell> m_Slots;
    size_t m_Used = 0;
    int m_Shift = 54;  // 64 - log2 of the table's size
};

// The key of a set of lists: each list's address and bit, in order of address. A list made
// later at the address of one gone has a key of its own unless its bit is the same too, when
// the set means the same lists.
using SetKey = std::vector<std::pair<const ObjectInstanceList*, uint64_t>>;

struct Grid {
    CellTable cells;
    // Every set of lists instances have been in, made once and kept; the set of no list.
    std::map<SetKey, std::unique_ptr<InstanceGridSet>> sets;
    InstanceGridSet none;
    // The key last looked up and its set: instances made one after another share it.
    SetKey lastKey;
    const InstanceGridSet* lastSet = nullptr;
    std::vector<CInstance*> aside;
    std::vector<CInstance*> queue;
    // Every bit of the lists the queued instances are in (or more): a gathering for a list none
    // of them is in leaves them queued, as none of them can be gathered for it.
    uint64_t queuedLists = 0;
};

Grid& TheGrid() {
    static Grid* grid = new Grid;  // outlives every instance deleted at exit
    return *grid;
}

const InstanceGridSet* SetOf(Grid& g, const CInstance* in) { return in->m_GridSet ? in->m_GridSet : &g.none; }

// The set of the lists the instance's entries are in now.
const InstanceGridSet* CurrentSet(Grid& g, const CInstance* in) {
    static SetKey key;  // the lists of one instance, a handful
    key.clear();
    for (const ObjectInstanceLink* l = in->m_pObjectLinks; l; l = l->nextOfInstance)
        if (l->list) key.emplace_back(l->list, l->list->bit);
    if (key.empty()) return &g.none;
    std::sort(key.begin(), key.end());
    key.erase(std::unique(key.begin(), key.end()), key.end());
    if (g.lastSet && key == g.lastKey) return g.lastSet;
    std::unique_ptr<InstanceGridSet>& set = g.sets[key];
    if (!set) {
        set = std::make_unique<InstanceGridSet>();
        for (const auto& [list, bit] : key) {
            set->lists.push_back(list);
            set->bits |= bit;
        }
    }
    g.lastKey = key;
    g.lastSet = set.get();
    return set.get();
}

// Whole cells are 2^kCellShift pixels: the shift rounds towards minus infinity.
int64_t CellOf(int64_t v) { return v >> kCellShift; }

// Cells whose numbers agree in their low 31 and 32 bits would share a key; the cells a 32-bit
// box reaches never do, and a gathering skips every other cell (an entry's box is relative to
// its cell's corner, so another cell's entries would read as lying elsewhere).
constexpr int64_t kFiledCell = (int64_t{1} << (31 - kCellShift)) + 1;  // no filed cell lies farther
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
        const InstanceGridSet* set = SetOf(g, in);
        for (int64_t cy = in->m_GridCells[1]; cy <= in->m_GridCells[3]; ++cy)
            for (int64_t cx = in->m_GridCells[0]; cx <= in->m_GridCells[2]; ++cx) {
                Groups* cell = g.cells.Find(Key(cx, cy));
                Entries* v = cell ? FindGroup(*cell, set) : nullptr;
                if (!v) continue;
                const int64_t at = FindEntry(*v, in, cx, cy);
                if (at >= 0) TakeEntry(*v, static_cast<uint32_t>(at), cx, cy);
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
    int32_t box[4] = {std::min(in->m_BBoxLeft, in->m_BBoxRight), std::min(in->m_BBoxTop, in->m_BBoxBottom),
                      std::max(in->m_BBoxLeft, in->m_BBoxRight), std::max(in->m_BBoxTop, in->m_BBoxBottom)};
    if (in->m_GridFiled == kInCells) {
        // A box within the one filed, and not much smaller, needs nothing: a gathering answers
        // every instance whose box may meet its area, and the filed box holds this one.
        const int32_t* filed = in->m_GridBox;
        if (box[0] >= filed[0] && box[1] >= filed[1] && box[2] <= filed[2] && box[3] <= filed[3] &&
            int64_t{filed[2]} - filed[0] <= int64_t{box[2]} - box[0] + 2 * kMoveRoom &&
            int64_t{filed[3]} - filed[1] <= int64_t{box[3]} - box[1] + 2 * kMoveRoom)
            return;
        // One that moves is filed with room to move a few pixels more without filing again.
        if (int64_t{box[0]} - kMoveRoom > INT32_MIN && int64_t{box[1]} - kMoveRoom > INT32_MIN &&
            int64_t{box[2]} + kMoveRoom < INT32_MAX && int64_t{box[3]} + kMoveRoom < INT32_MAX) {
            box[0] -= kMoveRoom, box[1] -= kMoveRoom;
            box[2] += kMoveRoom, box[3] += kMoveRoom;
        }
    }
    const int64_t cells[4] = {CellOf(int64_t{box[0]} - 1), CellOf(int64_t{box[1]} - 1), CellOf(int64_t{box[2]} + 1),
                              CellOf(int64_t{box[3]} + 1)};
    if ((cells[2] - cells[0] + 1) * (cells[3] - cells[1] + 1) > kAsideCells) {
        PutAside(g, in);
        return;
    }
    const bool sameBox = in->m_GridBox[0] == box[0] && in->m_GridBox[1] == box[1] && in->m_GridBox[2] == box[2] &&
                         in->m_GridBox[3] == box[3];
    for (int i = 0; i < 4; ++i) in->m_GridBox[i] = box[i];
    // The entry's head in the cell (cx, cy).
    auto head = [&](int64_t cx, int64_t cy) {
        const int64_t ox = cx * kCellSize, oy = cy * kCellSize;
        return Head{static_cast<int16_t>(box[0] - ox), static_cast<int16_t>(box[1] - oy), static_cast<int16_t>(box[2] - ox),
                    static_cast<int16_t>(box[3] - oy)};
    };
    const InstanceGridSet* set = SetOf(g, in);
    if (in->m_GridFiled == kInCells && in->m_GridCells[0] == cells[0] && in->m_GridCells[1] == cells[1] &&
        in->m_GridCells[2] == cells[2] && in->m_GridCells[3] == cells[3]) {
        // The same cells: only the entries change, if anything does.
        if (sameBox) return;
        for (int64_t cy = cells[1]; cy <= cells[3]; ++cy)
            for (int64_t cx = cells[0]; cx <= cells[2]; ++cx) {
                Entries& v = ObtainGroup(g.cells.Obtain(Key(cx, cy)), set);
                const int64_t at = FindEntry(v, in, cx, cy);
                if (at >= 0) v.Heads()[at] = head(cx, cy);
            }
        return;
    }
    Unfile(g, in);
    for (int i = 0; i < 4; ++i) in->m_GridCells[i] = static_cast<int32_t>(cells[i]);
    for (int64_t cy = cells[1]; cy <= cells[3]; ++cy)
        for (int64_t cx = cells[0]; cx <= cells[2]; ++cx) PutEntry(ObtainGroup(g.cells.Obtain(Key(cx, cy)), set), head(cx, cy), in, cx, cy);
    in->m_GridFiled = kInCells;
}

// The first cell the instance was filed in.
uint64_t FirstKey(const CInstance* in) { return Key(in->m_GridCells[0], in->m_GridCells[1]); }

// The groups of the instance's first cell, which a gathering reads, and the heads and instances
// of its own group there, which a filing looks through for its own entry.
void PrefetchEntries(Grid& g, const CInstance* in) {
    if (in->m_GridFiled != kInCells) return;
    Groups* cell = g.cells.Find(FirstKey(in));
    if (!cell) return;
    __builtin_prefetch(cell->data());
    if (const Entries* v = FindGroup(*cell, SetOf(g, in))) {
        v->PrefetchHeads();
        v->PrefetchInstances();
    }
}

// Files every queued instance but `keep`, which stays queued: a gathering that leaves an
// instance out need not file it, and a query's own instance, moved there only for its test, goes
// back as it was.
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
    g.queuedLists = kept ? g.queue[0]->m_GridLists : 0;
}

// Takes the queued instance out of the queue, the last one taking its place: a queue that no
// gathering empties (none asks for the lists of its instances) keeps only instances waiting.
void Dequeue(Grid& g, CInstance* in) {
    const int32_t slot = in->m_GridQueueSlot;
    CInstance* last = g.queue.back();
    g.queue[slot] = last;
    if (last) last->m_GridQueueSlot = slot;
    g.queue.pop_back();
    in->m_GridQueueSlot = -1;
}

}  // namespace KW_LOCAL
}  // namespace

void InstanceGrid_Queue(CInstance* instance) {
    if (!instance) return;
    KW_LOCAL::Grid& g = KW_LOCAL::TheGrid();
    g.queuedLists |= instance->m_GridLists;
    if (instance->m_GridQueueSlot >= 0) return;
    instance->m_GridQueueSlot = static_cast<int32_t>(g.queue.size());
    g.queue.push_back(instance);
}

void InstanceGrid_Unqueue(CInstance* instance) {
    if (instance->m_GridQueueSlot >= 0) KW_LOCAL::Dequeue(KW_LOCAL::TheGrid(), instance);
}

void InstanceGrid_ListsChanged(CInstance* instance) {
    KW_LOCAL::Grid& g = KW_LOCAL::TheGrid();
    const InstanceGridSet* set = KW_LOCAL::CurrentSet(g, instance);
    if (set != KW_LOCAL::SetOf(g, instance)) {
        // Its entries are in the groups of the lists it was in: taken out, to be filed anew.
        if (instance->m_GridFiled == KW_LOCAL::kInCells) KW_LOCAL::Unfile(g, instance);
        instance->m_GridSet = set == &g.none ? nullptr : set;
    }
    instance->m_GridLists = set->bits;
    InstanceGrid_Queue(instance);
}

void InstanceGrid_Forget(CInstance* instance) {
    KW_LOCAL::Grid& g = KW_LOCAL::TheGrid();
    if (instance->m_GridQueueSlot >= 0) KW_LOCAL::Dequeue(g, instance);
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
    const uint64_t wanted = list ? list->bit : ~uint64_t{0};
    if (g.queuedLists & wanted) FileQueued(g, skip);
    // Each cell's heads are compared with the area relative to the cell's corner, clamped to
    // where no head reaches.
    auto relative = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -65536, 65536)); };
    // An area over a few cells fetches all their slots, then all their groups, before reading
    // any, so that the cells' waits overlap.
    const int64_t cellCount = (cx1 - cx0 + 1) * (cy1 - cy0 + 1);
    if (cellCount > 1 && cellCount <= kFetchedCells) {
        for (int64_t cy = cy0; cy <= cy1; ++cy)
            for (int64_t cx = cx0; cx <= cx1; ++cx) g.cells.PrefetchSlot(Key(cx, cy));
        for (int64_t cy = cy0; cy <= cy1; ++cy)
            for (int64_t cx = cx0; cx <= cx1; ++cx)
                if (const Groups* cell = g.cells.Find(Key(cx, cy))) __builtin_prefetch(cell->data());
    }
    // Whether the group's instances may be in the list asked for: its set holds the list (every
    // set, for a gathering of any list, but the set of no list).
    auto wantedGroup = [&](const InstanceGridSet* set) {
        if (!(set->bits & wanted)) return false;
        if (!list) return true;
        for (const ObjectInstanceList* l : set->lists)
            if (l == list) return true;
        return false;
    };
    for (int64_t cy = cy0; cy <= cy1; ++cy)
        for (int64_t cx = cx0; cx <= cx1; ++cx) {
            if (cx < -kFiledCell || cx > kFiledCell || cy < -kFiledCell || cy > kFiledCell) continue;
            const Groups* cell = g.cells.Find(Key(cx, cy));
            if (!cell) continue;
            const int64_t ox = cx * kCellSize, oy = cy * kCellSize;
            const int32_t rl = relative(l - ox), rr = relative(r - ox), rt = relative(t - oy), rb = relative(b - oy);
            // An instance over several cells is met in the first cell both it and the area
            // cover, and only there: one whose widened box starts left of this cell (or above)
            // is met here only in the area's first column (or row).
            const bool firstColumn = cx == cx0, firstRow = cy == cy0;
            for (const Group& group : *cell) {
                if (group.entries.Empty() || !wantedGroup(group.set)) continue;
                const Head* heads = group.entries.Heads();
                for (uint32_t i = 0, n = group.entries.Size(); i < n; ++i) {
                    const Head& h = heads[i];
                    if (h.left - 1 > rr || rl > h.right + 1 || h.top - 1 > rb || rt > h.bottom + 1 ||
                        (h.left < 1 && !firstColumn) || (h.top < 1 && !firstRow))
                        continue;
                    CInstance* in = group.entries.Instances()[i];
                    if (in != skip) out->push_back(in);
                }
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
