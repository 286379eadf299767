// A device made with no window draws off-screen: the fixed function and a game's program draw
// into its back buffer and read back as on a window, its back buffer never goes into a window,
// and a present ends the frame with nothing to show it in. (The build also runs every device test
// on an off-screen device, with no display at all.)
#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t kW = 16, kH = 8;
constexpr uint32_t kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

void Fill(GfxDevice& device, float x1, float y1, float x2, float y2, uint32_t colour) {
    const Vertex16 v[4] = {{x1, y1, 0, colour}, {x2, y1, 0, colour}, {x1, y2, 0, colour}, {x2, y2, 0, colour}};
    ASSERT_TRUE(device.SetFVF(GFX_FVF_BATCH16));
    ASSERT_TRUE(device.DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex16)));
}

TEST(GfxDeviceOffscreen, DrawsReadsBackAndPresentsWithoutAWindow) {
    std::unique_ptr<GfxDevice> device = GfxDevice_Create(nullptr, kW, kH);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->AdapterDescription().empty());
    EXPECT_FALSE(device->KeepBackBufferInWindow(true));
    ASSERT_TRUE(device->SetTransform(GFX_TS_VIEW, View2D(kW, kH)));
    ASSERT_TRUE(device->SetTransform(GFX_TS_PROJECTION, Projection2D(kW, kH)));
    device->SetRenderState(GFX_RS_LIGHTING, 0);
    device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    device->SetRenderState(GFX_RS_ZENABLE, 0);

    // A game's program: every pixel it draws green, placed by the world-view-projection in u_Matrix.
    std::string errors;
    bool fragmentStage = false;
    GfxProgram* green = device->CreateGameProgram(
        "attribute vec3 in_Position;\nuniform mat4 u_Matrix;\n"
        "void main() { gl_Position = u_Matrix * vec4(in_Position, 1.0); }\n",
        "precision mediump float;\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n", &errors,
        &fragmentStage);
    ASSERT_NE(green, nullptr) << errors;
    ASSERT_EQ(green->UniformCount(), 1);
    const GfxMatrix wvp = GfxMatrix_Multiply(View2D(kW, kH), Projection2D(kW, kH));

    ASSERT_TRUE(device->BeginScene());
    ASSERT_TRUE(device->Clear(GFX_CLEAR_TARGET, kBlue, 1.0f, 0));
    Fill(*device, 0, 0, 4, 2, kRed);
    ASSERT_TRUE(device->SetProgram(green));
    ASSERT_TRUE(device->SetUniformRegisters(0, 0, 4, &wvp.m[0][0]));
    Fill(*device, 12, 6, 16, 8, kRed);
    ASSERT_TRUE(device->SetProgram(nullptr));
    ASSERT_TRUE(device->EndScene());
    EXPECT_TRUE(device->Present());

    std::vector<uint32_t> pixels(kW * kH, 0xDEADBEEF);
    ASSERT_TRUE(device->ReadPixels(device->BackBuffer(), 0, 0, kW, kH, pixels.data(), kW * 4));
    for (uint32_t y = 0; y < kH; ++y) {
        for (uint32_t x = 0; x < kW; ++x) {
            const uint32_t want = x < 4 && y < 2 ? kRed : x >= 12 && y >= 6 ? kGreen : kBlue;
            EXPECT_EQ(pixels[y * kW + x], want) << x << "," << y;
        }
    }
    device->DestroyProgram(green);
}

}  // namespace KW_LOCAL
}  // namespace
