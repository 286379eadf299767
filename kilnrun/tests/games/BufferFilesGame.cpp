// Buffers saved and loaded asynchronously, one request a step, each answered by the
// asynchronous save/load event in that step: a save without a group (the bytes as they were at
// the call, in the folder "default"), a group of two saves answered once, a load that finds the
// first file, one that finds nothing, and a group of two loads into one buffer.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

constexpr int kGrow = 1, kU8 = 1;

// The buffer's bytes from 0 to its size, as "a b c".
std::string Bytes(const std::string& buffer, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string byte = Call("buffer_peek", {buffer, Num(i), Num(kU8)});
        text = text.empty() ? Call("string", {byte}) : Op(Op(text, "add.v.v", Str(" ")), "add.v.v", Call("string", {byte}));
    }
    return text;
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame BufferFilesGame() {
    using namespace KW_LOCAL;
    SampleGame g("buffer files");
    GameBuilder& b = g.game;
    const int32_t keeper = b.Object("obj_keeper");
    const std::string source = Get("source"), single = Get("single"), missing = Get("missing"), group = Get("group");
    const auto write = [&](int value) { return Do("buffer_write", {source, Num(kU8), Num(value)}); };
    const auto newBuffer = [](const std::string& name) {
        return Set(name, Call("buffer_create", {Num(1), Num(kGrow), Num(1)}));
    };
    b.Event(keeper, 0, 0,
            StartSteps() + Set("source", Call("buffer_create", {Num(4), Num(kGrow), Num(1)})) + write(10) + write(20) +
                write(30) + write(40));
    b.Event(keeper, 3, 0,
            CountStep() +
                AtStep(1, Set("request", Call("buffer_save_async", {source, Str("slot.dat"), Num(0), Num(4)})) +
                              Set("what", Str("single save")) +
                              Do("buffer_poke", {source, Num(0), Num(kU8), Num(99)})) +
                AtStep(2, Do("buffer_async_group_begin", {Str("saves")}) +
                              SayAs("in a group ", Call("buffer_save_async", {source, Str("a.dat"), Num(0), Num(2)})) +
                              Do("buffer_save_async", {source, Str("b.dat"), Num(2), Num(2)}) +
                              Set("request", Call("buffer_async_group_end")) + Set("what", Str("group save"))) +
                AtStep(3, newBuffer("single") +
                              Set("request", Call("buffer_load_async", {single, Str("slot.dat"), Num(0), Num(-1)})) +
                              Set("what", Str("single load"))) +
                AtStep(4, newBuffer("missing") +
                              Set("request", Call("buffer_load_async", {missing, Str("gone.dat"), Num(0), Num(-1)})) +
                              Set("what", Str("missing load"))) +
                AtStep(5, newBuffer("group") + Do("buffer_async_group_begin", {Str("saves")}) +
                              Do("buffer_load_async", {group, Str("a.dat"), Num(0), Num(-1)}) +
                              Do("buffer_load_async", {group, Str("b.dat"), Num(2), Num(-1)}) +
                              Set("request", Call("buffer_async_group_end")) + Set("what", Str("group load"))) +
                AtStep(6, Set("plain", Call("buffer_load", {Str("default/slot.dat")})) +
                              Say(Text({Str("default/slot.dat "), Bytes(Get("plain"), 4)})) + Do("game_end")));
    b.Event(keeper, 7, 72,
            IfEqual(Loaded("id"), Get("request"),
                    Say(Text({Get("what"), Str(" status "), Loaded("status"), Str(" error "), Loaded("error")}))) +
                IfEqual(Get("what"), Str("single load"), Say(Text({Str("read "), Bytes(single, 4)}))) +
                IfEqual(Get("what"), Str("group load"), Say(Text({Str("read "), Bytes(group, 4)}))));
    b.Room("rm_buffers", {{0, 0, keeper}});
    g.expected = {"single save status 1 error 0",
                  "in a group -1",
                  "group save status 1 error 0",
                  // the byte poked after the call is not in the file
                  "single load status 1 error 0", "read 10 20 30 40",
                  "missing load status 0 error 0",
                  // a.dat was saved after the poke
                  "group load status 1 error 0", "read 99 20 30 40",
                  "default/slot.dat 10 20 30 40"};
    return g;
}

}  // namespace games
