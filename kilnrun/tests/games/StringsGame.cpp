// Strings and the text form of numbers: UTF-8 aware string built-ins, string(), string_format,
// real() and the comparison with its epsilon.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

// Builds a game whose one instance logs a line per expression in its create event, followed by the
// room's own code, so the expected list follows that order.
SampleGame StringsGame() {
    SampleGame g("strings");
    g.headless = true;
    GameBuilder& b = g.game;
    const int32_t writer = b.Object("obj_writer");
    // 0.1 + 0.2 is not exactly 0.3 in doubles, so the comparison yields 1 only through the
    // epsilon; conv.b.v then turns its boolean into a variable for Say.
    b.Event(writer, 0, 0,
            Say(Call("string_length", {Str("héllo")})) + Say(Call("string_byte_length", {Str("héllo")})) +
                Say(Call("string_upper", {Str("kiln")})) + Say(Call("string_copy", {Str("héllo"), Num(2), Num(3)})) +
                Say(Call("string_pos", {Str("l"), Str("héllo")})) + Say(Call("string_char_at", {Str("abc"), Num(0)})) +
                Say(Call("string_repeat", {Str("ab"), Num(3)})) + Say(Num(3)) + Say(Num(1.5)) + Say(Num(-0.004)) +
                Say(Op(Num(1), "div.v.v", Num(3))) + Say(Call("string_format", {Num(3.14159), Num(3), Num(2)})) +
                Say(Call("string_format", {Num(1.5), Num(-8), Num(2)})) +
                Say(Op(Call("real", {Str("2.5")}), "mul.v.v", Num(2))) +
                Say(Op(Op(Num(0.1), "add.v.v", Num(0.2)), "set.v.v [0x300]", Num(0.3)) + "    conv.b.v\n") +
                Say(Op(Str("kiln"), "add.v.v", Str("works"))));
    b.Room("rm_strings", {{0, 0, writer}}, SayText("room code"));
    // The é takes two bytes, hence 5 characters but 6 bytes. In string_format the padded width is
    // the sum of both numbers: 3 + 2 gives five characters, -8 + 2 gives six, padded on the right.
    g.expected = {"5", "6", "KILN", "éll", "3", "a", "ababab", "3", "1.50", "-0.00", "0.33", " 3.14", "1.50  ", "5",
                  "1", "kilnworks", "room code"};
    return g;
}

}  // namespace games
