/*
 * Turns a sky file's name into checked, decoded data and gives the sky scripts their shared
 * argument and message helpers. Bytes are loaded first, the header and its sector table are
 * decoded from them, and each sector is then laid out from its table offset. The readers hand back
 * plain values and block offsets, so the bytes must outlive any use of those offsets.
 */
#include "welkinor/files/spyro/SpyroSkyFile.h"

#include <cmath>

#include "core/MemoryManager.h"
#include "storage/LoadSave.h"
#include "welkinor/AppScript.h"
#include "welkinor/files/spyro/SpyroNames.h"

bool SpyroSkyFile_Load(const std::string& name, SpyroSkyBytes* bytes) {
    if (name.rfind("http://", 0) == 0 || name.rfind("https://", 0) == 0) return false;
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadSaveOrBundleFile(name.c_str(), &size);
    if (data == nullptr) return false;
    *bytes = SpyroSkyBytes(std::vector<uint8_t>(data, data + (size > 0 ? size : 0)));
    // The vector holds its own copy by now, so the loaded buffer is released here and nothing
    // later points into it.
    MEM_FREE(data);
    return true;
}

bool SpyroSkyFile_ReadHeader(const SpyroSkyBytes& bytes, SpyroSkyHeader* header) {
    if (!bytes.Has(0, 12)) return false;
    header->word = bytes.U32(0);
    header->red = bytes.U8(4);
    header->green = bytes.U8(5);
    header->blue = bytes.U8(6);
    const uint64_t count = bytes.U32(8);
    // Checked before the resize, so a damaged count cannot ask for more entries than the file has
    // bytes for. The product is 64-bit and cannot wrap; 41 sectors need 12 + 164 = 176 bytes.
    if (!bytes.Has(12, 4 * count)) return false;
    header->sectorOffsets.resize(count);
    for (uint64_t s = 0; s < count; ++s) header->sectorOffsets[s] = bytes.U32(12 + 4 * s);
    return true;
}

bool SpyroSkyFile_Open(const std::string& name, SpyroSkyBytes* bytes, SpyroSkyHeader* header) {
    return SpyroSkyFile_Load(name, bytes) && SpyroSkyFile_ReadHeader(*bytes, header);
}

bool SpyroSkyFile_ReadSpyro1Sector(const SpyroSkyBytes& bytes, uint64_t o, Spyro1SectorLayout* sector) {
    if (!bytes.Has(o, 20)) return false;
    sector->a = bytes.I16(o + 8);
    sector->b = bytes.I16(o + 10);
    sector->vertexCount = bytes.U16(o + 12);
    sector->c = bytes.I16(o + 14);
    sector->polygonCount = bytes.U16(o + 16);
    sector->colourCount = bytes.U16(o + 18);
    // The blocks follow one another: with 3 vertices and 3 colours they start at o + 24, o + 36
    // and o + 48, and one polygon ends at o + 56.
    sector->vertices = o + 24;
    sector->colours = sector->vertices + 4 * sector->vertexCount;
    sector->polygons = sector->colours + 4 * sector->colourCount;
    return bytes.Has(sector->vertices, 4 * sector->vertexCount) && bytes.Has(sector->colours, 4 * sector->colourCount) &&
           bytes.Has(sector->polygons, 8 * sector->polygonCount);
}

namespace app {

std::string SpyroTextArgument(int argc, DynValue** args, int n) {
    const DynValue* value = Compiled_Argument(argc, args, n);
    const char* text = value->Kind() == VALUE_STRING ? DynValue_GetText(value) : nullptr;
    return text ? text : "";
}

int64_t SpyroWholeArgument(int argc, DynValue** args, int n) {
    const double value = std::trunc(Arg(argc, args, n));
    // NaN fails both comparisons and gives 0. The bounds lie just inside ±2^63, beyond which the
    // cast would be undefined.
    return value > -9.2e18 && value < 9.2e18 ? static_cast<int64_t>(value) : 0;
}

double SpyroBackground(CInstance* self) { return BuiltinReal(self, spyrobv::background_color); }

void SpyroSetBackground(CInstance* self, double colour) {
    const DynValue value = DynValue_Real(colour);
    Compiled_SetVar(self, spyrobv::background_color, &value);
}

void SpyroShowMessage(CInstance* self, CInstance* other, const std::string& text) {
    CompiledLocal message, call;
    DynValue_SetString(&message, text.c_str());
    CallValues(self, other, &call, fn::show_message, static_cast<DynValue*>(&message));
}

void SpyroRefuseFile(CInstance* self, CInstance* other) { SpyroShowMessage(self, other, "Invalid sky file"); }

}  // namespace app
