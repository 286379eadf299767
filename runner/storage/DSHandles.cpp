#include "storage/DSHandles.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/MemoryManager.h"
#include "core/Thread.h"
#include "storage/DSContainers.h"
#include "storage/DSGrid.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"

DSHandleTable g_DSHandleTables[7];
std::atomic<bool> g_DSHasOutgrown{false};
char g_DSReservedMarker;

namespace {
namespace KW_LOCAL {

// Changes to a table take g_TableLock. Other threads read under the lock too; the game thread
// reads count, slot array and slots without it (DS_Get in DSHandles.h). For that, count, the
// slot array's address and the slots are read and written atomically, a slot array the game
// thread may still be reading is never freed under it (see GrowSlots), and a slot is filled
// only after its structure is made.

// A reserved slot holds this marker until its structure is placed.
void* const RESERVED = &g_DSReservedMarker;

std::mutex g_TableLock;

// Slot arrays outgrown while another thread held the lock: the game thread may have been
// reading them, so they are freed by the game thread itself, at its next look-up or change.
std::vector<void**> g_Outgrown;

DSHandleTable& TableOf(DSKind kind) { return g_DSHandleTables[static_cast<int>(kind) >= 1 && static_cast<int>(kind) <= 6 ? kind : 0]; }

bool ValidKind(DSKind kind) { return kind >= DS_KIND_MAP && kind <= DS_KIND_PRIORITY; }

std::atomic_ref<void*> Slot(const DSHandleTable& t, int32_t handle) {
    return std::atomic_ref<void*>(t.slots.load(std::memory_order_relaxed)[handle]);
}

// The structure at the handle, or null. Under the lock, or on the game thread.
[[gnu::always_inline]] inline void* LiveSlot(const DSHandleTable& t, int32_t handle) {
    if (handle < 0 || handle >= t.count.load(std::memory_order_acquire)) return nullptr;
    void* p = std::atomic_ref<void*>(t.slots.load(std::memory_order_acquire)[handle]).load(std::memory_order_acquire);
    return p == RESERVED ? nullptr : p;
}

// Called with the lock held, on the game thread.
void FreeOutgrown() {
    for (void** slots : g_Outgrown) MEM_FREE(slots);
    g_Outgrown.clear();
    g_DSHasOutgrown.store(false, std::memory_order_relaxed);
}

// The game thread's look-ups start here: arrays outgrown on another thread are freed first
// (the game thread is between look-ups, so it reads none of them).
void FreeOutgrownOnGameThread() {
    if (!g_DSHasOutgrown.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(g_TableLock);
    FreeOutgrown();
}

// Called with the lock held: 16 slots more. The game thread frees the old array at once; any
// other thread keeps it for the game thread to free, as the game thread may be reading it.
void GrowSlots(DSHandleTable& t) {
    const int32_t capacity = t.count.load(std::memory_order_relaxed) + 16;
    void** old = t.slots.load(std::memory_order_relaxed);
    void** slots = nullptr;
    if (g_OnGameThread) {
        slots = static_cast<void**>(MEM_REALLOC(old, sizeof(void*) * static_cast<size_t>(capacity)));
    } else {
        slots = static_cast<void**>(MEM_ALLOC(sizeof(void*) * static_cast<size_t>(capacity)));
        if (old != nullptr) {
            std::memcpy(slots, old, sizeof(void*) * static_cast<size_t>(t.capacity));
            g_Outgrown.push_back(old);
            g_DSHasOutgrown.store(true, std::memory_order_relaxed);
        }
    }
    t.generations = static_cast<uint32_t*>(MEM_REALLOC(t.generations, sizeof(uint32_t) * static_cast<size_t>(capacity)));
    t.capacity = capacity;
    t.slots.store(slots, std::memory_order_release);
}

// Called with the lock held.
void EmptySlot(DSHandleTable& t, int32_t handle) {
    Slot(t, handle).store(nullptr, std::memory_order_relaxed);
    if (handle < t.firstFree) t.firstFree = handle;
}

// Called with the lock held.
int32_t ReserveSlot(DSHandleTable& t) {
    if (g_OnGameThread) FreeOutgrown();
    const int32_t count = t.count.load(std::memory_order_relaxed);
    for (int32_t i = t.firstFree; i < count; ++i) {
        if (!Slot(t, i).load(std::memory_order_relaxed)) {
            Slot(t, i).store(RESERVED, std::memory_order_relaxed);
            t.firstFree = i + 1;
            return i;
        }
    }
    t.firstFree = count + 1;
    if (count >= t.capacity) GrowSlots(t);
    Slot(t, count).store(RESERVED, std::memory_order_relaxed);
    // Published after the slot array that holds the new slot.
    t.count.store(count + 1, std::memory_order_release);
    return count;
}

// Called with the lock held. The structure is made before its slot names it.
void FillSlot(DSHandleTable& t, int32_t handle, void* object) {
    Slot(t, handle).store(object, std::memory_order_release);
    uint32_t g = t.generations[handle] + 1;
    if (g == 0 || g == DS_MARK_GENERATION_NONE) g = 1;
    t.generations[handle] = g;
}

template <typename T>
int32_t CreateIn(DSKind kind) {
    return DS_Insert(kind, new T());
}

// Teardown state of the calling thread.
struct Teardown {
    std::vector<const void*> clearing;
    std::vector<std::pair<DSKind, void*>> pending;
    int depth = 0;
    bool draining = false;
};
thread_local Teardown g_Teardown;

void DrainPending() {
    Teardown& td = g_Teardown;
    if (td.draining) return;
    td.draining = true;
    while (!td.pending.empty()) {
        auto [kind, object] = td.pending.back();
        td.pending.pop_back();
        DS_DeleteObject(kind, object);
    }
    td.draining = false;
}

template <typename T>
T** TableArray(DSKind kind, int32_t* count) {
    std::lock_guard<std::mutex> lock(g_TableLock);
    DSHandleTable& t = TableOf(kind);
    if (count) *count = t.count.load(std::memory_order_relaxed);
    return reinterpret_cast<T**>(t.slots.load(std::memory_order_relaxed));
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

void VisitValues(const DynValue* values, int64_t first, int64_t end, void (*visit)(const DynValue*)) {
    for (int64_t i = first; values && i < end; ++i) visit(&values[i]);
}

void VisitStructure(DSKind kind, const void* object, void (*visit)(const DynValue*)) {
    switch (kind) {
    case DS_KIND_STACK: {
        const auto* s = static_cast<const CDS_Stack*>(object);
        VisitValues(s->Values(), 0, s->Size(), visit);
        break;
    }
    case DS_KIND_QUEUE: {
        const auto* q = static_cast<const CDS_Queue*>(object);
        VisitValues(q->Values(), q->HeadIndex(), q->TailIndex(), visit);
        break;
    }
    case DS_KIND_LIST: {
        const auto* l = static_cast<const CDS_List*>(object);
        VisitValues(l->Values(), 0, l->Size(), visit);
        break;
    }
    case DS_KIND_PRIORITY: {
        const auto* p = static_cast<const CDS_Priority*>(object);
        VisitValues(p->Values(), 0, p->Size(), visit);
        VisitValues(p->Priorities(), 0, p->Size(), visit);
        break;
    }
    case DS_KIND_GRID: {
        const auto* g = static_cast<const CDS_Grid2D*>(object);
        VisitValues(g->Cells(), 0, g->CellCount(), visit);
        break;
    }
    case DS_KIND_MAP: {
        const DSMapHash* hash = static_cast<const CDS_HashMap*>(object)->Hash();
        for (int32_t b = hash ? DSMapHash_NextUsed(hash, 0) : -1; b >= 0; b = DSMapHash_NextUsed(hash, b + 1)) {
            for (const DSMapNode* n = DSMapHash_Bucket(hash, b)->first; n; n = n->next) {
                if (!n->entry) continue;
                visit(&n->entry->key);
                visit(&n->entry->value);
            }
        }
        break;
    }
    }
}

}  // namespace KW_LOCAL
}  // namespace

void DS_ForEachValue(void (*visit)(const DynValue* value)) {
    using namespace KW_LOCAL;
    std::lock_guard<std::mutex> lock(g_TableLock);
    for (DSKind kind : {DS_KIND_MAP, DS_KIND_LIST, DS_KIND_STACK, DS_KIND_QUEUE, DS_KIND_GRID, DS_KIND_PRIORITY}) {
        const DSHandleTable& t = TableOf(kind);
        for (int32_t h = 0; h < t.count.load(std::memory_order_relaxed); ++h) {
            const void* object = LiveSlot(t, h);
            if (object) VisitStructure(kind, object, visit);
        }
    }
}

int32_t DS_NewSlot(DSKind kind) {
    using namespace KW_LOCAL;
    if (!ValidKind(kind)) return -1;
    std::lock_guard<std::mutex> lock(g_TableLock);
    return ReserveSlot(TableOf(kind));
}

int32_t DS_Insert(DSKind kind, void* object) {
    using namespace KW_LOCAL;
    if (!ValidKind(kind)) return -1;
    std::lock_guard<std::mutex> lock(g_TableLock);
    DSHandleTable& t = TableOf(kind);
    int32_t h = ReserveSlot(t);
    FillSlot(t, h, object);
    return h;
}

void DS_Place(DSKind kind, int32_t handle, void* object) {
    using namespace KW_LOCAL;
    if (!ValidKind(kind)) return;
    std::lock_guard<std::mutex> lock(g_TableLock);
    DSHandleTable& t = TableOf(kind);
    if (handle < 0 || handle >= t.count.load(std::memory_order_relaxed)) return;
    if (Slot(t, handle).load(std::memory_order_relaxed) != RESERVED) return;
    FillSlot(t, handle, object);
}

// DS_Get away from the game thread, or after another thread outgrew a slot array.
void* DS_GetLocked(DSKind kind, int32_t handle) {
    using namespace KW_LOCAL;
    if (!ValidKind(kind)) return nullptr;
    if (g_OnGameThread) {
        FreeOutgrownOnGameThread();
        return LiveSlot(g_DSHandleTables[kind], handle);
    }
    std::lock_guard<std::mutex> lock(g_TableLock);
    return LiveSlot(TableOf(kind), handle);
}

bool DS_Exists(DSKind kind, int32_t handle) { return DS_Get(kind, handle) != nullptr; }

void* DS_Take(DSKind kind, int32_t handle) {
    using namespace KW_LOCAL;
    if (!ValidKind(kind)) return nullptr;
    std::lock_guard<std::mutex> lock(g_TableLock);
    DSHandleTable& t = TableOf(kind);
    void* object = LiveSlot(t, handle);
    if (object) EmptySlot(t, handle);
    return object;
}

// Count only grows while the game runs: a count read without the lock is one the table had.
int32_t DS_TableCount(DSKind kind) {
    using namespace KW_LOCAL;
    if (!ValidKind(kind)) return 0;
    return TableOf(kind).count.load(std::memory_order_acquire);
}

bool DS_InTable(DSKind kind, int32_t handle) { return handle >= 0 && handle < DS_TableCount(kind); }

uint32_t DS_SlotGeneration(DSKind kind, int32_t handle) {
    using namespace KW_LOCAL;
    if (!ValidKind(kind)) return DS_MARK_GENERATION_NONE;
    std::lock_guard<std::mutex> lock(g_TableLock);
    const DSHandleTable& t = TableOf(kind);
    if (handle < 0 || handle >= t.count.load(std::memory_order_relaxed)) return DS_MARK_GENERATION_NONE;
    return t.generations[handle];
}

void DS_DeleteObject(DSKind kind, void* object) {
    if (!object) return;
    switch (kind) {
    case DS_KIND_MAP: delete static_cast<CDS_HashMap*>(object); break;
    case DS_KIND_LIST: delete static_cast<CDS_List*>(object); break;
    case DS_KIND_STACK: delete static_cast<CDS_Stack*>(object); break;
    case DS_KIND_QUEUE: delete static_cast<CDS_Queue*>(object); break;
    case DS_KIND_GRID: delete static_cast<CDS_Grid2D*>(object); break;
    case DS_KIND_PRIORITY: delete static_cast<CDS_Priority*>(object); break;
    }
}

bool DS_DestroyHandle(DSKind kind, int32_t handle) {
    void* object = DS_Take(kind, handle);
    if (!object) return false;
    DS_DeleteObject(kind, object);
    return true;
}

void DS_FreeAllTables() {
    using namespace KW_LOCAL;
    for (int k = DS_KIND_MAP; k <= DS_KIND_PRIORITY; ++k) {
        DSKind kind = static_cast<DSKind>(k);
        for (int32_t h = 0; h < DS_TableCount(kind); ++h) DS_DestroyHandle(kind, h);
    }
    std::lock_guard<std::mutex> lock(g_TableLock);
    for (DSHandleTable& t : g_DSHandleTables) {
        MEM_FREE(t.slots.load(std::memory_order_relaxed));
        MEM_FREE(t.generations);
        t.capacity = 0;
        t.count.store(0, std::memory_order_release);
        t.slots.store(nullptr, std::memory_order_release);
        t.generations = nullptr;
        t.firstFree = 0;
    }
    FreeOutgrown();
}

CDS_HashMap* DSMap_Get(int32_t h) { return static_cast<CDS_HashMap*>(DS_Get(DS_KIND_MAP, h)); }

int32_t DSStack_Create() { return KW_LOCAL::CreateIn<CDS_Stack>(DS_KIND_STACK); }
int32_t DSQueue_Create() { return KW_LOCAL::CreateIn<CDS_Queue>(DS_KIND_QUEUE); }
int32_t DSPriority_Create() { return KW_LOCAL::CreateIn<CDS_Priority>(DS_KIND_PRIORITY); }
int32_t DSList_NewSlot() { return DS_NewSlot(DS_KIND_LIST); }
int32_t DSMap_NewSlot() { return DS_NewSlot(DS_KIND_MAP); }

int32_t DSMap_CreateWithBuckets(int32_t bucketCount) { return DS_Insert(DS_KIND_MAP, new CDS_HashMap(bucketCount)); }
int32_t DSList_CreateEmpty() { return DS_Insert(DS_KIND_LIST, new CDS_List()); }

CDS_Stack** DS_GetStackTable(int32_t* count) { return KW_LOCAL::TableArray<CDS_Stack>(DS_KIND_STACK, count); }
CDS_Queue** DS_GetQueueTable(int32_t* count) { return KW_LOCAL::TableArray<CDS_Queue>(DS_KIND_QUEUE, count); }
CDS_Priority** DS_GetPriorityTable(int32_t* count) { return KW_LOCAL::TableArray<CDS_Priority>(DS_KIND_PRIORITY, count); }
CDS_Grid2D** DS_GetGridTable(int32_t* count) { return KW_LOCAL::TableArray<CDS_Grid2D>(DS_KIND_GRID, count); }

// --- nesting marks -------------------------------------------------------------------------

void DS_SetMark(DynValue* value, uint32_t mark) {
    DSKind kind = (mark & KIND_TAG_MAP) ? DS_KIND_MAP : DS_KIND_LIST;
    value->kind = mark;
    value->flags = DS_SlotGeneration(kind, DS_HandleFromReal(value->real));
}

void DS_AddMark(DynValue* value, uint32_t mark) {
    bool real = value->Kind() == VALUE_REAL;
    value->kind |= mark;
    if (!real) return;
    DSKind kind = (mark & KIND_TAG_MAP) ? DS_KIND_MAP : DS_KIND_LIST;
    value->flags = DS_SlotGeneration(kind, DS_HandleFromReal(value->real));
}

void DS_DestroyNested(const DynValue* value) {
    using namespace KW_LOCAL;
    if (!DS_IsMarked(value)) return;
    DSKind kind = (value->kind & KIND_TAG_MAP) ? DS_KIND_MAP : DS_KIND_LIST;
    int32_t h = DS_HandleFromReal(value->real);
    uint32_t generation = value->flags;
    if (generation == DS_MARK_GENERATION_NONE) return;
    Teardown& td = g_Teardown;
    void* object = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_TableLock);
        DSHandleTable& t = TableOf(kind);
        object = LiveSlot(t, h);
        if (!object) return;
        if (generation != 0 && generation != t.generations[h]) return;
        if (std::find(td.clearing.begin(), td.clearing.end(), object) != td.clearing.end()) return;
        EmptySlot(t, h);
    }
    td.pending.emplace_back(kind, object);
    if (td.depth == 0) DrainPending();
}

DSTeardownScope::DSTeardownScope(const void* object) {
    KW_LOCAL::g_Teardown.clearing.push_back(object);
    KW_LOCAL::g_Teardown.depth++;
}

DSTeardownScope::~DSTeardownScope() {
    using namespace KW_LOCAL;
    Teardown& td = g_Teardown;
    // The outermost structure stays marked as being cleared while what it owned goes: a
    // nested structure that refers back to it must not destroy it.
    if (td.depth == 1) DrainPending();
    td.clearing.pop_back();
    td.depth--;
}

namespace {
namespace KW_LOCAL {
// The structures on the current walk's path; a set, so that a walk thousands of levels deep
// checks each step in constant time.
thread_local std::unordered_set<const void*> g_WalkPath;
}  // namespace KW_LOCAL
}  // namespace

DSWalkGuard::DSWalkGuard(const void* structure) : m_Structure(structure) {
    m_Entered = KW_LOCAL::g_WalkPath.insert(structure).second;
}

DSWalkGuard::~DSWalkGuard() {
    if (m_Entered) KW_LOCAL::g_WalkPath.erase(m_Structure);
}
