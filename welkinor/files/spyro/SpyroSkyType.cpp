// spyro_sky_get_type: tells from the file alone whether it is a Spyro 1 sky (1), a Spyro 2 or 3
// sky (2) or neither (0). The header word must be nonzero, the byte after the colour zero, the
// sector count 10 to 300 and the sector offsets non-decreasing (the table is read until the
// first offset below the one before). Only the first sector decides the game: the four bytes at
// its offset + 20 are 0xFFFFFFFF in a Spyro 1 file, where a Spyro 2/3 file has its first vertex
// word. A value the file does not hold reads as 0, so a short file stops at the first test it
// fails and a first sector past the end is taken for Spyro 2/3. The whole file is read into
// memory and let go before the script returns; nothing else changes.
#include "welkinor/AppScript.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/SpyroSkyFile.h"

namespace {
namespace KW_LOCAL {
using namespace app;

double TypeOf(const SpyroSkyBytes& bytes, StackTraceEntry& trace) {
    trace.line = 2;
    if (bytes.U32(0) == 0) return 0;
    trace.line = 8;
    if (bytes.U8(7) != 0) return 0;
    trace.line = 12;
    const uint32_t count = bytes.U32(8);
    if (count < 10) return 0;
    if (count > 300) return 0;
    trace.line = 18;
    const uint32_t first = bytes.U32(12);
    uint32_t previous = first;
    for (uint32_t i = 1; i < count; ++i) {
        trace.line = 21;
        const uint32_t offset = bytes.U32(12 + 4ull * i);
        if (offset < previous) return 0;
        previous = offset;
    }
    trace.line = 28;
    const uint32_t marker = bytes.U32(static_cast<uint64_t>(first) + 20);
    return marker == 4294967295u ? 1 : 2;
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_spyro_sky_get_type(CInstance*, CInstance*, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_spyro_sky_get_type", 1);
    trace.line = 1;
    SpyroSkyBytes bytes;
    if (!SpyroSkyFile_Load(SpyroTextArgument(argc, args, 0), &bytes)) return ReturnReal(result, 0);
    return ReturnReal(result, KW_LOCAL::TypeOf(bytes, trace));
}
