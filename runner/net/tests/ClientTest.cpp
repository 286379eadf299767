// Script sockets as clients: the blocking greeting against a server of the same runner, the
// non-blocking connect and its result event, and a greeting followed at once by data.
#include "NetworkFixture.h"

namespace net_test {
namespace {
namespace KW_LOCAL {

// Drives the networking built-ins through Call against servers in the same runner, or against a
// Python peer standing in for one, and checks the return values, the log text and the events. Both
// helpers return the slot number that later calls take and that events carry as text in their id
// field. Events pile up while the runner is stepped, and TakeNet hands them over, so each exchange
// steps first, then takes, then compares. The non-blocking tests set the connect mode through
// network_set_config before they connect, since the call then returns 0 at once and the outcome
// comes later as a type 4 event.
class Clients : public NetworkTest {
protected:
    int32_t Server(int32_t port, const char* builtin = "network_create_server") {
        return static_cast<int32_t>(Call(builtin, {0.0, double(port), 4.0}).Real());
    }
    int32_t Socket() { return static_cast<int32_t>(Call("network_create_socket", {0.0}).Real()); }
};

TEST_F(Clients, ConnectingToAServerOfTheSameRunnerGreetsAndBothEndsExchangePackets) {
    const int32_t port = FreePort(SOCK_STREAM);
    const int32_t server = Server(port);
    const int32_t socket = Socket();
    EXPECT_EQ(Call("network_connect", {double(socket), "localhost", double(port)}).Real(), 0);
    EXPECT_NE(Logged().find("Socket Connected.\n"), std::string::npos);
    // The server logged the client in while the connect waited for it.
    std::vector<NetEvent> events = TakeNet();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "1");
    EXPECT_EQ(events[0]["id"], std::to_string(server));
    // The server's own slot for this connection, distinct from the connecting socket; sending to
    // it is how the server side answers.
    const int32_t client = std::stoi(events[0]["socket"]);

    const int32_t buffer = BufferOf("ping!");
    // The result counts the framing too: 12 bytes of header and 5 of data make 17.
    EXPECT_EQ(Call("network_send_packet", {double(socket), double(buffer), 5.0}).Real(), 17);
    ASSERT_TRUE(StepUntilEvents(1));
    events = TakeNet();
    // A data event names the slot that received it, here the server's end of the connection.
    EXPECT_EQ(events[0]["id"], std::to_string(client));
    EXPECT_EQ(events[0].bytes, "ping!");

    // A size beyond the buffer sends the buffer.
    EXPECT_EQ(Call("network_send_packet", {double(client), double(buffer), 1000.0}).Real(), 17);
    ASSERT_TRUE(StepUntilEvents(1));
    events = TakeNet();
    EXPECT_EQ(events[0]["id"], std::to_string(socket));
    // On the connecting side the event's port is the server's, the one dialled.
    EXPECT_EQ(events[0]["port"], std::to_string(port));
    EXPECT_EQ(events[0].bytes, "ping!");
}

TEST_F(Clients, ANonBlockingConnectReportsItsResultAsAnEvent) {
    const int32_t port = FreePort(SOCK_STREAM);
    const int32_t server = Server(port);
    const int32_t rawServer = Server(FreePort(SOCK_STREAM), "network_create_server_raw");
    // The value is a real used as a switch: 0.6 turns the mode on, while 0.5 at the end still
    // counts as off.
    EXPECT_EQ(Call("network_set_config", {1.0, 0.6}).Real(), 0);
    EXPECT_TRUE(g_NonBlockingConnect);

    struct Case {
        const char* builtin;
        int32_t port;
        const char* succeeded;
    };
    const int32_t rawPort = Network_Slot(rawServer)->server->m_pMainSocket->m_Port;
    // The last port has no listener. Its connect call still returns 0 like the others, and the
    // failure shows in the event alone.
    const Case cases[] = {{"network_connect", port, "1"},
                          {"network_connect_raw", rawPort, "1"},
                          {"network_connect", FreePort(SOCK_STREAM), "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.builtin) + " " + std::to_string(c.port));
        const int32_t socket = Socket();
        EXPECT_EQ(Call(c.builtin, {double(socket), "127.0.0.1", double(c.port)}).Real(), 0);
        NetEvent result;
        // Other events, such as the server's own for the new client, may arrive first, so the wait
        // looks for type 4 instead of counting events.
        ASSERT_TRUE(StepUntil([&] {
            for (const NetEvent& e : net_)
                if (e["type"] == "4") result = e;
            return result["type"] == "4";
        }));
        EXPECT_EQ(result.fields, (Fields{{"type", "4"}, {"socket", std::to_string(socket)}, {"id", std::to_string(socket)},
                                         {"succeeded", c.succeeded}, {"ip", "127.0.0.1"}, {"port", std::to_string(c.port)}}));
        // Empties the list, or the next case would find this result and end its wait at once.
        TakeNet();
    }
    // One client, from the first case: the second went to the raw server and the third reached
    // nobody.
    EXPECT_EQ(Network_Slot(server)->server->m_ClientCount, 1);
    EXPECT_EQ(Call("network_set_config", {1.0, 0.5}).Real(), 0);
    EXPECT_FALSE(g_NonBlockingConnect);
}

TEST_F(Clients, ANonBlockingGreetingThatNeverComesFailsAfterTheConnectTimeOut) {
    // A raw server accepts but never greets.
    const int32_t rawServer = Server(FreePort(SOCK_STREAM), "network_create_server_raw");
    const int32_t port = Network_Slot(rawServer)->server->m_pMainSocket->m_Port;
    Call("network_set_config", {1.0, 1.0});
    Call("network_set_config", {0.0, 200.0});
    const int32_t socket = Socket();
    EXPECT_EQ(Call("network_connect", {double(socket), "127.0.0.1", double(port)}).Real(), 0);
    NetEvent result;
    ASSERT_TRUE(StepUntil([&] {
        for (const NetEvent& e : net_)
            if (e["type"] == "4") result = e;
        return result["type"] == "4";
    }));
    EXPECT_EQ(result["succeeded"], "0");
    // Tells a greeting that timed out from a connection that was refused, which would also give
    // succeeded 0.
    EXPECT_NE(Logged().find("handshake wait1 time_expired "), std::string::npos);
    // The slot can still be looked up after the failure, but its system socket is gone.
    EXPECT_EQ(Network_Slot(socket)->socket->m_Socket, -1);
}

TEST_F(Clients, DatagramsReachAUdpServerFramedOrRaw) {
    const int32_t port = FreePort(SOCK_DGRAM);
    const int32_t server = static_cast<int32_t>(Call("network_create_server", {1.0, double(port), 4.0}).Real());
    ASSERT_GE(server, 0);
    const int32_t socket = static_cast<int32_t>(Call("network_create_socket", {1.0}).Real());
    const int32_t buffer = BufferOf("0123456789");
    // The framed send adds the 12-byte header to 10 bytes, giving 22; the raw one below sends its
    // 4 bytes bare.
    EXPECT_EQ(Call("network_send_udp", {double(socket), "127.0.0.1", double(port), double(buffer), 10.0}).Real(), 22);
    EXPECT_EQ(Call("network_send_udp_raw", {double(socket), "127.0.0.1", double(port), double(buffer), 4.0}).Real(), 4);
    ASSERT_TRUE(StepUntilEvents(2));
    const std::vector<NetEvent> events = TakeNet();
    // The header is stripped before the event is raised, so framed and raw data look alike to the
    // script.
    EXPECT_EQ(events[0].bytes, "0123456789");
    EXPECT_EQ(events[1].bytes, "0123");
    for (const NetEvent& e : events) {
        EXPECT_EQ(e["id"], std::to_string(server));
        EXPECT_EQ(e["ip"], "127.0.0.1");
        EXPECT_NE(e["port"], std::to_string(port));  // the sender's
    }
}

TEST_F(Clients, DataRightBehindTheAcknowledgementIsKeptByTheNonBlockingGreeting) {
    // The peer sends the acknowledgement and a framed packet in one call, so both can arrive in a
    // single read. Whatever follows the 12 acknowledgement bytes must then be kept for the packet
    // reader.
    PythonPeer peer(std::string(kPeerPrelude) + R"PY(
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1])
s, _ = listener.accept()
s.sendall(b"Kilnworks-Connect\0")
reply = recv_exact(s, 16)
print("reply ok" if struct.unpack("<4I", reply) == (REPLY0, REPLY1, 16, 0) else "reply wrong")
s.sendall(struct.pack("<3I", ACK0, ACK1, 12) + frame(b"right behind"))
wait()
)PY",
                    PeerArgs({}));
    // The peer binds to port 0 and prints the port the system chose, so this line has to be read
    // before connecting.
    const int32_t port = std::stoi(peer.ReadLine(nullptr));
    Call("network_set_config", {1.0, 1.0});
    const int32_t socket = Socket();
    EXPECT_EQ(Call("network_connect", {double(socket), "127.0.0.1", double(port)}).Real(), 0);
    // The runner must keep stepping during this read: the peer blocks until the 16-byte reply
    // arrives, and the non-blocking greeting sends it from a step.
    EXPECT_EQ(peer.ReadLine(Stepping()), "reply ok");
    ASSERT_TRUE(StepUntilEvents(2));
    std::vector<NetEvent> events = TakeNet();
    // Order matters here: the script learns of the connection before it gets data on it.
    EXPECT_EQ(events[0]["type"], "4");
    EXPECT_EQ(events[0]["succeeded"], "1");
    EXPECT_EQ(events[1]["type"], "3");
    EXPECT_EQ(events[1].bytes, "right behind");
    EXPECT_NE(Logged().find("Socket Connected.\n"), std::string::npos);
    // Releases the peer's final wait, which has kept the connection open through the checks above.
    peer.Say("end");
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
