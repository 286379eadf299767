// Drawing through shaders: a pass-through shader lights the pixels the fixed function lights,
// the reserved uniforms receive the matrices, lights and ambient colour, and the drawn texture
// goes to the stage of kw_BaseTexture.
#include <gtest/gtest.h>

#include "ShaderFixture.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

// Draws through shaders into a small frame and checks the pixels read back, mostly against the
// fixed function's result or a colour worked out from the inputs. The usual path is to load
// shaders, change state through script functions called by name, apply with shader_set, add
// vertices to the batch and read pixels. Order matters throughout: light and ambient values reach
// a shader when it is applied, while the matrices keep following the world afterwards. The stage
// that receives the drawn texture is shared state in g_DrawState, and applying or resetting a
// shader changes it.
constexpr uint32_t kBlack = 0xFF000000u;

// 4 x 4 texels of four colours (one per row).
std::vector<uint32_t> Rows() {
    std::vector<uint32_t> p;
    // Four equal texels per colour make one row, so a pixel's colour tells which texture row it
    // came from; the last row is yellow.
    for (uint32_t c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u}) p.insert(p.end(), 4, c);
    return p;
}

class ShaderDrawTest : public ShaderTest {
protected:
    // The quad is two triangles, so the corners at 0,0 and 1,1 appear twice and six vertices of 24
    // bytes are asked for. The texture coordinates run from 0 to 1, which stretches the whole
    // texture over the quad whatever its size.
    void TexturedQuad(int32_t texture, float x, float y, float size, uint32_t colour) {
        auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, Texture_GetRecord(texture), 24, 6));
        // A failed ASSERT leaves only this helper, not the test that called it; it keeps the
        // writes below away from a null pointer.
        ASSERT_NE(v, nullptr);
        v[0] = {x, y, 0, colour, 0, 0};
        v[1] = {x + size, y, 0, colour, 1, 0};
        v[2] = {x + size, y + size, 0, colour, 1, 1};
        v[3] = {x + size, y + size, 0, colour, 1, 1};
        v[4] = {x, y + size, 0, colour, 0, 1};
        v[5] = {x, y, 0, colour, 0, 0};
    }

    // Untextured drawing: a triangle, lines and points.
    void Shapes() {
        BatchTriangle(3.0f, 2.0f, 17.5f, 9.0f, 6.0f, 20.25f, 0xFF40C080u);
        // A line list takes its vertices in pairs, so these four make two separate lines: a
        // slanted red one and an upright green one.
        auto* lines = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_LINELIST, nullptr, 16, 4));
        lines[0] = {2.0f, 30.0f, 0, 0xFFFF0000u};
        lines[1] = {30.0f, 37.0f, 0, 0xFFFF0000u};
        lines[2] = {40.0f, 2.0f, 0, 0xFF00FF00u};
        lines[3] = {40.0f, 20.0f, 0, 0xFF00FF00u};
        auto* points = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_POINTLIST, nullptr, 16, 3));
        points[0] = {50.0f, 5.0f, 0, 0xFFFFFFFFu};
        points[1] = {51.5f, 7.5f, 0, 0xFFFFFFFFu};
        points[2] = {63.0f, 47.0f, 0, 0xFFFFFFFFu};
        // The batch is sent here, while the state the caller chose is still in force; the caller
        // changes the shader right after.
        GraphicsFlush();
    }
    // Textured drawing: a texture 1:1, scaled four times, and tinted.
    void Textured(int32_t texture) {
        TexturedQuad(texture, 20, 24, 4, 0xFFFFFFFFu);
        TexturedQuad(texture, 30, 24, 16, 0xFFFFFFFFu);
        TexturedQuad(texture, 48, 30, 8, 0xFF808080u);
        GraphicsFlush();
    }
};

TEST_F(ShaderDrawTest, PassThroughShadersLightThePixelsOfNoShader) {
    ASSERT_TRUE(Load({Glsl("colour", kPassVertex, kColourFragment), Glsl("textured", kPassVertex, kTexturedFragment)}));
    const int32_t texture = MakeTexture(4, 4, Rows());
    Shapes();
    Textured(texture);
    // The reference has to be read before BeginFrame starts the second frame.
    const std::vector<uint32_t> fixed = ReadBackBuffer();
    // Two empty frames would also be equal, so these two pixels first prove that the fixed
    // function drew something. The index is row times width plus column: the second one is row 27,
    // column 21, which is the fourth row of the quad that starts at 20,24.
    ASSERT_EQ(fixed[8 * kWidth + 6], 0xFF40C080u);     // inside the triangle
    ASSERT_EQ(fixed[27 * kWidth + 21], 0xFFFFFF00u);   // the texture's last row, 1:1

    BeginFrame(kBlack);
    Call("shader_set", {0});
    // Without this check the second frame could match simply because no shader was in use.
    ASSERT_EQ(g_pGfxDevice->GetProgram(), Shader_Get(0)->program);
    Shapes();
    Call("shader_set", {1});
    Textured(texture);
    Call("shader_reset");
    // A script error would otherwise show only as differing pixels, so the calls are checked
    // before the comparison.
    EXPECT_TRUE(Errors().empty());
    const std::vector<uint32_t> shaded = ReadBackBuffer();
    for (size_t i = 0; i < fixed.size(); ++i) {
        EXPECT_EQ(shaded[i], fixed[i]) << "pixel " << i % kWidth << "," << i / kWidth;
    }
}

TEST_F(ShaderDrawTest, TheMatricesFollowTheWorldWhileAShaderStaysApplied) {
    ASSERT_TRUE(Load({Glsl("colour", kPassVertex, kColourFragment)}));
    Call("d3d_transform_set_translation", {9, 4, 0});
    BatchTriangle(3, 2, 17.5f, 9, 6, 20.25f, 0xFF40C080u);
    const std::vector<uint32_t> fixed = ReadBackBuffer();
    // The point 6,8 lies inside the untranslated triangle; adding 9,4 puts it at 15,12.
    ASSERT_EQ(fixed[12 * kWidth + 15], 0xFF40C080u);   // moved by the translation

    BeginFrame(kBlack);
    // The world goes back to identity before the shader is applied and is translated only
    // afterwards. The frames match only if the later change reaches the shader without another
    // shader_set.
    Call("d3d_transform_set_identity");
    Call("shader_set", {0});
    Call("d3d_transform_set_translation", {9, 4, 0});
    BatchTriangle(3, 2, 17.5f, 9, 6, 20.25f, 0xFF40C080u);
    EXPECT_EQ(ReadBackBuffer(), fixed);
}

// A fragment stage that shows one value, and what the pixel it lights reads.
struct ReservedCase {
    const char* name;
    const char* declarations;
    const char* colour;                  // a vec4 expression
    // A plain function pointer, so the lambdas in the table cannot capture; whatever they need has
    // to come through the test argument.
    void (*setUp)(ShaderTest* test);     // before the shader is applied
    uint32_t expected;                   // 0xAARRGGBB
};

class ReservedUniformTest : public ShaderDrawTest, public testing::WithParamInterface<ReservedCase> {
public:
    // Lets the table's lambdas, which are not members, make script calls on the running test. The
    // downcast holds because setUp is called only from the TEST_P body below, whose object is a
    // ReservedUniformTest.
    static Outcome Do(ShaderTest* t, const char* name, const std::vector<A>& args) {
        return static_cast<ReservedUniformTest*>(t)->Call(name, args);
    }
};

TEST_P(ReservedUniformTest, ReachesTheShaderWhenItIsApplied) {
    const ReservedCase& c = GetParam();
    // The case's declarations go before main and its expression becomes the whole pixel, so the
    // value of a uniform can be read back as a colour.
    const std::string fragment = std::string("precision mediump float;\nvarying vec4 v_vColour;\n") + c.declarations +
                                 "\nvoid main() { gl_FragColor = " + c.colour + "; }\n";
    ASSERT_TRUE(LoadOne(fragment));
    // This must come before shader_set, since a value changed after the shader is applied is not
    // fed to it.
    c.setUp(this);
    Call("shader_set", {0});
    // The three corners are white, but no expression in the table uses the vertex colour; the
    // triangle only has to cover pixel 5,5.
    BatchTriangle(0, 0, 40, 0, 0, 40, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(5, 5), c.expected) << c.name;
    EXPECT_TRUE(Errors().empty());
}

// Expressions bring values into the 0 to 1 range of a pixel. The ambient number 16744512 is
// 0xFF8040 with red in the low byte, so red is 40, green 80 and blue FF; its alpha arrives as 0,
// hence the 1.0 - a. The direction arrives reversed, and negating it gives a positive z, shown as
// blue. The point light at 4, 0, 2 with range 1 divides to 1, 0, 0.5 and 1, which is 0xFFFF0080.
INSTANTIATE_TEST_SUITE_P(
    Feeds, ReservedUniformTest,
    testing::Values(
        ReservedCase{"ambient at start", "uniform vec4 kw_AmbientColour;", "kw_AmbientColour", [](ShaderTest*) {},
                     0xFFFFFFFFu},
        ReservedCase{"ambient bytes", "uniform vec4 kw_AmbientColour;",
                     "vec4(kw_AmbientColour.rgb, 1.0 - kw_AmbientColour.a)",
                     [](ShaderTest* t) { ReservedUniformTest::Do(t, "d3d_light_define_ambient", {16744512.0}); },
                     0xFF4080FFu},
        ReservedCase{"colour times enabled", "uniform vec4 kw_Lights_Colour[8];",
                     "vec4(kw_Lights_Colour[1].rgb + kw_Lights_Colour[2].rgb, 1.0)",
                     [](ShaderTest* t) {
                         // Both lights are defined but only light 1 is switched on. The shader
                         // adds the two colours, so the red result shows that a disabled light
                         // contributes nothing.
                         ReservedUniformTest::Do(t, "d3d_light_define_direction", {1, 0, 0, 1, kRed});
                         ReservedUniformTest::Do(t, "d3d_light_define_direction", {2, 0, 0, 1, kBlue});
                         ReservedUniformTest::Do(t, "d3d_light_enable", {1, 1});
                     },
                     0xFFFF0000u},
        ReservedCase{"direction of a vec3 array", "uniform vec3 kw_Lights_Direction[8];",
                     "vec4(-kw_Lights_Direction[3], 1.0)",
                     [](ShaderTest* t) { ReservedUniformTest::Do(t, "d3d_light_define_direction", {3, 0, 0, 2, kRed}); },
                     0xFF0000FFu},
        ReservedCase{"position and range", "uniform vec4 kw_Lights_PosRange[8];",
                     "kw_Lights_PosRange[4] / vec4(4.0, 4.0, 4.0, 1.0)",
                     [](ShaderTest* t) { ReservedUniformTest::Do(t, "d3d_light_define_point", {4, 4, 0, 2, 1, kRed}); },
                     0xFFFF0080u},
        ReservedCase{"lighting switch", "uniform bool kw_LightingEnabled;",
                     "kw_LightingEnabled ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(1.0, 0.0, 0.0, 1.0)",
                     [](ShaderTest* t) { ReservedUniformTest::Do(t, "d3d_set_lighting", {1}); }, 0xFF00FF00u}),
    [](const testing::TestParamInfo<ReservedCase>& info) {
        // Test names may hold only letters, digits and underscores, so "ambient at start" becomes
        // "ambient_at_start". The names must also stay different from each other after this.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast matters: isalnum is undefined for a negative char.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(ShaderDrawTest, OnlyApplyingFeedsTheLights) {
    ASSERT_TRUE(LoadOne("precision mediump float;\nuniform vec4 kw_AmbientColour;\n"
                        "void main() { gl_FragColor = vec4(kw_AmbientColour.rgb, 1.0); }\n"));
    Call("d3d_light_define_ambient", {kRed});
    Call("shader_set", {0});
    // The shader is already applied, so the new ambient colour is kept for later and the pixel
    // below is still red.
    Call("d3d_light_define_ambient", {kBlue});
    BatchTriangle(0, 0, 40, 0, 0, 40, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
    Call("shader_set", {0});   // the applied shader: nothing is fed again
    BatchTriangle(0, 0, 40, 0, 0, 40, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
    // Taking the shader off makes the next shader_set a real application, and that one feeds the
    // blue set earlier.
    Call("shader_reset");
    Call("shader_set", {0});
    BatchTriangle(0, 0, 40, 0, 0, 40, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu);
}

TEST_F(ShaderDrawTest, TheDrawnTextureGoesToTheStageOfTheBaseTexture) {
    // The second sampler has to contribute to the result, or the compiler may drop it and it would
    // have no stage. At a weight of 0.001 a full channel adds about a quarter of one step in 255,
    // too little to change the pixel.
    const char* twoSamplers = R"(precision mediump float;
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
uniform sampler2D u_Detail;
uniform sampler2D kw_BaseTexture;
void main() { gl_FragColor = texture2D(kw_BaseTexture, v_vTexcoord) + 0.001 * texture2D(u_Detail, v_vTexcoord); }
)";
    const char* noBase = R"(precision mediump float;
varying vec2 v_vTexcoord;
uniform sampler2D u_Only;
void main() { gl_FragColor = texture2D(u_Only, v_vTexcoord); }
)";
    ASSERT_TRUE(Load({Glsl("two", kPassVertex, twoSamplers), Glsl("none", kPassVertex, noBase)}));
    // One texel each, so the colour of a pixel names the texture that was sampled, wherever in the
    // quad it lies.
    const int32_t red = MakeTexture(1, 1, {0xFFFF0000u}), green = MakeTexture(1, 1, {0xFF00FF00u});
    const double base = CallReal("shader_get_sampler_index", {0, "kw_BaseTexture"});
    const double detail = CallReal("shader_get_sampler_index", {0, "u_Detail"});
    ASSERT_GE(base, 0.0);
    ASSERT_GE(detail, 0.0);
    // With both samplers on one stage the pixel could not tell which texture went where.
    EXPECT_NE(base, detail);
    EXPECT_EQ(CallReal("shader_get_sampler_index", {1, "kw_BaseTexture"}), -1.0);

    Call("shader_set", {0});
    EXPECT_EQ(g_DrawState.baseTextureStage, static_cast<int32_t>(base));
    // Green sits on the other stage, so a red pixel proves that the drawn texture went to the base
    // stage and did not replace it there.
    Call("texture_set_stage", {detail, green});
    TexturedQuad(red, 0, 0, 8, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);

    // Without kw_BaseTexture the drawn texture goes to no stage: stage 0 keeps what it has.
    Call("shader_set", {1});
    EXPECT_EQ(g_DrawState.baseTextureStage, -1);
    // Green is put on stage 0 by hand and red is then drawn; a green pixel shows that the draw
    // left the stage alone.
    Call("texture_set_stage", {0, green});
    TexturedQuad(red, 0, 0, 8, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u);
    Call("shader_reset");
    // With no shader applied, drawing goes back to stage 0.
    EXPECT_EQ(g_DrawState.baseTextureStage, 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ShaderDrawTest, ADeviceResetPutsTheAppliedShaderBack) {
    const char* twoSamplers = R"(precision mediump float;
varying vec2 v_vTexcoord;
uniform sampler2D u_Detail;
uniform sampler2D kw_BaseTexture;
void main() { gl_FragColor = texture2D(kw_BaseTexture, v_vTexcoord) + 0.001 * texture2D(u_Detail, v_vTexcoord); }
)";
    ASSERT_TRUE(LoadOne(twoSamplers));
    Call("shader_set", {0});
    // The stage is kept from before the reset, so that the value found afterwards can be compared
    // with it.
    const int32_t stage = Shader_Get(0)->baseTextureStage;
    ASSERT_EQ(g_DrawState.baseTextureStage, stage);
    ASSERT_NE(stage, 0);   // the reset's 2-D state alone would bind to stage 0
    ASSERT_TRUE(GR_ResetDevice());
    EXPECT_EQ(g_ShaderSelection.applied, Shader_Get(0));
    EXPECT_EQ(g_pGfxDevice->GetProgram(), Shader_Get(0)->program);
    EXPECT_EQ(g_DrawState.baseTextureStage, stage);
    // The texture is made after the reset, so the pixel depends only on the shader and its stage
    // being back, not on a texture surviving.
    const int32_t red = MakeTexture(1, 1, {0xFFFF0000u});
    BeginFrame(kBlack);
    TexturedQuad(red, 0, 0, 8, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
}

// An applied shader places the vertices itself: a model drawn under one sends every triangle,
// also one that the fixed function would place out of view. Here the shader moves the corners
// 100 to the left, so a triangle drawn past the screen's right edge comes into view.
TEST_F(ShaderDrawTest, AModelUnderAShaderSendsTheTrianglesTheFixedFunctionWouldNotShow) {
    std::string moved = kPassVertex;
    const std::string place = "kw_Matrices[4] * vec4(in_Position, 1.0)";
    // The search text must match the expression in kPassVertex letter for letter. If it is not
    // found, replace is given npos and throws.
    moved.replace(moved.find(place), place.size(), "kw_Matrices[4] * vec4(in_Position - vec3(100.0, 0.0, 0.0), 1.0)");
    ASSERT_TRUE(Load({Glsl("moved", moved, kColourFragment)}));
    const double m = CallReal("d3d_model_create");
    Call("d3d_model_primitive_begin", {m, PR_TRIANGLELIST});
    // Moved 100 to the left, the corners become 4,4, 40,4 and 4,40, and the pixel 10,10 checked
    // below lies inside them.
    for (auto [x, y] : {std::pair{104, 4}, {140, 4}, {104, 40}}) Call("d3d_model_vertex_colour", {m, x, y, 0, kRed, 1});
    Call("d3d_model_primitive_end", {m});
    Call("shader_set", {0});
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    Call("shader_reset");
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
