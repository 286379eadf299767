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
// past the end of the file, a vertex number not below V or a colour number not below C refuses
// it with "Invalid sky file"; a sound file of more triangles (or rebuilt edges) than the mesh
// tables hold is refused with a message that it is too large for the editor; either way nothing
// changes. Answers 1 when the sky replaced the mesh, else 0.
#include "welkinor/AppScript.h"
#include "welkinor/files/spyro/SpyroPackedWords.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/SpyroSkyFile.h"
#include "welkinor/files/spyro/SpyroStagedSky.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// One sector being staged: its vertex count and colours, by which each triangle is checked.
class Sector {
public:
    Sector(const SpyroSkyBytes& bytes, SpyroSkyStager* stager) : m_Bytes(bytes), m_Stager(stager) {}

    bool Stage(uint64_t h) {
        if (!m_Bytes.Has(h, 12)) return false;
        const int64_t dy = m_Bytes.I16(h);
        const int64_t dz = m_Bytes.I16(h + 2);
        m_VertexCount = m_Bytes.U8(h + 4);
        const uint64_t colourCount = m_Bytes.U8(h + 5);
        const int64_t dx = m_Bytes.I16(h + 6);
        const uint64_t polygonBytes = m_Bytes.U16(h + 10);
        const uint64_t vertices = h + 12;
        const uint64_t colours = vertices + 4 * static_cast<uint64_t>(m_VertexCount);
        const uint64_t words = colours + 4 * colourCount;
        const uint64_t wordCount = polygonBytes / 4;
        if (!m_Bytes.Has(vertices, colours - vertices) || !m_Bytes.Has(colours, words - colours) ||
            !m_Bytes.Has(words, 4 * wordCount)) {
            return false;
        }

        for (int64_t i = 0; i < m_VertexCount; ++i) {
            const SpyroFields xyz = SpyroWord_PositionAt(m_Bytes, vertices + 4 * static_cast<uint64_t>(i));
            m_Stager->MapVertex(static_cast<int32_t>(i), xyz[0] + dx, xyz[1] - dy, xyz[2] - dz);
        }
        m_Colours.resize(colourCount);
        for (uint64_t j = 0; j < colourCount; ++j) m_Colours[j] = m_Bytes.Colour(colours + 4 * j);

        uint64_t stream = words + polygonBytes;
        for (uint64_t n = 0; n < wordCount; ++n) {
            const SpyroPolygonWord polygon = SpyroWord_PolygonAt(m_Bytes, words + 4 * n);
            if (!m_Bytes.Has(stream, 2 + 2 * static_cast<uint64_t>(polygon.strip))) return false;
            int64_t va = polygon.vertex, vb = m_Bytes.U8(stream), vc = m_Bytes.U8(stream + 1);
            int64_t ka = polygon.colour[0], kb = polygon.colour[1], kc = polygon.colour[2];
            stream += 2;
            if (!Emit(va, vb, vc, ka, kb, kc)) return false;
            for (int64_t e = 0; e < polygon.strip; ++e, stream += 2) {
                const uint8_t colourByte = m_Bytes.U8(stream + 1);
                vc = m_Bytes.U8(stream);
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
        return true;
    }

private:
    // The triangle (a, b, c) with the colour numbers (ka, kb, kc), all of this sector.
    bool Emit(int64_t a, int64_t b, int64_t c, int64_t ka, int64_t kb, int64_t kc) {
        const int64_t colourCount = static_cast<int64_t>(m_Colours.size());
        if (a >= m_VertexCount || b >= m_VertexCount || c >= m_VertexCount) return false;
        if (ka >= colourCount || kb >= colourCount || kc >= colourCount) return false;
        m_Stager->AddTriangle(m_Stager->Mapped(static_cast<int32_t>(a)), m_Stager->Mapped(static_cast<int32_t>(b)),
                              m_Stager->Mapped(static_cast<int32_t>(c)), m_Colours[ka], m_Colours[kb], m_Colours[kc]);
        return true;
    }

    const SpyroSkyBytes& m_Bytes;
    SpyroSkyStager* m_Stager;
    int64_t m_VertexCount = 0;
    std::vector<double> m_Colours;
};

bool StageSector(const SpyroSkyBytes& bytes, uint64_t o, SpyroSkyStager* stager) { return Sector(bytes, stager).Stage(o + 8); }

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_load_spyro2_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace("ksc_Script_load_spyro2_sky", 1);
    trace.line = 2;
    return SpyroStagedSky_Import(self, other, result, argc, args, SpyroSkyStager::Unit::Spyro2, false, KW_LOCAL::StageSector);
}
