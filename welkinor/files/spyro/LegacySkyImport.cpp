// load_spyro_sky: the old reader of Spyro 2/3 skies, into a new engine model rather than the
// editor's mesh, showing the file's header values as it goes; and poly_from_4_bytes, its
// decoder of a polygon word. Nothing in the editor calls them.
//
// A sector (from h = its offset + 8) holds dy, dz, the vertex count, the colour count, dx, a
// 16-bit size that is only shown, and main_poly_size; then its vertex words, its colour records,
// W polygon words (W = main_poly_size / 4 rounded up) and, right after them, the polygon byte
// stream: per polygon its second and third vertex, then a vertex and a colour byte for each of
// its strip vertices. The strip-vertex count is the polygon word's bits 0–2 (kept per polygon in
// the caller's poly_extra_vertices), and each strip vertex makes one more triangle by the strip
// rule of the editor's own import. Corners stay in file order; a triangle naming a vertex or a
// colour its sector does not have is left out.
//
// The model gets, per sector, a point list of its vertices in black and a triangle list. The
// messages: the header ("size", background colour, number of sectors), each sector's fields, the
// last sector's largest and smallest distance of a vertex from the centre, and the number of
// triangles made. The whole file is read and checked first: a header, sector table, sector,
// block or byte stream past the end of the file refuses it with "Invalid sky file" alone, and
// then nothing is made or changed and the answer is -1.
#include <array>
#include <string>

#include "welkinor/AppScript.h"
#include "welkinor/files/spyro/SpyroNames.h"
#include "welkinor/files/spyro/SpyroPackedWords.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/SpyroSkyFile.h"

namespace {
namespace KW_LOCAL {
using namespace app;

constexpr double pr_pointlist = 1;
constexpr double pr_trianglelist = 4;
constexpr double c_black = 0;

struct LegacyTriangle {
    std::array<int64_t, 3> vertex, colour;
};

struct LegacySector {
    int64_t dy = 0, dz = 0, vertexCount = 0, colourCount = 0, dx = 0, extraSize = 0, mainSize = 0;
    std::vector<double> x, y, z, colours;
    std::vector<int64_t> stripCounts;  // per polygon word
    std::vector<LegacyTriangle> triangles;
};

// Adds the triangle unless it names a vertex or colour the sector does not have.
void Keep(LegacySector* sector, const LegacyTriangle& t) {
    for (int k = 0; k < 3; ++k) {
        if (t.vertex[k] >= sector->vertexCount || t.colour[k] >= sector->colourCount) return;
    }
    sector->triangles.push_back(t);
}

bool ReadSector(const SpyroSkyBytes& bytes, uint64_t o, LegacySector* sector) {
    const uint64_t h = o + 8;
    if (!bytes.Has(h, 12)) return false;
    sector->dy = bytes.I16(h);
    sector->dz = bytes.I16(h + 2);
    sector->vertexCount = bytes.U8(h + 4);
    sector->colourCount = bytes.U8(h + 5);
    sector->dx = bytes.I16(h + 6);
    sector->extraSize = bytes.U16(h + 8);
    sector->mainSize = bytes.U16(h + 10);
    const uint64_t vertices = h + 12;
    const uint64_t colourRecords = vertices + 4 * static_cast<uint64_t>(sector->vertexCount);
    const uint64_t words = colourRecords + 4 * static_cast<uint64_t>(sector->colourCount);
    const uint64_t wordCount = (static_cast<uint64_t>(sector->mainSize) + 3) / 4;
    if (!bytes.Has(vertices, colourRecords - vertices) || !bytes.Has(colourRecords, words - colourRecords) ||
        !bytes.Has(words, 4 * wordCount)) {
        return false;
    }

    for (int64_t i = 0; i < sector->vertexCount; ++i) {
        const SpyroFields xyz = SpyroWord_PositionAt(bytes, vertices + 4 * static_cast<uint64_t>(i));
        sector->x.push_back(static_cast<double>(xyz[0] + sector->dx) / 1024 * 100);
        sector->y.push_back(static_cast<double>(xyz[1] - sector->dy) / 1024 * 100);
        sector->z.push_back(static_cast<double>(xyz[2] - sector->dz) / 1024 * 100);
    }
    for (int64_t j = 0; j < sector->colourCount; ++j) {
        sector->colours.push_back(bytes.Colour(colourRecords + 4 * static_cast<uint64_t>(j)));
    }
    uint64_t stream = words + 4 * wordCount;
    for (uint64_t n = 0; n < wordCount; ++n) {
        const SpyroPolygonWord word = SpyroWord_PolygonAt(bytes, words + 4 * n);
        sector->stripCounts.push_back(word.strip);
        if (!bytes.Has(stream, 2 + 2 * static_cast<uint64_t>(word.strip))) return false;
        LegacyTriangle t{{word.vertex, bytes.U8(stream), bytes.U8(stream + 1)}, word.colour};
        stream += 2;
        Keep(sector, t);
        for (int64_t k = 0; k < word.strip; ++k, stream += 2) {
            if (k != 0) {
                t.vertex[0] = t.vertex[2];
                t.colour[0] = t.colour[2];
            }
            const uint8_t colourByte = bytes.U8(stream + 1);
            t.vertex[2] = bytes.U8(stream);
            t.colour[2] = colourByte & 127;
            Keep(sector, t);
            if (colourByte & 128) {
                t.vertex[1] = t.vertex[0];
                t.colour[1] = t.colour[0];
            }
        }
    }
    return true;
}

// string(value) of the runner, as the messages write their numbers.
std::string Text(CInstance* self, CInstance* other, double value) {
    CompiledLocal call;
    const DynValue* text = Call(self, other, &call, fn::string, value);
    const char* s = text->Kind() == VALUE_STRING ? DynValue_GetText(text) : nullptr;
    return s ? s : "";
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_load_spyro_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_load_spyro_sky", 1);
    CompiledLocal call;
    trace.line = 1;
    SpyroSkyHeader header;
    std::vector<LegacySector> sectors;
    const bool sound = SpyroSkyFile_ReadSectors(SpyroTextArgument(argc, args, 0), &header, &sectors, ReadSector);
    if (!sound) {
        SpyroRefuseFile(self, other);
        return ReturnReal(result, -1);
    }

    trace.line = 7;
    const double colour = header.Colour();
    SpyroSetBackground(self, colour);
    trace.line = 9;
    SpyroShowMessage(self, other,
         "size: " + Text(self, other, header.word) + "#background colour: " + Text(self, other, colour) +
             "#number of sectors: " + Text(self, other, static_cast<double>(sectors.size())));
    trace.line = 13;
    const double model = CallReal(self, other, &call, spyrofn::d3d_model_create);
    double triangles = 0, largest = 0, smallest = 1e18;
    for (const LegacySector& s : sectors) {
        trace.line = 16;
        SpyroShowMessage(self, other,
             "global_y_coord: " + Text(self, other, s.dy) + "#global_z_coord: " + Text(self, other, s.dz) +
                 "#vertex_count: " + Text(self, other, s.vertexCount) + "#colour_count: " +
                 Text(self, other, s.colourCount) + "#global_x_coord: " + Text(self, other, s.dx) +
                 "#main_poly_size: " + Text(self, other, s.mainSize) + "#extra_poly_size: " +
                 Text(self, other, s.extraSize));
        trace.line = 22;
        largest = 0;
        smallest = 1e18;
        Call(self, other, &call, spyrofn::d3d_model_primitive_begin, model, pr_pointlist);
        for (size_t i = 0; i < s.x.size(); ++i) {
            trace.line = 26;
            const double d = CallReal(self, other, &call, fn::point_distance_3d, 0, 0, 0, s.x[i], s.y[i], s.z[i]);
            if (Gt(d, largest)) largest = d;
            if (Lt(d, smallest)) smallest = d;
            Call(self, other, &call, spyrofn::d3d_model_vertex_colour, model, s.x[i], s.y[i], s.z[i], c_black, 1);
        }
        Call(self, other, &call, spyrofn::d3d_model_primitive_end, model);
        trace.line = 40;
        for (size_t i = 0; i < s.stripCounts.size(); ++i) {
            Set(self, spyro::poly_extra_vertices, static_cast<double>(i), static_cast<double>(s.stripCounts[i]));
        }
        trace.line = 48;
        Call(self, other, &call, spyrofn::d3d_model_primitive_begin, model, pr_trianglelist);
        for (const LegacyTriangle& t : s.triangles) {
            for (int k = 0; k < 3; ++k) {
                const size_t v = static_cast<size_t>(t.vertex[k]);
                Call(self, other, &call, spyrofn::d3d_model_vertex_colour, model, s.x[v], s.y[v], s.z[v],
                     s.colours[static_cast<size_t>(t.colour[k])], 1);
            }
            triangles += 1;
        }
        Call(self, other, &call, spyrofn::d3d_model_primitive_end, model);
    }
    trace.line = 70;
    SpyroShowMessage(self, other, "maxdist: " + Text(self, other, largest) + "#mindist: " + Text(self, other, smallest));
    trace.line = 71;
    SpyroShowMessage(self, other, Text(self, other, triangles));
    return ReturnReal(result, model);
}

DynValue* ksc_Script_poly_from_4_bytes(CInstance*, CInstance*, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_poly_from_4_bytes", 1);
    CompiledLocal fields;
    trace.line = 1;
    const SpyroPolygonWord word = SpyroWord_Polygon(SpyroWholeArgument(argc, args, 0), SpyroWholeArgument(argc, args, 1),
                                                    SpyroWholeArgument(argc, args, 2), 0);
    trace.line = 5;
    SetAt(&fields, 0.0, static_cast<double>(word.colour[0]));
    SetAt(&fields, 1.0, static_cast<double>(word.colour[1]));
    SetAt(&fields, 2.0, static_cast<double>(word.colour[2]));
    SetAt(&fields, 3.0, static_cast<double>(word.strip));
    trace.line = 9;
    DynValue_WriteElement(&fields, Compiled_Argument(argc, args, 3), PackedIndex(0, 4));
    trace.line = 10;
    return Compiled_Return(result, &fields);
}
