/*
 * Builds a whole sky in memory from a Spyro file and copies it into the editor's mesh only once it
 * is known to be readable and to fit. The import opens the file and hands each sector to a
 * callback, which maps vertices and adds triangles through the stager. The stager merges equal
 * positions across all sectors and records where each sector ends. A refusal at any stage returns
 * before the mesh is written, so the sky already there stays.
 */
#include "welkinor/files/spyro/SpyroStagedSky.h"

#include <algorithm>
#include <string>

#include "welkinor/AppScript.h"
#include "welkinor/files/spyro/SpyroNames.h"
#include "welkinor/files/spyro/SpyroSkyFile.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/mesh/MeshScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// Sums lie within ±2^17 (an 11-bit field and a 16-bit offset): 20 bits each, offset to be
// non-negative, make the key of a position.
uint64_t PositionKey(int64_t x, int64_t y, int64_t z) {
    // Adding 2^19 keeps each sum positive and below 2^20, so the three fields cannot overlap:
    // -131072 becomes 393216 and 131072 becomes 655360.
    constexpr int64_t kBias = 1 << 19;
    return static_cast<uint64_t>(x + kBias) << 40 | static_cast<uint64_t>(y + kBias) << 20 |
           static_cast<uint64_t>(z + kBias);
}

}  // namespace KW_LOCAL
}  // namespace

double SpyroSkyStager::Coordinate(int64_t sum) const {
    const double s = static_cast<double>(sum);
    // Both forms stand for the same scale, but their roundings can differ in the last bit, so they
    // are kept apart. A sum of 1024 gives about 100 in either.
    return m_Unit == Unit::Spyro1 ? s / 10.24 : (s / 1024) * 100;
}

void SpyroSkyStager::MapVertex(int32_t i, int64_t sumX, int64_t sumY, int64_t sumZ) {
    // The current vertex count is offered as the index and is kept only if the position is new;
    // otherwise the entry already there wins. It must be read before the push_backs below.
    const auto [at, added] =
        m_ByPosition.try_emplace(KW_LOCAL::PositionKey(sumX, sumY, sumZ), static_cast<int32_t>(m_Sky.x.size()));
    if (added) {
        m_Sky.x.push_back(Coordinate(sumX));
        m_Sky.y.push_back(Coordinate(sumY));
        m_Sky.z.push_back(Coordinate(sumZ));
        m_Sky.colour.push_back(16777215);
    }
    // The map only grows, so a sector with fewer vertices leaves the tail of an earlier one in
    // place. Slots skipped on the way hold -1 until they are mapped.
    if (m_Sky.redirect.size() <= static_cast<size_t>(i)) m_Sky.redirect.resize(static_cast<size_t>(i) + 1, -1);
    m_Sky.redirect[static_cast<size_t>(i)] = at->second;
}

void SpyroSkyStager::AddTriangle(int32_t g0, int32_t g1, int32_t g2, double c0, double c1, double c2) {
    using namespace app;
    ++m_Triangles;
    // Stopping here bounds memory and script calls, while the count goes on so that the refusal
    // can name the true total.
    if (m_Triangles > kSkyTableRows) return;
    CompiledLocal normal, call;
    const std::vector<double>& x = m_Sky.x;
    const std::vector<double>& y = m_Sky.y;
    const std::vector<double>& z = m_Sky.z;
    CallScript(ksc_Script_triangle_normal, m_Self, m_Other, &normal, x[g0], y[g0], z[g0], x[g1], y[g1], z[g1], x[g2],
               y[g2], z[g2]);
    const double facing = CallReal(m_Self, m_Other, &call, fn::dot_product_3d, At(&normal, 0.0), At(&normal, 1.0),
                                   At(&normal, 2.0), x[g0], y[g0], z[g0]);
    // The dot product is negative when the normal points back towards the centre at (0, 0, 0). The
    // small tolerance keeps the read order for a triangle whose plane passes through the centre.
    if (Compiled_LessReal(facing, -1e-10)) {
        m_Sky.triangles.push_back({g0, g2, g1});
    } else {
        m_Sky.triangles.push_back({g0, g1, g2});
    }
    // Colours go by vertex, not by stored corner, so the swap above does not affect them. A vertex
    // shared by several triangles keeps the colour written last.
    m_Sky.colour[g0] = c0;
    m_Sky.colour[g1] = c1;
    m_Sky.colour[g2] = c2;
}

void SpyroSkyStager::EndSector() {
    // These are running totals: sectors of 3 and 2 new vertices record 3 and 5, and one that adds
    // none repeats the previous total.
    m_Sky.sectorVertexEnd.push_back(m_Sky.x.size());
    m_Sky.sectorTriangleEnd.push_back(m_Sky.triangles.size());
}

std::string SpyroSkyStager::TooLarge() const {
    const auto refusal = [](int64_t count, const char* what) {
        return "Sky too large for the editor: " + std::to_string(count) + " " + what + " (the editor holds at most " +
               std::to_string(kSkyTableRows) + ")";
    };
    // This test must come first: past the limit the triangle list is incomplete, and edges counted
    // from it would be too few.
    if (m_Triangles > kSkyTableRows) return refusal(m_Triangles, "triangles");
    // Every edge is a side: only a sky of more sides than rows needs its edges counted.
    if (3 * m_Triangles <= kSkyTableRows) return "";
    const int64_t edges = SkyMesh_RebuiltEdgeCount(m_Sky.triangles);
    return edges > kSkyTableRows ? refusal(edges, "edges") : "";
}

void SpyroStagedSky_Put(CInstance* self, CInstance* other, const SpyroStagedSky& sky, bool progress) {
    using namespace app;
    using namespace ctl;
    CompiledLocal call;
    Set(self, num_vertices, 0);
    Set(self, num_edges, 0);
    Set(self, num_relevant_vertices, 0);
    Set(self, num_triangles, 0);
    SpyroSetBackground(self, sky.background);
    if (progress) {
        Call(self, other, &call, spyrofn::draw_set_colour, 16777215);
        Call(self, other, &call, spyrofn::draw_rectangle, 0, 0, 300, 300, 0);
        Call(self, other, &call, spyrofn::draw_set_colour, 0);
    }
    const double layer = Get(self, default_layer);
    const size_t sectors = sky.sectorVertexEnd.size();
    // Both indices run on across sectors, each sector taking up where the last one stopped.
    size_t v = 0, t = 0;
    for (size_t s = 0; s < sectors; ++s) {
        if (progress) {
            Call(self, other, &call, spyrofn::draw_rectangle, 0, 140, 300.0 * static_cast<double>(s) / sectors, 160, 0);
        }
        for (; v < sky.sectorVertexEnd[s]; ++v) {
            const double i = static_cast<double>(v);
            Set(self, vertex_x, i, sky.x[v]);
            Set(self, vertex_y, i, sky.y[v]);
            Set(self, vertex_z, i, sky.z[v]);
            Set(self, vertex_color, i, sky.colour[v]);
            Set(self, vertex_group, i, 0);
            Set(self, vertex_layer, i, layer);
        }
        for (; t < sky.sectorTriangleEnd[s]; ++t) {
            const double row = static_cast<double>(t);
            Set2(self, triangle_v, row, 0, sky.triangles[t][0]);
            Set2(self, triangle_v, row, 1, sky.triangles[t][1]);
            Set2(self, triangle_v, row, 2, sky.triangles[t][2]);
        }
    }
    for (size_t i = 0; i < sky.redirect.size(); ++i) Set(self, spyro::vert_redir, static_cast<double>(i), sky.redirect[i]);
    // The counts stay 0 while the rows are filled and are set only now. The edge and relevant
    // vertex counts are left at 0.
    Set(self, num_vertices, static_cast<double>(v));
    Set(self, num_triangles, static_cast<double>(t));
}

DynValue* SpyroStagedSky_Import(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args,
                                SpyroSkyStager::Unit unit, bool progress, SpyroSectorStager stageSector) {
    using namespace app;
    SpyroSkyBytes bytes;
    SpyroSkyHeader header;
    SpyroSkyStager stager(self, other, unit);
    bool sound = SpyroSkyFile_Open(SpyroTextArgument(argc, args, 0), &bytes, &header);
    if (sound) stager.SetBackground(header.Colour());
    // The first refused sector ends the loop. What was staged up to then is dropped with the
    // stager.
    for (size_t s = 0; s < header.sectorOffsets.size() && sound; ++s) {
        sound = stageSector(bytes, header.sectorOffsets[s], &stager);
        stager.EndSector();
    }
    if (!sound) {
        SpyroRefuseFile(self, other);
        return ReturnReal(result, 0);
    }
    if (const std::string tooLarge = stager.TooLarge(); !tooLarge.empty()) {
        SpyroShowMessage(self, other, tooLarge);
        return ReturnReal(result, 0);
    }
    SpyroStagedSky_Put(self, other, stager.Sky(), progress);
    return ReturnReal(result, 1);
}
