// Device texture records made from sizes and pixels: rounding to powers of two, on-demand
// creation, failures, binding to stages, render targets, pools and rectangle updates.
#include <gtest/gtest.h>

#include <vector>

#include "GraphicsFixture.h"
#include "graphics/GRTexture.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

// Checks device texture records from creation to freeing, mostly on a started graphics device. The
// fixture runs the base SetUp before Start(); tests then compare the record's own fields with the
// device texture behind it, which ReadTexture copies back through the global device. Some tests
// set g_CreateTexturesOnDemand, which decides whether sizes are rounded and whether a released
// texture can be made again. The swap and resolve counters are globals too, so they are judged by
// their change from a value read beforehand. The two table tests for sizes and formats run without
// the fixture.
class TextureTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        Start();
    }
    // The device texture read back as 0xAARRGGBB values.
    std::vector<uint32_t> ReadTexture(const GRTexture* record) {
        // The record must already have its device texture, because the pointer is used unchecked;
        // an on-demand record has to be uploaded or bound first.
        GfxTexture* t = record->m_pTexture;
        // The fill value differs from zero, so a texel that was never read back cannot pass for
        // the zeros some tests expect outside an image.
        std::vector<uint32_t> pixels(static_cast<size_t>(t->Width()) * t->Height(), 0xDEADBEEF);
        // Rows are packed at 4 bytes a texel, so texel (x, y) ends up at y * device width + x,
        // where the width is the texture's and not the source image's.
        EXPECT_TRUE(g_pGfxDevice->ReadPixels(t, 0, 0, t->Width(), t->Height(), pixels.data(), t->Width() * 4));
        return pixels;
    }
};

TEST(TextureSizeTest, SizesRoundUpToPowersOfTwoAndStopAtTheLimit) {
    struct Case {
        int32_t size, limit, rounded;
    };
    // Sizes go up to the next power of two, then the limit caps them: 100 gives 128, while 5000
    // would need 8192 and stops at 4096. Zero counts as 1, an exact power such as 64 stays, and 3
    // with limit 2 comes out smaller than the image.
    const Case cases[] = {{100, 8192, 128}, {50, 8192, 64}, {1, 8192, 1}, {0, 8192, 1}, {64, 64, 64},
                          {5000, 4096, 4096}, {10, 4096, 16}, {8192, 8192, 8192}, {3, 2, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(GR_D3D_RoundTextureSize(c.size, c.limit), c.rounded) << c.size << " limit " << c.limit;
    }
}

TEST(TextureSizeTest, KindsGiveFormatsAndPixelSizes) {
    struct Case {
        int32_t kind;
        uint32_t format;
        int32_t bytes;
    };
    // Kinds are written as plain numbers, so the table holds their numeric values fixed as well as
    // the mapping. Kinds 0, 1, 5 and 22 count as one byte per pixel.
    const Case cases[] = {{0, 0, 1},           {1, 0x31545844u, 1}, {5, 0x35545844u, 1}, {6, 21, 4}, {7, 71, 4},
                          {8, 75, 4},          {9, 111, 2},         {10, 114, 4},        {11, 26, 2}, {22, 22, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(GR_D3D_KindFormat(c.kind), c.format) << c.kind;
        EXPECT_EQ(GR_D3D_BytesPerPixel(c.kind), c.bytes) << c.kind;
    }
}

TEST_F(TextureTest, PixelsOfAnOddSizeFillTheTopLeftOfARoundedTexture) {
    std::vector<uint32_t> pixels(100 * 50);
    for (int32_t y = 0; y < 50; ++y) {
        // Each pixel carries its own position, x in the low byte and y in the next, so a wrong row
        // length shows up as a wrong value. The last one, x 99 and y 49, is 0xFF003163.
        for (int32_t x = 0; x < 100; ++x) pixels[static_cast<size_t>(y) * 100 + x] = 0xFF000000u | (y << 8) | x;
    }
    TextureImageInfo info;
    GRTexture* record = GR_D3D_TextureFromPixels(pixels.data(), 100, 50, &info);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Width(), 128);
    EXPECT_EQ(record->Height(), 64);
    EXPECT_EQ(record->Levels(), 1);
    EXPECT_EQ(info.width, 128);
    EXPECT_EQ(info.depth, 32);
    EXPECT_EQ(info.resourceType, -1);
    EXPECT_EQ(record->m_Kind, TEXKIND_A8R8G8B8);
    // Masking with both pool bits checks that the managed bit is set and the default bit is not.
    EXPECT_EQ(record->m_Flags & (GRTEX_POOL_MANAGED | GRTEX_POOL_DEFAULT), GRTEX_POOL_MANAGED);
    ASSERT_NE(record->m_pTexture, nullptr);
    EXPECT_EQ(record->m_pTexture->Width(), 128u);
    const std::vector<uint32_t> texels = ReadTexture(record);
    EXPECT_EQ(texels[0], pixels[0]);
    // The last image pixel sits at 49 * 100 + 99 = 4999 in the source but at 49 * 128 + 99 = 6371
    // in the texture, since rows are spaced by the rounded width.
    EXPECT_EQ(texels[49 * 128 + 99], pixels[49 * 100 + 99]);
    EXPECT_EQ(texels[10 * 128 + 100], 0u);  // right of the image
    EXPECT_EQ(texels[50 * 128], 0u);        // below it
    GR_D3D_FreeTexture(record);
}

TEST_F(TextureTest, OnDemandRecordsKeepTheirSizeAndAreMadeWhenBound) {
    g_CreateTexturesOnDemand = true;
    std::vector<uint32_t> pixels(100 * 50, 0xFF123456u);
    GRTexture* record = GR_D3D_TextureFromPixels(pixels.data(), 100, 50, nullptr);
    ASSERT_NE(record, nullptr);
    // The same 100 x 50 image becomes 128 x 64 when the texture is made at once; here the record
    // keeps the image's size.
    EXPECT_EQ(record->Width(), 100);
    EXPECT_EQ(record->Height(), 50);
    ASSERT_NE(record->m_pTexture, nullptr);  // the upload made it
    // Release drops only the device texture. The pixel copy has to survive, as the next bind
    // rebuilds the texture from it.
    GR_D3D_ReleaseTexture(record);
    EXPECT_EQ(record->m_pTexture, nullptr);
    EXPECT_NE(record->m_pPixels, nullptr);
    GR_D3D_SetTexture(0, record);
    ASSERT_NE(record->m_pTexture, nullptr);
    EXPECT_EQ(g_pGfxDevice->GetTexture(0), record->m_pTexture);
    // The row length is 100 here, not 128, because the rebuilt texture was not rounded.
    EXPECT_EQ(ReadTexture(record)[49 * 100 + 99], 0xFF123456u);
    GR_D3D_FreeTexture(record);
}

TEST_F(TextureTest, ReleaseDoesNothingWithoutOnDemandCreation) {
    GRTexture* record = GR_D3D_CreateTexture(8, 8, 0, TEXKIND_A8R8G8B8);
    ASSERT_NE(record, nullptr);
    // On-demand creation was not switched on in this test, so the record must keep its device
    // texture through the call.
    GR_D3D_ReleaseTexture(record);
    EXPECT_NE(record->m_pTexture, nullptr);
    GR_D3D_FreeTexture(record);
}

TEST_F(TextureTest, AFailedCreationIsLoggedAndGivesNull) {
    // Both entries are given as int32_t because a braced list in a range-for needs one common
    // type.
    for (int32_t kind : {int32_t{TEXKIND_FROM_FILE}, 23 /* a format the device does not know */}) {
        SCOPED_TRACE(kind);
        // Cleared for each kind, so the message from the first failure cannot satisfy the check
        // for the second.
        m_Log->Clear();
        // Records are linked into a global list; an unchanged head shows that the failed record
        // did not stay in it.
        GRTexture* before = GRTexture_ListHead();
        EXPECT_EQ(GR_D3D_CreateTexture(16, 16, 0, kind), nullptr);
        char expected[64];
        // The expected text is built after the failed call, since it contains the error code that
        // call left in the device.
        std::snprintf(expected, sizeof(expected), "CreateTexture failed - %08x\n", g_pGfxDevice->LastErrorCode());
        EXPECT_NE(m_Log->Text().find(expected), std::string::npos) << m_Log->Text();
        EXPECT_EQ(GRTexture_ListHead(), before);  // nothing left behind
    }
    // A render target whose texture cannot be made fails the same way.
    EXPECT_EQ(GR_D3D_CreateTexture(16, 16, 1, TEXKIND_D24S8), nullptr);
    // So does a size the record cannot hold.
    EXPECT_EQ(GR_D3D_CreateTexture(9000, 4, 1, TEXKIND_A8R8G8B8), nullptr);
}

// The block-compressed kinds keep 32-bit pixels that the device compresses; the depth kinds keep
// depth values. Each is made on the device in its own format.
TEST_F(TextureTest, CompressedAndDepthKindsAreMadeInTheirFormats) {
    // Sixteen pixels fill a 4 x 4 image, which is exactly one block in the DXT formats.
    const std::vector<uint32_t> pixels(16, 0xFF336699u);
    for (TextureFormatKind kind : {TEXKIND_DXT1, TEXKIND_DXT2, TEXKIND_DXT3, TEXKIND_DXT4, TEXKIND_DXT5, TEXKIND_D32,
                         TEXKIND_D24S8}) {
        SCOPED_TRACE(kind);
        GRTexture* record = GR_D3D_CreateTexture(4, 4, 0, kind);
        ASSERT_NE(record, nullptr) << m_Log->Text();
        ASSERT_NE(record->m_pTexture, nullptr);
        EXPECT_EQ(record->m_pTexture->Format(), GR_D3D_KindFormat(kind));
        // The same 32-bit pixels go to every kind, depth kinds included. Only success is checked,
        // because compression and depth conversion need not return the original values.
        EXPECT_TRUE(GR_D3D_UploadPixels(record, 0, 4, 4, pixels.data())) << m_Log->Text();
        GR_D3D_FreeTexture(record);
    }
}

TEST_F(TextureTest, RenderTargetsAreNotRoundedAndResolveOnceWhenBound) {
    GRTexture* target = GR_D3D_CreateTexture(100, 30, 1, TEXKIND_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Width(), 100);
    EXPECT_EQ(target->Height(), 30);
    EXPECT_TRUE(target->IsRenderTarget());
    // Render targets belong to the default pool, unlike the managed texture made from pixels
    // above.
    EXPECT_EQ(target->m_Flags & (GRTEX_POOL_MANAGED | GRTEX_POOL_DEFAULT), GRTEX_POOL_DEFAULT);
    ASSERT_NE(target->m_pTexture, nullptr);
    EXPECT_TRUE(target->m_pTexture->IsRenderTarget());
    const int64_t resolves = g_RenderTargetResolveCount;
    // Setting the flag by hand stands in for drawing into the target. The two binds below may
    // raise the resolve count by only one, and the flag must end up clear, or later binds would
    // resolve again.
    target->m_Flags |= GRTEX_RENDER_TARGET_WRITTEN;
    GR_D3D_SetTexture(1, target);
    GR_D3D_SetTexture(1, target);
    EXPECT_EQ(g_RenderTargetResolveCount, resolves + 1);
    EXPECT_EQ(target->m_Flags & GRTEX_RENDER_TARGET_WRITTEN, 0u);
    GR_D3D_FreeTexture(target);
}

TEST_F(TextureTest, BindingOutsideTheStagesDoesNothing) {
    GRTexture* record = GR_D3D_CreateTexture(4, 4, 0, TEXKIND_A8R8G8B8);
    ASSERT_NE(record, nullptr);
    GR_D3D_SetTexture(8, record);
    // Stage 8 is the last one accepted, so 9 and -1 lie just outside the range on either side.
    EXPECT_EQ(g_pGfxDevice->GetTexture(8), record->m_pTexture);
    const int64_t swaps = g_TextureSwapCount;
    // Null and a real record are both tried, so neither clearing nor setting an invalid stage may
    // count as a swap.
    for (int32_t stage : {9, -1}) {
        GR_D3D_SetTexture(stage, nullptr);
        GR_D3D_SetTexture(stage, record);
    }
    EXPECT_EQ(g_TextureSwapCount, swaps);
    EXPECT_EQ(g_pGfxDevice->GetTexture(9), nullptr);
    // Null on a valid stage does unbind, which also means the record is no longer bound when it is
    // freed.
    GR_D3D_SetTexture(8, nullptr);
    EXPECT_EQ(g_pGfxDevice->GetTexture(8), nullptr);
    GR_D3D_FreeTexture(record);
}

TEST_F(TextureTest, SwapsAreCountedWhenTheBoundTextureChanges) {
    GRTexture* a = GR_D3D_CreateTexture(4, 4, 0, TEXKIND_A8R8G8B8);
    GRTexture* b = GR_D3D_CreateTexture(4, 4, 0, TEXKIND_A8R8G8B8);
    const int64_t swaps = g_TextureSwapCount;
    GR_D3D_SetTexture(0, a);
    GR_D3D_SetTexture(0, a);
    GR_D3D_SetTexture(0, b);
    // Binding a counts once, repeating it adds nothing, and changing to b counts again: two swaps
    // for three calls.
    EXPECT_EQ(g_TextureSwapCount, swaps + 2);
    GR_D3D_FreeTexture(a);
    GR_D3D_FreeTexture(b);
}

TEST_F(TextureTest, PoolFlags) {
    GRTexture* record = GR_D3D_CreateTexture(4, 4, 0, TEXKIND_A8R8G8B8);
    struct Case {
        int32_t pool;
        uint32_t flags;
    };
    // One record goes through the pools in turn, so each step also shows that the bit set by the
    // step before is cleared. Pool 2 leaves neither bit.
    for (const Case& c : {Case{0, GRTEX_POOL_DEFAULT}, Case{1, GRTEX_POOL_MANAGED}, Case{2, 0u}}) {
        EXPECT_EQ(GR_D3D_SetTexturePool(record, c.pool), record);
        EXPECT_EQ(record->m_Flags & (GRTEX_POOL_DEFAULT | GRTEX_POOL_MANAGED), c.flags) << c.pool;
    }
    EXPECT_EQ(GR_D3D_SetTexturePool(nullptr, 1), nullptr);
    GR_D3D_FreeTexture(record);
}

TEST_F(TextureTest, UpdateRectCopiesTheClippedRectangleOfThePixelCopy) {
    GRTexture* record = GR_D3D_CreateTexture(8, 8, 0, TEXKIND_A8R8G8B8);
    ASSERT_NE(record, nullptr);
    const std::vector<uint32_t> zeros(64, 0u);
    ASSERT_TRUE(GR_D3D_UploadPixels(record, 0, 8, 8, zeros.data()));
    auto* copy = static_cast<uint32_t*>(record->m_pPixels);
    // Only the pixel copy turns green; the device texture still holds the uploaded zeros. A green
    // texel on the device can therefore come only from UpdateRect.
    for (int i = 0; i < 64; ++i) copy[i] = 0xFF00FF00u;
    struct Case {
        int32_t x, y, w, h;
        bool changes;
    };
    // The first three rectangles are empty after clipping and still return true. The last covers
    // -2 to 1 on both axes and is clipped to the 2 x 2 corner at the origin. It must come last, as
    // all cases look at texel 0 and it turns that texel green for good.
    const Case cases[] = {{8, 0, 2, 2, false}, {-4, -4, 2, 2, false}, {0, 0, 0, 3, false}, {-2, -2, 4, 4, true}};
    for (const Case& c : cases) {
        EXPECT_TRUE(GR_D3D_UpdateRect(record, c.x, c.y, c.w, c.h));
        EXPECT_EQ(ReadTexture(record)[0] == 0xFF00FF00u, c.changes) << c.x << "," << c.y;
    }
    const std::vector<uint32_t> texels = ReadTexture(record);
    // Texel (1, 1) is the last one inside the clipped corner and (2, 2) the first one diagonally
    // outside it.
    EXPECT_EQ(texels[1 * 8 + 1], 0xFF00FF00u);
    EXPECT_EQ(texels[2 * 8 + 2], 0u);
    GRTexture* target = GR_D3D_CreateTexture(8, 8, 1, TEXKIND_A8R8G8B8);
    g_CreateTexturesOnDemand = true;
    GRTexture* noCopy = GR_D3D_CreateTexture(8, 8, 1, TEXKIND_A8R8G8B8);
    // A render target made while creation is on demand gives false, in contrast to the empty
    // rectangles above, which count as success.
    EXPECT_FALSE(GR_D3D_UpdateRect(noCopy, 0, 0, 1, 1));
    g_CreateTexturesOnDemand = false;
    GR_D3D_FreeTexture(noCopy);
    GR_D3D_FreeTexture(target);
    GR_D3D_FreeTexture(record);
}

TEST_F(TextureTest, FreeingTheBatchTextureDrawsItsPendingVerticesFirst) {
    Start_Frame();
    GRTexture* record = GR_D3D_CreateTexture(4, 4, 0, TEXKIND_A8R8G8B8);
    // The vertex stays pending in the batch, which now refers to this record.
    ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, record, 24, 1), nullptr);
    const uint64_t calls = g_pGfxDevice->DrawCallCount();
    // Freeing has to draw the pending vertices first; otherwise the batch would later be drawn
    // with a record that no longer exists.
    GR_D3D_FreeTexture(record);
    EXPECT_EQ(g_pGfxDevice->DrawCallCount(), calls + 1);
    // A type of -1 and an invalid texture mean that the batch is empty and holds no reference to
    // the freed record.
    EXPECT_EQ(g_Batch.type, -1);
    EXPECT_FALSE(g_Batch.textureValid);
    End_Frame(false);
}

TEST_F(TextureTest, RecordsAreListedNewestFirst) {
    GRTexture* a = GR_D3D_CreateTexture(4, 4, 0, TEXKIND_A8R8G8B8);
    GRTexture* b = GR_D3D_CreateTexture(4, 4, 0, TEXKIND_A8R8G8B8);
    // New records go in front, so the list reads b, then a. Freeing the head must move it on to a.
    EXPECT_EQ(GRTexture_ListHead(), b);
    EXPECT_EQ(b->m_pNext, a);
    GR_D3D_FreeTexture(b);
    EXPECT_EQ(GRTexture_ListHead(), a);
    GR_D3D_FreeTexture(a);
}

}  // namespace KW_LOCAL
}  // namespace
