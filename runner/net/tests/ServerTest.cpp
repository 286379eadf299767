// Servers with Python clients on loopback: the greeting, framed packets as data events, the
// login refused, raw servers, the client limit and leaving clients.
#include "NetworkFixture.h"


namespace net_test {
namespace {
namespace KW_LOCAL {

class Servers : public NetworkTest {};

// Byte i is i % 251. The run repeats every 251 bytes, which fits no power-of-two block, so a block
// lost, doubled or moved changes the content: a shift of 4096 bytes is off by 80 in the pattern.
// The Python side builds its 70000 bytes by the same formula.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

TEST_F(Servers, AFramedServerGreetsLogsInAndDeliversEveryPacketWholeThenReportsTheLeavingClient) {
    const int32_t port = FreePort(SOCK_STREAM);
    const int32_t server = static_cast<int32_t>(Call("network_create_server", {0.0, double(port), 4.0}).Real());
    ASSERT_GE(server, 0);
    // Every wait() in the script is matched by one Say below, three for the steps and one for the
    // close, so a burst is sent only after the events of the one before have been taken.
    PythonPeer peer(std::string(kPeerPrelude) + R"PY(
s = socket.create_connection(("127.0.0.1", int(ARGS[0])))
print("greeting", login(s).hex())
print("ack", recv_exact(s, 12).hex())
wait()
s.sendall(frame(bytes(range(10))))
wait()
s.sendall(frame(b"A" * 10) + frame(b"B" * 10))
wait()
s.sendall(frame(bytes(i % 251 for i in range(70000))))
wait()
s.close()
print("closed")
)PY",
                    PeerArgs({std::to_string(port)}));
    // The expected acknowledgement is three 32-bit words at offsets 0, 4 and 8, which are the 12
    // bytes the script reads after its login.
    uint8_t ack[GREETING_ACK_SIZE];
    for (int k = 0; k < 3; ++k) Wire_Put32(ack + 4 * k, GREETING_ACK[k]);
    // The server lives in this process and does its share of the login during game steps, so the
    // wait for the script's line has to keep stepping or both sides would stand still.
    EXPECT_EQ(peer.ReadLine(Stepping()), "greeting " + HexBytes(std::string(GREETING_TEXT, GREETING_SIZE)));
    EXPECT_EQ(peer.ReadLine(Stepping()), "ack " + HexBytes(std::string(reinterpret_cast<char*>(ack), sizeof ack)));
    ASSERT_TRUE(StepUntilEvents(1));
    std::vector<NetEvent> events = TakeNet();
    ASSERT_EQ(events.size(), 1u);
    // The client's slot is taken from the event, not assumed. Connect and leave events carry the
    // server as id and the client as socket, while data events carry the client as id.
    const std::string client = events[0]["socket"];
    EXPECT_EQ(events[0].fields, (Fields{{"type", "1"}, {"id", std::to_string(server)}, {"socket", client},
                                        {"port", std::to_string(port)}, {"ip", "127.0.0.1"}}));
    EXPECT_NE(client, std::to_string(server));
    EXPECT_NE(Logged().find("Client(" + client + ") Connected: 127.0.0.1\n"), std::string::npos);

    struct Step {
        size_t events;
        std::vector<std::string> payloads;
    };
    // Two frames sent in one call must still give two events, not one of 20 bytes. The 70000-byte
    // packet is longer than 65535, so a 16-bit length or a single 64 KB read would cut it short.
    const Step steps[] = {{1, {Pattern(10)}}, {2, {std::string(10, 'A'), std::string(10, 'B')}}, {1, {Pattern(70000)}}};
    for (const Step& step : steps) {
        peer.Say("next");
        ASSERT_TRUE(StepUntilEvents(step.events));
        for (int k = 0; k < 3; ++k) DoAStep();  // nothing more arrives
        events = TakeNet();
        // This must stop the test: the loop below indexes payloads by event number, and a surplus
        // event would read past their end.
        ASSERT_EQ(events.size(), step.events);
        for (size_t k = 0; k < events.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(events[k]["type"], "3");
            EXPECT_EQ(events[k]["id"], client);
            EXPECT_EQ(events[k]["size"], std::to_string(step.payloads[k].size()));
            EXPECT_EQ(events[k]["ip"], "127.0.0.1");
            EXPECT_EQ(events[k].bytes, step.payloads[k]);
            // The buffer lives only while its event runs.
            EXPECT_EQ(Buffer_Get(std::stoi(events[k]["buffer"])), nullptr);
        }
    }

    peer.Say("close");
    EXPECT_EQ(peer.ReadLine(Stepping()), "closed");
    ASSERT_TRUE(StepUntilEvents(1));
    events = TakeNet();
    EXPECT_EQ(events[0].fields, (Fields{{"type", "2"}, {"id", std::to_string(server)}, {"socket", client},
                                        {"port", std::to_string(port)}, {"ip", "127.0.0.1"}}));
    // Once the leave event has been taken, the slot is free and the client no longer counts
    // towards the limit of 4.
    EXPECT_FALSE(Network_Slot(std::stoi(client))->inUse);
    EXPECT_EQ(Network_Slot(server)->server->m_ClientCount, 0);
    // One map serves every event.
    EXPECT_EQ(events[0].map, Network_EventMap());
}

// TCP keeps no packet borders. Bytes that come in with the login reply must be kept for the packet
// reader, and a header cut short must wait for its remainder.
TEST_F(Servers, APacketRightBehindTheReplyAndAHeaderSplitInTransitArriveWhole) {
    const int32_t port = FreePort(SOCK_STREAM);
    Call("network_create_server", {0.0, double(port), 4.0});
    // The reply is written out by hand so that it shares one sendall with the first frame.
    // TCP_NODELAY sends the five bytes off at once; they end one byte into the second word of the
    // 12-byte header.
    PythonPeer peer(std::string(kPeerPrelude) + R"PY(
s = socket.create_connection(("127.0.0.1", int(ARGS[0])))
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
recv_exact(s, 18)
s.sendall(struct.pack("<4I", REPLY0, REPLY1, 16, 0) + frame(b"first"))
recv_exact(s, 12)
wait()
packet = frame(b"second")
s.sendall(packet[:5])
print("half")
wait()
s.sendall(packet[5:])
wait()
)PY",
                    PeerArgs({std::to_string(port)}));
    ASSERT_TRUE(StepUntilEvents(2));
    std::vector<NetEvent> events = TakeNet();
    // The connect event has to come before the data, even when both arrive together, so that a
    // script knows the client before its first packet.
    EXPECT_EQ(events[0]["type"], "1");
    EXPECT_EQ(events[1].bytes, "first");
    peer.Say("half");
    // The script prints this after its sendall, so the five bytes have already been handed over
    // when the steps below begin.
    EXPECT_EQ(peer.ReadLine(Stepping()), "half");
    for (int k = 0; k < 20; ++k) DoAStep();  // the first five bytes wait for the rest
    EXPECT_TRUE(TakeNet().empty());
    peer.Say("rest");
    ASSERT_TRUE(StepUntilEvents(1));
    EXPECT_EQ(TakeNet()[0].bytes, "second");
    // The script's last wait() holds the connection open until here; an earlier exit would add a
    // leave event to the ones being checked.
    peer.Say("end");
}

TEST_F(Servers, AWrongReplyIsLoggedAndDroppedWithoutAnEvent) {
    const int32_t port = FreePort(SOCK_STREAM);
    const int32_t server = static_cast<int32_t>(Call("network_create_server", {0.0, double(port), 4.0}).Real());
    // The reply has the right length but 1 and 2 as its first words. An empty read where the
    // acknowledgement would be means that the server closed the connection.
    PythonPeer peer(std::string(kPeerPrelude) + R"PY(
s = socket.create_connection(("127.0.0.1", int(ARGS[0])))
login(s, struct.pack("<4I", 1, 2, 16, 0))
print("gone" if recv_exact(s, 12) == b"" else "answered")
)PY",
                    PeerArgs({std::to_string(port)}));
    EXPECT_EQ(peer.ReadLine(Stepping()), "gone");
    // The connection is closed by now; these steps give a late connect or leave event the chance
    // to show itself before the check that there is none.
    for (int k = 0; k < 3; ++k) DoAStep();
    EXPECT_TRUE(TakeNet().empty());
    EXPECT_NE(Logged().find("ERROR: login failed\n"), std::string::npos);
    EXPECT_EQ(Network_Slot(server)->server->m_ClientCount, 0);
    EXPECT_EQ(Network_AllocSlot(), server + 1);  // the client's slot is free again
}

TEST_F(Servers, ARawServerReportsItsClientAtAcceptAndDeliversWhatArrives) {
    const int32_t port = FreePort(SOCK_STREAM);
    const int32_t server = static_cast<int32_t>(Call("network_create_server_raw", {0.0, double(port), 4.0}).Real());
    PythonPeer peer(std::string(kPeerPrelude) + R"PY(
s = socket.create_connection(("127.0.0.1", int(ARGS[0])))
print("connected")
wait()
s.sendall(b"hello raw")
wait()
)PY",
                    PeerArgs({std::to_string(port)}));
    // No stepping is needed: the system completes a connection to a listening socket before the
    // program accepts it. The accept, and with it the event, comes in the steps below.
    EXPECT_EQ(peer.ReadLine(nullptr), "connected");
    ASSERT_TRUE(StepUntilEvents(1));
    std::vector<NetEvent> events = TakeNet();
    EXPECT_EQ(events[0]["type"], "1");
    EXPECT_EQ(events[0]["id"], std::to_string(server));
    peer.Say("send");
    ASSERT_TRUE(StepUntilEvents(1));
    events = TakeNet();
    EXPECT_EQ(events[0]["type"], "3");
    EXPECT_EQ(events[0].bytes, "hello raw");
    peer.Say("end");
}

TEST_F(Servers, AFullServerSaysByeToTheNextClientAndKeepsItsCount) {
    const int32_t port = FreePort(SOCK_STREAM);
    const int32_t server = static_cast<int32_t>(Call("network_create_server", {0.0, double(port), 1.0}).Real());
    // The second client asks for 100 bytes and gets six, so its line shows both the farewell and
    // that the server closed the connection after it.
    PythonPeer peer(std::string(kPeerPrelude) + R"PY(
first = socket.create_connection(("127.0.0.1", int(ARGS[0])))
login(first)
recv_exact(first, 12)
print("first in")
second = socket.create_connection(("127.0.0.1", int(ARGS[0])))
print("second", recv_exact(second, 100))
wait()
)PY",
                    PeerArgs({std::to_string(port)}));
    EXPECT_EQ(peer.ReadLine(Stepping()), "first in");
    EXPECT_EQ(peer.ReadLine(Stepping()), "second b'KW:BYE'");
    EXPECT_NE(Logged().find("Client Refused: 127.0.0.1\n"), std::string::npos);
    EXPECT_EQ(Network_Slot(server)->server->m_ClientCount, 1);
    peer.Say("end");
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
