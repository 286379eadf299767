// Files in the save area and beside the data file: a text file written, read back line by line
// and number by number, appended to and deleted; an ini file shipped beside the data file,
// changed, written into the save area and opened again from there; a buffer saved and loaded
// and read byte by byte as a binary file.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {

std::string Chr(int code) { return Call("chr", {Num(code)}); }

// The text with its line ends shown as <CR> and <LF>, so that it stays on one log line.
std::string Visible(const std::string& text) {
    return Call("string_replace_all",
                {Call("string_replace_all", {text, Chr(13), Str("<CR>")}), Chr(10), Str("<LF>")});
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

SampleGame FilesGame() {
    SampleGame g("files");
    g.headless = true;
    GameBuilder& b = g.game;
    const std::string f = Get("f"), day = Str("notes/day.txt"), ini = Str("settings.ini"), data = Str("bin/data.bin");
    const std::string text =
        Set("f", Call("file_text_open_write", {day})) + Say(f) +
        Do("file_text_write_string", {f, Op(Op(Str("sky"), "add.v.v", Chr(10)), "add.v.v", Str("blue"))}) +
        Do("file_text_writeln", {f}) + Do("file_text_write_real", {f, Num(12.5)}) +
        Do("file_text_write_real", {f, Num(123456789)}) + Do("file_text_close", {f}) +
        Say(Call("file_exists", {day})) +
        // Read back: the line terminator stays for readln; numbers are read across spaces.
        Set("f", Call("file_text_open_read", {day})) + Say(f) + Say(Visible(Call("file_text_read_string", {f}))) +
        Say(Call("file_text_eoln", {f})) + Say(Visible(Call("file_text_readln", {f}))) +
        Say(Visible(Call("file_text_read_string", {f}))) + Do("file_text_readln", {f}) +
        Say(Call("file_text_read_real", {f})) + Say(Call("file_text_read_real", {f})) +
        Say(Call("file_text_eof", {f})) + Do("file_text_close", {f}) +
        // Appended at the end of the last line.
        Set("f", Call("file_text_open_append", {day})) + Do("file_text_write_string", {f, Str("end")}) +
        Do("file_text_close", {f}) + Set("f", Call("file_text_open_read", {day})) + Do("file_text_readln", {f}) +
        Do("file_text_readln", {f}) + Say(Visible(Call("file_text_readln", {f}))) + Say(Call("file_text_eof", {f})) +
        Do("file_text_close", {f});
    const std::string settings =
        Do("ini_open", {ini}) + Say(Call("ini_read_real", {Str("sky"), Str("colour"), Num(0)})) +
        Say(Call("ini_read_string", {Str("sky"), Str("name"), Str("none")})) +
        Say(Call("ini_read_string", {Str("sky"), Str("hue"), Str("none")})) +
        Do("ini_write_real", {Str("view"), Str("zoom"), Num(1.5)}) + Say(Visible(Call("ini_close"))) +
        // The changed file is in the save area now, and is what opens next.
        Do("ini_open", {ini}) + Say(Call("ini_read_real", {Str("view"), Str("zoom"), Num(0)})) +
        Say(Visible(Call("ini_close"))) +
        // Deleting removes the save area's copy only: the shipped one is still there.
        Say(Call("file_delete", {ini})) + Say(Call("file_exists", {ini})) + Do("ini_open", {ini}) +
        Say(Call("ini_key_exists", {Str("view"), Str("zoom")})) + Do("ini_close");
    const std::string buffers =
        Set("buf", Call("buffer_create", {Num(5), Num(0), Num(1)})) + Do("buffer_write", {Get("buf"), Num(3), Num(513)}) +
        Do("buffer_write", {Get("buf"), Num(11), Str("hi")}) + Do("buffer_save", {Get("buf"), data}) +
        Do("buffer_delete", {Get("buf")}) + Set("buf", Call("buffer_load", {data})) +
        Say(Call("buffer_get_size", {Get("buf")})) + Say(Call("buffer_read", {Get("buf"), Num(3)})) +
        Say(Call("buffer_read", {Get("buf"), Num(11)})) + Set("f", Call("file_bin_open", {data, Num(0)})) +
        Say(Call("file_bin_size", {f})) + Say(Call("file_bin_read_byte", {f})) + Say(Call("file_bin_read_byte", {f})) +
        Say(Call("file_bin_read_byte", {f})) + Do("file_bin_close", {f});
    const std::string removal = Say(Call("file_delete", {day})) + Say(Call("file_exists", {day})) +
                                Say(Call("file_text_open_read", {day}));
    const int32_t keeper = b.Object("obj_files");
    b.Event(keeper, 0, 0, text + settings + buffers + removal);
    b.Room("rm_files", {{0, 0, keeper}}, SayText("room code"));
    g.files["settings.ini"] = Bytes(
        "; shipped with the game\r\n[sky]\r\ncolour = 4210752 ; grey\r\nname = \"dawn # one\"  ; the first sky\r\n");
    g.expected = {
        // written and read back
        "1", "1", "1", "sky", "1", "<CR><LF>", "blue", "12.50", "123457000", "0",
        // "%g " wrote the numbers, each followed by a space, the exponent in three digits as the
        // files of the Windows runner have it
        "12.5 1.23457e+008 end", "1",
        // the shipped ini
        "4210752", "dawn # one", "none",
        // sections and keys newest first, every value in quotes
        "[view]<CR><LF>zoom=\"1.500000\"<CR><LF>[sky]<CR><LF>name=\"dawn # one\"<CR><LF>colour=\"4210752\"<CR><LF>",
        "1.50",
        "[sky]<CR><LF>colour=\"4210752\"<CR><LF>name=\"dawn # one\"<CR><LF>[view]<CR><LF>zoom=\"1.500000\"<CR><LF>",
        "1", "1", "0",
        // the buffer: 513 as two bytes, "hi" and its terminator
        "5", "513", "hi", "5", "1", "2", "104",
        // deleted
        "1", "0", "-1", "room code"};
    return g;
}

}  // namespace games

namespace games {

// A text file, a binary file and an ini opened for writing, written and never closed, and a high
// score added; then the run ends in the given way.
SampleGame LeftOpenGame(RunEnding ending) {
    SampleGame g("left open");
    GameBuilder& b = g.game;
    const std::string text = Get("text"), binary = Get("binary");
    const std::string write =
        Set("text", Call("file_text_open_write", {Str("left.txt")})) +
        Do("file_text_write_string", {text, Str("left open")}) +
        Set("binary", Call("file_bin_open", {Str("left.bin"), Num(1)})) + Do("file_bin_write_byte", {binary, Num(7)}) +
        Do("ini_open", {Str("left.ini")}) + Do("ini_write_string", {Str("sky"), Str("hue"), Str("dawn")}) +
        Do("highscore_add", {Str("left"), Num(5)}) + SayText("written");
    const int32_t writer = b.Object("obj_writer");
    switch (ending) {
        case RunEnding::GameEnd:
            b.Event(writer, 0, 0, write + Do("game_end"));
            b.Room("rm_left", {{0, 0, writer}});
            break;
        case RunEnding::HeadlessAfterTheRoomCode:
            g.headless = true;
            b.Room("rm_left", {{0, 0, writer}}, write);
            break;
        case RunEnding::FatalError:
            g.headless = true;
            // Indexing a number: a run-time error, and the process ends.
            b.Event(writer, 0, 0,
                    write + Set("plain", Num(1)) + "    push.e 0\n    push.v $plain[]$ [-1]\n    popz.v\n" +
                        SayText("not reached"));
            b.Room("rm_left", {{0, 0, writer}}, SayText("room code"));
            break;
    }
    g.expected = {"written"};
    return g;
}

}  // namespace games
