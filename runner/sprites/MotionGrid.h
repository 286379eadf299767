// Motion-planning grids: a lattice of equal cells over the room, cells marked forbidden from
// rectangles, single cells or instances, and a breadth-first search for a shortest cell path
// between two room positions written into a path resource. Grids live in a table of their own
// and are addressed by index; an index that names no grid does nothing.
#pragma once
#include <cstdint>

class CInstance;

// Cell values: 0 free, any negative value forbidden (the grid sets -1). During a search the
// positive values are the search's marks, every one of them reset to 0 when it ends.
class CGrid {
public:
    // Answers null for sizes that make no grid: a cell size below 1, a negative cell count,
    // more cells than a 32-bit count holds, or cells that cannot be allocated.
    static CGrid* Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                         int32_t cellHeight);
    virtual ~CGrid();
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    void ClearAll();
    void ClearCell(int32_t h, int32_t v);
    void AddCell(int32_t h, int32_t v);
    // -1 outside the grid.
    int32_t GetCell(int32_t h, int32_t v) const;
    void ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Forbids the cells under the instance's bounding box; with precise only those whose
    // rectangle the instance's shape meets.
    void AddInstance(CInstance* instance, bool precise);
    // A shortest path from the start to the goal through free cells (diagonal steps only
    // between two free orthogonal neighbours), written into the path: the exact start, the
    // centres of the cells between, the exact goal. False (the path untouched) when the path
    // does not exist, either end lies outside the grid or in a forbidden cell, or no way leads
    // there.
    bool Path(int32_t path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool allowDiagonal);
    // Every cell as a filled rectangle: red when forbidden, green otherwise.
    void Draw() const;

    int32_t Left() const { return m_Left; }
    int32_t Top() const { return m_Top; }
    int32_t HCells() const { return m_HCells; }
    int32_t VCells() const { return m_VCells; }
    int32_t CellWidth() const { return m_CellWidth; }
    int32_t CellHeight() const { return m_CellHeight; }

private:
    CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight,
          int32_t* cells);
    bool Inside(int64_t h, int64_t v) const { return h >= 0 && h < m_HCells && v >= 0 && v < m_VCells; }
    int32_t& Cell(int64_t h, int64_t v) { return m_Cells[h * m_VCells + v]; }
    int32_t Cell(int64_t h, int64_t v) const { return m_Cells[h * m_VCells + v]; }
    // The cell under a room position; false outside the grid.
    bool CellAt(int32_t x, int32_t y, int32_t* h, int32_t* v) const;
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    void BuildPath(int32_t path, int32_t hStart, int32_t vStart, int32_t hGoal, int32_t vGoal, int32_t xStart,
                   int32_t yStart, int32_t xGoal, int32_t yGoal, bool allowDiagonal);
    void ClearMarks();

    int32_t m_Left, m_Top;
    int32_t m_CellWidth, m_CellHeight;
    int32_t m_HCells, m_VCells;
    // Column-major: the cell in column h and row v is at h × vcells + v.
    int32_t* m_Cells;
    int32_t m_CellCount;
};

// ---- The grid table (the back ends of the mp_grid_ built-ins) -----------------------------------
// -1 when the sizes make no grid.
int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                          int32_t cellHeight);
void MotionGrid_Destroy(int32_t id);
CGrid* MotionGrid_Get(int32_t id);
void MotionGrid_ClearAll(int32_t id);
void MotionGrid_ClearCell(int32_t id, int32_t h, int32_t v);
void MotionGrid_AddCell(int32_t id, int32_t h, int32_t v);
int32_t MotionGrid_GetCell(int32_t id, int32_t h, int32_t v);
void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_AddInstance(int32_t id, CInstance* instance, bool precise);
bool MotionGrid_Path(int32_t id, int32_t path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                     bool allowDiagonal);
void MotionGrid_Draw(int32_t id);
// Copies the cells into a data-structure grid of the same size; reports "Invalid source or
// destination grid" or "Error, grid sizes do not match (mp_grid_to_ds_grid) " otherwise.
void MotionGrid_ToDSGrid(int32_t id, int32_t dsGrid);
// Deletes every grid and empties the table (shutdown).
void CGrid_DestroyAll();
