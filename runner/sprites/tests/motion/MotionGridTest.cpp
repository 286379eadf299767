// Motion-planning grids: sizes that make no grid, cells and rectangles, instances marked by box
// or by shape, the breadth-first search and the path it writes, and the copy to a ds_grid.
#include <string>
#include <vector>

#include "sprites/MotionGrid.h"
#include "sprites/tests/motion/MotionWorld.h"
#include "storage/DSGrid.h"
#include "storage/DSHandles.h"

namespace {
namespace KW_LOCAL {

// Grids are made, changed and searched through functions that take an id, and the tests look at
// the result through the cells. A cell reads 0 when free and -1 when forbidden. A search works in
// the same cells and must leave them as it found them, which ExpectNoMarks checks; the route it
// writes into a path is read back with Points.
class MotionGridTest : public MotionWorld {
protected:
    // Grids and ds tables are shared between tests by id. Emptying them makes ids start from 0
    // again, which several tests rely on when they expect the first grid to be 0.
    void TearDown() override {
        CGrid_DestroyAll();
        DS_FreeAllTables();
        MotionWorld::TearDown();
    }
    // The path's control points as (x, y) pairs.
    static std::vector<std::pair<float, float>> Points(int32_t path) {
        std::vector<std::pair<float, float>> out;
        for (const PathPoint& p : Path_Get(path)->ControlPoints()) out.emplace_back(p.x, p.y);
        return out;
    }
    // A search numbers the cells it reaches with positive values. Free is 0 and forbidden is -1,
    // so anything above 0 was left behind.
    static void ExpectNoMarks(int32_t grid) {
        const CGrid* g = MotionGrid_Get(grid);
        for (int32_t h = 0; h < g->HCells(); ++h)
            for (int32_t v = 0; v < g->VCells(); ++v) EXPECT_LE(g->GetCell(h, v), 0) << h << "," << v;
    }
};

using Points2 = std::vector<std::pair<float, float>>;

TEST_F(MotionGridTest, SizesThatMakeNoGridGiveMinusOne) {
    struct Case {
        int32_t hcells, vcells, width, height;
        const char* what;
    };
    // Each row breaks one rule only. In the last, 65536 × 65536 is 2 to the power 32, a product
    // that wraps to 0 in 32 bits and would otherwise look like a tiny grid.
    for (const Case& c : {Case{4, 4, 0, 8, "cell width 0"}, Case{4, 4, 8, -1, "negative cell height"},
                          Case{-1, 4, 8, 8, "negative columns"}, Case{4, -2, 8, 8, "negative rows"},
                          Case{65536, 65536, 1, 1, "more cells than 32 bits hold"}})
        EXPECT_EQ(MotionGrid_Create(0, 0, c.hcells, c.vcells, c.width, c.height), -1) << c.what;
    // The id is 0, so the refused grids above took no place in the table.
    EXPECT_EQ(MotionGrid_Create(0, 0, 0, 5, 8, 8), 0) << "an empty grid is a grid";
    // A grid without columns has no cell to read, so every position counts as outside and reads as
    // forbidden; a search has nowhere to start.
    EXPECT_EQ(MotionGrid_GetCell(0, 0, 0), -1);
    EXPECT_FALSE(MotionGrid_Path(0, Path_Add(), 0, 0, 0, 0, false));
}

TEST_F(MotionGridTest, CellsRectanglesAndTheTable) {
    const int32_t g = MotionGrid_Create(0, 0, 10, 10, 32, 32);
    EXPECT_EQ(MotionGrid_GetCell(g, 3, 3), 0);
    MotionGrid_AddCell(g, 3, 3);
    EXPECT_EQ(MotionGrid_GetCell(g, 3, 3), -1);
    MotionGrid_ClearCell(g, 3, 3);
    EXPECT_EQ(MotionGrid_GetCell(g, 3, 3), 0);
    // Positions outside read as forbidden, and writing to them is ignored.
    for (auto [h, v] : {std::pair{-1, 0}, std::pair{10, 0}, std::pair{0, 10}}) {
        MotionGrid_AddCell(g, h, v);  // ignored
        EXPECT_EQ(MotionGrid_GetCell(g, h, v), -1) << h << "," << v;
    }
    // Cell numbers truncate towards zero and are clamped into the grid.
    MotionGrid_AddRectangle(g, -50, -50, 10, 10);
    // -50 / 32 gives -1, which is clamped to 0, and 10 / 32 gives 0, so cell (0, 0) is the only
    // one marked.
    EXPECT_EQ(MotionGrid_GetCell(g, 0, 0), -1);
    EXPECT_EQ(MotionGrid_GetCell(g, 1, 0), 0);
    EXPECT_EQ(MotionGrid_GetCell(g, 0, 1), 0);
    // The corners may come in either order: here the first lies right of and below the second.
    MotionGrid_AddRectangle(g, 330, 100, 300, 64);  // columns 9..10 (clamped), rows 2..3
    EXPECT_EQ(MotionGrid_GetCell(g, 9, 2), -1);
    EXPECT_EQ(MotionGrid_GetCell(g, 9, 3), -1);
    EXPECT_EQ(MotionGrid_GetCell(g, 8, 3), 0);
    MotionGrid_ClearRectangle(g, 300, 64, 400, 100);
    EXPECT_EQ(MotionGrid_GetCell(g, 9, 2), 0);
    MotionGrid_ClearAll(g);
    EXPECT_EQ(MotionGrid_GetCell(g, 0, 0), 0);

    // Id 0 is still in use, so the new grid gets 1; after the destroy below, the lowest free id is
    // given out first.
    EXPECT_EQ(MotionGrid_Create(0, 0, 2, 2, 8, 8), 1);
    MotionGrid_Destroy(0);
    EXPECT_EQ(MotionGrid_Get(0), nullptr);
    EXPECT_EQ(MotionGrid_Create(0, 0, 2, 2, 8, 8), 0) << "a destroyed grid's id is taken again";
    MotionGrid_Destroy(17);  // nothing
}

TEST_F(MotionGridTest, AStraightSearchGoesThroughTheCentresBetweenTheExactEnds) {
    const int32_t g = MotionGrid_Create(0, 0, 10, 10, 32, 32);
    const int32_t path = Path_Add();
    ASSERT_TRUE(MotionGrid_Path(g, path, 16, 16, 300, 16, false));
    Points2 want{{16, 16}};
    // The start lies in column 0 and the goal in column 300 / 32 = 9. Only columns 1 to 8
    // contribute their centres, 48 to 272; the end cells are replaced by the exact positions.
    for (int32_t h = 1; h <= 8; ++h) want.emplace_back(h * 32 + 16, 16);
    want.emplace_back(300, 16);
    EXPECT_EQ(Points(path), want);
    EXPECT_FALSE(Path_Get(path)->GetClosed());
    ExpectNoMarks(g);
    // Start and goal in one cell: the two exact positions.
    ASSERT_TRUE(MotionGrid_Path(g, path, 5, 5, 20, 30, true));
    EXPECT_EQ(Points(path), (Points2{{5, 5}, {20, 30}}));
}

TEST_F(MotionGridTest, DiagonalsNeverCutTheCornerOfAForbiddenCell) {
    const int32_t g = MotionGrid_Create(0, 0, 3, 3, 32, 32);
    const int32_t path = Path_Add();
    ASSERT_TRUE(MotionGrid_Path(g, path, 10, 10, 40, 40, true));
    EXPECT_EQ(Points(path), (Points2{{10, 10}, {40, 40}})) << "one free diagonal step";
    // Forbids a cell beside the diagonal from (0, 0) to (1, 1). The route now takes two steps
    // through (0, 1), whose centre is (16, 48).
    MotionGrid_AddCell(g, 1, 0);
    ASSERT_TRUE(MotionGrid_Path(g, path, 10, 10, 40, 40, true));
    EXPECT_EQ(Points(path), (Points2{{10, 10}, {16, 48}, {40, 40}}));
    ExpectNoMarks(g);

    // Here the walk back from the goal meets a cell one mark lower across a forbidden corner
    // (from (0, 1) down-right to (1, 2), past (0, 2)) before the one the search came from; the
    // path goes the way the search went.
    //   row 0:  .  .  .  .
    //   row 1:  G  .  X  S
    //   row 2:  X  .  .  .
    const int32_t h = MotionGrid_Create(0, 0, 4, 4, 32, 32);
    MotionGrid_AddCell(h, 0, 2);
    MotionGrid_AddCell(h, 2, 1);
    ASSERT_TRUE(MotionGrid_Path(h, path, 100, 40, 10, 50, true));
    // The start is cell (3, 1) and the goal (0, 1). The diagonal from (3, 1) to (2, 0) would pass
    // the corner of forbidden (2, 1), so the route goes up first, then left twice, then diagonally
    // down into the goal.
    EXPECT_EQ(Points(path), (Points2{{100, 40}, {112, 16}, {80, 16}, {48, 16}, {10, 50}}));
}

TEST_F(MotionGridTest, SearchesThatCannotStartOrFindNoWayFail) {
    const int32_t g = MotionGrid_Create(32, 32, 4, 4, 16, 16);  // covers 32..95
    const int32_t path = Path_Add();
    // A point placed beforehand lets the test see whether a failed search cleared or extended the
    // path.
    Path_Get(path)->AddPoint(1, 2, 100);
    // Cell (3, 3) covers 80 to 95 both ways, so it holds the position (90, 90) used below.
    MotionGrid_AddCell(g, 3, 3);
    struct Case {
        int32_t xs, ys, xg, yg;
        const char* what;
    };
    for (const Case& c : {Case{31, 40, 40, 40, "start left of the grid"}, Case{40, 96, 40, 40, "start below it"},
                          Case{40, 40, 96, 40, "goal right of it"}, Case{40, 40, 90, 90, "goal forbidden"},
                          Case{90, 90, 40, 40, "start forbidden"}})
        EXPECT_FALSE(MotionGrid_Path(g, path, c.xs, c.ys, c.xg, c.yg, true)) << c.what;
    // Walled off: column 2 forbidden from top to bottom.
    MotionGrid_AddRectangle(g, 64, 32, 64, 95);
    // Start and goal are in columns 0 and 3, on either side of the wall. Unlike the cases above,
    // this search does run and mark cells before it fails, so it has something to clean up.
    EXPECT_FALSE(MotionGrid_Path(g, path, 40, 40, 85, 40, true));
    ExpectNoMarks(g);
    EXPECT_EQ(Points(path), (Points2{{1, 2}})) << "a failed search leaves the path alone";
    // Both positions lie in cell (0, 0) and would be found at once, so the unknown path or grid is
    // the only reason to fail.
    EXPECT_FALSE(MotionGrid_Path(g, 99, 40, 40, 45, 40, true)) << "no path";
    EXPECT_FALSE(MotionGrid_Path(7, path, 40, 40, 45, 40, true)) << "no grid";
}

TEST_F(MotionGridTest, InstancesForbidTheirBoxOrOnlyTheCellsTheirShapeMeets) {
    // A ring of 8 × 8 pixels at (0, 0) over cells of 2 × 2: the hole (2..5) covers whole cells.
    const int32_t ring = TableSprite({"########", "########", "##....##", "##....##", "##....##", "##....##",
                                      "########", "########"},
                                     true);
    CInstance* in = world.Make(OBJECT_WALL, 0, 0);
    in->SetSpriteIndex(ring);
    const int32_t boxed = MotionGrid_Create(0, 0, 6, 6, 2, 2);
    const int32_t shaped = MotionGrid_Create(0, 0, 6, 6, 2, 2);
    MotionGrid_AddInstance(boxed, in, false);
    MotionGrid_AddInstance(shaped, in, true);
    for (int32_t h = 0; h < 6; ++h)
        for (int32_t v = 0; v < 6; ++v) {
            // The 8-pixel box over cells of 2 pixels covers columns and rows 0 to 3. The hole,
            // pixels 2 to 5, fills cells 1 and 2 both ways, and these stay free only when the
            // shape is tested.
            const bool underBox = h < 4 && v < 4;
            const bool inHole = (h == 1 || h == 2) && (v == 1 || v == 2);
            EXPECT_EQ(MotionGrid_GetCell(boxed, h, v), underBox ? -1 : 0) << h << "," << v;
            EXPECT_EQ(MotionGrid_GetCell(shaped, h, v), underBox && !inHole ? -1 : 0) << h << "," << v;
        }
    MotionGrid_AddInstance(boxed, nullptr, true);  // nothing
}

TEST_F(MotionGridTest, CopyingToADsGridNeedsTheSameSize) {
    const int32_t g = MotionGrid_Create(0, 0, 3, 2, 8, 8);
    MotionGrid_AddCell(g, 2, 1);
    auto* same = new CDS_Grid2D();
    ASSERT_TRUE(same->Init(3, 2));
    // The objects are reached by handle from here on and are not deleted in the test;
    // DS_FreeAllTables in TearDown clears the tables.
    const int32_t sameHandle = DS_Insert(DS_KIND_GRID, same);
    auto* other = new CDS_Grid2D();
    // 2 × 3 has the same six cells as 3 × 2, so the sides have to be compared and not the number
    // of cells.
    ASSERT_TRUE(other->Init(2, 3));
    const int32_t otherHandle = DS_Insert(DS_KIND_GRID, other);

    MotionGrid_ToDSGrid(g, sameHandle);
    EXPECT_TRUE(Reports().empty());
    // Cell values are copied as they are: -1 for the forbidden cell and 0 for a free one.
    EXPECT_EQ(same->Cell(2, 1)->real, -1.0);
    EXPECT_EQ(same->Cell(0, 0)->real, 0.0);

    // The sizes differ in the first call, the ds_grid is unknown in the second and the motion grid
    // in the third. The last two share one message, and the reports are compared in this order.
    MotionGrid_ToDSGrid(g, otherHandle);
    MotionGrid_ToDSGrid(g, 40);
    MotionGrid_ToDSGrid(5, sameHandle);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Error, grid sizes do not match (mp_grid_to_ds_grid) ",
                                                   "Invalid source or destination grid",
                                                   "Invalid source or destination grid"}));
}

}  // namespace KW_LOCAL
}  // namespace
