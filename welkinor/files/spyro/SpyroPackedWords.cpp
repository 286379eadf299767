// The decoders of the packed words, and the scripts that stand for them: xyz_from_4_bytes_new
// and indices_from_4_bytes, and their second copies xyz_from_4_bytes_new_new and
// indices_from_4_bytes_new. Each script takes the four bytes in file order, each cut to a whole
// number, and answers a new array of the three fields.
#include "welkinor/files/spyro/SpyroPackedWords.h"

#include "welkinor/AppScript.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/SpyroSkyFile.h"

namespace {
namespace KW_LOCAL {
using namespace app;
// a << n on the scripts' 64-bit integers (bits shifted out are lost).
int64_t Shl(int64_t a, int n) { return static_cast<int64_t>(static_cast<uint64_t>(a) << n); }
}  // namespace KW_LOCAL
}  // namespace

SpyroFields SpyroWord_Position(int64_t b0, int64_t b1, int64_t b2, int64_t b3) {
    using namespace KW_LOCAL;
    return {(b2 >> 5) | Shl(b3, 3), (b1 >> 2) | Shl(b2 & 31, 6), b0 | Shl(b1 & 3, 8)};
}

SpyroFields SpyroWord_Indices(int64_t b0, int64_t b1, int64_t b2, int64_t b3) {
    using namespace KW_LOCAL;
    return {(b0 >> 2) | Shl(b1 & 15, 6), (b1 >> 4) | Shl(b2 & 63, 4), (b2 >> 6) | Shl(b3, 2)};
}

SpyroPolygonWord SpyroWord_Polygon(int64_t b0, int64_t b1, int64_t b2, int64_t b3) {
    SpyroPolygonWord word;
    word.strip = b0 & 7;
    word.colour = {(b0 >> 3) | (KW_LOCAL::Shl(b1, 5) & 96), (b1 >> 2) | (KW_LOCAL::Shl(b2, 6) & 64), b2 >> 1};
    word.vertex = b3;
    return word;
}

SpyroFields SpyroWord_PositionAt(const SpyroSkyBytes& bytes, uint64_t at) {
    return SpyroWord_Position(bytes.U8(at), bytes.U8(at + 1), bytes.U8(at + 2), bytes.U8(at + 3));
}

SpyroFields SpyroWord_IndicesAt(const SpyroSkyBytes& bytes, uint64_t at) {
    return SpyroWord_Indices(bytes.U8(at), bytes.U8(at + 1), bytes.U8(at + 2), bytes.U8(at + 3));
}

SpyroPolygonWord SpyroWord_PolygonAt(const SpyroSkyBytes& bytes, uint64_t at) {
    return SpyroWord_Polygon(bytes.U8(at), bytes.U8(at + 1), bytes.U8(at + 2), bytes.U8(at + 3));
}

namespace {
namespace KW_LOCAL {

using Decoder = SpyroFields (*)(int64_t, int64_t, int64_t, int64_t);

DynValue* ThreeFields(const char* name, Decoder decode, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace(name, 1);
    CompiledLocal fields;
    trace.line = 1;
    const SpyroFields f = decode(SpyroWholeArgument(argc, args, 0), SpyroWholeArgument(argc, args, 1),
                                 SpyroWholeArgument(argc, args, 2), SpyroWholeArgument(argc, args, 3));
    trace.line = 5;
    SetAt(&fields, 2.0, static_cast<double>(f[2]));
    SetAt(&fields, 1.0, static_cast<double>(f[1]));
    SetAt(&fields, 0.0, static_cast<double>(f[0]));
    trace.line = 8;
    return Compiled_Return(result, &fields);
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_xyz_from_4_bytes_new(CInstance*, CInstance*, DynValue* result, int argc, DynValue** args) {
    return KW_LOCAL::ThreeFields("ksc_Script_xyz_from_4_bytes_new", SpyroWord_Position, result, argc, args);
}

DynValue* ksc_Script_indices_from_4_bytes(CInstance*, CInstance*, DynValue* result, int argc, DynValue** args) {
    return KW_LOCAL::ThreeFields("ksc_Script_indices_from_4_bytes", SpyroWord_Indices, result, argc, args);
}

DynValue* ksc_Script_xyz_from_4_bytes_new_new(CInstance*, CInstance*, DynValue* result, int argc, DynValue** args) {
    return KW_LOCAL::ThreeFields("ksc_Script_xyz_from_4_bytes_new_new", SpyroWord_Position, result, argc, args);
}

DynValue* ksc_Script_indices_from_4_bytes_new(CInstance*, CInstance*, DynValue* result, int argc, DynValue** args) {
    return KW_LOCAL::ThreeFields("ksc_Script_indices_from_4_bytes_new", SpyroWord_Indices, result, argc, args);
}
