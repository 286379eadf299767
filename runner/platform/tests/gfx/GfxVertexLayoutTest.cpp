/*
 * Checks the vertex layout code on plain memory, without a device or window. Layouts are built
 * from FVF codes or from element lists, and the tests look at stride, offsets and which inputs are
 * refused. The layouts built this way also feed the white-colour check, while vertex counts per
 * primitive type are tested on their own.
 */
#include <gtest/gtest.h>

#include "platform/gfx/GfxVertexLayout.h"

namespace {
namespace KW_LOCAL {

// One FVF code and the layout expected from it. When ok is false the remaining fields are not
// compared.
struct FvfCase {
    uint32_t fvf;
    bool ok;
    uint32_t stride;
    int colourOffset;  // -1: none
    int texOffset;     // -1: none
};

// Offsets follow from the sizes of the parts before them. In the fifth case the position takes 12
// bytes, diffuse and specular 4 each, so texture coordinates start at 20; two sets of 8 bytes
// bring the stride to 36.
TEST(GfxVertexLayout, DecodesTheBatchLayoutsAndRefusesOthers) {
    const FvfCase cases[] = {
        {GFX_FVF_BATCH16, true, 16, 12, -1},
        {GFX_FVF_BATCH24, true, 24, 12, 16},
        {GFX_FVF_BATCH36, true, 36, 24, 28},
        {GFX_FVF_XYZ, true, 12, -1, -1},
        {GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_SPECULAR | 0x200, true, 36, 12, 20},
        {0x004 | GFX_FVF_DIFFUSE, false, 0, 0, 0},  // pre-transformed positions
        {GFX_FVF_DIFFUSE, false, 0, 0, 0},          // no position
        {GFX_FVF_XYZ | 0x10000, false, 0, 0, 0},    // unknown bits
        {GFX_FVF_XYZ | 0x900, false, 0, 0, 0},      // nine texture sets
    };
    for (const FvfCase& c : cases) {
        SCOPED_TRACE(c.fvf);
        GfxVertexLayout layout;
        ASSERT_EQ(GfxVertexLayout_FromFVF(c.fvf, &layout), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(layout.Stride, c.stride);
        const GfxVertexElement* colour = layout.Find(GFX_DECLUSAGE_COLOR, 0);
        const GfxVertexElement* tex = layout.Find(GFX_DECLUSAGE_TEXCOORD, 0);
        EXPECT_EQ(colour ? colour->Offset : -1, c.colourOffset);
        EXPECT_EQ(tex ? tex->Offset : -1, c.texOffset);
    }
}

TEST(GfxVertexLayout, ElementsMustFitTheStrideAndMayLackAPosition) {
    const GfxVertexElement good[] = {{0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
                                     {12, GFX_DECLTYPE_D3DCOLOR, GFX_DECLUSAGE_COLOR, 0}};
    GfxVertexLayout layout;
    EXPECT_TRUE(GfxVertexLayout_FromElements(good, 2, 16, &layout));
    EXPECT_EQ(layout.Stride, 16u);
    // The colour starts at 12 and takes 4 bytes, so it ends at 16, one byte beyond this stride.
    EXPECT_FALSE(GfxVertexLayout_FromElements(good, 2, 15, &layout));  // colour runs past
    // A colour alone is a layout too (a shader places such vertices).
    ASSERT_TRUE(GfxVertexLayout_FromElements(good + 1, 1, 16, &layout));
    EXPECT_EQ(layout.ElementCount, 1);
    EXPECT_EQ(layout.Find(GFX_DECLUSAGE_POSITION, 0), nullptr);
    ASSERT_NE(layout.Find(GFX_DECLUSAGE_COLOR, 0), nullptr);
    // The offset stays as given: the layout is not packed to start at 0 when the position is left
    // out.
    EXPECT_EQ(layout.Find(GFX_DECLUSAGE_COLOR, 0)->Offset, 12);
    const GfxVertexElement badType[] = {{0, 99, GFX_DECLUSAGE_POSITION, 0}};
    EXPECT_FALSE(GfxVertexLayout_FromElements(badType, 1, 16, &layout));
    EXPECT_FALSE(GfxVertexLayout_FromElements(good, 0, 16, &layout));
    // The array holds only two elements, so a count over the limit has to be refused before the
    // elements are read.
    EXPECT_FALSE(GfxVertexLayout_FromElements(good, GfxVertexLayout::kMaxElements + 1, 16, &layout));
    EXPECT_FALSE(GfxVertexLayout_FromElements(nullptr, 1, 16, &layout));
}

// Strips and fans share vertices: 5 triangles need 5 + 2 = 7, and a line strip of 5 needs 6. No
// primitives need no vertices, so a fan of 0 gives 0 and not 2. Unknown types and negative counts
// give -1.
TEST(GfxVertexLayout, VertexCountFollowsThePrimitiveType) {
    struct Case {
        uint32_t type;
        int64_t primitives, vertices;
    } const cases[] = {
        {GFX_PT_POINTLIST, 5, 5},     {GFX_PT_LINELIST, 5, 10},   {GFX_PT_LINESTRIP, 5, 6},
        {GFX_PT_TRIANGLELIST, 5, 15}, {GFX_PT_TRIANGLESTRIP, 5, 7}, {GFX_PT_TRIANGLEFAN, 5, 7},
        {GFX_PT_TRIANGLEFAN, 0, 0},   {0, 5, -1},                 {7, 5, -1},
        {GFX_PT_POINTLIST, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GfxPrimitive_VertexCount(c.type, c.primitives), c.vertices) << c.type << " " << c.primitives;
    }
}

TEST(GfxVertexLayout, AllWhiteLooksAtEveryVertexColour) {
    // Has the same 24 bytes as GFX_FVF_BATCH24, with the colour at offset 12, so sizeof(V) serves
    // as the stride.
    struct V {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    GfxVertexLayout batch, plain;
    ASSERT_TRUE(GfxVertexLayout_FromFVF(GFX_FVF_BATCH24, &batch));
    ASSERT_TRUE(GfxVertexLayout_FromFVF(GFX_FVF_XYZ, &plain));
    struct Case {
        const char* what;
        uint32_t last;  // colour of the last of three vertices; the others are white
        bool white;
    } const cases[] = {
        {"all white", 0xFFFFFFFF, true},
        {"the last vertex off white", 0xFFFFFFFE, false},
        {"the last vertex not opaque", 0x00FFFFFF, false},
    };
    // Only the last vertex differs, so a check that stopped at an earlier one would miss it. The
    // alpha counts as well: 0x00FFFFFF is not white here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const V v[3] = {{0, 0, 0, 0xFFFFFFFF, 0, 0}, {1, 0, 0, 0xFFFFFFFF, 0, 0}, {0, 1, 0, c.last, 0, 0}};
        EXPECT_EQ(GfxVertexLayout_AllWhite(batch, v, 3, sizeof(V)), c.white);
    }
    // A layout without colour is fed white; a float colour is not looked into.
    const float positions[3] = {0, 0, 0};
    EXPECT_TRUE(GfxVertexLayout_AllWhite(plain, positions, 1, 12));
    const GfxVertexElement floatColour[] = {{0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
                                            {12, GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_COLOR, 0}};
    GfxVertexLayout floats;
    ASSERT_TRUE(GfxVertexLayout_FromElements(floatColour, 2, 28, &floats));
    const float white[7] = {0, 0, 0, 1, 1, 1, 1};
    // The result is false although the colour is all ones, so false does not prove that some
    // vertex is coloured.
    EXPECT_FALSE(GfxVertexLayout_AllWhite(floats, white, 1, 28));
}

}  // namespace KW_LOCAL
}  // namespace
