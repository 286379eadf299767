// export_sky_spyro: writes a Spyro 1 sky file of 41 sectors. The dome is not converted: each
// sector carries one fixed triangle (vertices (0, 0, 0), (255, 0, 0), (255, 0, 255) coloured
// yellow, green and blue), placed by its entry of the controller's sector_list, a list of one
// list per sector of [C, −A, −B, first sector word, second sector word] as
// load_spyro1_segmentation reads them; the background colour is the room's.
//
// The file is the bytes a grow buffer of 12 bytes holds after the writes: the header word (the
// number of bytes written, 2472), red, green, blue, 0, the count 41, the sector table (sector i
// at 176 + 56 × i), the 41 sectors of 56 bytes, and zeros up to the buffer's doubled size of 3072.
// Numbers are written as buffer_write writes them: the low 16 or 32 bits of their whole-number
// part.
//
// Without 41 sectors of five numbers in sector_list nothing is written and a message says so; a
// file that cannot be written is reported too. The whole body runs with the controller as self.
// Answers -1.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "storage/LoadSave.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/files/spyro/SpyroNames.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/SpyroSkyFile.h"

namespace {
namespace KW_LOCAL {
using namespace app;

constexpr int kSectors = 41;
constexpr int kSectorValues = 5;
constexpr double ds_type_list = 2;

// A number buffer_write takes: a real (or an integer or boolean) whose whole part fits 64 bits.
bool IsWritableNumber(const DynValue* value, double* number) {
    const uint32_t kind = value->Kind();
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL) return false;
    *number = DynValue_ToReal(value);
    return std::isfinite(*number) && std::fabs(*number) < 9.2e18;
}

// The five numbers of each of the first 41 sectors of sector_list, or false.
bool ReadSectorList(CInstance* self, CInstance* other, std::vector<std::array<double, kSectorValues>>* sectors) {
    CompiledLocal call;
    double list = 0;
    if (!IsWritableNumber(Var(self, spyro::sector_list), &list)) return false;
    if (!IsTrue(CallReal(self, other, &call, spyrofn::ds_exists, list, ds_type_list))) return false;
    if (Lt(CallReal(self, other, &call, spyrofn::ds_list_size, list), kSectors)) return false;
    sectors->resize(kSectors);
    for (int i = 0; i < kSectors; ++i) {
        double sector = 0;
        if (!IsWritableNumber(Call(self, other, &call, spyrofn::ds_list_find_value, list, i), &sector)) return false;
        if (!IsTrue(CallReal(self, other, &call, spyrofn::ds_exists, sector, ds_type_list))) return false;
        if (Lt(CallReal(self, other, &call, spyrofn::ds_list_size, sector), kSectorValues)) return false;
        for (int k = 0; k < kSectorValues; ++k) {
            if (!IsWritableNumber(Call(self, other, &call, spyrofn::ds_list_find_value, sector, k), &(*sectors)[i][k])) {
                return false;
            }
        }
    }
    return true;
}

class SkyWriter {
public:
    void U8(double value) { Bytes(static_cast<uint64_t>(static_cast<int64_t>(value)), 1); }
    void U16(double value) { Bytes(static_cast<uint64_t>(static_cast<int64_t>(value)), 2); }
    void U32(double value) { Bytes(static_cast<uint64_t>(static_cast<int64_t>(value)), 4); }
    size_t Tell() const { return m_Bytes.size(); }
    void PokeU32(size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) m_Bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    // The grow buffer's bytes: what was written, then zeros up to its size, 12 doubled until the
    // writes fit.
    std::vector<uint8_t> Buffer() const {
        size_t size = 12;
        while (size < m_Bytes.size()) size *= 2;
        std::vector<uint8_t> buffer = m_Bytes;
        buffer.resize(size, 0);
        return buffer;
    }

private:
    void Bytes(uint64_t value, int count) {
        for (int i = 0; i < count; ++i) m_Bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    std::vector<uint8_t> m_Bytes;
};

// The packed vertex word of (X, Y, Z), byte by byte.
void WriteVertex(SkyWriter* out, int64_t x, int64_t y, int64_t z) {
    out->U8(static_cast<double>(z & 255));
    out->U8(static_cast<double>(((y & 63) << 2) | ((z >> 8) & 3)));
    out->U8(static_cast<double>(((y >> 6) & 31) | ((x & 7) << 5)));
    out->U8(static_cast<double>((x >> 3) & 255));
}

// The packed index word of (i0, i1, i2), bits 0 and 1 clear.
void WriteIndices(SkyWriter* out, int64_t i0, int64_t i1, int64_t i2) {
    out->U8(static_cast<double>((i0 & 63) << 2));
    out->U8(static_cast<double>(((i0 >> 6) | (i1 << 4)) & 255));
    out->U8(static_cast<double>(((i1 >> 4) | (i2 << 6)) & 255));
    out->U8(static_cast<double>((i2 >> 2) & 255));
}

std::vector<uint8_t> SkyFile(double background, CInstance* self, CInstance* other,
                             const std::vector<std::array<double, kSectorValues>>& sectors) {
    CompiledLocal call;
    SkyWriter out;
    out.U32(12);
    out.U8(CallReal(self, other, &call, fn::color_get_red, background));
    out.U8(CallReal(self, other, &call, fn::color_get_green, background));
    out.U8(CallReal(self, other, &call, fn::color_get_blue, background));
    out.U8(0);
    out.U32(kSectors);
    for (int i = 0; i < kSectors; ++i) out.U32(kSectors * 4 + 12 + i * 56);
    for (const std::array<double, kSectorValues>& l : sectors) {
        out.U32(l[3]);
        out.U32(l[4]);
        out.U16(-l[1]);
        out.U16(-l[2]);
        out.U16(3);
        out.U16(l[0]);
        out.U16(1);
        out.U16(3);
        for (int b = 0; b < 4; ++b) out.U8(255);
        WriteVertex(&out, 0, 0, 0);
        WriteVertex(&out, 255, 0, 0);
        WriteVertex(&out, 255, 0, 255);
        for (double byte : {255, 255, 0, 48, 0, 255, 0, 48, 0, 0, 255, 48}) out.U8(byte);
        WriteIndices(&out, 0, 1, 2);
        WriteIndices(&out, 0, 1, 2);
    }
    out.PokeU32(0, static_cast<uint32_t>(out.Tell()));
    return out.Buffer();
}

// The text shown as written, every "#" kept (show_message breaks the line at a "#" unless a
// backslash stands before it).
std::string Literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '#') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

void ReportExport(CInstance* self, CInstance* other, const std::string& name, const char* fault) {
    SpyroShowMessage(self, other, "Could not export the Spyro sky to " + Literal(name) + "#" + fault);
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_export_sky_spyro(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_export_sky_spyro", 1);
    const std::string name = SpyroTextArgument(argc, args, 0);
    trace.line = 1;
    With(self, other, obj::oController, [&](CInstance* self, CInstance* other) {
        trace.line = 3;
        std::vector<std::array<double, kSectorValues>> sectors;
        if (!ReadSectorList(self, other, &sectors)) {
            ReportExport(self, other, name, "The sector list does not hold 41 sectors of five numbers.");
            return;
        }
        trace.line = 6;
        const std::vector<uint8_t> file = SkyFile(SpyroBackground(self), self, other, sectors);
        trace.line = 40;
        if (!LoadSave_WriteFile(name.c_str(), file.data(), static_cast<int64_t>(file.size()))) {
            ReportExport(self, other, name, "The file could not be written.");
        }
    });
    return ReturnReal(result, -1);
}
