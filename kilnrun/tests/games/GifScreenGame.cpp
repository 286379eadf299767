// A sprite and a background added from a GIF of 43 bytes whose logical screen is 8192 x 8192
// and whose one image is a single pixel at (5000, 3000), colour 0 of the global table (red 200,
// green 100, blue 50). Both have the screen's size; every pixel but that one is transparent.
// Each is drawn with that pixel at a small white surface's corner, and the surface is read back.
// A -headless game: all of it runs in its room's creation code.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

std::vector<uint8_t> GifScreenFile() {
    return {
        'G', 'I', 'F', '8', '9', 'a',
        0x00, 0x20, 0x00, 0x20,  // screen 8192 x 8192
        0x80, 0x00, 0x00,  // a global table of two colours
        200, 100, 50, 0, 0, 0,
        0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00,  // graphics control: colour 1 is transparent
        ',', 0x88, 0x13, 0xB8, 0x0B, 0x01, 0x00, 0x01, 0x00, 0x00,  // a 1 x 1 image at (5000, 3000)
        0x02, 0x02, 0x44, 0x01, 0x00,  // its codes: clear, colour 0, end
        ';',
    };
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame GifScreenGame() {
    SampleGame g("gif screen");
    g.headless = true;
    g.files["screen.gif"] = KW_LOCAL::GifScreenFile();
    g.game.Room("rm_gif", {}, Ksc(R"(
        var s = sprite_add("screen.gif", 1, false, false, 0, 0)
        show_debug_message("@ sprite " + string(sprite_get_width(s)) + " x " + string(sprite_get_height(s)))
        var b = background_add("screen.gif", false, false)
        show_debug_message("@ background " + string(background_get_width(b)) + " x " + string(background_get_height(b)))
        var surf = surface_create(2, 2)
        surface_set_target(surf)
        draw_clear(c_white)
        draw_sprite(s, 0, -5000, -3000)
        surface_reset_target()
        show_debug_message("@ sprite's pixel " + string(surface_getpixel(surf, 0, 0)) + " beside it " +
                           string(surface_getpixel(surf, 1, 0)) + " " + string(surface_getpixel(surf, 0, 1)))
        surface_set_target(surf)
        draw_clear(c_white)
        draw_background(b, -5000, -3000)
        surface_reset_target()
        show_debug_message("@ background's pixel " + string(surface_getpixel(surf, 0, 0)) + " beside it " +
                           string(surface_getpixel(surf, 1, 0)) + " " + string(surface_getpixel(surf, 0, 1)))
    )"));
    // Script colours hold red in the low byte: 200 + 100 * 256 + 50 * 65536 = 3302600. Around the
    // pixel the image is transparent and leaves the white clear colour.
    g.expected = {"sprite 8192 x 8192", "background 8192 x 8192", "sprite's pixel 3302600 beside it 16777215 16777215",
                  "background's pixel 3302600 beside it 16777215 16777215"};
    return g;
}

}  // namespace games
