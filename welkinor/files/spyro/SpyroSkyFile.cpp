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
    MEM_FREE(data);
    return true;
}

bool SpyroSkyFile_ReadHeader(const SpyroSkyBytes& bytes, SpyroSkyHeader* header) {
    if (!bytes.Has(0, 12)) return false;
    header->red = bytes.U8(4);
    header->green = bytes.U8(5);
    header->blue = bytes.U8(6);
    const uint64_t count = bytes.U32(8);
    if (!bytes.Has(12, 4 * count)) return false;
    header->sectorOffsets.resize(count);
    for (uint64_t s = 0; s < count; ++s) header->sectorOffsets[s] = bytes.U32(12 + 4 * s);
    return true;
}

namespace app {

std::string SpyroTextArgument(int argc, DynValue** args, int n) {
    const DynValue* value = Compiled_Argument(argc, args, n);
    const char* text = value->Kind() == VALUE_STRING ? DynValue_GetText(value) : nullptr;
    return text ? text : "";
}

int64_t SpyroWholeArgument(int argc, DynValue** args, int n) {
    const double value = std::trunc(Arg(argc, args, n));
    return value > -9.2e18 && value < 9.2e18 ? static_cast<int64_t>(value) : 0;
}

double SpyroBackground(CInstance* self) { return BuiltinReal(self, spyrobv::background_color); }

void SpyroSetBackground(CInstance* self, double colour) {
    const DynValue value = DynValue_Real(colour);
    Compiled_SetVar(self, spyrobv::background_color, &value);
}

void SpyroRefuseFile(CInstance* self, CInstance* other) {
    CompiledLocal message, call;
    DynValue_SetString(&message, "Invalid sky file");
    CallValues(self, other, &call, fn::show_message, static_cast<DynValue*>(&message));
}

}  // namespace app
