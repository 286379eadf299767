// Splitting text into lines: "#" and its escape, CR and LF pairs, and wrapping at spaces.
#include <gtest/gtest.h>

#include <memory>

#include "TextFixture.h"
#include "graphics/TextLayout.h"

namespace {
namespace KW_LOCAL {

std::vector<std::string> Lines(const char* text, int32_t width, CFontKW* font) {
    TStringList list;
    Text_SplitLines(text, width, &list, font);
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list.Count(); ++i) lines.push_back(Narrow(list.Line(i)));
    return lines;
}

struct LayoutCase {
    const char* text;
    int32_t width;
    std::vector<std::string> lines;
};

TEST(TextLayout, HashesCarriageReturnsAndLineFeedsMakeLines) {
    const std::unique_ptr<CFontKW> font(MakeFixedFont(1));
    const LayoutCase cases[] = {
        {"a#b", -1, {"a", "b"}},
        {"a\\#b", -1, {"a#b"}},
        {"a\\\\#b", -1, {"a\\#b"}},
        {"\\#", -1, {"#"}},
        {"A\r\n\r\nB", -1, {"A", "", "B"}},
        {"A\r\nB", -1, {"A", "B"}},
        {"A\n\rB", -1, {"A", "B"}},
        {"A\rB", -1, {"A", "B"}},
        {"A\nB", -1, {"A", "B"}},
        {"A\r\rB", -1, {"A", "", "B"}},
        {"A\r", -1, {"A"}},
        {"", -1, {}},
        {"#", -1, {""}},
    };
    for (const LayoutCase& c : cases) EXPECT_EQ(Lines(c.text, c.width, font.get()), c.lines) << "text: " << c.text;
}

TEST(TextLayout, WrappingBreaksAtSpacesAndCutsWordsLongerThanTheLine) {
    const std::unique_ptr<CFontKW> font(MakeFixedFont(1, {{'W', 3}}));
    const LayoutCase cases[] = {
        {"aaaa bbbb", 6, {"aaaa", "bbbb"}},
        {"aaaaaaaaaa", 6, {"aaaaaa", "aaaa"}},
        {"a", 0, {}},
        {"W", 2, {}},
        {"aa W", 2, {"aa"}},
        // Spaces before a character wider than the line: nothing more fits.
        {"  W", 2, {}},
        {"   W aa", 2, {}},
        // A cut word after a line made earlier: the earlier line keeps its text.
        {"ab cccccccccc", 6, {"ab", "cccccc", "cccc"}},
        // Several cuts, then lines ended by a carriage return and by a space.
        {"aaaaaaaaaaaaaa\rbb cccccccc", 4, {"aaaa", "aaaa", "aaaa", "aa", "bb", "cccc", "cccc"}},
        // A line keeps its leading spaces; trailing ones go.
        {"ab  cd", 3, {"ab", " cd"}},
        {"a#b", 6, {"a", "b"}},
        // With wrapping a line feed is an ordinary character.
        {"a\nb", 6, {"a\nb"}},
        {"aa   ", 6, {"aa"}},
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(Lines(c.text, c.width, font.get()), c.lines) << "text: \"" << c.text << "\" width " << c.width;
}

TEST(TextLayout, HashToNewlineRewritesInPlaceAndNeverWritesPastWhatItRead) {
    struct Case {
        std::string text;
        std::string rewritten;
        int32_t count;
    };
    const Case cases[] = {
        {"a#b", "a\rb", 3},
        {"a\\#b", "a#b", 3},
        {"\xC3\xA9#", "\xC3\xA9\r", 2},
        // A three-byte character cut short by the terminator stays as it was: nothing grows.
        {"ab\xE4", "ab\xE4", 3},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Text_HashToNewline(text.data()), c.count) << c.text;
        EXPECT_STREQ(text.c_str(), c.rewritten.c_str()) << c.text;
    }
    EXPECT_EQ(Text_HashToNewline(nullptr), 0);
    const std::vector<uint16_t> wide = Wide("four");
    EXPECT_EQ(Text_WideLength(wide.data()), 4);
    EXPECT_EQ(Text_WideLength(nullptr), 0);
}

}  // namespace KW_LOCAL
}  // namespace
