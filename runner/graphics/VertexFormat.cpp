/*
 * Keeps the registry of ended vertex formats and turns each one into the element list the device
 * takes. An ended format first gets its slot and id, then its declaration is built from the
 * offsets and stride gathered while elements were appended. The vertex batch knows a format by id
 * alone and asks for its stride or has it applied through two functions installed in the graphics
 * services. Teardown depends on order: pending vertices are drawn, the declaration is freed,
 * vertex buffers let go of the format, and only then are its slot emptied and its memory freed.
 */
#include "graphics/VertexFormat.h"

#include <vector>

#include "core/MemoryManager.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/VertexBatch.h"
#include "graphics/VertexBuffer.h"
#include "platform/gfx/GfxVertexLayout.h"

VertexFormatBuilder g_VertexFormatBuilder;

namespace {
namespace KW_LOCAL {

// The index is the slot, and the table owns its formats. Deletion leaves a null behind instead of
// closing the gap, because moving later entries would break the ids scripts already hold.
std::vector<VertexFormat*> s_Formats;

uint8_t DeviceType(int32_t type) {
    switch (type) {
        case VET_FLOAT2: return GFX_DECLTYPE_FLOAT2;
        case VET_FLOAT3: return GFX_DECLTYPE_FLOAT3;
        case VET_FLOAT4: return GFX_DECLTYPE_FLOAT4;
        case VET_COLOUR: return GFX_DECLTYPE_D3DCOLOR;
        case VET_UBYTE4: return GFX_DECLTYPE_UBYTE4;
        default: return GFX_DECLTYPE_FLOAT1;
    }
}

uint8_t DeviceUsage(int32_t usage) {
    static const uint8_t kUsages[] = {
        GFX_DECLUSAGE_POSITION,    GFX_DECLUSAGE_COLOR,    GFX_DECLUSAGE_NORMAL,     GFX_DECLUSAGE_TEXCOORD,
        GFX_DECLUSAGE_BLENDWEIGHT, GFX_DECLUSAGE_BLENDWEIGHT, GFX_DECLUSAGE_TANGENT,  GFX_DECLUSAGE_TANGENT,
        GFX_DECLUSAGE_BINORMAL,    GFX_DECLUSAGE_TESSFACTOR, GFX_DECLUSAGE_POSITIONT, GFX_DECLUSAGE_FOG,
        GFX_DECLUSAGE_DEPTH,       GFX_DECLUSAGE_SAMPLE,
    };
    // Usage codes start at 1, so VU_TEXCOORD (4) reads entry 3 of the table.
    return usage >= 1 && usage <= VU_LAST ? kUsages[usage - 1] : static_cast<uint8_t>(GFX_DECLUSAGE_POSITION);
}

// Vertices of the format still waiting in the batch are drawn while it can still be laid out.
void DrawPendingVertices(const VertexFormat* format) {
    // The batch holds only the format's id, so the flush has to come while that id still resolves
    // and the declaration still exists; afterwards VertexFormat_Apply would answer false for these
    // vertices.
    if (g_Batch.type >= 0 && g_Batch.kind == static_cast<uint32_t>(format->id)) GraphicsFlush();
}

void FreeFormat(VertexFormat* format) {
    // The elements come from the memory manager and the struct from new, so each goes back its own
    // way. The declaration is not freed here.
    if (format->elements != nullptr) MEM_FREE(format->elements);
    delete format;
}

}  // namespace KW_LOCAL
}  // namespace

int32_t VertexFormat_TypeSize(int32_t type) {
    switch (type) {
        case VET_FLOAT1: return 4;
        case VET_FLOAT2: return 8;
        case VET_FLOAT3: return 12;
        case VET_FLOAT4: return 16;
        case VET_COLOUR: return 4;
        case VET_UBYTE4: return 4;
        default: return 0;
    }
}

VertexFormat* VertexFormat_Get(int64_t id) {
    if (id < kVertexFormatIdBase) return nullptr;
    // Clears the base bit to get the slot: 0x1000003 gives slot 3.
    const int64_t slot = id & ~static_cast<int64_t>(kVertexFormatIdBase);
    if (slot >= static_cast<int64_t>(KW_LOCAL::s_Formats.size())) return nullptr;
    return KW_LOCAL::s_Formats[static_cast<size_t>(slot)];
}

int32_t VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t bit) {
    const size_t count = static_cast<size_t>(format->elementCount) + 1;
    format->elements =
        static_cast<VertexElement*>(MEM_REALLOC(format->elements, count * sizeof(VertexElement)));
    // The stride so far is the new element's offset. Position (FLOAT2), colour and texcoord
    // (FLOAT2) land at 0, 8 and 12, and the stride ends at 20.
    format->elements[count - 1] = VertexElement{format->stride, type, usage, bit};
    format->elementCount = static_cast<int32_t>(count);
    format->mask |= bit;
    format->stride += VertexFormat_TypeSize(type);
    return format->stride;
}

VertexFormat* VertexFormat_Add(VertexFormat* format) {
    using namespace KW_LOCAL;
    // A freed slot is used again, so an id kept after its format was deleted can later name a
    // different format.
    size_t slot = 0;
    while (slot < s_Formats.size() && s_Formats[slot] != nullptr) ++slot;
    if (slot == s_Formats.size()) s_Formats.push_back(nullptr);
    s_Formats[slot] = format;
    format->id = static_cast<int32_t>(slot) | kVertexFormatIdBase;
    return format;
}

void VertexFormat_CreateDeclaration(VertexFormat* format) {
    // Frees an earlier list first, so calling this again does not leak; every early return below
    // then leaves the declaration null.
    VertexFormat_ReleaseDeclaration(format);
    const int32_t n = format->elementCount;
    if (n <= 0) return;
    auto* elements = new GfxVertexElement[static_cast<size_t>(n)];
    for (int32_t i = 0; i < n; ++i) {
        const VertexElement& e = format->elements[i];
        // Counts the earlier elements of the same usage, which tells repeated ones apart:
        // texcoord, colour, texcoord get indexes 0, 0 and 1.
        int32_t index = 0;
        for (int32_t j = 0; j < i; ++j) {
            if (format->elements[j].usage == e.usage) ++index;
        }
        elements[i] = GfxVertexElement{static_cast<uint16_t>(e.offset), KW_LOCAL::DeviceType(e.type), KW_LOCAL::DeviceUsage(e.usage),
                                       static_cast<uint8_t>(index)};
    }
    GfxVertexLayout layout;
    // A trial only: the layout is thrown away, and the list is kept if the conversion succeeds.
    if (!GfxVertexLayout_FromElements(elements, n, static_cast<uint32_t>(format->stride), &layout)) {
        delete[] elements;
        return;
    }
    format->declaration = elements;
}

void VertexFormat_ReleaseDeclaration(VertexFormat* format) {
    KW_LOCAL::DrawPendingVertices(format);
    delete[] format->declaration;
    format->declaration = nullptr;
}

void VertexFormat_Delete(VertexFormat* format) {
    using namespace KW_LOCAL;
    if (format == nullptr) return;
    DrawPendingVertices(format);
    // Buffers point straight at the format (their writing field, for one), so they must drop it
    // before it is freed.
    VertexBuffer_ForgetFormat(format);
    for (VertexFormat*& slot : s_Formats) {
        if (slot == format) slot = nullptr;
    }
    FreeFormat(format);
}

void VertexFormat_FreeAll() {
    using namespace KW_LOCAL;
    // VertexFormat_Delete nulls slots but never resizes the vector, so this loop stays valid; the
    // vector is cleared only afterwards.
    for (VertexFormat* format : s_Formats) {
        if (format == nullptr) continue;
        VertexFormat_ReleaseDeclaration(format);
        VertexFormat_Delete(format);
    }
    s_Formats.clear();
    s_Formats.shrink_to_fit();
}

void VertexFormat_Shutdown() {
    VertexFormat_FreeAll();
    // A format still being built is not in the registry, so FreeAll misses it. It has no
    // declaration yet, and FreeFormat is enough.
    if (g_VertexFormatBuilder.format != nullptr) KW_LOCAL::FreeFormat(g_VertexFormatBuilder.format);
    g_VertexFormatBuilder = VertexFormatBuilder();
}

uint32_t VertexFormat_Stride(uint32_t id) {
    // The unsigned id widens to int64_t without turning negative, so even 0xFFFFFFFF is simply
    // looked up as a slot beyond the registry.
    const VertexFormat* format = VertexFormat_Get(id);
    return format != nullptr ? static_cast<uint32_t>(format->stride) : 0;
}

bool VertexFormat_Apply(uint32_t id) {
    const VertexFormat* format = VertexFormat_Get(id);
    if (format == nullptr || format->declaration == nullptr || g_pGfxDevice == nullptr) return false;
    return g_pGfxDevice->SetVertexDeclaration(format->declaration, format->elementCount,
                                              static_cast<uint32_t>(format->stride));
}

void VertexFormat_InstallServices() {
    Graphics_Services().vertexFormatStride = VertexFormat_Stride;
    Graphics_Services().vertexFormatApply = VertexFormat_Apply;
}
