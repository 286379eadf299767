// Sprites added from a shipped PNG strip of 96 x 32 pixels, a red, a green and a blue column of
// 32 each: split into 3, 0 and 5 images; a missing file; the 3-image sprite saved back as a strip
// ("strip saved.png", for the test to read) and drawn with its origin moved. The painter reads
// the drawn pixels in its draw event.
#include "kilnrun/tests/games/SampleGame.h"
#include "tools/datafile/PngEncode.h"

namespace games {

SampleGame SpriteStripsGame() {
    SampleGame g("sprite strips");
    GameBuilder& b = g.game;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x) {
            const int column = x / 32;
            rgba.insert(rgba.end(), {uint8_t(column == 0 ? 255 : 0), uint8_t(column == 1 ? 255 : 0),
                                     uint8_t(column == 2 ? 255 : 0), 255});
        }
    kwdata::EncodePngRGBA(96, 32, rgba, g.files["strip.png"], nullptr);
    const int32_t painter = b.Object("obj_painter");
    const auto add = [](const std::string& name, const std::string& file, int images) {
        return Set(name, Call("sprite_add", {Str(file), Num(images), Num(0), Num(0), Num(0), Num(0)}), -5);
    };
    const auto shape = [](const std::string& label, const std::string& sprite) {
        return Say(Text({Str(label + " "), Call("sprite_get_number", {sprite}), Str(" of "),
                         Call("sprite_get_width", {sprite}), Str("x"), Call("sprite_get_height", {sprite})}));
    };
    const std::string three = Get("three", -5), five = Get("five", -5);
    b.Event(painter, 0, 0,
            StartSteps() + add("three", "strip.png", 3) + shape("three", three) + add("one", "strip.png", 0) +
                shape("none asked", Get("one", -5)) + add("five", "strip.png", 5) + shape("five", five) +
                add("missing", "no such.png", 1) + add("next", "strip.png", 1) +
                Say(Text({Str("missing "), Get("missing", -5), Str(" next "), Op(Get("next", -5), "sub.v.v", five)})) +
                Say(Text({Str("past the table "), Call("sprite_get_width", {Num(9999)}), Str(" "),
                          Call("sprite_get_name", {Num(9999)})})) +
                Do("sprite_save_strip", {three, Str("strip saved.png")}) +
                Do("sprite_set_offset", {three, Num(16), Num(16)}) +
                Say(Text({Str("offset "), Call("sprite_get_xoffset", {three}), Str(","),
                          Call("sprite_get_yoffset", {three})})));
    b.Event(painter, 3, 0, CountStep() + AtStep(2, Do("game_end")));
    // image 1 of three (green) at the corner, image 4 of five (columns 76 to 94: blue) beside it,
    // and image 2 of three (blue) with its origin at its middle, drawn at (48, 40)
    b.Event(painter, 8, 0,
            Do("draw_sprite", {three, Num(1), Num(0), Num(0)}) + Do("draw_sprite", {five, Num(4), Num(32), Num(0)}) +
                Do("draw_sprite", {three, Num(2), Num(48), Num(40)}) +
                Say(Text({Str("drawn "), Call("draw_getpixel", {Num(4), Num(4)}), Str(" "),
                          Call("draw_getpixel", {Num(40), Num(4)}), Str(" "), Call("draw_getpixel", {Num(32), Num(24)}),
                          Str(" "), Call("draw_getpixel", {Num(31), Num(33)})})));
    b.Room("rm_strips", {{0, 0, painter}});
    g.expected = {"three 3 of 32x32", "none asked 1 of 96x32",
                  // 96 / 5 columns of 19; the last pixel column is dropped
                  "five 5 of 19x32",
                  // the failed addition takes no index
                  "missing -1 next 1", "past the table -1 <undefined>", "offset 16,16",
                  // green, blue, blue at the moved image's corner (32, 24), and nothing left of it
                  "drawn 65280 16711680 16711680 0"};
    return g;
}

}  // namespace games
