// The vertex-format built-ins: begin a format, add elements, end it (its id is the result) and
// delete it. Errors are non-fatal except those of vertex_format_delete; after an error the
// built-in changes nothing.
#include <string>

#include "graphics/D3DArgs.h"
#include "graphics/GraphicsBuiltins.h"
#include "graphics/VertexFormat.h"

// The signature shared by the built-ins. The result is the one parameter not marked as possibly
// unused, since each handler sets it.
#define KW_FORMAT_HANDLER(name) \
    void name(DynValue* result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
              [[maybe_unused]] int argc, [[maybe_unused]] DynValue* args)

namespace {
namespace KW_LOCAL {

// The false makes the error non-fatal. Callers return when this answers true, so each check stands
// before the first change to the builder.
bool Refuse(bool failed, const std::string& message) { return GraphicsBuiltin_Refuse(failed, false, message.c_str()); }

// The checks every adder makes after its own: a format begun with room for an element.
bool CanAdd(const char* adder) {
    const std::string prefix = std::string(adder) + "(): ";
    const VertexFormatBuilder& b = g_VertexFormatBuilder;
    // Tested before the bit, because nextBit is also 0 when no format has been begun; the other
    // way round, that case would be reported as too many elements.
    if (Refuse(b.format == nullptr, prefix + "haven't started a new format.")) return false;
    return !Refuse(b.nextBit == 0, prefix + "Too many elements");
}

// Needs a CanAdd that has passed, since neither the format pointer nor the bit is tested here.
void Add(int32_t type, int32_t usage) {
    VertexFormatBuilder& b = g_VertexFormatBuilder;
    VertexFormat_AddElement(b.format, type, usage, b.nextBit);
    // Bits run 1, 2, 4 and so on, so three elements give the mask 7. Shifting the 32nd bit,
    // 0x80000000, leaves 0, which CanAdd reads as full.
    b.nextBit <<= 1;
}

// An adder of a fixed element: no arguments.
void FixedAdder(DynValue* result, int argc, const char* adder, int32_t type, int32_t usage) {
    // Set before the checks so that each early return leaves -1. A successful add answers -1 as
    // well, so the result does not tell success from failure.
    DynValue_SetReal(result, -1.0);
    if (Refuse(argc != 0, std::string(adder) + "(): Illegal argument count")) return;
    if (CanAdd(adder)) Add(type, usage);
}

// The built-ins, which only the table below names.
KW_FORMAT_HANDLER(F_VertexFormatBegin) {
    DynValue_SetReal(result, -1.0);
    if (KW_LOCAL::Refuse(argc != 0, "vertex_format_begin(): Illegal argument count")) return;
    VertexFormatBuilder& b = g_VertexFormatBuilder;
    // A second begin leaves the format under construction and its elements as they were.
    if (KW_LOCAL::Refuse(b.format != nullptr, "vertex_format_begin(): Can't start a new format, still creating another one.")) {
        return;
    }
    b.format = new VertexFormat();
    b.nextBit = 1;
}

KW_FORMAT_HANDLER(F_VertexFormatEnd) {
    DynValue_SetReal(result, -1.0);
    if (KW_LOCAL::Refuse(argc != 0, "vertex_format_end(): Illegal argument count")) return;
    VertexFormatBuilder& b = g_VertexFormatBuilder;
    if (KW_LOCAL::Refuse(b.format == nullptr, "vertex_format_end(): Can't end format, you haven't started one yet.")) return;
    // From here the registry owns the format. The id is given even if no declaration can be made,
    // as for a format without elements; such a format has an id and a stride but cannot be
    // applied.
    VertexFormat* format = VertexFormat_Add(b.format);
    VertexFormat_CreateDeclaration(format);
    DynValue_SetReal(result, format->id);
    // Clears the builder without freeing anything, because the format now belongs to the registry.
    // This is also what lets the next begin through.
    b = VertexFormatBuilder();
}

KW_FORMAT_HANDLER(F_VertexFormatDelete) {
    DynValue_SetReal(result, -1.0);
    if (GraphicsBuiltin_Refuse(argc != 1, true, "vertex_format_delete: Illegal argument count")) return;
    if (GraphicsBuiltin_Refuse(!GraphicsBuiltin_IsReal(args[0]), true, "vertex_format_delete: Illegal argument type")) return;
    const int64_t id = D3D_TruncateToInt64(args[0].real);
    VertexFormat* format = VertexFormat_Get(id);
    // An unknown id is passed over without an error. The comparison accepts only the exact id the
    // format was given, as VertexFormat_Get drops the base bit before it looks up the slot.
    if (format == nullptr || format->id != id) return;
    // Must come first: VertexFormat_Delete frees the elements and the struct but not the
    // declaration.
    VertexFormat_ReleaseDeclaration(format);
    VertexFormat_Delete(format);
}

// Shares its usage with the 3D form and differs only in type, which is how the checked writers
// vertex_position and vertex_position_3d find their own element.
KW_FORMAT_HANDLER(F_VertexFormatAddPosition) { KW_LOCAL::FixedAdder(result, argc, "vertex_format_add_position", VET_FLOAT2, VU_POSITION); }
KW_FORMAT_HANDLER(F_VertexFormatAddPosition3D) {
    KW_LOCAL::FixedAdder(result, argc, "vertex_format_add_position_3d", VET_FLOAT3, VU_POSITION);
}
KW_FORMAT_HANDLER(F_VertexFormatAddNormal) { KW_LOCAL::FixedAdder(result, argc, "vertex_format_add_normal", VET_FLOAT3, VU_NORMAL); }
KW_FORMAT_HANDLER(F_VertexFormatAddColour) { KW_LOCAL::FixedAdder(result, argc, "vertex_format_add_colour", VET_COLOUR, VU_COLOUR); }
KW_FORMAT_HANDLER(F_VertexFormatAddTextcoord) {
    KW_LOCAL::FixedAdder(result, argc, "vertex_format_add_textcoord", VET_FLOAT2, VU_TEXCOORD);
}

KW_FORMAT_HANDLER(F_VertexFormatAddCustom) {
    using namespace KW_LOCAL;
    DynValue_SetReal(result, -1.0);
    if (Refuse(argc != 2, "vertex_format_add_custom(): Illegal argument count")) return;
    if (Refuse(!GraphicsBuiltin_AllReal(args, 2), "vertex_format_add_custom(): incorrect formats.")) return;
    if (!CanAdd("vertex_format_add_custom")) return;
    // Fractions are cut off, so a type of 2.9 counts as 2 (FLOAT2). The values stay 64 bits wide
    // until the range checks have passed; narrowed earlier, a large number could wrap into the
    // valid range.
    const int64_t type = D3D_TruncateToInt64(args[0].real), usage = D3D_TruncateToInt64(args[1].real);
    if (Refuse(type < VET_FLOAT1 || type > VET_UBYTE4, "vertex_format_add_custom(): illegal types")) return;
    if (Refuse(usage < VU_POSITION || usage > VU_LAST, "vertex_format_add_custom(): illegal usage")) return;
    Add(static_cast<int32_t>(type), static_cast<int32_t>(usage));
}

}  // namespace KW_LOCAL
}  // namespace

void InitVertexFormatFunctions() {
    using namespace KW_LOCAL;
    // The last column repeats the argument count that the handler itself checks, so change both
    // together.
    static const GraphicsBuiltin kFunctions[] = {
        {"vertex_format_begin", F_VertexFormatBegin, 0},
        {"vertex_format_delete", F_VertexFormatDelete, 1},
        {"vertex_format_end", F_VertexFormatEnd, 0},
        {"vertex_format_add_position", F_VertexFormatAddPosition, 0},
        {"vertex_format_add_position_3d", F_VertexFormatAddPosition3D, 0},
        {"vertex_format_add_colour", F_VertexFormatAddColour, 0},
        {"vertex_format_add_normal", F_VertexFormatAddNormal, 0},
        {"vertex_format_add_textcoord", F_VertexFormatAddTextcoord, 0},
        {"vertex_format_add_custom", F_VertexFormatAddCustom, 2},
    };
    GraphicsBuiltin_Register(kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0]));
}

#undef KW_FORMAT_HANDLER
