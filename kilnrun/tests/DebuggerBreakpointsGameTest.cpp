// A debugger attached to a game of bytecode places breakpoints: only on the words instructions
// start with, never on an operand, which the instruction would then read as the break word.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "net/tests/DebuggerClient.h"
#include "net/tests/PythonPeer.h"

namespace {
namespace KW_LOCAL {

// ARGS: port, the room code's code reference. The game waits for the debugger; the client asks
// for breakpoints on an operand word and on the call after it, lets the game run to the stop,
// reads where it stopped, clears the breakpoint and lets the game run to its end.
const char* kBreakpointClient = R"PY(
s = connect_when_listening()
recv_exact(s, 12)
code = int(ARGS[1])
def breakpoints(*entries):
    send(9, struct.pack("<I", len(entries)) + b"".join(struct.pack("<QI", p, on) for p, on in entries))
def paused():
    send(1, struct.pack("<Ii", 1, 0))
    return reply().u32() == 1
breakpoints((code + 4, 1), (code + 16, 1), (code + 12, 1))
send(4)
while not paused():
    time.sleep(0.005)
send(11, struct.pack("<i", 0))
r = reply()
r.u32(), r.u32(), r.u64()
say("stopped", r.u64() == code, r.u32())
breakpoints((code + 12, 0))
send(4)
say("game ended", closed())
)PY";

TEST_F(KilnRunProcess, ADebuggerBreakpointOnAnOperandWordIsRefusedAndTheCodeRunsAsWritten) {
    const std::string port = FreeLoopbackPort();
    ASSERT_FALSE(port.empty());
    games::GameBuilder game("breakpoints");
    // Offsets: push.i at 0 with its operand at 4, conv.i.v at 8, call.i at 12 with the function
    // at 16, popz.v at 20.
    const int32_t roomCode =
        game.Code("room_code", "push.i 123456789\nconv.i.v\ncall.i show_debug_message [1]\npopz.v\n");
    game.RoomCodeOf(game.Room("start", {}), "room_code");
    const uint64_t reference = (static_cast<uint64_t>(roomCode) + 1) << 32;
    const pid_t pid = Start(KILNRUN_PATH, {"-game", Write(game, "breakpoints.win"), "-headless", "-debugger", port,
                                           "-debuggerwait", "-output", log_, "-debugoutput", log_});
    net_test::PythonPeer client(std::string(net_test::kPeerPrelude) + net_test::kDebuggerHelpers + kBreakpointClient,
                                net_test::PeerArgs({port, std::to_string(reference)}));
    auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    EXPECT_EQ(client.ReadLine(idle), "stopped True 12");
    EXPECT_EQ(client.ReadLine(idle), "game ended True");
    const RunResult r = Finish(pid);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // The push read its own operand, and the call its own function.
    EXPECT_NE(r.log.find("\n123456789\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("does not exist"), std::string::npos) << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
