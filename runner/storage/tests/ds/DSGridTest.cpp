// The grid container: regions, disks, statistics, the grid-to-grid operations, sort, resize.
#include "storage/DSContainers.h"
#include "storage/DSGrid.h"
#include "storage/DSValue.h"
#include "storage/tests/ds/DSTestSupport.h"

namespace {
namespace KW_LOCAL {

// Each test builds its own CDS_Grid2D, fills it through SetCell or Numbered, runs the operation
// under test and reads the outcome back through Cell, so no grid is shared between tests. Distinct
// cell values expose a wrong coordinate, while region and disk shapes are checked by setting cells
// to 1 and letting Count say how many were reached. Operations that yield a value write it into a
// DynValue passed by pointer. Refused sizes must leave the grid as it was, so those tests look at
// its sides again afterwards.
class DSGrid : public DSTest {
protected:
    // A w x h grid whose cell (x, y) holds x * 10 + y.
    void Numbered(CDS_Grid2D* g, int w, int h) {
        // A failed ASSERT returns from this helper alone; the calling test carries on. Cell values
        // are distinct while h is at most 10: with 11 rows, cells (0, 10) and (1, 0) would both
        // hold 10.
        ASSERT_TRUE(g->Init(w, h));
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                DynValue v = R(x * 10 + y);
                g->SetCell(x, y, &v);
            }
    }
    // Compares the real payload exactly and does not look at the kind, so it suits grids filled
    // with reals. New cells hold 0, so counting 1 after setting 1 gives the number of cells an
    // operation reached.
    int Count(const CDS_Grid2D& g, double value) {
        int n = 0;
        for (int x = 0; x < g.Width(); ++x)
            for (int y = 0; y < g.Height(); ++y) n += g.Cell(x, y)->real == value ? 1 : 0;
        return n;
    }
};

TEST_F(DSGrid, NewCellsHoldTheRealZero) {
    CDS_Grid2D g;
    ASSERT_TRUE(g.Init(3, 2));
    EXPECT_EQ(g.Cell(2, 1)->kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(g.Cell(2, 1)->real, 0.0);
    EXPECT_FALSE(g.Init(-1, 2));
    // The product is 2^32, which does not fit in 32 bits, so the cell count has to be worked out
    // in a wider type before it is compared with the limit.
    EXPECT_FALSE(g.Init(1 << 16, 1 << 16));  // refused before allocation
    // Neither refused Init has touched the 3 x 2 grid made above.
    EXPECT_EQ(g.Width(), 3);
}

// A grid of no cells may not have a side longer than the largest grid: every operation walks
// its sides.
TEST_F(DSGrid, SidesAboveTheLargestGridAreRefused) {
    struct SizeCase {
        int64_t width, height;
        bool allowed;
    };
    // A check of the product alone would let 0 x 2147483647 through, since it has 0 cells. Each
    // side therefore has its own limit, and DS_MAX_ELEMENTS itself is still allowed.
    const SizeCase cases[] = {
        {0, 0, true},
        {1, DS_MAX_ELEMENTS, true},
        {DS_MAX_ELEMENTS, 0, true},
        {0, DS_MAX_ELEMENTS + 1, false},
        {0, 2147483647, false},
        {2147483647, 0, false},
        {-1, 0, false},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(DSGrid_SizeAllowed(c.width, c.height), c.allowed);
    }
    // The grid starts at 2 x 2 so that a refusal through Resize, Init or ReadText can be seen to
    // keep the old size.
    CDS_Grid2D g;
    ASSERT_TRUE(g.Init(2, 2));
    EXPECT_FALSE(g.Resize(0, 2147483647));
    EXPECT_FALSE(g.Init(2147483647, 0));
    // version 601, width 0, height 2^31 - 1
    EXPECT_FALSE(g.ReadText("5902000000000000FFFFFF7F", false));
    EXPECT_EQ(g.Width(), 2);
    EXPECT_EQ(g.Height(), 2);
}

struct RegionCase {
    const char* what;
    int x1, y1, x2, y2;
    int cells;
};

TEST_F(DSGrid, RectangleRegionsTakeCornersInAnyOrderAndClip) {
    // Both corners belong to the region: 2 to 5 is four columns by four rows, 16 cells. The region
    // from -5 to -1 must be dropped, not clamped: clamping its right edge to column 0 would set
    // the 6 cells there.
    const RegionCase cases[] = {
        {"corners reversed", 5, 5, 2, 2, 16},
        {"corners in order", 2, 2, 5, 5, 16},
        {"left of column 0", -5, 0, -1, 5, 0},
        {"covering the grid", -10, -10, 10, 10, 36},
        {"one cell", 3, 3, 3, 3, 1},
    };
    for (const RegionCase& c : cases) {
        // A fresh grid for each case, or cells set by an earlier case would be counted again.
        CDS_Grid2D g;
        ASSERT_TRUE(g.Init(6, 6));
        DynValue one = R(1);
        g.RegionOp(DS_GRID_SET, c.x1, c.y1, c.x2, c.y2, &one);
        EXPECT_EQ(Count(g, 1), c.cells) << c.what;
    }
}

struct DiskCase {
    const char* what;
    double x, y, r;
    int cells;
};

TEST_F(DSGrid, DiskRegionsIncludeTheirBoundary) {
    // A cell belongs when its distance from the centre is at most r. Around (2, 2), radius 1 takes
    // the centre and its four neighbours; radius 1.5 adds the diagonals at about 1.414, giving 9.
    // At (2.5, 2.5) the nearest cells are about 0.707 away, so radius 0 takes none. 1e300 squared
    // overflows to infinity and must still cover all 25 cells, and a NaN centre must match none.
    const DiskCase cases[] = {
        {"radius 0 between cells", 2.5, 2.5, 0, 0},
        {"radius 0 on a cell", 2, 2, 0, 1},
        {"radius 1", 2, 2, 1, 5},
        {"radius 1.5", 2, 2, 1.5, 9},
        {"outside to the right", 20, 2, 3, 0},
        {"huge radius", 2, 2, 1e300, 25},
        {"not a number", std::nan(""), 2, 1, 0},
    };
    for (const DiskCase& c : cases) {
        CDS_Grid2D g;
        ASSERT_TRUE(g.Init(5, 5));
        DynValue one = R(1);
        g.DiskOp(DS_GRID_SET, c.x, c.y, c.r, &one);
        EXPECT_EQ(Count(g, 1), c.cells) << c.what;
    }
}

// CellOp is static and works on a cell pointer. Two strings are joined, multiplying a string by a
// real leaves it alone, and adding a real to a string replaces it. The number part runs 1, then 1
// + 2 = 3, then 3 * 2 = 6.
TEST_F(DSGrid, AddAndMultiplyFollowTheKinds) {
    CDS_Grid2D g;
    ASSERT_TRUE(g.Init(1, 1));
    DynValue a = S("a"), b = S("b"), one = R(1), two = R(2);
    g.SetCell(0, 0, &a);
    CDS_Grid2D::CellOp(DS_GRID_ADD, g.Cell(0, 0), &b);
    EXPECT_EQ(TextOf(*g.Cell(0, 0)), "ab");
    CDS_Grid2D::CellOp(DS_GRID_MULTIPLY, g.Cell(0, 0), &two);
    EXPECT_EQ(TextOf(*g.Cell(0, 0)), "ab");
    CDS_Grid2D::CellOp(DS_GRID_ADD, g.Cell(0, 0), &one);  // unlike kinds: set
    EXPECT_EQ(g.Cell(0, 0)->real, 1.0);
    CDS_Grid2D::CellOp(DS_GRID_ADD, g.Cell(0, 0), &two);
    CDS_Grid2D::CellOp(DS_GRID_MULTIPLY, g.Cell(0, 0), &two);
    EXPECT_EQ(g.Cell(0, 0)->real, 6.0);
    // Long joined texts are joined in full.
    std::string longText(1500, 'x');
    DynValue big = S(longText.c_str());
    CDS_Grid2D::CellOp(DS_GRID_SET, g.Cell(0, 0), &big);
    CDS_Grid2D::CellOp(DS_GRID_ADD, g.Cell(0, 0), &big);
    EXPECT_EQ(TextOf(*g.Cell(0, 0)).size(), 3000u);
}

TEST_F(DSGrid, StatisticsSkipWhatIsNotAPlainReal) {
    CDS_Grid2D g;
    ASSERT_TRUE(g.Init(1, 3));
    DynValue one = R(1), x = S("x"), three = R(3);
    g.SetCell(0, 0, &one);
    g.SetCell(0, 1, &x);
    g.SetCell(0, 2, &three);
    DynValue r = Undef();
    // The string is left out of the divisor as well as the sum: (1 + 3) / 2 = 2, where dividing by
    // all three cells would give 4 / 3.
    g.RegionMean(&r, 0, 0, 0, 2);
    EXPECT_EQ(r.real, 2.0);
    g.RegionSum(&r, 0, 0, 0, 2);
    EXPECT_EQ(r.real, 4.0);
    // The region lies wholly outside the 1 x 3 grid. With nothing to average the result is 0, not
    // the NaN of 0 / 0, and it overwrites the 4 left in r.
    g.RegionMean(&r, 5, 5, 6, 6);
    EXPECT_EQ(r.real, 0.0);
}

TEST_F(DSGrid, MaximumKeepsTheFirstOfEqualExtremesAndTheFirstCellsKind) {
    CDS_Grid2D g;
    ASSERT_TRUE(g.Init(4, 1));
    DynValue two = R(2), five = R(5), z = S("z"), fiveAgain = R(5.0);
    g.SetCell(0, 0, &two);
    g.SetCell(1, 0, &five);
    g.SetCell(2, 0, &z);
    g.SetCell(3, 0, &fiveAgain);
    DynValue r = Undef();
    // The first cell is a real, so the string in column 2 is passed over and the search goes on to
    // the last cell.
    g.RegionMax(&r, 0, 0, 3, 0);
    EXPECT_EQ(r.real, 5.0);
    g.RegionMin(&r, 0, 0, 3, 0);
    EXPECT_EQ(r.real, 2.0);
    g.RegionMax(&r, 2, 0, 3, 0);  // starts with a string: the greatest string, reals ignored
    EXPECT_EQ(TextOf(r), "z");
    // The maximum was a string, so r now holds one and has to be released.
    DS_Release(&r);
    // With no cell to start from, the maximum writes nothing, unlike RegionMean, which writes 0
    // for an empty region.
    DynValue untouched = Undef();
    g.RegionMax(&untouched, 9, 9, 9, 9);
    EXPECT_EQ(untouched.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
}

TEST_F(DSGrid, ValueSearchesFollowTheColumnMajorOrder) {
    CDS_Grid2D g;
    Numbered(&g, 4, 4);
    DynValue seven = R(7);
    // Numbered would put 7 at (0, 7), which a 4 x 4 grid does not have, so these two cells are the
    // only sevens.
    g.SetCell(2, 1, &seven);
    g.SetCell(1, 3, &seven);
    DynValue r = Undef();
    // Columns are the outer loop, so (1, 3) is met before (2, 1) and the answers are x = 1 and y =
    // 3. Going row by row would meet (2, 1) first.
    g.RegionValueX(&r, 0, 0, 3, 3, &seven);
    EXPECT_EQ(r.real, 1.0);
    g.RegionValueY(&r, 0, 0, 3, 3, &seven);
    EXPECT_EQ(r.real, 3.0);
    DynValue missing = R(99);
    g.RegionValueExists(&r, 0, 0, 3, 3, &missing);
    EXPECT_EQ(r.real, 0.0);
    // Radius 0 narrows the search to the cell (2, 1) itself, so the seven at (1, 3) cannot answer.
    g.DiskValueX(&r, 2, 1, 0, &seven);
    EXPECT_EQ(r.real, 2.0);
    // An absent value gives -1 here, which no cell coordinate can be.
    g.DiskValueY(&r, 0, 0, 1, &missing);
    EXPECT_EQ(r.real, -1.0);
}

TEST_F(DSGrid, GridRegionOntoItselfShiftsWithoutSmearing) {
    CDS_Grid2D g;
    Numbered(&g, 4, 4);
    // Source and target overlap. A plain forward copy would write 0 from (0, 0) into (1, 1) and
    // then read that 0 for (2, 2), which must receive the old 11.
    g.GridRegionOp(DS_GRID_SET, &g, 0, 0, 2, 2, 1, 1);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_EQ(g.Cell(x + 1, y + 1)->real, x * 10 + y) << x << "," << y;
    // Row 0 and column 0 lie outside the target square and keep their values.
    EXPECT_EQ(g.Cell(0, 0)->real, 0.0);
    EXPECT_EQ(g.Cell(3, 0)->real, 30.0);
}

TEST_F(DSGrid, GridRegionClipsAtEveryEdge) {
    CDS_Grid2D source, dest;
    Numbered(&source, 4, 4);
    ASSERT_TRUE(dest.Init(3, 3));
    // Target cell (x, y) takes source cell (x + 1, y + 2): (0, 0) gets 12 and (2, 1) gets 33. Cell
    // (2, 2) would need source row 4, which does not exist, so it stays 0.
    dest.GridRegionOp(DS_GRID_SET, &source, 0, 0, 3, 3, -1, -2);  // corner left of and above the grid
    EXPECT_EQ(dest.Cell(0, 0)->real, 12.0);
    EXPECT_EQ(dest.Cell(2, 1)->real, 33.0);
    EXPECT_EQ(dest.Cell(2, 2)->real, 0.0);
    // Only source cell (0, 0) lands inside the target, at (2, 2), and it adds 0.
    dest.GridRegionOp(DS_GRID_ADD, &source, 0, 0, 3, 3, 2, 2);
    EXPECT_EQ(dest.Cell(2, 2)->real, 0.0);
    dest.GridRegionOp(DS_GRID_SET, &source, 0, 0, 3, 3, 0x7FFFFFF0, 0);  // far away: nothing
}

TEST_F(DSGrid, SortByColumnOrdersRowsByTheirKeys) {
    CDS_Grid2D g;
    ASSERT_TRUE(g.Init(2, 3));
    DynValue k0 = R(2), k1 = S("a"), k2 = R(1);
    g.SetCell(0, 0, &k0);
    g.SetCell(0, 1, &k1);
    g.SetCell(0, 2, &k2);
    for (int y = 0; y < 3; ++y) {
        // The tag records the row's original position, which shows whether the second column
        // travelled with its key.
        DynValue tag = R(100 + y);
        g.SetCell(1, y, &tag);
    }
    // A positive second argument sorts upwards, with strings before reals: "a", 1, 2. The "a" row
    // was row 1, hence tag 101 on top. A negative argument gives the reverse order.
    g.SortByColumn(0, 1);
    EXPECT_EQ(TextOf(*g.Cell(0, 0)), "a");
    EXPECT_EQ(g.Cell(0, 1)->real, 1.0);
    EXPECT_EQ(g.Cell(0, 2)->real, 2.0);
    EXPECT_EQ(g.Cell(1, 0)->real, 101.0);  // whole rows move
    EXPECT_EQ(g.Cell(1, 2)->real, 100.0);
    g.SortByColumn(0, -1);
    EXPECT_EQ(g.Cell(0, 0)->real, 2.0);
    EXPECT_EQ(TextOf(*g.Cell(0, 2)), "a");
    g.SortByColumn(9, 1);  // no such column: unchanged
    EXPECT_EQ(g.Cell(0, 0)->real, 2.0);
}

TEST_F(DSGrid, ResizeKeepsTheOverlap) {
    CDS_Grid2D g;
    Numbered(&g, 3, 3);
    // One side shrinks while the other grows, so cells must be moved by coordinate; copying the
    // storage straight across would shift them. Column 2 is dropped and the new row 3 reads 0.
    ASSERT_TRUE(g.Resize(2, 4));
    EXPECT_EQ(g.Width(), 2);
    EXPECT_EQ(g.Height(), 4);
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 3; ++y) EXPECT_EQ(g.Cell(x, y)->real, x * 10 + y);
        EXPECT_EQ(g.Cell(x, 3)->real, 0.0);
    }
    EXPECT_FALSE(g.Resize(1 << 20, 1 << 20));
    EXPECT_EQ(g.Width(), 2);
}

TEST_F(DSGrid, ShuffleKeepsEveryValue) {
    CDS_Grid2D g;
    Numbered(&g, 5, 4);
    g.Shuffle();
    // The values serve as indexes; the largest is 4 * 10 + 3 = 43, so 50 counters are enough.
    std::vector<int> seen(50, 0);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y) seen[static_cast<int>(g.Cell(x, y)->real)]++;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(seen[x * 10 + y], 1);
    // A grid without cells has none to pick from, and shuffling it must simply return.
    CDS_Grid2D empty;
    empty.Shuffle();
}

TEST_F(DSGrid, CheckedCellOperationReportsOutsideCells) {
    CDS_Grid2D g;
    ASSERT_TRUE(g.Init(5, 3));
    DynValue one = R(1);
    // Column 5 is the first one past a width of 5. The 4 is the handle named in the message; this
    // local grid is in no table, so the caller supplies the number.
    g.CellOpChecked(4, DS_GRID_ADD, 5, 0, &one);
    EXPECT_EQ(Output(), "Grid 4, index out of bounds writing [5,0] - size is [5,3]\n");
    // (4, 2) is the last valid cell: 0 + 1 = 1.
    g.CellOpChecked(4, DS_GRID_ADD, 4, 2, &one);
    EXPECT_EQ(g.Cell(4, 2)->real, 1.0);
}

}  // namespace KW_LOCAL
}  // namespace
