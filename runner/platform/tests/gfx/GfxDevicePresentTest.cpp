// Present shows the back buffer the right way up: the window is read back through
// the X server, independently of the device.
#include "GfxTestSupport.h"  // before the X headers, whose macros clash with the test framework's names

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct WindowPixels {
    bool ok = false;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
};

WindowPixels GrabWindow(SDL_Window* window, int w, int h) {
    WindowPixels result;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return result;
    Display* display = info.info.x11.display;
    // A busy X server may map the window late; an unmapped window cannot be read.
    for (int i = 0; i < 300; ++i) {
        XSync(display, False);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, info.info.x11.window, &attributes) && attributes.map_state == IsViewable) break;
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (image == nullptr) return result;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) result.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    }
    XDestroyImage(image);
    result.ok = true;
    return result;
}

TEST(GfxDevicePresent, ShowsTheTopRowAtTheTopOfTheWindow) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    GfxDevice_PrepareWindowAttributes();
    const int w = 32, h = 24;
    SDL_Window* window = SDL_CreateWindow("gfx present", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        std::unique_ptr<GfxDevice> device = GfxDevice_Create(OSWindow_HandleOf(window), w, h);
        ASSERT_NE(device, nullptr);
        for (int i = 0; i < 10; ++i) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
        device->SetTransform(GFX_TS_VIEW, View2D(w, h));
        device->SetTransform(GFX_TS_PROJECTION, Projection2D(w, h));
        device->SetRenderState(GFX_RS_LIGHTING, 0);
        device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
        device->SetRenderState(GFX_RS_ZENABLE, 0);
        ASSERT_TRUE(device->Clear(GFX_CLEAR_TARGET, 0xFF0000FF, 1.0f, 0));
        Vertex16 v[4] = {{0, 0, 0, 0xFFFF0000}, {32, 0, 0, 0xFFFF0000}, {0, 8, 0, 0xFFFF0000},
                         {32, 8, 0, 0xFFFF0000}};
        ASSERT_TRUE(device->SetFVF(GFX_FVF_BATCH16));
        ASSERT_TRUE(device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex16)));
        ASSERT_TRUE(device->Present());
        WindowPixels shown = GrabWindow(window, w, h);
        ASSERT_TRUE(shown.ok);
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(shown.rgb[static_cast<size_t>(y * w + 5)], y < 8 ? 0xFF0000u : 0x0000FFu) << y;
        }
    }
    SDL_DestroyWindow(window);
}

}  // namespace
