// A surface saved as a PNG file and added back as a sprite: an 8 x 8 surface cleared red with a
// green 4 x 4 sprite in its top-left corner is saved as "shot.png", added as a sprite and drawn
// at the room's corner, where its pixels are read back (SampleGames.Images also reads the file).
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame ImagesGame() {
    SampleGame g("images");
    GameBuilder& b = g.game;
    const int32_t green = b.Sprite("spr_green", 4, 4, 0xFF00FF00);
    const int32_t painter = b.Object("obj_painter");
    const std::string surf = Get("surf"), shot = Get("shot");
    b.Event(painter, 0, 0, StartSteps());
    b.Event(painter, 3, 0,
            CountStep() +
                AtStep(1, Set("surf", Call("surface_create", {Num(8), Num(8)})) + Do("surface_set_target", {surf}) +
                              Do("draw_clear", {Num(0x0000FF)}) + Do("draw_sprite", {Num(green), Num(0), Num(0), Num(0)}) +
                              Do("surface_reset_target") + Do("surface_save", {surf, Str("shot.png")}) +
                              Say(Call("surface_getpixel", {surf, Num(1), Num(1)})) +
                              Say(Call("surface_getpixel", {surf, Num(6), Num(6)})) +
                              Set("shot", Call("sprite_add", {Str("shot.png"), Num(1), Num(0), Num(0), Num(0), Num(0)})) +
                              Say(Call("sprite_get_width", {shot})) + Say(Call("sprite_get_height", {shot}))) +
                AtStep(2, Do("game_end")));
    b.Event(painter, 8, 0,
            AtStep(1, Do("draw_sprite", {shot, Num(0), Num(0), Num(0)}) + SayDrawnPixel(1, 1) + SayDrawnPixel(6, 1) +
                          SayDrawnPixel(1, 6) + SayDrawnPixel(6, 6)));
    b.Room("rm_images", {{0, 0, painter}});
    // Colours as scripts see them: red 255, green 65280.
    g.expected = {"65280", "255", "8", "8", "65280", "255", "255", "255"};
    return g;
}

}  // namespace games
