/*
 * Writes the contents of script data structures into a buffer for a debugger, a page at a time,
 * and stores single edited values back into them. Debug_WriteDsPage and Debug_SetDsValue pick the
 * routine by container kind, and each routine looks its handle up afresh, so nothing is kept
 * between calls. Apart from the grid, a page is the element count, the page length and then the
 * elements. An edit counts its index in the same order as the page writer, so the two sides of
 * each container must change together.
 */
#include "net/debugger/DebugDataStructures.h"

#include "core/Console.h"
#include "net/debugger/DebugWire.h"
#include "storage/DSContainers.h"
#include "storage/DSGrid.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"

namespace {
namespace KW_LOCAL {

// Stands where the element count (or the grid's width) would be, so the first word alone tells a
// missing container from an empty one, whose count is 0.
constexpr uint32_t INVALID_HANDLE = 0xFFFFFFFFu;
// Compared with width times height: a 20 by 20 grid (400 cells) still goes out whole, a 20 by 21
// grid (420) does not.
constexpr int64_t GRID_WHOLE_LIMIT = 400;

void WriteInvalid(IBuffer* buffer) { Debug_WriteU32(buffer, INVALID_HANDLE); }

// The elements a page covers: [start, start + length) inside [0, count).
template <typename Visit>
void ForPage(int32_t count, int32_t start, int32_t length, Visit visit) {
    for (int32_t n = 0; n < length; ++n) {
        // Added in 64 bits, so a start close to the 32-bit maximum cannot overflow before the
        // range check.
        const int64_t i = int64_t{start} + n;
        if (i < 0 || i >= count) break;
        visit(static_cast<int32_t>(i));
    }
}

// The map's entry after index steps of its iteration order; null past the end.
MapEntry* MapEntryAt(CDS_HashMap* map, int32_t index) {
    if (!map->Hash()) return nullptr;
    MapEntry* entry = nullptr;
    DsMapIterator it = DsMapIterator_Begin(map->Hash(), &entry);
    for (int32_t i = 0; entry && i < index; ++i) entry = DsMapIterator_Next(&it);
    return entry;
}

// The stored value of a sequence container (stack, queue, priority queue): the containers
// hand out their value arrays read-only, the debugger's edit writes one element in place.
DynValue* Writable(const DynValue* value) { return const_cast<DynValue*>(value); }

// The constant true lets each setter return the store directly once its checks have passed.
bool Store(DynValue* slot, const DynValue* value) {
    DynValue_Assign(slot, value);
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

// Writes the header shared by all kinds but the grid and returns how many elements the caller is
// to write. A negative start asks for the whole container: start becomes 0, and the length is the
// full count if that fits one page, else 0, so only the size is told. Otherwise the length is what
// remains from start, capped at a page: count 5 and start 3 leave 2.
int32_t Debug_WritePageCount(IBuffer* buffer, int32_t count, int32_t* start) {
    Debug_WriteU32(buffer, static_cast<uint32_t>(count));
    int32_t length = 0;
    if (*start < 0) {
        *start = 0;
        length = count <= DEBUG_DS_PAGE ? count : 0;
    } else {
        length = count - *start;
        if (length > DEBUG_DS_PAGE) length = DEBUG_DS_PAGE;
    }
    Debug_WriteU32(buffer, static_cast<uint32_t>(length));
    return length;
}

void Debug_WriteDsList(IBuffer* buffer, int32_t handle, int32_t start) {
    const CDS_List* list = DSList_Get(handle);
    if (!list) return KW_LOCAL::WriteInvalid(buffer);
    const int32_t length = Debug_WritePageCount(buffer, list->Size(), &start);
    KW_LOCAL::ForPage(list->Size(), start, length, [&](int32_t i) { Debug_WriteValue(buffer, list->GetItem(i)); });
}

void Debug_WriteDsMap(IBuffer* buffer, int32_t handle, int32_t start) {
    CDS_HashMap* map = DSMap_Get(handle);
    if (!map) return KW_LOCAL::WriteInvalid(buffer);
    const int32_t size = map->Size();
    const int32_t length = Debug_WritePageCount(buffer, size, &start);
    // Covers an empty map, one too big to send whole, and a start at or past the end.
    if (length <= 0) return;
    MapEntry* entry = nullptr;
    DsMapIterator it{};
    if (map->Hash()) {
        it = DsMapIterator_Begin(map->Hash(), &entry);
        for (int32_t i = 0; entry && i < start; ++i) entry = DsMapIterator_Next(&it);
    }
    for (int32_t n = 0; n < length; ++n) {
        // The iteration ended before the announced length, or the map has no hash; a line is
        // logged for each absent entry and no pair is written for it.
        if (!entry) {
            g_pOutputConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", size, start, length);
            continue;
        }
        Debug_WriteValue(buffer, &entry->key);
        Debug_WriteValue(buffer, &entry->value);
        entry = DsMapIterator_Next(&it);
    }
}

void Debug_WriteDsStack(IBuffer* buffer, int32_t handle, int32_t start) {
    const CDS_Stack* stack = DSStack_Get(handle);
    if (!stack) return KW_LOCAL::WriteInvalid(buffer);
    const int32_t size = stack->Size();
    const int32_t length = Debug_WritePageCount(buffer, size, &start);
    // Element 0 of the page is the last of the value array: with 3 values, i = 0 reads
    // Values()[2].
    KW_LOCAL::ForPage(size, start, length, [&](int32_t i) { Debug_WriteValue(buffer, &stack->Values()[size - 1 - i]); });
}

void Debug_WriteDsQueue(IBuffer* buffer, int32_t handle, int32_t start) {
    const CDS_Queue* queue = DSQueue_Get(handle);
    if (!queue) return KW_LOCAL::WriteInvalid(buffer);
    const int32_t waiting = queue->Size();
    const int32_t length = Debug_WritePageCount(buffer, waiting, &start);
    // Positions count from the head, so values in the array before HeadIndex() are not shown.
    KW_LOCAL::ForPage(waiting, start, length,
            [&](int32_t i) { Debug_WriteValue(buffer, &queue->Values()[queue->HeadIndex() + i]); });
}

void Debug_WriteDsPriority(IBuffer* buffer, int32_t handle, int32_t start) {
    const CDS_Priority* priority = DSPriority_Get(handle);
    if (!priority) return KW_LOCAL::WriteInvalid(buffer);
    const int32_t length = Debug_WritePageCount(buffer, priority->Size(), &start);
    // Each element is a pair, value then priority as a 64-bit real, in the order the arrays hold
    // them; nothing is sorted here.
    KW_LOCAL::ForPage(priority->Size(), start, length, [&](int32_t i) {
        Debug_WriteValue(buffer, &priority->Values()[i]);
        Debug_WriteF64(buffer, DynValue_ToReal(&priority->Priorities()[i]));
    });
}

// The grid has its own header: width, height and number of columns that follow. The page unit is a
// column, so a non-negative startColumn yields that single column, or none when it is past the
// width. A negative one yields every column of a small enough grid, else none.
void Debug_WriteDsGrid(IBuffer* buffer, int32_t handle, int32_t startColumn) {
    const CDS_Grid2D* grid = DSGrid_Get(handle);
    if (!grid) return KW_LOCAL::WriteInvalid(buffer);
    const int32_t width = grid->Width();
    const int32_t height = grid->Height();
    Debug_WriteU32(buffer, static_cast<uint32_t>(width));
    Debug_WriteU32(buffer, static_cast<uint32_t>(height));
    int32_t first = 0;
    int32_t columns = 0;
    if (startColumn < 0) {
        columns = grid->CellCount() <= KW_LOCAL::GRID_WHOLE_LIMIT ? width : 0;
    } else if (startColumn < width) {
        first = startColumn;
        columns = 1;
    }
    Debug_WriteU32(buffer, static_cast<uint32_t>(columns));
    // Cells go out column by column: a 2 by 3 grid gives (0,0), (0,1), (0,2), (1,0) and so on.
    for (int32_t x = first; x < first + columns; ++x)
        for (int32_t y = 0; y < height; ++y) Debug_WriteValue(buffer, grid->Cell(x, y));
}

// False means only an unknown kind, with nothing written; a missing container still returns true,
// having written its marker.
bool Debug_WriteDsPage(IBuffer* buffer, int32_t kind, int32_t handle, int32_t start) {
    switch (kind) {
    case DEBUG_DS_LIST: Debug_WriteDsList(buffer, handle, start); return true;
    case DEBUG_DS_MAP: Debug_WriteDsMap(buffer, handle, start); return true;
    case DEBUG_DS_STACK: Debug_WriteDsStack(buffer, handle, start); return true;
    case DEBUG_DS_QUEUE: Debug_WriteDsQueue(buffer, handle, start); return true;
    case DEBUG_DS_PRIORITY: Debug_WriteDsPriority(buffer, handle, start); return true;
    case DEBUG_DS_GRID: Debug_WriteDsGrid(buffer, handle, start); return true;
    default: return false;
    }
}

bool Debug_SetDsListValue(int32_t handle, int32_t index, const DynValue* value) {
    CDS_List* list = DSList_Get(handle);
    if (!list || index < 0 || index >= list->Size()) return false;
    return KW_LOCAL::Store(list->GetItemForWrite(index), value);
}

bool Debug_SetDsMapValue(int32_t handle, int32_t index, const DynValue* value) {
    using namespace KW_LOCAL;
    CDS_HashMap* map = DSMap_Get(handle);
    if (!map || index < 0 || index >= map->Size()) return false;
    MapEntry* entry = MapEntryAt(map, index);
    // A map without a hash, or an iteration that ends early, gives no entry and the edit is
    // refused. The key is never changed.
    return entry && Store(&entry->value, value);
}

bool Debug_SetDsStackValue(int32_t handle, int32_t index, const DynValue* value) {
    CDS_Stack* stack = DSStack_Get(handle);
    if (!stack || index < 0 || index >= stack->Size()) return false;
    // The same reversal as in the page writer, so index 0 edits the value shown first.
    return KW_LOCAL::Store(KW_LOCAL::Writable(&stack->Values()[stack->Size() - 1 - index]), value);
}

bool Debug_SetDsQueueValue(int32_t handle, int32_t index, const DynValue* value) {
    CDS_Queue* queue = DSQueue_Get(handle);
    if (!queue || index < 0 || index >= queue->Size()) return false;
    return KW_LOCAL::Store(KW_LOCAL::Writable(&queue->Values()[queue->HeadIndex() + index]), value);
}

bool Debug_SetDsPriorityValue(int32_t handle, int32_t index, const DynValue* value) {
    CDS_Priority* priority = DSPriority_Get(handle);
    if (!priority || index < 0 || index >= priority->Size()) return false;
    // Only the value is replaced; the element keeps its priority and its place.
    return KW_LOCAL::Store(KW_LOCAL::Writable(&priority->Values()[index]), value);
}

bool Debug_SetDsGridValue(int32_t handle, int32_t x, int32_t y, const DynValue* value) {
    CDS_Grid2D* grid = DSGrid_Get(handle);
    if (!grid || x < 0 || x >= grid->Width() || y < 0 || y >= grid->Height()) return false;
    return KW_LOCAL::Store(grid->Cell(x, y), value);
}

// For a grid, index is the column and row the cell within it; the other kinds ignore row. False
// covers an unknown kind, a missing container and a position out of range alike.
bool Debug_SetDsValue(int32_t kind, int32_t handle, int32_t index, int32_t row, const DynValue* value) {
    switch (kind) {
    case DEBUG_DS_LIST: return Debug_SetDsListValue(handle, index, value);
    case DEBUG_DS_MAP: return Debug_SetDsMapValue(handle, index, value);
    case DEBUG_DS_STACK: return Debug_SetDsStackValue(handle, index, value);
    case DEBUG_DS_QUEUE: return Debug_SetDsQueueValue(handle, index, value);
    case DEBUG_DS_PRIORITY: return Debug_SetDsPriorityValue(handle, index, value);
    case DEBUG_DS_GRID: return Debug_SetDsGridValue(handle, index, row, value);
    default: return false;
    }
}
