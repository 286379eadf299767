// Reliable datagrams: the wire form a Python peer checks, repeats and damage dropped, plain
// datagrams, re-sending on the network clock, acknowledgements between two sockets of the
// runner, and the state that goes with a destroyed slot.
#include "NetworkFixture.h"

namespace net_test {
namespace {
namespace KW_LOCAL {

uint64_t g_Now = 1000000000;
uint64_t FakeClock() { return g_Now; }

class ReliableUDP : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        g_NetworkClock = FakeClock;
    }
    int32_t ReliableSocket(int32_t* port) {
        *port = FreePort(SOCK_DGRAM);
        const int32_t slot = static_cast<int32_t>(Call("network_create_socket_ext", {1.0, double(*port)}).Real());
        EXPECT_EQ(Call("network_set_config", {2.0, double(slot)}).Real(), 0);
        return slot;
    }
    void Advance(double seconds) {
        g_Now += static_cast<uint64_t>(seconds * 1e6);
        for (int k = 0; k < 5; ++k) DoAStep();
    }
};

const char* kUdpPeer = R"PY(
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
u.bind(("127.0.0.1", 0))
print(u.getsockname()[1])
def crc(body):
    return (~zlib.crc32(body)) & 0xFFFFFFFF
def rely(kind, ident, payload):
    body = struct.pack("<B3xI", kind, ident) + payload
    return struct.pack("<I", crc(body)) + body
def describe(d):
    ok = "ok" if struct.unpack("<I", d[:4])[0] == crc(d[4:]) else "bad"
    kind, ident = struct.unpack("<B3xI", d[4:12])
    rest = d[12:] if kind == 1 else list(struct.unpack("<%dI" % ((len(d) - 12) // 4), d[12:]))
    return "%d %d %d %s %s" % (len(d), kind, ident, ok, rest)
d, runner = u.recvfrom(70000)
print(describe(d))
one = rely(1, 500, b"hello")
damaged = bytearray(one)
damaged[14] ^= 1
plain = struct.pack("<I", crc(b"\0\0\0\0plain")) + b"\0\0\0\0plain"
for datagram in (one, one, bytes(damaged), plain, b"\1\2\3\4\0", rely(7, 9, b"")):
    u.sendto(datagram, runner)
print("sent", runner[1])
wait()
u.settimeout(1.0)
seen = []
try:
    while True:
        seen.append(describe(u.recvfrom(70000)[0]))
except socket.timeout:
    pass
for line in sorted(seen):
    print(line)
print("end")
)PY";

TEST_F(ReliableUDP, APeerSeesTheChecksummedDatagramAndItsRepeatsAndDamageAreDropped) {
    PythonPeer peer(std::string(kPeerPrelude) + kUdpPeer, PeerArgs({}));
    const int32_t pyPort = std::stoi(peer.ReadLine(nullptr));
    int32_t port = 0;
    const int32_t slot = ReliableSocket(&port);
    const int32_t buffer = BufferOf("0123456789");
    EXPECT_EQ(Call("network_send_udp", {double(slot), "127.0.0.1", double(pyPort), double(buffer), 10.0}).Real(), 10);
    EXPECT_EQ(peer.ReadLine(nullptr), "22 1 1 ok b'0123456789'");
    EXPECT_EQ(peer.ReadLine(nullptr), "sent " + std::to_string(port));
    ASSERT_TRUE(StepUntilEvents(2));
    for (int k = 0; k < 5; ++k) DoAStep();
    const std::vector<NetEvent> events = TakeNet();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].bytes, "hello");
    EXPECT_EQ(events[1].bytes, "plain");
    EXPECT_EQ(events[0]["id"], std::to_string(slot));
    EXPECT_EQ(events[0]["port"], std::to_string(pyPort));
    const std::string from = "127.0.0.1:" + std::to_string(pyPort);
    const std::string log = Logged();
    for (const std::string& line :
         {"Already received packet 500 from " + from + "\n",
          "RELY: crc on incoming packet from " + from + " does not match, discarding!\n",
          "RELY: malformed packet from " + from + " (too short).  discarding!\n",
          "RELY: malformed packet from " + from + " (unknown type).  discarding!\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }

    // Three seconds on: the peer's id is acknowledged and the unanswered datagram goes again.
    Advance(3.5);
    peer.Say("collect");
    EXPECT_EQ(peer.ReadLine(nullptr), "16 2 2 ok [500]");
    EXPECT_EQ(peer.ReadLine(nullptr), "22 1 1 ok b'0123456789'");
    EXPECT_EQ(peer.ReadLine(nullptr), "end");
}

TEST_F(ReliableUDP, TwoReliableSocketsOfTheRunnerDeliverOnceAndAcknowledgeEachOther) {
    int32_t portA = 0;
    int32_t portB = 0;
    const int32_t a = ReliableSocket(&portA);
    const int32_t b = ReliableSocket(&portB);
    const int32_t buffer = BufferOf("0123456789");
    EXPECT_EQ(Call("network_send_udp", {double(a), "127.0.0.1", double(portB), double(buffer), 10.0}).Real(), 10);
    ASSERT_TRUE(StepUntilEvents(1));
    EXPECT_EQ(net_[0]["id"], std::to_string(b));
    EXPECT_EQ(net_[0].bytes, "0123456789");
    Advance(1.1);  // b acknowledges
    Advance(3.5);  // nothing unacknowledged goes again
    EXPECT_EQ(Logged().find("Already received packet 1 "), std::string::npos);
    EXPECT_EQ(TakeNet().size(), 1u);
    EXPECT_EQ(ReliableUDP_PeerCount(), 2);

    // The slot's peers and pending datagrams go with it.
    Call("network_destroy", {double(a)});
    Call("network_destroy", {double(b)});
    EXPECT_EQ(ReliableUDP_PeerCount(), 0);
    EXPECT_EQ(ReliableUDP_PendingCount(), 0);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
