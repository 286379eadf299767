// The fixed-function programs the device keeps, one per combination of states: a value that
// changes while another program draws still reaches each program when it draws again.
#include <cstring>
#include <functional>

#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

uint32_t FloatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

using Setting = std::function<void(GfxDevice&)>;

struct ProgramCase {
    const char* what;
    Setting programA;  // states that pick program A
    Setting programB;  // states that pick another program
    Setting initial;   // the value under test
    Setting change;    // the value changed while program B is in use
    uint32_t colour;   // what the test rectangle is drawn with
    uint32_t before;   // pixel (4, 4) drawn by program A before the change
    uint32_t after;    // and after it
};

TEST_F(GfxDeviceTest, AValueChangedWhileAnotherProgramDrawsReachesEveryProgram) {
    const ProgramCase cases[] = {
        {"texture factor",
         [](GfxDevice& d) {
             d.SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
             d.SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TFACTOR);
         },
         [](GfxDevice& d) { d.SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE); },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_TEXTUREFACTOR, 0xFFFF0000); },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_TEXTUREFACTOR, 0xFF0000FF); }, 0xFF00FF00, 0xFFFF0000,
         0xFF0000FF},
        {"alpha reference",
         [](GfxDevice& d) {
             d.SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG2);
             d.SetRenderState(GFX_RS_ALPHATESTENABLE, 1);
             d.SetRenderState(GFX_RS_ALPHAFUNC, GFX_CMP_GREATER);
         },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_ALPHATESTENABLE, 0); },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_ALPHAREF, 0xC0); },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_ALPHAREF, 0x40); }, 0x8000FF00, kBlack, 0x8000FF00},
        {"fog colour",
         [](GfxDevice& d) {
             // Start and end equal: everything beyond them is all fog.
             d.SetRenderState(GFX_RS_FOGENABLE, 1);
             d.SetRenderState(GFX_RS_FOGTABLEMODE, GFX_FOG_LINEAR);
             d.SetRenderState(GFX_RS_FOGSTART, FloatBits(0.0f));
             d.SetRenderState(GFX_RS_FOGEND, FloatBits(0.0f));
         },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_FOGENABLE, 0); },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_FOGCOLOR, 0xFFFF0000); },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_FOGCOLOR, 0xFF00FF00); }, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00},
        {"ambient light",
         [](GfxDevice& d) {
             // No normal and no lights: the ambient light times the material's ambient colour.
             GfxMaterial material;
             material.Ambient = GfxColorValue{1, 1, 1, 1};
             d.SetMaterial(material);
             d.SetRenderState(GFX_RS_LIGHTING, 1);
         },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_LIGHTING, 0); },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_AMBIENT, 0xFF202020); },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_AMBIENT, 0xFF404040); }, 0xFFFFFFFF, 0xFF202020, 0xFF404040},
        {"world matrix",
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD); },
         [](GfxDevice& d) { d.SetRenderState(GFX_RS_SHADEMODE, GFX_SHADE_FLAT); }, [](GfxDevice&) {},
         [](GfxDevice& d) {
             GfxMatrix move = GfxMatrix_Identity();
             move.m[3][0] = 16.0f;  // the rectangle leaves the pixel read
             d.SetTransform(GFX_TS_WORLD, move);
         },
         0xFFFFFFFF, 0xFFFFFFFF, kBlack},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_Device.reset();
        GfxDeviceTest::SetUp();
        ASSERT_NE(m_Device, nullptr);
        Use2D();
        auto draw = [&]() {
            EXPECT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
            FillRect(0, 0, 8, 8, c.colour);
            return Read()[4 * kWidth + 4];
        };
        c.initial(*m_Device);
        c.programA(*m_Device);
        EXPECT_EQ(draw(), c.before);
        c.programB(*m_Device);
        draw();
        c.change(*m_Device);
        draw();
        c.programA(*m_Device);
        EXPECT_EQ(draw(), c.after);
    }
}

}  // namespace KW_LOCAL
}  // namespace
