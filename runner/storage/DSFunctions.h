// The ds family of built-ins (stacks, queues, lists, maps, priority queues and grids), the
// services by which other subsystems build the structures they hand to scripts, and the
// typed grid entries of compiled code.
#pragma once
#include <cstdint>
#include "core/Builtins.h"
#include "core/DynValue.h"

// --- errors --------------------------------------------------------------------------------

constexpr const char* DS_ERROR_NO_STRUCTURE = "Data structure with index does not exist.";

// Where the data-structure built-ins report errors: non-fatal ones go to the runner's error
// report and let the script go on; fatal ones go to Runtime_Error. Tests may install their
// own reporter; null restores the default.
using DSErrorReporter = void (*)(const char* message, bool fatal);
DSErrorReporter DS_SetErrorReporter(DSErrorReporter reporter);
void DS_ReportError(const char* message, bool fatal = false);

// --- registration --------------------------------------------------------------------------

// Registers the family's 128 built-ins in their fixed order.
void InitDSFunctions();
// Binds the checking (checks on) or the unchecking handlers of ds_grid_set and ds_grid_get,
// and makes the typed grid entries check or not.
void InitDSGridAccessors(bool checksOn);
bool DS_GridChecksOn();

struct DSFunctionInfo {
    const char* name;
    BuiltinHandler handler;
    int argc;
};
// The family in registration order.
const DSFunctionInfo* DS_FunctionList(int* count);

// --- services ------------------------------------------------------------------------------

void DSQueue_Dequeue(int32_t handle, DynValue* out);
int32_t DSQueue_Size(int32_t handle);

int32_t DSList_Create();
void DSList_Clear(int32_t handle);
void DSList_AddInt64(int32_t handle, int64_t value);
void DSList_AddMap(int32_t handle, int32_t mapHandle);

int32_t DSMap_Create();
void DSMap_Clear(int32_t handle);
void DSMap_Destroy(int32_t handle);
void DSMap_AddInt(int32_t handle, const char* key, int32_t value);
void DSMap_AddDouble(int32_t handle, const char* key, double value);
void DSMap_AddInt64(int32_t handle, const char* key, int64_t value);
void DSMap_AddString(int32_t handle, const char* key, const char* text);
void DSMap_AddList(int32_t handle, const char* key, int32_t listHandle);
// Add without the built-in's handle report (a handle that names no map adds nothing).
bool DSMap_AddRealDirect(int32_t handle, const char* key, double value);
bool DSMap_AddStringDirect(int32_t handle, const char* key, const char* text);

struct DSMapPair {
    const char* key;
    double real;
    const char* text;  // null: the value is the real
};
// A new 4096-bucket map of the pairs (the first of repeated keys wins); its handle.
int32_t DSMap_CreateFromPairs(int32_t count, const DSMapPair* pairs);

// --- typed grid entries --------------------------------------------------------------------

int32_t DSGrid_Create(int32_t width, int32_t height);
// The cell's stored value for the caller to copy. With checks on, a bad handle is reported
// and a bad cell logged; the answer is then cell (0, 0), or an undefined value when there is
// no such cell.
const DynValue* DSGrid_CellForRead(int32_t handle, int32_t x, int32_t y);
void DSGrid_SetCell(int32_t handle, int32_t x, int32_t y, const DynValue* value);

// --- handlers ------------------------------------------------------------------------------

#define DS_HANDLER(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)

DS_HANDLER(F_DsSetPrecision);
DS_HANDLER(F_DsExists);

DS_HANDLER(F_DsStackCreate);
DS_HANDLER(F_DsStackDestroy);
DS_HANDLER(F_DsStackClear);
DS_HANDLER(F_DsStackCopy);
DS_HANDLER(F_DsStackSize);
DS_HANDLER(F_DsStackEmpty);
DS_HANDLER(F_DsStackPush);
DS_HANDLER(F_DsStackPop);
DS_HANDLER(F_DsStackTop);
DS_HANDLER(F_DsStackWrite);
DS_HANDLER(F_DsStackRead);

DS_HANDLER(F_DsQueueCreate);
DS_HANDLER(F_DsQueueDestroy);
DS_HANDLER(F_DsQueueClear);
DS_HANDLER(F_DsQueueCopy);
DS_HANDLER(F_DsQueueSize);
DS_HANDLER(F_DsQueueEmpty);
DS_HANDLER(F_DsQueueEnqueue);
DS_HANDLER(F_DsQueueDequeue);
DS_HANDLER(F_DsQueueHead);
DS_HANDLER(F_DsQueueTail);
DS_HANDLER(F_DsQueueWrite);
DS_HANDLER(F_DsQueueRead);

DS_HANDLER(F_DsListCreate);
DS_HANDLER(F_DsListDestroy);
DS_HANDLER(F_DsListClear);
DS_HANDLER(F_DsListCopy);
DS_HANDLER(F_DsListSize);
DS_HANDLER(F_DsListEmpty);
DS_HANDLER(F_DsListAdd);
DS_HANDLER(F_DsListInsert);
DS_HANDLER(F_DsListReplace);
DS_HANDLER(F_DsListDelete);
DS_HANDLER(F_DsListFindIndex);
DS_HANDLER(F_DsListFindValue);
DS_HANDLER(F_DsListMarkAsList);
DS_HANDLER(F_DsListMarkAsMap);
DS_HANDLER(F_DsListSort);
DS_HANDLER(F_DsListShuffle);
DS_HANDLER(F_DsListWrite);
DS_HANDLER(F_DsListRead);
DS_HANDLER(F_DsListSet);
DS_HANDLER(F_DsListSetPost);
DS_HANDLER(F_DsListSetPre);

DS_HANDLER(F_DsMapCreate);
DS_HANDLER(F_DsMapDestroy);
DS_HANDLER(F_DsMapClear);
DS_HANDLER(F_DsMapCopy);
DS_HANDLER(F_DsMapSize);
DS_HANDLER(F_DsMapEmpty);
DS_HANDLER(F_DsMapAdd);
DS_HANDLER(F_DsMapSet);
DS_HANDLER(F_DsMapSetPre);
DS_HANDLER(F_DsMapSetPost);
DS_HANDLER(F_DsMapAddList);
DS_HANDLER(F_DsMapAddMap);
DS_HANDLER(F_DsMapReplace);
DS_HANDLER(F_DsMapReplaceList);
DS_HANDLER(F_DsMapReplaceMap);
DS_HANDLER(F_DsMapDelete);
DS_HANDLER(F_DsMapExists);
DS_HANDLER(F_DsMapFindValue);
// Gives the map's built-ins whose common case needs no handler their quick forms.
void DSMap_SetQuickForms();
DS_HANDLER(F_DsMapFindPrevious);
DS_HANDLER(F_DsMapFindNext);
DS_HANDLER(F_DsMapFindFirst);
DS_HANDLER(F_DsMapFindLast);
DS_HANDLER(F_DsMapWrite);
DS_HANDLER(F_DsMapRead);
DS_HANDLER(F_DsMapSecureSave);
DS_HANDLER(F_DsMapSecureLoad);

DS_HANDLER(F_DsPriorityCreate);
DS_HANDLER(F_DsPriorityDestroy);
DS_HANDLER(F_DsPriorityClear);
DS_HANDLER(F_DsPriorityCopy);
DS_HANDLER(F_DsPrioritySize);
DS_HANDLER(F_DsPriorityEmpty);
DS_HANDLER(F_DsPriorityAdd);
DS_HANDLER(F_DsPriorityChangePriority);
DS_HANDLER(F_DsPriorityFindPriority);
DS_HANDLER(F_DsPriorityDeleteValue);
DS_HANDLER(F_DsPriorityDeleteMin);
DS_HANDLER(F_DsPriorityFindMin);
DS_HANDLER(F_DsPriorityDeleteMax);
DS_HANDLER(F_DsPriorityFindMax);
DS_HANDLER(F_DsPriorityWrite);
DS_HANDLER(F_DsPriorityRead);

DS_HANDLER(F_DsGridCreate);
DS_HANDLER(F_DsGridDestroy);
DS_HANDLER(F_DsGridCopy);
DS_HANDLER(F_DsGridResize);
DS_HANDLER(F_DsGridWidth);
DS_HANDLER(F_DsGridHeight);
DS_HANDLER(F_DsGridClear);
DS_HANDLER(F_DsGridSet);
DS_HANDLER(F_DsGridSetUnchecked);
DS_HANDLER(F_DsGridSetPre);
DS_HANDLER(F_DsGridSetPost);
DS_HANDLER(F_DsGridAdd);
DS_HANDLER(F_DsGridMultiply);
DS_HANDLER(F_DsGridSetRegion);
DS_HANDLER(F_DsGridAddRegion);
DS_HANDLER(F_DsGridMultiplyRegion);
DS_HANDLER(F_DsGridSetDisk);
DS_HANDLER(F_DsGridAddDisk);
DS_HANDLER(F_DsGridMultiplyDisk);
DS_HANDLER(F_DsGridSetGridRegion);
DS_HANDLER(F_DsGridAddGridRegion);
DS_HANDLER(F_DsGridMultiplyGridRegion);
DS_HANDLER(F_DsGridGet);
DS_HANDLER(F_DsGridGetUnchecked);
DS_HANDLER(F_DsGridGetSum);
DS_HANDLER(F_DsGridGetMax);
DS_HANDLER(F_DsGridGetMin);
DS_HANDLER(F_DsGridGetMean);
DS_HANDLER(F_DsGridGetDiskSum);
DS_HANDLER(F_DsGridGetDiskMax);
DS_HANDLER(F_DsGridGetDiskMin);
DS_HANDLER(F_DsGridGetDiskMean);
DS_HANDLER(F_DsGridValueExists);
DS_HANDLER(F_DsGridValueX);
DS_HANDLER(F_DsGridValueY);
DS_HANDLER(F_DsGridValueDiskExists);
DS_HANDLER(F_DsGridValueDiskX);
DS_HANDLER(F_DsGridValueDiskY);
DS_HANDLER(F_DsGridShuffle);
DS_HANDLER(F_DsGridWrite);
DS_HANDLER(F_DsGridRead);
DS_HANDLER(F_DsGridSort);

#undef DS_HANDLER
