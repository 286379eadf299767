/*
 * Builds vertex layouts from a format code or an element list, and answers questions about
 * vertices: where a usage sits, whether two layouts match, whether an array is all white, how many
 * vertices a draw takes. Both builders fill a local layout and copy it out only on success, so a
 * failed call leaves the caller's layout untouched. GfxDeclType_Size serves both, advancing
 * offsets for one and bounding elements for the other.
 */
#include "platform/gfx/GfxVertexLayout.h"

#include <cstring>

// The first match wins if elements repeat a usage and index. The result points into this layout
// and must not outlive it.
const GfxVertexElement* GfxVertexLayout::Find(uint8_t usage, uint8_t usageIndex) const {
    for (int i = 0; i < ElementCount; ++i) {
        if (Elements[i].Usage == usage && Elements[i].UsageIndex == usageIndex) return &Elements[i];
    }
    return nullptr;
}

uint32_t GfxDeclType_Size(uint8_t type) {
    switch (type) {
        case GFX_DECLTYPE_FLOAT1: return 4;
        case GFX_DECLTYPE_FLOAT2: return 8;
        case GFX_DECLTYPE_FLOAT3: return 12;
        case GFX_DECLTYPE_FLOAT4: return 16;
        case GFX_DECLTYPE_D3DCOLOR: return 4;
        case GFX_DECLTYPE_UBYTE4: return 4;
        case GFX_DECLTYPE_UBYTE4N: return 4;
        default: return 0;
    }
}

namespace {
namespace KW_LOCAL {

void AddElement(GfxVertexLayout* out, uint32_t* offset, uint8_t type, uint8_t usage,
                uint8_t usageIndex) {
    // Nothing checks the bound here: GfxVertexLayout_FromFVF adds at most 12 elements (position,
    // normal, two colours, eight coordinate sets), below kMaxElements.
    GfxVertexElement& e = out->Elements[out->ElementCount++];
    e.Offset = static_cast<uint16_t>(*offset);
    e.Type = type;
    e.Usage = usage;
    e.UsageIndex = usageIndex;
    *offset += GfxDeclType_Size(type);
}

}  // namespace KW_LOCAL
}  // namespace

bool GfxVertexLayout_FromFVF(uint32_t fvf, GfxVertexLayout* out) {
    using namespace KW_LOCAL;
    const uint32_t known = GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_SPECULAR |
                           GFX_FVF_TEXCOUNT_MASK;
    if ((fvf & ~known) != 0) return false;
    // The test above has already refused the other position bits, so this one catches codes
    // without xyz.
    if ((fvf & GFX_FVF_POSITION_MASK) != GFX_FVF_XYZ) return false;
    uint32_t texCount = (fvf & GFX_FVF_TEXCOUNT_MASK) >> GFX_FVF_TEXCOUNT_SHIFT;
    if (texCount > 8) return false;
    GfxVertexLayout layout;
    uint32_t offset = 0;
    // The order of these calls fixes the offsets. Code 0x152 puts position at 0, normal at 12,
    // colour at 24 and one coordinate set at 28, for a stride of 36.
    AddElement(&layout, &offset, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0);
    if (fvf & GFX_FVF_NORMAL) AddElement(&layout, &offset, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0);
    if (fvf & GFX_FVF_DIFFUSE) AddElement(&layout, &offset, GFX_DECLTYPE_D3DCOLOR, GFX_DECLUSAGE_COLOR, 0);
    if (fvf & GFX_FVF_SPECULAR) AddElement(&layout, &offset, GFX_DECLTYPE_D3DCOLOR, GFX_DECLUSAGE_COLOR, 1);
    for (uint32_t t = 0; t < texCount; ++t) {
        AddElement(&layout, &offset, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, static_cast<uint8_t>(t));
    }
    layout.Stride = offset;
    *out = layout;
    return true;
}

bool GfxVertexLayout_FromElements(const GfxVertexElement* elements, int count, uint32_t stride,
                                  GfxVertexLayout* out) {
    if (elements == nullptr || count <= 0 || count > GfxVertexLayout::kMaxElements) return false;
    if (stride == 0 || stride > 0xFFFF) return false;
    GfxVertexLayout layout;
    for (int i = 0; i < count; ++i) {
        const GfxVertexElement& e = elements[i];
        uint32_t size = GfxDeclType_Size(e.Type);
        if (size == 0) return false;
        // An element may end exactly at the stride: a FLOAT3 at offset 24 needs a stride of at
        // least 36.
        if (static_cast<uint32_t>(e.Offset) + size > stride) return false;
        layout.Elements[layout.ElementCount++] = e;
    }
    layout.Stride = stride;
    *out = layout;
    return true;
}

int64_t GfxPrimitive_VertexCount(uint32_t type, int64_t primitiveCount) {
    if (primitiveCount < 0) return -1;
    switch (type) {
        case GFX_PT_POINTLIST: return primitiveCount;
        case GFX_PT_LINELIST: return primitiveCount * 2;
        // Strips and fans share vertices, so 5 strip triangles take 7. Zero primitives must give
        // 0, not the extra 1 or 2.
        case GFX_PT_LINESTRIP: return primitiveCount == 0 ? 0 : primitiveCount + 1;
        case GFX_PT_TRIANGLELIST: return primitiveCount * 3;
        case GFX_PT_TRIANGLESTRIP:
        case GFX_PT_TRIANGLEFAN: return primitiveCount == 0 ? 0 : primitiveCount + 2;
        default: return -1;
    }
}

bool GfxVertexLayout_AllWhite(const GfxVertexLayout& layout, const void* vertices, int64_t count, uint32_t stride) {
    const GfxVertexElement* colour = layout.Find(GFX_DECLUSAGE_COLOR, 0);
    if (colour == nullptr) return true;
    if (colour->Type != GFX_DECLTYPE_D3DCOLOR && colour->Type != GFX_DECLTYPE_UBYTE4N) return false;
    const auto* at = static_cast<const uint8_t*>(vertices) + colour->Offset;
    for (int64_t i = 0; i < count; ++i, at += stride) {
        uint32_t bytes;
        // Copied rather than dereferenced, since offset and stride need not keep the colour
        // aligned. White is 0xFF in all four bytes, so byte order does not matter.
        std::memcpy(&bytes, at, sizeof bytes);
        if (bytes != 0xFFFFFFFFu) return false;
    }
    return true;
}

// Elements are compared position by position, so the same elements listed in another order count
// as different.
bool GfxVertexLayout_Same(const GfxVertexLayout& a, const GfxVertexLayout& b) {
    if (a.Stride != b.Stride || a.ElementCount != b.ElementCount) return false;
    for (int i = 0; i < a.ElementCount; ++i) {
        const GfxVertexElement& x = a.Elements[i];
        const GfxVertexElement& y = b.Elements[i];
        if (x.Offset != y.Offset || x.Type != y.Type || x.Usage != y.Usage || x.UsageIndex != y.UsageIndex) return false;
    }
    return true;
}
