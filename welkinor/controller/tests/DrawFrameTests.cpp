// The draw event's opening sections (zoom, orbit, camera, projections, the pointer over the
// toolbar and on the dome), its end (the 2-D projection, the pipette's early end, culling on),
// the line an error reports, and the pointer timing of the GUI layer.
#include "welkinor/controller/tests/EditorRun.h"

#include <cmath>

#include "game/GlobalVariables.h"
#include "graphics/RenderStateCache.h"
#include "graphics/View.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kStep0 = 101;  // ksc_Object_oController_Step_0
constexpr int32_t kDraw0 = 104;  // ksc_Object_oController_Draw_0
constexpr double kDegrees = 3.14159265358979323846 / 180;

class DrawFrameTest : public EditorRun {
protected:
    void StartEditor() {
        ASSERT_TRUE(Start()) << Log();
        MoveTo(512, 384);
        Frame();
    }
    // The field of view of this frame, from a run of the zoom section on the frame's input.
    double ZoomFov() {
        StackTraceEntry trace("test", 1);
        DrawFrame f(Controller(), Controller(), trace);
        const double dist = Var(ctl::cam_dist);
        Section1_Zoom(f);
        SetVar(ctl::cam_dist, dist);
        return app::Num(f.zoom_fov);
    }
    std::array<double, 3> Vector(const CompiledNameRef& x, const CompiledNameRef& y, const CompiledNameRef& z) {
        return {Var(x), Var(y), Var(z)};
    }
    static double Length(const std::array<double, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
};

TEST_F(DrawFrameTest, WheelZoomsTwentyAFrameWithinFourHundred) {
    StartEditor();
    EXPECT_NEAR(ZoomFov(), 63.07, 1e-9);
    EXPECT_NEAR(app::GetGlobal(glb::FOV), 1.227283, 1e-6);
    for (int i = 0; i < 5; ++i) {
        WheelDown();
        Frame();
    }
    EXPECT_EQ(Var(ctl::cam_dist), 150);
    EXPECT_EQ(ZoomFov(), 70);
    // The camera 50 units behind the centre, against the look direction.
    const auto look = Vector(ctl::cam_lx, ctl::cam_ly, ctl::cam_lz);
    const auto from = Vector(ctl::xfrom, ctl::yfrom, ctl::zfrom);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(from[k], -50 * look[k], 1e-9) << k;
    // However far the wheel turns in a frame, the zoom moves 20.
    WheelDown();
    WheelDown();
    WheelDown();
    Frame();
    EXPECT_EQ(Var(ctl::cam_dist), 170);
    WheelUp();
    WheelDown();
    Frame();
    EXPECT_EQ(Var(ctl::cam_dist), 170) << "both ways in one frame cancel";
    for (int i = 0; i < 20; ++i) {
        WheelDown();
        Frame();
    }
    EXPECT_EQ(Var(ctl::cam_dist), 400);
    for (int i = 0; i < 45; ++i) {
        WheelUp();
        Frame();
    }
    EXPECT_EQ(Var(ctl::cam_dist), -400);
    EXPECT_NEAR(ZoomFov(), 0.7, 1e-12);
}

TEST_F(DrawFrameTest, MiddleDragOrbitsTheCamera) {
    StartEditor();
    const double fov = ZoomFov();
    // The press frame moves nothing.
    MoveTo(400, 300);
    Frame();
    ButtonDown(3);
    MoveTo(450, 320);
    Frame();
    EXPECT_EQ(Var(ctl::cam_yaw), 0);
    EXPECT_EQ(Var(ctl::cam_pitch), 0);
    EXPECT_EQ(Var(ctl::mouse_xprevious), 450);
    MoveTo(550, 320);
    Frame();
    EXPECT_NEAR(Var(ctl::cam_yaw), 100 * fov / 720, 1e-9);
    EXPECT_EQ(Var(ctl::cam_pitch), 0);
    // With the left or the right button held as well nothing turns.
    for (int32_t also : {1, 2}) {
        const double yaw = Var(ctl::cam_yaw);
        ButtonDown(also);
        MoveTo(650, 320);
        Frame();
        MoveTo(700, 320);
        Frame();
        EXPECT_EQ(Var(ctl::cam_yaw), yaw) << also;
        ButtonUp(also);
        MoveTo(550, 320);
        Frame();
    }
    // Upwards the pitch grows; it stops at 90, looking along z, up in the x-y plane.
    MoveTo(550, 0);
    Frame();
    EXPECT_NEAR(Var(ctl::cam_pitch), 320 * fov / 720, 1e-9);
    for (int i = 0; i < 2; ++i) {
        ButtonUp(3);
        MoveTo(550, 700);
        Frame();
        ButtonDown(3);
        Frame();
        MoveTo(550, 0);
        Frame();
    }
    EXPECT_EQ(Var(ctl::cam_pitch), 90);
    EXPECT_NEAR(Var(ctl::cam_lz), -1, 1e-6);
    StackTraceEntry trace("test", 1);
    DrawFrame f(Controller(), Controller(), trace);
    Section3_Camera(f);
    EXPECT_NEAR(app::Num(f.up_z), 0, 1e-6);
    EXPECT_NEAR(std::hypot(app::Num(f.up_x), app::Num(f.up_y)), 1, 1e-6);
    ButtonUp(3);
    Frame();
}

// Beyond cam_dist 100 the orbit speeds up: zoom_fov / 180 × (1 - (400 - cam_dist) / 400).
TEST_F(DrawFrameTest, OrbitSpeedsUpWhenZoomedOut) {
    StartEditor();
    SetVar(ctl::cam_dist, 300);
    MoveTo(400, 300);
    ButtonDown(3);
    Frame();
    MoveTo(410, 300);
    Frame();
    EXPECT_NEAR(Var(ctl::cam_yaw), 10 * (70.0 / 180) * 0.75, 1e-9);
}

TEST_F(DrawFrameTest, CameraVectorsFollowYawAndPitch) {
    StartEditor();
    const double angles[][2] = {{0, 0}, {30, 0}, {-135, 20}, {400, -60}, {90, 89}};
    for (const auto& [yaw, pitch] : angles) {
        SCOPED_TRACE(std::to_string(yaw) + ", " + std::to_string(pitch));
        SetVar(ctl::cam_yaw, yaw);
        SetVar(ctl::cam_pitch, pitch);
        StackTraceEntry trace("test", 1);
        DrawFrame f(Controller(), Controller(), trace);
        Section1_Zoom(f);
        Section3_Camera(f);
        const double y = yaw * kDegrees, p = pitch * kDegrees;
        EXPECT_NEAR(Var(ctl::cam_lx), std::cos(y) * std::cos(p), 1e-6);
        EXPECT_NEAR(Var(ctl::cam_ly), -std::sin(y) * std::cos(p), 1e-6);
        EXPECT_NEAR(Var(ctl::cam_lz), -std::sin(p), 1e-6);
        EXPECT_NEAR(app::Num(f.up_x), std::cos(y) * std::sin(p), 1e-6);
        EXPECT_NEAR(app::Num(f.up_y), -std::sin(y) * std::sin(p), 1e-6);
        EXPECT_NEAR(app::Num(f.up_z), std::cos(p), 1e-6);
        EXPECT_NEAR(app::Num(f.right_x), -std::sin(y), 1e-6);
        EXPECT_NEAR(app::Num(f.right_y), -std::cos(y), 1e-6);
        EXPECT_NEAR(app::Num(f.right_z), 0, 1e-6);
        // Inside the dome the camera stands at the centre and looks one unit ahead.
        EXPECT_EQ(Var(ctl::xfrom), 0);
        EXPECT_NEAR(Var(ctl::xto), Var(ctl::cam_lx), 1e-12);
        EXPECT_EQ(app::Num(f.cam_offset), 0);
    }
}

TEST_F(DrawFrameTest, PointerMeetsTheDomeWhenTheCameraIsInside) {
    StartEditor();
    for (const double dist : {50.0, -400.0, 150.0, 200.0}) {
        SetVar(ctl::cam_dist, dist);
        SetVar(ctl::cam_yaw, dist / 3);
        SetVar(ctl::cam_pitch, 20);
        for (int32_t y = 0; y <= 768; y += 192) {
            for (int32_t x = 0; x <= 1024; x += 256) {
                MoveTo(x, y);
                Frame();
                const auto point = Vector(ctl::mouse_x3d, ctl::mouse_y3d, ctl::mouse_z3d);
                EXPECT_NEAR(Length(point), 100, 1e-4) << dist << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(DrawFrameTest, PointerBesideTheDomeMissesIt) {
    StartEditor();
    SetVar(ctl::cam_dist, 300);
    MoveTo(0, 0);
    Frame(2);
    EXPECT_EQ(Vector(ctl::mouse_x3d, ctl::mouse_y3d, ctl::mouse_z3d), (std::array<double, 3>{0, 0, 0}));
    // The first frame with a hit: the grab's start point takes the ray from the camera.
    SetVar(ctl::move_start_mouse_x, 7);
    MoveTo(512, 384);
    Frame();
    const auto point = Vector(ctl::mouse_x3d, ctl::mouse_y3d, ctl::mouse_z3d);
    const auto from = Vector(ctl::xfrom, ctl::yfrom, ctl::zfrom);
    const auto start = Vector(ctl::move_start_mouse_x, ctl::move_start_mouse_y, ctl::move_start_mouse_z);
    EXPECT_NEAR(Length(point), 100, 1e-4);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(start[k], point[k] - from[k], 1e-9) << k;
    EXPECT_EQ(Vector(ctl::mouse_x3d_previous, ctl::mouse_y3d_previous, ctl::mouse_z3d_previous),
              (std::array<double, 3>{0, 0, 0}));
    // Later hits leave it alone.
    SetVar(ctl::move_start_mouse_x, 7);
    MoveTo(500, 380);
    Frame();
    EXPECT_EQ(Var(ctl::move_start_mouse_x), 7);
    EXPECT_EQ(Vector(ctl::mouse_x3d_previous, ctl::mouse_y3d_previous, ctl::mouse_z3d_previous), point);
}

// oButPaint's box runs from (974, 198) to (1010, 234).
TEST_F(DrawFrameTest, ToolbarFlagChangesOnlyFiveFramesAfterTheLeftButton) {
    StartEditor();
    MoveTo(990, 215);
    Frame();
    EXPECT_EQ(Var(ctl::mouse_over_tools), 1);
    // A press on the widget dragged onto the dome keeps the flag.
    ButtonDown(1);
    Frame();
    MoveTo(500, 400);
    Frame(10);
    EXPECT_EQ(Var(ctl::mouse_over_tools), 1);
    ButtonUp(1);
    for (int frame = 1; frame <= 5; ++frame) {
        Frame();
        EXPECT_EQ(Var(ctl::mouse_over_tools), 1) << frame;
        EXPECT_EQ(Var(ctl::timesinceclick), frame);
    }
    Frame();
    EXPECT_EQ(Var(ctl::mouse_over_tools), 0);
    // A stroke begun on the dome keeps it 0 over the widgets.
    ButtonDown(1);
    Frame();
    MoveTo(990, 215);
    Frame(10);
    EXPECT_EQ(Var(ctl::mouse_over_tools), 0);
    ButtonUp(1);
    Frame(5);
    EXPECT_EQ(Var(ctl::mouse_over_tools), 0);
    Frame();
    EXPECT_EQ(Var(ctl::mouse_over_tools), 1);
}

TEST_F(DrawFrameTest, FrameEndsWithCullingOnAndTheViewInPixels) {
    std::vector<uint32_t> culling;
    GfxMatrix viewProjection{};
    AfterControllerEvent([&](int32_t entry) {
        if (entry == kStep0) GR_SetCulling(false);
        if (entry != kDraw0) return;
        culling.push_back(RenderStateCache::GetRenderState(RS_CULLMODE));
        viewProjection = GfxMatrix_Multiply(GR_D3D_GetMatrix(MK_VIEW), GR_D3D_GetMatrix(MK_PROJECTION));
    });
    StartEditor();
    // The view as update_gui leaves it after the window grew to 1280 x 960.
    RoomFields room;
    ASSERT_TRUE(Room_CurrentFields(&room));
    *room.views[0].wview = 1280;
    *room.views[0].hview = 960;
    const auto clip = [&](float x, float y) {
        const Vec3 p = Matrix_TransformPoint(viewProjection, {x, y, 0});
        return std::array<float, 2>{p.x, p.y};
    };
    for (const char* mode : {"paint", "pipette", "Pipette"}) {
        SCOPED_TRACE(mode);
        SetText(ctl::edit_mode, mode);
        culling.clear();
        Frame();
        ASSERT_EQ(culling.size(), 1u);
        // In "pipette" the frame ends early and culling stays as it was (off here).
        EXPECT_EQ(culling[0], std::string(mode) == "pipette" ? 0u : 2u);
        const auto topLeft = clip(0, 0), bottomRight = clip(1280, 960);
        EXPECT_NEAR(topLeft[0], -1, 2.0 / 1280);
        EXPECT_NEAR(topLeft[1], 1, 2.0 / 960);
        EXPECT_NEAR(bottomRight[0], 1, 2.0 / 1280);
        EXPECT_NEAR(bottomRight[1], -1, 2.0 / 960);
    }
    EXPECT_EQ(DomeProjection_ViewWView(), 1280);
    EXPECT_EQ(DomeProjection_ViewHView(), 960);
}

TEST_F(DrawFrameTest, ErrorInTheZoomReportsTheEventAndItsLine) {
    StartEditor();
    SetText(ctl::cam_dist, "far");
    Frame();
    ASSERT_TRUE(m_Exited);
    const std::string log = Log();
    EXPECT_NE(log.find("unable to add a number to string"), std::string::npos) << log;
    EXPECT_NE(log.find("called from - ksc_Object_oController_Draw_0 (line 3)"), std::string::npos) << log;
}

TEST_F(DrawFrameTest, PreviousPointerIsLastFramesDuringTheDrawEvent) {
    std::vector<std::array<double, 2>> seen;
    AfterControllerEvent([&](int32_t entry) {
        if (entry == kDraw0) seen.push_back({Var(ctl::mouse_xprevious), Var(ctl::mouse_yprevious)});
    });
    StartEditor();
    const std::array<int32_t, 2> path[] = {{100, 100}, {100, 100}, {100, 100}, {140, 100}, {140, 90}, {140, 90}};
    std::vector<double> still;
    std::array<double, 2> last{512, 384};
    for (const auto& p : path) {
        seen.clear();
        MoveTo(p[0], p[1]);
        Frame();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], last);
        last = {static_cast<double>(p[0]), static_cast<double>(p[1])};
        EXPECT_EQ(Var(ctl::mouse_xprevious), p[0]);
        EXPECT_EQ(Var(ctl::mouse_yprevious), p[1]);
        still.push_back(Var(ctl::mouse_still));
    }
    EXPECT_EQ(still, (std::vector<double>{0, 1, 2, 0, 0, 1}));
}

}  // namespace KW_LOCAL
}  // namespace
