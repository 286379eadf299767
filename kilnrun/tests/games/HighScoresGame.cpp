// The high-score table over four runs of one game, in one save area; each run logs the ten
// entries as "name score" after its work, and the shutdown writes the table when it changed.
// 1. On a fresh table a score of 0 does not enter; five names and the current score go in, a
//    50 placed below the 50s already there.
// 2. The table is read back as it was written; highscore_clear, with the nobody text changed,
//    empties it, and the file is left as it is.
// 3. A 300-byte name enters second.
// 4. The file holds the long name cut to 256 bytes, and the entries after it.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

std::string SayTable() {
    std::string text = Str("table");
    for (int p = 1; p <= 10; ++p)
        text = Op(text, "add.v.v",
                  Text({Str(" | "), Call("highscore_name", {Num(p)}), Str(" "), Call("highscore_value", {Num(p)})}));
    return Say(text);
}

std::string Add(const std::string& name, int score) { return Do("highscore_add", {Str(name), Num(score)}); }

}  // namespace KW_LOCAL
}  // namespace

SampleGame HighScoresGame(int run) {
    using namespace KW_LOCAL;
    SampleGame g("high scores");
    g.headless = true;
    GameBuilder& b = g.game;
    std::string code;
    switch (run) {
        case 1:
            code = Add("zero", 0) + SayTable() + Add("ann", 100) + Add("bobby", 50) + Add("cyan", 50) + Add("dee", 20) +
                   Add("eve", 50) + Set("score", Num(30)) + Do("highscore_add_current") + SayTable();
            g.expected = {"table | <nobody> 0 | <nobody> 0 | <nobody> 0 | <nobody> 0 | <nobody> 0 | <nobody> 0 | "
                          "<nobody> 0 | <nobody> 0 | <nobody> 0 | <nobody> 0",
                          "table | ann 100 | bobby 50 | cyan 50 | eve 50 | DEFAULT 30 | dee 20 | <nobody> 0 | "
                          "<nobody> 0 | <nobody> 0 | <nobody> 0"};
            break;
        case 2:
            code = SayTable() + Do("highscore_set_strings", {Str("Best"), Str("-"), Str("Esc")}) +
                   Do("highscore_clear") + SayTable();
            g.expected = {"table | ann 100 | bobby 50 | cyan 50 | eve 50 | DEFAULT 30 | dee 20 | <nobody> 0 | "
                          "<nobody> 0 | <nobody> 0 | <nobody> 0",
                          "table | - 0 | - 0 | - 0 | - 0 | - 0 | - 0 | - 0 | - 0 | - 0 | - 0"};
            break;
        case 3:
            code = Do("highscore_add", {Call("string_repeat", {Str("x"), Num(300)}), Num(75)}) +
                   SayAs("long name ", Call("string_length", {Call("highscore_name", {Num(2)})}));
            g.expected = {"long name 300"};
            break;
        default:
            code = SayAs("long name ", Call("string_length", {Call("highscore_name", {Num(2)})})) +
                   SayAs("after it ", Call("highscore_name", {Num(3)})) + SayAs("last ", Call("highscore_name", {Num(7)}));
            g.expected = {"long name 256", "after it bobby", "last dee"};
            break;
    }
    b.Room("rm_scores", {}, code);
    return g;
}

}  // namespace games
