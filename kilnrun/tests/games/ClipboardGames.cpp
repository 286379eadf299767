// The clipboard between two games, as a player copies in one program and pastes in another:
// the owner sets a text with characters outside ASCII, reads it back, tells the test through
// "set.txt" and keeps running (and so keeps answering for the clipboard) until the test has
// written "pasted.txt" beside its data file; the reader, started meanwhile, takes the text.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

constexpr const char* kCopied = "dawn sky \xE2\x98\x80 \xC3\xA9t\xC3\xA9";  // "dawn sky ☀ été"

}  // namespace KW_LOCAL
}  // namespace

SampleGame ClipboardOwnerGame() {
    SampleGame g("clipboard owner");
    GameBuilder& b = g.game;
    const int32_t owner = b.Object("obj_owner");
    b.Event(owner, 0, 0,
            SayAs("before ", Call("clipboard_has_text")) + Do("clipboard_set_text", {Str(KW_LOCAL::kCopied)}) +
                SayAs("has text ", Call("clipboard_has_text")) + SayAs("reads ", Call("clipboard_get_text")) +
                WriteTextFile("set.txt", Str("set")));
    b.Event(owner, 3, 0, IfEqual(Call("file_exists", {Str("pasted.txt")}), Num(1), Do("game_end")));
    b.Room("rm_owner", {{0, 0, owner}});
    g.expected = {"before 0", "has text 1", std::string("reads ") + KW_LOCAL::kCopied};
    return g;
}

SampleGame ClipboardReaderGame() {
    SampleGame g("clipboard reader");
    GameBuilder& b = g.game;
    const int32_t reader = b.Object("obj_reader");
    b.Event(reader, 0, 0,
            SayAs("has text ", Call("clipboard_has_text")) + SayAs("pastes ", Call("clipboard_get_text")) +
                Do("game_end"));
    b.Room("rm_reader", {{0, 0, reader}});
    g.expected = {"has text 1", std::string("pastes ") + KW_LOCAL::kCopied};
    return g;
}

}  // namespace games
