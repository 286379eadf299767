// The sprite table: deletion keeps slots, additions append, shutdown empties everything.
#include <gtest/gtest.h>

#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// The table is global, so it is emptied on both sides of each test; otherwise the indices expected
// below would depend on what ran before. Sprites made with new are handed to the table and not
// deleted by the tests.
class SpriteTableTest : public ::testing::Test {
protected:
    void SetUp() override { Sprite_DeleteAll(); }
    void TearDown() override { Sprite_DeleteAll(); }
};

TEST_F(SpriteTableTest, AddedSpritesTakeTheirSlotAndName) {
    auto* a = new CSprite();
    auto* b = new CSprite();
    EXPECT_EQ(Sprite_Add(a, "first"), 0);
    EXPECT_EQ(Sprite_Add(b, "second"), 1);
    EXPECT_EQ(Sprite_Count(), 2);
    EXPECT_EQ(b->m_Index, 1);
    EXPECT_STREQ(b->m_pName, "second");
    // The same string, not an equal copy.
    EXPECT_EQ(b->m_pName, Sprite_GetName(1));
    EXPECT_EQ(Sprite_Get(0), a);
    EXPECT_EQ(Sprite_Find("second"), 1);
}

TEST_F(SpriteTableTest, DeleteEmptiesTheSlotWithoutShrinking) {
    Sprite_Add(new CSprite(), "a");
    Sprite_Add(new CSprite(), "b");
    Sprite_Add(new CSprite(), "c");
    EXPECT_TRUE(Sprite_Delete(1));
    EXPECT_EQ(Sprite_Count(), 3);
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_EQ(Sprite_Get(1), nullptr);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_EQ(Sprite_Find("b"), -1);
    // The slot is already empty, so a second deletion reports false.
    EXPECT_FALSE(Sprite_Delete(1));
    EXPECT_FALSE(Sprite_Delete(3));
    EXPECT_FALSE(Sprite_Delete(-1));
    // The new sprite goes to the end, not into the free slot 1, so an old index 1 does not start
    // to mean another sprite.
    EXPECT_EQ(Sprite_Add(new CSprite(), "d"), 3);
}

TEST_F(SpriteTableTest, ShutdownAndFreeTableEmptyTheTable) {
    Sprite_Add(new CSprite(), "a");
    Sprite_Shutdown();
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_FALSE(Sprite_Exists(0));
    // Runs on a table that is already empty, which must then still take new sprites.
    Sprite_EmptyShutdownHook();
    Sprite_Add(new CSprite(), "b");
    Sprite_FreeTable();
    EXPECT_EQ(Sprite_Count(), 0);
}

TEST_F(SpriteTableTest, ClearGivesAnEmptyBitmapSpriteAndKeepsTheRadius) {
    CSprite sprite;
    sprite.m_Width = 7;
    sprite.m_Kind = SPRITE_KIND_VECTOR;
    sprite.m_FrameCount = 3;
    sprite.m_Precise = false;
    sprite.m_Masks.assign(1, SpriteMask(7, 1));
    sprite.m_HasMasks = true;
    sprite.m_CullRadius = 12;
    sprite.Clear();
    // A cleared sprite measures 1 × 1, not 0 × 0.
    EXPECT_EQ(sprite.m_Width, 1);
    EXPECT_EQ(sprite.m_Height, 1);
    EXPECT_EQ(sprite.m_Kind, SPRITE_KIND_BITMAP);
    EXPECT_EQ(sprite.m_FrameCount, 0);
    EXPECT_TRUE(sprite.m_Precise);
    EXPECT_TRUE(sprite.m_Transparent);
    EXPECT_TRUE(sprite.m_Preload);
    EXPECT_FALSE(sprite.m_HasMasks);
    EXPECT_EQ(sprite.GetMaskCount(), 0);
    // The radius survives Clear, so it no longer matches the new size until it is computed again.
    EXPECT_EQ(sprite.m_CullRadius, 12);
}

}  // namespace KW_LOCAL
}  // namespace
