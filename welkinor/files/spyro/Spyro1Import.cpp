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
// of the file, a vertex index of a polygon not below V, a colour index not below K, or more
// triangles (or rebuilt edges) than the mesh tables hold, refuses it with "Invalid sky file" and
// nothing changes. Only a sound file is written into the mesh (see SpyroStagedSky_Put), with the
// progress square and bar. Answers 1 when the sky replaced the mesh, else 0.
#include "welkinor/AppScript.h"
#include "welkinor/files/spyro/SpyroPackedWords.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/SpyroSkyFile.h"
#include "welkinor/files/spyro/SpyroStagedSky.h"

using namespace app;

namespace {

bool StageSector(const SpyroSkyBytes& bytes, uint64_t o, SpyroSkyStager* stager, std::vector<double>* colours) {
    if (!bytes.Has(o + 8, 12)) return false;
    const int64_t a = bytes.I16(o + 8);
    const int64_t b = bytes.I16(o + 10);
    const uint64_t v = bytes.U16(o + 12);
    const int64_t c = bytes.I16(o + 14);
    const uint64_t p = bytes.U16(o + 16);
    const uint64_t k = bytes.U16(o + 18);
    const uint64_t vertices = o + 24;
    const uint64_t colourRecords = vertices + 4 * v;
    const uint64_t polygons = colourRecords + 4 * k;
    if (!bytes.Has(vertices, 4 * v) || !bytes.Has(colourRecords, 4 * k) || !bytes.Has(polygons, 8 * p)) return false;

    for (uint64_t i = 0; i < v; ++i) {
        const uint64_t at = vertices + 4 * i;
        const SpyroFields xyz = SpyroWord_Position(bytes.U8(at), bytes.U8(at + 1), bytes.U8(at + 2), bytes.U8(at + 3));
        stager->MapVertex(static_cast<int32_t>(i), xyz[0] + c, xyz[1] - a, xyz[2] - b);
    }
    colours->resize(k);
    for (uint64_t j = 0; j < k; ++j) {
        const uint64_t at = colourRecords + 4 * j;
        (*colours)[j] = bytes.U8(at) + bytes.U8(at + 1) * 256.0 + bytes.U8(at + 2) * 65536.0;
    }
    for (uint64_t n = 0; n < p; ++n) {
        const uint64_t at = polygons + 8 * n;
        const SpyroFields corner = SpyroWord_Indices(bytes.U8(at), bytes.U8(at + 1), bytes.U8(at + 2), bytes.U8(at + 3));
        const SpyroFields colour =
            SpyroWord_Indices(bytes.U8(at + 4), bytes.U8(at + 5), bytes.U8(at + 6), bytes.U8(at + 7));
        for (int q = 0; q < 3; ++q) {
            if (corner[q] >= static_cast<int64_t>(v) || colour[q] >= static_cast<int64_t>(k)) return false;
        }
        const int32_t g0 = stager->Mapped(static_cast<int32_t>(corner[0]));
        const int32_t g1 = stager->Mapped(static_cast<int32_t>(corner[1]));
        const int32_t g2 = stager->Mapped(static_cast<int32_t>(corner[2]));
        if (!stager->AddTriangle(g0, g1, g2, (*colours)[colour[0]], (*colours)[colour[1]], (*colours)[colour[2]])) {
            return false;
        }
    }
    stager->EndSector();
    return true;
}

bool Stage(const SpyroSkyBytes& bytes, SpyroSkyStager* stager) {
    SpyroSkyHeader header;
    if (!SpyroSkyFile_ReadHeader(bytes, &header)) return false;
    stager->SetBackground(header.Colour());
    std::vector<double> colours;
    for (uint32_t o : header.sectorOffsets) {
        if (!StageSector(bytes, o, stager, &colours)) return false;
    }
    return stager->Fits();
}

}  // namespace

DynValue* ksc_Script_load_spyro1_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace("ksc_Script_load_spyro1_sky", 1);
    trace.line = 2;
    SpyroSkyBytes bytes;
    SpyroSkyStager stager(self, other, SpyroSkyStager::Unit::Spyro1);
    if (!SpyroSkyFile_Load(SpyroTextArgument(argc, args, 0), &bytes) || !Stage(bytes, &stager)) {
        SpyroRefuseFile(self, other);
        return ReturnReal(result, 0);
    }
    trace.line = 1;
    SpyroStagedSky_Put(self, other, stager.Sky(), true);
    return ReturnReal(result, 1);
}
