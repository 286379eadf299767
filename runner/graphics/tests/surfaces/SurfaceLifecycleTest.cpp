// Surface ids, creation (and its failure), sizes, the application surface, resizing and
// freeing.
#include <gtest/gtest.h>

#include <algorithm>

#include "SurfaceFixture.h"
#include "graphics/GRTexture.h"
#include "graphics/Texture.h"

namespace {
namespace KW_LOCAL {

using SurfaceLifecycleTest = SurfaceTest;

TEST_F(SurfaceLifecycleTest, IdsCountUpAndAreNotReusedWhileTheCounterIsAhead) {
    EXPECT_EQ(Surface_Create(8, 4, -1), 0);
    EXPECT_EQ(Surface_Create(8, 4, -1), 1);
    EXPECT_EQ(Surface_Create(8, 4, -1), 2);
    EXPECT_TRUE(Surface_Free(1, false));
    EXPECT_FALSE(Surface_Exists(1));
    // Id 1 is free again, but the counter has moved on to 3. The count is of live surfaces: 0, 2
    // and 3.
    EXPECT_EQ(Surface_Create(8, 4, -1), 3);
    EXPECT_EQ(Surface_Count(), 3);
}

TEST_F(SurfaceLifecycleTest, QueriesAnswerTheRecordAndMinusOneWhenAbsent) {
    const int32_t id = Surface_Create(10, 6, -1);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(Surface_Exists(id));
    EXPECT_EQ(Surface_GetWidth(id), 10);
    EXPECT_EQ(Surface_GetHeight(id), 6);
    const int32_t texture = Surface_GetTexture(id);
    ASSERT_GE(texture, 0);
    // The size is held by the surface and by its texture record as well, and both must agree.
    GRTexture* record = Texture_GetRecord(texture);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->IsRenderTarget());
    EXPECT_EQ(record->Width(), 10);
    EXPECT_EQ(record->Height(), 6);

    // One id below the range and two that were never given out; each query has its own answer for
    // absence, and none may crash.
    for (int32_t absent : {-1, 7, 1000}) {
        EXPECT_FALSE(Surface_Exists(absent)) << absent;
        EXPECT_EQ(Surface_Get(absent), nullptr) << absent;
        EXPECT_EQ(Surface_GetWidth(absent), -1) << absent;
        EXPECT_EQ(Surface_GetHeight(absent), -1) << absent;
        EXPECT_EQ(Surface_GetTexture(absent), -1) << absent;
        EXPECT_FALSE(Surface_Free(absent, false)) << absent;
        EXPECT_FALSE(Surface_Resize(absent, 4, 4)) << absent;
    }
    // With -1 the third argument asks for the next id. Here it names surface 55, which does not
    // exist, so the call fails.
    EXPECT_EQ(Surface_Create(4, 4, 55), -1);
}

TEST_F(SurfaceLifecycleTest, ANewSurfaceIsTransparentBlack) {
    // A freed surface's memory may come back for the next one: it must not show through.
    const int32_t first = Surface_Create(16, 8, -1);
    // The first surface gets a colour with no zero byte, so any of its memory showing through in
    // the second would be seen.
    ClearSurface(first, 0xFF3366CCu);
    ASSERT_TRUE(Surface_Free(first, false));
    const int32_t second = Surface_Create(16, 8, -1);
    ASSERT_GE(second, 0);
    const std::vector<uint32_t> pixels = SurfacePixels(second);
    // all_of is true for an empty list, but SurfacePixels has then already recorded a failure.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0; }));
}

TEST_F(SurfaceLifecycleTest, ATextureThatCannotBeMadeGivesMinusOneAndKeepsNothing) {
    const int32_t before = TexturesInUse();
    // Clearing the log first ties the message found below to this attempt.
    m_Log->Clear();
    EXPECT_EQ(Surface_Create(9000, 16, -1), -1);
    EXPECT_EQ(Surface_Count(), 0);
    EXPECT_EQ(TexturesInUse(), before);
    EXPECT_NE(m_Log->Text().find("CreateTexture failed"), std::string::npos);
    // The failed attempt used no id.
    EXPECT_EQ(Surface_Create(4, 4, -1), 0);
}

TEST_F(SurfaceLifecycleTest, ResizeKeepsTheIdWithANewTextureOfTheNewSize) {
    const int32_t id = Surface_Create(8, 8, -1);
    // Taken with the first texture in place. The same number after the resize means the old
    // texture was freed when the new one was made; a leak would make it one higher.
    const int32_t before = TexturesInUse();
    ASSERT_TRUE(Surface_Resize(id, 20, 12));
    EXPECT_EQ(Surface_GetWidth(id), 20);
    EXPECT_EQ(Surface_GetHeight(id), 12);
    GRTexture* record = Surface_GetRecord(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Width(), 20);
    EXPECT_EQ(TexturesInUse(), before);

    // A size the device cannot make fails; the surface stays, without a texture.
    EXPECT_FALSE(Surface_Resize(id, 9000, 9000));
    EXPECT_TRUE(Surface_Exists(id));
    EXPECT_EQ(Surface_GetTexture(id), -1);
    // One fewer than before: the old texture is gone although no new one could be made.
    EXPECT_EQ(TexturesInUse(), before - 1);
}

TEST_F(SurfaceLifecycleTest, TheApplicationSurfaceAnswersItsLogicalSizeAndIsFreedOnlyWhenForced) {
    const int32_t id = Surface_Create(32, 24, -1);
    // Assigning the global is all it takes to make this the application surface. From then on a
    // resize also writes the two logical size globals, and the size queries answer from those.
    g_ApplicationSurface = id;
    ASSERT_TRUE(Surface_Resize(id, 40, 30));
    EXPECT_EQ(g_ApplicationSurfaceWidth, 40);
    EXPECT_EQ(g_ApplicationSurfaceHeight, 30);
    g_ApplicationSurfaceWidth = 640;  // the logical size may differ from the texture's
    // The width follows the changed global, while the height is still the 30 that the resize
    // stored.
    EXPECT_EQ(Surface_GetWidth(id), 640);
    EXPECT_EQ(Surface_GetHeight(id), 30);

    // Without the force flag the call is refused and the surface stays as it was.
    EXPECT_FALSE(Surface_Free(id, false));
    EXPECT_TRUE(Surface_Exists(id));
    EXPECT_TRUE(Surface_Free(id, true));
    EXPECT_FALSE(Surface_Exists(id));
}

TEST_F(SurfaceLifecycleTest, FreeAllFreesEverySurfaceAndForgetsTheApplicationSurface) {
    const int32_t before = TexturesInUse();
    // The ids made are 0 to 4, so 2 and 3 used below are real surfaces.
    for (int i = 0; i < 5; ++i) Surface_Create(4, 4, -1);
    g_ApplicationSurface = 2;
    // A surface is left bound on purpose: Surface_FreeAll must also give the device its back
    // buffer again, or the target would be a freed texture.
    ASSERT_TRUE(Surface_SetTarget(0, 3));
    Surface_FreeAll();
    EXPECT_EQ(Surface_Count(), 0);
    EXPECT_EQ(TexturesInUse(), before);
    EXPECT_EQ(g_ApplicationSurface, kNoApplicationSurface);
    EXPECT_EQ(GR_TargetSurface(), -1);
    EXPECT_EQ(g_pGfxDevice->GetRenderTarget(0), g_pGfxDevice->BackBuffer());
}

TEST_F(SurfaceLifecycleTest, WithTexturesMadeOnDemandASurfaceIsStillReadyAndClear) {
    // The flag has to be set before the surface is created, since it is creation that must not put
    // off making the texture.
    g_CreateTexturesOnDemand = true;
    const int32_t id = Surface_Create(6, 4, -1);
    ASSERT_GE(id, 0);
    GRTexture* record = Surface_GetRecord(id);
    ASSERT_NE(record, nullptr);
    // The device texture exists already, before anything has been drawn with it.
    ASSERT_NE(record->m_pSurface, nullptr);
    for (uint32_t p : SurfacePixels(id)) ASSERT_EQ(p, 0u);
    // Script colours have red in the low byte, so 0xFF0000FF is opaque red and reads back as
    // 0xFFFF0000.
    ClearSurface(id, 0xFF0000FFu);
    for (uint32_t p : SurfacePixels(id)) ASSERT_EQ(p, 0xFFFF0000u);
    g_CreateTexturesOnDemand = false;
}

}  // namespace KW_LOCAL
}  // namespace
