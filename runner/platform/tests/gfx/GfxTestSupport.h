// A hidden window (or none, off-screen) with a fresh device per test, and the small helpers the device
// tests share: the 2-D view the graphics code sets, vertex records, read-back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/window/OSWindow.h"

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

struct Vertex36 {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};

static_assert(sizeof(Vertex16) == 16 && sizeof(Vertex24) == 24 && sizeof(Vertex36) == 36);

// Whether the tests run with the back buffer kept in the window (KW_TEST_BACK_BUFFER_IN_WINDOW=1;
// the build runs each test program of the device and the drawing both ways).
bool BackBufferInWindowWanted();
// Whether the tests run on an off-screen device, with DISPLAY and WAYLAND_DISPLAY taken out of the
// environment first (KW_TEST_OFFSCREEN_DEVICE=1; the build runs the device's tests that way too).
// Tests of a device on a window of their own are skipped then.
bool OffscreenDeviceWanted();

// The view and projection of a 2-D view of (0, 0, w, h), with the half-pixel shift
// for a port of the same size, as the graphics code builds them.
GfxMatrix View2D(float w, float h);
GfxMatrix Projection2D(float w, float h);

class GfxDeviceTest : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 64;
    static constexpr uint32_t kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    // Sets world, view and projection for 2-D drawing over the current target and
    // the states the 2-D drawing uses (no lighting, no culling, no depth test).
    void Use2D(uint32_t w = kWidth, uint32_t h = kHeight);
    // The back buffer (or a target) read as 32-bit values 0xAARRGGBB, top row first.
    std::vector<uint32_t> Read(GfxTexture* source = nullptr);
    // A solid rectangle of two triangles in room coordinates, 16-byte vertices.
    void FillRect(float x1, float y1, float x2, float y2, uint32_t colour, float z = 0.0f);
    // A rectangle as a strip of four 24-byte vertices (the GFX_FVF_BATCH24 layout set), all of
    // one colour, with the texture's corners at its corners; whether the draw went through.
    bool DrawTexturedRect(float x1, float y1, float x2, float y2, uint32_t colour);

    std::unique_ptr<GfxDevice> m_Device;
};

constexpr uint32_t kBlack = 0xFF000000;

