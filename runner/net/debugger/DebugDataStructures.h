// The scripts' data structures a page at a time for the debugger, and its edits of one
// element. A structure is named by its handle in the table of its kind; an invalid handle is
// answered with u32 0xFFFFFFFF alone (pages) or false (edits), and nothing is read or changed.
#pragma once
#include <cstdint>

#include "core/DynValue.h"

class IBuffer;

// The kinds as the debugger numbers them.
enum DebugDsKind : int32_t {
    DEBUG_DS_LIST = 0,
    DEBUG_DS_MAP = 1,
    DEBUG_DS_STACK = 2,
    DEBUG_DS_QUEUE = 3,
    DEBUG_DS_PRIORITY = 4,
    DEBUG_DS_GRID = 5,
};

constexpr int32_t DEBUG_DS_PAGE = 50;

// u32 element count and u32 page length. A negative start becomes 0 and asks for the whole
// structure when it has at most 50 elements (else nothing); a start of 0 or more gives
// count − start, at most 50 (negative past the end: no elements). Answers the page length.
int32_t Debug_WritePageCount(IBuffer* buffer, int32_t count, int32_t* start);

void Debug_WriteDsList(IBuffer* buffer, int32_t handle, int32_t start);
// Keys and values, in the map's iteration order.
void Debug_WriteDsMap(IBuffer* buffer, int32_t handle, int32_t start);
// From the top down.
void Debug_WriteDsStack(IBuffer* buffer, int32_t handle, int32_t start);
// The values waiting, from the head.
void Debug_WriteDsQueue(IBuffer* buffer, int32_t handle, int32_t start);
// Each value, then its priority as f64.
void Debug_WriteDsPriority(IBuffer* buffer, int32_t handle, int32_t start);
// u32 width, u32 height, u32 columns sent, then each column's cells from row 0. A negative
// start sends the whole grid (column by column) when it has at most 400 cells, else no
// column; a start inside the grid sends that column alone; one at or past the width sends
// no column.
void Debug_WriteDsGrid(IBuffer* buffer, int32_t handle, int32_t startColumn);
// The page of a structure of a debugger kind; false (nothing written) for another kind.
bool Debug_WriteDsPage(IBuffer* buffer, int32_t kind, int32_t handle, int32_t start);

// Element edits: the old value is freed and a copy of the new one stored; false (nothing
// changed) for an invalid handle or an index out of range.
bool Debug_SetDsListValue(int32_t handle, int32_t index, const DynValue* value);
// The value of the entry reached after index steps of the iteration order; the key stays.
bool Debug_SetDsMapValue(int32_t handle, int32_t index, const DynValue* value);
// index places below the top.
bool Debug_SetDsStackValue(int32_t handle, int32_t index, const DynValue* value);
// index places behind the head, among the values waiting.
bool Debug_SetDsQueueValue(int32_t handle, int32_t index, const DynValue* value);
// The value at that position; its priority stays.
bool Debug_SetDsPriorityValue(int32_t handle, int32_t index, const DynValue* value);
bool Debug_SetDsGridValue(int32_t handle, int32_t x, int32_t y, const DynValue* value);
// The edit of a debugger kind (index is the column of a grid); false for another kind.
bool Debug_SetDsValue(int32_t kind, int32_t handle, int32_t index, int32_t row, const DynValue* value);
