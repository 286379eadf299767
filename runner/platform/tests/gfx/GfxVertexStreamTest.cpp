// The vertex store: every write of a frame stays whole in the buffer until the frame is closed,
// frames the renderer has finished are written over without fresh storage, and a frame larger
// than the ring makes it grow. A frame that writes more than the ring's largest size waits for
// the renderer instead of taking fresh storage again and again, and its draws read their own
// vertices.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <utility>
#include <vector>

#include "GfxTestSupport.h"
#include "platform/gfx/GLVertexStream.h"

namespace {
namespace KW_LOCAL {

struct StreamCase {
    const char* what;
    size_t writeSize;
    int writesPerFrame;
    int frames;
    bool finishFrames;  // wait for the renderer before closing each frame
    bool expectGrowth;  // the ring ends larger than the store's first size
};

// The bytes of a write, different for each write.
std::vector<uint8_t> Pattern(size_t size, int serial) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(serial * 31 + i * 7);
    return bytes;
}

TEST_F(GfxDeviceTest, TheVertexStoreKeepsEachFramesWritesAndReusesFinishedFrames) {
    const size_t mb = size_t{1} << 20;
    const StreamCase cases[] = {
        {"finished frames of a quarter of the ring", mb, 1, 40, true, false},
        {"finished frames of many small writes", 24 * 1000, 30, 40, true, false},
        {"one frame larger than the ring", mb, 9, 1, false, true},
        {"one write larger than the ring", 9 * mb, 1, 2, true, true},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.what);
        GLVertexStream stream;
        ASSERT_TRUE(stream.Init());
        size_t firstCapacity = 0;
        int serial = 0;
        for (int frame = 0; frame < c.frames; ++frame) {
            // The writes since the storage was last replaced: (offset, serial).
            std::vector<std::pair<size_t, int>> live;
            for (int w = 0; w < c.writesPerFrame; ++w) {
                const std::vector<uint8_t> bytes = Pattern(c.writeSize, serial);
                const uint64_t replacements = stream.Replacements();
                size_t offset = 0;
                uint32_t error = 0;
                ASSERT_TRUE(stream.Write(bytes.data(), bytes.size(), &offset, &error)) << error;
                if (firstCapacity == 0) firstCapacity = stream.Capacity();
                if (stream.Replacements() != replacements) live.clear();
                EXPECT_EQ(offset % 16, 0u);
                ASSERT_LE(offset + bytes.size(), stream.Capacity());
                live.emplace_back(offset, serial++);
            }
            glBindBuffer(GL_ARRAY_BUFFER, stream.Buffer());
            for (const auto& [offset, id] : live) {
                std::vector<uint8_t> back(c.writeSize);
                glGetBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset),
                                   static_cast<GLsizeiptr>(back.size()), back.data());
                ASSERT_TRUE(back == Pattern(c.writeSize, id)) << "write " << id << " of frame " << frame;
            }
            if (c.finishFrames) glFinish();
            stream.EndFrame();
        }
        if (c.expectGrowth) {
            EXPECT_GT(stream.Capacity(), size_t{4} << 20);  // the store starts at 4 MB
        } else {
            // Only the first storage was ever made: finished frames are written over.
            EXPECT_EQ(stream.Replacements(), 1u);
            EXPECT_EQ(stream.Capacity(), firstCapacity);
        }
        stream.Release();
    }
}

// 160 writes of 1 MB in one frame: the store grows to its largest size and then keeps its
// storage, each write whole where it went.
TEST_F(GfxDeviceTest, AFrameLargerThanTheLargestStoreKeepsItsStorage) {
    const size_t mb = size_t{1} << 20;
    GLVertexStream stream;
    ASSERT_TRUE(stream.Init());
    size_t largest = 0;
    uint64_t replacementsAtLargest = 0;
    for (int serial = 0; serial < 160; ++serial) {
        const std::vector<uint8_t> bytes = Pattern(mb, serial);
        size_t offset = 0;
        uint32_t error = 0;
        ASSERT_TRUE(stream.Write(bytes.data(), bytes.size(), &offset, &error)) << error;
        ASSERT_LE(offset + bytes.size(), stream.Capacity());
        if (stream.Capacity() > largest) {
            largest = stream.Capacity();
            replacementsAtLargest = stream.Replacements();
        }
        std::vector<uint8_t> back(mb);
        glBindBuffer(GL_ARRAY_BUFFER, stream.Buffer());
        glGetBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(mb), back.data());
        ASSERT_TRUE(back == bytes) << "write " << serial;
    }
    // The largest store holds less than 100 of the writes: it was written over in this frame.
    EXPECT_LT(largest, 100 * mb);
    EXPECT_EQ(stream.Replacements(), replacementsAtLargest);
    stream.Release();
}

// 70 draws in one frame, each of a megabyte of vertices: triangles of no area, and last one that
// lights a pixel of its own in a colour of its own. Every pixel shows its draw's colour.
TEST_F(GfxDeviceTest, DrawsOfAFrameLargerThanTheLargestStoreEachDrawTheirOwnVertices) {
    Use2D();
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
    constexpr int kDraws = 70;
    constexpr size_t kTriangles = (size_t{1} << 20) / (3 * sizeof(Vertex16));
    const auto colourOf = [](int draw) { return 0xFF000000u | (static_cast<uint32_t>(draw) * 0x030507u + 0x402010u); };
    std::vector<Vertex16> v(kTriangles * 3);
    for (int draw = 0; draw < kDraws; ++draw) {
        for (Vertex16& corner : v) corner = {5.0f, 5.0f, 0.0f, 0xFFFFFFFFu};
        const float x = static_cast<float>(draw % 10 * 6 + 1), y = static_cast<float>(draw / 10 * 6 + 1);
        Vertex16* last = &v[v.size() - 3];
        last[0] = {x, y, 0.0f, colourOf(draw)};
        last[1] = {x + 3, y, 0.0f, colourOf(draw)};
        last[2] = {x, y + 3, 0.0f, colourOf(draw)};
        ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, kTriangles, v.data(), sizeof(Vertex16)));
    }
    const std::vector<uint32_t> px = Read();
    for (int draw = 0; draw < kDraws; ++draw) {
        const int x = draw % 10 * 6 + 1, y = draw / 10 * 6 + 1;
        EXPECT_EQ(px[static_cast<size_t>(y) * kWidth + x], colourOf(draw)) << "draw " << draw;
    }
}

}  // namespace KW_LOCAL
}  // namespace

#undef GL_GLEXT_PROTOTYPES
