// The handle tables through which scripts reach the data structures: one table of object
// pointers per kind, indexed by small integers. Creation takes the first empty slot (the
// table grows by 16 slots), destruction empties the slot, and the tables never shrink.
// Slot allocation and release are locked, and so are look-ups on any thread but the game
// thread, which looks handles up without a lock: a worker thread may build a structure while
// the game thread uses the tables.
#pragma once
#include <atomic>
#include <cstdint>
#include "core/DynValue.h"
#include "core/Thread.h"

class CDS_Stack;
class CDS_Queue;
class CDS_List;
class CDS_Priority;
class CDS_HashMap;
class CDS_Grid2D;

// Kind codes, as ds_exists takes them.
enum DSKind : int32_t {
    DS_KIND_MAP = 1,
    DS_KIND_LIST = 2,
    DS_KIND_STACK = 3,
    DS_KIND_QUEUE = 4,
    DS_KIND_GRID = 5,
    DS_KIND_PRIORITY = 6,
};

// Takes the first empty slot (or a new one) and keeps it reserved until DS_Place fills it;
// a reserved slot names no structure.
int32_t DS_NewSlot(DSKind kind);
// Takes a slot and puts the structure in it in one step; the new handle.
int32_t DS_Insert(DSKind kind, void* object);
// Puts a structure into a reserved slot; the table owns it from then on.
void DS_Place(DSKind kind, int32_t handle, void* object);
// One kind's table. Changes are made under the tables' lock; the game thread reads count, slot
// array and slots without it, so those are read and written atomically.
struct DSHandleTable {
    int32_t capacity = 0;
    std::atomic<int32_t> count{0};
    std::atomic<void**> slots{nullptr};
    uint32_t* generations = nullptr;
    int32_t firstFree = 0;  // no slot below this one is empty
};
// Indexed by kind code 1 .. 6.
extern DSHandleTable g_DSHandleTables[7];
// Set while a slot array outgrown on another thread waits for the game thread to free it.
extern std::atomic<bool> g_DSHasOutgrown;
// The address a reserved slot holds until its structure is placed.
extern char g_DSReservedMarker;

// The look-up under the lock, or on the game thread after freeing outgrown slot arrays.
void* DS_GetLocked(DSKind kind, int32_t handle);

// The structure at the handle, or null when the handle names nothing. Every built-in runs on
// the game thread, which reads the table without the lock.
[[gnu::always_inline]] inline void* DS_Get(DSKind kind, int32_t handle) {
    if (kind < DS_KIND_MAP || kind > DS_KIND_PRIORITY) return nullptr;
    if (!g_OnGameThread || g_DSHasOutgrown.load(std::memory_order_relaxed)) [[unlikely]]
        return DS_GetLocked(kind, handle);
    const DSHandleTable& t = g_DSHandleTables[kind];
    if (static_cast<uint32_t>(handle) >= static_cast<uint32_t>(t.count.load(std::memory_order_acquire))) return nullptr;
    void* p = std::atomic_ref<void*>(t.slots.load(std::memory_order_acquire)[handle]).load(std::memory_order_acquire);
    return p == &g_DSReservedMarker ? nullptr : p;
}
bool DS_Exists(DSKind kind, int32_t handle);
// Empties the slot and gives its structure to the caller (null when it named nothing).
void* DS_Take(DSKind kind, int32_t handle);
// Slots in use (the bound below which handles can name a structure).
int32_t DS_TableCount(DSKind kind);
// True when the handle lies inside the table (its slot may be empty).
bool DS_InTable(DSKind kind, int32_t handle);
// Deletes a structure of the kind that has already left its table.
void DS_DeleteObject(DSKind kind, void* object);
// Takes the structure out of its slot and deletes it; false when the handle named nothing.
bool DS_DestroyHandle(DSKind kind, int32_t handle);
// Destroys every structure of every kind and empties the tables.
void DS_FreeAllTables();

// Counts how many times a slot has been filled; a mark remembers the count of the structure
// it names so that it never reaches a later occupant of the same slot.
uint32_t DS_SlotGeneration(DSKind kind, int32_t handle);

// Typed access.
inline CDS_Stack* DSStack_Get(int32_t h) { return static_cast<CDS_Stack*>(DS_Get(DS_KIND_STACK, h)); }
inline CDS_Queue* DSQueue_Get(int32_t h) { return static_cast<CDS_Queue*>(DS_Get(DS_KIND_QUEUE, h)); }
inline CDS_List* DSList_Get(int32_t h) { return static_cast<CDS_List*>(DS_Get(DS_KIND_LIST, h)); }
inline CDS_Priority* DSPriority_Get(int32_t h) { return static_cast<CDS_Priority*>(DS_Get(DS_KIND_PRIORITY, h)); }
inline CDS_Grid2D* DSGrid_Get(int32_t h) { return static_cast<CDS_Grid2D*>(DS_Get(DS_KIND_GRID, h)); }
CDS_HashMap* DSMap_Get(int32_t h);

int32_t DSStack_Create();
int32_t DSQueue_Create();
int32_t DSPriority_Create();
int32_t DSList_NewSlot();
int32_t DSMap_NewSlot();
// A new empty map (4096 buckets, or the given count) in the first free map slot.
int32_t DSMap_CreateWithBuckets(int32_t bucketCount);
// A new empty list in the first free list slot.
int32_t DSList_CreateEmpty();

// Calls visit with every value, key and priority that a structure of any kind holds (the
// tables stay locked meanwhile): the script-object collection reaches objects through it.
void DS_ForEachValue(void (*visit)(const DynValue* value));

// Table readers for the remote debugger: the slot array (empty slots are null) and its count.
CDS_Stack** DS_GetStackTable(int32_t* count);
CDS_Queue** DS_GetQueueTable(int32_t* count);
CDS_Priority** DS_GetPriorityTable(int32_t* count);
CDS_Grid2D** DS_GetGridTable(int32_t* count);

// Marks the value (a real) as the handle of a map (KIND_TAG_MAP) or list (KIND_TAG_LIST)
// that its container owns: the kind word becomes the mark alone and the flags word the
// generation of the structure the handle names now.
void DS_SetMark(DynValue* value, uint32_t mark);
// ORs a mark into a stored value's kind word (a list entry), remembering the generation.
void DS_AddMark(DynValue* value, uint32_t mark);

// Destroys the map or list that a marked value names, when it is still the structure the
// mark was made for and is not being cleared right now. Inside a teardown the destruction
// is deferred to its end, so nesting of any depth never recurses and cycles end.
void DS_DestroyNested(const DynValue* value);

// Declares a structure as being cleared while alive: marks that name it are skipped, and
// nested structures taken out meanwhile are destroyed when the outermost scope ends.
class DSTeardownScope {
public:
    explicit DSTeardownScope(const void* object);
    ~DSTeardownScope();
    DSTeardownScope(const DSTeardownScope&) = delete;
    DSTeardownScope& operator=(const DSTeardownScope&) = delete;
};

// For walkers that follow the marks into nested structures (an encoder writing nested
// objects): a structure already on the walk's current path is a cycle and must not be
// entered again. Entered() is false for such a structure; the guard then records nothing.
class DSWalkGuard {
public:
    explicit DSWalkGuard(const void* structure);
    ~DSWalkGuard();
    DSWalkGuard(const DSWalkGuard&) = delete;
    DSWalkGuard& operator=(const DSWalkGuard&) = delete;
    bool Entered() const { return m_Entered; }

private:
    const void* m_Structure;
    bool m_Entered;
};
