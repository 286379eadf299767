// load_spyro2_sky: replaces the mesh with the sky of a Spyro 2 or 3 file, whose sectors read,
// from h = the sector's offset + 8,
//
//     h + 0    dy, dz (signed 16-bit), V, C (unsigned 8-bit), dx (signed 16-bit), a 16-bit value
//              not used, P (unsigned 16-bit)
//     h + 12   V vertex words; then C colours (red, green, blue, one unused byte); then P bytes of
//              polygon words, of which the first P / 4 (rounded down) are read; then the
//              polygon byte stream: per polygon its second and third vertex, then a pair of a
//              vertex and a colour byte for each of its E strip vertices
//
// A vertex lies at (((X + dx) / 1024) × 100, ((Y − dy) / 1024) × 100, ((Z − dz) / 1024) × 100);
// one the import made before at the same place stands for it. A polygon makes the triangle
// (vA, vB, vC), and each strip vertex one more: it becomes the third corner, the triangle is
// made, the strip flag (bit 7 of its colour byte) makes the first corner the second, and the
// new vertex becomes the first. Each triangle faces away from the dome's centre and colours its
// corners' vertices in the order read.
//
// The whole file is read and checked first: a header, sector table, sector, block or byte stream
// past the end of the file, a vertex number not below V, a colour number not below C, or more
// triangles (or rebuilt edges) than the mesh tables hold, refuses it with "Invalid sky file" and
// nothing changes. Answers 1 when the sky replaced the mesh, else 0.
#include "welkinor/AppScript.h"
#include "welkinor/files/spyro/SpyroPackedWords.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/SpyroSkyFile.h"
#include "welkinor/files/spyro/SpyroStagedSky.h"

using namespace app;

namespace {

struct Sector {
    Sector(const SpyroSkyBytes& file, SpyroSkyStager& model) : bytes(file), stager(model) {}

    const SpyroSkyBytes& bytes;
    SpyroSkyStager& stager;
    uint64_t vertexCount = 0;
    std::vector<double> colours;

    // Emits the triangle (a, b, c) with the colour numbers (ka, kb, kc) of this sector.
    bool Emit(int64_t a, int64_t b, int64_t c, int64_t ka, int64_t kb, int64_t kc) {
        const int64_t vertices = static_cast<int64_t>(vertexCount);
        const int64_t colourCount = static_cast<int64_t>(colours.size());
        if (a >= vertices || b >= vertices || c >= vertices) return false;
        if (ka >= colourCount || kb >= colourCount || kc >= colourCount) return false;
        return stager.AddTriangle(stager.Mapped(static_cast<int32_t>(a)), stager.Mapped(static_cast<int32_t>(b)),
                                  stager.Mapped(static_cast<int32_t>(c)), colours[ka], colours[kb], colours[kc]);
    }

    bool Read(uint64_t h) {
        if (!bytes.Has(h, 12)) return false;
        const int64_t dy = bytes.I16(h);
        const int64_t dz = bytes.I16(h + 2);
        vertexCount = bytes.U8(h + 4);
        const uint64_t colourCount = bytes.U8(h + 5);
        const int64_t dx = bytes.I16(h + 6);
        const uint64_t polygonBytes = bytes.U16(h + 10);
        const uint64_t vertices = h + 12;
        const uint64_t colourRecords = vertices + 4 * vertexCount;
        uint64_t word = colourRecords + 4 * colourCount;
        uint64_t stream = word + polygonBytes;
        const uint64_t words = polygonBytes / 4;
        if (!bytes.Has(vertices, 4 * vertexCount) || !bytes.Has(colourRecords, 4 * colourCount) ||
            !bytes.Has(word, 4 * words)) {
            return false;
        }

        for (uint64_t i = 0; i < vertexCount; ++i) {
            const uint64_t at = vertices + 4 * i;
            const SpyroFields xyz =
                SpyroWord_Position(bytes.U8(at), bytes.U8(at + 1), bytes.U8(at + 2), bytes.U8(at + 3));
            stager.MapVertex(static_cast<int32_t>(i), xyz[0] + dx, xyz[1] - dy, xyz[2] - dz);
        }
        colours.resize(colourCount);
        for (uint64_t j = 0; j < colourCount; ++j) {
            const uint64_t at = colourRecords + 4 * j;
            colours[j] = bytes.U8(at) + bytes.U8(at + 1) * 256.0 + bytes.U8(at + 2) * 65536.0;
        }
        for (uint64_t n = 0; n < words; ++n, word += 4) {
            const SpyroPolygonWord polygon =
                SpyroWord_Polygon(bytes.U8(word), bytes.U8(word + 1), bytes.U8(word + 2), bytes.U8(word + 3));
            if (!bytes.Has(stream, 2 + 2 * static_cast<uint64_t>(polygon.strip))) return false;
            int64_t va = polygon.vertex, vb = bytes.U8(stream), vc = bytes.U8(stream + 1);
            int64_t ka = polygon.colour[0], kb = polygon.colour[1], kc = polygon.colour[2];
            stream += 2;
            if (!Emit(va, vb, vc, ka, kb, kc)) return false;
            for (int64_t e = 0; e < polygon.strip; ++e, stream += 2) {
                const uint8_t colourByte = bytes.U8(stream + 1);
                vc = bytes.U8(stream);
                kc = colourByte & 127;
                if (!Emit(va, vb, vc, ka, kb, kc)) return false;
                if (colourByte & 128) {
                    vb = va;
                    kb = ka;
                }
                va = vc;
                ka = kc;
            }
        }
        stager.EndSector();
        return true;
    }
};

bool Stage(const SpyroSkyBytes& bytes, SpyroSkyStager* stager) {
    SpyroSkyHeader header;
    if (!SpyroSkyFile_ReadHeader(bytes, &header)) return false;
    stager->SetBackground(header.Colour());
    for (uint32_t o : header.sectorOffsets) {
        Sector sector(bytes, *stager);
        if (!sector.Read(static_cast<uint64_t>(o) + 8)) return false;
    }
    return stager->Fits();
}

}  // namespace

DynValue* ksc_Script_load_spyro2_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace("ksc_Script_load_spyro2_sky", 1);
    trace.line = 2;
    SpyroSkyBytes bytes;
    SpyroSkyStager stager(self, other, SpyroSkyStager::Unit::Spyro2);
    if (!SpyroSkyFile_Load(SpyroTextArgument(argc, args, 0), &bytes) || !Stage(bytes, &stager)) {
        SpyroRefuseFile(self, other);
        return ReturnReal(result, 0);
    }
    trace.line = 1;
    SpyroStagedSky_Put(self, other, stager.Sky(), false);
    return ReturnReal(result, 1);
}
