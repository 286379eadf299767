/*
 * Checks the path from an X key symbol to typed text in its parts: keysym to Unicode character,
 * character to UTF-8 bytes, and the refusal of events that carry no X key press. No X server is
 * needed, as the inputs are plain numbers and zeroed events.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "platform/window/X11Text.h"

namespace {
namespace KW_LOCAL {

TEST(X11Text, KeysymsToCharacters) {
    const struct {
        uint32_t keysym;
        uint32_t character;
    } cases[] = {
        {0x0061, 'a'},         // a
        {0x00e9, 0x00e9},      // eacute (Latin-1 keysyms are their characters)
        {0x00c4, 0x00c4},      // Adiaeresis
        {0x20ac, 0x20ac},      // EuroSign
        {0x01b3, 0x0142},      // lstroke (Latin-2)
        {0x06c1, 0x0430},      // Cyrillic_a
        {0x07e1, 0x03b1},      // Greek_alpha
        {0x04a4, 0x3001},      // kana_comma
        {0x0100263a, 0x263a},  // a Unicode keysym
        {0x0101f600, 0x1f600},
        {0xff08, 0},           // BackSpace: no character
        {0xffbe, 0},           // F1
        {0xfe51, 0},           // dead_acute
        {0x0011ffff, 0},       // no such keysym
        {0x01110000, 0},       // beyond Unicode
    };
    for (const auto& c : cases) EXPECT_EQ(X11Text_KeysymToUnicode(c.keysym), c.character) << std::hex << c.keysym;
}

// The values sit at the edges of each length: 0x7ff is the last with two bytes, 0x800 the first
// with three. Surrogates and values above 0x10ffff give length 0 and an empty string.
TEST(X11Text, Utf8Encoding) {
    const struct {
        uint32_t character;
        const char* utf8;
    } cases[] = {
        {'A', "A"}, {0xe9, "\xc3\xa9"}, {0x7ff, "\xdf\xbf"}, {0x800, "\xe0\xa0\x80"},
        {0x20ac, "\xe2\x82\xac"}, {0xffff, "\xef\xbf\xbf"}, {0x10000, "\xf0\x90\x80\x80"},
        {0x10ffff, "\xf4\x8f\xbf\xbf"}, {0xd800, ""}, {0xdfff, ""}, {0x110000, ""},
    };
    for (const auto& c : cases) {
        // Filled with 'x' so that a missing closing zero shows.
        char out[5] = {'x', 'x', 'x', 'x', 'x'};
        int n = X11Text_EncodeUtf8(c.character, out);
        EXPECT_EQ(n, static_cast<int>(std::string(c.utf8).size())) << std::hex << c.character;
        EXPECT_STREQ(out, c.utf8) << std::hex << c.character;
    }
}

TEST(X11Text, OnlyWindowSystemKeyPressesTypeText) {
    char out[5];
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(X11Text_FromSystemEvent(key, out));
    EXPECT_STREQ(out, "");
    // A system event without a message attached must be refused.
    SDL_Event empty{};
    empty.type = SDL_SYSWMEVENT;
    EXPECT_FALSE(X11Text_FromSystemEvent(empty, out));
}

}  // namespace KW_LOCAL
}  // namespace
