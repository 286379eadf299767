// Text in a font of the data file whose glyphs are blocks on a texture page of their own: "A"
// 3 x 5 texels advancing 4, "B" 2 x 5 drawn one pixel right of the pen and advancing 3. The
// game measures text, draws it in red left-aligned and right-aligned over two lines, and reads
// the frame back.
#include "kilnrun/tests/games/SampleGame.h"

#include "tools/datafile/PngEncode.h"

namespace games {

namespace {
namespace KW_LOCAL {

constexpr int kPageSize = 8;

// The glyphs' texture page: opaque white where a glyph lies, transparent elsewhere.
int32_t GlyphPage(kwdata::DataFileWriter& w, const std::vector<kwdata::FontGlyph>& glyphs) {
    std::vector<uint8_t> rgba(kPageSize * kPageSize * 4, 0);
    for (const kwdata::FontGlyph& glyph : glyphs)
        for (int y = glyph.y; y < glyph.y + glyph.height; ++y)
            for (int x = glyph.x; x < glyph.x + glyph.width; ++x)
                for (int c = 0; c < 4; ++c) rgba[static_cast<size_t>((y * kPageSize + x) * 4 + c)] = 255;
    std::vector<uint8_t> png;
    kwdata::EncodePngRGBA(kPageSize, kPageSize, rgba, png, nullptr);
    const auto page = static_cast<int16_t>(w.AddTexturePage(kwdata::TexturePage{0, std::move(png)}));
    const int16_t s = kPageSize;
    return w.AddPageEntry({0, 0, s, s, 0, 0, s, s, s, s, page});
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame TextGame() {
    SampleGame g("text");
    GameBuilder& b = g.game;
    kwdata::Font font;
    font.name = "fnt_blocks";
    font.faceName = "Blocks";
    font.first = 32;
    font.last = 66;
    // {character, x, y, width, height, shift, offset}, in ascending character order.
    font.glyphs = {{32, 7, 7, 0, 0, 2, 0}, {65, 0, 0, 3, 5, 4, 0}, {66, 4, 0, 2, 5, 3, 1}};
    font.pageEntry = KW_LOCAL::GlyphPage(b.Writer(), font.glyphs);
    const int32_t fnt = b.Writer().AddFont(font);

    const int32_t writer = b.Object("obj_writer");
    b.Event(writer, 0, 0, StartSteps() + Do("draw_set_font", {Num(fnt)}));
    // The text "A#B" is two lines; "z" has no glyph (and the font no fallback box), so it adds
    // nothing to a width and does not move the pen.
    b.Event(writer, 3, 0,
            CountStep() +
                AtStep(1, Say(Call("string_width", {Str("AzB")})) + Say(Call("string_height", {Str("A#B")})) +
                              Say(Call("string_width", {Str("A#B")}))) +
                AtStep(2, SayFramePixel(10, 10) + SayFramePixel(12, 14) + SayFramePixel(13, 12) +
                              SayFramePixel(14, 12) + SayFramePixel(15, 10) + SayFramePixel(16, 14) +
                              SayFramePixel(17, 12) + SayFramePixel(11, 15) + SayFramePixel(56, 20) +
                              SayFramePixel(55, 22) + SayFramePixel(59, 22) + SayFramePixel(58, 25) +
                              SayFramePixel(59, 29) + SayFramePixel(57, 27) + Do("game_end")));
    // Right alignment moves each line left by its own width.
    b.Event(writer, 8, 0,
            Do("draw_set_colour", {Num(0x0000FF)}) + Do("draw_text", {Num(10), Num(10), Str("AzB")}) +
                Do("draw_set_halign", {Num(2)}) + Do("draw_text", {Num(60), Num(20), Str("A#B")}) +
                Do("draw_set_halign", {Num(0)}));
    b.Room("rm_text", {{0, 0, writer}});
    // Widths are the sums of the advances (4 + 3), a line is as high as the tallest glyph (5).
    // "AzB" at (10, 10): A fills (10, 10) to (12, 14), B (15, 10) to (16, 14). Right-aligned at
    // x 60 from y 20: "A" (width 4) fills (56, 20) to (58, 24); "B" (width 3) starts its pen at
    // 57 and fills (58, 25) to (59, 29).
    g.expected = {"7", "10", "4", "255", "255", "0", "0", "255", "255", "0", "0", "255", "0", "0", "255", "255", "0"};
    return g;
}

}  // namespace games
