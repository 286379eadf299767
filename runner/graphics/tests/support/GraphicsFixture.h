// A hidden game window shared by a test program, and a fixture that starts the graphics
// on it for each test (and shuts them down after), with the log captured and the 2-D
// transforms of a 64 x 48 screen set on the device.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Console.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/VertexBatch.h"
#include "platform/window/OSWindow.h"

// Replaces the main console with one that keeps the text, for the life of the object.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    std::string Text() const;
    void Clear();

private:
    TErrStreamConsole m_Console;
    tagIConsole* m_Previous;
};

// The shared window (made once, hidden); null when no display can be had.
OSWindowHandle* TestWindow();

// Puts every graphics global back to its start value.
void ResetGraphicsGlobals();

class GraphicsTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;

    void SetUp() override;
    void TearDown() override;
    // Starts the graphics (a separate step so tests can set options first).
    void Start(uint32_t optionFlags = 0);
    // The world, view and projection of a 2-D view of the screen, set on the device.
    void Use2DTransforms();
    // The back buffer as 0xAARRGGBB values, top row first.
    std::vector<uint32_t> ReadBackBuffer();
    uint32_t Pixel(int32_t x, int32_t y);
    // A filled rectangle of two triangles through the batch (16-byte vertices).
    void BatchRect(float x1, float y1, float x2, float y2, uint32_t deviceColour, float z = 0.0f);

    CapturedLog* m_Log = nullptr;
};
