// Text drawn and measured through the built-ins in the built-in default font: values in their
// text form, "#" line breaks and "\#", heights of lines with and without a separation, and the
// coloured and transformed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GraphicsBuiltinFixture.h"
#include "graphics/Font.h"
#include "graphics/TextDraw.h"

namespace {
namespace KW_LOCAL {

// Pictures are compared instead of stored: Drawn renders one way of writing a text and returns the
// back buffer, and the tests ask that it equals the buffer from an equivalent set of calls. Width
// and LineHeight supply positions and sizes from the current font, so no font measurement is
// written down here. SetUp fixes colour and font before each test, because both are state that the
// drawing calls pick up. The last test reads lit pixels instead, since it is about colour and
// extent.
class TextBuiltinsTest : public GraphicsBuiltinTest {
protected:
    void SetUp() override {
        GraphicsBuiltinTest::SetUp();
        Call("draw_set_colour", {0xFFFFFF});
        Call("draw_set_font", {-1});
    }
    // The back buffer after drawing, then cleared.
    std::vector<uint32_t> Drawn(const std::function<void()>& draw) {
        ClearScreen();
        draw();
        std::vector<uint32_t> pixels = ReadBackBuffer();
        ClearScreen();
        return pixels;
    }
    double Width(const char* text) { return Call("string_width", {text}).Real(); }
    // Asks the font itself and not string_height, so the height checks have an expectation that
    // does not come from the built-in under test.
    double LineHeight() { return GR_Text_Font()->GetLineHeight(nullptr); }
};

TEST_F(TextBuiltinsTest, AnyValueIsDrawnInItsTextForm) {
    const auto twelve = Drawn([&] { Call("draw_text", {2, 2, "12"}); });
    // An empty drawing must differ, or the equalities below would also hold if no text were drawn
    // at all.
    EXPECT_NE(twelve, Drawn([] {}));
    EXPECT_EQ(Drawn([&] { Call("draw_text", {2, 2, 12}); }), twelve);
    // A number with a fraction is written with two decimals, while the whole number 12 above gets
    // none.
    EXPECT_EQ(Drawn([&] { Call("draw_text", {2, 2, 1.5}); }), Drawn([&] { Call("draw_text", {2, 2, "1.50"}); }));
    // Separation -1 and width -1 stand for the font's line height and no wrapping, so the result
    // matches plain draw_text.
    EXPECT_EQ(Drawn([&] { Call("draw_text_ext", {2, 2, 12, -1, -1}); }), twelve);
}

TEST_F(TextBuiltinsTest, HashBreaksLinesAndBackslashHashIsAHash) {
    const double h = LineHeight();
    ASSERT_GT(h, 0);
    EXPECT_EQ(Drawn([&] { Call("draw_text", {2, 2, "a#b"}); }), Drawn([&] {
                  Call("draw_text", {2, 2, "a"});
                  Call("draw_text", {2, 2 + h, "b"});
              }));
    // The C++ literal holds two characters, a backslash and "#"; the built-in draws and measures
    // them as one "#".
    const double a = Width("a"), hash = Width("\\#");
    ASSERT_GT(hash, 0);
    EXPECT_EQ(Drawn([&] { Call("draw_text", {2, 2, "a\\#b"}); }), Drawn([&] {
                  Call("draw_text", {2, 2, "a"});
                  Call("draw_text", {2 + a, 2, "\\#"});
                  Call("draw_text", {2 + a + hash, 2, "b"});
              }));
    EXPECT_EQ(Width("a\\#b"), a + hash + Width("b"));
}

TEST_F(TextBuiltinsTest, HeightsAndWidthsOfLines) {
    const double h = LineHeight();
    // With a separation, only the steps between lines use it: "a#b" with 30 is 30 + h, not 60.
    // Width is that of the longest line, and an empty text has no line, so its height is 0 and not
    // h. The last row is one pixel too narrow for "a a", which leaves one letter on each of three
    // lines.
    const struct {
        const char* name;
        std::vector<ScriptValue> args;
        double expected;
    } cases[] = {
        {"string_height", {"a#b"}, 2 * h},
        {"string_height_ext", {"a#b", 30, -1}, h + 30},
        {"string_height", {"a"}, h},
        {"string_height", {""}, 0},
        {"string_width", {""}, 0},
        {"string_height", {"a\\#b"}, h},
        {"string_width_ext", {"ab#abab", 99, -1}, Width("abab")},
        {"string_height_ext", {"a a a", -1, Width("a a") - 1}, 3 * h},  // wrapped at every space
    };
    for (const auto& c : cases) {
        const ScriptValue r = c.args.size() == 1 ? Call(c.name, {c.args[0]}) : Call(c.name, {c.args[0], c.args[1], c.args[2]});
        EXPECT_EQ(r.Real(), c.expected) << c.name << " " << c.args[0].Text();
    }
    // The layout works on a copy: the script's string keeps its "#".
    const ScriptValue text("x#y");
    Call("string_width", {text});
    Call("draw_text", {0, 0, text});
    EXPECT_EQ(text.Text(), "x#y");
    // Measuring insists on a string, although draw_text above accepts the number 12. The message
    // counts arguments from 1.
    EXPECT_THROW(Call("string_width", {5}), FatalError);
    EXPECT_EQ(s_LastError, "string_width argument 1 incorrect type (0) expecting a String (ZUGS)");
}

TEST_F(TextBuiltinsTest, ColouredAndTransformedForms) {
    // Script colours carry red in the low byte, while the pixels read back carry it in bits 16 to
    // 23, hence the masks below. Four equal corner colours rule out a gradient.
    Call("draw_text_colour", {2, 2, "M", 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 1});
    const auto red = Lit();
    ASSERT_FALSE(red.empty());
    for (auto [x, y] : red) {
        const uint32_t p = Pixel(x, y);
        EXPECT_EQ(p & 0x0000FFFFu, 0u) << x << "," << y;  // no green, no blue
        EXPECT_GT(p & 0x00FF0000u, 0u) << x << "," << y;
    }

    // Counts columns with both ends included: lit columns 2 to 5 give 4. An empty set gives -1000,
    // so two empty drawings cannot pass the doubling check.
    auto span = [](const std::set<std::pair<int32_t, int32_t>>& lit) {
        int32_t left = 1000, right = -1;
        for (auto [x, y] : lit) left = std::min(left, x), right = std::max(right, x);
        return right - left + 1;
    };
    ClearScreen();
    Call("draw_text", {2, 2, "MM"});
    const int32_t plain = span(Lit());
    ClearScreen();
    Call("draw_text_transformed", {2, 2, "MM", 2, 2, 0});
    // Scaled glyph edges may round to a neighbouring column, so two pixels of difference are
    // allowed.
    EXPECT_NEAR(span(Lit()), 2 * plain, 2);
    ClearScreen();
    Call("draw_text_ext_transformed_colour", {2, 2, "MM", -1, -1, 2, 2, 0, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 1});
    EXPECT_NEAR(span(Lit()), 2 * plain, 2);
    // Centred: the text's middle lies on x.
    ClearScreen();
    Call("draw_set_halign", {1});
    Call("draw_text", {32, 2, "MM"});
    const auto centred = Lit();
    int32_t left = 1000;
    for (auto [x, y] : centred) left = std::min(left, x);
    EXPECT_NEAR(left, 32 - Width("MM") / 2, 2);
}

}  // namespace KW_LOCAL
}  // namespace
