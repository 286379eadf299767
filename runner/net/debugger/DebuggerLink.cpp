/*
 * Runs the remote debugger's link from opening its server to closing it. Debugger_InstallHooks
 * ties these functions to the core and the server, and Debugger_Open makes the server. After that
 * Debugger_Tick serves it once per call, Debugger_PauseLoop serves it until the debugger resumes
 * or steps, and the keep-alive thread serves it between DebuggerLink_StartThread and
 * DebuggerLink_StopThread. They share g_DebuggerState, and the place a step starts from is kept in
 * g_DebuggerStep.
 */
#include "net/debugger/DebuggerLink.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/DebuggerLink.h"
#include "core/DynValue.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/Profiler.h"
#include "core/Thread.h"
#include "game/GameStart.h"
#include "game/GlobalVariables.h"
#include "game/Input.h"
#include "game/MainLoop.h"
#include "game/Room.h"
#include "game/SubsystemHooks.h"
#include "game/Timing.h"
#include "game/WindowProc.h"
#include "net/DebuggerServerHooks.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "net/SocketTable.h"
#include "net/debugger/DebugOutput.h"
#include "net/debugger/DebugReferences.h"
#include "net/debugger/DebuggerProtocol.h"
#include "net/debugger/DebuggerWatches.h"
#include "script/Breakpoints.h"
#include "script/Interpreter.h"
#include "script/SourceLines.h"
#include "script/VMFrame.h"

DebuggerState g_DebuggerState;

namespace {
namespace KW_LOCAL {

// One service of the server with the breakpoint words out of the code, so a breakpoint the
// debugger clears meanwhile leaves no break word behind. Never inside a request.
void ServeWithoutBreakpoints() {
    if (Debugger_CommandRunning()) return;
    VM_RemoveBreakpoints();
    if (g_DebuggerState.server != nullptr) g_DebuggerState.server->Process();
    VM_InsertBreakpoints();
}

// "PORT" or "ADDRESS:PORT"; false when the text is neither.
bool ParseListen(const char* text, uint32_t* address, int32_t* port) {
    std::string spec(text);
    std::string portText = spec;
    *address = INADDR_LOOPBACK;
    // The last colon splits address from port. Without one the whole text is the port and the
    // address stays loopback.
    const size_t colon = spec.rfind(':');
    if (colon != std::string::npos) {
        // The resolved address is in network byte order; ntohl brings it to host order, the form
        // INADDR_LOOPBACK has.
        in_addr resolved{};
        if (!zuSocket::ResolveAddress(spec.substr(0, colon).c_str(), &resolved)) return false;
        *address = ntohl(resolved.s_addr);
        portText = spec.substr(colon + 1);
    }
    // At most five digits reach atoi, so the number cannot overflow: 99999 passes here and is
    // refused by the range check below.
    if (portText.empty() || portText.size() > 5) return false;
    for (char c : portText)
        if (c < '0' || c > '9') return false;
    *port = std::atoi(portText.c_str());
    return *port > 0 && *port < 65536;
}

int32_t KeepAliveProc(CThread* thread) {
    auto* record = static_cast<DebuggerThread*>(thread->UserData());
    for (;;) {
        ServeWithoutBreakpoints();
        bool stop;
        {
            // Stop is read under the lock it is set under, and the lock is let go before the
            // sleep, so DebuggerLink_StopThread does not wait out a sleep to set it. The test
            // comes after a service, so at least one service is attempted.
            std::lock_guard<std::mutex> lock(record->termMutex);
            stop = record->stop;
        }
        if (stop) return 0;
        Thread_Sleep(16);
    }
}

}  // namespace KW_LOCAL
}  // namespace

bool Debugger_Open(const DebuggerOpenOptions& options) {
    DebuggerState& d = g_DebuggerState;
    // A second call keeps the first server and gives true; without a listen text and without a
    // server the result is false.
    if (options.listen == nullptr || d.server != nullptr) return d.server != nullptr;
    uint32_t address = 0;
    int32_t port = 0;
    if (!KW_LOCAL::ParseListen(options.listen, &address, &port)) {
        g_pMainConsole->Output("Debugger: cannot listen on \"%s\": give PORT or ADDRESS:PORT\n", options.listen);
        return false;
    }
    zuSocket::Startup();
    auto* server = new zuServer(false);
    server->m_DebuggerAddress = address;
    // Create gives 0 on success. On failure nothing else holds the server yet, so it is deleted
    // here and d.server stays null, which lets a later call try again.
    if (server->Create(SOCKET_KIND_TCP, port, 1, true) != 0) {
        g_pMainConsole->Output("Debugger: cannot listen on port %d\n", port);
        delete server;
        return false;
    }
    d.server = server;
    g_DebuggerStep.socketPresent = true;
    d.forwardOutput = true;
    d.waitForDebugger = options.wait;
    if (options.pingHost != nullptr) {
        const int32_t slot = Network_AllocSlot();
        // Without a slot only the ping is lost: the server stays open and the result is still
        // true.
        if (slot >= 0) {
            auto* socket = new zuSocket(SOCKET_KIND_UDP);
            socket->m_Receive.resize(SOCKET_RECEIVE_BLOCK);
            socket->m_Slot = slot;
            Network_Slot(slot)->socket = socket;
            socket->Create();
            d.pingSocket = slot;
            // Debugger_Close frees this text.
            d.debuggerAddress = String_Duplicate(options.pingHost);
            d.debuggerPort = options.pingPort;
            d.pinging = true;
        }
    }
    g_pMainConsole->Output("Debugger: listening on port %d\n", port);
    return true;
}

void Debugger_Close() {
    DebuggerState& d = g_DebuggerState;
    // The thread is joined first because it uses d.server until it ends.
    DebuggerLink_StopThread();
    delete d.server;
    if (d.pingSocket >= 0) Network_CloseSlot(d.pingSocket);
    if (d.debuggerAddress != nullptr) MEM_FREE(d.debuggerAddress);
    Debugger_FreeOutput();
    Debug_FreeWatchInstance();
    DebugRef_Clear();
    // The fresh state has a null server and a pingSocket of -1, so Debugger_Open can start over.
    d = DebuggerState{};
    g_DebuggerStep = DebuggerStepState{};
    // A status request may have turned waiting off, and no debugger is left to turn it on again.
    g_FrameTiming.frameWaitingEnabled = true;
}

void Debug_Init() {}

bool DebuggerLink_IsConnected() { return g_DebuggerState.connected; }

void Debugger_SetConnected(bool connected) {
    g_DebuggerState.connected = connected;
    if (connected) {
        g_pMainConsole->Output("Debugger connected\n");
        return;
    }
    g_pMainConsole->Output("Debugger disconnected\n");
    // The references handed to that debugger name nothing for the next one.
    DebugRef_Clear();
    // Frame waiting and the profiler are what a status request can switch, so both go back here.
    g_FrameTiming.frameWaitingEnabled = true;
    Profiler_SetRequested(false);
}

void Debugger_SetPaused(bool paused) {
    DebuggerState& d = g_DebuggerState;
    Profiler_SetPaused(paused);
    d.paused = paused;
    // Changes together with paused; Debugger_Tick clears the same pair when it starts the first
    // room.
    g_RunState.debuggerHold = paused;
    g_DebuggerStep.line = -1;
    g_DebuggerStep.source = nullptr;
    if (!paused) Window_BringToFront();
}

void Debugger_SetStepMode(int32_t mode) {
    // Resuming forgets the previous step's place, so it goes first.
    Debugger_SetPaused(false);
    DebuggerStepState& step = g_DebuggerStep;
    const VMFrame* frame = g_pVMCurrentFrame;
    if (frame != nullptr) {
        // The place is the line after line directives together with the source text, as one line
        // number can occur in several scripts.
        step.line = Debug_MapLineDirective(Debug_FindLineEntry(VM_LevelLineTable(frame), frame->pc),
                                           VM_LevelSourceText(frame), nullptr);
        step.source = VM_LevelSourceText(frame);
        step.depth = frame->callDepth;
    } else {
        step.line = -1;
        step.source = nullptr;
        step.depth = 0;
    }
    // Debugger_PauseLoop takes a mode of 0 or more as its sign to leave for a step.
    step.mode = mode;
}

void Debugger_ClearBreakpoints() { VM_ClearAllBreakpoints(); }

void DebuggerDestroyIPSocket() {
    DebuggerState& d = g_DebuggerState;
    if (d.pingSocket >= 0) {
        g_pMainConsole->Output("DebuggerDestroyIPSocket %d\n", d.pingSocket);
        Network_CloseSlot(d.pingSocket);
        // -1 keeps Debugger_Close from closing the slot a second time. The address text stays
        // until then.
        d.pingSocket = -1;
    }
    d.pinging = false;
}

void PingIP() {
    DebuggerState& d = g_DebuggerState;
    const uint64_t now = Timing_Time();
    if (now - d.lastPing <= DEBUGGER_PING_INTERVAL) return;
    // Stamped before the socket is checked, so a ping that cannot be sent also waits out the
    // interval instead of logging on every tick.
    d.lastPing = now;
    g_pMainConsole->Output("PingIP %s Port:%d\n", d.debuggerAddress ? d.debuggerAddress : "", d.debuggerPort);
    if (d.pingSocket < 0 || d.pingSocket >= SOCKET_SLOT_COUNT) return;
    SocketSlot* slot = Network_Slot(d.pingSocket);
    if (slot == nullptr || !slot->inUse || slot->socket == nullptr || d.debuggerAddress == nullptr) return;
    static const char kPing[] = "KWS:Ping";
    // The 8 bytes are the characters of kPing without its terminating zero.
    const int32_t sent = slot->socket->SendTo(d.debuggerAddress, d.debuggerPort, kPing, 8, true);
    g_pMainConsole->Output("---sent= %d\n", sent);
}

void Debugger_Tick() {
    DebuggerState& d = g_DebuggerState;
    if (d.server == nullptr) return;
    // Stamped before the return below, so a tick reached from inside a request counts too.
    g_DebuggerStep.lastTick = Timing_Time();
    // Reached from a watch's bytecode: the request it belongs to is still being answered.
    if (Debugger_CommandRunning()) return;
    KW_LOCAL::ServeWithoutBreakpoints();
    if (d.server == nullptr) return;
    // Debugger_EnterMainLoop paused the game, so finding it no longer paused while the wait is
    // still on means the debugger has let it go. Clearing the wait makes this happen once.
    if (d.waitForDebugger && !d.paused) {
        d.waitForDebugger = false;
        Game_StartFirstRoom();
        d.paused = false;
        g_RunState.debuggerHold = false;
    }
    if (d.pinging) PingIP();
    if (d.paused) {
        Debugger_PickInstanceUnderMouse();
        return;
    }
    // Reached only while the game is not paused. Debug_ReadStatus divides the sum by the count and
    // zeroes both, so its rate covers the ticks since the last status request.
    d.frameRateSum += g_GameStateHooks.fpsReal ? static_cast<float>(g_GameStateHooks.fpsReal()) : 0.0f;
    ++d.frameCount;
}

int32_t Debugger_PauseLoop() {
    DebuggerState& d = g_DebuggerState;
    // Bytecode a request runs (a watch) does not stop: the request is answered first.
    if (d.server == nullptr || Debugger_CommandRunning()) return 0;
    Debugger_SetPaused(true);
    while (d.paused) {
        Debugger_PickInstanceUnderMouse();
        g_DebuggerStep.lastTick = Timing_Time();
        // The main loop does not run while this loop holds the thread, so window messages are
        // handled here.
        Hooks_Input().ProcessMessages();
        d.server->Process();
        // A step command clears paused as well, so the mode is tested before the loop condition;
        // otherwise a step would leave with 0 like a plain resume.
        if (g_DebuggerStep.mode >= 0) return 1;
    }
    return 0;
}

void Debugger_HoldOnError(const char* text) {
    DebuggerState& d = g_DebuggerState;
    if (d.server == nullptr) return;
    // A null text becomes an empty one, since null is what takes the text away at the end.
    Debugger_SetErrorText(text ? text : "");
    VM_RemoveBreakpoints();
    Debugger_PauseLoop();
    VM_InsertBreakpoints();
    Debugger_SetErrorText(nullptr);
}

void DebuggerLink_StartThread() {
    DebuggerState& d = g_DebuggerState;
    // Done before the checks, as in DebuggerLink_StopThread, so the pair also pauses and resumes
    // the profiler when no thread is made.
    Profiler_SetPaused(true);
    if (d.keepAlive != nullptr || d.server == nullptr) return;
    auto* record = new DebuggerThread;
    record->thread = new CThread;
    // While this is set a second start returns early; a thread that fails to start clears it
    // again.
    d.keepAlive = record;
    if (!record->thread->Start(KW_LOCAL::KeepAliveProc, record)) {
        g_pMainConsole->Output("Debugger: the keep-alive thread could not start\n");
        delete record->thread;
        delete record;
        d.keepAlive = nullptr;
    }
}

void DebuggerLink_StopThread() {
    DebuggerState& d = g_DebuggerState;
    Profiler_SetPaused(false);
    DebuggerThread* record = d.keepAlive;
    if (record == nullptr) return;
    {
        // The lock ends with this block, before the join: the thread needs it to read stop and
        // could not finish while it is held here.
        std::lock_guard<std::mutex> lock(record->termMutex);
        record->stop = true;
    }
    record->thread->Join();
    delete record->thread;
    delete record;
    d.keepAlive = nullptr;
}

void Debugger_PickInstanceUnderMouse() {
    DebuggerState& d = g_DebuggerState;
    const uint8_t down = g_InputFrame.mouseDown[0];
    // Only a press picks. A button still held equals the last state, and a release is noted and
    // then ignored.
    if (down == d.lastPickButton) return;
    d.lastPickButton = down;
    if (!down) return;
    // Cleared before the search, so a press that hits nothing drops the earlier pick.
    d.pickedInstance = -1;
    int32_t x = g_InputFrame.mouseX, y = g_InputFrame.mouseY;
    Window_MouseToRoom(&x, &y);
    CGameRoom* room = Run_CurrentRoom();
    if (room == nullptr) return;
    // The first hit in the order of the room's active list wins, even when several instances lie
    // under the point.
    for (CInstance* i = room->m_Active.first; i != nullptr; i = i->m_pNext) {
        if (i->m_MarkedDestroyed || i->m_Deactivated) continue;
        if (i->CollidesPoint(static_cast<float>(x), static_cast<float>(y), true)) {
            d.pickedInstance = i->m_ID;
            return;
        }
    }
}

void DebuggerLink_AppendOutput(const char* text) {
    if (g_DebuggerState.forwardOutput) Debugger_BufferOutput(text);
}

bool Debugger_WaitsForStart() { return g_DebuggerState.server != nullptr && g_DebuggerState.waitForDebugger; }

void Debugger_EnterMainLoop() {
    if (!Debugger_WaitsForStart()) return;
    Debugger_SetPaused(true);
    g_pMainConsole->Output("...Waiting for debugger to connect...\n");
}

void Debugger_InstallHooks() {
    g_DebuggerHooks.isConnected = DebuggerLink_IsConnected;
    g_DebuggerHooks.appendOutput = DebuggerLink_AppendOutput;
    g_DebuggerHooks.startThread = DebuggerLink_StartThread;
    g_DebuggerHooks.stopThread = DebuggerLink_StopThread;
    // The lambda drops the result that tells a step from a resume.
    g_DebuggerHooks.pauseLoop = [] { Debugger_PauseLoop(); };
    g_DebuggerHooks.tick = Debugger_Tick;
    g_DebuggerHooks.clock = Timing_Time;
    g_DebuggerServerHooks.processDebugPacket = ProcessDebugPacket;
    g_DebuggerServerHooks.clearBreakpoints = Debugger_ClearBreakpoints;
    g_DebuggerServerHooks.setPaused = Debugger_SetPaused;
    g_DebuggerServerHooks.setConnected = Debugger_SetConnected;
    g_DebuggerServerHooks.destroyIPSocket = DebuggerDestroyIPSocket;
}
