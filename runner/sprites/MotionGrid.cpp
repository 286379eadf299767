// The motion-planning grid: its cells, the breadth-first search over them with one shared queue
// that is kept between searches, and the grid table.
#include "sprites/MotionGrid.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "core/DynValue.h"
#include "core/Instance.h"
#include "core/RuntimeError.h"
#include "graphics/Primitives2D.h"
#include "sprites/Path.h"
#include "storage/DSGrid.h"
#include "storage/DSHandles.h"

namespace {
namespace KW_LOCAL {

// A cell holds one of three things: negative is forbidden, 0 is free, and above 0 is a mark that
// exists only while a search runs. The code tests for forbidden with < 0, so new values must keep
// to these ranges.
constexpr int32_t CELL_FREE = 0;
constexpr int32_t CELL_FORBIDDEN = -1;
constexpr float POINT_SPEED = 100.0f;
constexpr uint32_t COLOUR_FORBIDDEN = 255;  // red
constexpr uint32_t COLOUR_FREE = 32768;     // green

// A first-in-first-out ring of cell indexes shared by every grid. It starts at 4096 entries,
// doubles (keeping its order) when a push would fill it, and is kept between searches, so a
// search allocates nothing once the queue has reached its size.
class SearchQueue {
public:
    // Only the counters are reset and the memory stays. This also drops the cells left waiting by
    // an earlier search that stopped at its goal.
    void Clear() { m_Head = m_Count = 0; }
    bool Empty() const { return m_Count == 0; }
    void Push(int32_t cell) {
        if (m_Ring.empty()) m_Ring.resize(INITIAL_SIZE);
        // Grows one entry early, so one slot always stays unused: a ring of 4096 doubles to 8192
        // on the push that finds 4095 cells waiting.
        if (m_Count + 1 >= m_Ring.size()) Grow();
        m_Ring[(m_Head + m_Count) % m_Ring.size()] = cell;
        ++m_Count;
    }
    // The queue must not be empty: nothing is checked here, and before the first push the ring has
    // size 0, which would make the remainder a division by zero.
    int32_t Pop() {
        const int32_t cell = m_Ring[m_Head];
        m_Head = (m_Head + 1) % m_Ring.size();
        --m_Count;
        return cell;
    }

private:
    static constexpr size_t INITIAL_SIZE = 4096;
    void Grow() {
        std::vector<int32_t> bigger(m_Ring.size() * 2);
        // Unrolls the ring so that the oldest cell lands at index 0. With size 4, head 3 and three
        // cells, slots 3, 0 and 1 go to 0, 1 and 2. That is why the head is reset afterwards while
        // the count stays.
        for (size_t i = 0; i < m_Count; ++i) bigger[i] = m_Ring[(m_Head + i) % m_Ring.size()];
        m_Ring.swap(bigger);
        m_Head = 0;
    }
    std::vector<int32_t> m_Ring;
    size_t m_Head = 0;
    size_t m_Count = 0;
};

// One queue serves every grid, so two searches must not run at the same time, not even on
// different grids.
SearchQueue s_Queue;
// A grid's id is its index here. The table owns the grids; a destroyed one leaves a null slot so
// that the other ids keep their meaning.
std::vector<CGrid*> s_Grids;

// (value − origin) / size as a cell number, truncated towards zero.
int64_t CellNumber(int64_t value, int64_t origin, int64_t size) { return (value - origin) / size; }

// A span of cell numbers clamped to the grid: the first raised to 0, the last lowered to
// count − 1 (the span may come out empty).
void Clamp(int64_t* first, int64_t* last, int32_t count) {
    *first = std::max<int64_t>(*first, 0);
    *last = std::min<int64_t>(*last, static_cast<int64_t>(count) - 1);
}

// The neighbours of a cell, in the order the search marks them and the path walks them back.
enum Neighbour { LEFT, RIGHT, UP, DOWN, DOWN_LEFT, UP_LEFT, DOWN_RIGHT, UP_RIGHT, NEIGHBOUR_COUNT };
// Indexed by Neighbour, so the entries must follow the enum's order. Down is v + 1, as rows count
// from the top.
constexpr int32_t kStepH[NEIGHBOUR_COUNT] = {-1, 1, 0, 0, -1, -1, 1, 1};
constexpr int32_t kStepV[NEIGHBOUR_COUNT] = {0, 0, -1, 1, 1, -1, 1, -1};
// The two orthogonal neighbours beside each diagonal one (each orthogonal one is its own).
constexpr int32_t kBesideA[NEIGHBOUR_COUNT] = {LEFT, RIGHT, UP, DOWN, DOWN, UP, DOWN, UP};
constexpr int32_t kBesideB[NEIGHBOUR_COUNT] = {LEFT, RIGHT, UP, DOWN, LEFT, LEFT, RIGHT, RIGHT};

}  // namespace KW_LOCAL
}  // namespace

// ---- cells --------------------------------------------------------------------------------------

CGrid* CGrid::Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                     int32_t cellHeight) {
    // Cell sizes must be at least 1 because coordinates are divided by them. Zero columns or rows
    // are allowed and give a grid without cells, on which no search can start.
    if (cellWidth < 1 || cellHeight < 1 || hcells < 0 || vcells < 0) return nullptr;
    const int64_t count = static_cast<int64_t>(hcells) * vcells;
    // Keeps cell indexes and the cell count within 32 bits: 50000 × 50000 cells, 2.5 billion, are
    // refused.
    if (count > INT32_MAX) return nullptr;
    // The trailing parentheses set the cells to 0, which is CELL_FREE. With nothrow a failed
    // allocation gives null, so a huge grid fails like any other bad size.
    int32_t* cells = new (std::nothrow) int32_t[static_cast<size_t>(count)]();
    if (cells == nullptr) return nullptr;
    return new CGrid(left, top, hcells, vcells, cellWidth, cellHeight, cells);
}

// Takes over the cell array, which the destructor frees. The 32-bit product for m_CellCount cannot
// overflow only because Create has checked it, so grids must be made through Create.
CGrid::CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight,
             int32_t* cells)
    : m_Left(left),
      m_Top(top),
      m_CellWidth(cellWidth),
      m_CellHeight(cellHeight),
      m_HCells(hcells),
      m_VCells(vcells),
      m_Cells(cells),
      m_CellCount(hcells * vcells) {}

CGrid::~CGrid() { delete[] m_Cells; }

void CGrid::ClearAll() { std::fill(m_Cells, m_Cells + m_CellCount, KW_LOCAL::CELL_FREE); }

void CGrid::ClearCell(int32_t h, int32_t v) {
    if (Inside(h, v)) Cell(h, v) = KW_LOCAL::CELL_FREE;
}

void CGrid::AddCell(int32_t h, int32_t v) {
    if (Inside(h, v)) Cell(h, v) = KW_LOCAL::CELL_FORBIDDEN;
}

// Everything outside the grid counts as forbidden, so a caller can probe past the edge without
// checking.
int32_t CGrid::GetCell(int32_t h, int32_t v) const { return Inside(h, v) ? Cell(h, v) : KW_LOCAL::CELL_FORBIDDEN; }

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    using namespace KW_LOCAL;
    // The corners may come in any order, and both end pixels count. With left 0 and cells 32 wide,
    // x from 10 to 70 covers columns 0 to 2.
    int64_t h1 = CellNumber(std::min(x1, x2), m_Left, m_CellWidth), h2 = CellNumber(std::max(x1, x2), m_Left, m_CellWidth);
    int64_t v1 = CellNumber(std::min(y1, y2), m_Top, m_CellHeight), v2 = CellNumber(std::max(y1, y2), m_Top, m_CellHeight);
    Clamp(&h1, &h2, m_HCells);
    Clamp(&v1, &v2, m_VCells);
    // After clamping, a span that lies beyond the grid has its first number above its last, so
    // nothing is written and Cell is never given an index outside.
    for (int64_t h = h1; h <= h2; ++h)
        for (int64_t v = v1; v <= v2; ++v) Cell(h, v) = value;
}

void CGrid::ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { SetRectangle(x1, y1, x2, y2, KW_LOCAL::CELL_FREE); }

void CGrid::AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    SetRectangle(x1, y1, x2, y2, KW_LOCAL::CELL_FORBIDDEN);
}

void CGrid::AddInstance(CInstance* instance, bool precise) {
    using namespace KW_LOCAL;
    if (instance == nullptr) return;
    instance->EnsureBoundingBox();
    int64_t h1 = CellNumber(instance->m_BBoxLeft, m_Left, m_CellWidth);
    int64_t h2 = CellNumber(instance->m_BBoxRight, m_Left, m_CellWidth);
    int64_t v1 = CellNumber(instance->m_BBoxTop, m_Top, m_CellHeight);
    int64_t v2 = CellNumber(instance->m_BBoxBottom, m_Top, m_CellHeight);
    Clamp(&h1, &h2, m_HCells);
    Clamp(&v1, &v2, m_VCells);
    for (int64_t h = h1; h <= h2; ++h)
        for (int64_t v = v1; v <= v2; ++v) {
            // Without precise, each cell that the bounding box touches becomes forbidden, however
            // little of it is covered.
            if (!precise) {
                Cell(h, v) = CELL_FORBIDDEN;
                continue;
            }
            // A cell that is already forbidden stays so whatever the shape test would say, so the
            // costly test is skipped.
            if (Cell(h, v) < 0) continue;
            const int64_t x = m_Left + h * m_CellWidth, y = m_Top + v * m_CellHeight;
            // The far corner is the cell's last pixel: a cell 32 wide at x = 64 is tested as 64 to
            // 95. Without the −1 an instance touching only the next cell's first column would
            // forbid this one too.
            if (instance->CollidesRectangle(static_cast<float>(x), static_cast<float>(y),
                                            static_cast<float>(x + m_CellWidth - 1),
                                            static_cast<float>(y + m_CellHeight - 1), true))
                Cell(h, v) = CELL_FORBIDDEN;
        }
}

// ---- the search ---------------------------------------------------------------------------------

bool CGrid::CellAt(int32_t x, int32_t y, int32_t* h, int32_t* v) const {
    const int64_t right = m_Left + static_cast<int64_t>(m_CellWidth) * m_HCells;
    const int64_t bottom = m_Top + static_cast<int64_t>(m_CellHeight) * m_VCells;
    // The range must be checked before dividing: CellNumber truncates towards zero, so a point 10
    // pixels left of the grid would otherwise land in column 0. On false, h and v are left unset.
    if (x < m_Left || x >= right || y < m_Top || y >= bottom) return false;
    *h = static_cast<int32_t>(KW_LOCAL::CellNumber(x, m_Left, m_CellWidth));
    *v = static_cast<int32_t>(KW_LOCAL::CellNumber(y, m_Top, m_CellHeight));
    return true;
}

// Returns the cells to free or forbidden after a search; leftover marks would look occupied to the
// next one. It visits the whole grid, however short the search was.
void CGrid::ClearMarks() {
    for (int32_t i = 0; i < m_CellCount; ++i)
        if (m_Cells[i] > 0) m_Cells[i] = KW_LOCAL::CELL_FREE;
}

bool CGrid::Path(int32_t path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool allowDiagonal) {
    using namespace KW_LOCAL;
    // Checked before any cell is touched; BuildPath relies on it and uses the path without a null
    // test.
    if (Path_Get(path) == nullptr) return false;
    s_Queue.Clear();
    int32_t hs, vs, hg, vg;
    // Both ends are checked before the first mark is written, so these early returns leave the
    // grid as it was.
    if (!CellAt(xStart, yStart, &hs, &vs) || Cell(hs, vs) < 0) return false;
    if (!CellAt(xGoal, yGoal, &hg, &vg) || Cell(hg, vg) < 0) return false;

    // Marks start at 1 because 0 means free: a start marked 0 would be entered again by its
    // neighbours.
    Cell(hs, vs) = 1;
    // Cells are numbered column by column, h × m_VCells + v. With 10 rows, column 2 and row 3 give
    // 23, which the loop turns back into 23 / 10 = 2 and 23 % 10 = 3. Reading m_Cells[at] below
    // depends on Cell using the same layout.
    s_Queue.Push(static_cast<int32_t>(static_cast<int64_t>(hs) * m_VCells + vs));
    bool found = false;
    while (!s_Queue.Empty()) {
        const int32_t at = s_Queue.Pop();
        const int32_t h = at / m_VCells, v = at % m_VCells;
        // When start and goal share a cell this is true on the first pass, and the path consists
        // of just the two given points.
        if (h == hg && v == vg) {
            found = true;
            break;
        }
        // Each cell is marked one higher than the cell it was reached from. As the queue is first
        // in, first out, marks never fall as the search goes on; without diagonals a cell's mark
        // is one more than the fewest steps to it.
        const int32_t mark = m_Cells[at] + 1;
        // Which neighbours were free before this cell marks any of them.
        bool free[NEIGHBOUR_COUNT];
        for (int32_t n = 0; n < NEIGHBOUR_COUNT; ++n) {
            const int64_t nh = h + kStepH[n], nv = v + kStepV[n];
            // Inside is asked first so that Cell never sees an index beyond the edge.
            free[n] = Inside(nh, nv) && Cell(nh, nv) == CELL_FREE;
        }
        for (int32_t n = 0; n < NEIGHBOUR_COUNT; ++n) {
            if (!free[n]) continue;
            // The diagonal neighbours are those from DOWN_LEFT onwards in the enum. The stored
            // flags are needed because the orthogonal neighbours have been marked by now and would
            // no longer read as free. A cell beside the diagonal that was marked earlier blocks
            // the step as well.
            if (n >= DOWN_LEFT && !(allowDiagonal && free[kBesideA[n]] && free[kBesideB[n]])) continue;
            const int64_t nh = h + kStepH[n], nv = v + kStepV[n];
            Cell(nh, nv) = mark;
            s_Queue.Push(static_cast<int32_t>(nh * m_VCells + nv));
        }
    }
    // Must run before ClearMarks, as it follows the marks back. When no way exists, the path
    // resource keeps its old points.
    if (found) BuildPath(path, hs, vs, hg, vg, xStart, yStart, xGoal, yGoal, allowDiagonal);
    ClearMarks();
    return found;
}

// Walks back from the goal along falling marks. A diagonal step is only taken between two
// orthogonal neighbours that are not forbidden, as the search itself required, so the path
// never cuts the corner of a forbidden cell.
void CGrid::BuildPath(int32_t path, int32_t hStart, int32_t vStart, int32_t hGoal, int32_t vGoal, int32_t xStart,
                      int32_t yStart, int32_t xGoal, int32_t yGoal, bool allowDiagonal) {
    using namespace KW_LOCAL;
    // Where several neighbours carry the wanted mark, the first in this list wins, so its order
    // shapes the path. The orthogonal ones must stay in front, because the loop below stops at the
    // first diagonal when diagonals are off.
    static constexpr Neighbour kWalkOrder[NEIGHBOUR_COUNT] = {LEFT,      RIGHT,      UP,      DOWN,
                                                              DOWN_LEFT, DOWN_RIGHT, UP_LEFT, UP_RIGHT};
    PathResource* walk = Path_Get(path);
    walk->Clear();
    walk->SetKind(PATH_KIND_STRAIGHT);
    walk->SetClosed(false);
    // The ends of the path are the exact pixels asked for, while the points between them are cell
    // centres.
    walk->AddPoint(static_cast<float>(xGoal), static_cast<float>(yGoal), POINT_SPEED);
    int32_t h = hGoal, v = vGoal;
    while (h != hStart || v != vStart) {
        // With a goal mark of 5 the walk visits marks 4, 3, 2 and then 1, which only the start
        // carries, and so adds three cell centres.
        const int32_t want = Cell(h, v) - 1;
        int32_t next = -1;
        for (Neighbour n : kWalkOrder) {
            if (n >= DOWN_LEFT && !allowDiagonal) break;
            const int64_t nh = h + kStepH[n], nv = v + kStepV[n];
            if (!Inside(nh, nv) || Cell(nh, nv) != want) continue;
            // No Inside test is needed: the two cells beside a diagonal share a row or column with
            // cells already known to be in the grid. Marked cells pass here; only forbidden ones
            // block.
            if (n >= DOWN_LEFT && (Cell(h + kStepH[kBesideA[n]], v + kStepV[kBesideA[n]]) < 0 ||
                                   Cell(h + kStepH[kBesideB[n]], v + kStepV[kBesideB[n]]) < 0))
                continue;
            next = n;
            break;
        }
        if (next < 0) break;  // cannot happen: every mark above 1 was reached from a mark one lower
        h += kStepH[next];
        v += kStepV[next];
        // Leaves before the centre of the start cell is added, since the exact start point follows
        // after the loop.
        if (h == hStart && v == vStart) break;
        // Half the width is a whole-number division: column 2 of cells 32 wide from 0 gives 64 +
        // 16 = 80, and a width of 33 also adds 16.
        const int64_t cx = m_Left + static_cast<int64_t>(h) * m_CellWidth + m_CellWidth / 2;
        const int64_t cy = m_Top + static_cast<int64_t>(v) * m_CellHeight + m_CellHeight / 2;
        walk->AddPoint(static_cast<float>(cx), static_cast<float>(cy), POINT_SPEED);
    }
    walk->AddPoint(static_cast<float>(xStart), static_cast<float>(yStart), POINT_SPEED);
    // The points were gathered from goal to start; turning them round makes the path begin at the
    // start.
    walk->Reverse();
}

void CGrid::Draw() const {
    for (int32_t h = 0; h < m_HCells; ++h)
        for (int32_t v = 0; v < m_VCells; ++v) {
            const uint32_t colour = Cell(h, v) < 0 ? KW_LOCAL::COLOUR_FORBIDDEN : KW_LOCAL::COLOUR_FREE;
            const float x1 = static_cast<float>(m_Left + static_cast<int64_t>(h) * m_CellWidth);
            const float y1 = static_cast<float>(m_Top + static_cast<int64_t>(v) * m_CellHeight);
            // The far edge is the next cell's near edge, so neighbouring rectangles meet without a
            // gap.
            const float x2 = static_cast<float>(m_Left + static_cast<int64_t>(h + 1) * m_CellWidth);
            const float y2 = static_cast<float>(m_Top + static_cast<int64_t>(v + 1) * m_CellHeight);
            GR_Draw_Rectangle_Colour(x1, y1, x2, y2, colour, colour, colour, colour, false);
        }
}

// ---- the table ----------------------------------------------------------------------------------

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                          int32_t cellHeight) {
    using namespace KW_LOCAL;
    CGrid* grid = CGrid::Create(left, top, hcells, vcells, cellWidth, cellHeight);
    if (grid == nullptr) return -1;
    // The lowest empty slot is used first, so the id of a destroyed grid can later name a new one;
    // ids must not be kept after destruction.
    for (size_t i = 0; i < s_Grids.size(); ++i)
        if (s_Grids[i] == nullptr) {
            s_Grids[i] = grid;
            return static_cast<int32_t>(i);
        }
    s_Grids.push_back(grid);
    return static_cast<int32_t>(s_Grids.size()) - 1;
}

CGrid* MotionGrid_Get(int32_t id) {
    // Answers null both for an id out of range and for a destroyed grid. The sign is tested before
    // the cast, which would turn a negative id into a huge index.
    return id >= 0 && static_cast<size_t>(id) < KW_LOCAL::s_Grids.size() ? KW_LOCAL::s_Grids[static_cast<size_t>(id)] : nullptr;
}

void MotionGrid_Destroy(int32_t id) {
    if (CGrid* grid = MotionGrid_Get(id)) {
        delete grid;
        // The slot is emptied rather than removed, so later ids do not shift, and destroying the
        // same id again does nothing.
        KW_LOCAL::s_Grids[static_cast<size_t>(id)] = nullptr;
    }
}

void MotionGrid_ClearAll(int32_t id) {
    // An unknown id is quietly ignored, here and in the other changing and drawing functions
    // below.
    if (CGrid* grid = MotionGrid_Get(id)) grid->ClearAll();
}

void MotionGrid_ClearCell(int32_t id, int32_t h, int32_t v) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->ClearCell(h, v);
}

void MotionGrid_AddCell(int32_t id, int32_t h, int32_t v) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->AddCell(h, v);
}

int32_t MotionGrid_GetCell(int32_t id, int32_t h, int32_t v) {
    const CGrid* grid = MotionGrid_Get(id);
    // An unknown id reads like a cell outside a grid: forbidden.
    return grid != nullptr ? grid->GetCell(h, v) : KW_LOCAL::CELL_FORBIDDEN;
}

void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->ClearRectangle(x1, y1, x2, y2);
}

void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->AddRectangle(x1, y1, x2, y2);
}

void MotionGrid_AddInstance(int32_t id, CInstance* instance, bool precise) {
    if (CGrid* grid = MotionGrid_Get(id)) grid->AddInstance(instance, precise);
}

bool MotionGrid_Path(int32_t id, int32_t path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                     bool allowDiagonal) {
    CGrid* grid = MotionGrid_Get(id);
    return grid != nullptr && grid->Path(path, xStart, yStart, xGoal, yGoal, allowDiagonal);
}

void MotionGrid_Draw(int32_t id) {
    if (const CGrid* grid = MotionGrid_Get(id)) grid->Draw();
}

void MotionGrid_ToDSGrid(int32_t id, int32_t dsGrid) {
    const CGrid* grid = MotionGrid_Get(id);
    CDS_Grid2D* target = DSGrid_Get(dsGrid);
    if (grid == nullptr || target == nullptr) {
        Runtime_NonFatalError("Invalid source or destination grid");
        return;
    }
    // The sizes must match exactly; nothing is cropped or resized, and on a mismatch the target
    // keeps its contents.
    if (target->Width() != grid->HCells() || target->Height() != grid->VCells()) {
        Runtime_NonFatalError("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    for (int32_t v = 0; v < grid->VCells(); ++v)
        for (int32_t h = 0; h < grid->HCells(); ++h) {
            // The target receives 0 for free and −1 for forbidden; search marks do not show up,
            // because Path clears them before it returns.
            const DynValue value = DynValue_Real(grid->GetCell(h, v));
            target->SetCell(h, v, &value);
        }
}

void CGrid_DestroyAll() {
    using namespace KW_LOCAL;
    // Empty slots are null, and deleting null does nothing. After this the ids start from 0 again.
    // The search queue keeps its memory.
    for (CGrid* grid : s_Grids) delete grid;
    s_Grids.clear();
    s_Grids.shrink_to_fit();
}
