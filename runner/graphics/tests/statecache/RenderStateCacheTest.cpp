// The render-state cache: reset values, the dirty bits, translation to device values,
// flushing only what changed, saving and restoring, writing the states to a buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "GraphicsFixture.h"
#include "core/IBuffer.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

// Checks that the cache keeps two values per state, the one wanted and the one last applied, and a
// dirty bit for those still to be sent. The set calls change the wanted value and the bit; Flush
// translates the dirty states, sends them and clears the bits. CacheTest runs without a device, so
// a flush there only settles the bookkeeping, while CacheDeviceTest looks at what arrives on a
// real one. Fog limits are stored as the bits of a float, which Bits produces for the comparisons.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGraphicsGlobals();
        RenderStateCache::Reset();
        // Reset leaves the whole mask set; without this flush, the tests that expect a single bit
        // or an empty mask would fail.
        RenderStateCache::Flush();  // no device: only the bookkeeping
    }
};

TEST_F(CacheTest, ResetGivesTheStartValuesAndMarksEverythingDirty) {
    struct Case {
        int32_t index;
        uint32_t value;
    };
    // These are the cache's own codes, not the device's: cull mode 0, for example, is later sent
    // as GFX_CULL_NONE.
    const Case cases[] = {
        {RS_ZENABLE, 0},         {RS_FILLMODE, 3},          {RS_SHADEMODE, 2},        {RS_ZWRITEENABLE, 1},
        {RS_ALPHATESTENABLE, 0}, {RS_SRCBLEND, 5},          {RS_DESTBLEND, 6},        {RS_CULLMODE, 0},
        {RS_ZFUNC, 4},           {RS_ALPHAREF, 0},          {RS_ALPHAFUNC, 5},        {RS_ALPHABLENDENABLE, 1},
        {RS_FOGENABLE, 0},       {RS_FOGTABLEMODE, 1},      {RS_FOGSTART, Bits(0.0f)}, {RS_FOGEND, Bits(1.0f)},
        {RS_LIGHTING, 0},        {RS_FOGVERTEXMODE, 3},     {RS_COLORWRITEENABLE, 15}, {RS_STENCILENABLE, 0},
        {RS_STENCILFAIL, 1},     {RS_STENCILFUNC, 8},       {RS_STENCILMASK, 0xFFFFFFFFu},
        {RS_STENCILWRITEMASK, 0xFFFFFFFFu},
    };
    RenderStateCache::Reset();
    // The bits are set although the wanted and applied values agree, as the loop shows, so the
    // first flush sends the states whatever the device holds.
    EXPECT_EQ(RenderStateCache::RenderDirtyMask(), ~0ull);
    for (const Case& c : cases) {
        EXPECT_EQ(RenderStateCache::GetRenderState(c.index), c.value) << c.index;
        EXPECT_EQ(RenderStateCache::AppliedRenderState(c.index), c.value) << c.index;
    }
    EXPECT_EQ(RenderStateCache::GetSamplerState(3, SK_ADDRESSU), 0u);
    EXPECT_TRUE(g_DrawState.hiddenSurface);
    EXPECT_TRUE(g_DrawState.interpolation[7]);
    EXPECT_FALSE(g_DrawState.repeat[0]);
}

TEST_F(CacheTest, SettingBackToTheAppliedValueClearsTheBit) {
    RenderStateCache::SetRenderState(RS_ALPHATESTENABLE, 1);
    EXPECT_EQ(RenderStateCache::CombinedDirtyMask(), 1ull << RS_ALPHATESTENABLE);
    // The applied value is still 0, as nothing was flushed in between, so setting 0 again leaves
    // nothing to send and the bit goes.
    RenderStateCache::SetRenderState(RS_ALPHATESTENABLE, 0);
    EXPECT_EQ(RenderStateCache::CombinedDirtyMask(), 0u);
    RenderStateCache::SetSamplerState(2, SK_ADDRESSV, 1);
    // A stage has four kinds of sampler state, one bit each: stage 2, kind 3 is bit 2 * 4 + 3 =
    // 11.
    EXPECT_EQ(RenderStateCache::SamplerDirtyMask(), 1ull << (2 * 4 + 3));
    RenderStateCache::SetSamplerState(2, SK_ADDRESSV, 1);  // same value: one comparison, no change
    RenderStateCache::SetSamplerState(2, SK_ADDRESSV, 0);
    EXPECT_EQ(RenderStateCache::CombinedDirtyMask(), 0u);
}

TEST_F(CacheTest, OutOfRangeIndexesReadZeroAndChangeNothing) {
    RenderStateCache::SetRenderState(33, 7);
    RenderStateCache::SetRenderState(-1, 7);
    // Stages run from 0 to 7 and kinds from 0 to 3. Unchecked, kind 4 of stage 0 would give bit 0
    // * 4 + 4 = 4, which belongs to kind 0 of stage 1.
    RenderStateCache::SetSamplerState(8, 0, 7);
    RenderStateCache::SetSamplerState(0, 4, 7);
    EXPECT_EQ(RenderStateCache::CombinedDirtyMask(), 0u);
    EXPECT_EQ(RenderStateCache::GetRenderState(33), 0u);
    EXPECT_EQ(RenderStateCache::GetSamplerState(8, 0), 0u);
    EXPECT_EQ(RenderStateCache::GetSamplerState(0, 4), 0u);
}

TEST_F(CacheTest, TranslationToDeviceStates) {
    struct Case {
        int32_t index;
        uint32_t value;
        uint32_t state;
        uint32_t sent;
    };
    // Several rows give a value outside the known codes to pin its fallback: fill mode 5 becomes
    // solid, blend factor 18 zero, compare function 9 always, fog mode 9 linear and stencil
    // operation 9 keep. The write mask keeps only its low four bits, so 0x35 becomes 5. The
    // stencil write mask passes unchanged.
    const Case cases[] = {
        {RS_ZENABLE, 1, GFX_RS_ZENABLE, 1},
        {RS_FILLMODE, 1, GFX_RS_FILLMODE, GFX_FILL_POINT},
        {RS_FILLMODE, 2, GFX_RS_FILLMODE, GFX_FILL_WIREFRAME},
        {RS_FILLMODE, 5, GFX_RS_FILLMODE, GFX_FILL_SOLID},
        {RS_SHADEMODE, 1, GFX_RS_SHADEMODE, GFX_SHADE_FLAT},
        {RS_SHADEMODE, 0, GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD},
        {RS_SRCBLEND, 17, GFX_RS_SRCBLEND, 17},
        {RS_SRCBLEND, 18, GFX_RS_SRCBLEND, GFX_BLEND_ZERO},
        {RS_DESTBLEND, 0, GFX_RS_DESTBLEND, GFX_BLEND_ZERO},
        {RS_CULLMODE, 1, GFX_RS_CULLMODE, GFX_CULL_CW},
        {RS_CULLMODE, 2, GFX_RS_CULLMODE, GFX_CULL_CCW},
        {RS_CULLMODE, 0, GFX_RS_CULLMODE, GFX_CULL_NONE},
        {RS_ZFUNC, 7, GFX_RS_ZFUNC, GFX_CMP_GREATEREQUAL},
        {RS_ZFUNC, 0, GFX_RS_ZFUNC, GFX_CMP_ALWAYS},
        {RS_ALPHAFUNC, 9, GFX_RS_ALPHAFUNC, GFX_CMP_ALWAYS},
        {RS_FOGTABLEMODE, 2, GFX_RS_FOGTABLEMODE, 2},
        {RS_FOGTABLEMODE, 9, GFX_RS_FOGTABLEMODE, GFX_FOG_LINEAR},
        {RS_FOGVERTEXMODE, 4, GFX_RS_FOGVERTEXMODE, GFX_FOG_LINEAR},
        {RS_LIGHTING, 1, GFX_RS_LIGHTING, 1},
        {RS_COLORWRITEENABLE, 0x35, GFX_RS_COLORWRITEENABLE, 5},
        {RS_STENCILFAIL, 8, GFX_RS_STENCILFAIL, GFX_STENCILOP_DECR},
        {RS_STENCILZFAIL, 9, GFX_RS_STENCILZFAIL, GFX_STENCILOP_KEEP},
        {RS_STENCILPASS, 1, GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP},
        {RS_STENCILFUNC, 3, GFX_RS_STENCILFUNC, GFX_CMP_EQUAL},
        {RS_STENCILWRITEMASK, 0xF0, GFX_RS_STENCILWRITEMASK, 0xF0},
    };
    for (const Case& c : cases) {
        uint32_t state = 0, sent = 0;
        // The function returns whether the index has a device state at all; the two outputs are
        // compared only if it does.
        ASSERT_TRUE(D3D_TranslateRenderState(c.index, c.value, &state, &sent)) << c.index;
        EXPECT_EQ(state, c.state) << c.index << " " << c.value;
        EXPECT_EQ(sent, c.sent) << c.index << " " << c.value;
    }
    // Indexes with no device state behind them, 33 being past the end. They are refused whatever
    // the value, so a caller has to look at the result before using the outputs.
    for (int32_t never : {0, 14, 19, 22, 33}) {
        uint32_t state = 0, sent = 0;
        EXPECT_FALSE(D3D_TranslateRenderState(never, 1, &state, &sent)) << never;
    }
}

TEST_F(CacheTest, SaveAndRestore) {
    RenderStateCache::SetRenderState(RS_ALPHAREF, 40);
    RenderStateCache::SetSamplerState(1, SK_MINFILTER, 1);
    // The alpha reference of 40 has been set but not flushed, so what is saved is the wanted
    // values, not the applied ones.
    RenderStateCache::SaveStates();
    RenderStateCache::SetRenderState(RS_ALPHAREF, 90);
    RenderStateCache::SetRenderState(RS_LIGHTING, 1);
    RenderStateCache::SetSamplerState(1, SK_MINFILTER, 0);
    // Lighting was not touched before the save, yet it returns to 0: the restore covers the states
    // as a whole, samplers included, not just those set earlier.
    RenderStateCache::RestoreStates();
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ALPHAREF), 40u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_LIGHTING), 0u);
    EXPECT_EQ(RenderStateCache::GetSamplerState(1, SK_MINFILTER), 1u);
}

TEST_F(CacheTest, WritesTheThirtyTwoWantedStatesToABuffer) {
    RenderStateCache::SetRenderState(RS_ALPHAREF, 0x11223344u);
    // Starts at 4 bytes, far less than the 32 * 4 = 128 needed, so the buffer has to grow during
    // the write.
    Buffer_Standard buffer(4, BUFFER_GROW, 1);
    // The result counts states, not bytes. The wanted values are written, as the alpha reference
    // was never flushed.
    EXPECT_EQ(RenderStateCache::WriteStates(&buffer), 32);
    ASSERT_GE(buffer.m_Size, 128);
    EXPECT_EQ(buffer.m_Position, 128);
    uint32_t values[32];
    std::memcpy(values, buffer.GetData(), sizeof(values));
    EXPECT_EQ(values[0], 0u);                     // index 1, z-enable
    // Writing starts at index 1, so state n is found at position n - 1.
    EXPECT_EQ(values[RS_ALPHAREF - 1], 0x11223344u);
    EXPECT_EQ(values[RS_STENCILWRITEMASK - 1], 0xFFFFFFFFu);
}

// With the device: only dirty states are sent, translated.
class CacheDeviceTest : public GraphicsTest {};

TEST_F(CacheDeviceTest, FlushSendsOnlyTheStatesThatChanged) {
    Start();
    RenderStateCache::SetRenderState(RS_CULLMODE, 2);
    // An unknown fill mode, sent as solid. It differs from the stored 3, so it is dirty although
    // the device gets the same mode.
    RenderStateCache::SetRenderState(RS_FILLMODE, 5);
    // A state the device holds differently, not touched through the cache, stays as it is.
    g_pGfxDevice->SetRenderState(GFX_RS_ZFUNC, GFX_CMP_NEVER);
    // The depth function was changed behind the cache's back, so it has no dirty bit and the flush
    // passes it over.
    RenderStateCache::Flush();
    EXPECT_EQ(g_pGfxDevice->GetRenderState(GFX_RS_CULLMODE), static_cast<uint32_t>(GFX_CULL_CCW));
    EXPECT_EQ(g_pGfxDevice->GetRenderState(GFX_RS_FILLMODE), static_cast<uint32_t>(GFX_FILL_SOLID));
    EXPECT_EQ(g_pGfxDevice->GetRenderState(GFX_RS_ZFUNC), static_cast<uint32_t>(GFX_CMP_NEVER));
    EXPECT_EQ(RenderStateCache::CombinedDirtyMask(), 0u);
    // Sends the states whether dirty or not, which puts the cache's depth function, code 4 or
    // less-equal, back on the device. This is the way to bring the two together after direct
    // changes.
    RenderStateCache::ForceAll();
    EXPECT_EQ(g_pGfxDevice->GetRenderState(GFX_RS_ZFUNC), static_cast<uint32_t>(GFX_CMP_LESSEQUAL));
}

TEST_F(CacheDeviceTest, SamplerKindsAreSentAsFiltersAndAddressing) {
    Start();
    RenderStateCache::SetSamplerState(3, SK_MAGFILTER, 1);
    RenderStateCache::SetSamplerState(3, SK_ADDRESSU, 0);
    // Code 0 wraps; 7, which is neither of the two codes in use, is sent as clamping.
    RenderStateCache::SetSamplerState(3, SK_ADDRESSV, 7);
    RenderStateCache::Flush();
    EXPECT_EQ(g_pGfxDevice->GetSamplerState(3, GFX_SAMP_MAGFILTER), static_cast<uint32_t>(GFX_TEXF_POINT));
    EXPECT_EQ(g_pGfxDevice->GetSamplerState(3, GFX_SAMP_ADDRESSU), static_cast<uint32_t>(GFX_TADDRESS_WRAP));
    EXPECT_EQ(g_pGfxDevice->GetSamplerState(3, GFX_SAMP_ADDRESSV), static_cast<uint32_t>(GFX_TADDRESS_CLAMP));
}

}  // namespace KW_LOCAL
}  // namespace
