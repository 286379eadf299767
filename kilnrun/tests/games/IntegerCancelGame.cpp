// get_integer answered twice by the scripted answerer (KW_DIALOG_SCRIPT names "answers.txt"
// of the game's folder): first Cancel, which gives undefined, then an entered 0 and an entered
// 7, which give those numbers.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame IntegerCancelGame() {
    SampleGame g("integer cancel");
    g.headless = true;
    GameBuilder& b = g.game;
    const int32_t asker = b.Object("obj_asker");
    const std::string ask = Call("get_integer", {Str("how many?"), Num(3)});
    b.Event(asker, 0, 0,
            Set("n", ask) + SayAs("cancel undefined ", Call("is_undefined", {Get("n")})) + Set("n", ask) +
                SayAs("zero undefined ", Call("is_undefined", {Get("n")})) + SayAs("zero ", Get("n")) +
                SayAs("seven ", ask));
    b.Room("rm_asker", {{0, 0, asker}}, SayText("room code"));
    const std::string answers = "!cancel\n0\n7\n";
    g.files["answers.txt"] = std::vector<uint8_t>(answers.begin(), answers.end());
    g.expected = {"cancel undefined 1", "zero undefined 0", "zero 0", "seven 7", "room code"};
    return g;
}

}  // namespace games
