// A sprite of four frames added from a strip the game saves (a 32 x 8 surface, four 8 x 8
// frames), animated at image_speed 1 and then -1: the animation-end event comes on the step the
// frame passes the last one (and wraps to 0), and running backwards on the step it passes below
// 0 (and wraps to the last).
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame AnimationGame() {
    SampleGame g("animation");
    GameBuilder& b = g.game;
    const int32_t maker = b.Object("obj_maker");
    const int32_t dancer = b.Object("obj_dancer");
    const std::string strip = Get("strip"), sprite = Get("sprite", -5);
    b.Event(maker, 0, 0,
            Set("strip", Call("surface_create", {Num(32), Num(8)})) + Do("surface_set_target", {strip}) +
                Do("draw_clear", {Num(255)}) + Do("surface_reset_target") +
                Do("surface_save", {strip, Str("strip.png")}) +
                Set("sprite", Call("sprite_add", {Str("strip.png"), Num(4), Num(0), Num(0), Num(0), Num(0)}), -5) +
                Say(Text({Str("frames "), Call("sprite_get_number", {sprite}), Str(" of "),
                          Call("sprite_get_width", {sprite}), Str(" x "), Call("sprite_get_height", {sprite})})) +
                Do("instance_create", {Num(0), Num(0), Num(dancer)}));
    b.Event(dancer, 0, 0,
            StartSteps() + Set("sprite_index", sprite) + Set("image_index", Num(0)) + Set("image_speed", Num(1)));
    b.Event(dancer, 3, 0, CountStep() + AtStep(5, Set("image_speed", Num(-1))) + AtStep(8, Do("game_end")));
    b.Event(dancer, 7, 7, SayText("animation end"));
    b.Event(dancer, 3, 2, Say(Text({Get("steps"), Str(": frame "), Get("image_index")})));
    b.Room("rm_animation", {{0, 0, maker}});
    g.expected = {"frames 4 of 8 x 8", "1: frame 1", "2: frame 2", "3: frame 3",
                  // the frame reaches 4: back to 0
                  "animation end", "4: frame 0", "5: frame 1", "6: frame 0",
                  // backwards below 0: on to the last frame
                  "animation end", "7: frame 3"};
    return g;
}

}  // namespace games
