// The remote debugger's link over loopback: opening, the login and the ping it stops, the ping's
// pacing and datagram, the buffered log text, the keep-alive thread serving a login while the
// main thread is blocked, the first room held until the debugger lets the game run, the error
// box's hold, disconnection while paused, and the instance picked under the mouse.
#include <thread>

#include "DebuggerFixture.h"
#include "core/Console.h"
#include "core/DebuggerLink.h"
#include "core/Profiler.h"
#include "game/ErrorReport.h"
#include "game/GameStart.h"
#include "game/Input.h"
#include "game/WindowProc.h"
#include "game/MainLoop.h"
#include "game/Timing.h"
#include "net/DebuggerServerHooks.h"
#include "net/debugger/DebugOutput.h"
#include "net/debugger/DebuggerLink.h"
#include "core/Code.h"
#include "script/Breakpoints.h"
#include "script/Interpreter.h"
#include "script/VMFrame.h"
#include "sprites/tests/collision/CollisionSprites.h"

namespace net_test {
namespace {
namespace KW_LOCAL {

// A debugger that logs in when told, then waits; and a UDP listener that prints what it gets.
const char* kDebugger = R"PY(
port, ping = int(ARGS[0]), int(ARGS[1])
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
u.bind(("127.0.0.1", ping))
print("ready")
u.settimeout(300)
data = u.recv(100)
print("ping", len(data), data[12:].decode(), struct.unpack("<3I", data[:12]) == (0xDEADC0DE, 12, 8))
wait()
s = socket.create_connection(("127.0.0.1", port))
login(s)
ack = recv_exact(s, 12)
print("ack", len(ack))
wait()
s.close()
print("closed")
)PY";

const char* kLoginOnly = R"PY(
s = socket.create_connection(("127.0.0.1", int(ARGS[0])))
login(s)
print("ack", len(recv_exact(s, 12)))
wait()
s.close()
)PY";

// A debugger text written by the writer given, read back.
std::string WrittenText(void (*write)(IBuffer*)) {
    const int32_t handle = Buffer_CreateByType(64, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(handle);
    write(buffer);
    uint32_t length = 0;
    std::memcpy(&length, buffer->GetData(), 4);
    std::string text(reinterpret_cast<const char*>(buffer->GetData()) + 4, length > 0 ? length - 1 : 0);
    Buffer_Delete(handle);
    return text;
}

class DebuggerLink : public DebuggerTest {};

TEST_F(DebuggerLink, PingsUntilADebuggerLogsInThenServesIt) {
    const int32_t pingPort = FreePort(SOCK_DGRAM);
    const int32_t port = Open(false, pingPort);
    const int32_t pingSlot = g_DebuggerState.pingSocket;
    ASSERT_GE(pingSlot, 0);
    EXPECT_TRUE(g_DebuggerState.pinging);
    EXPECT_TRUE(g_DebuggerState.forwardOutput);

    PythonPeer peer(std::string(kPeerPrelude) + kDebugger, PeerArgs({std::to_string(port), std::to_string(pingPort)}));
    auto tick = [] { Debugger_Tick(); };
    ASSERT_EQ(peer.ReadLine([] {}), "ready");
    // The first tick pings (the last ping was longer than the interval ago, however young the
    // clock is); one at once after it does nothing.
    g_DebuggerState.lastPing = Timing_Time() - DEBUGGER_PING_INTERVAL - 1;
    Debugger_Tick();
    PingIP();
    const std::string pingLine = "PingIP 127.0.0.1 Port:" + std::to_string(pingPort) + "\n";
    EXPECT_EQ(Count(Logged(), pingLine), 1u) << Logged();
    EXPECT_EQ(Count(Logged(), "---sent= 20\n"), 1u);
    EXPECT_EQ(peer.ReadLine(tick), "ping 20 KWS:Ping True");
    // Half a second later it pings again.
    g_DebuggerState.lastPing = Timing_Time() - DEBUGGER_PING_INTERVAL - 1;
    PingIP();
    EXPECT_EQ(Count(Logged(), pingLine), 2u);

    peer.Say("login");
    EXPECT_EQ(peer.ReadLine(tick), "ack 12");
    EXPECT_TRUE(Debugger_IsConnected());
    EXPECT_NE(Logged().find("DebuggerDestroyIPSocket " + std::to_string(pingSlot) + "\nDebugger connected\n"),
              std::string::npos)
        << Logged();
    EXPECT_FALSE(Network_Slot(pingSlot)->inUse);
    EXPECT_FALSE(g_DebuggerState.pinging);
    // While connected and running, each tick counts a frame for the status.
    const int32_t frames = g_DebuggerState.frameCount;
    Debugger_Tick();
    EXPECT_EQ(g_DebuggerState.frameCount, frames + 1);

    peer.Say("close");
    EXPECT_EQ(peer.ReadLine(tick), "closed");
    ASSERT_TRUE(StepUntil([&] {
        Debugger_Tick();
        return !Debugger_IsConnected();
    }));
    EXPECT_NE(Logged().find("Debugger disconnected\n"), std::string::npos);
}

TEST_F(DebuggerLink, WithoutAServerNothingHappens) {
    Debugger_Tick();
    PingIP();  // no ping socket: the line is still written, nothing is sent
    EXPECT_EQ(Count(Logged(), "---sent="), 0u);
    EXPECT_FALSE(Debugger_WaitsForStart());
    EXPECT_EQ(Debugger_PauseLoop(), 0);
    Debugger_HoldOnError("an error");
    EXPECT_FALSE(g_DebuggerState.paused);
    DebuggerLink_StartThread();
    EXPECT_EQ(g_DebuggerState.keepAlive, nullptr);
    DebuggerLink_StopThread();
    // Nothing is buffered either: forward output is off.
    DebuggerLink_AppendOutput("line\n");
    EXPECT_EQ(Debugger_OutputLength(), 0);
    // A listen text that is no port is refused.
    DebuggerOpenOptions options;
    options.listen = "12ab";
    EXPECT_FALSE(Debugger_Open(options));
    EXPECT_NE(Logged().find("Debugger: cannot listen on \"12ab\""), std::string::npos);
}

TEST_F(DebuggerLink, LogTextThatWouldPassTheBufferIsDroppedWhole) {
    Open();
    std::string taken;
    auto take = [&] { taken = WrittenText(Debugger_WriteOutput); };
    take();  // whatever the opening logged
    const std::string big(32000, 'a');
    DebuggerLink_AppendOutput(big.c_str());
    DebuggerLink_AppendOutput(std::string(767, 'b').c_str());  // 32,767: dropped
    DebuggerLink_AppendOutput(std::string(766, 'c').c_str());  // 32,766: kept
    DebuggerLink_AppendOutput("d");                            // dropped
    take();
    EXPECT_EQ(taken.size(), 32766u);
    EXPECT_EQ(taken.find('b'), std::string::npos);
    EXPECT_EQ(taken.back(), 'c');
    take();
    EXPECT_EQ(taken, "");
    // Log lines reach it through the consoles while forward output is on.
    TConsole console(false);
    console.Output("through the console %d\n", 7);
    take();
    EXPECT_EQ(taken, "through the console 7\n");
}

TEST_F(DebuggerLink, TheKeepAliveThreadServesTheDebuggerWhileTheMainThreadIsBlocked) {
    const int32_t port = Open();
    Debugger_StartThread();
    ASSERT_NE(g_DebuggerState.keepAlive, nullptr);
    Debugger_StartThread();  // already running: nothing more
    PythonPeer peer(std::string(kPeerPrelude) + kLoginOnly, PeerArgs({std::to_string(port)}));
    // The main thread only waits here, as it would inside a dialog.
    EXPECT_EQ(peer.ReadLine([] { ::usleep(1000); }), "ack 12");
    Debugger_StopThread();
    EXPECT_EQ(g_DebuggerState.keepAlive, nullptr);
    EXPECT_TRUE(Debugger_IsConnected());
    peer.Say("close");
}

TEST_F(DebuggerLink, WaitingForTheDebuggerHoldsTheFirstRoomUntilTheGameIsResumed) {
    Open(true);
    // A game's start clears the input first; counting the clears tells a start.
    struct CountingInput : IInputHooks {
        int32_t clears = 0;
        void Clear() override { ++clears; }
    } input;
    Hooks_SetInput(&input);
    auto count = [&] { return input.clears; };
    struct Restore {
        ~Restore() { Hooks_SetInput(nullptr); }
    } restore;
    // The game start skips the first room and the main loop starts paused.
    EXPECT_TRUE(Debugger_WaitsForStart());
    Game_End();
    ASSERT_TRUE(StartGame());
    const int32_t before = count();
    EXPECT_EQ(before, 0);
    Debugger_EnterMainLoop();
    EXPECT_TRUE(g_RunState.debuggerHold);
    EXPECT_NE(Logged().find("...Waiting for debugger to connect...\n"), std::string::npos);
    Debugger_Tick();
    Debugger_Tick();
    EXPECT_EQ(count(), before);
    // Resumed: the first room starts on the next tick, once.
    Debugger_SetPaused(false);
    Debugger_Tick();
    const int32_t started = count();
    EXPECT_EQ(started, 1);
    Debugger_Tick();
    EXPECT_EQ(count(), started);
    EXPECT_FALSE(g_RunState.debuggerHold);
    EXPECT_FALSE(Debugger_WaitsForStart());
}

TEST_F(DebuggerLink, DisconnectingWhilePausedLetsTheGameRunOnWithoutBreakpoints) {
    const int32_t port = Open();
    PythonPeer peer(std::string(kPeerPrelude) + kLoginOnly, PeerArgs({std::to_string(port)}));
    EXPECT_EQ(peer.ReadLine([] { Debugger_Tick(); }), "ack 12");
    uint32_t code[2] = {0x11111111u, 0x22222222u};
    VM_AddBreakpoint(&code[1]);
    VM_InsertBreakpoints();
    Debugger_SetPaused(true);
    g_FrameTiming.frameWaitingEnabled = false;
    EXPECT_TRUE(g_RunState.debuggerHold);
    peer.Say("close");
    ASSERT_TRUE(StepUntil([&] {
        Debugger_Tick();
        return !Debugger_IsConnected();
    }));
    EXPECT_FALSE(g_RunState.debuggerHold);
    EXPECT_TRUE(g_FrameTiming.frameWaitingEnabled);
    EXPECT_EQ(code[1], 0x22222222u);  // the word is back and stays back
    VM_InsertBreakpoints();
    EXPECT_EQ(code[1], 0x22222222u);
}

TEST_F(DebuggerLink, TheErrorBoxHoldsTheGameWithTheBreakpointWordsOut) {
    Open();
    uint32_t code = 0x33333333u;
    VM_AddBreakpoint(&code);
    VM_InsertBreakpoints();
    // The pause loop ends when the game is resumed; here the resume comes from a message pump.
    struct ResumingInput : IInputHooks {
        uint32_t* word = nullptr;
        uint32_t seen = 0;
        std::string text;
        bool ProcessMessages() override {
            seen = *word;
            text = WrittenText(Debugger_WriteErrorText);
            Debugger_SetPaused(false);
            return true;
        }
    } input;
    input.word = &code;
    Hooks_SetInput(&input);
    struct Restore {
        ~Restore() { Hooks_SetInput(nullptr); }
    } restore;
    Debugger_HoldOnError("the laid-out error");
    EXPECT_EQ(input.seen, 0x33333333u);
    EXPECT_EQ(input.text, "the laid-out error");
    EXPECT_EQ(WrittenText(Debugger_WriteErrorText), "");
    EXPECT_EQ(code, 0xFFFF0000u);  // planted again afterwards
    VM_RemoveBreakpoints();
}

TEST_F(DebuggerLink, APressWhilePausedPicksTheLiveInstanceUnderTheMouseOnce) {
    Open();
    Sprite_DeleteAll();
    Sprite_InstallInstanceHooks();  // the fixture puts the instance hooks back afterwards
    const int32_t sprite = TableSprite(SolidPicture(16), false);
    CInstance* target = Run_CurrentRoom()->m_Active.first;
    ASSERT_NE(target, nullptr);
    // The mouse at (5, 5) of the window: the instance is put where that lands in the room.
    g_InputFrame.mouseX = 5;
    g_InputFrame.mouseY = 5;
    int32_t x = 5, y = 5;
    Window_MouseToRoom(&x, &y);
    target->m_SpriteIndex = sprite;
    target->m_X = static_cast<float>(x - 4);
    target->m_Y = static_cast<float>(y - 4);
    target->m_BBoxDirty = 1;

    struct Case {
        const char* what;
        void (*set)(CInstance*);
        int32_t picked;
    } cases[] = {
        {"live", [](CInstance*) {}, target->m_ID},
        {"deactivated", [](CInstance* i) { i->m_Deactivated = 1; }, -1},
        {"destroyed", [](CInstance* i) { i->m_MarkedDestroyed = 1; }, -1},
        {"elsewhere", [](CInstance* i) { i->m_X += 100; i->m_BBoxDirty = 1; }, -1},
    };
    Debugger_SetPaused(true);
    for (const Case& c : cases) {
        c.set(target);
        g_DebuggerState.pickedInstance = 12345;
        g_InputFrame.mouseDown[0] = 1;
        Debugger_Tick();
        EXPECT_EQ(g_DebuggerState.pickedInstance, c.picked) << c.what;
        // Held down: no new pick.
        g_DebuggerState.pickedInstance = 12345;
        Debugger_Tick();
        EXPECT_EQ(g_DebuggerState.pickedInstance, 12345) << c.what;
        g_InputFrame.mouseDown[0] = 0;
        Debugger_Tick();
        target->m_Deactivated = 0;
        target->m_MarkedDestroyed = 0;
    }
    Debugger_SetPaused(false);
    target->m_SpriteIndex = -1;
    Sprite_DeleteAll();
}

TEST_F(DebuggerLink, AStepStartsFromTheInstructionTheCurrentFrameRunsNext) {
    // Line-table entries {offset, source position}: offsets 0, 8 and 16 start lines 1, 2 and 3
    // (position 15 of the second text is line 10 of "foo").
    struct Case {
        const char* source;
        uint32_t third;  // source position of the entry at offset 16
        int32_t pc;
        int32_t mode;
        int32_t line;
    } cases[] = {
        {"a\nb\nc\n", 4, 0, 0, 1}, {"a\nb\nc\n", 4, 12, 1, 2}, {"a\nb\nc\n", 4, 16, 2, 3},
        {"a\n#line foo 10\nc\n", 15, 16, 1, 10},
    };
    for (const Case& c : cases) {
        const uint32_t lines[] = {0, 0, 8, 2, 16, c.third};
        VMBuffer table;
        table.m_pData = reinterpret_cast<const uint8_t*>(lines);
        table.m_Length = sizeof lines;
        VMFrame frame{};
        frame.bottomLineTable = &table;
        frame.bottomSourceText = c.source;
        frame.pc = c.pc;
        frame.callDepth = 3;
        g_pVMCurrentFrame = &frame;
        Debugger_SetPaused(true);
        Debugger_SetStepMode(c.mode);
        EXPECT_EQ(g_DebuggerStep.line, c.line) << c.source << " at " << c.pc;
        EXPECT_EQ(g_DebuggerStep.source, c.source);
        EXPECT_EQ(g_DebuggerStep.depth, 3);
        EXPECT_EQ(g_DebuggerStep.mode, c.mode);
        EXPECT_FALSE(g_DebuggerState.paused);
        EXPECT_FALSE(g_RunState.debuggerHold);
    }
    // Without a frame the step starts nowhere: any line with source text stops it.
    g_pVMCurrentFrame = nullptr;
    Debugger_SetPaused(true);
    Debugger_SetStepMode(2);
    EXPECT_EQ(g_DebuggerStep.line, -1);
    EXPECT_EQ(g_DebuggerStep.source, nullptr);
    EXPECT_EQ(g_DebuggerStep.depth, 0);
    EXPECT_EQ(g_DebuggerStep.mode, 2);
    EXPECT_FALSE(g_DebuggerState.paused);
    g_DebuggerStep = DebuggerStepState{};
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
