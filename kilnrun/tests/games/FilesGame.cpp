// Files in the save area and beside the data file: a text file written, read back line by line
// and number by number, appended to and deleted; an ini file shipped beside the data file,
// changed, written into the save area and opened again from there; a buffer saved and loaded
// and read byte by byte as a binary file.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

std::string Chr(int code) { return Call("chr", {Num(code)}); }

// The text with its line ends shown as <CR> and <LF>, so that it stays on one log line.
std::string Visible(const std::string& text) {
    return Call("string_replace_all",
                {Call("string_replace_all", {text, Chr(13), Str("<CR>")}), Chr(10), Str("<LF>")});
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace KW_LOCAL
}  // namespace

SampleGame FilesGame() {
    using namespace KW_LOCAL;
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

namespace games {

// The file system as a game sees it, over the save area and the files shipped beside the data
// file: existence, deletion and renaming (the save area's only), copying out of the bundle,
// wildcard searches with their attribute filters, names built from filename_path, the
// file-name built-ins, and folders destroyed inside the save area but never the area itself.
SampleGame FileSystemGame() {
    SampleGame g("file system");
    g.headless = true;
    GameBuilder& b = g.game;
    g.files["shipped.txt"] = KW_LOCAL::Bytes("from the bundle");
    g.files["both.txt"] = KW_LOCAL::Bytes("bundle copy");
    g.environment = {"KW_SKY=dawn"};
    // The first and the next three names of a search, joined by "|".
    const auto search = [](const std::string& pattern, int attributes) {
        return Say(Text({Call("file_find_first", {Str(pattern), Num(attributes)}), Str("|"), Call("file_find_next"),
                         Str("|"), Call("file_find_next"), Str("|"), Call("file_find_next")})) +
               Do("file_find_close");
    };
    const auto says = [](const std::string& function, std::initializer_list<std::string> arguments) {
        return Say(Call(function, arguments));
    };
    const std::string code =
        says("file_exists", {Str("shipped.txt")}) + says("file_delete", {Str("shipped.txt")}) +
        says("file_exists", {Str("shipped.txt")}) + says("file_rename", {Str("shipped.txt"), Str("renamed.txt")}) +
        WriteTextFile("both.txt", Str("saved")) + says("file_copy", {Str("shipped.txt"), Str("copies/copy.txt")}) +
        says("directory_exists", {Str("copies")}) +
        says("file_rename", {Str("copies/copy.txt"), Str("copies/moved.txt")}) +
        says("file_exists", {Str("copies/copy.txt")}) + Set("f", Call("file_text_open_read", {Str("copies/moved.txt")})) +
        Say(Call("file_text_read_string", {Get("f")})) + Do("file_text_close", {Get("f")}) +
        WriteTextFile("copies/.hidden", Str("hidden")) + says("directory_create", {Str("copies/inner")}) +
        search("*.txt", 0) + search("copies/*", 0) + search("copies/*", 16) + search("copies/*", 2) +
        says("file_attributes", {Str("copies/.hidden"), Num(0)}) + says("file_attributes", {Str("copies"), Num(0)}) +
        says("file_attributes", {Str("shipped.txt"), Num(0)}) +
        // a name built from the folder the save area gives
        Set("f", Call("file_text_open_read",
                      {Op(Call("filename_path", {Str("both.txt")}), "add.v.v", Str("copies/moved.txt"))})) +
        Say(Call("file_text_read_string", {Get("f")})) + Do("file_text_close", {Get("f")}) +
        says("filename_change_ext", {Str("a/b.c.txt"), Str(".png")}) +
        says("filename_change_ext", {Str("sky.txt"), Str("png")}) + says("filename_change_ext", {Str("sky"), Str("png")}) +
        says("filename_change_ext", {Str("sky"), Str(".png")}) +
        says("filename_change_ext", {Str("dir.d/sky"), Str(".png")}) + says("filename_name", {Str("a\\b/c.txt")}) +
        says("filename_name", {Str("a/b\\c.txt")}) + says("filename_ext", {Str("a/b.c.txt")}) +
        says("parameter_string", {Num(-1)}) + says("parameter_string", {Call("parameter_count")}) +
        says("environment_get_variable", {Str("KW_SKY")}) +
        // the save area itself and what lies outside it are never destroyed
        Do("directory_destroy", {Str(".")}) + Do("directory_destroy", {Str("..")}) +
        says("file_exists", {Str("both.txt")}) + Do("directory_destroy", {Str("copies")}) +
        says("directory_exists", {Str("copies")}) + says("file_exists", {Str("copies/moved.txt")});
    b.Room("rm_files", {}, code);
    g.expected = {
        // a shipped file exists but is not the save area's to delete or rename
        "1", "0", "1", "0",
        // copied out of the bundle into a new folder, then renamed there; a folder made
        "0", "1", "1", "0", "from the bundle", "1",
        // the save area's names first, then the bundle's, each once; "" past the end
        "both.txt|shipped.txt||", ".hidden|moved.txt||", ".hidden|inner|moved.txt|", ".hidden|||",
        // hidden and archive; a folder; archive
        "34", "16", "32",
        "from the bundle",
        // the last dot of the whole name, also in a folder's name
        "a/b.c.png", "skypng", "sky.png", "sky.png", "dir.png",
        // after the last separator of either kind, as Windows reads a path
        "c.txt", "c.txt", ".txt",
        "", "", "dawn",
        "1", "0", "0"};
    return g;
}

}  // namespace games
