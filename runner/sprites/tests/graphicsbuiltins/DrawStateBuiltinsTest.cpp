// Colours, draw state, display settings and the window as scripts see them through the
// built-ins.
#include <gtest/gtest.h>

#include <string>

#include "GraphicsBuiltinFixture.h"
#include "game/GameHeader.h"
#include "game/GameStart.h"
#include "game/MainLoop.h"
#include "game/WindowProc.h"
#include "graphics/DrawTPE.h"
#include "graphics/Font.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surface.h"
#include "graphics/TextDraw.h"
#include "graphics/VertexBatch.h"
#include "platform/window/OSWindow.h"
#include "sprites/GraphicsFunctions.h"

namespace {
namespace KW_LOCAL {

using DrawStateBuiltinsTest = GraphicsBuiltinTest;

TEST_F(DrawStateBuiltinsTest, ColoursMadeFromAndTakenApartIntoHueSaturationAndValue) {
    const struct {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"make_colour_hsv", {0, 255, 255}, 255},           // pure red
        {"make_color_hsv", {256, 255, 255}, 255},          // the hue's low byte: 0
        {"make_colour_hsv", {85, 255, 255}, 65280},        // 120 degrees: green
        {"make_colour_hsv", {170, 255, 255}, 16711680},    // 240 degrees: blue
        {"make_colour_hsv", {0, 0, 128}, 0x808080},        // no saturation: grey of the value
        {"make_colour_hsv", {-1, 255, 255.9}, 0x0000FF},   // -1 is 255: 360 degrees, red again
        {"make_colour_hsv", {42.5, 255, 255}, 0x00FCFF},   // 42 of 255 is 59.3 degrees: nearly yellow
        {"colour_get_hue", {65280}, 85},
        {"color_get_hue", {16711680}, 170},
        {"colour_get_hue", {16777215}, 0},
        {"colour_get_saturation", {16777215}, 0},
        {"color_get_saturation", {255}, 255},
        {"colour_get_value", {0x000080}, 128},
        {"color_get_value", {0}, 0},
        {"colour_get_hue", {0x0080FF}, 21},                // orange: 30.1 degrees
        {"colour_get_value", {0x7F000000 + 0x40}, 64},     // the top byte does not count
    };
    // Three arguments mark a case that makes a colour, one argument a case that takes one apart;
    // the table has no other counts.
    for (const auto& c : cases) {
        ScriptValue r = c.args.size() == 3 ? Call(c.name, {c.args[0], c.args[1], c.args[2]}) : Call(c.name, {c.args[0]});
        EXPECT_EQ(r.Kind(), VALUE_REAL) << c.name;
        EXPECT_EQ(r.Real(), c.expected) << c.name << " " << c.args[0];
    }
}

// Alpha is limited to 0..1 and kept as a byte with the fraction dropped: 0.5 * 255 = 127.5 becomes
// 127 and 0.999 * 255 = 254.7 becomes 254. Reading back divides by 255, so 0.5 does not come back
// as 0.5.
TEST_F(DrawStateBuiltinsTest, DrawColourAndAlphaReadBackAsScriptsSetThem) {
    const struct {
        double alpha;
        double readBack;
    } alphas[] = {{1.5, 1.0}, {0.5, 127.0 / 255.0}, {-1, 0.0}, {1.0, 1.0}, {0.999, 254.0 / 255.0}};
    for (const auto& a : alphas) {
        Call("draw_set_alpha", {a.alpha});
        EXPECT_EQ(Call("draw_get_alpha").Real(), a.readBack) << a.alpha;
    }
    // Alpha 0.5 is the byte 0x7F, the top byte expected in both device colours below.
    Call("draw_set_alpha", {0.5});
    Call("draw_set_colour", {0x7F123456 + 0.0});
    EXPECT_EQ(Call("draw_get_color").Real(), 0x123456);
    // The colour keeps the alpha, which sits in the device colour's top byte.
    EXPECT_EQ(GR_GetColour(), 0x7F123456u);
    Call("draw_set_color", {255});
    EXPECT_EQ(Call("draw_get_colour").Real(), 255);
    // The stored colour has red and blue swapped against the script's: 255, red in the low byte,
    // becomes 0xFF0000, still under the alpha 0x7F.
    EXPECT_EQ(g_DrawColour.colour, 0x7FFF0000u);
}

// Each blend mode sets a pair of source and destination factors. Mode 9 is not a known one and
// gets the same pair as mode 0, which comes just before it in the table.
TEST_F(DrawStateBuiltinsTest, RenderStatesFollowTheBlendModesMasksAndAlphaTest) {
    const struct {
        int mode;
        uint32_t source, destination;
    } modes[] = {{1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {0, 5, 6}, {9, 5, 6}};
    for (const auto& m : modes) {
        Call("draw_set_blend_mode", {m.mode});
        EXPECT_EQ(RenderStateCache::GetRenderState(RS_SRCBLEND), m.source) << m.mode;
        EXPECT_EQ(RenderStateCache::GetRenderState(RS_DESTBLEND), m.destination) << m.mode;
    }
    // The extended call hands over both factors as they are, without the table of modes.
    Call("draw_set_blend_mode_ext", {9, 3});
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_SRCBLEND), 9u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_DESTBLEND), 3u);
    // The four switches become bits 0 to 3 of the mask. 0.6 counts as on and 0.5 as off, so the
    // first and third are set: 1 + 4 = 5.
    Call("draw_set_colour_write_enable", {1, 0, 0.6, 0.5});
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_COLORWRITEENABLE) & 0xF, 5u);
    Call("draw_set_alpha_test", {1});
    // The reference value loses its fraction, so 40.7 reads back as 40.
    Call("draw_set_alpha_test_ref_value", {40.7});
    EXPECT_EQ(Call("draw_get_alpha_test").Real(), 1);
    EXPECT_EQ(Call("draw_get_alpha_test_ref_value").Real(), 40);
    Call("draw_set_alpha_test", {0.5});
    EXPECT_EQ(Call("draw_get_alpha_test").Real(), 0);
}

TEST_F(DrawStateBuiltinsTest, PrecisionAlignmentAndFontFallBackToTheirDefaults) {
    // Precision is limited to 4..64 and rounded down to a multiple of 4: 30 becomes 28, 2 and -5
    // become 4, and 100 becomes 64.
    for (auto [given, kept] : {std::pair{30, 28}, {2, 4}, {100, 64}, {64, 64}, {-5, 4}}) {
        Call("draw_set_circle_precision", {given});
        EXPECT_EQ(g_DrawColour.circlePrecision, kept) << given;
    }
    Call("draw_set_halign", {2});
    Call("draw_set_valign", {1});
    EXPECT_EQ(g_TextState.halign, 2);
    EXPECT_EQ(g_TextState.valign, 1);
    // Both alignments are away from 0 at this point, so the fall to 0 for a value out of range can
    // be seen.
    Call("draw_set_halign", {5});
    Call("draw_set_valign", {-1});
    EXPECT_EQ(g_TextState.halign, 0);
    EXPECT_EQ(g_TextState.valign, 0);
    GR_Text_SetHAlign_Direct(1);
    EXPECT_EQ(g_TextState.halign, 1);

    // A font made from a two-frame sprite, there to be selected, deleted and selected again by its
    // old index.
    const int32_t font = Font_AddSprite(MakeSprite({kWhite, kWhite}), 32, false, 0);
    Call("draw_set_font", {font});
    EXPECT_EQ(g_TextState.font, font);
    ASSERT_TRUE(Font_Delete(font));
    Call("draw_set_font", {font});  // deleted: the built-in default font
    EXPECT_EQ(g_TextState.font, -1);
    // The index -1 still leaves a font to draw with, so text calls have something to use after a
    // font is deleted.
    EXPECT_NE(GR_Text_Font(), nullptr);
    GR_Text_SetFont_Direct(12345);
    EXPECT_EQ(g_TextState.font, -1);
    // The flag is read as a truth value: 1 turns it on and 0.4 turns it off again.
    Call("shader_enable_corner_id", {1});
    EXPECT_TRUE(g_CornerIdFlag);
    Call("shader_enable_corner_id", {0.4});
    EXPECT_FALSE(g_CornerIdFlag);
}

// The start-up switches and the method in force are global, so the settings are saved here and put
// back at the end.
TEST_F(DrawStateBuiltinsTest, VertexBufferMethodsAndTheStartUpSwitches) {
    const RunnerSettings saved = g_RunnerSettings;
    g_RunnerSettings.singleVertexBuffer = true;
    g_RunnerSettings.noVertexBuffer = false;
    const struct {
        int set;
        int method;
    } steps[] = {{1, 1}, {3, 1}, {2, 2}, {-1, 2}, {0, 0}};
    // The steps build on each other: 3 and -1 are outside 0..2 and leave the method of the step
    // before, 1 and 2 in turn. The setter answers 0 either way.
    for (const auto& s : steps) {
        EXPECT_EQ(Call("display_set_windows_vertex_buffer_method", {s.set}).Real(), 0);
        EXPECT_EQ(Call("display_get_windows_vertex_buffer_method").Real(), s.method) << s.set;
        EXPECT_EQ(Graphics_GetVertexBufferMethod(), s.method) << s.set;
    }
    // -novb alone: scripts still see method 0 while the batch draws from memory.
    g_RunnerSettings.noVertexBuffer = true;
    // Run again so that the changed switch takes effect; setting the field alone does not change
    // the method in use.
    InitGraphicsFunctions();
    EXPECT_EQ(Call("display_get_windows_vertex_buffer_method").Real(), 0);
    EXPECT_EQ(Graphics_GetVertexBufferMethod(), 2);
    GR_SetColour(0xFFFFFF);
    // A drawn pixel shows that the batch really works with the method scripts are not told about.
    GR_Draw_Rectangle(0, 0, 10, 10, false);
    EXPECT_EQ(Pixel(5, 5), kWhite);
    g_RunnerSettings = saved;
    // Putting the settings back is not enough. They must also be applied, or the next test would
    // still draw with method 2.
    Display_ApplyVertexBufferSettings();
}

// The setters answer 1 for success and 0 for failure. A surface is lost when the device is reset,
// so its disappearance shows that the reset took place.
TEST_F(DrawStateBuiltinsTest, DisplaySettersAnswerTheModeSwitchAndResetTheDevice) {
    const int32_t surface = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_Exists(surface));
    // Nothing asked for: the empty change succeeds, and the device is reset all the same.
    EXPECT_EQ(Call("display_set_size", {0, 0}).Real(), 1);
    EXPECT_FALSE(Surface_Exists(surface));
    const double width = Call("display_get_width").Real();
    EXPECT_GT(width, 0);
    // The current width with no other wish is no real change and succeeds. One pixel more asks for
    // a mode the display does not have, so both the setter and the test call answer 0.
    EXPECT_EQ(Call("display_set_all", {width, -1, 0, 0}).Real(), 1);
    EXPECT_EQ(Call("display_set_size", {width + 1, 0}).Real(), 0);
    EXPECT_EQ(Call("display_test_all", {width + 1, 0, 0, 0}).Real(), 0);
    EXPECT_EQ(Call("display_get_orientation").Real(), 0);

    // The countdown is cleared before each call under test, so a 1 afterwards can come only from
    // that call.
    g_FrameTiming.resizeCountdown = 0;
    Call("display_reset", {0x104, 1});  // the multisample level is the low byte
    EXPECT_EQ(g_Display.multisampleLevel, 4);
    EXPECT_TRUE(g_Display.vsyncWanted);
    EXPECT_EQ(g_FrameTiming.resizeCountdown, 1);
    g_FrameTiming.resizeCountdown = 0;
    EXPECT_EQ(Call("display_set_windows_alternate_sync", {1}).Real(), 0);
    EXPECT_EQ(Call("display_get_windows_alternate_sync").Real(), 1);
    EXPECT_EQ(g_FrameTiming.resizeCountdown, 1);
    // Cleared once more so that no pending resize is left behind.
    g_FrameTiming.resizeCountdown = 0;

    // Switched off and then on again, which also leaves drawing enabled for whatever runs next.
    Call("draw_enable_drawevent", {0});
    EXPECT_FALSE(g_RunState.drawingEnabled);
    Call("draw_enable_drawevent", {1});
    EXPECT_TRUE(g_RunState.drawingEnabled);
    // The level is limited to 0..1, while values within the range such as 0.25 are kept as they
    // are.
    for (auto [given, kept] : {std::pair{2.0, 1.0}, {-1.0, 0.0}, {0.25, 0.25}}) {
        Call("draw_set_swf_aa_level", {given});
        EXPECT_EQ(Call("draw_get_swf_aa_level").Real(), kept) << given;
    }
    Call("draw_enable_swf_aa", {1});
    EXPECT_TRUE(Display_VectorAAEnabled());
}

// The caption's three-byte UTF-8 character must come back byte for byte. Hiding the window does
// not change what window_get_visible answers, and the colour loses its top byte.
TEST_F(DrawStateBuiltinsTest, WindowCaptionSettingsAndSize) {
    Window_SetCaption_Direct("Welkinor \xE2\x98\x81");
    EXPECT_EQ(Call("window_get_caption").Text(), "Welkinor \xE2\x98\x81");
    Call("window_set_caption", {"sky"});
    EXPECT_EQ(Call("window_get_caption").Text(), "sky");
    Call("window_set_visible", {0});
    EXPECT_EQ(Call("window_get_visible").Real(), 1);
    for (const char* name : {"window_get_showborder", "window_get_showicons", "window_get_stayontop",
                             "window_get_sizeable"}) {
        EXPECT_EQ(Call(name).Real(), 0) << name;
    }
    Call("window_set_colour", {0x7F123456 + 0.0});
    EXPECT_EQ(Call("window_get_color").Real(), 0x123456);
    Call("window_set_cursor", {-3});
    EXPECT_EQ(Call("window_get_cursor").Real(), -3);
    // Puts the cursor back, as the window outlives this check.
    Call("window_set_cursor", {0});

    // The client size, 0 x 0 while the window is minimised.
    const WindowStateRecord saved = g_WindowState;
    // The window is marked as created by hand; the whole record is put back at the end, which also
    // undoes this flag and the minimised state.
    g_WindowState.created = true;
    EXPECT_EQ(Call("window_get_width").Real(), kWidth);
    EXPECT_EQ(Call("window_get_height").Real(), kHeight);
    WindowMessage message;
    message.kind = WindowMessageKind::Minimized;
    // The message goes straight to the handler, so the test does not depend on a window manager
    // really minimising anything.
    Window_Proc(message);
    EXPECT_EQ(Call("window_get_width").Real(), 0);
    EXPECT_EQ(Call("window_get_height").Real(), 0);
    message.kind = WindowMessageKind::Restored;
    Window_Proc(message);
    EXPECT_EQ(Call("window_get_width").Real(), kWidth);
    g_WindowState = saved;
}

// The window's x and y are those of its client area, while the centring is done on the outer size
// with the frame. With a monitor 1000 wide, a client width of 200 and 8 of frame on each side, x
// is (1000 - 216) / 2 + 8 = 400.
TEST_F(DrawStateBuiltinsTest, CentringPutsTheWindowInTheMiddleOfTheFirstMonitor) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(OSWindow_GetMonitorRect(0, &left, &top, &right, &bottom));
    const WindowStateRecord saved = g_WindowState;
    g_WindowState.created = true;
    int32_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
    OSWindow_GetFrameSize(&frameLeft, &frameTop, &frameRight, &frameBottom);
    // The second size is larger than the monitor, so the difference is negative and the division
    // rounds towards zero. Without a frame, -300 / 2 is -150 and -101 / 2 is -50, not -51.
    for (auto [w, h] : {std::pair{kWidth, kHeight}, {right - left + 300, bottom - top + 101}}) {
        OSWindow_SetSize(w, h);
        Call("window_center");
        const int32_t outerWidth = w + frameLeft + frameRight, outerHeight = h + frameTop + frameBottom;
        EXPECT_EQ(Call("window_get_x").Real(), (right - left - outerWidth) / 2 + frameLeft) << w;
        EXPECT_EQ(Call("window_get_y").Real(), (bottom - top - outerHeight) / 2 + frameTop) << h;
    }
    // The size has to go back to kWidth by kHeight, which other tests expect to read.
    OSWindow_SetSize(kWidth, kHeight);
    g_WindowState = saved;
}

// Each monitor takes eight numbers: the left, top, right and bottom of the part of the asked
// rectangle on it, then those of the monitor. The checks look at the first eight, taken as monitor
// 0.
TEST_F(DrawStateBuiltinsTest, VisibleRectsGiveEightRealsPerMonitor) {
    const int32_t monitors = OSWindow_MonitorCount();
    ASSERT_GE(monitors, 1);
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(OSWindow_GetMonitorRect(0, &left, &top, &right, &bottom));
    const std::vector<double> monitor = {double(left), double(top), double(right), double(bottom)};

    // Off every screen: zeros, then the monitor.
    std::vector<double> rects = Call("window_get_visible_rects", {-50000, -50000, -40000, -40000}).Reals();
    ASSERT_EQ(rects.size(), 8u * monitors);
    EXPECT_EQ(std::vector<double>(rects.begin(), rects.begin() + 4), std::vector<double>(4, 0.0));
    EXPECT_EQ(std::vector<double>(rects.begin() + 4, rects.begin() + 8), monitor);

    // Reaching past the monitor: the part on it.
    rects = Call("window_get_visible_rects", {left + 10.5, top - 20, right + 100, top + 30}).Reals();
    ASSERT_EQ(rects.size(), 8u * monitors);
    EXPECT_EQ(std::vector<double>(rects.begin(), rects.begin() + 4),
              (std::vector<double>{left + 10.5, double(top), double(right), top + 30.0}));
    // Touching the edge is not overlapping.
    rects = Call("window_get_visible_rects", {double(right), double(top), right + 10.0, top + 10.0}).Reals();
    EXPECT_EQ(std::vector<double>(rects.begin(), rects.begin() + 4), std::vector<double>(4, 0.0));
}

}  // namespace KW_LOCAL
}  // namespace
