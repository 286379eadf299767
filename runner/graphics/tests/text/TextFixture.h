// Fonts and text on a started device: the debug overlay's font record made, fonts and the text
// state freed after each test. Also a font of one-pixel glyphs for layout cases.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Graphics2DFixture.h"
#include "graphics/Font.h"

class TextTest : public Graphics2DTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A font whose glyphs for the characters 32 to 126 are all `width` pixels wide (no texture),
// except those given in `wide` (character, width).
CFontKW* MakeFixedFont(int32_t width, const std::vector<std::pair<char, int32_t>>& wide = {});

// A line of 16-bit text as UTF-8 (for messages and comparisons).
std::string Narrow(const uint16_t* text);
std::vector<uint16_t> Wide(const std::string& text);
