// load_spyro_sky, the old reader of Spyro 2/3 skies into an engine model: its messages, its
// point and triangle lists, the strip vertices it takes from the polygon word, and the polygons
// it leaves out.
#include "welkinor/files/spyro/tests/SpyroGame.h"

namespace {
namespace KW_LOCAL {

class LegacyReader : public SpyroTest {
protected:
    double Read(const SpyroFileBytes& file) { return RunText(ksc_Script_load_spyro_sky, PutFile("old.sky", file)); }
    // The model calls recorded, without the point lists' vertices.
    std::vector<std::string> TriangleCalls() {
        std::vector<std::string> calls;
        bool points = false;
        for (const std::string& c : Drawn()) {
            if (c.rfind("d3d_model_primitive_begin", 0) == 0) points = c == "d3d_model_primitive_begin 7 1";
            if (!points || c.rfind("d3d_model_vertex_colour", 0) != 0) calls.push_back(c);
        }
        return calls;
    }
};

TEST_F(LegacyReader, AFileWithoutSectorsGivesAnEmptyModelAndItsThreeMessages) {
    Spyro2Sky sky;
    sky.headerWord = 5;
    sky.red = 1;
    EXPECT_EQ(Read(SpyroSky_Bytes(sky)), 7);
    EXPECT_EQ(Background(), 1);
    EXPECT_EQ(ShownMessages(), (std::vector<std::string>{"size: 5#background colour: 1#number of sectors: 0",
                                                         "maxdist: 0#mindist: 1000000000000000000", "0"}));
    EXPECT_EQ(Drawn(), std::vector<std::string>{"d3d_model_create"});
}

TEST_F(LegacyReader, SectorsGiveTheirPointsAndTrianglesInFileOrder) {
    Spyro2Sky sky;
    Spyro2Sector a;
    a.dx = 1024;
    a.dy = -3;
    a.dz = 2;
    a.unused = 77;
    a.vertices = {{0, 0, 2}, {1024, 0, 2}, {0, 1024, 2}, {1024, 1024, 2}};
    a.colours = {{10, 0, 0, 0}, {20, 0, 0, 0}, {30, 0, 0, 0}};
    // A polygon with two strip vertices (the second flagged), one naming a colour the sector
    // does not have (left out), and one with its first corner beyond the vertices (left out).
    a.polygons = {{0, 1, 2, 0, 1, 2, {{3, 0, false}, {0, 1, true}}},
                  {1, 2, 3, 0, 1, 5, {}},
                  {9, 0, 1, 0, 1, 2, {}}};
    Spyro2Sector b;
    b.dx = 2048;
    b.vertices = {{1024, 0, 0}};
    b.colours = {{1, 1, 1, 0}};
    sky.sectors = {a, b};
    EXPECT_EQ(Read(SpyroSky_Bytes(sky)), 7);
    const std::vector<std::string> messages = ShownMessages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[1], "global_y_coord: -3#global_z_coord: 2#vertex_count: 4#colour_count: 3#global_x_coord: "
                           "1024#main_poly_size: 12#extra_poly_size: 77");
    EXPECT_EQ(messages[2], "global_y_coord: 0#global_z_coord: 0#vertex_count: 1#colour_count: 1#global_x_coord: "
                           "2048#main_poly_size: 0#extra_poly_size: 0");
    // Only the last sector's distances: its one vertex at x = (1024 + 2048) / 1024 × 100.
    EXPECT_EQ(messages[3], "maxdist: 300#mindist: 300");
    EXPECT_EQ(messages[4], "3");
    // Corners in file order, no facing test: (0, 1, 2), then (0, 1, 3) and, with corner 0
    // taking corner 2's place, (3, 1, 0); corner k at the vertex's place in its own colour.
    EXPECT_EQ(TriangleCalls(),
              (std::vector<std::string>{
                  "d3d_model_create", "d3d_model_primitive_begin 7 1", "d3d_model_primitive_end 7",
                  "d3d_model_primitive_begin 7 4", "d3d_model_vertex_colour 7 100 0.292969 0 10 1",
                  "d3d_model_vertex_colour 7 200 0.292969 0 20 1", "d3d_model_vertex_colour 7 100 100.293 0 30 1",
                  "d3d_model_vertex_colour 7 100 0.292969 0 10 1", "d3d_model_vertex_colour 7 200 0.292969 0 20 1",
                  "d3d_model_vertex_colour 7 200 100.293 0 10 1", "d3d_model_vertex_colour 7 200 100.293 0 10 1",
                  "d3d_model_vertex_colour 7 200 0.292969 0 20 1", "d3d_model_vertex_colour 7 100 0.292969 0 20 1",
                  "d3d_model_primitive_end 7", "d3d_model_primitive_begin 7 1", "d3d_model_primitive_end 7",
                  "d3d_model_primitive_begin 7 4", "d3d_model_primitive_end 7"}));
    // The points: each vertex in black.
    EXPECT_NE(std::find(Drawn().begin(), Drawn().end(), "d3d_model_vertex_colour 7 300 0 0 0 1"), Drawn().end());
    // The strip-vertex count of each polygon: the first sector's first has two (the second
    // sector has no polygons to write over it).
    EXPECT_EQ(app::Get(m_Self, spyro::poly_extra_vertices, 0.0), 2);
}

TEST_F(LegacyReader, MainPolySizeIsRoundedUpToWholeWords) {
    Spyro2Sky sky;
    Spyro2Sector s;
    s.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    s.colours = {{1, 0, 0, 0}};
    s.polygons = {{0, 1, 2, 0, 0, 0, {}}, {1, 2, 0, 0, 0, 0, {}}, {2, 0, 1, 0, 0, 0, {}}};
    sky.sectors = {s};
    SpyroFileBytes file = SpyroSky_Bytes(sky);
    // main_poly_size 10: three words and three byte pairs.
    SpyroPoke16(&file, SpyroSky_SectorOffset(file, 0) + 8 + 10, 10);
    EXPECT_EQ(Read(file), 7);
    EXPECT_EQ(ShownMessages().back(), "3");
}

TEST_F(LegacyReader, ADamagedFileIsRefusedAlone) {
    Spyro2Sky sky;
    Spyro2Sector s;
    s.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    s.colours = {{1, 0, 0, 0}};
    s.polygons = {{0, 1, 2, 0, 0, 0, {{1, 0, false}}}};
    sky.sectors = {s};
    SpyroFileBytes file = SpyroSky_Bytes(sky);
    file.resize(file.size() - 1);  // the strip pair cut short
    SetBackground(99);
    EXPECT_EQ(Read(file), -1);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Invalid sky file"});
    EXPECT_EQ(Drawn(), std::vector<std::string>{});
    EXPECT_EQ(Background(), 99);
}

}  // namespace KW_LOCAL
}  // namespace
