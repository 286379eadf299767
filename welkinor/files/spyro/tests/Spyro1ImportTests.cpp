// load_spyro1_sky on Spyro 1 skies made from the sector layout.
#include <cmath>

#include "welkinor/files/spyro/tests/SpyroGame.h"

namespace {
namespace KW_LOCAL {

class Spyro1Import : public SpyroTest {
protected:
    double Import(const Spyro1Sky& sky) { return RunText(ksc_Script_load_spyro1_sky, PutFile("sky1.sky", SpyroSky_Bytes(sky))); }
};

// A sector with the vertices at the given fields and one polygon over the first three.
Spyro1Sector Sector(std::vector<SpyroVertex> vertices, int a = 0, int b = 0, int c = 0) {
    Spyro1Sector s;
    s.a = a;
    s.b = b;
    s.c = c;
    s.vertices = std::move(vertices);
    s.colours = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
    s.polygons = {{{0, 1, 2}, {0, 1, 2}}};
    return s;
}

TEST_F(Spyro1Import, BackgroundAndPositionsComeFromTheHeaderAndThePlacement) {
    Spyro1Sky sky;
    sky.red = 10;
    sky.green = 20;
    sky.blue = 30;
    // X = 1024 with A = B = C = 0 lies at x = 100; the placement adds C to X and takes A from Y
    // and B from Z.
    sky.sectors = {Sector({{1024, 0, 0}, {0, 0, 0}, {0, 1024, 0}}), Sector({{0, 0, 512}, {10, 20, 30}, {1, 2, 3}}, 5, -6, 7)};
    EXPECT_EQ(Import(sky), 1);
    EXPECT_EQ(Background(), 1971210);
    const SkyMeshState m = State();
    ASSERT_EQ(m.V(), 6u);
    const double expected[6][3] = {{100, 0, 0}, {0, 0, 0}, {0, 100, 0}, {7 / 10.24, -5 / 10.24, 518 / 10.24},
                                   {17 / 10.24, 15 / 10.24, 36 / 10.24}, {8 / 10.24, -3 / 10.24, 9 / 10.24}};
    for (size_t v = 0; v < 6; ++v) {
        EXPECT_DOUBLE_EQ(m.vx[v], expected[v][0]) << v;
        EXPECT_DOUBLE_EQ(m.vy[v], expected[v][1]) << v;
        EXPECT_DOUBLE_EQ(m.vz[v], expected[v][2]) << v;
        EXPECT_EQ(m.group[v], 0);
        EXPECT_EQ(m.layer[v], 0);
    }
    EXPECT_TRUE(m.edges.empty());
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{});
}

TEST_F(Spyro1Import, TrianglesFaceAwayFromTheCentreAndColourTheirCornersInTheOrderRead) {
    struct Case {
        const char* what;
        std::vector<SpyroVertex> vertices;
        std::vector<std::array<double, 3>> corners;
    };
    // Above the centre on z: (0, 0, h), (a, 0, h), (0, a, h) turns so that its normal points
    // down (towards the centre): stored with the last two corners swapped; read the other way
    // it faces up and is stored as read.
    const Case cases[] = {
        {"facing the centre", {{0, 0, 500}, {100, 0, 500}, {0, 100, 500}}, {{0, 2, 1}}},
        {"facing away", {{0, 0, 500}, {0, 100, 500}, {100, 0, 500}}, {{0, 1, 2}}},
        {"in a plane through the centre", {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, {{0, 1, 2}}},
        {"degenerate at x >= 0", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spyro1Sky sky;
        sky.sectors = {Sector(c.vertices)};
        ASSERT_EQ(Import(sky), 1);
        EXPECT_EQ(State().corners, c.corners);
    }
    // A degenerate triangle at x < 0 gets the normal (1, 0, 0) and is stored swapped.
    Spyro1Sky sky;
    sky.sectors = {Sector({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, 0, -100)};
    ASSERT_EQ(Import(sky), 1);
    EXPECT_EQ(State().corners, (std::vector<std::array<double, 3>>{{0, 2, 1}}));
    // Each corner's colour goes to the vertex read in its place, whatever order is stored.
    EXPECT_EQ(State().color, (std::vector<double>{255, 65280, 16711680}));
}

TEST_F(Spyro1Import, APositionSectorsShareIsOneVertexColouredByItsLastCorner) {
    // Sector 1's vertex 0 lies where sector 0's vertex 2 lies (X + C = 40 + 0 = 0 + 40); vertex 3
    // of sector 1 is named by no polygon.
    Spyro1Sky sky;
    Spyro1Sector first = Sector({{0, 0, 300}, {20, 0, 300}, {40, 10, 300}});
    Spyro1Sector second = Sector({{0, 10, 300}, {20, 40, 300}, {0, 40, 300}, {30, 30, 300}}, 0, 0, 40);
    second.colours = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    second.polygons = {{{2, 1, 0}, {0, 1, 2}}};
    sky.sectors = {first, second};
    ASSERT_EQ(Import(sky), 1);
    const SkyMeshState m = State();
    ASSERT_EQ(m.V(), 6u);
    EXPECT_EQ(m.F(), 2u);
    // The shared vertex 2 got sector 0's blue, then sector 1's third colour.
    EXPECT_EQ(m.color, (std::vector<double>{255, 65280, 7 + 8 * 256 + 9 * 65536, 4 + 5 * 256 + 6 * 65536,
                                            1 + 2 * 256 + 3 * 65536, 16777215}));
    EXPECT_EQ(SpyroTest::Get(ctl::num_vertices), 6);
    // vert_redir holds the last sector's map.
    for (double i = 0; i < 4; ++i) EXPECT_EQ(app::Get(m_Self, spyro::vert_redir, i), std::vector<double>({2, 3, 4, 5})[i]);
}

TEST_F(Spyro1Import, ReplacesTheMeshAndDrawsItsProgress) {
    StartingDome();
    Set(ctl::num_relevant_vertices, 4);
    Set(ctl::num_selected_vertices, 2);
    Set(ctl::current_layer, 3);
    Spyro1Sky sky;
    Spyro1Sector empty;
    sky.sectors = {Sector({{0, 0, 9}, {9, 0, 9}, {0, 9, 9}}), empty, empty, Sector({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}})};
    ASSERT_EQ(Import(sky), 1);
    EXPECT_EQ(SpyroTest::Get(ctl::num_vertices), 6);
    EXPECT_EQ(SpyroTest::Get(ctl::num_triangles), 2);
    EXPECT_EQ(SpyroTest::Get(ctl::num_edges), 0);
    EXPECT_EQ(SpyroTest::Get(ctl::num_relevant_vertices), 0);
    // The selection and the current layer are the caller's.
    EXPECT_EQ(SpyroTest::Get(ctl::num_selected_vertices), 2);
    EXPECT_EQ(SpyroTest::Get(ctl::current_layer), 3);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"draw_set_colour 1.67772e+07", "draw_rectangle 0 0 300 300 0",
                                                 "draw_set_colour 0", "draw_rectangle 0 140 0 160 0",
                                                 "draw_rectangle 0 140 75 160 0", "draw_rectangle 0 140 150 160 0",
                                                 "draw_rectangle 0 140 225 160 0"}));
}

TEST_F(Spyro1Import, GeneratedSkiesImportAsTheOrderedSearchDoes) {
    for (int sectors : {1, 10, 40}) {
        SCOPED_TRACE(sectors);
        const SpyroFileBytes file = SpyroSky_Bytes(SpyroSky_EqualSectors1(sectors));
        const SpyroReferenceMesh expected = SpyroReference_Spyro1(file);
        ASSERT_EQ(RunText(ksc_Script_load_spyro1_sky, PutFile("equal.sky", file)), 1);
        ExpectMeshOf(expected);
        EXPECT_EQ(State().V(), 12u + 8u * static_cast<size_t>(sectors - 1));
    }
}

}  // namespace KW_LOCAL
}  // namespace
