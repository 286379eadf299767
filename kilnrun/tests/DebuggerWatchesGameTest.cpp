// A debugger attached to a game evaluates watches that fail: the game's memory stays where it was
// however often they are evaluated.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "kilnrun/tests/GameProcess.h"
#include "net/tests/DebuggerClient.h"
#include "net/tests/PythonPeer.h"

namespace {
namespace KW_LOCAL {

// ARGS: port, the failing object's index. While the game waits for it to start, the client
// evaluates two watches, 10 times, reads the heap in use from the status, evaluates them 300
// times more and reads it again; it tells by how much the heap grew and whether every answer was
// "Unable to evaluate", then lets the game run to its end. The status's figure is the whole
// process's heap, which the allocator's per-thread caches and the game's other threads move by a
// few dozen bytes either way; a block kept by each evaluation would add 300 blocks of at least
// 16 bytes. The first watch makes a text of a
// number, then its dup cannot swap integers: an error that does not stop the run by itself, after
// which it would read the text as a number and lose it. The second performs the failing object's
// user event 0, which does the same.
const char* kWatchClient = R"PY(
s = connect_when_listening()
recv_exact(s, 12)
def op(opcode, first, second=0, low=0):
    return opcode << 24 | (second & 15) << 20 | (first & 15) << 16 | low
def push(n):
    return [op(0x84, 15, 0, n), op(0x07, 2, 5)]
def watch(tag, words, functions=()):
    code = struct.pack("<%dI" % len(words), *words)
    fixes = struct.pack("<I", len(functions)) + b"".join(text(f) + struct.pack("<II", 1, at) for f, at in functions)
    return (struct.pack("<I", tag) + text("expression") + struct.pack("<I", len(code)) + code + struct.pack("<I", 0) +
            fixes + struct.pack("<II", 0, 0))
failing = [op(0x84, 15, 0, 5), op(0x07, 2, 6), op(0x86, 2, 0, 0x0110), op(0x07, 2, 5), op(0x9C, 5)]
perform = push(10) + push(7) + push(int(ARGS[1])) + [op(0xD9, 2, 0, 3), 0]
watches = [watch(1, failing), watch(2, perform, [("event_perform_object", 24)])]
request = struct.pack("<I", len(watches)) + b"".join(watches)
unable = True
def evaluate():
    global unable
    send(10, request)
    r = reply()
    for _ in range(r.u32()):
        r.u32()
        unable = unable and r.value() == "Unable to evaluate"
def heap():
    send(1, struct.pack("<Ii", 1, 0))
    r = reply()
    r.u32(), r.u32(), r.s32()
    return r.u32()
for _ in range(10):
    evaluate()
before = heap()
for _ in range(300):
    evaluate()
say("grew", heap() - before, "unable", unable)
send(4)
say("game ended", closed())
)PY";

TEST_F(KilnRunProcess, FailingWatchesLeaveTheHeapWhereItWas) {
    const std::string port = FreeLoopbackPort();
    ASSERT_FALSE(port.empty());
    games::GameBuilder game("watches");
    // User event 0, which only the watch performs, fails as the first watch does.
    const int32_t failing = game.Object("obj_failing");
    game.Event(failing, 7, 10, "push.e 5\nconv.i.s\ndup.i 0x110\nconv.i.v\npopz.v\n");
    game.Room("start", {}, games::Ksc("show_debug_message(\"room code\")"));
    const pid_t pid = Start(KILNRUN_PATH, {"-game", Write(game, "watches.win"), "-headless", "-debugger", port,
                                           "-debuggerwait", "-output", log_, "-debugoutput", log_});
    net_test::PythonPeer client(std::string(net_test::kPeerPrelude) + net_test::kDebuggerHelpers + kWatchClient,
                                net_test::PeerArgs({port, std::to_string(failing)}));
    auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    long grew = 0;
    char unable[8] = {};
    const std::string line = client.ReadLine(idle);
    ASSERT_EQ(std::sscanf(line.c_str(), "grew %ld unable %7s", &grew, unable), 2) << line;
    EXPECT_LT(grew, 16 * 300 / 4) << line;
    EXPECT_STREQ(unable, "True") << line;
    EXPECT_EQ(client.ReadLine(idle), "game ended True");
    const RunResult r = Finish(pid);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("room code\n"), std::string::npos) << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
