// A debugger attached to a running game reads its textures and application surface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/SceneGame.h"
#include "kilnrun/tests/TestGame.h"
#include "net/tests/DebuggerClient.h"
#include "net/tests/PythonPeer.h"

// A debugger attached to a game held at its start: the pixels of a texture page, absent
// textures and an absent surface, the game structure; resumed, the application surface once
// the game has drawn it. With frame waiting off the game then plays its steps to the end while
// the debugger stays.
namespace {
namespace KW_LOCAL {

const char* kPixelsClient = R"PY(
s = connect_when_listening()
recv_exact(s, 12)
def pixels(*requests):
    send(18, struct.pack("<I", len(requests)) + b"".join(struct.pack("<iI", i, k) for i, k in requests))
    r = reply()
    entries = []
    for _ in range(r.u32()):
        texture = r.s32()
        if texture == -1:
            entries.append("absent")
            continue
        surface, width, height, size = r.s32(), r.u32(), r.u32(), r.u32()
        entries.append("%d %d %dx%d %d %s" % (texture >= 0, surface, width, height, size, r.body[r.at:r.at + 4].hex()))
        r.at += size
    return "; ".join(entries) + " left %d" % r.left()
say("waiting", pixels((0, 1), (1, 1), (999, 1), (12345, 0), (0, 0)))
send(2)
r = reply()
say("structure", hex(r.magic), r.command, r.size == 12 + len(r.body))
send(4)
while True:
    seen = pixels((0, 0))
    if not seen.startswith("absent"):
        break
    time.sleep(0.01)
say("running", seen)
send(1, struct.pack("<Ii", 1, 2))
reply()
say("game ended", closed())
)PY";

TEST_F(KilnRunScene, ADebuggerReadsTexturesAndTheApplicationSurface) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string port = FreeLoopbackPort();
    ASSERT_FALSE(port.empty());
    games::GameBuilder game = PagedGame("debugged", ScenePage(), 16, 16, 16, kwdata::Room{}.colour);
    kwdata::RoomInstance shown;
    shown.object = game.Object("obj_shown", game.Writer().AddSprite(SpriteOfFirstEntry("spr_quadrants", 16, 16)));
    game.Room("debugged", {shown, AddTestObject(game, {"obj_input", {{3, 0, TESTGAME_INPUT_STEP}}})});
    const pid_t pid = Start(TESTGAME_PATH, {"-game", Write(game, "debugged.win"), "-debugger", port, "-debuggerwait",
                                            "-output", log_, "-debugoutput", log_});
    net_test::PythonPeer client(std::string(net_test::kPeerPrelude) + net_test::kDebuggerHelpers + kPixelsClient,
                                net_test::PeerArgs({port}));
    auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    // Texture 0 is the white texel the graphics start-up makes; the page is 32 x 16, red at its
    // top left, kept as blue, green, red, alpha. No surface exists before the first room.
    EXPECT_EQ(client.ReadLine(idle), "waiting 1 -1 1x1 4 ffffffff; 1 -1 32x16 2048 0000ffff; absent; absent; absent left 0");
    EXPECT_EQ(client.ReadLine(idle), "structure 0xbe11c0de 2 True");
    // The sprite's red quadrant is drawn at the room's top left.
    EXPECT_EQ(client.ReadLine(idle), "running 1 0 64x48 12288 0000ffff left 0");
    EXPECT_EQ(client.ReadLine(idle), "game ended True");
    const RunResult r = Finish(pid);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"...Waiting for debugger to connect...\n", "Debugger connected\n",
                             "Debug_SendGameStructure: packet size ", "game over after 600 steps\n"})
        EXPECT_NE(r.log.find(line), std::string::npos) << line << "\n" << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
