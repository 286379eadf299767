// What a debugger server's clients reach of the remote debugger's link. The link installs these
// when it is part of the program; until then each entry raises the error naming itself.
#pragma once
#include <cstdint>

#include "core/Unbuilt.h"

class IBuffer;
class zuSocket;

struct DebuggerServerHooks {
    // A debugger packet of a logged-in client; the reply buffer has been rewound.
    void (*processDebugPacket)(zuSocket* client, IBuffer* reply, const uint8_t* packet, int32_t size) =
        Unbuilt<"g_DebuggerServerHooks.processDebugPacket">{};
    void (*clearBreakpoints)() = Unbuilt<"g_DebuggerServerHooks.clearBreakpoints">{};
    void (*setPaused)(bool paused) = Unbuilt<"g_DebuggerServerHooks.setPaused">{};
    void (*setConnected)(bool connected) = Unbuilt<"g_DebuggerServerHooks.setConnected">{};
    // Stops the pings to the debugger's address once a debugger has logged in.
    void (*destroyIPSocket)() = Unbuilt<"g_DebuggerServerHooks.destroyIPSocket">{};
};
extern DebuggerServerHooks g_DebuggerServerHooks;
