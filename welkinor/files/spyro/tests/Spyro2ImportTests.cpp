// load_spyro2_sky on Spyro 2/3 skies made from the sector layout: positions, the strip rule,
// the polygon words and their byte stream.
#include "welkinor/files/spyro/tests/SpyroGame.h"

namespace {
namespace KW_LOCAL {

class Spyro2Import : public SpyroTest {
protected:
    double Import(const Spyro2Sky& sky) { return RunText(ksc_Script_load_spyro2_sky, PutFile("sky2.sky", SpyroSky_Bytes(sky))); }
};

using Corners = std::vector<std::array<double, 3>>;

// Vertices 0 … n − 1 in a row along x (X = 10 i), on a line through the centre: every triangle
// of them is degenerate, faces (1, 0, 0) and is stored as read while x >= 0, so sector vertex
// numbers are model vertex numbers. Colour j is j + 1.
Spyro2Sector RowSector(int vertices, int colours) {
    Spyro2Sector s;
    for (int i = 0; i < vertices; ++i) s.vertices.push_back({10 * i, 0, 0});
    for (int j = 0; j < colours; ++j) s.colours.push_back({j + 1, 0, 0, 0});
    return s;
}

TEST_F(Spyro2Import, StripVerticesFanRoundTheSecondCornerOrContinueAcrossTheLastEdge) {
    struct Case {
        const char* what;
        bool firstFlag;
        Corners corners;
        std::vector<double> colours;  // of vertices 0 to 4
    };
    // The polygon word vA = 0, kA = 1, kB = 2, kC = 3; the stream vB = 1, vC = 2, then (3, 4) and
    // (4, 128 + 5). Without the first flag: (0, 1, 2) / (1, 2, 3), (0, 1, 3) / (1, 2, 4),
    // (3, 1, 4) / (4, 2, 5). With it the third is (3, 0, 4) / (4, 1, 5).
    const Case cases[] = {
        {"no flag on the first pair", false, {{0, 1, 2}, {0, 1, 3}, {3, 1, 4}}, {2, 3, 4, 5, 6}},
        {"flag on the first pair", true, {{0, 1, 2}, {0, 1, 3}, {3, 0, 4}}, {2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spyro2Sky sky;
        Spyro2Sector s = RowSector(5, 6);
        s.polygons = {{0, 1, 2, 1, 2, 3, {{3, 4, c.firstFlag}, {4, 5, true}}}};
        sky.sectors = {s};
        ASSERT_EQ(Import(sky), 1);
        EXPECT_EQ(State().corners, c.corners);
        EXPECT_EQ(State().color, c.colours);
    }
    // The colour numbers follow the corners: with the flag, the second corner takes the first
    // corner's colour number (vertex 0 keeps colour 1 + 1); without, the first corner takes the
    // new vertex's (vertex 3 ends with colour 4 + 1, not colour 1 + 1).
    Spyro2Sky sky;
    Spyro2Sector s = RowSector(5, 8);
    s.polygons = {{0, 1, 2, 1, 2, 3, {{3, 4, true}, {4, 7, false}}}};
    sky.sectors = {s};
    ASSERT_EQ(Import(sky), 1);
    EXPECT_EQ(State().corners, (Corners{{0, 1, 2}, {0, 1, 3}, {3, 0, 4}}));
    EXPECT_EQ(State().color, (std::vector<double>{2, 3, 4, 5, 8}));
}

TEST_F(Spyro2Import, PolygonWordsAndTheirStreamAreReadByTheirSizes) {
    // E = 7 makes eight triangles from sixteen stream bytes; the next polygon's corners follow.
    Spyro2Sky sky;
    Spyro2Sector s = RowSector(12, 2);
    Spyro2Polygon seven{0, 1, 2, 0, 0, 0, {}};
    for (int v = 3; v <= 9; ++v) seven.strip.push_back({v, 1, false});
    s.polygons = {seven, {10, 11, 0, 1, 1, 1, {}}};
    // P = 4k + 3 uses k words: three bytes after the words are not read.
    s.wordPadding = 3;
    sky.sectors = {s};
    ASSERT_EQ(Import(sky), 1);
    EXPECT_EQ(State().corners, (Corners{{0, 1, 2}, {0, 1, 3}, {3, 1, 4}, {4, 1, 5}, {5, 1, 6}, {6, 1, 7}, {7, 1, 8},
                                        {8, 1, 9}, {10, 11, 0}}));

    // P below 4 makes nothing and reads no stream, even where the file ends.
    Spyro2Sky small;
    Spyro2Sector none = RowSector(3, 1);
    none.wordPadding = 3;
    small.sectors = {none};
    SpyroFileBytes file = SpyroSky_Bytes(small);
    ASSERT_EQ(RunText(ksc_Script_load_spyro2_sky, PutFile("small.sky", file)), 1);
    EXPECT_EQ(SpyroTest::Get(ctl::num_triangles), 0);
    EXPECT_EQ(SpyroTest::Get(ctl::num_vertices), 3);
}

TEST_F(Spyro2Import, PositionsAreFileUnitsOf100Over1024FromThePlacement) {
    Spyro2Sky sky;
    sky.red = 1;
    sky.green = 2;
    sky.blue = 3;
    Spyro2Sector s;
    s.dx = 24;
    s.dy = -100;
    s.dz = 1000;
    s.vertices = {{1000, 0, 0}, {0, 2047, 1023}};
    sky.sectors = {s};
    ASSERT_EQ(Import(sky), 1);
    EXPECT_EQ(Background(), 1 + 2 * 256 + 3 * 65536);
    const SkyMeshState m = State();
    EXPECT_EQ(m.vx, (std::vector<double>{100, (24.0 / 1024) * 100}));
    EXPECT_EQ(m.vy, (std::vector<double>{(100.0 / 1024) * 100, (2147.0 / 1024) * 100}));
    EXPECT_EQ(m.vz, (std::vector<double>{(-1000.0 / 1024) * 100, (23.0 / 1024) * 100}));
    // Vertices no triangle names stay white, in group 0 and the default layer.
    EXPECT_EQ(m.color, (std::vector<double>{16777215, 16777215}));
    EXPECT_EQ(m.layer, (std::vector<double>{0, 0}));

    // A file without sectors still sets the background and empties the mesh.
    StartingDome();
    Spyro2Sky empty;
    empty.red = 9;
    ASSERT_EQ(Import(empty), 1);
    EXPECT_EQ(Background(), 9);
    EXPECT_EQ(State().V(), 0u);
    EXPECT_EQ(State().F(), 0u);
}

TEST_F(Spyro2Import, GeneratedSkiesImportAsTheOrderedSearchDoes) {
    for (int sectors : {1, 10, 40}) {
        SCOPED_TRACE(sectors);
        const SpyroFileBytes file = SpyroSky_Bytes(SpyroSky_EqualSectors2(sectors));
        const SpyroReferenceMesh expected = SpyroReference_Spyro2(file);
        ASSERT_EQ(RunText(ksc_Script_load_spyro2_sky, PutFile("equal.sky", file)), 1);
        ExpectMeshOf(expected);
        EXPECT_EQ(State().V(), 12u + 8u * static_cast<size_t>(sectors - 1));
        EXPECT_EQ(Drawn(), std::vector<std::string>{});
    }
}

}  // namespace KW_LOCAL
}  // namespace
