// Reliable datagrams: the wire form a Python peer checks, repeats and damage dropped, plain
// datagrams, re-sending on the network clock, acknowledgements between two sockets of the
// runner, and the state that goes with a destroyed slot.
#include <zlib.h>

#include <deque>
#include <fstream>
#include <memory>
#include <random>
#include <set>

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

// A reliable sender on a UDP socket of the test. It hands the runner's reliable slot its
// datagrams as the slot's reader does; the runner's acknowledgements come to its socket.
class TestSender {
public:
    explicit TestSender(uint32_t firstId, uint32_t idStep = 1) : nextId_(firstId), idStep_(idStep) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~TestSender() { ::close(fd_); }
    TestSender(const TestSender&) = delete;
    TestSender& operator=(const TestSender&) = delete;
    int32_t Port() const { return port_; }
    std::string From() const { return "127.0.0.1:" + std::to_string(port_); }

    // The next id of the sender's counter; with a step above 1 the ids between went elsewhere.
    uint32_t TakeId() {
        const uint32_t id = nextId_;
        nextId_ += idStep_;
        return id;
    }
    // {checksum, kind, 3 zero bytes, id, body}; the checksum is the complement of the usual CRC-32
    // of everything after it.
    static std::string Datagram(uint8_t kind, uint32_t id, const std::string& body) {
        std::string d(12, '\0');
        d[4] = static_cast<char>(kind);
        std::memcpy(d.data() + 8, &id, 4);
        d += body;
        const uint32_t crc = ~static_cast<uint32_t>(
            ::crc32(0, reinterpret_cast<const Bytef*>(d.data() + 4), static_cast<uInt>(d.size() - 4)));
        std::memcpy(d.data(), &crc, 4);
        return d;
    }
    // Hands the datagram to the runner's slot; true when a payload was delivered.
    bool Give(int32_t slot, const std::string& datagram) const {
        int32_t size = 0;
        return ReliableUDP_Receive(slot, reinterpret_cast<const uint8_t*>(datagram.data()),
                                   static_cast<int32_t>(datagram.size()), "127.0.0.1", port_, &size) != nullptr;
    }
    bool Send(int32_t slot, uint32_t id) const { return Give(slot, Datagram(RELY_RELIABLE, id, "data")); }
    // Sends the datagram from the sender's socket, as a peer on the network does.
    ssize_t SendTo(const sockaddr_in& to, const std::string& datagram) const {
        return ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // Confirms the runner's acknowledgements by their ids, in an acknowledgement of its own.
    void Confirm(int32_t slot, const std::vector<uint32_t>& ackIds) {
        std::string body;
        for (uint32_t id : ackIds) body.append(reinterpret_cast<const char*>(&id), 4);
        Give(slot, Datagram(RELY_ACK, TakeId(), body));
    }

    // Reads what the runner sent until its acknowledgements name every one of the ids (each
    // acknowledgement counted once, however often it came); their ids, which it drops from
    // what it has collected.
    std::vector<uint32_t> AcksCovering(const std::set<uint32_t>& ids) {
        const bool all = kwtest::WaitFor([&] {
            Read();
            return std::includes(acknowledged_.begin(), acknowledged_.end(), ids.begin(), ids.end());
        });
        EXPECT_TRUE(all) << "the runner's acknowledgements named " << acknowledged_.size() << " ids";
        std::vector<uint32_t> taken(ackIds_.begin(), ackIds_.end());
        ackIds_.clear();
        return taken;
    }

private:
    void Read() {
        uint8_t d[70000];
        for (ssize_t n; (n = ::recv(fd_, d, sizeof d, 0)) >= 12;) {
            uint32_t id = 0;
            std::memcpy(&id, d + 8, 4);
            if (d[4] != RELY_ACK || !seen_.insert(id).second) continue;
            ackIds_.insert(id);
            for (ssize_t at = 12; at + 4 <= n; at += 4) {
                uint32_t named = 0;
                std::memcpy(&named, d + at, 4);
                acknowledged_.insert(named);
            }
        }
    }

    int fd_ = -1;
    int32_t port_ = 0;
    uint32_t nextId_;
    uint32_t idStep_;
    std::set<uint32_t> seen_, ackIds_, acknowledged_;
};

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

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

// A sender goes on sending a datagram until our acknowledgement of it reaches it: the copy that
// comes seconds later, after hundreds of others, is still a repeat. Once it has confirmed our
// acknowledgements, and a while after, its ids are forgotten: a sender that starts counting
// again from 1 is heard.
TEST_F(ReliableUDP, ARepeatIsDroppedHoweverLateUntilTheSenderHasOurAcknowledgement) {
    int32_t port = 0;
    const int32_t slot = ReliableSocket(&port);
    TestSender sender(1);
    std::set<uint32_t> sent;
    for (int k = 0; k < 600; ++k) {
        const uint32_t id = sender.TakeId();
        ASSERT_TRUE(sender.Send(slot, id)) << id;
        sent.insert(id);
    }
    Advance(1.5);  // the last ids are acknowledged too
    const std::vector<uint32_t> acks = sender.AcksCovering(sent);

    // Our acknowledgements have not reached it (lost on the way): it sends again.
    const uint32_t repeats[] = {1, 2, 254, 255, 300, 509, 600};
    Advance(25);
    for (uint32_t id : repeats) EXPECT_FALSE(sender.Send(slot, id)) << id;
    sender.Confirm(slot, acks);
    Advance(5);
    for (uint32_t id : repeats) EXPECT_FALSE(sender.Send(slot, id)) << id << " just after the confirmation";
    const std::string log = Logged();
    for (uint32_t id : repeats)
        EXPECT_EQ(Occurrences(log, "Already received packet " + std::to_string(id) + " from " + sender.From() + "\n"),
                  2u)
            << id;

    // Settled: only the sender's own acknowledgement is remembered (ours of it is unconfirmed).
    Advance(6);
    EXPECT_EQ(ReliableUDP_RememberedCount(), 1);
    EXPECT_TRUE(sender.Give(slot, TestSender::Datagram(RELY_RELIABLE, 1, "again")));
}

// A sender's counter numbers its datagrams to all its peers, so the ids one receiver sees have
// gaps that never fill. However long the stream, the record holds the ids received in the last
// seconds and those not yet settled, not every id since the first; an id in a gap is new.
TEST_F(ReliableUDP, TheReceivedIdsHeldAreWhatIsOutstandingWhateverTheGaps) {
    int32_t port = 0;
    const int32_t slot = ReliableSocket(&port);
    TestSender sender(1, 2);  // every other id went to another peer
    std::vector<int32_t> held;
    std::set<uint32_t> sent;
    for (int round = 0; round < 60; ++round) {
        for (int k = 0; k < 250; ++k) {
            const uint32_t id = sender.TakeId();
            ASSERT_TRUE(sender.Send(slot, id)) << id;
            sent.insert(id);
        }
        Advance(1.1);  // the round's ids are acknowledged
        sender.Confirm(slot, sender.AcksCovering(sent));
        held.push_back(ReliableUDP_RememberedCount());
    }
    const int32_t firstHalf = *std::max_element(held.begin(), held.begin() + 30);
    const int32_t secondHalf = *std::max_element(held.begin() + 30, held.end());
    EXPECT_LE(secondHalf, firstHalf);
    EXPECT_LT(firstHalf, static_cast<int32_t>(sent.size()) / 2);
    EXPECT_FALSE(sender.Send(slot, *sent.rbegin()));
    EXPECT_TRUE(sender.Send(slot, 2));  // an id that went elsewhere

    Advance(1.5);
    sent.insert(2);
    sender.Confirm(slot, sender.AcksCovering(sent));
    Advance(11);
    EXPECT_LE(ReliableUDP_RememberedCount(), 1);  // the sender's last acknowledgement
}

// The runner's datagrams waiting for their acknowledgement, as a peer follows them: their ids in
// the order they go again, and when each was last sent (network clock, microseconds). A datagram
// goes again, one a frame from the front, once more than 3 seconds have passed since it was sent,
// and then waits at the back; an acknowledged one never goes again.
class PendingModel {
public:
    void Sent(uint32_t id, uint64_t now) { pending_.push_back({id, now}); }
    void Acknowledged(uint32_t id) {
        for (auto entry = pending_.begin(); entry != pending_.end(); ++entry)
            if (entry->id == id) {
                pending_.erase(entry);
                return;
            }
    }
    // The id due to go again now, or 0.
    uint32_t Due(uint64_t now) const {
        return !pending_.empty() && now - pending_.front().sentAt > 3000000 ? pending_.front().id : 0;
    }
    void SentAgain(uint64_t now) {
        Entry front = pending_.front();
        pending_.pop_front();
        front.sentAt = now;
        pending_.push_back(front);
    }
    bool Holds(uint32_t id) const {
        return std::any_of(pending_.begin(), pending_.end(), [id](const Entry& e) { return e.id == id; });
    }
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        for (const Entry& e : pending_) ids.push_back(e.id);
        return ids;
    }
    size_t Size() const { return pending_.size(); }

private:
    struct Entry {
        uint32_t id;
        uint64_t sentAt;
    };
    std::deque<Entry> pending_;
};

// A peer on a UDP socket of the test that acknowledges the runner's reliable datagrams out of
// order, names some twice in one acknowledgement and again in later ones, and names ids that
// were never sent. Every frame, what goes again is the front of the model's list when it is due,
// and nothing else; new datagrams (those sent by the game, and the runner's acknowledgements of
// the peer's) join the back; the runner holds what the model holds.
TEST_F(ReliableUDP, AcknowledgementsOutOfOrderAndTwiceLeaveTheRestToGoAgainInOrderOnceEach) {
    int32_t port = 0;
    const int32_t slot = ReliableSocket(&port);
    const int peer = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(peer, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int32_t peerPort = ntohs(address.sin_port);
    sockaddr_in runner = address;
    runner.sin_port = htons(static_cast<uint16_t>(port));
    zuSocket* runnerSocket = Network_SlotSocket(slot);
    ASSERT_NE(runnerSocket, nullptr);

    PendingModel model;
    std::set<uint32_t> seen, acknowledged;
    std::mt19937 random(151);
    uint32_t peerId = 900000;
    uint32_t payload = 0;
    const int32_t buffer = BufferOf(std::string(4, '\0'));
    size_t sentAgain = 0, namedTwice = 0;
    // Reads what the runner sent this frame, checking it against the model.
    auto observe = [&](uint32_t due) -> bool {
        bool again = false;
        // What goes again is sent last in a frame: wait for it when it is due.
        const bool done = kwtest::WaitFor(
            [&] {
                uint8_t d[2048];
                for (ssize_t n; (n = ::recv(peer, d, sizeof d, 0)) >= 12;) {
                    uint32_t id = 0;
                    std::memcpy(&id, d + 8, 4);
                    if (seen.insert(id).second) {
                        EXPECT_FALSE(again) << "new datagram " << id << " after the one sent again";
                        model.Sent(id, g_Now);
                        continue;
                    }
                    EXPECT_EQ(id, due) << "sent again out of turn";
                    EXPECT_EQ(acknowledged.count(id), 0u) << "acknowledged " << id << " went again";
                    EXPECT_FALSE(again) << "two sent again in one frame";
                    if (id != due || again) continue;
                    again = true;
                    model.SentAgain(g_Now);
                    ++sentAgain;
                }
                return due == 0 || again;
            },
            {}, std::chrono::seconds(20));
        EXPECT_TRUE(done) << due << " did not go again";
        return done && !::testing::Test::HasFailure();
    };
    for (int frame = 0; frame < 600; ++frame) {
        SCOPED_TRACE(frame);
        // The game sends a few datagrams.
        for (int k = static_cast<int>(random() % 4); k > 0; --k) {
            std::memcpy(Buffer_Get(buffer)->GetData(), &payload, 4);
            ++payload;
            ASSERT_EQ(Call("network_send_udp", {double(slot), "127.0.0.1", double(peerPort), double(buffer), 4.0}).Real(),
                      4);
        }
        ASSERT_TRUE(observe(0));
        // Now and then the peer acknowledges some of what waits, in a shuffled order, with some
        // ids twice, some acknowledged before and one never sent.
        if (random() % 5 == 0 && model.Size() > 0) {
            std::vector<uint32_t> ids = model.Ids();
            std::shuffle(ids.begin(), ids.end(), random);
            ids.resize(1 + random() % ids.size());
            for (uint32_t id : std::vector<uint32_t>(ids)) {
                if (random() % 4 == 0) {
                    ids.push_back(id);
                    ++namedTwice;
                }
            }
            if (!acknowledged.empty()) ids.push_back(*std::next(acknowledged.begin(), random() % acknowledged.size()));
            ids.push_back(0x7fff0000u + static_cast<uint32_t>(frame));
            std::shuffle(ids.begin(), ids.end(), random);
            std::string body;
            for (uint32_t id : ids) body.append(reinterpret_cast<const char*>(&id), 4);
            const std::string ack = TestSender::Datagram(RELY_ACK, peerId++, body);
            ASSERT_EQ(::sendto(peer, ack.data(), ack.size(), 0, reinterpret_cast<sockaddr*>(&runner), sizeof runner),
                      static_cast<ssize_t>(ack.size()));
            ASSERT_TRUE(kwtest::WaitFor([&] { return runnerSocket->Available() > 0; }));
            for (uint32_t id : ids) {
                if (model.Holds(id)) acknowledged.insert(id);
                model.Acknowledged(id);
            }
        }
        g_Now += 300000;
        DoAStep();
        ASSERT_TRUE(observe(model.Due(g_Now)));
        ASSERT_EQ(static_cast<size_t>(ReliableUDP_PendingCount()), model.Size());
    }
    // The run saw every kind of case.
    EXPECT_GT(sentAgain, 100u);
    EXPECT_GT(acknowledged.size(), 200u);
    EXPECT_GT(namedTwice, 20u);
    ::close(peer);
}

// Many peers' datagrams arrive between two frames. A game's socket holds them all until the next
// frames read them: each reaches the game once and in order, and its sender's ids are
// acknowledged without a datagram having to go again (the network clock does not move, so
// nothing could).
TEST_F(ReliableUDP, ABurstBetweenTwoFramesReachesTheGameWholeWithoutGoingAgain) {
    constexpr int kPeers = 20, kEach = 100;
    // What the system lets a socket hold: the burst fits in 8 MB, not in the default (about 200 KB).
    std::ifstream limit("/proc/sys/net/core/rmem_max");
    long granted = 0;
    limit >> granted;
    if (granted < 4L * 1024 * 1024)
        GTEST_SKIP() << "net.core.rmem_max is " << granted << ": a socket may hold no more than that";
    int32_t port = 0;
    const int32_t slot = ReliableSocket(&port);
    sockaddr_in runner{};
    runner.sin_family = AF_INET;
    runner.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    runner.sin_port = htons(static_cast<uint16_t>(port));
    std::vector<std::unique_ptr<TestSender>> peers;
    std::vector<std::set<uint32_t>> ids(kPeers);
    for (int p = 0; p < kPeers; ++p) peers.push_back(std::make_unique<TestSender>(1));
    for (int k = 0; k < kEach; ++k) {
        for (int p = 0; p < kPeers; ++p) {
            const uint32_t id = peers[p]->TakeId();
            const std::string d = TestSender::Datagram(RELY_RELIABLE, id, std::to_string(p) + "." + std::to_string(k));
            ASSERT_EQ(peers[p]->SendTo(runner, d), static_cast<ssize_t>(d.size()));
            ids[p].insert(id);
        }
    }
    ASSERT_TRUE(StepUntilEvents(kPeers * kEach)) << net_.size() << " of " << kPeers * kEach << " reached the game";
    // Each peer's datagrams, "peer.n", reach the game once each and in the order it sent them,
    // however many frames read them.
    std::vector<int> next(kPeers, 0);
    for (NetEvent& e : TakeNet()) {
        EXPECT_EQ(e["id"], std::to_string(slot));
        const int p = std::stoi(e.bytes);
        ASSERT_TRUE(p >= 0 && p < kPeers) << e.bytes;
        EXPECT_EQ(e.bytes, std::to_string(p) + "." + std::to_string(next[p]));
        ++next[p];
    }
    EXPECT_EQ(next, std::vector<int>(kPeers, kEach));
    Advance(1.1);
    for (int p = 0; p < kPeers; ++p) peers[p]->AcksCovering(ids[p]);
    EXPECT_EQ(Occurrences(Logged(), "Already received"), 0u);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
