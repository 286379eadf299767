// get_integer answered by the scripted answerer (KW_DIALOG_SCRIPT names "answers.txt" of the
// game's folder): first Cancel, which gives undefined, then an entered 0 and an entered 7, which
// give those numbers.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame IntegerCancelGame() {
    SampleGame g("integer cancel");
    g.headless = true;
    GameBuilder& b = g.game;
    const int32_t asker = b.Object("obj_asker");
    b.Event(asker, 0, 0, Ksc(R"(
        var n = get_integer("how many?", 3)
        show_debug_message("@ cancel undefined " + string(is_undefined(n)))
        n = get_integer("how many?", 3)
        show_debug_message("@ zero undefined " + string(is_undefined(n)))
        show_debug_message("@ zero " + string(n))
        show_debug_message("@ seven " + string(get_integer("how many?", 3)))
    )"));
    b.Room("rm_asker", {{0, 0, asker}}, Ksc(R"(show_debug_message("@ room code"))"));
    const std::string answers = "!cancel\n0\n7\n";
    g.files["answers.txt"] = std::vector<uint8_t>(answers.begin(), answers.end());
    g.expected = {"cancel undefined 1", "zero undefined 0", "zero 0", "seven 7", "room code"};
    return g;
}

}  // namespace games
