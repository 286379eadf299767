// Programs of a game's shaders on the device: the uniform list in registers, register writes
// converted to each uniform's type and kept inside it, and attributes fed by usage name.
#include <map>
#include <string>

#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

// Carries the world-view-projection in u_Matrix (rows as the graphics code keeps them).
const char* const kVertex = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec4 in_TextureCoord1;
varying vec4 v_Colour;
uniform mat4 u_Matrix;
uniform mat3 u_Turn;
uniform vec2 u_Scale;
void main() {
    gl_Position = u_Matrix * vec4(in_Position, 1.0);
    v_Colour = in_TextureCoord1 * in_Colour + vec4(u_Turn[0] * u_Scale.x, 0.0) * 0.001;
}
)";

// Shows u_Int / 255, u_Flag and u_Values[1] (or the vertex colour when u_Show is 0).
const char* const kFragment = R"(precision mediump float;
varying vec4 v_Colour;
uniform int u_Show;
uniform int u_Int;
uniform bool u_Flag;
uniform float u_Values[3];
uniform sampler2D u_A;
uniform sampler2D u_B[2];
void main() {
    vec4 t = texture2D(u_A, vec2(0.5)) + texture2D(u_B[1], vec2(0.5));
    if (u_Show == 0) gl_FragColor = v_Colour + t * 0.0001;
    else gl_FragColor = vec4(float(u_Int) / 255.0, u_Flag ? 1.0 : 0.0, u_Values[1] + u_Values[2] * 0.0001, 1.0);
}
)";

class GfxGameProgramTest : public GfxDeviceTest {
protected:
    void SetUp() override {
        GfxDeviceTest::SetUp();
        std::string errors;
        bool fragment = true;
        m_Program = m_Device->CreateGameProgram(kVertex, kFragment, &errors, &fragment);
        ASSERT_NE(m_Program, nullptr) << errors;
        for (int i = 0; i < m_Program->UniformCount(); ++i) m_Index[m_Program->Uniform(i)->name] = i;
        Use2D();
        ASSERT_TRUE(m_Device->SetProgram(m_Program));
        GfxMatrix wvp = GfxMatrix_Multiply(View2D(kWidth, kHeight), Projection2D(kWidth, kHeight));
        ASSERT_TRUE(m_Device->SetUniformRegisters(m_Index.at("u_Matrix"), 0, 4, &wvp.m[0][0]));
    }
    // The pixel a quad of the program lights.
    uint32_t Shown(int show) {
        const int32_t value[4] = {show, 0, 0, 0};
        EXPECT_TRUE(m_Device->SetUniformRegistersInt(m_Index.at("u_Show"), 0, 1, value));
        FillRect(0, 0, 16, 16, 0xFFFFFFFFu);
        return Read()[8 * kWidth + 8];
    }
    GfxProgram* m_Program = nullptr;
    std::map<std::string, int> m_Index;
};

TEST_F(GfxGameProgramTest, UniformsAreListedInRegistersWithSamplersOnStagesInOrder) {
    const struct {
        const char* name;
        uint8_t kind;
        int32_t components, registers, elements;
    } expected[] = {
        {"u_Matrix", GFX_UNIFORM_FLOAT, 4, 4, 1}, {"u_Turn", GFX_UNIFORM_FLOAT, 3, 3, 1},
        {"u_Scale", GFX_UNIFORM_FLOAT, 2, 1, 1},  {"u_Show", GFX_UNIFORM_INT, 1, 1, 1},
        {"u_Int", GFX_UNIFORM_INT, 1, 1, 1},      {"u_Flag", GFX_UNIFORM_BOOL, 1, 1, 1},
        {"u_Values", GFX_UNIFORM_FLOAT, 1, 1, 3}, {"u_A", GFX_UNIFORM_SAMPLER, 1, 1, 1},
        {"u_B", GFX_UNIFORM_SAMPLER, 1, 1, 2},
    };
    // Exactly these: the device's own conversion uniforms are not listed.
    ASSERT_EQ(m_Program->UniformCount(), 9);
    for (const auto& e : expected) {
        ASSERT_EQ(m_Index.count(e.name), 1u) << e.name;
        const GfxUniform* u = m_Program->Uniform(m_Index.at(e.name));
        EXPECT_EQ(u->kind, e.kind) << e.name;
        EXPECT_EQ(u->components, e.components) << e.name;
        EXPECT_EQ(u->registersPerElement, e.registers) << e.name;
        EXPECT_EQ(u->elements, e.elements) << e.name;
    }
    // Stages follow the list's order; an array takes one per element.
    const GfxUniform* a = m_Program->Uniform(m_Index.at("u_A"));
    const GfxUniform* b = m_Program->Uniform(m_Index.at("u_B"));
    const bool aFirst = m_Index.at("u_A") < m_Index.at("u_B");
    EXPECT_EQ(a->samplerUnit, aFirst ? 0 : 2);
    EXPECT_EQ(b->samplerUnit, aFirst ? 1 : 0);
    EXPECT_EQ(m_Program->Uniform(m_Index.at("u_Int"))->samplerUnit, -1);
    EXPECT_EQ(m_Program->Uniform(9), nullptr);
}

TEST_F(GfxGameProgramTest, RegisterWritesTakeTheUniformsTypeAndStayInsideIt) {
    const float seven[4] = {7.9f, 0, 0, 0};
    ASSERT_TRUE(m_Device->SetUniformRegisters(m_Index.at("u_Int"), 0, 1, seven));   // truncated
    const int32_t five[4] = {5, 0, 0, 0};
    ASSERT_TRUE(m_Device->SetUniformRegistersInt(m_Index.at("u_Flag"), 0, 1, five));
    // Four registers for an array of three: the first three are written.
    const float values[16] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9};
    ASSERT_TRUE(m_Device->SetUniformRegisters(m_Index.at("u_Values"), 0, 4, values));
    EXPECT_EQ(Shown(1), 0xFF07FFFFu);
    const int32_t zero[4] = {0, 0, 0, 0};
    ASSERT_TRUE(m_Device->SetUniformRegistersInt(m_Index.at("u_Values"), 1, 1, zero));   // the second element alone
    EXPECT_EQ(Shown(1), 0xFF07FF00u);

    EXPECT_FALSE(m_Device->SetUniformRegistersInt(m_Index.at("u_A"), 0, 1, zero));      // a sampler's stage stays
    EXPECT_FALSE(m_Device->SetUniformRegisters(m_Index.at("u_Values"), 3, 1, values));  // past its end
    EXPECT_FALSE(m_Device->SetUniformRegisters(m_Index.at("u_Values"), -1, 1, values));
    EXPECT_FALSE(m_Device->SetUniformRegisters(m_Program->UniformCount(), 0, 1, values));
    ASSERT_TRUE(m_Device->SetProgram(nullptr));
    EXPECT_FALSE(m_Device->SetUniformRegisters(m_Index.at("u_Values"), 0, 1, values));
}

TEST_F(GfxGameProgramTest, AttributesAreFedFromTheElementOfTheirUsageAndIndex) {
    struct Vertex {
        float x, y, z;
        float u0, v0;
        float r, g, b, a;   // the second texture coordinate set
    };
    const GfxVertexElement elements[] = {
        {0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
        {12, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
        {20, GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_TEXCOORD, 1},
    };
    ASSERT_TRUE(m_Device->SetVertexDeclaration(elements, 3, sizeof(Vertex)));
    const Vertex quad[6] = {{0, 0, 0, 1, 1, 0, 1, 0, 1}, {16, 0, 0, 1, 1, 0, 1, 0, 1}, {16, 16, 0, 1, 1, 0, 1, 0, 1},
                            {16, 16, 0, 1, 1, 0, 1, 0, 1}, {0, 16, 0, 1, 1, 0, 1, 0, 1}, {0, 0, 0, 1, 1, 0, 1, 0, 1}};
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
    ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, quad, sizeof(Vertex)));
    // in_TextureCoord1 from the second set; in_Colour, which the layout lacks, reads white.
    EXPECT_EQ(Read()[8 * kWidth + 8], 0xFF00FF00u);
    // The fixed function afterwards still draws its own layout.
    ASSERT_TRUE(m_Device->SetProgram(nullptr));
    FillRect(20, 0, 30, 10, 0xFFFF0000u);
    EXPECT_EQ(Read()[5 * kWidth + 25], 0xFFFF0000u);
}

// A program that shows a uniform colour, opaque, keeps each channel in its place, in a game's
// ES form and with a #version line of its own alike.
TEST_F(GfxDeviceTest, AGameProgramShowingAUniformColourKeepsEachChannel) {
    const char* const esVertex = R"(attribute vec3 in_Position;
uniform mat4 u_Matrix;
void main() { gl_Position = u_Matrix * vec4(in_Position, 1.0); }
)";
    const char* const esFragment = R"(precision mediump float;
uniform vec4 u_Tint;
void main() { gl_FragColor = vec4(u_Tint.rgb, 1.0); }
)";
    const char* const versionedVertex = R"(#version 330 core
in vec3 in_Position;
uniform mat4 u_Matrix;
void main() { gl_Position = u_Matrix * vec4(in_Position, 1.0); }
)";
    const char* const versionedFragment = R"(#version 330 core
uniform vec4 u_Tint;
out vec4 colour;
void main() { colour = vec4(u_Tint.rgb, 1.0); }
)";
    // An ES program with a version line that gives its precision per declaration.
    const char* const es100Vertex = R"(#version 100
attribute vec3 in_Position;
uniform mat4 u_Matrix;
void main() { gl_Position = u_Matrix * vec4(in_Position, 1.0); }
)";
    const char* const es100Fragment = R"(#version 100
uniform mediump vec4 u_Tint;
void main() { gl_FragColor = vec4(u_Tint.rgb, 1.0); }
)";
    Use2D();
    const GfxMatrix wvp = GfxMatrix_Multiply(View2D(kWidth, kHeight), Projection2D(kWidth, kHeight));
    const float tint[4] = {1.0f, 0.5f, 0.25f, 0.75f};  // its alpha unused
    struct {
        const char* what;
        const char* vertex;
        const char* fragment;
    } const forms[] = {{"ES form", esVertex, esFragment}, {"own version", versionedVertex, versionedFragment},
                    {"ES version line", es100Vertex, es100Fragment}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        std::string errors;
        GfxProgram* program = m_Device->CreateGameProgram(form.vertex, form.fragment, &errors, nullptr);
        ASSERT_NE(program, nullptr) << errors;
        std::map<std::string, int> index;
        for (int i = 0; i < program->UniformCount(); ++i) index[program->Uniform(i)->name] = i;
        ASSERT_TRUE(m_Device->SetProgram(program));
        ASSERT_TRUE(m_Device->SetUniformRegisters(index.at("u_Matrix"), 0, 4, &wvp.m[0][0]));
        ASSERT_TRUE(m_Device->SetUniformRegisters(index.at("u_Tint"), 0, 1, tint));
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        FillRect(0, 0, 8, 8, 0xFFFFFFFFu);
        const uint32_t p = Read()[4 * kWidth + 4];
        EXPECT_EQ(p >> 24, 0xFFu) << std::hex << p;
        EXPECT_EQ((p >> 16) & 0xFF, 0xFFu) << std::hex << p;
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, 1) << std::hex << p;
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x40, 1) << std::hex << p;
        ASSERT_TRUE(m_Device->SetProgram(nullptr));
        m_Device->DestroyProgram(program);
    }
}

}  // namespace KW_LOCAL
}  // namespace
