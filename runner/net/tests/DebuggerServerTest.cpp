// A server in debugger mode: loopback only, its clients hold no slot, and their login, packets
// and leaving reach the remote debugger's link through its hooks, which raise the error naming
// themselves until the link installs them.
#include "NetworkFixture.h"

#include "net/DebuggerServerHooks.h"

namespace net_test {
namespace {
namespace KW_LOCAL {

// Entries go in as the hooks are called, so a comparison checks their order as well as their
// content. The recorder's lambdas capture nothing and write here; InstallRecorder empties the list
// first.
std::vector<std::string> g_Calls;

class DebuggerServer : public NetworkTest {
protected:
    // The hooks are global: left installed, the recorder would still be called by later tests in
    // the same process.
    void TearDown() override {
        g_DebuggerServerHooks = DebuggerServerHooks{};
        NetworkTest::TearDown();
    }
    void InstallRecorder() {
        g_Calls.clear();
        g_DebuggerServerHooks.processDebugPacket = [](zuSocket* client, IBuffer* reply, const uint8_t* packet,
                                                      int32_t size) {
            // The command is the fourth word of the packet, at byte 12. The suffix is added only
            // when a reply buffer came along and the client's slot is -1, so the client's 20-byte
            // request gives "packet 20 command 7 reply".
            g_Calls.push_back("packet " + std::to_string(size) + " command " + std::to_string(Wire_Get32(packet + 12)) +
                              (reply != nullptr && client->m_Slot == -1 ? " reply" : ""));
        };
        g_DebuggerServerHooks.clearBreakpoints = [] { g_Calls.push_back("clear breakpoints"); };
        g_DebuggerServerHooks.setPaused = [](bool paused) { g_Calls.push_back(paused ? "paused" : "running"); };
        g_DebuggerServerHooks.setConnected = [](bool c) { g_Calls.push_back(c ? "connected" : "disconnected"); };
        g_DebuggerServerHooks.destroyIPSocket = [] { g_Calls.push_back("no more pings"); };
    }
};

// ARGS[0] is the port. After the 12-byte answer to its login, the client sends a debugger packet
// of five words (its third word, 20, is the size in bytes), then an ordinary frame. wait() keeps
// the socket open until the test says "close", so the connected state can be checked first.
const char* kDebuggerClient = R"PY(
s = socket.create_connection(("127.0.0.1", int(ARGS[0])))
login(s)
recv_exact(s, 12)
s.sendall(struct.pack("<5I", 0xBE11C0DE, 44, 20, 7, 0))
s.sendall(frame(b"plain"))
wait()
s.close()
print("closed")
)PY";

TEST_F(DebuggerServer, ListensOnLoopbackAndHandsLoginPacketsAndLeavingToTheLink) {
    InstallRecorder();
    const int32_t port = FreePort(SOCK_STREAM);
    zuServer server(false);
    ASSERT_EQ(server.Create(SOCKET_KIND_TCP, port, 4, true), 0);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(server.m_pMainSocket->m_Socket, reinterpret_cast<sockaddr*>(&bound), &length);
    EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_LOOPBACK);

    PythonPeer peer(std::string(kPeerPrelude) + kDebuggerClient, PeerArgs({std::to_string(port)}));
    auto serve = [&] { server.Process(); };
    // Both conditions are needed: the debugger packet shows up in g_Calls, the plain frame in
    // net_.
    ASSERT_TRUE(StepUntil([&] {
        serve();
        return g_Calls.size() >= 3 && !net_.empty();
    }));
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"no more pings", "connected", "packet 20 command 7 reply"}));
    EXPECT_EQ(net_[0].bytes, "plain");
    EXPECT_EQ(net_[0]["id"], "-1");  // a debugger client has no slot
    for (int32_t k = 0; k < SOCKET_SLOT_COUNT; ++k) EXPECT_FALSE(Network_Slot(k)->inUse);
    peer.Say("close");
    EXPECT_EQ(peer.ReadLine(serve), "closed");
    // The client can print "closed" before the server has noticed the disconnection, so serving
    // goes on until three more calls are recorded.
    ASSERT_TRUE(StepUntil([&] {
        serve();
        return g_Calls.size() >= 6;
    }));
    EXPECT_EQ(std::vector<std::string>(g_Calls.begin() + 3, g_Calls.end()),
              (std::vector<std::string>{"clear breakpoints", "running", "disconnected"}));
    EXPECT_EQ(server.m_ClientCount, 0);
}

TEST_F(DebuggerServer, WithoutTheLinkALoginRaisesTheErrorNamingTheHook) {
    g_DebuggerServerHooks = DebuggerServerHooks{};
    const int32_t port = FreePort(SOCK_STREAM);
    zuServer server(false);
    ASSERT_EQ(server.Create(SOCKET_KIND_TCP, port, 4, true), 0);
    PythonPeer peer(std::string(kPeerPrelude) + kDebuggerClient, PeerArgs({std::to_string(port)}));
    // destroyIPSocket is the first hook a login calls, as the order in the test above shows, so
    // the error names that one.
    const int code = CatchExit([&] {
        StepUntil([&] {
            server.Process();
            return !loader_test::Reports().empty();
        });
    });
    EXPECT_EQ(code, 1);
    ASSERT_FALSE(loader_test::Reports().empty());
    EXPECT_EQ(loader_test::Reports()[0].message, "g_DebuggerServerHooks.destroyIPSocket: not available in this build");
    peer.Say("close");
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
