// The running room drawn through the game's side of the room drawing: the room's colour,
// its views' ports and the window size taken from them.
#include <gtest/gtest.h>

#include "SurfaceFixture.h"
#include "graphics/RoomDraw.h"
#include "graphics/RoomDrawGame.h"
#include "sprites/Bitmap32.h"

namespace {
namespace KW_LOCAL {

class RoomDrawGameTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        RoomDraw_Reset();
        RoomDraw_InstallServices();
        RoomDrawGame_InstallServices();
    }
    void TearDown() override {
        RoomDraw_Reset();
        SurfaceTest::TearDown();
    }
};

TEST_F(RoomDrawGameTest, AnEmptyRoomShowsItsColour) {
    CGameRoom room;
    room.m_Width = kWidth;
    room.m_Height = kHeight;
    room.m_Colour = 0x00FF00;
    room.m_ShowColour = true;
    RoomDrawGame_DrawRoom(&room);
    EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), 0xFF00FF00u);
    EXPECT_TRUE(SurfaceErrors().empty());
}

TEST_F(RoomDrawGameTest, TheRoomsViewsAreDrawnIntoTheirPorts) {
    // View 0 fills the left half of the ports' box; view 1 the right half, but it draws into
    // a surface of its own, so the window's right half is never drawn into.
    const int32_t own = Surface_Create(8, 8, -1);
    ASSERT_GE(own, 0);
    CGameRoom room;
    room.m_Width = kWidth;
    room.m_Height = kHeight;
    room.m_Colour = 0x0000FF;
    room.m_ViewsEnabled = true;
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(room.m_pViews[i], nullptr);
        *room.m_pViews[i] = RoomView{};
        room.m_pViews[i]->visible = true;
        room.m_pViews[i]->viewWidth = kWidth;
        room.m_pViews[i]->viewHeight = kHeight;
        room.m_pViews[i]->portX = i * kWidth / 2;
        room.m_pViews[i]->portWidth = kWidth / 2;
        room.m_pViews[i]->portHeight = kHeight;
    }
    room.m_pViews[1]->surface = own;
    g_RoomDraw.surfaceWanted = false;
    GR_D3D_Clear(0xFF000000u, 1.0f, 1);
    RoomDrawGame_DrawRoom(&room);
    EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(kWidth / 2 - 1, kHeight - 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(kWidth / 2, 0), 0xFF000000u);
    EXPECT_EQ(SurfacePixels(own)[0], 0xFFFF0000u);
    EXPECT_TRUE(SurfaceErrors().empty());
}

TEST_F(RoomDrawGameTest, TheWindowIsSizedFromTheVisibleViews) {
    CGameRoom room;
    room.m_ViewsEnabled = true;
    *room.m_pViews[0] = RoomView{};
    room.m_pViews[0]->visible = true;
    room.m_pViews[0]->portX = 4;
    room.m_pViews[0]->portWidth = 40;
    room.m_pViews[0]->portHeight = 30;
    RoomDrawGame_SizeWindowFromViews(&room);
    int32_t w = 0, h = 0;
    GR_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 44);
    EXPECT_EQ(h, 30);
}

TEST_F(RoomDrawGameTest, TheCursorSpriteFollowsTheMouseWithTheStepCounterAsItsFrame) {
    // Two frames, red then green, 2 x 2 with the origin at (1, 1).
    auto* sprite = new CSprite();
    sprite->m_Width = sprite->m_Height = 2;
    sprite->m_XOrigin = sprite->m_YOrigin = 1;
    sprite->m_FrameCount = 2;
    for (uint32_t colour : {0x0000FFu, 0x00FF00u}) sprite->m_Bitmaps.push_back(new CBitmap32(2, 2, 0xFF000000u | colour));
    sprite->ComputeCullRadius();
    const int32_t index = Sprite_Add(sprite, "spr_cursor");
    sprite->CreateTextures();
    sprite->BuildTexturePageEntries();

    CGameRoom room;
    room.m_Width = kWidth;
    room.m_Height = kHeight;
    room.m_Colour = 0;
    room.m_ShowColour = true;
    g_InputFrame.deviceX[0] = 10;
    g_InputFrame.deviceY[0] = 12;
    g_StepCounter = 3;
    g_RunState.cursorSprite = index;
    RoomDrawGame_DrawRoom(&room);
    EXPECT_EQ(Pixel(9, 11), 0xFF00FF00u);
    EXPECT_EQ(Pixel(10, 12), 0xFF00FF00u);
    EXPECT_EQ(Pixel(8, 11), 0xFF000000u);
    EXPECT_EQ(Pixel(11, 13), 0xFF000000u);

    // Without a cursor sprite only the room is drawn.
    g_RunState.cursorSprite = -1;
    RoomDrawGame_DrawRoom(&room);
    EXPECT_EQ(Pixel(10, 12), 0xFF000000u);
    EXPECT_TRUE(SurfaceErrors().empty());

    g_StepCounter = 0;
    g_InputFrame = FrameInput{};
    Sprite_Shutdown();
}

}  // namespace KW_LOCAL
}  // namespace
