// The overlay's menu input (the opening and unlocking gestures, CLOSE and the toggles), the
// audio views its flags call, and the drawing state it leaves behind.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "OverlayFixture.h"
#include "graphics/DebugOverlayMenu.h"
#include "graphics/RenderStateCache.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

// A window position in pixels, as Release takes it.
struct Point {
    int32_t x, y;
};

// The middle of a cell of the 10 x 10 grid over the 640 x 480 game area.
Point Cell(int32_t cx, int32_t cy) { return {cx * 64 + 32, cy * 48 + 24}; }

// Turns the overlay's own gesture into clicks, so the tests follow the gesture if its cells
// change. Cell (3, 2), for example, becomes the point (224, 120).
std::vector<Point> Cells(std::span<const GestureCell> gesture) {
    std::vector<Point> points;
    for (const GestureCell& c : gesture) points.push_back(Cell(c.x, c.y));
    return points;
}

// Feeds pointer releases straight to the menu's input handling, without drawing frames in between.
class OverlayMenuTest : public OverlayTest {
protected:
    // Each release handled as the frame end handles it.
    void Releases(const std::vector<Point>& points) {
        // The fixture holds one pending release, so each must be handled before the next is
        // queued; otherwise the later one would overwrite it.
        for (const Point& p : points) {
            Release(p.x, p.y);
            DebugOverlay_HandleInput();
        }
    }
};

TEST_F(OverlayMenuTest, TheOpeningGestureShowsTheMenuAWrongCellRestartsItAndOutsideCellsLeaveIt) {
    const std::vector<Point> opening = Cells(DebugOverlay_OpeningGesture());
    ASSERT_EQ(opening.size(), 7u);
    // Copies the gesture and inserts the extra point before the step with that index, counted from
    // 0: with(3, p) clicks p after three right steps.
    auto with = [&](size_t at, Point extra) {
        std::vector<Point> points = opening;
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), extra);
        return points;
    };
    struct Case {
        const char* what;
        std::vector<Point> points;
        bool shown;
    };
    // The wrong cell (5, 5) is the point (352, 264), inside the grid. The outside points fall off
    // it: x 650 / 64 gives column 10, y 480 / 48 gives row 10, and y -60 is more than one cell
    // above, so it cannot round to row 0.
    const Case cases[] = {
        {"the gesture", opening, true},
        {"all but the last step", std::vector<Point>(opening.begin(), opening.end() - 1), false},
        {"a wrong cell on the way", with(3, Cell(5, 5)), false},
        {"a wrong cell, then the whole gesture", [&] {
             // The last four steps of the broken gesture come before the whole one here, so this
             // also shows that such leftovers do not spoil a fresh start.
             std::vector<Point> p = with(3, Cell(5, 5));
             p.insert(p.end(), opening.begin(), opening.end());
             return p;
         }(),
         true},
        {"past the right edge on the way", with(3, Point{kGameWidth + 10, 100}), true},
        {"past the bottom edge on the way", with(5, Point{100, kGameHeight}), true},
        {"far above on the way", with(2, Point{100, -60}), true},
    };
    for (const Case& c : cases) {
        Flags() = 0;
        // Progress is kept in the global overlay state and would carry over from a case that stops
        // part way, such as the one without its last step.
        g_DebugOverlay.gestureProgress = 0;
        Releases(c.points);
        EXPECT_EQ((Flags() & kOverlayMenuShown) != 0, c.shown) << c.what;
    }
    // Frames without a left release leave the menu alone.
    Flags() = 0;
    // As many polls as the gesture has steps, with no release queued.
    for (int i = 0; i < 7; ++i) DebugOverlay_HandleInput();
    EXPECT_EQ(Flags(), 0);
}

// One sequence of flag changes in which each check builds on the flags the steps before it left.
TEST_F(OverlayMenuTest, CloseLocksTheTogglesUntilTheUnlockingGesture) {
    const std::vector<Point> opening = Cells(DebugOverlay_OpeningGesture());
    const std::vector<Point> unlocking = Cells(DebugOverlay_UnlockingGesture());
    ASSERT_EQ(unlocking.size(), 8u);
    // The points lie on the menu's labels: FPS is printed from (10, 10), AUDIO from (10, 30) and
    // CLOSE from (560, 80), so CLOSE is hit at (590, 88).
    const Point fps{20, 15}, audio{40, 38}, close{kGameWidth - 50, 88};

    Flags() = kOverlayMenuShown | kOverlayUnlocked;
    Releases({fps});
    EXPECT_EQ(Flags() & kOverlayTimings, kOverlayTimings);
    // The second release on FPS turns the timings off again, which leaves audio as the one view
    // switched on.
    Releases({fps, audio});
    EXPECT_EQ(Flags() & (kOverlayTimings | kOverlayAudio), kOverlayAudio);

    // CLOSE hides the menu and takes the lock back, but the audio view stays on.
    Releases({close});
    EXPECT_EQ(Flags() & (kOverlayMenuShown | kOverlayUnlocked), 0);
    Releases(opening);
    ASSERT_EQ(Flags() & kOverlayMenuShown, kOverlayMenuShown);
    // The menu is open but locked, so both releases change nothing: audio is still on and the
    // timings are still off.
    Releases({fps, audio});
    EXPECT_EQ(Flags() & (kOverlayTimings | kOverlayAudio), kOverlayAudio) << "locked";

    Releases(unlocking);
    ASSERT_EQ(Flags() & kOverlayUnlocked, kOverlayUnlocked);
    // Unlocked again, the same two labels swap the flags: audio goes off and the timings come on.
    Releases({audio, fps});
    EXPECT_EQ(Flags() & (kOverlayTimings | kOverlayAudio), kOverlayTimings);
}

// With a room the window position maps to the room's size (or view 0's port).
TEST_F(OverlayMenuTest, ThePointerMapsToTheRoomsSize) {
    // A room half the window's size in both directions, so positions are halved before the labels
    // are tested.
    DebugOverlay_Hooks().roomPortSize = [](int32_t* width, int32_t* height) {
        *width = 320;
        *height = 240;
        return true;
    };
    Flags() = kOverlayMenuShown | kOverlayUnlocked;
    // (20, 15) hits FPS without a room; here it becomes (10, 7), above the label, which starts at
    // row 10.
    Releases({{20, 15}});
    EXPECT_EQ(Flags() & kOverlayTimings, 0) << "(10, 7) in the room";
    // (40, 30) is halved to (20, 15), the point that hits FPS.
    Releases({{40, 30}});
    EXPECT_EQ(Flags() & kOverlayTimings, kOverlayTimings);
}

TEST_F(OverlayMenuTest, TheAudioFlagsCallTheAudioViews) {
    // The hooks are lambdas without captures, so the counters must be static; they are set to 0
    // because statics keep their values if the test is repeated.
    static int s_Audio = 0, s_Sync = 0;
    s_Audio = s_Sync = 0;
    DebugOverlay_Hooks().drawAudio = [] { ++s_Audio; };
    DebugOverlay_Hooks().drawAudioSyncGroups = [] { ++s_Sync; };
    Flags() = kOverlayAudio;
    Frame(0, {}, 100);
    Flags() = kOverlayAudioSyncGroups;
    Frame(0, {}, 100);
    // With no flag set neither view may be called, so both totals must still be 1 after this third
    // frame.
    Flags() = 0;
    Frame(0, {}, 100);
    EXPECT_EQ(s_Audio, 1);
    EXPECT_EQ(s_Sync, 1);
}

// Depth, culling, lighting and fog, the view and the projection are as before; the world is
// the identity.
TEST_F(OverlayMenuTest, TheDrawingStateIsAsBeforeAfterTheOverlayDraws) {
    GfxMatrix view = Matrix_Identity(), projection = Matrix_BuildOrtho(100, 50, 1, 1000);
    // The offsets make the view differ from the identity, so a view that was reset instead of
    // restored would show.
    view.m[3][0] = 12.5f;
    view.m[3][1] = -3.0f;
    GfxMatrix keptProjection{};
    Flags() = kOverlayTimings | kOverlayMenuShown | kOverlayUnlocked;
    // The states are set inside the frame, before End_Frame, so they are what the overlay finds
    // when it draws.
    Frame(0, {{10, 0xFF0000FFu}}, 16667, [&] {
        RenderStateCache::SetRenderState(RS_ZENABLE, 1);
        RenderStateCache::SetRenderState(RS_CULLMODE, 2);
        RenderStateCache::SetRenderState(RS_LIGHTING, 1);
        RenderStateCache::SetRenderState(RS_FOGENABLE, 1);
        GR_D3D_SetMatrix(MK_VIEW, view);
        GR_D3D_SetMatrix(MK_PROJECTION, projection);
        // Read back instead of reusing the matrix passed in, so the comparison is with what the
        // device layer held before the overlay drew.
        keptProjection = GR_D3D_GetMatrix(MK_PROJECTION);
        // Leaves a world transform behind, so that finding the identity afterwards is a real
        // change.
        GR_Transform_SetRotationZ(30.0f);
    });
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ZENABLE), 1u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_CULLMODE), 2u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_LIGHTING), 1u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_FOGENABLE), 1u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ALPHABLENDENABLE), 1u);
    const GfxMatrix identity = Matrix_Identity();
    const GfxMatrix afterView = GR_D3D_GetMatrix(MK_VIEW), afterProjection = GR_D3D_GetMatrix(MK_PROJECTION),
                    afterWorld = GR_D3D_GetMatrix(MK_WORLD);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(afterView.m[r][c], view.m[r][c]) << r << c;
            EXPECT_EQ(afterProjection.m[r][c], keptProjection.m[r][c]) << r << c;
            EXPECT_EQ(afterWorld.m[r][c], identity.m[r][c]) << r << c;
        }
    }
    EXPECT_FALSE(g_View.scriptOrthographic);
}

}  // namespace KW_LOCAL
}  // namespace
