// One frame of a room: the application surface drawn into the window, the views drawn into
// their ports, the events in their order, clears and the unbalanced surface stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SurfaceFixture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Primitives2D.h"
#include "graphics/RoomDraw.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

// A tiny game: its room draws one white rectangle at a room position, and every event it
// is asked to run is recorded (the instances "have" the events listed in `handled`).
struct TestGame {
    std::vector<int32_t> events;
    std::vector<int32_t> handled;
    float rectLeft = 0, rectTop = 0, rectRight = 0, rectBottom = 0;
    bool drawRect = false;
    int32_t leaveTargetOn = -1;   // a surface the draw-end event sets and never resets
    std::vector<RoomDrawRect> contentRects;
};

bool RunEvent(void* context, int32_t type, int32_t subtype, void (*beforeFirst)(void*), void* beforeContext) {
    auto* game = static_cast<TestGame*>(context);
    EXPECT_EQ(type, kEventDraw);
    game->events.push_back(subtype);
    bool has = false;
    for (int32_t s : game->handled) has = has || s == subtype;
    if (!has) return false;
    if (beforeFirst != nullptr) beforeFirst(beforeContext);
    if (subtype == kDrawEnd && game->leaveTargetOn >= 0) Surface_SetTarget(0, game->leaveTargetOn);
    return true;
}

void DrawContent(void* context, const RoomDrawRect& rect) {
    auto* game = static_cast<TestGame*>(context);
    game->contentRects.push_back(rect);
    if (!game->drawRect) return;
    GR_SetColour(0xFFFFFFu);
    GR_SetAlpha(1.0);
    GR_Draw_Rectangle(game->rectLeft, game->rectTop, game->rectRight, game->rectBottom, false);
}

class RoomDrawFrame : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        RoomDraw_Reset();
        RoomDraw_InstallServices();
        GR_Draw_Init();
        m_Scene.context = &m_Game;
        m_Scene.runEvent = RunEvent;
        m_Scene.drawContent = DrawContent;
        m_Scene.colour = 0x000000;  // black room
    }
    void TearDown() override {
        RoomDraw_Reset();
        SurfaceTest::TearDown();
    }
    // (x, y) pairs of the back buffer's pixels that are white.
    std::vector<std::pair<int32_t, int32_t>> WhitePixels() {
        std::vector<std::pair<int32_t, int32_t>> white;
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                if (pixels[static_cast<size_t>(y * kWidth + x)] == 0xFFFFFFFFu) white.emplace_back(x, y);
            }
        }
        return white;
    }
    // Every pixel inside [x1, x2) x [y1, y2) is white, and no other.
    void ExpectWhiteBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        const auto white = WhitePixels();
        EXPECT_EQ(white.size(), static_cast<size_t>((x2 - x1) * (y2 - y1)));
        for (const auto& [x, y] : white) {
            EXPECT_TRUE(x >= x1 && x < x2 && y >= y1 && y < y2) << x << "," << y;
        }
    }

    TestGame m_Game;
    RoomDrawScene m_Scene;
};

std::vector<uint32_t> Pattern(int32_t w, int32_t h) {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Some pixels translucent: a blended copy would change them.
            const uint32_t alpha = (x + y) % 3 == 0 ? 0x40u : 0xFFu;
            pixels.push_back((alpha << 24) | (static_cast<uint32_t>(x * 4) << 16) |
                             (static_cast<uint32_t>(y * 5) << 8) | static_cast<uint32_t>((x * y) & 0xFF));
        }
    }
    return pixels;
}

TEST_F(RoomDrawFrame, TheApplicationSurfaceIsCopiedOneToOneBitExact) {
    const int32_t id = Surface_Create(kWidth, kHeight, -1);
    ASSERT_GE(id, 0);
    const std::vector<uint32_t> pattern = Pattern(kWidth, kHeight);
    FillSurface(id, pattern);
    GR_D3D_Clear(0xFF102030u, 1.0f, 1);
    GR_DrawApplicationSurface(id, 0, 0, kWidth, kHeight, false);
    EXPECT_EQ(ReadBackBuffer(), pattern);
}

TEST_F(RoomDrawFrame, AnAbsentSurfaceDrawsNothing) {
    GR_D3D_Clear(0xFF102030u, 1.0f, 1);
    GR_DrawApplicationSurface(4242, 0, 0, kWidth, kHeight, false);
    EXPECT_EQ(Pixel(10, 10), 0xFF302010u);
}

TEST(RoomDrawAspect, KeepsTheSurfaceShapeCentred) {
    struct Case {
        int32_t sw, sh, w, h;
        bool keep;
        RoomDrawRect expect;
    };
    const Case cases[] = {
        {640, 480, 1280, 720, true, {160, 0, 1120, 720}},    // wider window: bars left and right
        {640, 480, 640, 960, true, {0, 240, 640, 720}},      // taller window: bars above and below
        {640, 480, 1280, 960, true, {0, 0, 1280, 960}},      // same shape
        {640, 480, 1280, 720, false, {0, 0, 1280, 720}},     // stretched
        {0, 480, 1280, 720, true, {0, 0, 1280, 720}},        // a surface of no width is not divided by
        {640, 0, 1280, 720, true, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        const RoomDrawRect r = GR_ApplicationSurfaceRect(c.sw, c.sh, c.w, c.h, c.keep);
        EXPECT_EQ(r.left, c.expect.left) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.expect.top) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
        EXPECT_EQ(r.right, c.expect.right) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom, c.expect.bottom) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
    }
}

TEST_F(RoomDrawFrame, ARoomWithoutViewsDrawsAtRoomSizeThroughTheApplicationSurface) {
    m_Scene.width = kWidth;
    m_Scene.height = kHeight;
    m_Game.drawRect = true;
    m_Game.rectLeft = 10, m_Game.rectTop = 5, m_Game.rectRight = 19, m_Game.rectBottom = 14;
    m_Scene.colour = 0x0000FF;  // a red room
    DrawRoom(m_Scene);
    EXPECT_GE(g_ApplicationSurface, 0);
    EXPECT_TRUE(Surface_Exists(g_ApplicationSurface));
    EXPECT_EQ(g_ApplicationSurfaceWidth, kWidth);
    EXPECT_EQ(g_ApplicationSurfaceHeight, kHeight);
    ExpectWhiteBox(10, 5, 20, 15);
    EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), 0xFFFF0000u);
    ASSERT_EQ(m_Game.contentRects.size(), 1u);
    EXPECT_EQ(m_Game.contentRects[0].right, kWidth);
    EXPECT_EQ(m_Game.contentRects[0].bottom, kHeight);
    EXPECT_TRUE(SurfaceErrors().empty());

    // The next frame keeps the same surface.
    const int32_t id = g_ApplicationSurface;
    DrawRoom(m_Scene);
    EXPECT_EQ(g_ApplicationSurface, id);
}

TEST_F(RoomDrawFrame, ARoomWithoutTheApplicationSurfaceDrawsStraightToTheWindow) {
    g_RoomDraw.surfaceWanted = false;
    m_Scene.width = kWidth;
    m_Scene.height = kHeight;
    m_Game.drawRect = true;
    m_Game.rectLeft = 2, m_Game.rectTop = 3, m_Game.rectRight = 5, m_Game.rectBottom = 7;
    DrawRoom(m_Scene);
    EXPECT_EQ(g_ApplicationSurface, kNoApplicationSurface);
    EXPECT_EQ(Surface_Count(), 0);
    ExpectWhiteBox(2, 3, 6, 8);
}

TEST_F(RoomDrawFrame, ViewZeroIsDrawnScaledIntoItsPort) {
    // A 128 x 96 room; view 0 shows (32, 16, 32 x 24) in a port of the whole 64 x 48 window:
    // twice the size. A rectangle at room (40, 20)-(47, 27) lands at (16, 8)-(32, 24).
    m_Scene.width = 128;
    m_Scene.height = 96;
    m_Scene.viewsEnabled = true;
    m_Scene.views[0] = {true, 32, 16, 32, 24, 0, 0, kWidth, kHeight, 0, -1};
    m_Game.drawRect = true;
    m_Game.rectLeft = 40, m_Game.rectTop = 20, m_Game.rectRight = 47, m_Game.rectBottom = 27;
    DrawRoom(m_Scene);
    ExpectWhiteBox(16, 8, 32, 24);
    EXPECT_EQ(g_RoomDraw.viewCurrent, 0);
}

TEST_F(RoomDrawFrame, PortsAreScaledToTheApplicationSurface) {
    // Two views whose ports span 32 x 24 on a 64 x 48 surface: each port is doubled. View 1
    // shows the room's top-left corner in the right half of the window.
    m_Scene.width = 128;
    m_Scene.height = 96;
    m_Scene.viewsEnabled = true;
    m_Scene.views[0] = {true, 100, 80, 16, 24, 0, 0, 16, 24, 0, -1};    // shows nothing of the rectangle
    m_Scene.views[1] = {true, 0, 0, 16, 24, 16, 0, 16, 24, 0, -1};
    m_Game.drawRect = true;
    m_Game.rectLeft = 2, m_Game.rectTop = 4, m_Game.rectRight = 5, m_Game.rectBottom = 9;
    DrawRoom(m_Scene);
    // Room (2, 4)-(6, 10) at scale 2 from x 32: (36, 8)-(44, 20).
    ExpectWhiteBox(36, 8, 44, 20);
    EXPECT_EQ(m_Game.contentRects.size(), 2u);
}

TEST_F(RoomDrawFrame, AViewWithAnAbsentSurfaceIsDrawnIntoItsPort) {
    m_Scene.width = 64;
    m_Scene.height = 48;
    m_Scene.viewsEnabled = true;
    m_Scene.views[0] = {true, 0, 0, 64, 48, 0, 0, 64, 48, 0, 999};
    m_Game.drawRect = true;
    m_Game.rectLeft = 1, m_Game.rectTop = 1, m_Game.rectRight = 2, m_Game.rectBottom = 2;
    DrawRoom(m_Scene);
    ExpectWhiteBox(1, 1, 3, 3);
}

TEST_F(RoomDrawFrame, AViewWithItsOwnSurfaceDrawsIntoIt) {
    const int32_t target = Surface_Create(16, 16, -1);
    ASSERT_GE(target, 0);
    m_Scene.width = 64;
    m_Scene.height = 48;
    m_Scene.viewsEnabled = true;
    m_Scene.views[0] = {true, 0, 0, 16, 16, 0, 0, 64, 48, 0, target};
    m_Game.drawRect = true;
    m_Game.rectLeft = 1, m_Game.rectTop = 1, m_Game.rectRight = 2, m_Game.rectBottom = 2;
    DrawRoom(m_Scene);
    EXPECT_TRUE(WhitePixels().empty());
    const std::vector<uint32_t> pixels = SurfacePixels(target);
    EXPECT_EQ(pixels[1 * 16 + 1], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[2 * 16 + 2], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[3 * 16 + 3], 0xFF000000u);
    EXPECT_EQ(g_RoomDraw.viewTexture, -1);
    EXPECT_TRUE(SurfaceErrors().empty());
}

TEST_F(RoomDrawFrame, EventsRunInFrameOrder) {
    m_Scene.viewsEnabled = true;
    m_Scene.views[0] = {true, 0, 0, 64, 48, 0, 0, 64, 48, 0, -1};
    m_Scene.views[2] = {true, 0, 0, 64, 48, 0, 0, 64, 48, 0, -1};
    DrawRoom(m_Scene);
    const std::vector<int32_t> expect = {kDrawPre,  kDrawBegin,    kDrawEnd, kDrawBegin, kDrawEnd,
                                         kDrawPost, kDrawGUIBegin, kDrawGUI, kDrawGUIEnd};
    EXPECT_EQ(m_Game.events, expect);
    EXPECT_FALSE(g_RoomDraw.inGUI);
}

TEST_F(RoomDrawFrame, AClearNoPreDrawTookIsDoneBeforePostDraw) {
    // Clear display on, nobody has a pre-draw event: the window colour clear happens later,
    // so a post-draw event that draws sees it, and the application surface covers the rest.
    m_Scene.clearDisplay = true;
    m_Scene.windowColour = 0xFF0000FFu;  // red, opaque
    m_Scene.showColour = false;
    g_RoomDraw.surfaceDrawEnabled = false;
    GR_D3D_Clear(0xFF00FF00u, 1.0f, 1);
    DrawRoom(m_Scene);
    EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);

    // With a pre-draw event the clear comes before it.
    m_Game.handled = {kDrawPre};
    m_Scene.windowColour = 0xFFFF0000u;  // blue, opaque
    DrawRoom(m_Scene);
    EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu);
}

TEST_F(RoomDrawFrame, AnUnbalancedSurfaceStackSkipsTheWindowAndGUI) {
    const int32_t other = Surface_Create(8, 8, -1);
    m_Game.handled = {kDrawEnd};
    m_Game.leaveTargetOn = other;
    GR_D3D_Clear(0xFF00FF00u, 1.0f, 1);
    DrawRoom(m_Scene);
    ASSERT_FALSE(SurfaceErrors().empty());
    EXPECT_EQ(SurfaceErrors().back(), "Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
    EXPECT_TRUE(g_RoomDraw.lastFrameUnbalanced);
    for (int32_t e : m_Game.events) EXPECT_NE(e, kDrawGUI);
}

// The clear of the window colour that no pre-draw event took still goes to the window when a
// draw event forgot to reset its target: the room drawn into the application surface stays.
TEST_F(RoomDrawFrame, AForgottenResetKeepsTheRoomInTheApplicationSurface) {
    const int32_t other = Surface_Create(8, 8, -1);
    m_Scene.width = kWidth;
    m_Scene.height = kHeight;
    m_Scene.clearDisplay = true;
    m_Scene.windowColour = 0xFF0000FFu;
    m_Game.handled = {kDrawEnd};
    m_Game.leaveTargetOn = other;
    m_Game.drawRect = true;
    m_Game.rectLeft = 1, m_Game.rectTop = 1, m_Game.rectRight = 4, m_Game.rectBottom = 4;
    DrawRoom(m_Scene);
    ASSERT_TRUE(g_RoomDraw.lastFrameUnbalanced);
    const std::vector<uint32_t> pixels = SurfacePixels(g_ApplicationSurface);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[static_cast<size_t>(2 * g_ApplicationSurfaceWidth + 2)], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[static_cast<size_t>(6 * g_ApplicationSurfaceWidth + 6)], 0xFF000000u);
}

TEST_F(RoomDrawFrame, APendingResizeChangesTheSurface) {
    DrawRoom(m_Scene);
    g_RoomDraw.pendingResize = true;
    g_RoomDraw.pendingWidth = 32;
    g_RoomDraw.pendingHeight = 16;
    DrawRoom(m_Scene);
    EXPECT_FALSE(g_RoomDraw.pendingResize);
    EXPECT_EQ(Surface_GetWidth(g_ApplicationSurface), 32);
    EXPECT_EQ(g_ApplicationSurfaceWidth, 32);
    EXPECT_EQ(g_ApplicationSurfaceHeight, 16);
}

}  // namespace KW_LOCAL
}  // namespace
