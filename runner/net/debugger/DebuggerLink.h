// The remote debugger's link: its state, the per-frame tick, the pause loop, the keep-alive
// thread that serves the debugger while a dialog blocks the main thread, the ping that
// announces the game while no debugger is attached, and the log text waiting for it. With no
// debugger server every entry returns at once.
#pragma once
#include <cstdint>
#include <mutex>

class CThread;
class zuServer;

constexpr uint64_t DEBUGGER_PING_INTERVAL = 500000;  // microseconds

// The keep-alive thread: its stop request, set under the lock.
struct DebuggerThread {
    std::mutex termMutex;
    bool stop = false;
    CThread* thread = nullptr;
};

struct DebuggerState {
    zuServer* server = nullptr;
    int32_t pingSocket = -1;
    char* debuggerAddress = nullptr;
    int32_t debuggerPort = 0;
    bool pinging = false;
    uint64_t lastPing = 0;
    bool waitForDebugger = false;
    bool forwardOutput = false;
    bool connected = false;
    bool paused = false;
    float frameRateSum = 0;
    int32_t frameCount = 0;
    int32_t pickedInstance = -1;
    uint8_t lastPickButton = 0;
    DebuggerThread* keepAlive = nullptr;
};
extern DebuggerState g_DebuggerState;

// Where the link listens and whom it pings; what the command line asked for.
struct DebuggerOpenOptions {
    const char* listen = nullptr;  // "PORT" (loopback) or "ADDRESS:PORT"; null: no server
    bool wait = false;             // hold the first room until the debugger lets the game run
    const char* pingHost = nullptr;
    int32_t pingPort = 0;
};

// Makes the debugger server (and the ping socket) as the options ask; false, after a log
// line, when the server cannot be made. Forward output is on while a server exists.
bool Debugger_Open(const DebuggerOpenOptions& options);
// Closes the server and the ping socket and forgets the state (the runner's shutdown).
void Debugger_Close();
// Installs the link's entries into the core's and the socket layer's hooks.
void Debugger_InstallHooks();

void Debug_Init();
bool DebuggerLink_IsConnected();
void Debugger_SetConnected(bool connected);
void Debugger_SetPaused(bool paused);
// Lets the game run until the interpreter reaches another source line by the mode's rule (0
// into, 1 over, 2 out): the step starts from the line, source text and call depth of the
// instruction the current frame is about to run (no source, depth 0, line -1 without a frame).
void Debugger_SetStepMode(int32_t mode);
void Debugger_ClearBreakpoints();
void DebuggerDestroyIPSocket();
void PingIP();
void Debugger_Tick();
// 1 when it leaves for a single step, 0 when the game was resumed.
int32_t Debugger_PauseLoop();
void DebuggerLink_StartThread();
void DebuggerLink_StopThread();
void Debugger_PickInstanceUnderMouse();
// Keeps a log line for the debugger while forward output is on.
void DebuggerLink_AppendOutput(const char* text);
// The error box's hold while a debugger is connected: the text waits for the debugger while the
// pause loop runs, with the breakpoint words out of the code.
void Debugger_HoldOnError(const char* text);
// True while the first room waits for the debugger (the game start skips it).
bool Debugger_WaitsForStart();
// The main loop's start: pauses the game when it waits for the debugger.
void Debugger_EnterMainLoop();
