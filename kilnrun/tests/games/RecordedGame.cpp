// Input recorded and played back: the game logs, by step, the A key going down and up, the left
// button going down at the pointer's room place and up, and ends when Q goes down. Each event is
// told to the test by a file of its own, so that a player's press is held until the game has
// seen it; "ready.txt" tells the test the game steps.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame RecordedGame() {
    SampleGame g("recorded");
    GameBuilder& b = g.game;
    const int32_t player = b.Object("obj_player");
    constexpr int kA = 65, kQ = 81, kLeft = 1;
    const auto when = [](const std::string& check, const std::string& what, const std::string& told) {
        return IfEqual(check, Num(1),
                       Say(Op(Text({Get("steps"), Str(": ")}), "add.v.v", what)) + WriteTextFile(told, Str("seen")));
    };
    b.Event(player, 0, 0, StartSteps());
    b.Event(player, 3, 0,
            CountStep() + ReadyAtFirstStep() + when(Call("keyboard_check_pressed", {Num(kA)}), Str("A pressed"), "a down.txt") +
                when(Call("keyboard_check_released", {Num(kA)}), Str("A released"), "a up.txt") +
                when(Call("mouse_check_button_pressed", {Num(kLeft)}),
                     Text({Str("left pressed at "), Get("mouse_x"), Str(","), Get("mouse_y")}), "left down.txt") +
                when(Call("mouse_check_button_released", {Num(kLeft)}), Str("left released"), "left up.txt") +
                IfEqual(Call("keyboard_check_pressed", {Num(kQ)}), Num(1),
                        Say(Text({Get("steps"), Str(": Q")})) + Do("game_end")));
    b.Room("rm_recorded", {{0, 0, player}});
    return g;
}

}  // namespace games
