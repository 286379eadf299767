// Fonts a game adds from a DejaVu Sans file shipped beside its data file, at sizes from more
// than FreeType can set down to below one pixel and negative, measured and drawn; then a word of
// a million letters wrapped at 100 pixels in the 16-pixel font. What each font measures is worked out with FreeType itself on the
// same file: the size is the script's number truncated to a whole number, set as the character
// height in 1/64 pixel at FreeType's default resolution; widths add up the glyphs' advances and
// the line height is the face's, both rounded up to whole pixels. A size FreeType refuses, or a
// negative one, leaves a font that measures nothing.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>

#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

int32_t CeilPixels(FT_Pos v) { return static_cast<int32_t>(std::floor(static_cast<double>(v + 63) / 64.0)); }

// The DejaVu Sans face at one pixel size, as FreeType gives it.
class DejaVuAtSize {
public:
    explicit DejaVuAtSize(int32_t size) {
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, KW_DEJAVU_SANS, 0, &face_) != 0) return;
        error_ = size < 0 ? FT_Err_Invalid_Pixel_Size : FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0);
        sized_ = error_ == 0;
    }
    ~DejaVuAtSize() {
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    DejaVuAtSize(const DejaVuAtSize&) = delete;
    DejaVuAtSize& operator=(const DejaVuAtSize&) = delete;

    // 0 when the size is set; FreeType's error, or for a negative size the one FreeType gives a
    // size it cannot set.
    FT_Error SizeError() const { return error_; }
    int32_t LineHeight() const { return sized_ ? CeilPixels(face_->size->metrics.height) : 0; }
    int32_t Advance(char c) const {
        if (!sized_ || FT_Load_Char(face_, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) != 0) return 0;
        return CeilPixels(face_->glyph->metrics.horiAdvance);
    }
    int32_t Width(const std::string& text) const {
        int32_t width = 0;
        for (const char c : text) width += Advance(c);
        return width;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    FT_Error error_ = FT_Err_Invalid_Face_Handle;
    bool sized_ = false;
};

}  // namespace KW_LOCAL
}  // namespace

const std::vector<FontFileSize>& FontFileSizes() {
    static const std::vector<FontFileSize> sizes = {
        {"16", 16}, {"1", 1}, {"0.5", 0}, {"0", 0}, {"-0.5", 0}, {"-1", -1}, {"-5", -5}, {"65536", 65536},
    };
    return sizes;
}

std::string FontFileSizeLog(int32_t pixels) {
    const FT_Error error = KW_LOCAL::DejaVuAtSize(pixels).SizeError();
    if (error == 0) return "";
    char line[96];
    std::snprintf(line, sizeof line, "FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, error);
    return line;
}

SampleGame FontFileGame() {
    SampleGame g("font file");
    g.headless = true;
    GameBuilder& b = g.game;
    const std::string file = ReadFile(KW_DEJAVU_SANS);
    g.files["DejaVuSans.ttf"] = std::vector<uint8_t>(file.begin(), file.end());
    b.Script("say", Ksc(R"(show_debug_message("@ " + argument0 + " " + string(argument1)))"));
    // Adds the font of the size (argument0, written as argument1), measures "Hello" in it and
    // draws it on a surface.
    b.Script("try_size", Ksc(R"(
        var f = font_add("DejaVuSans.ttf", argument0, false, false, 32, 127)
        draw_set_font(f)
        var surf = surface_create(32, 32)
        surface_set_target(surf)
        draw_clear(0)
        draw_text(1, 1, "Hello")
        surface_reset_target()
        surface_free(surf)
        say("size " + argument1, string(string_width("Hello")) + " " + string(string_height("Hello")))
        return f
    )"));
    std::string code;
    for (const FontFileSize& size : FontFileSizes()) code += "try_size(" + size.script + ", \"" + size.script + "\")\n";
    code += R"(
        draw_set_font(font_add("DejaVuSans.ttf", 16, false, false, 32, 127))
        var word = string_repeat("a", 1000000)
        say("long word", string(string_width_ext(word, -1, 100)) + " " + string(string_height_ext(word, -1, 100)))
    )";
    b.Room("rm_fonts", {}, Ksc(code));

    for (const FontFileSize& size : FontFileSizes()) {
        const KW_LOCAL::DejaVuAtSize face(size.pixels);
        g.expected.push_back("size " + size.script + " " + std::to_string(face.Width("Hello")) + " " +
                             std::to_string(face.LineHeight()));
    }
    // A line takes letters while it is narrower than 100 pixels, giving back the one that went
    // past; the word is cut into lines of that many letters, the last one shorter or as long.
    const KW_LOCAL::DejaVuAtSize face(16);
    const int32_t advance = face.Advance('a');
    int32_t letters = 0, sum = 0;
    while (sum < 100) sum += advance, ++letters;
    if (sum > 100) --letters;
    const int32_t lines = (1000000 + letters - 1) / letters;
    g.expected.push_back("long word " + std::to_string(letters * advance) + " " +
                         std::to_string(face.LineHeight() * lines));
    return g;
}

}  // namespace games
