// A -headless game that copies a sprite of the data file (its image read back from its texture
// page) and saves the copy as "picture.png" in its first room's creation code. The sprite is the
// 12 x 8 rectangle at (2, 0) of a 16 x 8 page, so that its columns start inside the page's
// 4 x 4 blocks; every block holds two colours, its top two rows one and its bottom two rows the
// other, with alphas from 0 to 255.
#include "kilnrun/tests/games/SampleGame.h"
#include "tools/datafile/PngEncode.h"

namespace games {

namespace {
namespace KW_LOCAL {

constexpr int kPageWidth = 16, kPageHeight = 8;

// Red, green, blue and alpha of the top and the bottom half of each column of blocks.
constexpr uint8_t kBlockColours[4][2][4] = {
    {{200, 100, 50, 255}, {30, 60, 90, 255}},
    {{255, 255, 255, 255}, {10, 200, 150, 128}},
    {{120, 30, 220, 64}, {120, 30, 220, 255}},
    {{0, 0, 0, 0}, {250, 180, 20, 255}},
};

}  // namespace KW_LOCAL
}  // namespace

std::array<uint8_t, 4> CompressedTexturesPagePixel(int x, int y) {
    const uint8_t* c = KW_LOCAL::kBlockColours[x / 4][(y % 4) / 2];
    return {c[0], c[1], c[2], c[3]};
}

int CompressedTexturesSpriteLeft() { return 2; }

SampleGame CompressedTexturesGame() {
    SampleGame g("compressed textures");
    g.headless = true;
    GameBuilder& b = g.game;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < KW_LOCAL::kPageHeight; ++y)
        for (int x = 0; x < KW_LOCAL::kPageWidth; ++x) {
            const std::array<uint8_t, 4> p = CompressedTexturesPagePixel(x, y);
            rgba.insert(rgba.end(), p.begin(), p.end());
        }
    std::vector<uint8_t> png;
    kwdata::EncodePngRGBA(KW_LOCAL::kPageWidth, KW_LOCAL::kPageHeight, rgba, png, nullptr);
    const auto page = static_cast<int16_t>(b.Writer().AddTexturePage(kwdata::TexturePage{0, std::move(png)}));
    const auto left = static_cast<int16_t>(CompressedTexturesSpriteLeft());
    kwdata::Sprite sprite;
    sprite.name = "spr_picture";
    sprite.width = 12, sprite.height = 8;
    sprite.bboxRight = 11, sprite.bboxBottom = 7;
    sprite.precise = false;
    sprite.frames = {b.Writer().AddPageEntry({left, 0, 12, 8, 0, 0, 12, 8, 12, 8, page})};
    const int32_t index = b.Writer().AddSprite(sprite);
    const std::string copy = Get("copy");
    b.Room("rm_picture", {},
           Set("copy", Call("sprite_duplicate", {Num(index)})) +
               Do("sprite_save", {copy, Num(0), Str("picture.png")}) +
               Say(Text({Call("sprite_get_width", {copy}), Str(" x "), Call("sprite_get_height", {copy})})));
    g.expected = {"12 x 8"};
    return g;
}

}  // namespace games
