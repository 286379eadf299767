// Textures of sprites: a run-time sprite makes one texture and one page entry of its own per
// frame; a data-file sprite draws from the pages of the file and makes none.
#include <gtest/gtest.h>

#include "Graphics2DFixture.h"
#include "SpriteFile.h"
#include "graphics/Texture.h"
#include "sprites/Bitmap32.h"
#include "sprites/Sprite.h"
#include "tools/datafile/PngEncode.h"

namespace {
namespace KW_LOCAL {

class SpriteTexturesTest : public Graphics2DTest {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        Sprite_DeleteAll();
    }
    void TearDown() override {
        Sprite_Shutdown();
        Graphics2DTest::TearDown();
    }
};

// A run-time sprite of two 3 × 2 frames.
CSprite* RunTimeSprite() {
    auto* s = new CSprite();
    s->m_Width = 3, s->m_Height = 2;
    s->m_FrameCount = 2;
    s->m_Bitmaps = {new CBitmap32(3, 2, 0x0000FFu), new CBitmap32(3, 2, 0x00FF00u)};
    return s;
}

TEST_F(SpriteTexturesTest, RunTimeSpritesMakeATextureAndEntryPerFrame) {
    CSprite* s = RunTimeSprite();
    Sprite_Add(s, "spr_runtime");
    Sprite_InitTextures();
    ASSERT_EQ(s->m_Textures.size(), 2u);
    EXPECT_TRUE(Texture_IsValid(s->m_Textures[0]));
    EXPECT_TRUE(Texture_IsValid(s->m_Textures[1]));
    EXPECT_NE(s->m_Textures[0], s->m_Textures[1]);
    ASSERT_TRUE(s->m_OwnsPageEntries);
    EXPECT_EQ(s->m_OwnedPageEntryCount, 2);
    ASSERT_EQ(s->m_PageEntries.size(), 2u);
    const TexturePageEntry& e = *s->m_PageEntries[1];
    EXPECT_EQ(e.width, 3);
    EXPECT_EQ(e.height, 2);
    EXPECT_EQ(e.cropWidth, 3);
    EXPECT_EQ(e.fullHeight, 2);
    EXPECT_EQ(e.texture, s->m_Textures[1]);
    // Its texture value is the frame's own texture index.
    EXPECT_EQ(s->GetTexture(1), s->m_Textures[1]);
    EXPECT_EQ(s->GetTexture(-1), s->m_Textures[1]);
    // Building again replaces the entries.
    s->BuildTexturePageEntries();
    EXPECT_EQ(s->m_PageEntries.size(), 2u);
    // Shutdown releases them.
    const int32_t first = s->m_Textures[0];
    Sprite_Shutdown();
    EXPECT_FALSE(Texture_IsValid(first));
    EXPECT_EQ(Sprite_Count(), 0);
}

TEST_F(SpriteTexturesTest, FreeTexturesMarksEveryFrameFreed) {
    CSprite* s = RunTimeSprite();
    s->CreateTextures();
    const int32_t first = s->m_Textures[0];
    s->FreeTextures();
    EXPECT_EQ(s->m_Textures[0], -1);
    EXPECT_EQ(s->m_Textures[1], -1);
    EXPECT_FALSE(Texture_IsValid(first));
    delete s;
}

TEST_F(SpriteTexturesTest, DataFileSpritesUseThePagesOfTheFile) {
    kwdata::DataFileWriter w;
    w.AddTexturePage(kwdata::TexturePage{0, kwdata::SolidPng(8, 8, 255, 0, 0, 255)});
    w.AddPageEntry({0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0});
    kwdata::Sprite sprite;
    sprite.name = "spr_file";
    sprite.width = 4, sprite.height = 4;
    sprite.frames = {0};
    w.AddSprite(sprite);
    BuiltFile file = BuildFile(w);
    const DataChunk tpag = file.Chunk("TPAG"), txtr = file.Chunk("TXTR");
    ASSERT_TRUE(Sprite_Load(file.View(), file.Chunk("SPRT")));
    ASSERT_TRUE(TPE_LoadList(file.bytes.data(), file.bytes.size(), tpag.offset, tpag.length));
    ASSERT_TRUE(Texture_LoadPages(file.bytes.data(), file.bytes.size(), txtr.offset, txtr.length));
    Sprite_InitTextures();
    const CSprite* s = Sprite_Get(0);
    EXPECT_TRUE(s->m_Textures.empty());
    EXPECT_FALSE(s->m_OwnsPageEntries);
    // The frame's value names the file's entry, whose page is now a texture.
    TexturePageEntry* entry = TPE_FromHandle(s->GetTexture(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, TPE_FromFileOffset(file.Entry("TPAG", 0)));
    EXPECT_EQ(entry->texture, Texture_PageIndex(0));
    EXPECT_TRUE(Texture_IsValid(entry->texture));
}

}  // namespace KW_LOCAL
}  // namespace
