// Sprites and backgrounds drawn through the built-ins and the typed entries: which frame a
// negative sub-image stands for, draw_self from the instance's variables, and the errors for
// missing resources and unsupported kinds.
#include <gtest/gtest.h>

#include "GraphicsBuiltinFixture.h"
#include "core/Instance.h"
#include "graphics/RoomDraw.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/Sprite.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/PngEncode.h"

namespace {
namespace KW_LOCAL {

// Draws plain-coloured frames and reads back single pixels, so a colour tells which frame was
// chosen and the pixels on either side of an edge tell its size and place. The set-up makes one
// five-frame sprite for each test, and instances are locals handed to the calls as self. Refused
// draws are judged by the collected error list and by a screen left black. Pixel colours hold red
// in the high colour byte, while the colours passed to the built-ins hold it in the low one.
constexpr uint32_t kMagenta = 0xFFFF00FFu;

class SpriteBuiltinsTest : public GraphicsBuiltinTest {
protected:
    // The base set-up must run first, because making a sprite needs the started device. The order
    // of the colours fixes the frame numbers the tests rely on: 0 is red and 4 is magenta.
    void SetUp() override {
        GraphicsBuiltinTest::SetUp();
        // Five 4 × 4 frames: red, green, blue, yellow, magenta.
        m_Sprite = MakeSprite({kRed, kGreen, kBlue, kYellow, kMagenta});
    }
    int32_t m_Sprite = -1;
};

// A global, because the hook is a plain function whose parameters do not include the instance.
CInstance* g_DrawnInstance = nullptr;
// Stands in for the skeleton drawer and draws nothing. It has to copy g_pRoomDrawInstance during
// the call, since that pointer is null again once draw_self has returned.
void RecordSkeleton(const CSprite*, int32_t, float, float, float, float, float, uint32_t, float) {
    g_DrawnInstance = g_pRoomDrawInstance;
}

// The two roundings differ only for negative fractions. An image index of -1.2 rounds down to -2,
// which wraps to frame 3, yellow; truncated it is -1, which wraps to frame 4, magenta.
TEST_F(SpriteBuiltinsTest, ANegativeSubImageTakesTheInstancesImageIndexRoundedDown) {
    CInstance self(0, 0, 100001, 0, false);
    const struct {
        float imageIndex;
        uint32_t builtin;  // draw_sprite and draw_sprite_ext: rounded down
        uint32_t direct;   // Sprite_DrawExt_Direct: truncated toward zero
    } cases[] = {
        {3.7f, kYellow, kYellow},
        {-0.5f, kMagenta, kRed},  // frame -1 wraps to the last frame
        {2.999f, kBlue, kBlue},
        {-1.2f, kYellow, kMagenta},
        {7.0f, kBlue, kBlue},     // wraps: 7 of 5 frames is frame 2
    };
    for (const auto& c : cases) {
        self.m_ImageIndex = c.imageIndex;
        ClearScreen();
        // The three copies are 4 pixels wide and start at x = 2, 12 and 22, so they do not overlap
        // and one screen serves all three reads below.
        Call("draw_sprite", {m_Sprite, -1, 2, 2}, &self);
        Call("draw_sprite_ext", {m_Sprite, -1, 12, 2, 1, 1, 0, 0xFFFFFF, 1}, &self);
        Sprite_DrawExt_Direct(&self, m_Sprite, -1, 22, 2, 1, 1, 0, 0xFFFFFF, 1);
        EXPECT_EQ(Pixel(3, 3), c.builtin) << c.imageIndex;
        EXPECT_EQ(Pixel(13, 3), c.builtin) << c.imageIndex;
        EXPECT_EQ(Pixel(23, 3), c.direct) << c.imageIndex;
    }
    // A sub-image of 0 or more is the frame itself; draw_sprite_pos passes -1 on as it is.
    self.m_ImageIndex = 1;
    ClearScreen();
    Call("draw_sprite", {m_Sprite, 2, 2, 2}, &self);
    // The four corners go round the square from the top left. With an image index of 1, a replaced
    // -1 would show green; magenta shows that -1 itself wrapped to the last frame.
    Call("draw_sprite_pos", {m_Sprite, -1, 30, 30, 38, 30, 38, 38, 30, 38, 1}, &self);
    EXPECT_EQ(Pixel(3, 3), kBlue);
    EXPECT_EQ(Pixel(34, 34), kMagenta);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SpriteBuiltinsTest, DrawSelfUsesTheInstancesVariables) {
    CInstance self(20, 10, 100001, 0, false);
    self.m_SpriteIndex = m_Sprite;
    self.m_ImageIndex = 1.2f;
    self.m_ImageXScale = 2.0f;
    self.m_ImageYScale = 3.0f;
    Call("draw_self", {}, &self);
    // Image index 1.2 picks frame 1. Scaled by 2 and 3, the 4 × 4 frame is 8 × 12 and covers x 20
    // to 27 and y 10 to 21, so 28 and 22 are the first pixels outside.
    EXPECT_EQ(Pixel(20, 10), kGreen);
    EXPECT_EQ(Pixel(27, 21), kGreen);
    EXPECT_EQ(Pixel(28, 10), kBlack);
    EXPECT_EQ(Pixel(20, 22), kBlack);
    ClearScreen();
    self.m_ImageXScale = self.m_ImageYScale = 1.0f;
    self.m_ImageBlend = 0x0000FF;  // red tint of a yellow frame
    self.m_ImageIndex = 3.9f;
    Instance_DrawSelf_Direct(&self);
    // Index 3.9 picks the yellow frame, and multiplying red plus green by a red blend leaves only
    // red.
    EXPECT_EQ(Pixel(21, 11), kRed);
    EXPECT_TRUE(Errors().empty());

    // A sprite index that names nothing: one report per call.
    self.m_SpriteIndex = -1;
    // The built-in and the direct entry each add their own report to the same list, which was
    // empty up to here.
    Call("draw_self", {}, &self);
    Instance_DrawSelf_Direct(&self);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Trying to draw non-existing sprite.",
                                                  "Trying to draw non-existing sprite."}));
}

TEST_F(SpriteBuiltinsTest, SkeletonSpritesDrawnBySelfSeeTheInstanceBeingDrawn) {
    // The hooks are global, so the whole set is saved here and put back at the end; otherwise
    // later tests would draw skeletons through the recorder.
    const SpriteSpecialHooks saved = g_SpriteSpecialHooks;
    g_SpriteSpecialHooks.drawSkeleton = RecordSkeleton;
    CInstance self(20, 10, 100001, 0, false);
    self.m_SpriteIndex = MakeSpecialSprite(SPRITE_KIND_SKELETAL);
    g_DrawnInstance = nullptr;
    Call("draw_self", {}, &self);
    EXPECT_EQ(g_DrawnInstance, &self);
    // The instance is visible only while the sprite is drawn, and the pointer is cleared
    // afterwards.
    EXPECT_EQ(g_pRoomDrawInstance, nullptr);
    g_SpriteSpecialHooks = saved;
}

TEST_F(SpriteBuiltinsTest, PartsStretchesAndTiles) {
    // Takes the 2 × 2 part at (1, 1) of frame 1 and puts its corner at (30, 30), so it ends at
    // pixel 31.
    Call("draw_sprite_part", {m_Sprite, 1, 1, 1, 2, 2, 30, 30});
    EXPECT_EQ(Pixel(30, 30), kGreen);
    EXPECT_EQ(Pixel(31, 31), kGreen);
    EXPECT_EQ(Pixel(32, 32), kBlack);
    ClearScreen();
    // The size is given in pixels, not as a scale: 20 × 8 from (10, 10) ends at (29, 17).
    Call("draw_sprite_stretched", {m_Sprite, 2, 10, 10, 20, 8});
    EXPECT_EQ(Pixel(10, 10), kBlue);
    EXPECT_EQ(Pixel(29, 17), kBlue);
    EXPECT_EQ(Pixel(30, 17), kBlack);
    ClearScreen();
    Call("draw_sprite_general", {m_Sprite, 4, 0, 0, 4, 4, 5, 5, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1});
    EXPECT_EQ(Pixel(6, 6), kMagenta);
    ClearScreen();
    // Tiling also runs left and up from the given point: the tile before x = 1 starts at -3 and
    // covers pixel 0.
    Call("draw_sprite_tiled", {m_Sprite, 0, 1, 1});
    EXPECT_EQ(Pixel(0, 0), kRed);
    EXPECT_EQ(Pixel(63, 47), kRed);
    ClearScreen();
    // The draw alpha stays 0 from here on, so this step comes last.
    Call("draw_set_alpha", {0});
    Call("draw_sprite", {m_Sprite, 0, 2, 2});  // the plain forms draw with the draw alpha
    EXPECT_EQ(Pixel(3, 3), kBlack);
}

TEST_F(SpriteBuiltinsTest, MissingSpritesAndUnsupportedKinds) {
    const int32_t vector = MakeSpecialSprite(SPRITE_KIND_VECTOR);
    const int32_t skeleton = MakeSpecialSprite(SPRITE_KIND_SKELETAL);
    const struct {
        const char* name;
        double sprite;
        const char* error;
    } cases[] = {
        {"draw_sprite", 99, "Trying to draw non-existing sprite."},
        {"draw_sprite_ext", -1, "Trying to draw non-existing sprite."},
        {"draw_sprite_tiled_ext", 99, "Trying to draw non-existing sprite."},
        {"draw_sprite_pos", 99, "Trying to draw non-existing sprite."},
        {"draw_sprite_part", double(vector), "draw_sprite_part: not supported for vector sprites"},
        {"draw_sprite_part", double(skeleton), "draw_sprite_part: not supported for skeleton based sprites"},
        {"draw_sprite_part_ext", double(vector), "draw_sprite_part_ext: not supported for vector sprites"},
        {"draw_sprite_general", double(skeleton), "draw_sprite_general: not supported for skeleton based sprites"},
        {"draw_sprite_pos", double(vector), "draw_sprite_pos: not supported for vector sprites"},
        {"draw_background", 99, "Trying to draw non-existing background."},
        {"draw_background_tiled_ext", -1, "Trying to draw non-existing background."},
    };
    for (const auto& c : cases) {
        ClearErrors();
        // One long argument list serves each row, as the shorter built-ins ignore what they do not
        // need. The list is cleared before each call, so exactly one error must come from it.
        const ScriptValue r = Call(c.name, {c.sprite, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        EXPECT_EQ(Errors(), std::vector<std::string>{c.error}) << c.name;
        EXPECT_TRUE(r.LeftAsGiven()) << c.name;
    }
    // The screen is not cleared between the rows, so this one check covers them all.
    EXPECT_TRUE(Lit().empty());
}

TEST_F(SpriteBuiltinsTest, BackgroundsOfTheDataFileDraw) {
    std::vector<uint8_t> png;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 8 * 8; ++i) rgba.insert(rgba.end(), {0, 255, 0, 255});
    ASSERT_TRUE(kwdata::EncodePngRGBA(8, 8, rgba, png));
    kwdata::DataFileWriter w;
    w.AddTexturePage(kwdata::TexturePage{0, png});
    // The entry spans the whole 8 × 8 page. It is the first one added, which is why the background
    // refers to entry 0.
    w.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0});
    kwdata::Background background;
    background.name = "bg_green";
    background.pageEntry = 0;
    w.AddBackground(background);
    LoadDataFile(w);

    Call("draw_background", {0, 4, 4});
    EXPECT_EQ(Pixel(4, 4), kGreen);
    EXPECT_EQ(Pixel(11, 11), kGreen);
    EXPECT_EQ(Pixel(12, 12), kBlack);
    ClearScreen();
    Call("draw_background_ext", {0, 4, 4, 2, 1, 0, 0x000000, 1});
    EXPECT_EQ(Pixel(19, 5), kBlack);
    // Stretched to 16 × 4 from (30, 30), the image ends at (45, 33), so row 34 stays black.
    Call("draw_background_stretched_ext", {0, 30, 30, 16, 4, 0xFFFFFF, 1});
    EXPECT_EQ(Pixel(45, 33), kGreen);
    EXPECT_EQ(Pixel(45, 34), kBlack);
    ClearScreen();
    // The 3 × 3 part lands on x 40 to 42 and y 10 to 12.
    Call("draw_background_part", {0, 2, 2, 3, 3, 40, 10});
    EXPECT_EQ(Pixel(42, 12), kGreen);
    EXPECT_EQ(Pixel(43, 13), kBlack);
    ClearScreen();
    Call("draw_background_tiled", {0, 0, 0});
    // Tiles of 8 × 8 fit the 64 × 48 screen exactly, 8 across and 6 down, so the last pixel
    // belongs to the last tile.
    EXPECT_EQ(Pixel(63, 47), kGreen);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
