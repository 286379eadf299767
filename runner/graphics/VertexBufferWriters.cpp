// The element writers of vertex buffers, checked and unchecked, and the re-binding between the
// two forms. A checked writer finds the first element of its kind that the current vertex
// has not had yet, so a vertex's elements may come in any order; every error is fatal. An
// unchecked writer appends its bytes at the write position whatever the format says (values
// must then come in the format's order) and reports nothing; it keeps memory safe only: the
// block grows before a value would pass its end, a buffer that does not exist, is frozen or
// was never begun is left alone, and a value that is not a number is written as 0.
#include <cstring>

#include "core/NumberOrZero.h"
#include "graphics/Colour.h"
#include "graphics/D3DArgs.h"
#include "graphics/GraphicsBuiltins.h"
#include "graphics/VertexBuffer.h"
#include "graphics/VertexBufferHandlers.h"
#include "graphics/VertexFormat.h"

namespace {
namespace KW_LOCAL {

enum class Values { Floats, Colour, ARGB, Bytes };

struct Writer {
    int argc;        // the buffer and the values
    int32_t usage;   // 0: any usage
    int32_t type;    // VertexElementType
    Values values;
};

constexpr Writer kPosition{3, VU_POSITION, VET_FLOAT2, Values::Floats};
constexpr Writer kPosition3D{4, VU_POSITION, VET_FLOAT3, Values::Floats};
constexpr Writer kColour{3, VU_COLOUR, VET_COLOUR, Values::Colour};
constexpr Writer kARGB{2, VU_COLOUR, VET_COLOUR, Values::ARGB};
constexpr Writer kTexcoord{3, VU_TEXCOORD, VET_FLOAT2, Values::Floats};
constexpr Writer kNormal{4, VU_NORMAL, VET_FLOAT3, Values::Floats};
constexpr Writer kFloat1{2, 0, VET_FLOAT1, Values::Floats};
constexpr Writer kFloat2{3, 0, VET_FLOAT2, Values::Floats};
constexpr Writer kFloat3{4, 0, VET_FLOAT3, Values::Floats};
constexpr Writer kFloat4{5, 0, VET_FLOAT4, Values::Floats};
constexpr Writer kUbyte4{5, 0, VET_UBYTE4, Values::Bytes};

bool Refuse(bool failed, const char* message) { return GraphicsBuiltin_Refuse(failed, true, message); }

// A value to write (the checked writers have seen that every one is a real; the unchecked ones
// write anything that is not a number as 0).
double Real(const DynValue& v) { return DynValue_NumberOrZero(&v); }

// The alpha byte of vertex_colour: the alpha as a float, times 255, truncated into 0..255.
uint32_t AlphaByte(double alpha) {
    const float scaled = D3D_ToFloat(alpha) * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

void WriteValues(uint8_t* place, const DynValue* args, const Writer& w) {
    uint32_t word = 0;
    switch (w.values) {
        case Values::Floats:
            for (int i = 0; i < VertexFormat_TypeSize(w.type) / 4; ++i) {
                const float f = D3D_ToFloat(Real(args[1 + i]));
                std::memcpy(place + 4 * i, &f, 4);
            }
            return;
        case Values::Colour: word = Colour_ToDevice(D3D_TruncateColour(Real(args[1])), AlphaByte(Real(args[2]))); break;
        case Values::ARGB: word = D3D_TruncateColour(Real(args[1])); break;
        case Values::Bytes:
            for (int i = 0; i < 4; ++i) place[i] = static_cast<uint8_t>(D3D_TruncateToInt64(Real(args[1 + i])));
            return;
    }
    std::memcpy(place, &word, 4);
}

// Where a checked writer's element goes; null after a fatal error.
uint8_t* CheckedPlace(int argc, DynValue* args, const Writer& w) {
    if (Refuse(argc != w.argc, "VERTEX BUILDER: Illegal argument count")) return nullptr;
    if (Refuse(!GraphicsBuiltin_AllReal(args, argc), "VERTEX BUILDER: Illegal argument type")) return nullptr;
    VertexBuffer* b = VertexBuffer_Get(D3D_TruncateToInt64(args[0].real));
    if (Refuse(b == nullptr || b->frozen, "VERTEX BUILDER: Illegal vertex buffer specified.")) return nullptr;
    const VertexFormat* format = b->writing;
    if (Refuse(format == nullptr, "VERTEX BUILDER: Must use vertex_begin() before writing to buffer")) return nullptr;
    if (b->writtenMask == 0) VertexBuffer_EnsureRoom(b);
    const VertexElement* found = nullptr;
    bool matched = false;
    for (int32_t i = 0; i < format->elementCount && found == nullptr; ++i) {
        const VertexElement& e = format->elements[i];
        if (e.type != w.type || (w.usage != 0 && e.usage != w.usage)) continue;
        matched = true;
        if ((b->writtenMask & e.bit) == 0) found = &e;
    }
    if (found == nullptr) {
        Refuse(true, matched ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                             : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        return nullptr;
    }
    b->writtenMask |= found->bit;
    uint8_t* place = b->data + b->writePosition + found->offset;
    if (b->writtenMask == format->mask) {
        b->writtenMask = 0;
        ++b->vertexCount;
        b->writePosition += format->stride;
    }
    return place;
}

// Where an unchecked writer's bytes go (the block grown first when they would pass its end);
// null for a missing argument, an unknown or frozen buffer or one not begun.
uint8_t* UncheckedPlace(int argc, DynValue* args, const Writer& w) {
    if (argc < w.argc) return nullptr;
    VertexBuffer* b = VertexBuffer_UncheckedBuffer(args[0]);
    if (b == nullptr || b->frozen || b->writing == nullptr) return nullptr;
    const int32_t bytes = VertexFormat_TypeSize(w.type);
    const int64_t end = static_cast<int64_t>(b->writePosition) + bytes;
    if (end > b->capacity) VertexBuffer_GrowTo(b, end, b->writing->stride);
    uint8_t* place = b->data + b->writePosition;
    b->writePosition += bytes;
    if (++b->elementsOfVertex >= b->elementCount) {
        b->elementsOfVertex = 0;
        ++b->vertexCount;
    }
    return place;
}

void Checked(const Writer& w, int argc, DynValue* args) {
    if (uint8_t* place = CheckedPlace(argc, args, w)) WriteValues(place, args, w);
}

void Unchecked(const Writer& w, int argc, DynValue* args) {
    if (uint8_t* place = UncheckedPlace(argc, args, w)) WriteValues(place, args, w);
}

}  // namespace KW_LOCAL
}  // namespace

VertexBuffer* VertexBuffer_UncheckedBuffer(const DynValue& v) {
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_INT32:
        case VALUE_INT64: return VertexBuffer_Get(D3D_TruncateToInt64(DynValue_NumberOrZero(&v)));
        default: return nullptr;
    }
}

KW_VB_HANDLER(F_VertexPosition) { KW_LOCAL::Checked(KW_LOCAL::kPosition, argc, args); }
KW_VB_HANDLER(F_VertexPositionUnchecked) { KW_LOCAL::Unchecked(KW_LOCAL::kPosition, argc, args); }
KW_VB_HANDLER(F_VertexPosition3D) { KW_LOCAL::Checked(KW_LOCAL::kPosition3D, argc, args); }
KW_VB_HANDLER(F_VertexPosition3DUnchecked) { KW_LOCAL::Unchecked(KW_LOCAL::kPosition3D, argc, args); }
KW_VB_HANDLER(F_VertexColour) { KW_LOCAL::Checked(KW_LOCAL::kColour, argc, args); }
KW_VB_HANDLER(F_VertexColourUnchecked) { KW_LOCAL::Unchecked(KW_LOCAL::kColour, argc, args); }
KW_VB_HANDLER(F_VertexARGB) { KW_LOCAL::Checked(KW_LOCAL::kARGB, argc, args); }
KW_VB_HANDLER(F_VertexARGBUnchecked) { KW_LOCAL::Unchecked(KW_LOCAL::kARGB, argc, args); }
KW_VB_HANDLER(F_VertexTexcoord) { KW_LOCAL::Checked(KW_LOCAL::kTexcoord, argc, args); }
KW_VB_HANDLER(F_VertexTexcoordUnchecked) { KW_LOCAL::Unchecked(KW_LOCAL::kTexcoord, argc, args); }
KW_VB_HANDLER(F_VertexNormal) { KW_LOCAL::Checked(KW_LOCAL::kNormal, argc, args); }
KW_VB_HANDLER(F_VertexNormalUnchecked) { KW_LOCAL::Unchecked(KW_LOCAL::kNormal, argc, args); }
KW_VB_HANDLER(F_VertexFloat1) { KW_LOCAL::Checked(KW_LOCAL::kFloat1, argc, args); }
KW_VB_HANDLER(F_VertexFloat1Unchecked) { KW_LOCAL::Unchecked(KW_LOCAL::kFloat1, argc, args); }
KW_VB_HANDLER(F_VertexFloat2) { KW_LOCAL::Checked(KW_LOCAL::kFloat2, argc, args); }
KW_VB_HANDLER(F_VertexFloat2Unchecked) { KW_LOCAL::Unchecked(KW_LOCAL::kFloat2, argc, args); }
KW_VB_HANDLER(F_VertexFloat3) { KW_LOCAL::Checked(KW_LOCAL::kFloat3, argc, args); }
KW_VB_HANDLER(F_VertexFloat3Unchecked) { KW_LOCAL::Unchecked(KW_LOCAL::kFloat3, argc, args); }
KW_VB_HANDLER(F_VertexFloat4) { KW_LOCAL::Checked(KW_LOCAL::kFloat4, argc, args); }
KW_VB_HANDLER(F_VertexFloat4Unchecked) { KW_LOCAL::Unchecked(KW_LOCAL::kFloat4, argc, args); }
KW_VB_HANDLER(F_VertexUbyte4) { KW_LOCAL::Checked(KW_LOCAL::kUbyte4, argc, args); }
KW_VB_HANDLER(F_VertexUbyte4Unchecked) { KW_LOCAL::Unchecked(KW_LOCAL::kUbyte4, argc, args); }

void VertexBuffer_BindWriters(bool checks) {
    static const struct {
        const char* name;
        BuiltinHandler checked;
        BuiltinHandler unchecked;
    } kBindings[] = {
        {"vertex_position", F_VertexPosition, F_VertexPositionUnchecked},
        {"vertex_position_3d", F_VertexPosition3D, F_VertexPosition3DUnchecked},
        {"vertex_colour", F_VertexColour, F_VertexColourUnchecked},
        {"vertex_argb", F_VertexARGB, F_VertexARGBUnchecked},
        {"vertex_texcoord", F_VertexTexcoord, F_VertexTexcoordUnchecked},
        {"vertex_normal", F_VertexNormal, F_VertexNormalUnchecked},
        {"vertex_float1", F_VertexFloat1, F_VertexFloat1Unchecked},
        {"vertex_float2", F_VertexFloat2, F_VertexFloat2Unchecked},
        {"vertex_float3", F_VertexFloat3, F_VertexFloat3Unchecked},
        {"vertex_float4", F_VertexFloat4, F_VertexFloat4Unchecked},
        {"vertex_ubyte4", F_VertexUbyte4, F_VertexUbyte4Unchecked},
        {"vertex_submit", F_VertexSubmit, F_VertexSubmitUnchecked},
        {"vertex_freeze", F_VertexFreeze, F_VertexFreezeUnchecked},
    };
    for (const auto& b : kBindings) Function_Replace(b.name, checks ? b.checked : b.unchecked);
}
