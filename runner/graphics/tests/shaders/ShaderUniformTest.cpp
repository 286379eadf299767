// The shader built-ins: selection and its flushes, argument errors, uniform and sampler
// lookups, uniform writes that stay inside their uniform, and texture stages.
#include <gtest/gtest.h>

#include "ShaderFixture.h"
#include "graphics/GRTexture.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

// Shows one of its uniforms, chosen by u_Show, as red, green and blue (alpha 1).
const char* const kShowFragment = R"(precision mediump float;
uniform int u_Show;
uniform vec4 u_Vector;
uniform vec4 u_Pair[2];
uniform float u_After;
uniform ivec3 u_Ints[2];
uniform mat4 u_Matrix;
uniform float _u_Hidden;
uniform float u_Hidden;
void main() {
    vec3 c = vec3(0.0);
    if (u_Show == 0) c = u_Vector.xyz;
    if (u_Show == 1) c = vec3(u_Vector.w, u_After, 0.0);
    if (u_Show == 2) c = u_Pair[0].xyz;
    if (u_Show == 3) c = vec3(u_Pair[0].w, u_Pair[1].x, u_Pair[1].w);
    if (u_Show == 4) c = vec3(u_Ints[1]) / 255.0;
    if (u_Show == 5) c = vec3(u_Ints[0].z, 0, 0) / 255.0;
    if (u_Show == 6) c = u_Matrix[1].xyz;
    if (u_Show == 7) c = u_Matrix[3].xyz;
    if (u_Show == 8) c = vec3(_u_Hidden, u_Hidden, 0.0);
    gl_FragColor = vec4(c, 1.0);
}
)";

// Loads kShowFragment as shader 0 and leaves it applied, so a test can write uniforms by handle
// and read one back as a pixel's colour. A test that wants no shader applied has to call
// shader_reset itself.
class ShaderUniformTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        ASSERT_TRUE(LoadOne(kShowFragment));
        Call("shader_set", {0});
    }
    // The handle is an index into shader 0's constants, or -1 when no uniform has the name.
    double Handle(const char* name) { return CallReal("shader_get_uniform", {0, name}); }
    // The pixel u_Show = show draws, as 0x00RRGGBB.
    uint32_t Show(int show) {
        // The write needs the shader applied. Other uniforms keep their values, so several views
        // can be taken in a row. Pixel (5, 5) lies inside the triangle, as 5 + 5 is under 40, and
        // the mask drops the constant alpha.
        Call("shader_set_uniform_i", {Handle("u_Show"), show});
        BatchTriangle(0, 0, 40, 0, 0, 40, 0xFFFFFFFFu);
        return Pixel(5, 5) & 0xFFFFFF;
    }
};

TEST_F(ShaderUniformTest, SelectingWhatIsAppliedDrawsNothingPending) {
    // SetUp left shader 0 applied; without this reset, handle -1 would be a real change and flush
    // the triangle.
    Call("shader_reset");
    BatchTriangle(0, 0, 40, 0, 0, 40, 0xFFFFFFFFu);
    Call("shader_set", {-1});   // none was applied: the triangle stays pending
    EXPECT_EQ(g_Batch.type, PR_TRIANGLELIST);
    Call("shader_set", {0});    // another shader: the triangle is drawn first
    EXPECT_EQ(g_Batch.type, -1);
    // The fragment shader ignores the vertex colour, so white shows that the triangle went out
    // before shader 0 took over.
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFFFu);
    BatchTriangle(0, 0, 40, 0, 0, 40, 0xFFFF0000u);
    Call("shader_set", {0});    // the applied one: still pending
    EXPECT_EQ(g_Batch.type, PR_TRIANGLELIST);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ShaderUniformTest, BadArgumentsAreReportedAndChangeNothing) {
    const std::vector<double> fifteen(15, 1.0);
    // Each row is a call, the one message it must report and what it returns: -1, or 0 for the
    // yes-or-no built-ins.
    const struct {
        const char* name;
        std::vector<A> args;
        const char* message;
        double result;
    } cases[] = {
        {"shader_set", {}, "shader_set: Illegal argument count", -1},
        {"shader_set", {"0"}, "Illegal argument type", -1},
        {"shader_set", {7}, "Illegal shader handle", -1},
        {"shader_set", {-2}, "Illegal shader handle", -1},
        {"shader_reset", {0}, "shader_reset: Illegal argument count", -1},
        {"shader_is_compiled", {1}, "Illegal shader handle", 0},
        {"shader_is_compiled", {0, 0}, "shader_is_compiled: Illegal argument count", 0},
        {"shader_get_uniform", {0}, "shader_get_uniform: Illegal argument count", -1},
        {"shader_get_uniform", {0, 1}, "Illegal argument type", -1},
        {"shader_get_sampler_index", {3, "kw_BaseTexture"}, "Illegal shader handle", -1},
        {"shader_set_uniform_f", {0}, "shader_set_uniform_f: Illegal argument count", -1},
        {"shader_set_uniform_i", {0, 1, 2, 3, 4, 5}, "shader_set_uniform_i: Illegal argument count", -1},
        {"shader_set_uniform_f", {0, "1"}, "Illegal argument type", -1},
        {"shader_set_uniform_f_array", {0, 1}, "Illegal argument type", -1},
        {"shader_set_uniform_i_array", {0, std::vector<double>{}}, "Illegal array count", -1},
        {"shader_set_uniform_matrix", {"0"}, "Illegal argument type", -1},
        {"shader_set_uniform_matrix_array", {0}, "shader_set_uniform_matrix_array: Illegal argument count", -1},
        {"shader_set_uniform_matrix_array", {0, fifteen}, "Illegal array count", -1},
        {"texture_set_stage", {0}, "texture_set_stage: Illegal argument count", -1},
        {"texture_set_stage", {0, "tex"}, "Illegal argument type", -1},
        {"shaders_are_supported", {0}, "shaders_are_supported: Illegal argument count", 0},
    };
    for (const auto& c : cases) {
        const Outcome o = Call(c.name, c.args);
        EXPECT_FALSE(o.fatal) << c.name;
        EXPECT_EQ(o.real, c.result) << c.name << " " << c.message;
        // Each pass expects a single entry, which works only because Errors() empties the list it
        // returns. The false marks the error as not fatal.
        EXPECT_EQ(Errors(), (std::vector<Reported>{{c.message, false}})) << c.name;
        EXPECT_EQ(g_ShaderSelection.applied, Shader_Get(0)) << c.name;
    }
}

TEST_F(ShaderUniformTest, LookupsTryTheUnderscoredNameFirst) {
    const ShaderRecord* r = Shader_Get(0);
    // The shader declares both u_Hidden and _u_Hidden, and asking for the plain name yields the
    // underscored one.
    const double hidden = Handle("u_Hidden");
    ASSERT_GE(hidden, 0.0);
    EXPECT_STREQ(r->constants[static_cast<int>(hidden)].name, "_u_Hidden");
    EXPECT_EQ(Handle("_u_Hidden"), hidden);
    EXPECT_EQ(Handle("u_Missing"), -1.0);
    EXPECT_EQ(Handle("U_Vector"), -1.0);
    EXPECT_EQ(CallReal("shader_get_sampler_index", {0, "u_Vector"}), -1.0);   // not a sampler
    // The write lands in _u_Hidden, shown as red; green stays 0 because u_Hidden itself was never
    // written.
    Call("shader_set_uniform_f", {hidden, 1});
    EXPECT_EQ(Show(8), 0xFF0000u);
}

TEST_F(ShaderUniformTest, AScalarWriteFillsTheFirstComponentsAndZeroesTheRest) {
    Call("shader_set_uniform_f", {Handle("u_Vector"), 1, 1, 1, 1});
    Call("shader_set_uniform_f", {Handle("u_After"), 1});
    // One value into a vec4 that held all ones: x becomes 0.5 and y, z and w go back to 0.
    Call("shader_set_uniform_f", {Handle("u_Vector"), 0.5});
    const uint32_t shown = Show(0);
    EXPECT_NEAR(static_cast<int>(shown >> 16), 128, 1);
    EXPECT_EQ(shown & 0xFFFF, 0u);
    EXPECT_EQ(Show(1), 0x00FF00u);   // w 0, and u_After untouched
}

TEST_F(ShaderUniformTest, ArrayWritesStayInsideTheirUniform) {
    Call("shader_set_uniform_f", {Handle("u_After"), 1});
    // Twelve values, 0 and 1 in turn, for a vec4[2] that holds eight. Both registers become (0, 1,
    // 0, 1), so view 2 is green and view 3, made of w, x and w, is red and blue.
    std::vector<double> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(i % 2);
    Call("shader_set_uniform_f_array", {Handle("u_Pair"), twelve});   // two registers of the twelve values
    EXPECT_EQ(Show(2), 0x00FF00u);
    EXPECT_EQ(Show(3), 0xFF00FFu);
    // The four surplus values are dropped, and u_After, declared next, still holds its 1.
    EXPECT_EQ(Show(1) & 0x00FF00, 0x00FF00u);

    // Six integers for ivec3[2]: three to a register.
    Call("shader_set_uniform_i_array", {Handle("u_Ints"), std::vector<double>{1, 2, 3, 40, 50, 60.9}});
    // 60.9 is cut to 60, so the second register is 40, 50, 60, or 0x28, 0x32, 0x3C.
    EXPECT_EQ(Show(4), 0x28323Cu);
    EXPECT_EQ(Show(5), 0x030000u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ShaderUniformTest, MatricesGoInRowAfterRow) {
    // Sixteen values for one matrix and four more; indices 4 to 7 are its second row, set to (0,
    // 1, 0, 0).
    std::vector<double> twenty(20, 0.0);
    for (int i = 4; i < 8; ++i) twenty[i] = i == 5 ? 1.0 : 0.0;
    twenty[16] = 1.0;   // a second, partial matrix is dropped
    Call("shader_set_uniform_matrix_array", {Handle("u_Matrix"), twenty});
    EXPECT_EQ(Show(6), 0x00FF00u);   // the second row as the shader's second column
    // The next built-in takes no values but sends the current transform. The translation (1, 0, 1)
    // sits in its fourth row, the shader's column 3, hence red and blue. Moved by one pixel, the
    // triangle still covers (5, 5).
    Call("d3d_transform_set_translation", {1, 0, 1});
    Call("shader_set_uniform_matrix", {Handle("u_Matrix")});
    EXPECT_EQ(Show(7), 0xFF00FFu);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ShaderUniformTest, HandlesOutsideTheListAndWritesWithoutAShaderDoNothing) {
    const ShaderRecord* r = Shader_Get(0);
    const float one[4] = {1, 1, 1, 1};
    EXPECT_FALSE(Shader_SetConstantFloats(r->constantCount, 1, one));
    EXPECT_FALSE(Shader_SetConstantFloats(-1, 1, one));
    EXPECT_TRUE(Shader_SetConstantFloats(static_cast<int32_t>(Handle("u_Vector")), 1, one));
    // From script the same out-of-range handle is ignored without a report, as the empty Errors()
    // at the end shows.
    Call("shader_set_uniform_f", {r->constantCount, 1});
    Call("shader_reset");
    // The uniform accepted a moment ago is refused once no shader is applied.
    EXPECT_FALSE(Shader_SetConstantFloats(static_cast<int32_t>(Handle("u_Vector")), 1, one));
    Call("shader_set_uniform_f", {Handle("u_Vector"), 1});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ShaderUniformTest, TextureStagesAndTexelSizes) {
    const int32_t texture = MakeTexture(4, 2, std::vector<uint32_t>(8, 0xFFFFFFFFu));
    // Both stages are ignored, not clamped: the loop finds stages 0 to 9 all empty, so -1 did not
    // end up as 0 nor 9 as 8.
    for (double stage : {9.0, -1.0}) Call("texture_set_stage", {stage, texture});
    for (uint32_t stage = 0; stage <= 9; ++stage) EXPECT_EQ(g_pGfxDevice->GetTexture(stage), nullptr) << stage;
    Call("texture_set_stage", {8, texture});
    EXPECT_EQ(g_pGfxDevice->GetTexture(8), Texture_GetRecord(texture)->m_pTexture);
    Call("texture_set_stage", {8, -1});
    EXPECT_EQ(g_pGfxDevice->GetTexture(8), nullptr);
    EXPECT_EQ(CallReal("texture_get_texel_width", {texture}), 0.25);
    EXPECT_EQ(CallReal("texture_get_texel_height", {texture}), 0.5);
    EXPECT_EQ(CallReal("texture_get_texel_width", {-1}), 1.0);
    EXPECT_EQ(CallReal("shaders_are_supported"), 1.0);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
