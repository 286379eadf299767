// Lights: the light table, the device lights, and what lighting does to pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "D3DFixture.h"
#include "DeviceSpy.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Lights.h"

namespace {
namespace KW_LOCAL {

class LightsTest : public D3DTest {
protected:
    void SetUp() override {
        D3DTest::SetUp();
        // Created after the base set-up, which starts the graphics, because the spy picks up the
        // device that is current at this moment.
        m_Spy = new DeviceSpy();
    }
    void TearDown() override {
        // Removed before the base tear-down, so that the graphics are shut down through the real
        // device and not through a dangling pointer.
        delete m_Spy;
        D3DTest::TearDown();
    }
    // 3-D mode with lighting on and an ambient colour of 0.
    void StartLighting() {
        // The ambient colour of 0 matters: it starts as white, which would light the triangle even
        // with no light enabled.
        Start3D();
        Call("d3d_set_lighting", {1});
        Call("d3d_light_define_ambient", {0});
    }
    // A white triangle facing the camera (normal (0, 0, -1)).
    void LitTriangle() {
        Call("d3d_primitive_begin", {PR_TRIANGLELIST});
        // The arguments are position, normal, colour and alpha. The three corners cover pixel (10,
        // 10), where the tests look, because 10 + 10 is well below the slanted edge at x + y = 44.
        for (auto [x, y] : {std::pair{4, 4}, {40, 4}, {4, 40}}) Call("d3d_vertex_normal_colour", {x, y, 0, 0, 0, -1, kWhite, 1});
        Call("d3d_primitive_end");
    }
    // Compares as many floats as the list holds, so the array must be at least that long. The
    // index has already moved on when the message is built, hence i - 1.
    static void ExpectFour(const float* actual, std::initializer_list<float> expected, const char* what) {
        int i = 0;
        for (float e : expected) EXPECT_FLOAT_EQ(actual[i++], e) << what << " " << i - 1;
    }
    DeviceSpy* m_Spy = nullptr;
};

TEST_F(LightsTest, IndexesOutsideZeroToSevenAreRefused) {
    const char* message = "Light index out of range - must be between 0 and 7 (inclusive)";
    // The first index past the end, a negative one, and one too large for a 32-bit integer, which
    // must not wrap round to a valid light.
    for (double index : {8.0, -1.0, 1e12}) {
        EXPECT_EQ(CallReal("d3d_light_define_direction", {index, 0, 0, 1, kRed}), -1.0);
        EXPECT_EQ(CallReal("d3d_light_define_point", {index, 0, 0, 0, 10, kRed}), -1.0);
        EXPECT_EQ(CallReal("d3d_light_enable", {index, 1}), -1.0);
        // One non-fatal report for each of the three calls above.
        EXPECT_EQ(Errors(), (std::vector<Reported>(3, {message, false}))) << index;
    }
    for (bool set : m_Spy->lightSet) EXPECT_FALSE(set);
    // 7.9 is light 7.
    Call("d3d_light_define_direction", {7.9, 0, 0, 1, kRed});
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(m_Spy->lightSet[7]);
    EXPECT_FLOAT_EQ(g_LightTable.colour[7][0], 1.0f);
}

TEST_F(LightsTest, ADirectionalLightIsNormalisedNegatedInTheTableAndAsGivenOnTheDevice) {
    // Defined as a point light first, so that the zero position below proves the redefinition
    // cleared the old row.
    Call("d3d_light_define_point", {0, 1, 2, 3, 50, kBlue});
    Call("d3d_light_define_direction", {0, 0, 0, 2, kRed});
    // (0, 0, 2) is normalised to (0, 0, 1) and then negated: the table points towards the light,
    // while the device light keeps the direction in which it shines.
    ExpectFour(g_LightTable.direction[0], {0, 0, -1, 1}, "direction");
    ExpectFour(g_LightTable.colour[0], {1, 0, 0, 1}, "colour");
    ExpectFour(g_LightTable.positionRange[0], {0, 0, 0, 0}, "position");   // the point light is gone
    const GfxLight& light = m_Spy->lights[0];
    EXPECT_EQ(light.Type, static_cast<uint32_t>(GFX_LIGHT_DIRECTIONAL));
    EXPECT_FLOAT_EQ(light.Direction.z, 1.0f);
    EXPECT_FLOAT_EQ(light.Direction.x, 0.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.g, 0.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.a, 0.0f);
}

TEST_F(LightsTest, APointLightKeepsItsPositionAndRange) {
    Call("d3d_light_define_direction", {3, 1, 0, 0, kRed});
    Call("d3d_light_define_point", {3, 1, 2, 3, 50, kBlue});
    ExpectFour(g_LightTable.positionRange[3], {1, 2, 3, 50}, "position");
    ExpectFour(g_LightTable.direction[3], {0, 0, 0, 0}, "direction");   // the direction is gone
    ExpectFour(g_LightTable.colour[3], {0, 0, 1, 1}, "colour");
    const GfxLight& light = m_Spy->lights[3];
    EXPECT_EQ(light.Type, static_cast<uint32_t>(GFX_LIGHT_POINT));
    EXPECT_FLOAT_EQ(light.Range, 50.0f);
    EXPECT_FLOAT_EQ(light.Attenuation0, 1.0f);
    // The linear attenuation is 1 / range, here 0.02. A range of 0 gives 0 below and not an
    // infinity.
    EXPECT_FLOAT_EQ(light.Attenuation1, 1.0f / 50.0f);
    Call("d3d_light_define_point", {3, 0, 0, 0, 0, kBlue});
    EXPECT_FLOAT_EQ(m_Spy->lights[3].Attenuation1, 0.0f);
}

TEST_F(LightsTest, EnablingAndTheAmbientColourReachTableAndDevice) {
    EXPECT_EQ(g_LightTable.ambient, 0xFFFFFFFFu);
    // A real counts as true from 0.5 upwards, so 0.5 switches the light on and 0.4 switches it
    // off.
    Call("d3d_light_enable", {2, 0.5});
    EXPECT_EQ(g_LightTable.enabled[2], 1.0f);
    EXPECT_TRUE(m_Spy->lightOn[2]);
    Call("d3d_light_enable", {2, 0.4});
    EXPECT_EQ(g_LightTable.enabled[2], 0.0f);
    EXPECT_FALSE(m_Spy->lightOn[2]);

    Call("d3d_light_define_ambient", {static_cast<double>(0x80112233u)});
    EXPECT_EQ(g_LightTable.ambient, 0x80112233u);
    EXPECT_TRUE(m_Spy->materialSet);
    EXPECT_FLOAT_EQ(m_Spy->material.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(m_Spy->material.Power, 1.0f);
    // The table keeps the script colour, with red in the low byte, and the device gets red and
    // blue swapped: 0x112233 becomes 0x332211. The top byte, 0x80, is carried over unchanged.
    EXPECT_EQ(g_pGfxDevice->GetRenderState(GFX_RS_AMBIENT), 0x80332211u);
    // Anything but a real is ignored.
    Call("d3d_light_define_ambient", {"255"});
    EXPECT_EQ(g_LightTable.ambient, 0x80112233u);
}

TEST_F(LightsTest, ALightFacingTheTriangleLightsItWhite) {
    StartLighting();
    Call("d3d_light_define_direction", {0, 0, 0, 1, kWhite});
    Call("d3d_light_enable", {0, 1});
    LitTriangle();
    // The light shines along +z and the normal is -z, so the surface faces it squarely and gets
    // the full colour.
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFFFu);
    Call("d3d_light_enable", {0, 0});
    LitTriangle();
    EXPECT_EQ(Pixel(10, 10), 0xFF000000u);
    // A red light lights it red.
    Call("d3d_light_define_direction", {0, 0, 0, 1, kRed});
    Call("d3d_light_enable", {0, 1});
    LitTriangle();
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
}

// Normalising (0, 0, 0) would divide by zero, and a NaN in the table or on the device could spread
// into the lit colours.
TEST_F(LightsTest, ALightWithoutADirectionAddsNothingAndLeavesNoNaN) {
    StartLighting();
    Call("d3d_light_define_direction", {1, 0, 0, 0, kWhite});
    Call("d3d_light_enable", {1, 1});
    for (const float* row : {g_LightTable.direction[1], g_LightTable.colour[1], g_LightTable.positionRange[1]}) {
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(row[i]));
    }
    const GfxLight& light = m_Spy->lights[1];
    for (float v : {light.Direction.x, light.Direction.y, light.Direction.z, light.Diffuse.r, light.Diffuse.g}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    // The device still receives a unit vector, so the black pixel below has to come from the
    // light's colour and not from a zero direction.
    EXPECT_FLOAT_EQ(std::hypot(light.Direction.x, light.Direction.y, light.Direction.z), 1.0f);
    LitTriangle();
    EXPECT_EQ(Pixel(10, 10), 0xFF000000u);
}

}  // namespace KW_LOCAL
}  // namespace
