// Damaged files given to the imports: each is refused with one "Invalid sky file" and changes
// nothing (mesh, background, the import's map, no drawing); sound skies too large for the mesh
// tables, refused the same way with a message that says so; and the edge count the refusal of
// too large a sky relies on.
#include <functional>

#include "welkinor/files/spyro/SpyroStagedSky.h"
#include "welkinor/files/spyro/tests/SpyroGame.h"
#include "welkinor/mesh/MeshLimit.h"

namespace {
namespace KW_LOCAL {

// ExpectRefused builds the dome anew and plants marks in the background and the import's map, so a
// file that is refused only after part of it was stored would show up as a difference. The tests
// feed it files that are sound but for one fault, which ties the refusal to that fault.
class SpyroImportFaults : public SpyroTest {
protected:
    // Imports the file over the starting dome; expects the refusal with its message and no
    // change at all.
    void ExpectRefused(CompiledScriptFunction import, const SpyroFileBytes& file,
                       const std::string& message = "Invalid sky file") {
        StartingDome();
        // 4242 here and 77 below are marks: an import that wrote either place before refusing
        // would replace them.
        SetBackground(4242);
        app::Set(m_Self, spyro::vert_redir, 0.0, 77);
        const SkyMeshState before = State();
        // Messages and drawing are cleared after the setup, so what is compared below comes from
        // the import alone.
        ShownMessages().clear();
        Drawn().clear();
        EXPECT_EQ(RunText(import, PutFile("bad.sky", file)), 0);
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{message});
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Background(), 4242);
        EXPECT_EQ(app::Get(m_Self, spyro::vert_redir, 0.0), 77);
        EXPECT_EQ(Drawn(), std::vector<std::string>{});
    }
};

// One sector of three vertices, three colours and one polygon, in either layout.
Spyro1Sky OneTriangle1() {
    // With three vertices and three colours, 3 is the first index out of range for both, which the
    // cases below use.
    Spyro1Sky sky;
    Spyro1Sector s;
    s.vertices = {{0, 0, 100}, {100, 0, 100}, {0, 100, 100}};
    s.colours = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    s.polygons = {{{0, 1, 2}, {0, 1, 2}}};
    sky.sectors = {s};
    return sky;
}
// Four vertices and three colours: the sound vertex indices are 0 to 3 and the colour numbers 0 to
// 2. The strip vertex {3, 2, true} uses the highest of both, so one more in either place is
// already a fault.
Spyro2Sky OneStrip2() {
    Spyro2Sky sky;
    Spyro2Sector s;
    s.vertices = {{0, 0, 100}, {100, 0, 100}, {0, 100, 100}, {100, 100, 100}};
    s.colours = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    s.polygons = {{0, 1, 2, 0, 1, 2, {{3, 2, true}}}};
    sky.sectors = {s};
    return sky;
}

// The file is taken by value, so the caller's sound copy stays whole for the next case. The size
// must not exceed the file's, since resize would then add zero bytes instead of cutting.
SpyroFileBytes Cut(SpyroFileBytes file, size_t size) {
    file.resize(size);
    return file;
}

TEST_F(SpyroImportFaults, Spyro1FilesThatDoNotHoldWhatTheyCountAreRefused) {
    const SpyroFileBytes sound = SpyroSky_Bytes(OneTriangle1());
    // From here the sector has a header of 24 bytes, then 3 vertices and 3 colours of 4 bytes
    // each. The cut at o + 24 + 10 therefore leaves 10 of the 12 vertex bytes, and the one at o +
    // 24 + 12 + 6 leaves 6 of the 12 colour bytes.
    const size_t o = SpyroSky_SectorOffset(sound, 0);
    struct Case {
        const char* what;
        std::function<SpyroFileBytes()> file;
    };
    const Case cases[] = {
        {"the header cut short", [&] { return Cut(sound, 10); }},
        {"a sector table past the end",
         [&] {
             SpyroFileBytes f = sound;
             // The sector count becomes 100000, whose table of 4-byte entries would need 400,000
             // bytes.
             SpyroPoke32(&f, 8, 100000);
             return f;
         }},
        {"a sector past the end",
         [&] {
             SpyroFileBytes f = sound;
             // The first table entry now points so near the end that the sector's 24-byte header
             // can't fit.
             SpyroPoke32(&f, 12, static_cast<uint32_t>(f.size()) - 4);
             return f;
         }},
        {"the vertex block past the end", [&] { return Cut(sound, o + 24 + 10); }},
        {"the colour block past the end", [&] { return Cut(sound, o + 24 + 12 + 6); }},
        {"the polygons past the end", [&] { return Cut(sound, sound.size() - 1); }},
        {"more vertices counted than there are",
         [&] {
             SpyroFileBytes f = sound;
             // Forty vertices would take 160 bytes, where the sector has 12 bytes of them.
             SpyroPoke16(&f, o + 12, 40);
             return f;
         }},
        {"a vertex index not below V",
         [&] {
             Spyro1Sky sky = OneTriangle1();
             sky.sectors[0].polygons[0].corners = {0, 3, 1};
             return SpyroSky_Bytes(sky);
         }},
        {"a colour index not below K",
         [&] {
             Spyro1Sky sky = OneTriangle1();
             sky.sectors[0].polygons[0].colours = {0, 1, 3};
             return SpyroSky_Bytes(sky);
         }},
        {"an index of an earlier, larger sector",
         [&] {
             Spyro1Sky sky = OneTriangle1();
             Spyro1Sector small = sky.sectors[0];
             // Corner 2 exists in the first sector but not in this one, which has vertices 0 and 1
             // only. An import that looked the index up among what the earlier sector left behind
             // would wrongly accept it.
             small.vertices.resize(2);
             small.polygons[0].corners = {0, 1, 2};
             sky.sectors.push_back(small);
             return SpyroSky_Bytes(sky);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(ksc_Script_load_spyro1_sky, c.file());
    }
    SCOPED_TRACE("a missing file");
    // ExpectRefused writes its file before importing, so a missing file needs the same steps
    // spelled out here.
    StartingDome();
    const SkyMeshState before = State();
    ShownMessages().clear();
    EXPECT_EQ(RunText(ksc_Script_load_spyro1_sky, "missing.sky"), 0);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Invalid sky file"});
    EXPECT_EQ(State(), before);
}

TEST_F(SpyroImportFaults, Spyro2FilesThatDoNotHoldWhatTheyCountAreRefused) {
    const SpyroFileBytes sound = SpyroSky_Bytes(OneStrip2());
    const size_t h = SpyroSky_SectorOffset(sound, 0) + 8;
    // The sector header takes 12 bytes, the four vertices 16, the three colours 12 and the one
    // polygon word 4, so the stream starts at h + 44. It holds two corner bytes and then the
    // two-byte strip pair: a cut at stream + 1 splits the corners, one at stream + 3 the pair.
    const size_t stream = h + 12 + 16 + 12 + 4;
    struct Case {
        const char* what;
        std::function<SpyroFileBytes()> file;
    };
    const Case cases[] = {
        {"the header cut short", [&] { return Cut(sound, 11); }},
        {"a sector header past the end", [&] { return Cut(sound, h + 11); }},
        {"the vertex block past the end", [&] { return Cut(sound, h + 12 + 15); }},
        {"the colour block past the end", [&] { return Cut(sound, h + 12 + 16 + 11); }},
        {"the polygon words past the end", [&] { return Cut(sound, h + 12 + 16 + 12 + 3); }},
        {"the stream's corners past the end", [&] { return Cut(sound, stream + 1); }},
        {"the strip pair past the end", [&] { return Cut(sound, stream + 3); }},
        {"a strip count beyond the stream",
         [&] {
             SpyroFileBytes f = sound;
             // The strip count is the low three bits of the word's first byte. Setting them turns
             // 1 into 7, six pairs more than the stream holds.
             SpyroPoke8(&f, h + 12 + 16 + 12, f[h + 12 + 16 + 12] | 7);
             return f;
         }},
        {"a first corner not below V",
         [&] {
             Spyro2Sky sky = OneStrip2();
             sky.sectors[0].polygons[0].va = 4;
             return SpyroSky_Bytes(sky);
         }},
        {"a stream corner not below V",
         [&] {
             Spyro2Sky sky = OneStrip2();
             sky.sectors[0].polygons[0].vc = 200;
             return SpyroSky_Bytes(sky);
         }},
        {"a strip vertex not below V",
         [&] {
             Spyro2Sky sky = OneStrip2();
             sky.sectors[0].polygons[0].strip[0].vertex = 4;
             return SpyroSky_Bytes(sky);
         }},
        {"a word's colour number not below C",
         [&] {
             Spyro2Sky sky = OneStrip2();
             sky.sectors[0].polygons[0].kb = 3;
             return SpyroSky_Bytes(sky);
         }},
        {"a strip colour number not below C",
         [&] {
             Spyro2Sky sky = OneStrip2();
             sky.sectors[0].polygons[0].strip[0].colour = 127;
             return SpyroSky_Bytes(sky);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(ksc_Script_load_spyro2_sky, c.file());
    }
}

// The tables hold rows 0 to 67,108 (row × 32000 + column stays a 32-bit index).
std::string TooLarge(const std::string& count) {
    // Row 67,108 starts at 2,147,456,000, below the signed 32-bit limit of 2,147,483,647, while
    // row 67,109 would start at 2,147,488,000. Rows 0 to 67,108 make the 67,109 named in the
    // message.
    return "Sky too large for the editor: " + count + " (the editor holds at most 67109)";
}

TEST_F(SpyroImportFaults, SkiesBeyondTheTablesAreRefusedAsTooLarge) {
    // 67,110 triangles: rows 0 to 67,109, one past the last row a table can hold.
    Spyro2Sky rows;
    Spyro2Sector sector;
    sector.vertices = {{0, 0, 100}, {100, 0, 100}, {0, 100, 100}};
    sector.colours = {{1, 0, 0, 0}};
    Spyro2Polygon eight{0, 1, 2, 0, 0, 0, {}};
    for (int v = 0; v < 7; ++v) eight.strip.push_back({v % 3, 0, true});
    // A polygon with seven strip vertices, the most its three-bit count can hold, gives 8
    // triangles. 8388 of them make 67,104, and the last polygon, with five strip vertices, adds 6
    // to reach 67,110.
    sector.polygons.assign(8388, eight);
    sector.polygons.push_back({0, 1, 2, 0, 0, 0, {{1, 0, false}, {2, 0, false}, {0, 0, false}, {1, 0, false},
                                                  {2, 0, false}}});
    rows.sectors = {sector};
    ExpectRefused(ksc_Script_load_spyro2_sky, SpyroSky_Bytes(rows), TooLarge("67110 triangles"));
    // Damage after the table is full is still damage.
    rows.sectors.push_back(sector);
    // The sector has vertices 0 to 2, so 3 is out of range. The plain message is expected, so the
    // import has to go on checking after the count has passed the limit.
    rows.sectors.back().polygons.back().strip.back().vertex = 3;
    ExpectRefused(ksc_Script_load_spyro2_sky, SpyroSky_Bytes(rows));

    // 22,440 triangles of their own (3 × 22,440 sides, none shared) would rebuild 67,320 edges.
    Spyro1Sky edges;
    for (int s = 0; s < 66; ++s) {
        Spyro1Sector apart;
        apart.colours = {{1, 1, 1, 0}};
        // The place (i, s) is different for each vertex of the file, so no two triangles can have
        // a side in common.
        for (int i = 0; i < 1020; ++i) apart.vertices.push_back({i, s, 1 + i % 3});
        // 340 triangles use up the sector's 1020 vertices, and 66 sectors make 22,440 triangles,
        // well within the tables. The vertices number 67,320 too, but the expected message names
        // the edges.
        for (int t = 0; t < 340; ++t) apart.polygons.push_back({{3 * t, 3 * t + 1, 3 * t + 2}, {0, 0, 0}});
        edges.sectors.push_back(apart);
    }
    ExpectRefused(ksc_Script_load_spyro1_sky, SpyroSky_Bytes(edges), TooLarge("67320 edges"));
}

// An import is refused by a count made before there are any edges, so that count has to agree with
// what the rebuild would really make. Each mesh goes through both: the rebuild script over the
// model's tables, and SkyMesh_RebuiltEdgeCount over the plain list.
TEST_F(SpyroImportFaults, TheEdgeCountIsTheRebuildsOwn) {
    // Shared, open, repeated and degenerate sides, a side of three and of four triangles.
    const std::vector<std::vector<std::array<int32_t, 3>>> meshes = {
        {},
        {{0, 1, 2}},
        {{0, 1, 2}, {2, 1, 3}},
        {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}},
        {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {4, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 1}},
        {{0, 1, 0}, {0, 1, 2}, {2, 1, 0}, {5, 5, 5}, {5, 5, 5}},
        {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 2, 3}, {1, 3, 4}},
    };
    for (const auto& mesh : meshes) {
        SCOPED_TRACE(mesh.size());
        ClearModel();
        // The meshes name vertices up to 5, so six are needed.
        for (int v = 0; v < 6; ++v) AddDomeVertex(10 * v, 20 * v);
        for (size_t t = 0; t < mesh.size(); ++t) {
            for (int k = 0; k < 3; ++k) app::Set2(m_Self, ctl::triangle_v, static_cast<double>(t), k, mesh[t][k]);
        }
        // The triangle rows are written directly, so their count has to be set by hand before the
        // rebuild runs.
        Set(ctl::num_triangles, static_cast<double>(mesh.size()));
        Run(ksc_Script_triangles_update_neighbors_and_edges);
        // For {0, 1, 2} and {2, 1, 3}, six sides with one shared give 5 edges.
        EXPECT_EQ(SkyMesh_RebuiltEdgeCount(mesh), SpyroTest::Get(ctl::num_edges));
    }
}

}  // namespace KW_LOCAL
}  // namespace
