/*
 * Holds a two-dimensional grid of DynValue cells in one block, with column x of row y at index x +
 * y * width, and runs operations and queries on rectangles and disks of it. Either shape is
 * clipped to a Span and walked by ForRect or ForDisk, which call a small function per cell; writes
 * go through CellOp, queries through SumOf, ExtremeOf or FindValue. The grid owns its cells:
 * dropped ones are released, while moved ones are copied as raw structs without a release. Width,
 * height, capacity and the block pointer must change together, because the cell count follows from
 * the first two.
 */
#include "storage/DSGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "storage/DSContainers.h"
#include "storage/DSValue.h"

namespace {
namespace KW_LOCAL {

// Both ends are inclusive. A low end above its high end means no cells, and the loops in ForRect
// then do nothing.
struct Span {
    int32_t x0, x1, y0, y1;
    bool Empty() const { return x0 > x1 || y0 > y1; }
};

Span RectSpan(int32_t width, int32_t height, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The corners may come in either order. With width 10, x1 = 7 and x2 = -2 give columns 0 to 7;
    // with width 0 the high end is -1, so the span is empty.
    return {std::max(0, std::min(x1, x2)), std::min(width - 1, std::max(x1, x2)),
            std::max(0, std::min(y1, y2)), std::min(height - 1, std::max(y1, y2))};
}

// Clipped bound of a disk's box: floor (lower) or ceil (upper) of a real, limited to the
// grid; a lower bound past the last column or an upper bound before 0 empties the span.
int32_t ClipBound(double d, int32_t size, bool upper) {
    // The limits are compared as doubles before the cast, which keeps huge values out of int32_t.
    // For size 10, a lower bound of 3.4 gives 3 and an upper one gives 4, while a lower bound of
    // 10.3 gives 10, past every possible upper end.
    d = upper ? std::ceil(d) : std::floor(d);
    if (upper) {
        if (d < 0.0) return -1;
        return d > size - 1 ? size - 1 : static_cast<int32_t>(d);
    }
    if (d > size - 1) return size;
    return d < 0.0 ? 0 : static_cast<int32_t>(d);
}

Span DiskSpan(int32_t width, int32_t height, double xm, double ym, double r) {
    // A NaN would fail the comparisons in ClipBound and reach its integer cast, so it is answered
    // with an empty span.
    if (std::isnan(xm) || std::isnan(ym) || std::isnan(r)) return {0, -1, 0, -1};
    return {ClipBound(xm - r, width, false), ClipBound(xm + r, width, true),
            ClipBound(ym - r, height, false), ClipBound(ym + r, height, true)};
}

bool InDisk(int32_t x, int32_t y, double xm, double ym, double r) {
    double dx = x - xm, dy = y - ym;
    // Comparing squares avoids a square root, and the rim counts as inside: for centre (5,5) and
    // radius 5, cell (8,9) gives 9 + 16 = 25 and belongs to the disk.
    return r * r >= dx * dx + dy * dy;
}

// Visits the cells of a region in traversal order (columns outer, rows inner); f answers
// false to stop.
template <typename F>
void ForRect(const Span& s, F&& f) {
    for (int32_t x = s.x0; x <= s.x1; ++x)
        for (int32_t y = s.y0; y <= s.y1; ++y)
            if (!f(x, y)) return;
}

template <typename F>
void ForDisk(const Span& s, double xm, double ym, double r, F&& f) {
    // A cell of the box outside the disk answers true, so it is skipped without ending the walk.
    ForRect(s, [&](int32_t x, int32_t y) { return InDisk(x, y, xm, ym, r) ? f(x, y) : true; });
}

// Both values must have text, so callers test HasText first. The result is cut down to -1, 0 or 1,
// which SortByColumn can multiply by -1 without overflow.
int CompareText(const DynValue* a, const DynValue* b) {
    int c = std::strcmp(a->str->text, b->str->text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool HasText(const DynValue* v) { return v->str && v->str->text; }

// Statistics over a set of cells visited by a region walker.
template <typename Walk>
void SumOf(const CDS_Grid2D* g, Walk&& walk, double* sum, int64_t* n) {
    *sum = 0.0;
    *n = 0;
    walk([&](int32_t x, int32_t y) {
        const DynValue* c = g->Cell(x, y);
        // Cells of other kinds add nothing and are not counted, so the mean of 2, a string and 4
        // is 6 / 2 = 3.
        if (c->kind == VALUE_REAL) {
            *sum += c->real;
            ++*n;
        }
        return true;
    });
}

template <typename Walk>
void ExtremeOf(const CDS_Grid2D* g, Walk&& walk, bool maximum, DynValue* result) {
    const DynValue* best = nullptr;
    walk([&](int32_t x, int32_t y) {
        const DynValue* c = g->Cell(x, y);
        if (!best) {
            best = c;
            return true;
        }
        // The first cell visited fixes the kind, and cells of another kind are passed over: the
        // maximum of "b", 5, "c" is "c". Equal values keep the earlier cell.
        if (c->kind != best->kind) return true;
        if (c->kind == VALUE_REAL) {
            if (maximum ? c->real > best->real : c->real < best->real) best = c;
        } else if (c->kind == VALUE_STRING && HasText(c) && HasText(best)) {
            int cmp = CompareText(c, best);
            if (maximum ? cmp > 0 : cmp < 0) best = c;
        }
        return true;
    });
    // If the region has no cells, result is left as the caller set it.
    if (best) DS_Copy(result, best);
}

template <typename Walk>
bool FindValue(const CDS_Grid2D* g, Walk&& walk, const DynValue* value, int32_t* fx, int32_t* fy) {
    bool found = false;
    walk([&](int32_t x, int32_t y) {
        if (DS_Compare(g->Cell(x, y), value) == 0) {
            *fx = x;
            *fy = y;
            found = true;
            // Stopping here makes the first match in walking order win, that is the lowest column
            // and, within it, the lowest row. The coordinates are written only on a match, so
            // callers read them only when the answer is true.
            return false;
        }
        return true;
    });
    return found;
}

}  // namespace KW_LOCAL
}  // namespace

bool DSGrid_SizeAllowed(int64_t width, int64_t height) {
    // Each side is bounded on its own too: a grid of no cells with a side of 2^31 - 1 would
    // make every walk over its columns or rows take seconds.
    return width >= 0 && height >= 0 && width <= DS_MAX_ELEMENTS && height <= DS_MAX_ELEMENTS &&
           width * height <= DS_MAX_ELEMENTS;
}

CDS_Grid2D::~CDS_Grid2D() { Free(); }

bool CDS_Grid2D::Init(int32_t width, int32_t height) { return SetSize(width, height); }

bool CDS_Grid2D::SetSize(int32_t width, int32_t height) {
    if (!DSGrid_SizeAllowed(width, height)) return false;
    int64_t n = CellCount();
    // Old contents are discarded, not kept as in Resize. The releases must run while m_Width and
    // m_Height still describe the old cells.
    for (int64_t i = 0; i < n; ++i) DS_Release(&m_Cells[i]);
    int64_t want = static_cast<int64_t>(width) * height;
    if (want > 0) {
        // The block only grows here: going from 4 by 5 to 3 by 3 keeps room for 20 cells and uses
        // 9.
        if (want > m_Capacity) {
            m_Cells = static_cast<DynValue*>(MEM_REALLOC(m_Cells, static_cast<size_t>(want) * sizeof(DynValue)));
            m_Capacity = want;
        }
        // Clearing removes the stale bytes of released values, so a later DS_Copy or DS_Release
        // does not meet an old pointer.
        std::memset(m_Cells, 0, static_cast<size_t>(want) * sizeof(DynValue));
    } else {
        MEM_FREE(m_Cells);
        m_Cells = nullptr;
        m_Capacity = 0;
    }
    m_Width = width;
    m_Height = height;
    return true;
}

void CDS_Grid2D::Adopt(DynValue* cells, int32_t width, int32_t height) {
    // Releases the present cells and frees their block before the new one is taken over. The block
    // passed in must come from the same memory manager, since SetSize later reallocates or frees
    // it, and must hold width * height cells.
    SetSize(0, 0);
    m_Cells = cells;
    m_Width = width;
    m_Height = height;
    m_Capacity = CellCount();
}

void CDS_Grid2D::Copy(const CDS_Grid2D* source) {
    // Copying a grid onto itself has to stop here, because SetSize would release the cells before
    // they were read.
    if (!source || source == this) return;
    SetSize(source->m_Width, source->m_Height);
    int64_t n = CellCount();
    for (int64_t i = 0; i < n; ++i) DS_Copy(&m_Cells[i], &source->m_Cells[i]);
}

bool CDS_Grid2D::Resize(int32_t width, int32_t height) {
    if (!DSGrid_SizeAllowed(width, height)) return false;
    int64_t want = static_cast<int64_t>(width) * height;
    DynValue* cells = want > 0 ? static_cast<DynValue*>(MEM_ALLOC(static_cast<size_t>(want) * sizeof(DynValue))) : nullptr;
    for (int32_t y = 0; y < m_Height; ++y) {
        for (int32_t x = 0; x < m_Width; ++x) {
            DynValue* c = Cell(x, y);
            if (x < width && y < height) {
                // The index changes with the width: going from 3 to 5 columns moves cell (1,1)
                // from index 4 to 6. The value now belongs to the new block, so the old one is
                // freed below without releasing it.
                cells[x + static_cast<int64_t>(y) * width] = *c;  // moved
            } else {
                DS_Release(c);
            }
        }
    }
    MEM_FREE(m_Cells);
    m_Cells = cells;
    m_Capacity = want;
    m_Width = width;
    m_Height = height;
    return true;
}

void CDS_Grid2D::Fill(const DynValue* value) {
    int64_t n = CellCount();
    for (int64_t i = 0; i < n; ++i) DS_Copy(&m_Cells[i], value);
}

void CDS_Grid2D::SetCell(int32_t x, int32_t y, const DynValue* value) { DS_Copy(Cell(x, y), value); }

void CDS_Grid2D::CellOp(int32_t code, DynValue* cell, const DynValue* value) {
    switch (code) {
    case DS_GRID_SET:
        DS_Copy(cell, value);
        break;
    case DS_GRID_ADD:
        // Two numbers are added and two strings joined, a string without text counting as empty;
        // with any other pairing the cell is overwritten by the value. The joined text is built
        // separately because the cell's own text is read while making it.
        if (cell->kind == VALUE_REAL && value->kind == VALUE_REAL) {
            cell->real += value->real;
        } else if (cell->kind == VALUE_STRING && value->kind == VALUE_STRING) {
            std::string joined;
            if (KW_LOCAL::HasText(cell)) joined += cell->str->text;
            if (KW_LOCAL::HasText(value)) joined += value->str->text;
            DynValue_SetString(cell, joined.c_str());
        } else {
            DS_Copy(cell, value);
        }
        break;
    case DS_GRID_MULTIPLY:
        // Unlike adding, multiplying leaves the cell alone unless both sides are reals.
        if (cell->kind == VALUE_REAL && value->kind == VALUE_REAL) cell->real *= value->real;
        break;
    default:
        break;
    }
}

void CDS_Grid2D::CellOpChecked(int32_t handle, int32_t code, int32_t x, int32_t y, const DynValue* value) {
    if (!Inside(x, y)) {
        // The write is dropped after the message. The handle serves only to name the grid in it.
        g_pOutputConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", handle, x, y, m_Width, m_Height);
        return;
    }
    CellOp(code, Cell(x, y), value);
}

void CDS_Grid2D::RegionOp(int32_t code, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const DynValue* value) {
    KW_LOCAL::ForRect(KW_LOCAL::RectSpan(m_Width, m_Height, x1, y1, x2, y2), [&](int32_t x, int32_t y) {
        CellOp(code, Cell(x, y), value);
        return true;
    });
}

void CDS_Grid2D::DiskOp(int32_t code, double xm, double ym, double r, const DynValue* value) {
    KW_LOCAL::ForDisk(KW_LOCAL::DiskSpan(m_Width, m_Height, xm, ym, r), xm, ym, r, [&](int32_t x, int32_t y) {
        CellOp(code, Cell(x, y), value);
        return true;
    });
}

void CDS_Grid2D::GridRegionOp(int32_t code, const CDS_Grid2D* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) {
    if (!source) return;
    int64_t sx0 = std::max(0, std::min(x1, x2));
    int64_t sx1 = std::min(source->m_Width - 1, std::max(x1, x2));
    int64_t sy0 = std::max(0, std::min(y1, y2));
    int64_t sy1 = std::min(source->m_Height - 1, std::max(y1, y2));
    int64_t dx = x, dy = y;
    // A negative target moves the source start instead: source columns 0 to 3 placed at x = -2
    // become columns 2 to 3 placed at 0. The 64-bit variables keep this subtraction from
    // overflowing for extreme arguments.
    if (dx < 0) {
        sx0 -= dx;
        dx = 0;
    }
    if (dy < 0) {
        sy0 -= dy;
        dy = 0;
    }
    // Cuts what would pass the right edge: 4 source columns placed at 3 in a grid 5 wide would end
    // at 6, so sx1 drops to 4 + 0 - 3 = 1 and two columns remain.
    if (sx1 - sx0 + dx > m_Width - 1) sx1 = m_Width - 1 + sx0 - dx;
    if (sy1 - sy0 + dy > m_Height - 1) sy1 = m_Height - 1 + sy0 - dy;
    if (sx0 > sx1 || sy0 > sy1) return;
    // The direction matters when a grid is copied onto itself with overlap. Moving columns 0 to 2
    // right by one must run 2, 1, 0, or column 0 would overwrite column 1 before it was read.
    bool colsDown = sx0 < dx;
    bool rowsDown = sy0 < dy;
    for (int64_t ci = 0; ci <= sx1 - sx0; ++ci) {
        int64_t i = colsDown ? sx1 - ci : sx0 + ci;
        for (int64_t rj = 0; rj <= sy1 - sy0; ++rj) {
            int64_t j = rowsDown ? sy1 - rj : sy0 + rj;
            int64_t tx = dx + i - sx0, ty = dy + j - sy0;
            if (i < 0 || j < 0 || i >= source->m_Width || j >= source->m_Height) continue;
            if (tx < 0 || ty < 0 || tx >= m_Width || ty >= m_Height) continue;
            const DynValue* from = source->Cell(static_cast<int32_t>(i), static_cast<int32_t>(j));
            DynValue* to = Cell(static_cast<int32_t>(tx), static_cast<int32_t>(ty));
            // A grid region placed exactly on itself reads and writes the same cell, so the
            // operation works from a held copy that is released afterwards.
            if (from == to) {
                DynValue held;
                DS_CopyIntoRaw(&held, from);
                CellOp(code, to, &held);
                DS_Release(&held);
            } else {
                CellOp(code, to, from);
            }
        }
    }
}

// --- queries -------------------------------------------------------------------------------

#define DS_RECT_WALK                                                                 \
    [&](auto&& f) { KW_LOCAL::ForRect(KW_LOCAL::RectSpan(m_Width, m_Height, x1, y1, x2, y2), f); }
// The macros pick up the region's parameters by name, so a method using them must call its
// parameters x1, y1, x2, y2 or xm, ym, r.
#define DS_DISK_WALK                                                                 \
    [&](auto&& f) { KW_LOCAL::ForDisk(KW_LOCAL::DiskSpan(m_Width, m_Height, xm, ym, r), xm, ym, r, f); }

void CDS_Grid2D::RegionSum(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    double sum;
    int64_t n;
    KW_LOCAL::SumOf(this, DS_RECT_WALK, &sum, &n);
    DynValue_SetReal(result, sum);
}

void CDS_Grid2D::RegionMean(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    double sum;
    int64_t n;
    KW_LOCAL::SumOf(this, DS_RECT_WALK, &sum, &n);
    // A region without any real cells answers 0 and avoids dividing by zero.
    DynValue_SetReal(result, n > 0 ? sum / static_cast<double>(n) : 0.0);
}

void CDS_Grid2D::RegionMax(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    KW_LOCAL::ExtremeOf(this, DS_RECT_WALK, true, result);
}

void CDS_Grid2D::RegionMin(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    KW_LOCAL::ExtremeOf(this, DS_RECT_WALK, false, result);
}

void CDS_Grid2D::RegionValueExists(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const DynValue* value) const {
    int32_t fx, fy;
    DynValue_SetReal(result, KW_LOCAL::FindValue(this, DS_RECT_WALK, value, &fx, &fy) ? 1.0 : 0.0);
}

void CDS_Grid2D::RegionValueX(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const DynValue* value) const {
    int32_t fx, fy;
    DynValue_SetReal(result, KW_LOCAL::FindValue(this, DS_RECT_WALK, value, &fx, &fy) ? fx : -1.0);
}

void CDS_Grid2D::RegionValueY(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const DynValue* value) const {
    int32_t fx, fy;
    DynValue_SetReal(result, KW_LOCAL::FindValue(this, DS_RECT_WALK, value, &fx, &fy) ? fy : -1.0);
}

void CDS_Grid2D::DiskSum(DynValue* result, double xm, double ym, double r) const {
    double sum;
    int64_t n;
    KW_LOCAL::SumOf(this, DS_DISK_WALK, &sum, &n);
    DynValue_SetReal(result, sum);
}

void CDS_Grid2D::DiskMean(DynValue* result, double xm, double ym, double r) const {
    double sum;
    int64_t n;
    KW_LOCAL::SumOf(this, DS_DISK_WALK, &sum, &n);
    DynValue_SetReal(result, n > 0 ? sum / static_cast<double>(n) : 0.0);
}

void CDS_Grid2D::DiskMax(DynValue* result, double xm, double ym, double r) const { KW_LOCAL::ExtremeOf(this, DS_DISK_WALK, true, result); }
void CDS_Grid2D::DiskMin(DynValue* result, double xm, double ym, double r) const { KW_LOCAL::ExtremeOf(this, DS_DISK_WALK, false, result); }

void CDS_Grid2D::DiskValueExists(DynValue* result, double xm, double ym, double r, const DynValue* value) const {
    int32_t fx, fy;
    DynValue_SetReal(result, KW_LOCAL::FindValue(this, DS_DISK_WALK, value, &fx, &fy) ? 1.0 : 0.0);
}

void CDS_Grid2D::DiskValueX(DynValue* result, double xm, double ym, double r, const DynValue* value) const {
    int32_t fx, fy;
    DynValue_SetReal(result, KW_LOCAL::FindValue(this, DS_DISK_WALK, value, &fx, &fy) ? fx : -1.0);
}

void CDS_Grid2D::DiskValueY(DynValue* result, double xm, double ym, double r, const DynValue* value) const {
    int32_t fx, fy;
    DynValue_SetReal(result, KW_LOCAL::FindValue(this, DS_DISK_WALK, value, &fx, &fy) ? fy : -1.0);
}

#undef DS_RECT_WALK
#undef DS_DISK_WALK

// --- shuffle and sort ----------------------------------------------------------------------

void CDS_Grid2D::Shuffle() {
    // Eight swaps are tried per cell, 160 for a 4 by 5 grid, and an empty grid tries none. Four
    // random numbers are drawn per round even if the swap is skipped, so altering the draws
    // changes the outcome for a given random sequence.
    int64_t rounds = CellCount() * 8;
    for (int64_t r = 0; r < rounds; ++r) {
        int32_t xa = DS_RandomInt(m_Width);
        int32_t xb = DS_RandomInt(m_Width);
        int32_t ya = DS_RandomInt(m_Height);
        int32_t yb = DS_RandomInt(m_Height);
        if (!Inside(xa, ya) || !Inside(xb, yb)) continue;
        if (xa == xb && ya == yb) continue;
        std::swap(*Cell(xa, ya), *Cell(xb, yb));
    }
}

// Rows are ordered by their key cells: keys that are neither plain reals nor strings with
// text first (all alike), then strings by their bytes, then plain reals by value (NaN last);
// a descending sort reverses this. Rows with equal keys keep no particular order.
void CDS_Grid2D::SortByColumn(int32_t column, int32_t direction) {
    using namespace KW_LOCAL;
    if (column < 0 || column >= m_Width || m_Height < 2) return;
    auto rank = [](const DynValue* v) {
        // NaN gets a rank of its own because it compares as neither less nor greater than any
        // number; among the reals it would look equal to all of them and break the ordering the
        // sort requires.
        if (v->kind == VALUE_REAL) return std::isnan(v->real) ? 3 : 2;
        if (v->kind == VALUE_STRING && HasText(v)) return 1;
        return 0;
    };
    auto compare = [&](int32_t a, int32_t b) {
        const DynValue* ka = Cell(column, a);
        const DynValue* kb = Cell(column, b);
        int ra = rank(ka), rb = rank(kb);
        if (ra != rb) return ra < rb ? -1 : 1;
        if (ra == 2) return ka->real < kb->real ? -1 : (ka->real > kb->real ? 1 : 0);
        if (ra == 1) return CompareText(ka, kb);
        return 0;
    };
    std::vector<int32_t> rows(static_cast<size_t>(m_Height));
    for (int32_t i = 0; i < m_Height; ++i) rows[i] = i;
    // Only row numbers are sorted, so the key cells stay put while being compared. Keys 5, 2, 9
    // give rows 1, 0, 2. Rows with equal keys keep their earlier order in both directions, since 0
    // times -1 is still not below 0.
    std::stable_sort(rows.begin(), rows.end(), [&](int32_t a, int32_t b) { return compare(a, b) * (direction < 0 ? -1 : 1) < 0; });
    std::vector<DynValue> moved(static_cast<size_t>(CellCount()));
    for (int32_t y = 0; y < m_Height; ++y)
        for (int32_t x = 0; x < m_Width; ++x) moved[x + static_cast<int64_t>(y) * m_Width] = *Cell(x, rows[y]);
    // Each cell occurs exactly once in moved, so a raw copy back only changes positions and
    // nothing has to be copied deeply or released.
    std::memcpy(m_Cells, moved.data(), moved.size() * sizeof(DynValue));
}
