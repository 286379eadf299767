// How the bytes of one vertex are laid out: built from a flexible vertex format code
// or from a list of elements, checked before any draw reads vertex memory with it.
#pragma once
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

struct GfxVertexLayout {
    static constexpr int kMaxElements = 32;
    uint32_t Stride = 0;
    int ElementCount = 0;
    GfxVertexElement Elements[kMaxElements] = {};

    // The element of a usage, or null when the layout has none.
    const GfxVertexElement* Find(uint8_t usage, uint8_t usageIndex) const;
};

// Bytes taken by one element of a type; 0 for a type the device does not know.
uint32_t GfxDeclType_Size(uint8_t type);

// Decodes a flexible vertex format code (position xyz, normal, diffuse, specular,
// up to eight two-float texture coordinate sets). False for codes the device cannot
// draw (no xyz position, or bits it does not know).
bool GfxVertexLayout_FromFVF(uint32_t fvf, GfxVertexLayout* out);

// A layout from elements, whatever their usages (a layout without a position is drawn only
// by a shader): false when an element's type is unknown, an element runs past the stride or
// the list is empty or too long.
bool GfxVertexLayout_FromElements(const GfxVertexElement* elements, int count, uint32_t stride,
                                  GfxVertexLayout* out);

// Whether two layouts read the same elements from the same places with the same stride.
bool GfxVertexLayout_Same(const GfxVertexLayout& a, const GfxVertexLayout& b);

// Whether every one of the vertices has an opaque white colour: true when the layout has no
// colour (the device then feeds white), false for a colour stored as floats.
bool GfxVertexLayout_AllWhite(const GfxVertexLayout& layout, const void* vertices, int64_t count, uint32_t stride);

// Vertices drawn for a primitive count; -1 for an unknown primitive type or a
// negative count.
int64_t GfxPrimitive_VertexCount(uint32_t type, int64_t primitiveCount);
