// The dome projection: the camera basis, projection onto view 0 and back, and ray against
// sphere, with a 1024 × 768 view.
#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

namespace {
namespace KW_LOCAL {

double g_W = 1024, g_H = 768;
double ReadW(int32_t) { return g_W; }
double ReadH(int32_t) { return g_H; }

using app::GetGlobal;

class DomeProjection : public SkyModelGame {
protected:
    void SetUp() override {
        SkyModelGame::SetUp();
        g_W = 1024;
        g_H = 768;
        DomeProjection_SetViewReaders(ReadW, ReadH);
    }
    void TearDown() override {
        DomeProjection_SetViewReaders(nullptr, nullptr);
        SkyModelGame::TearDown();
    }
    void SetProjection(double fx, double fy, double fz, double tx, double ty, double tz, double ux, double uy, double uz,
                       double angle) {
        Run(ksc_Script_convert_3d_set_projection, {fx, fy, fz, tx, ty, tz, ux, uy, uz, angle});
    }
    void To2D(double x, double y, double z) { Run(ksc_Script_convert_3d, {x, y, z}); }
    void To3D(double sx, double sy) { Run(ksc_Script_convert_2d, {sx, sy}); }
};

TEST_F(DomeProjection, BasisAndScale) {
    SetProjection(0, 0, 0, 10, 0, 0, 0, 0, 1, 90);
    EXPECT_EQ(GetGlobal(glb::Fx), 1);
    EXPECT_EQ(GetGlobal(glb::Fy), 0);
    EXPECT_EQ(GetGlobal(glb::Fz), 0);
    // forward × up = (1, 0, 0) × (0, 0, 1) = (0, −1, 0); forward × side = (0, 0, −1).
    EXPECT_EQ(GetGlobal(glb::Ry), -1);
    EXPECT_EQ(GetGlobal(glb::Uz), -1);
    EXPECT_EQ(GetGlobal(glb::FOV2), 90);
    EXPECT_EQ(GetGlobal(glb::FOV), 2);
    // The unnormalised forward × side stays in the result globals.
    EXPECT_EQ(GetGlobal(glb::return_z), -1);
}

TEST_F(DomeProjection, PointsAlongTheBasisLandWhereExpected) {
    SetProjection(0, 0, 0, 10, 0, 0, 0, 0, 1, 90);
    const double d = 8;
    To2D(d, 0, 0);
    EXPECT_EQ(GetGlobal(glb::x_2d), 512);
    EXPECT_EQ(GetGlobal(glb::y_2d), 384);
    EXPECT_EQ(GetGlobal(glb::d_2d), d);
    // One unit along the side vector lands H / (2d) pixels left of the centre ...
    To2D(d, -1, 0);
    EXPECT_NEAR(GetGlobal(glb::x_2d), 512 - 768 / (2 * d), 1e-9);
    EXPECT_NEAR(GetGlobal(glb::y_2d), 384, 1e-9);
    // ... and one along the "up" basis vector (down the screen) H / (2d) pixels below it.
    To2D(d, 0, -1);
    EXPECT_NEAR(GetGlobal(glb::y_2d), 384 + 768 / (2 * d), 1e-9);
    // Behind the camera: mirrored through the centre, negative depth.
    To2D(-d, -1, 0);
    EXPECT_LT(GetGlobal(glb::d_2d), 0);
    EXPECT_NEAR(GetGlobal(glb::x_2d), 512 + 768 / (2 * d), 1e-9);
    // In the camera plane: the scale becomes 1e-7 and the point lands far away.
    To2D(0, -1, 0);
    EXPECT_GT(std::fabs(GetGlobal(glb::x_2d) - 512), 1e6);
}

TEST_F(DomeProjection, ScreenToDomeInvertsDomeToScreen) {
    SetProjection(3, -2, 5, 40, 30, 20, 0, 0, 1, 70);
    const double points[][3] = {{50, 40, 30}, {60, 0, -10}, {0, 80, 60}, {90, 30, 5}};
    for (const auto& p : points) {
        To2D(p[0], p[1], p[2]);
        ASSERT_GT(GetGlobal(glb::d_2d), 0);
        To3D(GetGlobal(glb::x_2d), GetGlobal(glb::y_2d));
        const double dx = p[0] - 3, dy = p[1] + 2, dz = p[2] - 5;
        const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_NEAR(GetGlobal(glb::x_3d), dx / l, 1e-12);
        EXPECT_NEAR(GetGlobal(glb::y_3d), dy / l, 1e-12);
        EXPECT_NEAR(GetGlobal(glb::z_3d), dz / l, 1e-12);
    }
    To3D(512, 384);
    EXPECT_NEAR(GetGlobal(glb::x_3d), GetGlobal(glb::Fx), 1e-15);
    EXPECT_NEAR(GetGlobal(glb::y_3d), GetGlobal(glb::Fy), 1e-15);
    EXPECT_NEAR(GetGlobal(glb::z_3d), GetGlobal(glb::Fz), 1e-15);
}

TEST_F(DomeProjection, DegenerateCamerasMapToTheCentre) {
    struct Case {
        double to[3], up[3];
        const char* what;
    };
    const Case cases[] = {
        {{1, 2, 3}, {0, 0, 1}, "look-at point equal to the camera"},
        {{1, 2, 10}, {0, 0, 1}, "up parallel to the viewing direction"},
    };
    for (const Case& c : cases) {
        SetProjection(1, 2, 3, c.to[0], c.to[1], c.to[2], c.up[0], c.up[1], c.up[2], 60);
        EXPECT_EQ(GetGlobal(glb::Rx), 0) << c.what;
        EXPECT_EQ(GetGlobal(glb::Ry), 0) << c.what;
        EXPECT_EQ(GetGlobal(glb::Rz), 0) << c.what;
        EXPECT_EQ(GetGlobal(glb::Ux), 0) << c.what;
        To2D(40, -7, 9);
        EXPECT_EQ(GetGlobal(glb::x_2d), 512) << c.what;
        EXPECT_EQ(GetGlobal(glb::y_2d), 384) << c.what;
    }
}

TEST_F(DomeProjection, RaySphere) {
    // From inside: the exit point, and the outward unit normal there.
    double t = RunReal(ksc_Script_ray_sphere, {0, 0, 0, 0, 0, 1, 5000, 0, 0, 0, 100});
    EXPECT_EQ(t, 100);
    EXPECT_EQ(GetGlobal(glb::return_x), 0);
    EXPECT_EQ(GetGlobal(glb::return_z), 1);
    t = RunReal(ksc_Script_ray_sphere, {10, 0, 0, 1, 0, 0, 5000, 0, 0, 0, 100});
    EXPECT_EQ(t, 90);
    EXPECT_EQ(GetGlobal(glb::return_x), 1);
    // From outside, pointing away, its line crossing the sphere: t is negative.
    t = RunReal(ksc_Script_ray_sphere, {200, 0, 0, 1, 0, 0, 5000, 0, 0, 0, 100});
    EXPECT_EQ(t, -100);
    // A miss and a graze answer the miss value and the reversed direction.
    for (double offset : {150.0, 100.0}) {
        t = RunReal(ksc_Script_ray_sphere, {-500, offset, 0, 1, 0, 0, 5000, 0, 0, 0, 100});
        EXPECT_EQ(t, 5000) << offset;
        EXPECT_EQ(GetGlobal(glb::return_x), -1) << offset;
    }
}

TEST_F(DomeProjection, MouseRayFindsTheDomePointUnderIt) {
    // What the draw event does: screen to direction, then the ray from the camera.
    SetProjection(0, 0, 0, 0, 100, 0, 0, 0, 1, 90);
    To3D(300, 200);
    const double dx = GetGlobal(glb::x_3d), dy = GetGlobal(glb::y_3d), dz = GetGlobal(glb::z_3d);
    const double t = RunReal(ksc_Script_ray_sphere, {0, 0, 0, dx, dy, dz, 5000, 0, 0, 0, 100});
    ASSERT_NE(t, 5000);
    To2D(dx * t, dy * t, dz * t);
    EXPECT_NEAR(GetGlobal(glb::x_2d), 300, 1e-9);
    EXPECT_NEAR(GetGlobal(glb::y_2d), 200, 1e-9);
    EXPECT_NEAR(std::sqrt(dx * t * dx * t + dy * t * dy * t + dz * t * dz * t), 100, 1e-9);
}

}  // namespace KW_LOCAL
}  // namespace
