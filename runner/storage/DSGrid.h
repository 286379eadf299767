// The two-dimensional container behind the grid built-ins: width x height script values,
// cell (x, y) at x + y * width, with whole-grid, rectangle and disk operations, searches,
// statistics, a sort of the rows by one column and a shuffle.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

enum DSGridOp : int32_t {
    DS_GRID_SET = 1,
    DS_GRID_ADD = 2,
    DS_GRID_MULTIPLY = 3,
};

// True when a grid of this size may be made: both sizes 0 or more, neither above
// DS_MAX_ELEMENTS, and at most DS_MAX_ELEMENTS cells.
bool DSGrid_SizeAllowed(int64_t width, int64_t height);

class CDS_Grid2D {
public:
    CDS_Grid2D() = default;
    ~CDS_Grid2D();
    CDS_Grid2D(const CDS_Grid2D&) = delete;
    CDS_Grid2D& operator=(const CDS_Grid2D&) = delete;

    // The size methods refuse (answer false, change nothing) a size DSGrid_SizeAllowed refuses.
    bool Init(int32_t width, int32_t height);
    bool SetSize(int32_t width, int32_t height);
    void Free() { SetSize(0, 0); }
    void Copy(const CDS_Grid2D* source);
    bool Resize(int32_t width, int32_t height);
    void Fill(const DynValue* value);
    void SetCell(int32_t x, int32_t y, const DynValue* value);
    void Shuffle();
    void SortByColumn(int32_t column, int32_t direction);

    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }
    bool Inside(int32_t x, int32_t y) const {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(m_Width) && static_cast<uint32_t>(y) < static_cast<uint32_t>(m_Height);
    }
    DynValue* Cell(int32_t x, int32_t y) { return &m_Cells[x + static_cast<int64_t>(y) * m_Width]; }
    const DynValue* Cell(int32_t x, int32_t y) const { return &m_Cells[x + static_cast<int64_t>(y) * m_Width]; }
    int64_t CellCount() const { return static_cast<int64_t>(m_Width) * m_Height; }
    const DynValue* Cells() const { return m_Cells; }

    static void CellOp(int32_t code, DynValue* cell, const DynValue* value);
    void CellOpChecked(int32_t handle, int32_t code, int32_t x, int32_t y, const DynValue* value);
    void RegionOp(int32_t code, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const DynValue* value);
    void DiskOp(int32_t code, double xm, double ym, double r, const DynValue* value);
    void GridRegionOp(int32_t code, const CDS_Grid2D* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y);

    void RegionSum(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void RegionMean(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void RegionMax(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void RegionMin(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void RegionValueExists(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const DynValue* value) const;
    void RegionValueX(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const DynValue* value) const;
    void RegionValueY(DynValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const DynValue* value) const;
    void DiskSum(DynValue* result, double xm, double ym, double r) const;
    void DiskMean(DynValue* result, double xm, double ym, double r) const;
    void DiskMax(DynValue* result, double xm, double ym, double r) const;
    void DiskMin(DynValue* result, double xm, double ym, double r) const;
    void DiskValueExists(DynValue* result, double xm, double ym, double r, const DynValue* value) const;
    void DiskValueX(DynValue* result, double xm, double ym, double r, const DynValue* value) const;
    void DiskValueY(DynValue* result, double xm, double ym, double r, const DynValue* value) const;

    char* WriteText() const;
    bool ReadText(const char* text, bool legacy);

    // Takes over a block of width * height cells (the text-form reader).
    void Adopt(DynValue* cells, int32_t width, int32_t height);

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int64_t m_Capacity = 0;  // cells allocated
    DynValue* m_Cells = nullptr;
};
