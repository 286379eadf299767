// Raw connections, at a raw server and at a raw connect, with Python peers on loopback: a piece
// shorter than a header goes on as it arrives even when it could begin one, and what a peer
// sent before it closed reaches the scripts before the server reports it gone.
#include "NetworkFixture.h"

namespace net_test {
namespace {
namespace KW_LOCAL {

class RawData : public NetworkTest {};

// Sends the hex bytes to the runner, as a client of the raw server at the port, or as a server
// the runner connects to when the port is "listen"; then closes at once or waits to be told.
constexpr const char* kSender = R"PY(
if ARGS[2] == "listen":
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1])
    s, _ = listener.accept()
else:
    s = socket.create_connection(("127.0.0.1", int(ARGS[2])))
s.sendall(bytes.fromhex(ARGS[0]))
if ARGS[1] == "close":
    s.close()
wait()
)PY";

struct Case {
    const char* sent;  // hex
    bool closes;
    std::string delivered;
};
const Case kCases[] = {
    {"de", false, std::string("\xde", 1)},
    {"dec0", true, std::string("\xde\xc0", 2)},
    // A whole header announcing 100 bytes, then 5 of them, then the close.
    {"dec0adde0c00000064000000" "68656c6c6f", true, "hello"},
};

TEST_F(RawData, ARawServerHandsOnEveryPieceAndWhatIsHeldBeforeTheClientGoes) {
    const int32_t port = FreePort(SOCK_STREAM);
    const int32_t server = static_cast<int32_t>(Call("network_create_server_raw", {0.0, double(port), 4.0}).Real());
    ASSERT_GE(server, 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sent);
        PythonPeer peer(std::string(kPeerPrelude) + kSender, PeerArgs({c.sent, c.closes ? "close" : "keep", std::to_string(port)}));
        const size_t count = c.closes ? 3 : 2;
        ASSERT_TRUE(StepUntilEvents(count));
        std::vector<NetEvent> events = TakeNet();
        ASSERT_EQ(events.size(), count);
        EXPECT_EQ(events[0]["type"], "1");
        const std::string client = events[0]["socket"];
        EXPECT_EQ(events[1]["type"], "3");
        EXPECT_EQ(events[1]["id"], client);
        EXPECT_EQ(events[1].bytes, c.delivered);
        if (!c.closes) {
            peer.Say("end");
            ASSERT_TRUE(StepUntilEvents(1));
            events = TakeNet();
        } else {
            events.erase(events.begin(), events.begin() + 2);
        }
        EXPECT_EQ(events[0]["type"], "2");
        EXPECT_EQ(events[0]["socket"], client);
    }
}

TEST_F(RawData, ARawConnectHandsOnEveryPieceAndWhatIsHeldWhenThePeerCloses) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sent);
        PythonPeer peer(std::string(kPeerPrelude) + kSender, PeerArgs({c.sent, c.closes ? "close" : "keep", "listen"}));
        const int32_t port = std::stoi(peer.ReadLine(nullptr));
        const int32_t socket = static_cast<int32_t>(Call("network_create_socket", {0.0}).Real());
        ASSERT_EQ(Call("network_connect_raw", {double(socket), "127.0.0.1", double(port)}).Real(), 0);
        ASSERT_TRUE(StepUntilEvents(1));
        const std::vector<NetEvent> events = TakeNet();
        EXPECT_EQ(events[0]["type"], "3");
        EXPECT_EQ(events[0]["id"], std::to_string(socket));
        EXPECT_EQ(events[0].bytes, c.delivered);
        peer.Say("end");
        Call("network_destroy", {double(socket)});
    }
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
