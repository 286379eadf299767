// Views following an instance, the ports' scale and the window size taken from the views.
#include <gtest/gtest.h>

#include "graphics/RoomDraw.h"
#include "graphics/Surface.h"

namespace {
namespace KW_LOCAL {

// Checks how a view moves after an instance, how the ports' scale follows from the surface size,
// and how large a window the visible views ask for. The follow and window-size tests are tables: a
// row carries its input and expected result, and its name goes into the failure message. The scale
// tests build a scene, call View_UpdateAll and read the answer from the global g_RoomDraw, so
// their fixture resets that state around a test and sets the surface size for as long as the test
// runs.
struct FollowCase {
    const char* name;
    ViewFollow view;
    float x, y;
    int32_t roomWidth, roomHeight;
    float expectX, expectY;
};

TEST(RoomDrawViewFollow, MovesTheViewByBordersClampsAndSpeeds) {
    // A view is x, y, width, height, the two borders and the two speeds, with -1 for no speed
    // limit. In the first row 1000.5 counts as 1000 and the view lands at 1000 - 320 = 680; in the
    // second the right clamp gives 640 - 800 = -160. Below the border, 300.7 counts as 300, so y
    // becomes 300 + 32 - 200 = 132.
    const FollowCase cases[] = {
        // 2 x 512 >= 640: the instance stays centred.
        {"wide border centres", {0, 0, 640, 480, 512, 32, -1, -1}, 1000.5f, 100.0f, 4000, 4000, 680.0f, 0.0f},
        // A view wider than the room: the right clamp comes after the left one and wins.
        {"view wider than room", {0, 0, 800, 480, 32, 32, -1, -1}, 300.0f, 100.0f, 640, 480, -160.0f, 0.0f},
        // A jump of 100 with hspeed 4 moves the view by 4 only.
        {"speed limits the move", {100, 0, 200, 200, 32, 32, 4, -1}, 400.0f, 50.0f, 4000, 4000, 104.0f, 0.0f},
        {"speed limits a move left", {100, 0, 200, 200, 32, 32, 4, -1}, 20.0f, 50.0f, 4000, 4000, 96.0f, 0.0f},
        // Inside the borders nothing moves.
        {"inside borders", {100, 100, 200, 200, 32, 32, -1, -1}, 200.0f, 200.0f, 4000, 4000, 100.0f, 100.0f},
        // Past the bottom border: the view ends vborder below the instance.
        {"below border", {0, 0, 200, 200, 32, 32, -1, -1}, 50.0f, 300.7f, 4000, 4000, 0.0f, 132.0f},
        {"left clamp", {50, 0, 200, 200, 32, 32, -1, -1}, 10.0f, 50.0f, 4000, 4000, 0.0f, 0.0f},
    };
    for (const FollowCase& c : cases) {
        // View_Follow moves the view it is given, and the table is const, so the case works on a
        // copy.
        ViewFollow v = c.view;
        View_Follow(v, c.x, c.y, c.roomWidth, c.roomHeight);
        EXPECT_FLOAT_EQ(v.x, c.expectX) << c.name;
        EXPECT_FLOAT_EQ(v.y, c.expectY) << c.name;
    }
}

class RoomDrawPortScale : public ::testing::Test {
protected:
    void SetUp() override {
        RoomDraw_Reset();
        // The surface size is global and outlives the test, so it is kept here for TearDown to put
        // back.
        m_Width = g_ApplicationSurfaceWidth;
        m_Height = g_ApplicationSurfaceHeight;
        g_ApplicationSurfaceWidth = 640;
        g_ApplicationSurfaceHeight = 480;
    }
    void TearDown() override {
        g_ApplicationSurfaceWidth = m_Width;
        g_ApplicationSurfaceHeight = m_Height;
        RoomDraw_Reset();
    }
    int32_t m_Width = 0, m_Height = 0;
};

TEST_F(RoomDrawPortScale, IsTheSurfaceOverThePortsBox) {
    RoomDrawScene scene;
    scene.viewsEnabled = true;
    // The two visible ports span a box from 0,0 to 320,240, so the scale is 640 / 320 = 2 across
    // and 480 / 240 = 2 down. Either port alone would give 4.
    scene.views[0] = {true, 0, 0, 100, 100, 0, 0, 160, 120, 0, -1};
    scene.views[3] = {true, 0, 0, 100, 100, 160, 120, 160, 120, 0, -1};
    scene.views[5] = {false, 0, 0, 100, 100, 0, 0, 5000, 5000, 0, -1};  // invisible: not counted
    View_UpdateAll(scene);
    EXPECT_FLOAT_EQ(g_RoomDraw.portScaleX, 2.0f);
    EXPECT_FLOAT_EQ(g_RoomDraw.portScaleY, 2.0f);
}

TEST_F(RoomDrawPortScale, AnEmptyPortsBoxKeepsScaleOne) {
    RoomDrawScene scene;
    scene.viewsEnabled = true;
    // The port is visible but has no width or height: there is nothing to divide the surface by,
    // so the scale has to stay 1.
    scene.views[0] = {true, 0, 0, 100, 100, 10, 10, 0, 0, 0, -1};
    View_UpdateAll(scene);
    EXPECT_FLOAT_EQ(g_RoomDraw.portScaleX, 1.0f);
    EXPECT_FLOAT_EQ(g_RoomDraw.portScaleY, 1.0f);

    RoomDrawScene none;
    none.viewsEnabled = true;  // no visible view at all
    View_UpdateAll(none);
    EXPECT_FLOAT_EQ(g_RoomDraw.portScaleX, 1.0f);
    EXPECT_FLOAT_EQ(g_RoomDraw.portScaleY, 1.0f);
}

TEST_F(RoomDrawPortScale, TheViewUpdaterRunsFirst) {
    RoomDrawScene scene;
    scene.viewsEnabled = true;
    // Until this callback runs the scene has no visible view and the scale would be 1; the
    // expected 640 / 320 = 2 needs the port it sets.
    scene.updateViews = [](void*, RoomDrawScene& s) { s.views[0] = {true, 0, 0, 10, 10, 0, 0, 320, 240, 0, -1}; };
    View_UpdateAll(scene);
    EXPECT_FLOAT_EQ(g_RoomDraw.portScaleX, 2.0f);
}

TEST(RoomDrawWindowSize, ComesFromTheVisiblePortsOrTheRoom) {
    struct Case {
        const char* name;
        bool views;
        RoomDrawView v0, v1;
        int32_t desktopW, desktopH;
        int32_t expectW, expectH;
    };
    const RoomDrawView off{};
    // Width and height are found separately: 10 + 100 = 110 beats 60 across, while 90 beats 20 +
    // 50 = 70 down, so the two may come from different views.
    const Case cases[] = {
        {"no views: the room", false, off, off, 4000, 4000, 300, 200},
        {"largest port edge", true, {true, 0, 0, 1, 1, 10, 20, 100, 50, 0, -1}, {true, 0, 0, 1, 1, 0, 0, 60, 90, 0, -1},
         4000, 4000, 110, 90},
        {"at least 8", true, {true, 0, 0, 1, 1, 0, 0, 2, 3, 0, -1}, off, 4000, 4000, 8, 8},
        {"capped at the desktop", true, {true, 0, 0, 1, 1, 0, 0, 3000, 2000, 0, -1}, off, 1920, 1080, 1920, 1080},
        {"invisible views ignored", true, {false, 0, 0, 1, 1, 0, 0, 900, 900, 0, -1}, off, 4000, 4000, 8, 8},
    };
    for (const Case& c : cases) {
        RoomDrawScene scene;
        scene.width = 300;
        scene.height = 200;
        scene.viewsEnabled = c.views;
        scene.views[0] = c.v0;
        scene.views[1] = c.v1;
        int32_t w = 0, h = 0;
        RoomDraw_WindowSizeFromViews(scene, c.desktopW, c.desktopH, &w, &h);
        EXPECT_EQ(w, c.expectW) << c.name;
        EXPECT_EQ(h, c.expectH) << c.name;
    }
}

}  // namespace KW_LOCAL
}  // namespace
