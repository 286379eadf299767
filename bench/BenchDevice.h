// The graphics device for the benchmarks that draw: a hidden 512 x 512 window with the device
// on it, and a projection that maps its pixels, top row first. Needs a display (Xvfb will do).
#pragma once
#include "graphics/GraphicsDevice.h"
#include "platform/window/OSWindow.h"

constexpr int kBenchDeviceSize = 512;

// Opens the window and the device once; false when there is no display or no device.
inline bool BenchDevice_Open() {
    static bool tried = false, ok = false;
    if (tried) return ok;
    tried = true;
    if (!OSWindow_InitVideo()) return false;
    GfxDevice_PrepareWindowAttributes();
    OSWindowDesc desc;
    desc.width = kBenchDeviceSize;
    desc.height = kBenchDeviceSize;
    desc.opengl = true;
    desc.hidden = true;
    ok = OSWindow_Create(desc) && GR_D3D_Init(OSWindow_GetHandle(), kBenchDeviceSize, kBenchDeviceSize, 0);
    return ok;
}

// Draws in the window's pixels: x to the right, y down, pixel centres on whole numbers.
inline void BenchDevice_SetPixelProjection() {
    constexpr float size = static_cast<float>(kBenchDeviceSize);
    GfxMatrix projection{};
    projection.m[0][0] = 2.0f / size;
    projection.m[1][1] = -2.0f / size;
    projection.m[2][2] = 1.0f;
    projection.m[3][0] = -1.0f - 1.0f / size;
    projection.m[3][1] = 1.0f + 1.0f / size;
    projection.m[3][3] = 1.0f;
    g_pGfxDevice->SetTransform(GFX_TS_PROJECTION, projection);
}
