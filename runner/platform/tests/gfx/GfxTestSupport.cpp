/*
 * Gives each device test a new graphics device and holds the matrices and drawing helpers the
 * tests share. A device is made either off-screen or on one SDL window that is kept for the whole
 * process, as environment variables choose. A test can then call Use2D, draw with the rectangle
 * helpers and check the pixels from Read.
 */
#include "GfxTestSupport.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {
namespace KW_LOCAL {

// Made on the first call and handed out again afterwards. After a failure the pointer is still
// null, so the next call tries again.
SDL_Window* SharedWindow() {
    static SDL_Window* window = nullptr;
    if (window == nullptr) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
        // SDL applies GL attributes when a window is created, so this has to come first.
        GfxDevice_PrepareWindowAttributes();
        window = SDL_CreateWindow("gfx tests", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
    return window;
}

}  // namespace KW_LOCAL
}  // namespace

bool BackBufferInWindowWanted() {
    const char* mode = std::getenv("KW_TEST_BACK_BUFFER_IN_WINDOW");
    return mode != nullptr && std::strcmp(mode, "1") == 0;
}

// The environment is changed once, on the first call that finds the mode on; later calls return
// the stored result.
bool OffscreenDeviceWanted() {
    const char* mode = std::getenv("KW_TEST_OFFSCREEN_DEVICE");
    if (mode == nullptr || std::strcmp(mode, "1") != 0) return false;
    // No display to fall back on.
    static const bool displayGone = unsetenv("DISPLAY") == 0 && unsetenv("WAYLAND_DISPLAY") == 0;
    return displayGone;
}

GfxMatrix View2D(float w, float h) {
    GfxMatrix m = GfxMatrix_Identity();
    m.m[3][0] = -w / 2.0f;
    m.m[3][1] = -h / 2.0f;
    m.m[3][2] = 16000.0f;
    return m;
}

// With row vectors and a 64 by 48 view, the room point (0, 0, 0) leaves View2D as (-32, -24,
// 16000) and becomes x = -1 - 1/64, y = 1 + 1/48 here: the top left corner, moved by half a pixel,
// as a pixel is 2/w wide in clip space. Its depth is 15999/31999, about the middle.
GfxMatrix Projection2D(float w, float h) {
    GfxMatrix m{};
    const float nearZ = 1.0f, farZ = 32000.0f;
    m.m[0][0] = 2.0f / w;
    m.m[1][1] = 2.0f / -h;
    m.m[2][2] = 1.0f / (farZ - nearZ);
    m.m[3][2] = nearZ / (nearZ - farZ);
    m.m[3][3] = 1.0f;
    m.m[3][0] -= 1.0f / w;
    m.m[3][1] += 1.0f / h;
    return m;
}

void GfxDeviceTest::SetUp() {
    if (OffscreenDeviceWanted()) {
        m_Device = GfxDevice_Create(nullptr, kWidth, kHeight);
        ASSERT_NE(m_Device, nullptr);
        return;
    }
    SDL_Window* window = KW_LOCAL::SharedWindow();
    ASSERT_NE(window, nullptr) << "no display for the device tests: " << SDL_GetError();
    m_Device = GfxDevice_Create(OSWindow_HandleOf(window), kWidth, kHeight);
    ASSERT_NE(m_Device, nullptr);
    if (BackBufferInWindowWanted()) {
        ASSERT_TRUE(m_Device->KeepBackBufferInWindow(true)) << "the back buffer cannot live in the window";
    }
}

void GfxDeviceTest::TearDown() { m_Device.reset(); }

void GfxDeviceTest::Use2D(uint32_t w, uint32_t h) {
    GfxDevice& d = *m_Device;
    ASSERT_TRUE(d.SetTransform(GFX_TS_WORLD, GfxMatrix_Identity()));
    ASSERT_TRUE(d.SetTransform(GFX_TS_VIEW, View2D(static_cast<float>(w), static_cast<float>(h))));
    ASSERT_TRUE(d.SetTransform(GFX_TS_PROJECTION, Projection2D(static_cast<float>(w), static_cast<float>(h))));
    d.SetRenderState(GFX_RS_LIGHTING, 0);
    d.SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    d.SetRenderState(GFX_RS_ZENABLE, 0);
}

std::vector<uint32_t> GfxDeviceTest::Read(GfxTexture* source) {
    if (source == nullptr) source = m_Device->BackBuffer();
    // Filled beforehand so that pixels the read leaves unwritten stand out.
    std::vector<uint32_t> pixels(static_cast<size_t>(source->Width()) * source->Height(), 0xDEADBEEF);
    EXPECT_TRUE(m_Device->ReadPixels(source, 0, 0, source->Width(), source->Height(), pixels.data(),
                                     source->Width() * 4));
    return pixels;
}

void GfxDeviceTest::FillRect(float x1, float y1, float x2, float y2, uint32_t colour, float z) {
    Vertex16 v[6] = {{x1, y1, z, colour}, {x2, y1, z, colour}, {x2, y2, z, colour},
                     {x2, y2, z, colour}, {x1, y2, z, colour}, {x1, y1, z, colour}};
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
    ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(Vertex16)));
}

// Unlike FillRect, this does not set the vertex layout itself.
bool GfxDeviceTest::DrawTexturedRect(float x1, float y1, float x2, float y2, uint32_t colour) {
    Vertex24 v[4] = {{x1, y1, 0, colour, 0, 0}, {x2, y1, 0, colour, 1, 0}, {x1, y2, 0, colour, 0, 1},
                     {x2, y2, 0, colour, 1, 1}};
    return m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex24));
}
