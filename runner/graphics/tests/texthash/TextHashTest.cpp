// The "#" line breaks of texts.
#include <gtest/gtest.h>

#include <string>

#include "graphics/TextHash.h"

namespace {
namespace KW_LOCAL {

TEST(TextHash, HashesBreakLinesUnlessABackslashComesFirst) {
    struct Case {
        const char* text;
        const char* rewritten;
        int32_t characters;
    };
    const Case cases[] = {
        {"a#b", "a\rb", 3},
        {"a\\#b", "a#b", 3},
        {"a\\\\#b", "a\\#b", 4},       // the second backslash takes the "#"
        {"\\##", "#\r", 2},            // after "\#" the next "#" breaks again
        {"#", "\r", 1},
        {"\\", "\\", 1},
        {"a\\b#", "a\\b\r", 4},
        {"", "", 0},
        {"caf\xC3\xA9#\xE2\x82\xAC", "caf\xC3\xA9\r\xE2\x82\xAC", 6},
        {"\xF0\x9F\x8C\x85#\xF0\x9F\x8C\x84", "\xF0\x9F\x8C\x85\r\xF0\x9F\x8C\x84", 3},  // four-byte characters kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(Text_HashToNewline(text.data()), c.characters);
        EXPECT_STREQ(text.c_str(), c.rewritten);
    }
    EXPECT_EQ(Text_HashToNewline(nullptr), 0);
}

}  // namespace KW_LOCAL
}  // namespace
