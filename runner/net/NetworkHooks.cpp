#include "net/NetworkHooks.h"

#include "game/DataFileChunks.h"
#include "game/SubsystemHooks.h"
#include "net/AsyncRequest.h"
#include "net/AsyncStep.h"
#include "net/BufferAsync.h"
#include "net/Extensions.h"
#include "net/HttpClient.h"
#include "net/HttpImages.h"
#include "net/SocketTable.h"
#include "net/steam/Steam.h"

namespace {

class NetworkHooks final : public INetworkHooks {
public:
    // Steam's callbacks follow the socket polling; Steam shuts down after the sockets.
    void Poll() override {
        Network_Process();
        Steam_Process();
    }
    void ProcessAsync() override { AsyncStep_Run(); }
    void Shutdown() override {
        Http_Shutdown();
        Network_Shutdown();
        Steam_Shutdown();
    }
    void EndGame() override {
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

}  // namespace

void Network_InstallHooks() {
    Hooks_SetNetwork(&g_NetworkHooks);
    g_AsyncStepHooks.reapHttpWorkers = Http_ReapThreads;
    HttpImages_Install();
}
