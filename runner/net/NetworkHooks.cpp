/*
 * Connects the game loop to the networking code. One object implements INetworkHooks by passing
 * each call to the sockets, HTTP client, debugger, extensions or Steam, and has no data of its
 * own. Network_InstallHooks hands over its address and sets the separate function hooks, so it
 * must run before the game calls any of them.
 */
#include "net/NetworkHooks.h"

#include "game/DataFileChunks.h"
#include "game/CommandLine.h"
#include "game/ErrorReport.h"
#include "game/SubsystemHooks.h"
#include "net/AsyncRequest.h"
#include "net/AsyncStep.h"
#include "net/BufferAsync.h"
#include "net/Extensions.h"
#include "net/HttpClient.h"
#include "net/HttpImages.h"
#include "net/debugger/DebuggerLink.h"
#include "net/SocketTable.h"
#include "net/steam/Steam.h"

namespace {
namespace KW_LOCAL {

class NetworkHooks final : public INetworkHooks {
public:
    // Steam's callbacks follow the socket polling; Steam shuts down after the sockets.
    void Poll() override {
        Network_Process();
        Steam_Process();
    }
    void ProcessAsync() override { AsyncStep_Run(); }
    void Shutdown() override {
        Debugger_Close();
        Http_Shutdown();
        Network_Shutdown();
        Steam_Shutdown();
    }
    void DebuggerTick() override { Debugger_Tick(); }
    void DebuggerInit() override {
        // Debug_Init runs even when no debugger was asked for on the command line; only opening
        // the link depends on that option.
        Debug_Init();
        if (g_CommandLine.debugger.empty()) return;
        DebuggerOpenOptions options;
        // The options only borrow their texts from g_CommandLine, so those strings must not change
        // while Debugger_Open uses them.
        options.listen = g_CommandLine.debugger.c_str();
        options.wait = g_CommandLine.debuggerWait;
        if (!g_CommandLine.debuggerPingHost.empty()) {
            options.pingHost = g_CommandLine.debuggerPingHost.c_str();
            options.pingPort = g_CommandLine.debuggerPingPort;
        }
        Debugger_Open(options);
    }
    bool DebuggerWaitsForStart() override { return Debugger_WaitsForStart(); }
    void DebuggerEnterMainLoop() override { Debugger_EnterMainLoop(); }
    void EndGame() override {
        // Drops only what belongs to the game that ends. Sockets and the HTTP client stay up until
        // Shutdown.
        AsyncRequest_DropGameRequests();
        BufferAsync_Reset();
    }
    ChunkDispatch LoadExtensions(const DataFileView& view, const DataChunk& chunk) override {
        return Extension_Load(view, chunk) ? ChunkDispatch::Loaded : ChunkDispatch::Failed;
    }
    void ResetExtensions() override { Extension_Reset(); }
    bool PrepareExtensions() override { return Extension_Prepare(); }
    bool RunExtensionInit() override { return Extension_RunInit(); }
    bool RunExtensionFinal() override { return Extension_RunFinal(); }
};

NetworkHooks g_NetworkHooks;

}  // namespace KW_LOCAL
}  // namespace

void Network_InstallHooks() {
    using namespace KW_LOCAL;
    // The object is handed over by address, which is why it is a global and not a local here.
    Hooks_SetNetwork(&g_NetworkHooks);
    g_AsyncStepHooks.reapHttpWorkers = Http_ReapThreads;
    HttpImages_Install();
    Debugger_InstallHooks();
    g_ErrorReportHooks.debuggerHold = Debugger_HoldOnError;
}
