// The debug overlay on a real device: the frame measure behind fps_real and the run's
// statistics, the bar store's limits, the bars and frame-rate text as read back, the bitmap
// font's text routines, the menu's gestures and toggles, and the drawing state it leaves.
#include <gtest/gtest.h>

#include <string>

#include "OverlayFixture.h"
#include "graphics/DebugFont.h"
#include "graphics/DebugOverlayMenu.h"
#include "graphics/DebugOverlayText.h"
#include "graphics/GRTexture.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t kRed = 0xFF0000FFu;    // script order
constexpr uint32_t kBlue = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

int32_t GlyphWidth(char c) { return kDebugFontGlyphs[static_cast<unsigned char>(c) - kDebugFontFirst][2]; }

bool AnyLit(const std::vector<uint32_t>& pixels) {
    for (uint32_t p : pixels) {
        if (p != 0) return true;
    }
    return false;
}

// A frame without pushes: "Total" runs from the reset to the end; the previous present counts.
TEST_F(OverlayTest, TheFrameRateAndTheRunStatisticsComeFromTotalAndThePresent) {
    g_Display.presentMicroseconds = 4000;
    for (int frame = 1; frame <= 101; ++frame) {
        Frame(0, {}, 12000);
        ASSERT_EQ(DebugOverlay_FrameRate(), 62.5f);
    }
    int32_t minFps = 0, maxFps = 0, avgFps = 0;
    DebugOverlay_FrameRateStats(&minFps, &maxFps, &avgFps);
    EXPECT_EQ(minFps, 2147483647);
    EXPECT_EQ(maxFps, -2147483647 - 1);
    EXPECT_EQ(avgFps, 30);

    Frame(0, {}, 12000);
    DebugOverlay_FrameRateStats(&minFps, &maxFps, &avgFps);
    EXPECT_EQ(minFps, 62);
    EXPECT_EQ(maxFps, 62);
    EXPECT_EQ(avgFps, 46);
    m_Log->Clear();
    Display_DumpFPSStats();
    EXPECT_NE(m_Log->Text().find("minFPS, maxFPS, avgFPS\n62, 62, 46\n"), std::string::npos) << m_Log->Text();

    // A frame of no measurable length is 1 microsecond long.
    g_Display.presentMicroseconds = 0;
    Frame(500, {}, 500);
    EXPECT_EQ(DebugOverlay_FrameRate(), 1000000.0f);
}

// The end of the frame closes every open bar; past 20 open bars pushes are counted but not
// stacked; past 1,024 bars none is recorded; pops stay paired with their pushes throughout.
TEST_F(OverlayTest, OpenBarsCloseAtTheFrameEndAndPushesStayPairedPastTheLimits) {
    // Bars left open: they and "Total" end at the frame end.
    Frame(0, {{100, kRed}, {200, kBlue}}, 9000);
    ASSERT_EQ(g_DebugOverlay.barCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_DebugOverlay.bars[i].end, 9000u) << i;
        EXPECT_FALSE(g_DebugOverlay.bars[i].open) << i;
    }
    EXPECT_EQ(g_DebugOverlay.depth, 0);
    EXPECT_EQ(DebugOverlay_FrameRate(), 1000000.0f / 9000.0f);

    // 30 nested pushes (31 open with "Total"): the first 20 are stacked; the pops of the 11
    // beyond close nothing, the next pop closes the 20th bar.
    std::vector<Mark> marks;
    for (uint64_t i = 1; i <= 30; ++i) marks.push_back({i, kGreen});
    for (uint64_t i = 1; i <= 11; ++i) marks.push_back({100 + i, 0});
    marks.push_back({500, 0});
    Frame(0, marks, 1000);
    ASSERT_EQ(g_DebugOverlay.barCount, kOverlayMaxOpen);
    EXPECT_EQ(g_DebugOverlay.bars[19].end, 500u);
    EXPECT_EQ(g_DebugOverlay.bars[18].end, 1000u) << "closed at the frame end";
    EXPECT_EQ(g_DebugOverlay.bars[0].end, 1000u);

    // 1,100 push-pop pairs: 1,024 bars in all; the pairs past the limit leave "Total" open.
    marks.clear();
    for (uint64_t i = 1; i <= 1100; ++i) {
        marks.push_back({i, kGreen});
        marks.push_back({i, 0});
    }
    Frame(0, marks, 5000);
    EXPECT_EQ(g_DebugOverlay.barCount, kOverlayMaxBars);
    EXPECT_EQ(g_DebugOverlay.bars[0].end, 5000u);
    EXPECT_EQ(DebugOverlay_FrameRate(), 200.0f);
}

// The frame reset zeroes the texture-change and batch-draw counters.
TEST_F(OverlayTest, TheFrameResetZeroesTheTextureAndBatchCounters) {
    g_TextureSwapCount = 7;
    g_BatchDrawCount = 9;
    ASSERT_TRUE(Start_Frame());
    EXPECT_EQ(g_TextureSwapCount, 0);
    EXPECT_EQ(g_BatchDrawCount, 0);
    BatchRect(0, 0, 4, 4, 0xFFFFFFFFu);
    GraphicsFlush();
    EXPECT_EQ(g_BatchDrawCount, 1);
    End_Frame(false);
}

// Bars at row 18 in device colour, white ticks at the quarters; paused by the debugger the
// bars vanish while the frame-rate text stays.
TEST_F(OverlayTest, TimingBarsAndTicksAreReadBackAndVanishWhileTheDebuggerPauses) {
    Flags() = kOverlayTimings;
    const std::vector<Mark> marks = {{4000, kRed}, {8000, 0}};
    Frame(0, marks, 16667);
    EXPECT_EQ(Pixel(10, 18) & 0xFFFFFFu, 0x800000u);
    EXPECT_EQ(Pixel(50, 18) & 0xFFFFFFu, 0xFF0000u);
    for (int32_t x : {0, 160, 320, 480}) EXPECT_EQ(Pixel(x, 18) & 0xFFFFFFu, 0xFFFFFFu) << x;
    EXPECT_EQ(Pixel(200, 18) & 0xFFFFFFu, 0u) << "past the end of Total";
    const std::vector<uint32_t> text = Region(0, 0, 200, 17);
    EXPECT_TRUE(AnyLit(text));

    s_Paused = true;
    Frame(0, marks, 16667);
    for (int32_t x : {10, 50, 160}) EXPECT_EQ(Pixel(x, 18) & 0xFFFFFFu, 0u) << x;
    EXPECT_TRUE(AnyLit(Region(0, 0, 200, 17)));
}

// The frame-rate text: the whole rate and "fps", two tabs, the texture changes and the batch
// draws in parentheses, white outlined in black at (0, 0) (shown alone while the debugger
// pauses).
TEST_F(OverlayTest, TheFrameRateTextNamesTheRateTheTextureChangesAndTheBatchDraws) {
    Flags() = kOverlayTimings;
    s_Paused = true;
    Frame(0, {}, 16667);
    const std::vector<uint32_t> shown = Region(0, 0, 300, 17);
    bool matched = false;
    for (int textures = 0; textures <= 4 && !matched; ++textures) {
        for (int batches = 0; batches <= 4 && !matched; ++batches) {
            const std::string expected = "59fps\t\t(" + std::to_string(textures) + ")(" + std::to_string(batches) + ")";
            matched = Drawn(0, 0, 300, 17, [&] {
                          DebugOverlay_PrintOutlined(0, 0, 0xFF000000u, kWhite, "%s", expected.c_str());
                      }) == shown;
        }
    }
    EXPECT_TRUE(matched);
}

// Tabs go to the next multiple of 64 (one already on it stays); characters below 32 other
// than tab, and above 136, draw nothing and do not advance; the width sums glyphs only.
TEST_F(OverlayTest, TabsControlCharactersAndWidthsOfTheBitmapFont) {
    Graphics_SetVertexBufferMethod(2);  // the batch's vertices counted in one block
    ASSERT_TRUE(Start_Frame());
    struct Case {
        float x;
        const char* text;
        int32_t width;
        uint32_t vertices;
    };
    const int32_t a = GlyphWidth('A'), b = GlyphWidth('B'), space = GlyphWidth(' ');
    const Case cases[] = {
        {64, "\t", 0, 0},
        {65, "\t", 63, 0},
        {0, "A\tB", 64 + b, 12},
        {0, "A\x01\x1f\xc8\xff" "B", a + b, 12},
        {0, "A B", a + space + b, 12},
        {10.75f, "A", a - 1, 6},
    };
    for (const Case& c : cases) {
        GraphicsFlush();
        EXPECT_EQ(DebugFont_DrawText(c.x, 0, 1, 1, kWhite, c.text, 100), c.width) << c.text;
        EXPECT_EQ(g_Batch.type < 0 ? 0u : g_Batch.vertexCount, c.vertices) << c.text;
    }
    EXPECT_EQ(DebugFont_DrawText(0, 0, 2, 1, kWhite, "AB", 1), 2 * a) << "scaled, one character";
    EXPECT_EQ(DebugOverlay_TextWidth("A\tB", 100), a + b);
    EXPECT_EQ(DebugOverlay_TextWidth("AB", 1), a);
    EXPECT_EQ(DebugOverlay_LineHeight(), kDebugFontGlyphs['@' - kDebugFontFirst][3] + 2);

    EXPECT_EQ(DebugOverlay_PrintOutlined(0, 0, 0xFF000000u, kWhite, "%s%d", "A", 7),
              a + GlyphWidth('7') + 2);
    const char* none = nullptr;
    GraphicsFlush();
    EXPECT_EQ(DebugOverlay_PrintOutlined(0, 0, 0xFF000000u, kWhite, none), 0);
    EXPECT_EQ(DebugOverlay_Print(0, 0, kWhite, none), 0);
    EXPECT_EQ(DebugOverlay_PrintCentred(0, 640, kWhite, none), 0);
    EXPECT_LT(g_Batch.type, 0) << "nothing drawn";

    // Formatted texts are cut at 2,047 characters.
    const std::string longText(3000, '!');
    EXPECT_EQ(DebugOverlay_Print(0, 0, kWhite, "%s", longText.c_str()), 2047 * GlyphWidth('!'));
    // Drawn directly, a text longer than the batch holds at once is drawn in pieces.
    const std::string longer(20000, '!');
    EXPECT_EQ(DebugFont_DrawText(0, 0, 1, 1, kWhite, longer.c_str(), 20000), 20000 * GlyphWidth('!'));
    End_Frame(false);
}

// A glyph draws inside its box (one row lower by the overlay's view), in device colour.
TEST_F(OverlayTest, GlyphsAreDrawnInsideTheirBoxInDeviceColour) {
    const int32_t width = GlyphWidth('H');
    const std::vector<uint32_t> shown = Drawn(0, 0, 30, 20, [] { DebugOverlay_Print(0, 0, kRed, "H"); });
    int lit = 0;
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            const uint32_t p = shown[static_cast<size_t>(y) * 30 + x];
            if (p == 0) continue;
            ++lit;
            EXPECT_EQ(p & 0xFFFFu, 0u) << x << "," << y << " red only";
            EXPECT_TRUE(x <= width && y <= 16) << x << "," << y << " inside the box";
        }
    }
    EXPECT_GT(lit, 10);
}

// The strip, the banner with the object marker, the game line and CLOSE; toggles only when
// unlocked.
TEST_F(OverlayTest, TheMenuShowsItsBannerGameLineCloseLabelAndUnlockedToggles) {
    struct Case {
        bool marker;
        const char* game;
        int32_t flags;
    };
    const Case cases[] = {
        {false, nullptr, kOverlayMenuShown},
        {true, "Sky", kOverlayMenuShown},
        {false, "Sky", kOverlayMenuShown | kOverlayUnlocked | kOverlayTimings},
    };
    for (const Case& c : cases) {
        s_Marker = c.marker;
        s_GameName = c.game;
        Flags() = c.flags;
        Frame(0, {}, 16667);
        const std::vector<uint32_t> shown = Region(0, 0, kGameWidth, 100);
        Flags() = 0;
        const std::vector<uint32_t> expected = Drawn(0, 0, kGameWidth, 100, [&] {
            if ((c.flags & kOverlayTimings) != 0) {
                DebugOverlay_DrawTimings();
            }
            DebugOverlay_FillRect(0, 0, kGameWidth, 100, 0xC0000000u);
            DebugOverlay_PrintCentred(40, kGameWidth, kWhite, "Zuna Forge Runner v1.0(999)[r32908]%s",
                                      c.marker ? "*" : " ");
            if (c.game != nullptr) DebugOverlay_PrintCentred(54, kGameWidth, kWhite, "Game : %s v2.7", c.game);
            DebugOverlay_Print(kGameWidth - 80, 80, kWhite, "CLOSE");
            if ((c.flags & kOverlayUnlocked) != 0) {
                DebugOverlay_Print(10, 10, kWhite, "FPS : ON");
                DebugOverlay_Print(10, 30, kWhite, "AUDIO : OFF");
            }
        });
        // The frame-rate text of the timing case is left out: compare below its rows.
        const size_t from = (c.flags & kOverlayTimings) != 0 ? static_cast<size_t>(21) * kGameWidth : 0;
        EXPECT_TRUE(std::equal(shown.begin() + static_cast<std::ptrdiff_t>(from), shown.end(),
                               expected.begin() + static_cast<std::ptrdiff_t>(from)))
            << c.marker << " " << (c.game ? c.game : "-") << " " << c.flags;
    }
}

}  // namespace KW_LOCAL
}  // namespace
