// The pointer over an instance and the wheel, as a player moves and turns them: a 16 x 16 target
// at (20, 20) gets the mouse-enter event when the pointer comes onto it and the mouse-leave event
// when it goes; the wheel turned up and then down gives the global wheel events, the second of
// which ends the game. Each event writes a file of its own, which the test waits for before the
// next move; "ready.txt" tells it the game steps.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame PointerGame() {
    SampleGame g("pointer");
    GameBuilder& b = g.game;
    const int32_t block = b.Sprite("spr_target", 16, 16, 0xFFC08020);
    const int32_t target = b.Object("obj_target", block);
    const auto told = [](const std::string& what) { return SayText(what) + WriteTextFile(what + ".txt", Str(what)); };
    b.Event(target, 0, 0, StartSteps());
    b.Event(target, 3, 0, CountStep() + ReadyAtFirstStep());
    b.Event(target, 6, 10, told("enter"));
    b.Event(target, 6, 11, told("leave"));
    b.Event(target, 6, 60, told("wheel up"));
    b.Event(target, 6, 61, told("wheel down") + Do("game_end"));
    b.Room("rm_pointer", {{20, 20, target}});
    g.expected = {"enter", "leave", "wheel up", "wheel down"};
    return g;
}

}  // namespace games
