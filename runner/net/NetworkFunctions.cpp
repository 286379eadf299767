/*
 * Implements the script calls for sockets and servers on top of the slot table. A handler first
 * sets a fallback answer, usually checks its arguments through ArgsAre, finds the socket or server
 * by slot index, and then overwrites the answer with the outcome. Because of that order, an early
 * return needs no further work. Sends take their bytes through BufferBytes, which keeps them
 * inside the buffer. InitNetworkingFunctions has to run before scripts can reach any of this.
 */
#include "net/NetworkFunctions.h"

#include <algorithm>
#include <cstring>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "net/ReliableUDP.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "net/SocketTable.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

// Integers and booleans count as numbers alongside reals, but a text made of digits does not.
bool IsNumber(const DynValue& v) {
    const int32_t kind = v.Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// Checks the count and the kinds: 'n' a number, 't' a text. Reports and answers false when
// they do not match.
bool ArgsAre(int argc, const DynValue* args, const char* kinds) {
    // The length of "kinds" is the expected count: "ntn" asks for a number, a text and a number.
    // Checking the count first keeps the loop from reading past the arguments.
    if (argc != static_cast<int>(std::strlen(kinds))) {
        ReportRuntimeError("Illegal argument count", false);
        return false;
    }
    for (int i = 0; i < argc; ++i) {
        const bool ok = kinds[i] == 't' ? args[i].Kind() == VALUE_STRING : IsNumber(args[i]);
        if (!ok) {
            ReportRuntimeError("Illegal argument type", false);
            return false;
        }
    }
    // The socket layer is started by the first call whose arguments pass. Handlers that go through
    // this check can rely on it; one that skips the check can't.
    if (!g_SocketStarted) zuSocket::Startup();
    return true;
}

// The conversion drops the fraction toward zero, so 2.9 becomes 2 and -0.5 becomes 0. The caller
// must have checked the kind and the index.
int32_t Int(const DynValue* args, int i) { return static_cast<int32_t>(DynValue_ToReal(&args[i])); }

void Answer(DynValue* result, double value) { DynValue_SetReal(result, value); }

// The socket of a slot that must hold one, else "Illegal socket index".
zuSocket* OwnSocket(int32_t index) {
    // A slot in use may hold a server instead of a socket. The last test refuses those, so
    // network_connect can't be used on a server's slot.
    const SocketSlot* slot = Network_Slot(index);
    if (slot == nullptr || !slot->inUse || slot->socket == nullptr) {
        ReportRuntimeError("Illegal socket index", false);
        return nullptr;
    }
    return slot->socket;
}

// The first `size` bytes of a buffer, clipped to it.
struct Bytes {
    const uint8_t* data;
    int32_t size;
};
// The size is clamped from both ends: 100 on a 64-byte buffer gives 64, and -5 gives 0. The
// pointer belongs to the buffer and must be used before the buffer can be resized or deleted. On
// failure "bytes" is left untouched.
bool BufferBytes(int32_t handle, int32_t size, Bytes* bytes) {
    IBuffer* buffer = Buffer_Get(handle);
    if (buffer == nullptr) return false;
    *bytes = Bytes{buffer->GetData(), std::clamp(size, 0, buffer->m_Size)};
    return true;
}

void F_NetworkCreateSocket(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Answer(result, -1);
    if (!ArgsAre(argc, args, "n")) return;
    const int32_t kind = Int(args, 0);
    const int32_t index = Network_AllocSlot();
    if (index < 0) {
        ReportRuntimeError("Cannot allocate any more sockets", false);
        return;
    }
    if (kind == SOCKET_KIND_BLUETOOTH) ReportRuntimeError("Error: Bluetooth not yet implemented", false);
    auto* socket = new zuSocket(kind);
    socket->m_Receive.resize(SOCKET_RECEIVE_BLOCK);
    socket->m_Slot = index;
    // From here on the slot owns the socket, so later failures release it through
    // Network_CloseSlot and not with delete.
    Network_Slot(index)->socket = socket;
    // A UDP socket is created at once, because it can send without a connect call; other kinds are
    // left for a later step.
    if (kind == SOCKET_KIND_UDP) socket->Create();
    Answer(result, index);
}

void F_NetworkCreateSocketExt(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args) {
    Answer(result, -1);
    if (!ArgsAre(argc, args, "nn")) return;
    // Passes the same arguments with a count of 1, so the plain call sees only the kind and its
    // own "n" check succeeds. Its answer is then read back from "result" as the slot index, with a
    // negative value meaning that it has already failed.
    F_NetworkCreateSocket(result, self, other, 1, args);
    const int32_t index = static_cast<int32_t>(DynValue_ToReal(result));
    if (index < 0) return;
    zuSocket* socket = Network_Slot(index)->socket;
    if (socket->m_Kind == SOCKET_KIND_TCP || socket->m_Kind == SOCKET_KIND_UDP) {
        socket->Create();
    } else {
        socket->OpenSocket();
    }
    // The port is args[1]. When creating or binding fails, the slot is given back and the answer
    // returns to -1; otherwise the script would hold the index of a closed slot.
    if (socket->m_Socket < 0 || socket->Bind(Int(args, 1)) != 0) {
        Network_CloseSlot(index);
        Answer(result, -1);
    }
}

// Shared by the framed and raw server calls, which differ only in the flag given to zuServer. The
// client limit is checked before a slot is taken, so those refusals have nothing to undo.
void CreateServer(DynValue* result, int argc, DynValue* args, bool raw) {
    Answer(result, -1);
    if (!ArgsAre(argc, args, "nnn")) return;
    const int32_t kind = Int(args, 0);
    const int32_t limit = Int(args, 2);
    if (limit > SERVER_CLIENT_LIMIT) {
        Runtime_NonFatalError("Maximum number of clients for server must be less than %d on this platform",
                              SERVER_CLIENT_LIMIT);
        return;
    }
    if (limit < 1) {
        ReportRuntimeError("Maximum number of clients for server cannot be less than 1", false);
        return;
    }
    if (kind == SOCKET_KIND_BLUETOOTH) ReportRuntimeError("Error: Bluetooth not yet implemented", false);
    const int32_t index = Network_AllocSlot();
    if (index < 0) {
        ReportRuntimeError("Cannot allocate anymore sockets", false);
        return;
    }
    auto* server = new zuServer(raw);
    // The server isn't in the slot until Create succeeds. On failure it therefore has to be
    // deleted here by hand, as closing the slot can't reach it.
    if (server->Create(kind, Int(args, 1), limit, false) != 0) {
        delete server;
        Network_CloseSlot(index);
        return;
    }
    Network_Slot(index)->server = server;
    server->SetSlot(index);
    Answer(result, index);
}

void F_NetworkCreateServer(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    CreateServer(result, argc, args, false);
}

void F_NetworkCreateServerRaw(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    CreateServer(result, argc, args, true);
}

void F_NetworkConnect(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Answer(result, -1);
    if (!ArgsAre(argc, args, "ntn")) return;
    zuSocket* socket = OwnSocket(Int(args, 0));
    if (socket == nullptr) return;
    // The flag is written on every connect, not just by the raw variant, so a socket that was used
    // raw before goes back to framed. It is set before the connection is attempted.
    socket->m_Raw = false;
    Answer(result, socket->ConnectFramed(DynValue_GetText(&args[1]), Int(args, 2)));
}

void F_NetworkConnectRaw(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Answer(result, -1);
    if (!ArgsAre(argc, args, "ntn")) return;
    zuSocket* socket = OwnSocket(Int(args, 0));
    if (socket == nullptr) return;
    socket->m_Raw = true;
    Answer(result, socket->Connect(DynValue_GetText(&args[1]), Int(args, 2)));
}

// The first `size` bytes of a buffer on the slot's socket (or its server's main socket), as
// one framed packet or raw.
void SendOnSlot(DynValue* result, int argc, DynValue* args, bool framed) {
    Answer(result, -1);
    if (!ArgsAre(argc, args, "nnn")) return;
    // Network_SlotSocket is used here instead of OwnSocket, so a server's slot works too. A
    // missing socket or buffer leaves the answer at -1 without reporting an error.
    zuSocket* socket = Network_SlotSocket(Int(args, 0));
    Bytes bytes{};
    if (socket != nullptr && BufferBytes(Int(args, 1), Int(args, 2), &bytes))
        Answer(result, framed ? socket->SendPacket(bytes.data, bytes.size) : socket->Send(bytes.data, bytes.size));
}

void F_NetworkSendPacket(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    SendOnSlot(result, argc, args, true);
}

void F_NetworkSendRaw(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    SendOnSlot(result, argc, args, false);
}

void F_NetworkSendBroadcast(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Answer(result, -1);
    if (!ArgsAre(argc, args, "nnnn")) return;
    Bytes bytes{};
    if (!BufferBytes(Int(args, 2), Int(args, 3), &bytes)) {
        ReportRuntimeError("Illegal Buffer ID", false);
        return;
    }
    zuSocket* socket = Network_SlotSocket(Int(args, 0));
    if (socket == nullptr) {
        ReportRuntimeError("Illegal socket index", false);
        return;
    }
    const int32_t sent = socket->Broadcast(Int(args, 1), bytes.data, bytes.size);
    // Success answers with the payload size, not with what Broadcast returned: 20 bytes of buffer
    // data answer 20 even if the returned count is different. Negative results are passed on as
    // they are.
    Answer(result, sent < 0 ? sent : bytes.size);
}

void SendUdp(DynValue* result, int argc, DynValue* args, bool framed) {
    Answer(result, -1);
    if (!ArgsAre(argc, args, "ntnnn")) return;
    const int32_t index = Int(args, 0);
    zuSocket* socket = Network_SlotSocket(index);
    Bytes bytes{};
    if (socket == nullptr || !BufferBytes(Int(args, 3), Int(args, 4), &bytes)) return;
    const char* host = DynValue_GetText(&args[1]);
    // Reliable sending applies only to the framed call; the raw one goes straight to SendTo even
    // when m_Reliable is set. ReliableUDP_Send gets the slot index and buffer handle in place of
    // the socket and pointer, but the size is already clipped.
    if (framed && socket->m_Reliable) {
        Answer(result, ReliableUDP_Send(index, host, Int(args, 2), Int(args, 3), bytes.size));
        return;
    }
    Answer(result, socket->SendTo(host, Int(args, 2), bytes.data, bytes.size, framed));
}

void F_NetworkSendUdp(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    SendUdp(result, argc, args, true);
}

void F_NetworkSendUdpRaw(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    SendUdp(result, argc, args, false);
}

void F_NetworkResolve(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetString(result, "");
    if (!ArgsAre(argc, args, "t")) return;
    // ResolveToText gives the caller ownership of its text, so it must be released with MEM_FREE
    // once the result is set. A null leaves the empty text as the answer.
    char* text = zuSocket::ResolveToText(DynValue_GetText(&args[0]));
    if (text == nullptr) return;
    DynValue_SetString(result, text);
    MEM_FREE(text);
}

void F_NetworkReceivePacket(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Answer(result, 0);
    if (!ArgsAre(argc, args, "nnn")) return;
    if (Buffer_Get(Int(args, 1)) == nullptr) ReportRuntimeError("Illegal Buffer ID", false);
}

void F_NetworkDestroy(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Answer(result, -1);
    if (!ArgsAre(argc, args, "n")) return;
    // Testing the slot and not a socket lets the same call close sockets and servers. The answer
    // stays at -1 after a successful close as well.
    if (Network_Slot(Int(args, 0)) == nullptr) {
        ReportRuntimeError("Illegal socket index", false);
        return;
    }
    Network_CloseSlot(Int(args, 0));
}

void F_NetworkSetTimeout(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Answer(result, 0);
    if (!ArgsAre(argc, args, "nnn")) return;
    if (zuSocket* socket = Network_SlotSocket(Int(args, 0)))
        Answer(result, socket->SetTimeouts(Int(args, 1), Int(args, 2)));
}

void F_NetworkSetConfig(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Answer(result, 0);
    // The count is checked here and not by ArgsAre, so changing a setting doesn't start the socket
    // layer.
    if (argc != 2) {
        ReportRuntimeError("Illegal argument count", false);
        return;
    }
    if (!IsNumber(args[0]) && !IsNumber(args[1])) {
        ReportRuntimeError("Illegal argument type", false);
        return;
    }
    const double value = DynValue_ToReal(&args[1]);
    switch (Int(args, 0)) {
        case 0:
            g_ConnectTimeoutMs = static_cast<int32_t>(value);
            break;
        case 1:
            // Settings 0 and 1 are globals, not tied to one socket. The 0.5 threshold turns a real
            // into a switch: 1 is on, while 0 and 0.5 are off.
            g_NonBlockingConnect = value > 0.5;
            break;
        case 2:
        case 3: {
            // For 2 and 3 the value is a slot index, not a setting: 2 turns m_Reliable on for that
            // socket and 3 turns it off. A slot without its own socket is ignored and the answer
            // stays 0.
            const SocketSlot* slot = Network_Slot(static_cast<int32_t>(value));
            if (slot != nullptr && slot->inUse && slot->socket != nullptr) slot->socket->m_Reliable = Int(args, 0) == 2;
            break;
        }
        default:
            ReportRuntimeError("network_set_config : unknown parameter", false);
            // Only an unknown parameter answers -1, which sets it apart from the 0 of an accepted
            // one.
            Answer(result, -1);
            break;
    }
}

// One row of the registration table. The argc given here has to agree with the handler's own
// check: network_send_udp is listed with 5 and tests "ntnnn". A change to a signature must be made
// in both places.
struct Entry {
    const char* name;
    BuiltinHandler handler;
    int argc;
};
const Entry kEntries[] = {
    {"network_create_socket", F_NetworkCreateSocket, 1},
    {"network_create_socket_ext", F_NetworkCreateSocketExt, 2},
    {"network_create_server", F_NetworkCreateServer, 3},
    {"network_create_server_raw", F_NetworkCreateServerRaw, 3},
    {"network_connect", F_NetworkConnect, 3},
    {"network_connect_raw", F_NetworkConnectRaw, 3},
    {"network_send_packet", F_NetworkSendPacket, 3},
    {"network_send_raw", F_NetworkSendRaw, 3},
    {"network_send_broadcast", F_NetworkSendBroadcast, 4},
    {"network_send_udp", F_NetworkSendUdp, 5},
    {"network_send_udp_raw", F_NetworkSendUdpRaw, 5},
    {"network_resolve", F_NetworkResolve, 1},
    {"network_receive_packet", F_NetworkReceivePacket, 3},
    {"network_destroy", F_NetworkDestroy, 1},
    {"network_set_timeout", F_NetworkSetTimeout, 3},
    {"network_set_config", F_NetworkSetConfig, 2},
};

}  // namespace KW_LOCAL
}  // namespace

void InitNetworkingFunctions() {
    // Slots still open from before are closed first, so the calls registered next start from an
    // empty table.
    Network_Shutdown();
    for (const KW_LOCAL::Entry& e : KW_LOCAL::kEntries) Function_Add(e.name, e.handler, e.argc, 1);
}
