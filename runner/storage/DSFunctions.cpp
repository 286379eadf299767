/*
 * Holds the settings shared by the ds_ built-ins and registers those built-ins with the runner.
 * Errors go through a replaceable reporter, and comparisons use one global precision that scripts
 * can change. InitDSFunctions walks a static table of names, handlers and argument counts and adds
 * each row. InitDSGridAccessors then picks the checked or unchecked form of two grid functions; it
 * replaces them by name, so it belongs after the registration. The settings are plain globals
 * without locking.
 */
#include "storage/DSFunctions.h"

#include <cmath>

#include "core/RuntimeError.h"
#include "storage/DSFunctionsCommon.h"

namespace {
namespace KW_LOCAL {

void DefaultReport(const char* message, bool fatal) {
    if (fatal) {
        // The message is passed as an argument and not as the format, so a percent sign in it is
        // printed as it stands.
        Runtime_Error("%s", message);
        return;
    }
    ReportRuntimeError(message, false);
}

// Never null: it starts with the default and the setter swaps null for the default, so
// DS_ReportError can call it without a check.
DSErrorReporter g_Reporter = DefaultReport;
// The tolerance DS_Compare hands to DynValue_Compare. One value serves all containers, so a change
// also affects those already filled.
double g_Precision = 1e-08;
bool g_GridChecks = true;

}  // namespace KW_LOCAL
}  // namespace

// Returns the reporter that was in force, so a caller can install its own for a while and then put
// the old one back. Passing null selects the default.
DSErrorReporter DS_SetErrorReporter(DSErrorReporter reporter) {
    using namespace KW_LOCAL;
    DSErrorReporter previous = g_Reporter;
    g_Reporter = reporter ? reporter : DefaultReport;
    return previous;
}

void DS_ReportError(const char* message, bool fatal) { KW_LOCAL::g_Reporter(message, fatal); }

double DS_GetPrecision() { return KW_LOCAL::g_Precision; }
// The sign is dropped, so -0.01 sets 0.01 and the precision is never below zero. Zero is accepted,
// and then CDS_List::SortFast declines and lists are sorted by insertion.
void DS_SetPrecisionValue(double precision) { KW_LOCAL::g_Precision = std::fabs(precision); }
// List searches, list sorting and the priority queue all compare through here. Values within the
// precision of each other count as equal, so a search can find a value that is not identical to
// the one asked for.
int DS_Compare(const DynValue* a, const DynValue* b) { return DynValue_Compare(a, b, KW_LOCAL::g_Precision); }

bool DS_GridChecksOn() { return KW_LOCAL::g_GridChecks; }

// The flag and the two handlers change together, so that DS_GridChecksOn agrees with what
// ds_grid_set and ds_grid_get do. The other grid functions keep the handlers from the table. It
// can be called again to switch back, since both forms are named in full each time.
void InitDSGridAccessors(bool checksOn) {
    KW_LOCAL::g_GridChecks = checksOn;
    Function_Replace("ds_grid_set", checksOn ? F_DsGridSet : F_DsGridSetUnchecked);
    Function_Replace("ds_grid_get", checksOn ? F_DsGridGet : F_DsGridGetUnchecked);
}

// Leaves the result as the caller prepared it.
void F_DsSetPrecision(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args) {
    DS_SetPrecisionValue(Arg_GetReal(args, 0));
}

void F_DsExists(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args) {
    int32_t handle = Arg_GetInt32(args, 0);
    int32_t kind = Arg_GetInt32(args, 1);
    // The kind comes from the script as a plain number, so its range is tested before the cast to
    // DSKind. The test relies on DS_KIND_MAP being the lowest kind and DS_KIND_PRIORITY the
    // highest; a new kind outside them would be reported as not existing. For a kind out of range,
    // && stops before DS_Exists is called and the answer is 0.
    bool exists = kind >= DS_KIND_MAP && kind <= DS_KIND_PRIORITY && DS_Exists(static_cast<DSKind>(kind), handle);
    DynValue_SetReal(result, exists ? 1.0 : 0.0);
}

// --- registration --------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

// Each row gives the script name, the handler and the argument count passed to Function_Add. The
// count must cover what the handler reads: F_DsExists reads arguments 0 and 1, so its row says 2.
// The push, enqueue and list add rows carry -1 in place of a count. The ds_grid_set and
// ds_grid_get rows name the checked forms, which stay in force until InitDSGridAccessors replaces
// them.
const DSFunctionInfo kFamily[] = {
    {"ds_set_precision", F_DsSetPrecision, 1},
    {"ds_exists", F_DsExists, 2},
    {"ds_stack_create", F_DsStackCreate, 0},
    {"ds_stack_destroy", F_DsStackDestroy, 1},
    {"ds_stack_clear", F_DsStackClear, 1},
    {"ds_stack_copy", F_DsStackCopy, 2},
    {"ds_stack_size", F_DsStackSize, 1},
    {"ds_stack_empty", F_DsStackEmpty, 1},
    {"ds_stack_push", F_DsStackPush, -1},
    {"ds_stack_pop", F_DsStackPop, 1},
    {"ds_stack_top", F_DsStackTop, 1},
    {"ds_stack_write", F_DsStackWrite, 1},
    {"ds_stack_read", F_DsStackRead, 2},
    {"ds_queue_create", F_DsQueueCreate, 0},
    {"ds_queue_destroy", F_DsQueueDestroy, 1},
    {"ds_queue_clear", F_DsQueueClear, 1},
    {"ds_queue_copy", F_DsQueueCopy, 2},
    {"ds_queue_size", F_DsQueueSize, 1},
    {"ds_queue_empty", F_DsQueueEmpty, 1},
    {"ds_queue_enqueue", F_DsQueueEnqueue, -1},
    {"ds_queue_dequeue", F_DsQueueDequeue, 1},
    {"ds_queue_head", F_DsQueueHead, 1},
    {"ds_queue_tail", F_DsQueueTail, 1},
    {"ds_queue_write", F_DsQueueWrite, 1},
    {"ds_queue_read", F_DsQueueRead, 2},
    {"ds_list_create", F_DsListCreate, 0},
    {"ds_list_destroy", F_DsListDestroy, 1},
    {"ds_list_clear", F_DsListClear, 1},
    {"ds_list_copy", F_DsListCopy, 2},
    {"ds_list_size", F_DsListSize, 1},
    {"ds_list_empty", F_DsListEmpty, 1},
    {"ds_list_add", F_DsListAdd, -1},
    {"ds_list_insert", F_DsListInsert, 3},
    {"ds_list_replace", F_DsListReplace, 3},
    {"ds_list_delete", F_DsListDelete, 2},
    {"ds_list_find_index", F_DsListFindIndex, 2},
    {"ds_list_find_value", F_DsListFindValue, 2},
    {"ds_list_mark_as_list", F_DsListMarkAsList, 2},
    {"ds_list_mark_as_map", F_DsListMarkAsMap, 2},
    {"ds_list_sort", F_DsListSort, 2},
    {"ds_list_shuffle", F_DsListShuffle, 1},
    {"ds_list_write", F_DsListWrite, 1},
    {"ds_list_read", F_DsListRead, 2},
    {"ds_list_set", F_DsListSet, 3},
    {"ds_list_set_post", F_DsListSetPost, 3},
    {"ds_list_set_pre", F_DsListSetPre, 3},
    {"ds_map_create", F_DsMapCreate, 0},
    {"ds_map_destroy", F_DsMapDestroy, 1},
    {"ds_map_clear", F_DsMapClear, 1},
    {"ds_map_copy", F_DsMapCopy, 2},
    {"ds_map_size", F_DsMapSize, 1},
    {"ds_map_empty", F_DsMapEmpty, 1},
    {"ds_map_add", F_DsMapAdd, 3},
    {"ds_map_set", F_DsMapSet, 3},
    {"ds_map_set_pre", F_DsMapSetPre, 3},
    {"ds_map_set_post", F_DsMapSetPost, 3},
    {"ds_map_add_list", F_DsMapAddList, 3},
    {"ds_map_add_map", F_DsMapAddMap, 3},
    {"ds_map_replace", F_DsMapReplace, 3},
    {"ds_map_replace_list", F_DsMapReplaceList, 3},
    {"ds_map_replace_map", F_DsMapReplaceMap, 3},
    {"ds_map_delete", F_DsMapDelete, 2},
    {"ds_map_exists", F_DsMapExists, 2},
    {"ds_map_find_value", F_DsMapFindValue, 2},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2},
    {"ds_map_find_next", F_DsMapFindNext, 2},
    {"ds_map_find_first", F_DsMapFindFirst, 1},
    {"ds_map_find_last", F_DsMapFindLast, 1},
    {"ds_map_write", F_DsMapWrite, 1},
    {"ds_map_read", F_DsMapRead, 2},
    {"ds_map_secure_save", F_DsMapSecureSave, 2},
    {"ds_map_secure_load", F_DsMapSecureLoad, 1},
    {"ds_priority_create", F_DsPriorityCreate, 0},
    {"ds_priority_destroy", F_DsPriorityDestroy, 1},
    {"ds_priority_clear", F_DsPriorityClear, 1},
    {"ds_priority_copy", F_DsPriorityCopy, 2},
    {"ds_priority_size", F_DsPrioritySize, 1},
    {"ds_priority_empty", F_DsPriorityEmpty, 1},
    {"ds_priority_add", F_DsPriorityAdd, 3},
    {"ds_priority_change_priority", F_DsPriorityChangePriority, 3},
    {"ds_priority_find_priority", F_DsPriorityFindPriority, 2},
    {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2},
    {"ds_priority_delete_min", F_DsPriorityDeleteMin, 1},
    {"ds_priority_find_min", F_DsPriorityFindMin, 1},
    {"ds_priority_delete_max", F_DsPriorityDeleteMax, 1},
    {"ds_priority_find_max", F_DsPriorityFindMax, 1},
    {"ds_priority_write", F_DsPriorityWrite, 1},
    {"ds_priority_read", F_DsPriorityRead, 2},
    {"ds_grid_create", F_DsGridCreate, 2},
    {"ds_grid_destroy", F_DsGridDestroy, 1},
    {"ds_grid_copy", F_DsGridCopy, 2},
    {"ds_grid_resize", F_DsGridResize, 3},
    {"ds_grid_width", F_DsGridWidth, 1},
    {"ds_grid_height", F_DsGridHeight, 1},
    {"ds_grid_clear", F_DsGridClear, 2},
    {"ds_grid_set", F_DsGridSet, 4},
    {"ds_grid_set_pre", F_DsGridSetPre, 4},
    {"ds_grid_set_post", F_DsGridSetPost, 4},
    {"ds_grid_add", F_DsGridAdd, 4},
    {"ds_grid_multiply", F_DsGridMultiply, 4},
    {"ds_grid_set_region", F_DsGridSetRegion, 6},
    {"ds_grid_add_region", F_DsGridAddRegion, 6},
    {"ds_grid_multiply_region", F_DsGridMultiplyRegion, 6},
    {"ds_grid_set_disk", F_DsGridSetDisk, 5},
    {"ds_grid_add_disk", F_DsGridAddDisk, 5},
    {"ds_grid_multiply_disk", F_DsGridMultiplyDisk, 5},
    {"ds_grid_set_grid_region", F_DsGridSetGridRegion, 8},
    {"ds_grid_add_grid_region", F_DsGridAddGridRegion, 8},
    {"ds_grid_multiply_grid_region", F_DsGridMultiplyGridRegion, 8},
    {"ds_grid_get", F_DsGridGet, 3},
    {"ds_grid_get_sum", F_DsGridGetSum, 5},
    {"ds_grid_get_max", F_DsGridGetMax, 5},
    {"ds_grid_get_min", F_DsGridGetMin, 5},
    {"ds_grid_get_mean", F_DsGridGetMean, 5},
    {"ds_grid_get_disk_sum", F_DsGridGetDiskSum, 4},
    {"ds_grid_get_disk_max", F_DsGridGetDiskMax, 4},
    {"ds_grid_get_disk_min", F_DsGridGetDiskMin, 4},
    {"ds_grid_get_disk_mean", F_DsGridGetDiskMean, 4},
    {"ds_grid_value_exists", F_DsGridValueExists, 6},
    {"ds_grid_value_x", F_DsGridValueX, 6},
    {"ds_grid_value_y", F_DsGridValueY, 6},
    {"ds_grid_value_disk_exists", F_DsGridValueDiskExists, 5},
    {"ds_grid_value_disk_x", F_DsGridValueDiskX, 5},
    {"ds_grid_value_disk_y", F_DsGridValueDiskY, 5},
    {"ds_grid_shuffle", F_DsGridShuffle, 1},
    {"ds_grid_write", F_DsGridWrite, 1},
    {"ds_grid_read", F_DsGridRead, 2},
    {"ds_grid_sort", F_DsGridSort, 3},
};

}  // namespace KW_LOCAL
}  // namespace

// Gives read access to the same table that the registration uses. It is static, so the caller must
// not free it, and the pointer stays valid for the whole run. The count is optional.
const DSFunctionInfo* DS_FunctionList(int* count) {
    using namespace KW_LOCAL;
    // Worked out from the array itself, so a new row needs no other change here or in the loop of
    // InitDSFunctions.
    if (count) *count = static_cast<int>(sizeof(kFamily) / sizeof(kFamily[0]));
    return kFamily;
}

void InitDSFunctions() {
    for (const DSFunctionInfo& entry : KW_LOCAL::kFamily) Function_Add(entry.name, entry.handler, entry.argc, 0);
    DSMap_SetQuickForms();
}
