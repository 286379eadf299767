// The ds_priority_ and ds_grid_ built-ins and the typed grid entries.
#include <cstdio>

#include "core/Console.h"
#include "storage/DSContainers.h"
#include "storage/DSFunctionsCommon.h"
#include "storage/DSGrid.h"

// Turns script calls into work on priority queues and grids held in the handle tables. A handler
// usually resolves argument 0 to an object, gives up if the lookup has reported a bad handle, then
// passes the remaining arguments to the container, which does the actual work. The grid operations
// share a few adaptors that take an operation code or a member pointer, so their handlers only
// choose which one. Compiled code takes a second path, the DSGrid_ entries, with plain integers
// and reports that depend on DS_GridChecksOn. Bad handles go to DS_ReportError, while bad cells
// caught here go to the console log.
#define DS_BUILTIN(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)

namespace {
namespace KW_LOCAL {

// On a bad handle this has already reported and made the result undefined, so a caller only has to
// return on null.
CDS_Priority* PriorityArg(DynValue* result, DynValue* args) {
    return DS_ArgStructure<CDS_Priority>(DS_KIND_PRIORITY, args, 0, result);
}
// Pass a null result to keep what the caller has already stored there, as the width and height
// handlers do. Handlers that need the handle number for a log line read it themselves instead.
CDS_Grid2D* GridArg(DynValue* result, DynValue* args) {
    return DS_ArgStructure<CDS_Grid2D>(DS_KIND_GRID, args, 0, result);
}

// What a read of a cell that cannot be read yields.
const DynValue kUndefinedCell = DynValue_Undefined();

// The grid must not be null, as its size is part of the message. This goes to the console and not
// through DS_ReportError, so an installed error reporter does not see it.
void LogOutOfBounds(bool writing, int32_t handle, int32_t x, int32_t y, const CDS_Grid2D* g) {
    g_pOutputConsole->Output(writing ? "Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n"
                                     : "Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n",
                             handle, x, y, g->Width(), g->Height());
}

}  // namespace KW_LOCAL
}  // namespace

// --- priority queues -----------------------------------------------------------------------

DS_BUILTIN(F_DsPriorityCreate) { DynValue_SetReal(result, DSPriority_Create()); }

DS_BUILTIN(F_DsPriorityDestroy) { DS_DestroyReported(result, DS_KIND_PRIORITY, args); }

DS_BUILTIN(F_DsPriorityClear) {
    if (CDS_Priority* p = KW_LOCAL::PriorityArg(result, args)) p->Clear();
}

DS_BUILTIN(F_DsPriorityCopy) {
    // The destination is checked before the source, and a bad destination ends the call, so two
    // bad handles give one report. Nothing is copied unless both resolve.
    CDS_Priority* p = KW_LOCAL::PriorityArg(result, args);
    if (!p) return;
    if (CDS_Priority* source = DS_ArgStructure<CDS_Priority>(DS_KIND_PRIORITY, args, 1, result)) p->Copy(source);
}

DS_BUILTIN(F_DsPrioritySize) {
    // A bad handle answers undefined here, not 0 as in F_DsGridWidth.
    if (CDS_Priority* p = KW_LOCAL::PriorityArg(result, args)) DynValue_SetReal(result, p->Size());
}

DS_BUILTIN(F_DsPriorityEmpty) {
    if (CDS_Priority* p = KW_LOCAL::PriorityArg(result, args)) DynValue_SetReal(result, p->Empty() ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsPriorityAdd) {
    // The value is argument 1 and its priority argument 2, the same order as in
    // F_DsPriorityChangePriority.
    if (CDS_Priority* p = KW_LOCAL::PriorityArg(result, args)) p->Add(&args[1], &args[2]);
}

DS_BUILTIN(F_DsPriorityChangePriority) {
    if (CDS_Priority* p = KW_LOCAL::PriorityArg(result, args)) p->ChangePriority(&args[1], &args[2]);
}

DS_BUILTIN(F_DsPriorityFindPriority) {
    // A null from FindPriority becomes an undefined result through DS_ResultCopy.
    if (CDS_Priority* p = KW_LOCAL::PriorityArg(result, args)) DS_ResultCopy(result, p->FindPriority(&args[1]));
}

DS_BUILTIN(F_DsPriorityDeleteValue) {
    if (CDS_Priority* p = KW_LOCAL::PriorityArg(result, args)) p->DeleteValue(&args[1]);
}

DS_BUILTIN(F_DsPriorityDeleteMin) {
    // The container fills the result itself, unlike F_DsPriorityFindMin, where the entry stays in
    // the queue and can be copied through the returned pointer.
    if (CDS_Priority* p = KW_LOCAL::PriorityArg(result, args)) p->DeleteMin(result);
}

DS_BUILTIN(F_DsPriorityFindMin) {
    if (CDS_Priority* p = KW_LOCAL::PriorityArg(result, args)) DS_ResultCopy(result, p->FindMin());
}

DS_BUILTIN(F_DsPriorityDeleteMax) {
    if (CDS_Priority* p = KW_LOCAL::PriorityArg(result, args)) p->DeleteMax(result);
}

DS_BUILTIN(F_DsPriorityFindMax) {
    if (CDS_Priority* p = KW_LOCAL::PriorityArg(result, args)) DS_ResultCopy(result, p->FindMax());
}

DS_BUILTIN(F_DsPriorityWrite) {
    // The handle is read by DS_HandleNearest, while PriorityArg cuts a real toward zero (2.9 names
    // 2). Swapping one for the other could change which queue a fractional handle names.
    CDS_Priority* p = DS_CheckHandle<CDS_Priority>(DS_KIND_PRIORITY, DS_HandleNearest(&args[0]), result);
    // The result takes over the text buffer, so it must not be freed here. A null text leaves the
    // result as it was.
    if (p) DS_ResultTakeText(result, p->WriteText());
}

DS_BUILTIN(F_DsPriorityRead) {
    DS_ResultUndefined(result);  // whatever is read, the answer is undefined
    CDS_Priority* p = KW_LOCAL::PriorityArg(result, args);
    if (!p) return;
    const char* text = Arg_GetString(args, 1);
    // Argument 2 exists only when argc is 3, so the count is tested before it is read. It is read
    // as a bool here, whereas F_DsGridRead wants an integer above 0.
    bool legacy = argc == 3 && Arg_GetBool(args, 2);
    if (text) p->ReadText(text, legacy);
}

// --- typed grid entries --------------------------------------------------------------------

int32_t DSGrid_Create(int32_t width, int32_t height) {
    auto* grid = new CDS_Grid2D();
    // A size that Init refuses is reported as non-fatal, and the grid object still goes into the
    // table, so the caller gets its handle either way. Such a grid may hold no cells, which is why
    // DSGrid_CellForRead tests CellCount before using cell (0, 0).
    if (!grid->Init(width, height)) {
        // The fixed text is 50 characters and two 32-bit integers add at most 11 each, so with the
        // terminator 73 bytes are needed.
        char message[128];
        std::snprintf(message, sizeof(message), "ds_grid_create: a grid of %d x %d cells cannot be made", width, height);
        DS_ReportError(message);
    }
    return DS_Insert(DS_KIND_GRID, grid);
}

const DynValue* DSGrid_CellForRead(int32_t handle, int32_t x, int32_t y) {
    using namespace KW_LOCAL;
    // DSGrid_Get is used in place of DS_CheckHandle because the report must depend on the checks
    // setting.
    CDS_Grid2D* g = DSGrid_Get(handle);
    if (!g) {
        if (DS_GridChecksOn()) DS_ReportError(DS_ERROR_NO_STRUCTURE);
        return &kUndefinedCell;
    }
    if (g->Inside(x, y)) return g->Cell(x, y);
    if (DS_GridChecksOn()) {
        LogOutOfBounds(false, handle, x, y, g);
        // Only this typed entry falls back to cell (0, 0); F_DsGridGet answers undefined for the
        // same bad cell. With checks off the fallback is skipped too, so the setting changes the
        // value read and not just the logging.
        if (g->CellCount() > 0) return g->Cell(0, 0);
    }
    return &kUndefinedCell;
}

void DSGrid_SetCell(int32_t handle, int32_t x, int32_t y, const DynValue* value) {
    CDS_Grid2D* g = DSGrid_Get(handle);
    if (!g) {
        if (DS_GridChecksOn()) DS_ReportError(DS_ERROR_NO_STRUCTURE);
        return;
    }
    // The bounds test runs whether checks are on or off. Turning them off silences the log but
    // does not let a store reach outside the grid.
    if (!g->Inside(x, y)) {
        if (DS_GridChecksOn()) KW_LOCAL::LogOutOfBounds(true, handle, x, y, g);
        return;
    }
    g->SetCell(x, y, value);
}

// --- grids ---------------------------------------------------------------------------------

DS_BUILTIN(F_DsGridCreate) { DynValue_SetReal(result, DSGrid_Create(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1))); }

DS_BUILTIN(F_DsGridDestroy) { DS_DestroyReported(result, DS_KIND_GRID, args); }

DS_BUILTIN(F_DsGridCopy) {
    // As in F_DsPriorityCopy, the destination is resolved first and both grids must exist before
    // anything is copied.
    CDS_Grid2D* g = KW_LOCAL::GridArg(result, args);
    if (!g) return;
    if (CDS_Grid2D* source = DS_ArgStructure<CDS_Grid2D>(DS_KIND_GRID, args, 1, result)) g->Copy(source);
}

DS_BUILTIN(F_DsGridResize) {
    CDS_Grid2D* g = KW_LOCAL::GridArg(result, args);
    if (!g) return;
    int32_t width = Arg_GetInt32(args, 1);
    int32_t height = Arg_GetInt32(args, 2);
    // A width or height of 0 or less is a fatal error, so 0 x 5 ends here, while a positive size
    // that Resize refuses is only reported below. The return is still needed, because an installed
    // reporter may come back from a fatal report.
    if (width < 1 || height < 1) {
        DS_ReportError("Error: Can not resize a grid with a dimension of <=0\n", true);
        return;
    }
    if (!g->Resize(width, height)) {
        char message[128];
        std::snprintf(message, sizeof(message), "ds_grid_resize: a grid of %d x %d cells cannot be made", width, height);
        DS_ReportError(message);
    }
}

DS_BUILTIN(F_DsGridWidth) {
    // The 0 is stored first and GridArg gets no result, so a bad handle is reported but still
    // answers 0. Passing the result would turn that answer into undefined.
    DynValue_SetReal(result, 0.0);
    if (CDS_Grid2D* g = KW_LOCAL::GridArg(nullptr, args)) DynValue_SetReal(result, g->Width());
}

DS_BUILTIN(F_DsGridHeight) {
    DynValue_SetReal(result, 0.0);
    if (CDS_Grid2D* g = KW_LOCAL::GridArg(nullptr, args)) DynValue_SetReal(result, g->Height());
}

DS_BUILTIN(F_DsGridClear) {
    if (CDS_Grid2D* g = KW_LOCAL::GridArg(result, args)) g->Fill(&args[1]);
}

namespace {
namespace KW_LOCAL {

// The checking store of ds_grid_set and its pre and post forms; the grid, or null when
// nothing was stored. previous (optional) takes the cell's old value.
CDS_Grid2D* CheckedSet(DynValue* result, DynValue* args, DynValue* previous) {
    // The handle is kept as a number because the out-of-bounds message prints it.
    int32_t handle = Arg_GetInt32(args, 0);
    int32_t x = Arg_GetInt32(args, 1);
    int32_t y = Arg_GetInt32(args, 2);
    CDS_Grid2D* g = DS_CheckHandle<CDS_Grid2D>(DS_KIND_GRID, handle, result);
    if (!g) return nullptr;
    // A bad cell is logged and the result left untouched, whereas a bad handle has made it
    // undefined.
    if (!g->Inside(x, y)) {
        LogOutOfBounds(true, handle, x, y, g);
        return nullptr;
    }
    // The old value must be copied before SetCell replaces it, and after the bounds test, since
    // Cell needs a valid position.
    if (previous) DS_Copy(previous, g->Cell(x, y));
    g->SetCell(x, y, &args[3]);
    return g;
}

}  // namespace KW_LOCAL
}  // namespace

DS_BUILTIN(F_DsGridSet) { KW_LOCAL::CheckedSet(result, args, nullptr); }

DS_BUILTIN(F_DsGridSetPre) {
    // The pre form answers with the value just stored: with 5 in the cell and 6 as argument 3, the
    // result is 6.
    if (KW_LOCAL::CheckedSet(result, args, nullptr)) DS_Copy(result, &args[3]);
}

// The post form passes the result as the place for the old value: with 5 in the cell and 6 as
// argument 3, the cell becomes 6 and the result is 5.
DS_BUILTIN(F_DsGridSetPost) { KW_LOCAL::CheckedSet(result, args, result); }

// Release mode: no report; a handle or cell outside the grid stores nothing.
DS_BUILTIN(F_DsGridSetUnchecked) {
    CDS_Grid2D* g = DSGrid_Get(Arg_GetInt32(args, 0));
    int32_t x = Arg_GetInt32(args, 1);
    int32_t y = Arg_GetInt32(args, 2);
    // Both tests stay in release mode; only the reports are gone.
    if (g && g->Inside(x, y)) g->SetCell(x, y, &args[3]);
}

DS_BUILTIN(F_DsGridGet) {
    int32_t handle = Arg_GetInt32(args, 0);
    int32_t x = Arg_GetInt32(args, 1);
    int32_t y = Arg_GetInt32(args, 2);
    CDS_Grid2D* g = DS_CheckHandle<CDS_Grid2D>(DS_KIND_GRID, handle, result);
    if (!g) return;
    if (!g->Inside(x, y)) {
        KW_LOCAL::LogOutOfBounds(false, handle, x, y, g);
        // The result must be stored explicitly, since it may arrive holding the real 0, which a
        // script could not tell from a cell that contains 0.
        DS_ResultUndefined(result);
        return;
    }
    DS_ResultCopy(result, g->Cell(x, y));
}

// Release mode: no report; a handle or cell outside the grid reads undefined.
DS_BUILTIN(F_DsGridGetUnchecked) {
    CDS_Grid2D* g = DSGrid_Get(Arg_GetInt32(args, 0));
    int32_t x = Arg_GetInt32(args, 1);
    int32_t y = Arg_GetInt32(args, 2);
    // A null pointer stands for both failures, and DS_ResultCopy turns it into undefined.
    DS_ResultCopy(result, g && g->Inside(x, y) ? g->Cell(x, y) : nullptr);
}

namespace {
namespace KW_LOCAL {

void CellOpBuiltin(DynValue* result, DynValue* args, int32_t code) {
    int32_t handle = Arg_GetInt32(args, 0);
    CDS_Grid2D* g = DS_CheckHandle<CDS_Grid2D>(DS_KIND_GRID, handle, result);
    if (!g) return;
    // No bounds test is made here. The coordinates go on as read, together with the handle number,
    // to CellOpChecked.
    g->CellOpChecked(handle, code, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &args[3]);
}

// Arguments 1 to 4 bound the region as integers and argument 5 is the operand, passed by pointer
// so that it keeps its kind.
void RegionOpBuiltin(DynValue* result, DynValue* args, int32_t code) {
    CDS_Grid2D* g = GridArg(result, args);
    if (!g) return;
    g->RegionOp(code, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), &args[5]);
}

// Disk arguments are read as reals, so a centre or radius of 2.5 keeps its fraction. With three of
// them instead of four bounds, the operand moves to argument 4.
void DiskOpBuiltin(DynValue* result, DynValue* args, int32_t code) {
    CDS_Grid2D* g = GridArg(result, args);
    if (!g) return;
    g->DiskOp(code, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3), &args[4]);
}

void GridRegionOpBuiltin(DynValue* result, DynValue* args, int32_t code) {
    CDS_Grid2D* g = GridArg(result, args);
    if (!g) return;
    // Arguments 0 and 1 may name the same grid, so GridRegionOp can be given one object as both
    // target and source.
    CDS_Grid2D* source = DS_ArgStructure<CDS_Grid2D>(DS_KIND_GRID, args, 1, result);
    if (!source) return;
    g->GridRegionOp(code, source, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5),
                    Arg_GetInt32(args, 6), Arg_GetInt32(args, 7));
}

using RegionQuery = void (CDS_Grid2D::*)(DynValue*, int32_t, int32_t, int32_t, int32_t) const;
using RegionSearch = void (CDS_Grid2D::*)(DynValue*, int32_t, int32_t, int32_t, int32_t, const DynValue*) const;
using DiskQuery = void (CDS_Grid2D::*)(DynValue*, double, double, double) const;
using DiskSearch = void (CDS_Grid2D::*)(DynValue*, double, double, double, const DynValue*) const;

// The member pointer selects the query, and the chosen method writes the result itself. A new
// region query with this signature needs only a one-line handler.
void RegionQueryBuiltin(DynValue* result, DynValue* args, RegionQuery query) {
    CDS_Grid2D* g = GridArg(result, args);
    if (!g) return;
    (g->*query)(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

// The value sought follows the four bounds as argument 5; in the disk form it follows three reals
// as argument 4.
void RegionSearchBuiltin(DynValue* result, DynValue* args, RegionSearch search) {
    CDS_Grid2D* g = GridArg(result, args);
    if (!g) return;
    (g->*search)(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), &args[5]);
}

void DiskQueryBuiltin(DynValue* result, DynValue* args, DiskQuery query) {
    CDS_Grid2D* g = GridArg(result, args);
    if (!g) return;
    (g->*query)(result, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3));
}

void DiskSearchBuiltin(DynValue* result, DynValue* args, DiskSearch search) {
    CDS_Grid2D* g = GridArg(result, args);
    if (!g) return;
    (g->*search)(result, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3), &args[4]);
}

}  // namespace KW_LOCAL
}  // namespace

// The operation code is all that separates these handlers. Plain ds_grid_set is not among them,
// because its pre and post forms need CheckedSet.
DS_BUILTIN(F_DsGridAdd) { KW_LOCAL::CellOpBuiltin(result, args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiply) { KW_LOCAL::CellOpBuiltin(result, args, DS_GRID_MULTIPLY); }
DS_BUILTIN(F_DsGridSetRegion) { KW_LOCAL::RegionOpBuiltin(result, args, DS_GRID_SET); }
DS_BUILTIN(F_DsGridAddRegion) { KW_LOCAL::RegionOpBuiltin(result, args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiplyRegion) { KW_LOCAL::RegionOpBuiltin(result, args, DS_GRID_MULTIPLY); }
DS_BUILTIN(F_DsGridSetDisk) { KW_LOCAL::DiskOpBuiltin(result, args, DS_GRID_SET); }
DS_BUILTIN(F_DsGridAddDisk) { KW_LOCAL::DiskOpBuiltin(result, args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiplyDisk) { KW_LOCAL::DiskOpBuiltin(result, args, DS_GRID_MULTIPLY); }
DS_BUILTIN(F_DsGridSetGridRegion) { KW_LOCAL::GridRegionOpBuiltin(result, args, DS_GRID_SET); }
DS_BUILTIN(F_DsGridAddGridRegion) { KW_LOCAL::GridRegionOpBuiltin(result, args, DS_GRID_ADD); }
DS_BUILTIN(F_DsGridMultiplyGridRegion) { KW_LOCAL::GridRegionOpBuiltin(result, args, DS_GRID_MULTIPLY); }

DS_BUILTIN(F_DsGridGetSum) { KW_LOCAL::RegionQueryBuiltin(result, args, &CDS_Grid2D::RegionSum); }
DS_BUILTIN(F_DsGridGetMax) { KW_LOCAL::RegionQueryBuiltin(result, args, &CDS_Grid2D::RegionMax); }
DS_BUILTIN(F_DsGridGetMin) { KW_LOCAL::RegionQueryBuiltin(result, args, &CDS_Grid2D::RegionMin); }
DS_BUILTIN(F_DsGridGetMean) { KW_LOCAL::RegionQueryBuiltin(result, args, &CDS_Grid2D::RegionMean); }
DS_BUILTIN(F_DsGridGetDiskSum) { KW_LOCAL::DiskQueryBuiltin(result, args, &CDS_Grid2D::DiskSum); }
DS_BUILTIN(F_DsGridGetDiskMax) { KW_LOCAL::DiskQueryBuiltin(result, args, &CDS_Grid2D::DiskMax); }
DS_BUILTIN(F_DsGridGetDiskMin) { KW_LOCAL::DiskQueryBuiltin(result, args, &CDS_Grid2D::DiskMin); }
DS_BUILTIN(F_DsGridGetDiskMean) { KW_LOCAL::DiskQueryBuiltin(result, args, &CDS_Grid2D::DiskMean); }
DS_BUILTIN(F_DsGridValueExists) { KW_LOCAL::RegionSearchBuiltin(result, args, &CDS_Grid2D::RegionValueExists); }
DS_BUILTIN(F_DsGridValueX) { KW_LOCAL::RegionSearchBuiltin(result, args, &CDS_Grid2D::RegionValueX); }
DS_BUILTIN(F_DsGridValueY) { KW_LOCAL::RegionSearchBuiltin(result, args, &CDS_Grid2D::RegionValueY); }
DS_BUILTIN(F_DsGridValueDiskExists) { KW_LOCAL::DiskSearchBuiltin(result, args, &CDS_Grid2D::DiskValueExists); }
DS_BUILTIN(F_DsGridValueDiskX) { KW_LOCAL::DiskSearchBuiltin(result, args, &CDS_Grid2D::DiskValueX); }
DS_BUILTIN(F_DsGridValueDiskY) { KW_LOCAL::DiskSearchBuiltin(result, args, &CDS_Grid2D::DiskValueY); }

DS_BUILTIN(F_DsGridShuffle) {
    if (CDS_Grid2D* g = KW_LOCAL::GridArg(result, args)) g->Shuffle();
}

DS_BUILTIN(F_DsGridSort) {
    CDS_Grid2D* g = KW_LOCAL::GridArg(result, args);
    if (!g) return;
    int32_t column = Arg_GetInt32(args, 1);
    // The flag becomes a direction: true gives 1 and false gives -1. The column is passed on
    // without a range check here.
    g->SortByColumn(column, Arg_GetBool(args, 2) ? 1 : -1);
}

DS_BUILTIN(F_DsGridWrite) {
    if (CDS_Grid2D* g = KW_LOCAL::GridArg(result, args)) DS_ResultTakeText(result, g->WriteText());
}

DS_BUILTIN(F_DsGridRead) {
    DS_ResultUndefined(result);  // whatever is read, the answer is undefined
    CDS_Grid2D* g = KW_LOCAL::GridArg(result, args);
    if (!g) return;
    const char* text = Arg_GetString(args, 1);
    // The flag needs exactly three arguments and an integer above 0, so a third argument of -1
    // leaves it off.
    bool legacy = DS_ReadLegacyFlag(argc, args);
    if (text) g->ReadText(text, legacy);
}

#undef DS_BUILTIN
