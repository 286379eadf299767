#include "net/NetworkHooks.h"

#include "game/SubsystemHooks.h"
#include "net/AsyncRequest.h"
#include "net/AsyncStep.h"
#include "net/steam/Steam.h"

namespace {

class NetworkHooks final : public INetworkHooks {
public:
    // Steam's callbacks follow the socket polling.
    void Poll() override { Steam_Process(); }
    void Shutdown() override { Steam_Shutdown(); }
    void ProcessAsync() override { AsyncStep_Run(); }
    void EndGame() override { AsyncRequest_DropGameRequests(); }
};

NetworkHooks g_NetworkHooks;

}  // namespace

void Network_InstallHooks() { Hooks_SetNetwork(&g_NetworkHooks); }
