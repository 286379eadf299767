// Present shows the back buffer the right way up: the window is read back through
// the X server, independently of the device.
#include "GfxTestSupport.h"  // before the X headers, whose macros clash with the test framework's names

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

#include "core/tests/support/WaitFor.h"

namespace {
namespace KW_LOCAL {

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
    kwtest::WaitFor(
        [&] {
            XSync(display, False);
            XWindowAttributes attributes;
            return XGetWindowAttributes(display, info.info.x11.window, &attributes) &&
                   attributes.map_state == IsViewable;
        },
        [] {
            SDL_PumpEvents();
            SDL_Delay(1);
        });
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

constexpr int kW = 32, kH = 24;

// Runs a test body with a shown window, a device on it and the 2-D states set.
void WithShownWindow(const char* title, const std::function<void(SDL_Window*, GfxDevice&)>& body) {
    if (OffscreenDeviceWanted()) GTEST_SKIP() << "an off-screen device has no window to show";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    GfxDevice_PrepareWindowAttributes();
    SDL_Window* window = SDL_CreateWindow(title, 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        std::unique_ptr<GfxDevice> device = GfxDevice_Create(OSWindow_HandleOf(window), kW, kH);
        ASSERT_NE(device, nullptr);
        SDL_PumpEvents();
        device->SetTransform(GFX_TS_VIEW, View2D(kW, kH));
        device->SetTransform(GFX_TS_PROJECTION, Projection2D(kW, kH));
        device->SetRenderState(GFX_RS_LIGHTING, 0);
        device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
        device->SetRenderState(GFX_RS_ZENABLE, 0);
        body(window, *device);
    }
    SDL_DestroyWindow(window);
}

// Draws the current target's top 8 rows red.
void DrawBand(GfxDevice& device) {
    Vertex16 v[4] = {{0, 0, 0, 0xFFFF0000}, {32, 0, 0, 0xFFFF0000}, {0, 8, 0, 0xFFFF0000},
                     {32, 8, 0, 0xFFFF0000}};
    ASSERT_TRUE(device.SetFVF(GFX_FVF_BATCH16));
    ASSERT_TRUE(device.DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex16)));
}

// Clears the current target blue and draws its top 8 rows red.
void DrawRedBand(GfxDevice& device) {
    ASSERT_TRUE(device.Clear(GFX_CLEAR_TARGET, 0xFF0000FF, 1.0f, 0));
    DrawBand(device);
}

// The window shows the red band over the colour `below` (0xRRGGBB).
void ExpectRedBandOver(SDL_Window* window, uint32_t below, const char* when) {
    // The X server shows a swapped frame a moment after the swap returns: read the window until
    // the band is there.
    const auto banded = [below](const WindowPixels& p) {
        for (int y = 0; y < kH; ++y)
            if (p.rgb[static_cast<size_t>(y * kW + 5)] != (y < 8 ? 0xFF0000u : below)) return false;
        return true;
    };
    WindowPixels shown;
    kwtest::WaitFor([&] {
        shown = GrabWindow(window, kW, kH);
        return !shown.ok || banded(shown);
    });
    ASSERT_TRUE(shown.ok) << when;
    for (int y = 0; y < kH; ++y) {
        ASSERT_EQ(shown.rgb[static_cast<size_t>(y * kW + 5)], y < 8 ? 0xFF0000u : below) << when << " " << y;
    }
}

void ExpectRedBandOnTop(SDL_Window* window, const char* when) { ExpectRedBandOver(window, 0x0000FF, when); }

TEST(GfxDevicePresent, ShowsTheTopRowAtTheTopOfTheWindow) {
    WithShownWindow("gfx present", [](SDL_Window* window, GfxDevice& device) {
        DrawRedBand(device);
        ASSERT_TRUE(device.Present());
        ExpectRedBandOnTop(window, "drawn on the back buffer");
    });
}

// A surface copied whole onto the back buffer is what the present shows, and it stays shown
// when the surface changes afterwards.
TEST(GfxDevicePresent, ShowsASurfaceCopiedWholeOntoTheBackBuffer) {
    WithShownWindow("gfx present copy", [](SDL_Window* window, GfxDevice& device) {
        GfxTexture* surface = device.CreateTexture(kW, kH, GFX_FMT_A8R8G8B8, true);
        ASSERT_NE(surface, nullptr);
        ASSERT_TRUE(device.SetRenderTarget(0, surface));
        DrawRedBand(device);
        ASSERT_TRUE(device.SetRenderTarget(0, device.BackBuffer()));
        ASSERT_TRUE(device.Clear(GFX_CLEAR_TARGET, 0xFF00FF00, 1.0f, 0));
        ASSERT_TRUE(device.StretchRect(surface, nullptr, device.BackBuffer(), nullptr, false));
        for (const char* when : {"after the copy", "after the surface was cleared"}) {
            ASSERT_TRUE(device.Present());
            ExpectRedBandOnTop(window, when);
            ASSERT_TRUE(device.SetRenderTarget(0, surface));
            ASSERT_TRUE(device.Clear(GFX_CLEAR_TARGET, 0xFF00FF00, 1.0f, 0));
        }
    });
}

// A frame presented later reaches the window when it is finished, or else before anything of
// the next frame is drawn, whether the back buffer lives in the window or off it; the next
// frame is then shown by its own present.
TEST(GfxDevicePresent, AFramePresentedLaterIsShownBeforeTheNextIsDrawn) {
    struct Case {
        const char* name;
        bool inWindow;
        bool finish;  // FinishPresent before the next frame's clear
    };
    for (const Case& c : {Case{"off the window, finished", false, true},
                          Case{"off the window, next frame", false, false},
                          Case{"in the window, finished", true, true},
                          Case{"in the window, next frame", true, false}}) {
        SCOPED_TRACE(c.name);
        WithShownWindow("gfx present later", [&](SDL_Window* window, GfxDevice& device) {
            device.KeepBackBufferInWindow(c.inWindow);
            ASSERT_TRUE(device.BeginScene());
            DrawRedBand(device);
            ASSERT_TRUE(device.EndScene());
            ASSERT_TRUE(device.PresentLater());
            ASSERT_TRUE(device.BeginScene());
            if (c.finish) {
                device.FinishPresent();
                ExpectRedBandOnTop(window, "the frame presented later, finished");
            }
            ASSERT_TRUE(device.Clear(GFX_CLEAR_TARGET, 0xFF00FF00, 1.0f, 0));
            ExpectRedBandOnTop(window, "the frame presented later, once the next is drawn");
            // The next frame: the band again, over green, presented at once.
            DrawBand(device);
            ASSERT_TRUE(device.EndScene());
            ASSERT_TRUE(device.Present());
            ExpectRedBandOver(window, 0x00FF00, "the next frame");
        });
    }
}

}  // namespace KW_LOCAL
}  // namespace
