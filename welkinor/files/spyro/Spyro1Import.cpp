// load_spyro1_sky: replaces the mesh with the sky of a Spyro 1 file, whose sectors read
//
//     o + 0    two words, not used
//     o + 8    A, B (signed 16-bit), V (unsigned 16-bit), C (signed 16-bit), P, K (unsigned 16-bit)
//     o + 20   the marker 0xFFFFFFFF, skipped
//     o + 24   V vertex words; then K colours (red, green, blue, one unused byte); then P polygons,
//              each an index word of three vertices and one of three colours of the sector
//
// A vertex lies at ((X + C) / 10.24, (Y − A) / 10.24, (Z − B) / 10.24); one the import made
// before at the same place (in this sector or an earlier one) stands for it. Each polygon becomes
// a triangle facing away from the dome's centre, and colours its corners' vertices in the order
// read, so a shared vertex keeps the colour of the last corner naming it in file order.
//
// The whole file is read and checked first: a header, sector table, sector or block past the end
// of the file, a vertex index of a polygon not below V or a colour index not below K refuses it
// with "Invalid sky file"; a sound file of more triangles (or rebuilt edges) than the mesh tables
// hold is refused with a message that it is too large for the editor; either way nothing
// changes. Only a sky that fits is written into the mesh (see SpyroStagedSky_Put), with the
// progress square and bar. Answers 1 when the sky replaced the mesh, else 0.
#include "welkinor/AppScript.h"
#include "welkinor/files/spyro/SpyroPackedWords.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/SpyroSkyFile.h"
#include "welkinor/files/spyro/SpyroStagedSky.h"

namespace {
namespace KW_LOCAL {
using namespace app;

bool StageSector(const SpyroSkyBytes& bytes, uint64_t o, SpyroSkyStager* stager) {
    Spyro1SectorLayout sector;
    if (!SpyroSkyFile_ReadSpyro1Sector(bytes, o, &sector)) return false;
    for (uint64_t i = 0; i < sector.vertexCount; ++i) {
        const SpyroFields xyz = SpyroWord_PositionAt(bytes, sector.vertices + 4 * i);
        stager->MapVertex(static_cast<int32_t>(i), xyz[0] + sector.c, xyz[1] - sector.a, xyz[2] - sector.b);
    }
    std::vector<double> colours(sector.colourCount);
    for (uint64_t j = 0; j < sector.colourCount; ++j) colours[j] = bytes.Colour(sector.colours + 4 * j);
    const int64_t vertexCount = static_cast<int64_t>(sector.vertexCount);
    const int64_t colourCount = static_cast<int64_t>(sector.colourCount);
    for (uint64_t n = 0; n < sector.polygonCount; ++n) {
        const uint64_t at = sector.polygons + 8 * n;
        const SpyroFields corner = SpyroWord_IndicesAt(bytes, at);
        const SpyroFields colour = SpyroWord_IndicesAt(bytes, at + 4);
        for (int q = 0; q < 3; ++q) {
            if (corner[q] >= vertexCount || colour[q] >= colourCount) return false;
        }
        stager->AddTriangle(stager->Mapped(static_cast<int32_t>(corner[0])), stager->Mapped(static_cast<int32_t>(corner[1])),
                            stager->Mapped(static_cast<int32_t>(corner[2])), colours[colour[0]], colours[colour[1]],
                            colours[colour[2]]);
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_load_spyro1_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace("ksc_Script_load_spyro1_sky", 1);
    trace.line = 2;
    return SpyroStagedSky_Import(self, other, result, argc, args, SpyroSkyStager::Unit::Spyro1, true, KW_LOCAL::StageSector);
}
