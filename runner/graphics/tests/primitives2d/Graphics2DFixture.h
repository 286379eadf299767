// The graphics started with the texture array, matrices and views of the 2-D drawing
// installed, the draw colour at its start, and fatal run-time errors caught as exceptions
// that keep their message. Shared by the 2-D drawing tests.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "GraphicsFixture.h"

// A fatal run-time error seen by a test.
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Graphics2DTest : public GraphicsTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Begins a frame cleared to the colour (0xAARRGGBB as the device keeps it).
    void BeginFrame(uint32_t clearColour = 0xFF000000u);
    // The pixels of the back buffer that differ from the colour, as (x, y) pairs.
    std::vector<std::pair<int32_t, int32_t>> PixelsNot(uint32_t colour);
    // Draw calls since the last BeginFrame (flushing first).
    uint64_t DrawCalls();
    // The vertices of the batch not yet drawn, as 24-byte or 16-byte records.
    template <typename V>
    std::vector<V> PendingVertices() const {
        const auto* first = reinterpret_cast<const V*>(g_Batch.writeBase);
        if (first == nullptr) return {};
        return std::vector<V>(first, first + g_Batch.vertexCount);
    }
    // A texture index made from 32-bit pixels (0xAARRGGBB).
    int32_t MakeTexture(int32_t width, int32_t height, std::vector<uint32_t> pixels);

public:
    // The message of the last fatal error.
    static std::string s_LastError;

private:
    uint64_t m_FrameCalls = 0;
    bool m_InFrame = false;
};

// A PNG file in memory of 32-bit pixels (0xAARRGGBB).
std::vector<uint8_t> EncodePNG(int32_t width, int32_t height, const std::vector<uint32_t>& pixels);
