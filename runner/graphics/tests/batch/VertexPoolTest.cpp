// The storage behind the batch: the growing ring buffer, the pool of per-layout buffers
// with their four-frame reuse, the system-memory block, lock options, uploads and the
// drawing of a vertex-buffer record.
#include <gtest/gtest.h>

#include <stdexcept>

#include "GraphicsFixture.h"
#include "core/ProcessExit.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

class VertexPoolTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        Start();
        ASSERT_TRUE(Start_Frame());
    }
    void TearDown() override {
        End_Frame(false);
        GraphicsTest::TearDown();
    }
    void NextFrame() {
        End_Frame(false);
        Start_Frame();
    }
};

TEST_F(VertexPoolTest, RingBufferDoublesForALargeRequestAndDropsTheOldOne) {
    ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 24, 10), nullptr);
    ASSERT_NE(g_VertexPool.single, nullptr);
    EXPECT_EQ(g_VertexPool.single->size, 294912u);
    EXPECT_EQ(g_VertexPool.single->writePosition, 240u);
    ASSERT_NE(Graphics_AllocVerts(PR_LINELIST, nullptr, 24, 294912 / 24 + 1), nullptr);
    EXPECT_EQ(g_VertexPool.singleCapacity, 589824u);
    EXPECT_EQ(g_VertexPool.single->size, 589824u);
    EXPECT_EQ(g_VertexPool.head, g_VertexPool.single);
    EXPECT_EQ(g_VertexPool.single->next, nullptr);
}

TEST_F(VertexPoolTest, RingBufferAppendsWithoutOverwriteAndWrapsWithDiscard) {
    ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 16, 100), nullptr);
    EXPECT_EQ(g_VertexPool.single->lastLockOption, static_cast<uint32_t>(VLOCK_DISCARD));
    GraphicsFlush();
    ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 16, 100), nullptr);
    EXPECT_EQ(g_VertexPool.single->lastLockOption, static_cast<uint32_t>(VLOCK_NOOVERWRITE));
    EXPECT_EQ(g_VertexPool.single->batchStart, 1600u);
    GraphicsFlush();
    // The rest of the buffer is too small: back to the start.
    ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 16, 294912 / 16 - 150), nullptr);
    EXPECT_EQ(g_VertexPool.single->batchStart, 0u);
    EXPECT_EQ(g_VertexPool.single->lastLockOption, static_cast<uint32_t>(VLOCK_DISCARD));
}

TEST_F(VertexPoolTest, PoolBuffersHaveAMinimumSize) {
    struct Case {
        bool oneBatchPerBuffer;
        uint32_t size;
    };
    for (const Case& c : {Case{false, 16384}, Case{true, 4096}}) {
        VertexPool_FreeAll();
        g_VertexPool = VertexPoolState{};
        g_Display.oneBatchPerBuffer = c.oneBatchPerBuffer;
        Graphics_SetVertexBufferMethod(1);
        NextFrame();  // a frame end lowers the minimum with one batch per buffer
        ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 16, 100), nullptr);
        ASSERT_NE(g_Batch.current, nullptr);
        EXPECT_EQ(g_Batch.current->size, c.size) << c.oneBatchPerBuffer;
        EXPECT_EQ(g_Batch.current->format, static_cast<uint32_t>(GFX_FVF_BATCH16));
        EXPECT_EQ(g_Batch.current->lastLockOption, static_cast<uint32_t>(VLOCK_DISCARD));
        GraphicsFlush();
    }
}

TEST_F(VertexPoolTest, PoolBuffersAreReusedOnlyAfterFourFrames) {
    Graphics_SetVertexBufferMethod(1);
    ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 16, 10), nullptr);
    VertexPoolBuffer* first = g_Batch.current;
    GraphicsFlush();
    // In the same frame the same buffer takes the next batch.
    ASSERT_NE(Graphics_AllocVerts(PR_LINELIST, nullptr, 16, 10), nullptr);
    EXPECT_EQ(g_Batch.current, first);
    EXPECT_EQ(first->batchStart, 10u);
    GraphicsFlush();
    // A buffer of another layout is a separate one.
    ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 24, 10), nullptr);
    EXPECT_NE(g_Batch.current, first);
    GraphicsFlush();
    for (int frame = 1; frame <= 5; ++frame) {
        NextFrame();
        ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 16, 10), nullptr);
        if (frame < 5) {
            EXPECT_NE(g_Batch.current, first) << frame;
        } else {
            EXPECT_EQ(g_Batch.current, first) << frame;
            EXPECT_EQ(first->batchStart, 0u);
        }
        GraphicsFlush();
    }
}

TEST_F(VertexPoolTest, OneBatchPerBufferFillsABufferAfterItsBatch) {
    g_Display.oneBatchPerBuffer = true;
    Graphics_SetVertexBufferMethod(1);
    ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 16, 10), nullptr);
    VertexPoolBuffer* first = g_Batch.current;
    GraphicsFlush();
    EXPECT_EQ(first->writePosition, first->size);
    ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 16, 10), nullptr);
    EXPECT_NE(g_Batch.current, first);
}

TEST_F(VertexPoolTest, SystemMemoryBlockGrowsByDoubling) {
    Graphics_SetVertexBufferMethod(2);
    ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 36, 294912 / 36 + 1), nullptr);
    EXPECT_EQ(g_VertexPool.systemCapacity, 589824u);
    EXPECT_TRUE(g_VertexPool.used36);
    GraphicsFlush();
}

// Requests that join go on joining past the end of the ring buffer: the batch's vertices move
// to the ring's start (or into a larger ring), and the whole batch is one draw call with every
// vertex drawn.
TEST_F(VertexPoolTest, AJoinedBatchRunsOnPastTheEndOfTheRing) {
    // Vertices of an earlier batch leave the ring near its end, and a second case starts there.
    for (const int32_t before : {294912 / 16 - 100, 0}) {
        SCOPED_TRACE(before);
        GR_D3D_Clear(0xFF000000u, 1.0f, GFX_CLEAR_TARGET);
        if (before > 0) {
            ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, nullptr, 16, before), nullptr);
            Graphics_UnallocVerts(before);
            GraphicsFlush();
        }
        const int64_t calls = g_VertexPool.drawCalls;
        // 3 requests of 8,000 points in a colour of their own, spread in order over the 64 x 48
        // pixels: the last point on a pixel gives it its colour.
        const uint32_t kColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        auto pixelOf = [](int32_t p) { return static_cast<int32_t>(static_cast<int64_t>(p) * 3072 / 24000); };
        for (int32_t request = 0; request < 3; ++request) {
            auto* v = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_POINTLIST, nullptr, 16, 8000));
            ASSERT_NE(v, nullptr);
            for (int32_t i = 0; i < 8000; ++i) {
                const int32_t q = pixelOf(request * 8000 + i);
                v[i] = {static_cast<float>(q % 64) + 0.5f, static_cast<float>(q / 64) + 0.5f, 0.0f, kColours[request]};
            }
        }
        GraphicsFlush();
        EXPECT_EQ(g_VertexPool.drawCalls, calls + 1);
        for (const int32_t p : {0, 7999, 8000, 15999, 16000, 23999}) {
            const int32_t q = pixelOf(p);
            EXPECT_EQ(Pixel(q % 64, q / 64), kColours[p / 8000]) << p;
        }
        NextFrame();
    }
}

TEST_F(VertexPoolTest, BatchCountsTrianglesAndDrawCalls) {
    const int64_t calls = g_VertexPool.drawCalls;
    BatchRect(0, 0, 4, 4, 0xFFFFFFFFu);
    BatchRect(4, 0, 8, 4, 0xFFFFFFFFu);
    GraphicsFlush();
    EXPECT_EQ(g_VertexPool.drawCalls, calls + 1);
    EXPECT_EQ(g_VertexPool.triangles, 4);
    NextFrame();
    EXPECT_EQ(g_VertexPool.triangles, 0);
}

TEST_F(VertexPoolTest, UnknownVertexKindIsAFatalError) {
    Process_SetExitInterceptor([](int code) { throw std::runtime_error("exit " + std::to_string(code)); });
    EXPECT_THROW(Graphics_AllocVerts(PR_POINTLIST, nullptr, kVertexFormatIdBit | 3, 1), std::runtime_error);
    Process_SetExitInterceptor(nullptr);
}

TEST_F(VertexPoolTest, VertexFormatIdsDrawThroughTheFormatService) {
    static int applied = 0;
    applied = 0;
    Graphics_Services().vertexFormatStride = [](uint32_t id) { return id == (kVertexFormatIdBit | 1) ? 16u : 0u; };
    Graphics_Services().vertexFormatApply = [](uint32_t id) {
        ++applied;
        return g_pGfxDevice->SetFVF(GFX_FVF_BATCH16);
    };
    auto* v = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_POINTLIST, nullptr, kVertexFormatIdBit | 1, 1));
    ASSERT_NE(v, nullptr);
    v[0] = {3.5f, 3.5f, 0, 0xFFFFFFFFu};  // the centre of pixel (3, 3)
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(applied, 1);
}

TEST_F(VertexPoolTest, VertexBufferRecordUploadsAndDraws) {
    VertexPoolBuffer record;
    VertexPool_Create(&record, GFX_FVF_BATCH16, 3, 0);
    EXPECT_EQ(record.bufferBytes, 48u);
    EXPECT_EQ(record.flags & VPB_DYNAMIC, 0u);
    const BatchVertex16 triangle[3] = {{0, 0, 0, 0xFF00FF00u}, {12, 0, 0, 0xFF00FF00u}, {0, 12, 0, 0xFF00FF00u}};
    record.Upload(triangle, 1000);  // limited to the buffer's size
    const uint64_t calls = g_pGfxDevice->DrawCallCount();
    Graphics_DrawVertexBuffer(PR_TRIANGLELIST, 3, nullptr, &record);
    EXPECT_EQ(g_pGfxDevice->DrawCallCount(), calls + 1);
    EXPECT_EQ(Pixel(2, 2), 0xFF00FF00u);
    // More vertices than the buffer holds are never read.
    Graphics_DrawVertexBuffer(PR_TRIANGLELIST, 6, nullptr, &record);
    EXPECT_EQ(g_pGfxDevice->DrawCallCount(), calls + 1);
    record.Release();
    EXPECT_EQ(record.vertexBuffer, nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
