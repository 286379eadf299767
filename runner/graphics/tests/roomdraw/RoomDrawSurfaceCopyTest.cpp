// The application surface reaching the window: copied as it is when drawing it 1:1 would give
// exactly its pixels, drawn when a state the copy cannot honour is in force.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "SurfaceFixture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/RoomDraw.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

// Every pixel different, some translucent: a blended or shifted transfer shows.
uint32_t PatternPixel(int32_t x, int32_t y) {
    const uint32_t alpha = (x + y) % 3 == 0 ? 0x40u : 0xFFu;
    return (alpha << 24) | (static_cast<uint32_t>(x * 4) << 16) | (static_cast<uint32_t>(y * 5) << 8) |
           static_cast<uint32_t>((x * y) & 0xFF);
}

constexpr uint32_t kBackground = 0xFF00FF00u;  // the back buffer before the frame

struct CopyGame {
    std::vector<uint32_t> pattern;
    std::function<void()> postDraw;  // what the post-draw event does (none: no such event)
    class RoomDrawCopy* test = nullptr;
};

class RoomDrawCopy : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        RoomDraw_Reset();
        RoomDraw_InstallServices();
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) m_Game.pattern.push_back(PatternPixel(x, y));
        m_Game.test = this;
        m_Scene.width = kWidth;
        m_Scene.height = kHeight;
        m_Scene.context = &m_Game;
        m_Scene.runEvent = [](void* context, int32_t, int32_t subtype, void (*beforeFirst)(void*), void* data) {
            auto* game = static_cast<CopyGame*>(context);
            if (subtype != kDrawPost || !game->postDraw) return false;
            if (beforeFirst != nullptr) beforeFirst(data);
            game->postDraw();
            return true;
        };
        // The room's content: the pattern written straight into the application surface.
        m_Scene.drawContent = [](void* context, const RoomDrawRect&) {
            auto* game = static_cast<CopyGame*>(context);
            GraphicsFlush();
            game->test->Fill(game->pattern);
        };
    }
    void TearDown() override {
        RoomDraw_Reset();
        SurfaceTest::TearDown();
    }

public:
    void Fill(const std::vector<uint32_t>& pixels) { FillSurface(g_ApplicationSurface, pixels); }

protected:
    CopyGame m_Game;
    RoomDrawScene m_Scene;
};

TEST_F(RoomDrawCopy, APlainFrameCopiesTheSurfaceWithoutDrawingIt) {
    GR_D3D_Clear(0xFF00FF00u, 1.0f, 1);
    const uint64_t draws = g_pGfxDevice->DrawCallCount();
    DrawRoom(m_Scene);
    EXPECT_EQ(ReadBackBuffer(), m_Game.pattern);
    EXPECT_EQ(g_pGfxDevice->DrawCallCount(), draws);
}

// A post-draw event leaves a state behind that the transfer must honour.
struct StateCase {
    const char* what;
    std::function<void()> postDraw;
    std::function<uint32_t(int32_t x, int32_t y)> expect;
};

TEST_F(RoomDrawCopy, AStateTheCopyCannotHonourDrawsTheSurface) {
    const StateCase cases[] = {
        {"a world transform", [] { GR_Transform_SetTranslation(8.0f, 0.0f, 0.0f); },
         [](int32_t x, int32_t y) { return x < 8 ? kBackground : PatternPixel(x - 8, y); }},
        {"a view of another place", [] { GR_SetView(0.0f, 4.0f, kWidth, kHeight, 0.0f); },
         [](int32_t x, int32_t y) { return y >= kHeight - 4 ? kBackground : PatternPixel(x, y + 4); }},
        {"the red channel alone written", [] { D3D_SetRenderStateKind(RS_COLORWRITEENABLE, 1); },
         [](int32_t x, int32_t y) { return (kBackground & 0xFF00FFFFu) | (PatternPixel(x, y) & 0x00FF0000u); }},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_Game.postDraw = c.postDraw;
        GR_D3D_Clear(0xFF00FF00u, 1.0f, 1);
        DrawRoom(m_Scene);
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (pixels[static_cast<size_t>(y * kWidth + x)] != c.expect(x, y) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " " << pixels[y * kWidth + x]
                                  << " expected " << c.expect(x, y);
        // Put back what the event changed, for the next case.
        GR_Transform_SetIdentity();
        D3D_SetRenderStateKind(RS_COLORWRITEENABLE, 15);
    }
}

}  // namespace KW_LOCAL
}  // namespace
