// The socket table through the built-ins: limits and their messages, indexes that name nothing,
// sockets and servers destroyed while their events run, one event map, and the guards on sizes
// from the wire and from scripts.
#include <fcntl.h>

#include "NetworkFixture.h"
#include "core/tests/support/BuiltinCall.h"

namespace net_test {
namespace {
namespace KW_LOCAL {

using loader_test::Reports;

// The time that FakeClock gives, in microseconds; it moves only when a test adds to it.
uint64_t g_Now = 1000000000;
uint64_t FakeClock() { return g_Now; }

class SocketTable : public NetworkTest {
protected:
    // Empties the shared list as it reads it, so each check sees only the messages reported since
    // the last one.
    std::vector<std::string> TakeReports() {
        std::vector<std::string> messages;
        for (const auto& r : Reports()) messages.push_back(r.message);
        Reports().clear();
        return messages;
    }
    // A server of this runner and a script socket logged in to it: {server, socket, client}.
    std::array<int32_t, 3> ConnectedPair(const char* server = "network_create_server") {
        const int32_t port = FreePort(SOCK_STREAM);
        const int32_t s = static_cast<int32_t>(Call(server, {0.0, double(port), 8.0}).Real());
        const int32_t socket = static_cast<int32_t>(Call("network_create_socket", {0.0}).Real());
        // Both ends must speak the same protocol: a framed server waits for a login that a raw
        // socket does not send.
        const bool raw = std::string(server) == "network_create_server_raw";
        EXPECT_EQ(Call(raw ? "network_connect_raw" : "network_connect", {double(socket), "127.0.0.1", double(port)}).Real(), 0);
        EXPECT_TRUE(StepUntilEvents(1));
        // The connect event is the only place where the accepted client's slot is told. A fatal
        // assertion cannot be used in a function that returns a value, so at() is what stops the
        // test if no event came.
        const int32_t client = std::stoi(TakeNet().at(0)["socket"]);
        return {s, socket, client};
    }
};

TEST_F(SocketTable, LimitsAndBadArgumentsAreReported) {
    // Slots are handed out from 0 upwards, so the index returned equals the number of sockets made
    // before it.
    for (int32_t k = 0; k < SOCKET_SLOT_COUNT; ++k) ASSERT_EQ(Call("network_create_socket", {0.0}).Real(), k);
    EXPECT_EQ(Call("network_create_socket", {0.0}).Real(), -1);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"Cannot allocate any more sockets"});
    // Empties the full table, so that the first server made by the cases below lands in slot 0.
    Network_Shutdown();

    struct Case {
        const char* name;
        std::vector<Value> args;
        double result;
        std::vector<std::string> messages;
    };
    const int32_t port = FreePort(SOCK_STREAM);
    // The order of the rows matters. The first one leaves a server in slot 0 listening on the
    // port, and later rows need it there: one finds the port taken, another tries to connect
    // through a server's slot.
    const Case cases[] = {
        {"network_create_server", {0.0, double(port), 1014.0}, 0, {}},
        {"network_create_server", {0.0, 0.0, 1015.0}, -1,
         {"Maximum number of clients for server must be less than 1014 on this platform"}},
        {"network_create_server", {0.0, 0.0, 0.0}, -1, {"Maximum number of clients for server cannot be less than 1"}},
        {"network_create_server", {2.0, 0.0, 4.0}, -1, {"Error: Bluetooth not yet implemented"}},
        {"network_create_server", {0.0, double(port), 4.0}, -1, {}},  // the port is taken
        {"network_set_config", {9.0, 0.0}, -1, {"network_set_config : unknown parameter"}},
        {"network_set_config", {"a", "b"}, 0, {"Illegal argument type"}},
        {"network_set_config", {0.0}, 0, {"Illegal argument count"}},
        {"network_connect", {0.0, 1.0, 2.0}, -1, {"Illegal argument type"}},
        {"network_connect", {-1.0, "localhost", 2.0}, -1, {"Illegal socket index"}},
        {"network_connect", {1024.0, "localhost", 2.0}, -1, {"Illegal socket index"}},
        {"network_connect", {0.0, "localhost", 2.0}, -1, {"Illegal socket index"}},  // a server's slot
        {"network_connect_raw", {7.0, "localhost", 2.0}, -1, {"Illegal socket index"}},  // not in use
        {"network_destroy", {5000.0}, -1, {"Illegal socket index"}},
        {"network_send_packet", {5000.0, 0.0, 1.0}, -1, {}},
        {"network_send_udp", {0.0, "localhost", 1.0, 99.0, 1.0}, -1, {}},  // no such buffer
        {"network_receive_packet", {0.0, 99.0, 1.0}, 0, {"Illegal Buffer ID"}},
        {"network_send_broadcast", {0.0, 1.0, 99.0, 1.0}, -1, {"Illegal Buffer ID"}},
        {"network_resolve", {"localhost"}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int id = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &id));
        DynValue* argv[8];
        int n = 0;
        for (const Value& a : c.args) argv[n++] = const_cast<Value*>(&a);
        Value result;
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, n, id, argv);
        // Only a real result is compared. The network_resolve row returns a text, so its 0 is not
        // used and the text is checked after the loop.
        if (result.Kind() == VALUE_REAL) {
            EXPECT_EQ(result.Real(), c.result);
        }
        // Compared for every row, so an empty list demands that the call reports nothing.
        EXPECT_EQ(TakeReports(), c.messages);
    }
    EXPECT_EQ(Call("network_resolve", {"localhost"}).Text(), "127.0.0.1");
    EXPECT_EQ(Call("network_resolve", {"10.1.2.3"}).Text(), "10.1.2.3");
    const int32_t buffer = BufferOf("x");
    // Slot 0 still holds the first row's server. With a buffer that exists the same call gives 0
    // without a message, so the report in the table was due to the buffer ID alone.
    EXPECT_EQ(Call("network_receive_packet", {0.0, double(buffer), 1.0}).Real(), 0);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(SocketTable, ADestroyedServerLeavesItsClientsConnectedAndReadDirectly) {
    const auto [server, socket, client] = ConnectedPair();
    // The call also gives -1 for an illegal index, as in the table above, so the result says
    // nothing about success and the slot itself is checked.
    EXPECT_EQ(Call("network_destroy", {double(server)}).Real(), -1);
    EXPECT_FALSE(Network_Slot(server)->inUse);
    ASSERT_TRUE(Network_Slot(client)->inUse);
    // With its server gone the client is no longer served through it; it is read as a connection
    // of its own, which the data event below proves.
    EXPECT_FALSE(Network_Slot(client)->serverOwned);
    const int32_t buffer = BufferOf("still here");
    // The result counts the frame too: a 12-byte header and 10 bytes of payload.
    EXPECT_EQ(Call("network_send_packet", {double(socket), double(buffer), 10.0}).Real(), 22);
    ASSERT_TRUE(StepUntilEvents(1));
    const NetEvent e = TakeNet()[0];
    EXPECT_EQ(e["id"], std::to_string(client));
    EXPECT_EQ(e.bytes, "still here");
}

TEST_F(SocketTable, ASocketDestroyedInItsOwnDataEventIsNotReadAgain) {
    const auto [server, socket, client] = ConnectedPair();
    const int32_t buffer = BufferOf("one");
    // Both packets are sent before any step runs, so the second is already on its way when the
    // event of the first destroys the receiver.
    Call("network_send_packet", {double(socket), double(buffer), 3.0});
    Call("network_send_packet", {double(socket), double(buffer), 3.0});
    onNetEvent_ = [&](const NetEvent& e) {
        if (e["type"] == "3") Call("network_destroy", {double(client)});
    };
    // A fixed number of steps, since the test is about an event that must not come and there is
    // nothing to wait for.
    for (int k = 0; k < 20; ++k) DoAStep();
    // One event in all: the second packet is not delivered, and a client destroyed by the script
    // does not bring a leave event either.
    EXPECT_EQ(TakeNet().size(), 1u);
    EXPECT_FALSE(Network_Slot(client)->inUse);
    // Destroying the client's socket directly still lowers the server's count, so its place can be
    // given to another.
    EXPECT_EQ(Network_Slot(server)->server->m_ClientCount, 0);
}

TEST_F(SocketTable, AServerDestroyedInAnEventIsNotServedFurther) {
    const int32_t port = FreePort(SOCK_STREAM);
    const int32_t server = static_cast<int32_t>(Call("network_create_server_raw", {0.0, double(port), 8.0}).Real());
    onNetEvent_ = [&](const NetEvent& e) {
        if (e["type"] == "1") Call("network_destroy", {double(server)});
    };
    const int32_t first = static_cast<int32_t>(Call("network_create_socket", {0.0}).Real());
    const int32_t second = static_cast<int32_t>(Call("network_create_socket", {0.0}).Real());
    // Both connects succeed without a step because the system queues them on the listening socket.
    // The first step therefore finds two clients waiting, and the event of the first one destroys
    // the server.
    EXPECT_EQ(Call("network_connect_raw", {double(first), "127.0.0.1", double(port)}).Real(), 0);
    EXPECT_EQ(Call("network_connect_raw", {double(second), "127.0.0.1", double(port)}).Real(), 0);
    for (int k = 0; k < 20; ++k) DoAStep();
    // The second client must not be accepted through the server's freed slot, so only the first
    // connect is told.
    EXPECT_EQ(TakeNet().size(), 1u);
    EXPECT_FALSE(Network_Slot(server)->inUse);
}

TEST_F(SocketTable, EveryEventFillsTheSameMapUntilAScriptDestroysIt) {
    const auto [server, socket, client] = ConnectedPair();
    (void)server;
    const int32_t buffer = BufferOf("abc");
    std::vector<int32_t> maps;
    onNetEvent_ = [&](const NetEvent& e) { maps.push_back(e.map); };
    for (int k = 0; k < 2; ++k) {
        Call("network_send_packet", {double(socket), double(buffer), 3.0});
        // The recorded events are not taken between rounds, so the number waited for grows: 1,
        // then 2, and 3 for the last send below.
        ASSERT_TRUE(StepUntilEvents(static_cast<size_t>(k + 1)));
    }
    EXPECT_EQ(maps[0], maps[1]);
    // The global is back at -1 between events, although the map itself lives on for the next one.
    EXPECT_EQ(g_AsyncLoadMap, -1);
    // A script may destroy the map like any other. The next event has to notice that the handle is
    // dead and make a new map instead of filling nothing.
    DS_DestroyHandle(DS_KIND_MAP, maps[0]);
    // This one goes the other way, from the server's client to the script's socket.
    Call("network_send_packet", {double(client), double(buffer), 3.0});
    ASSERT_TRUE(StepUntilEvents(3));
    EXPECT_EQ(net_[2]["size"], "3");  // a map of its own, filled
}

TEST_F(SocketTable, AHeaderAnnouncingTooMuchClosesItsConnectionWithoutAllocating) {
    const int32_t port = FreePort(SOCK_STREAM);
    const int32_t server = static_cast<int32_t>(Call("network_create_server", {0.0, double(port), 4.0}).Real());
    // The header announces one byte more than 64 MB and no payload follows, so the server has to
    // decide from the header alone.
    PythonPeer peer(std::string(kPeerPrelude) + R"PY(
s = socket.create_connection(("127.0.0.1", int(ARGS[0])))
login(s)
recv_exact(s, 12)
s.sendall(struct.pack("<3I", 0xDEADC0DE, 12, 64 * 1024 * 1024 + 1))
print("closed" if recv_exact(s, 1) == b"" else "open")
)PY",
                    PeerArgs({std::to_string(port)}));
    EXPECT_EQ(peer.ReadLine(Stepping()), "closed");
    // Waits for the connect and the leave event; the line read above may arrive before the second
    // of them.
    ASSERT_TRUE(StepUntil([&] { return net_.size() >= 2; }));
    std::vector<NetEvent> events = TakeNet();
    EXPECT_EQ(events[0]["type"], "1");
    EXPECT_EQ(events[1]["type"], "2");
    // The size in the message includes the header: 67108864 + 1 + 12 = 67108877.
    EXPECT_NE(Logged().find("Packet of 67108877 bytes from 127.0.0.1:" + std::to_string(port) +
                            " is over the limit, closing the connection\n"),
              std::string::npos);
    EXPECT_EQ(Network_Slot(server)->server->m_ClientCount, 0);
}

TEST_F(SocketTable, NetworkDebugDumpsEveryPacketWrittenAndReceived) {
    const auto [server, socket, client] = ConnectedPair();
    (void)server;
    (void)client;
    // Switched on only once the pair is connected, which keeps the login's traffic out of the
    // dump.
    g_CommandLine.networkDebug = true;
    Call("network_send_packet", {double(socket), double(BufferOf("ping!")), 5.0});
    ASSERT_TRUE(StepUntilEvents(1));
    g_CommandLine.networkDebug = false;
    const std::string log = Logged();
    // The written dump shows the five payload bytes without the header. The exclamation mark,
    // 0x21, appears as a dot in the text column.
    EXPECT_NE(log.find("WRI : 00000000 ::  70 69 6e 67 21\t p i n g .\n"), std::string::npos) << log;
    // The received dump shows the whole frame, 12 + 5 = 17 bytes at 16 to a row, so the last byte
    // starts a second row at offset 0x10. The header's words are little-endian: the marker, the
    // header size 12 and the payload size 5.
    EXPECT_NE(log.find("RCV : 00000000 ::  de c0 ad de 0c 00 00 00 05 00 00 00 70 69 6e 67\t . . . . . . . . . . . . p i n g\n"
                       "00000010 ::  21\t .\n"),
              std::string::npos)
        << log;
}

// A send the system cannot take within the send time-out is taken whole, and what is left goes
// out on the later steps, in order. While bytes wait, a send that would take them past the 64 MB
// a connection may hold waiting is refused whole, and the connection goes on.
TEST_F(SocketTable, ASendThatCannotFinishWithinTheSendTimeOutFinishesOnLaterSteps) {
    const auto [server, socket, client] = ConnectedPair("network_create_server_raw");
    (void)server;
    // Nobody reads the other end until the game steps, so the system's buffers fill up.
    constexpr int32_t kSize = 16 * 1024 * 1024;
    std::string pattern(kSize, '\0');
    for (int32_t k = 0; k < kSize; ++k) pattern[static_cast<size_t>(k)] = static_cast<char>(k % 251);
    const int32_t big = BufferOf(pattern);
    // A short time-out, so that the send that cannot finish does not hold the test up for long.
    EXPECT_EQ(Call("network_set_timeout", {double(socket), 50.0, 50.0}).Real(), 0);
    // The full size is returned although part of it still waits: the result tells what was taken,
    // not what has left.
    EXPECT_EQ(Call("network_send_raw", {double(socket), double(big), double(kSize)}).Real(), kSize);
    const int32_t huge = Buffer_CreateByType(64 * 1024 * 1024, BUFFER_FIXED, 1);
    // 64 MB is the whole allowance, so any byte still waiting is enough to put this send over it.
    // None of it may turn up in the bytes compared at the end.
    EXPECT_EQ(Call("network_send_raw", {double(socket), double(huge), 64.0 * 1024 * 1024}).Real(), -1);
    EXPECT_NE(Logged().find("refused: "), std::string::npos) << Logged();
    const int32_t small = BufferOf("0123456789");
    // The size asked for is cut to the 10 bytes the buffer holds. This goes from the client to the
    // socket, so the handler below filters its event out by id.
    EXPECT_EQ(Call("network_send_raw", {double(client), double(small), 1000.0}).Real(), 10);
    // Each piece is read from its buffer while its event runs (the event's fields give the size
    // in a short form).
    std::string received;
    onNetEvent_ = [&, client = client](const NetEvent& e) {
        if (e["id"] != std::to_string(client)) return;
        const IBuffer* piece = Buffer_Get(std::stoi(e["buffer"]));
        if (piece != nullptr) received.append(reinterpret_cast<const char*>(piece->GetData()), piece->m_Size);
    };
    // Waits for at least the full size, so a surplus also ends the wait and then fails the exact
    // size check.
    EXPECT_TRUE(StepUntil([&] { return received.size() >= pattern.size(); }));
    EXPECT_EQ(received.size(), pattern.size());
    // Compared as a bool, because EXPECT_EQ would print both 16 MB strings on a failure.
    EXPECT_TRUE(received == pattern) << "the bytes arrived changed or out of order";
}

// A socket destroyed while bytes still wait to be sent goes on handing them to its peer on the
// later steps and shuts the connection once they are gone; a peer that takes nothing for a minute
// (on the network clock) is given up, with a log line.
TEST_F(SocketTable, ADestroyedSocketFinishesSendingUnlessItsPeerTakesNothingForAMinute) {
    constexpr int32_t kSize = 16 * 1024 * 1024;
    std::string pattern(kSize, '\0');
    for (int32_t k = 0; k < kSize; ++k) pattern[static_cast<size_t>(k)] = static_cast<char>(k % 253);
    const int32_t big = BufferOf(pattern);
    // With the clock standing still in the first round, the minute cannot run out however slow the
    // machine is; the second round crosses it by changing g_Now.
    g_NetworkClock = FakeClock;
    for (const bool reads : {true, false}) {
        SCOPED_TRACE(reads ? "the peer reads" : "the peer takes nothing");
        // A listener of the test's own: the connection waits in its queue, read only when asked.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which lets the system choose a free one; getsockname reads it back
        // after the bind.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        const int32_t port = ntohs(address.sin_port);
        const double socket = Call("network_create_socket", {0.0}).Real();
        ASSERT_EQ(Call("network_connect_raw", {socket, "127.0.0.1", double(port)}).Real(), 0);
        const int peer = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        ::fcntl(peer, F_SETFL, O_NONBLOCK);
        // Nothing reads the peer yet, so the system's buffers take only part of this and the
        // socket is destroyed with the remainder waiting.
        EXPECT_EQ(Call("network_send_raw", {socket, double(big), double(kSize)}).Real(), kSize);
        Call("network_destroy", {socket});
        if (!reads) {
            // Adds 61 seconds, just past the limit, and a single step must be enough to notice it.
            g_Now += 61u * 1000000u;
            DoAStep();
            // The message is looked for in two halves because the number between them depends on
            // how much the system's buffers took.
            const std::string given = "Closing 127.0.0.1:" + std::to_string(port) + " with ";
            EXPECT_NE(Logged().find(given), std::string::npos) << Logged();
            EXPECT_NE(Logged().find(" bytes unsent: its peer has taken nothing for a minute\n"), std::string::npos);
        }
        // What reached the peer, up to the end of the connection.
        std::string received;
        bool ended = false;
        // The peer is non-blocking: each try drains what has arrived and returns, so that the
        // steps in between can send more. A blocking recv would stop the very steps it waits for.
        EXPECT_TRUE(StepUntil([&] {
            char chunk[65536];
            ssize_t got;
            while ((got = ::recv(peer, chunk, sizeof chunk, 0)) > 0) received.append(chunk, static_cast<size_t>(got));
            // Zero is an orderly end and an error such as a reset ends the connection too; EAGAIN
            // only means that nothing is there yet.
            ended = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            return ended;
        }));
        if (reads) {
            EXPECT_EQ(received.size(), pattern.size());
            EXPECT_TRUE(received == pattern) << "the bytes arrived changed or out of order";
        } else {
            EXPECT_LT(received.size(), pattern.size());
            // Bytes already handed to the system may still arrive after the connection is given
            // up, so what was received must be a true beginning of the pattern, shorter than the
            // whole.
            EXPECT_TRUE(received == pattern.substr(0, received.size())) << "the bytes arrived changed";
        }
        ::close(peer);
        ::close(listener);
    }
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
