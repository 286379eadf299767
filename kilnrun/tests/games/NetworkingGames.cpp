// Two games that talk over 127.0.0.1: a server that listens for framed connections and a client
// that connects to it without blocking. Each sends one framed packet to the other; the client
// then closes its socket and the server sees it go. The server takes the first free port from
// the one in KW_GAME_PORT upwards and writes it to "port.txt" in its save area; the client
// connects to the port in KW_GAME_PORT.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

constexpr int kBufferGrow = 1;
constexpr int kBufferText = 11;  // text with its terminating zero

// The buffer "buf" the sending snippets send, and its size.
std::string Buf() { return Get("buf"); }
std::string BufSize() { return Call("buffer_tell", {Get("buf")}); }

// Writes the text with its zero into a new buffer "buf", runs the sending snippet and logs what
// it answers.
std::string SendWith(const std::string& label, const std::string& send, const std::string& text) {
    return Set("buf", Call("buffer_create", {Num(32), Num(kBufferGrow), Num(1)})) +
           Do("buffer_write", {Buf(), Num(kBufferText), Str(text)}) + SayAs(label, send) + Do("buffer_delete", {Buf()});
}

// Sends the text as one framed packet on the socket and logs the bytes sent.
std::string SendText(const std::string& label, const std::string& socket, const std::string& text) {
    return SendWith(label, Call("network_send_packet", {socket, Buf(), BufSize()}), text);
}

// Logs the text a data event's packet holds and its size.
std::string SayReceived(const std::string& label) {
    return SayAs(label, Call("buffer_read", {Loaded("buffer"), Num(kBufferText)})) + SayAs("size ", Loaded("size"));
}

std::string Port() { return Call("real", {Call("environment_get_variable", {Str("KW_GAME_PORT")})}); }

}  // namespace KW_LOCAL
}  // namespace

SampleGame NetServerGame() {
    using namespace KW_LOCAL;
    SampleGame g("net server");
    GameBuilder& b = g.game;
    const int32_t host = b.Object("obj_server");
    const std::string open = Set("server", Call("network_create_server", {Num(0), Get("port"), Num(4)}));
    // Tries the next port while the server cannot open, a hundred times at most; a server that
    // found none ends its game.
    const std::string retry = "retry:\n" + Op(Get("server"), "set.v.v [0x100]", Num(0)) + "    bf listening\n" +
                              Op(Get("tries"), "set.v.v [0x100]", Num(100)) + "    bf listening\n" +
                              Increment("port") + open + Increment("tries") + "    b retry\nlistening:\n";
    b.Event(host, 0, 0,
            Set("port", Port()) + open + Set("tries", Num(0)) + retry +
                SayAs("server listens ", Compare(Get("server"), ">=", Num(0))) +
                Op(Get("server"), "set.v.v [0x500]", Num(0)) + "    bf closed\n" +
                WriteTextFile("port.txt", Call("string", {Get("port")})) + "    b told\nclosed:\n" + Do("game_end") + "told:\n");
    const std::string type = Loaded("type");
    b.Event(host, 7, 68,
            IfEqual(type, Num(1),
                    SayAs("server: connect from its own server ", Compare(Loaded("id"), "==", Get("server"))) +
                        Set("client", Loaded("socket")) + SendText("server sent ", Get("client"), "hello client")) +
                IfEqual(type, Num(3),
                        SayAs("server: data from the client ", Compare(Loaded("id"), "==", Get("client"))) +
                            SayReceived("server got ")) +
                IfEqual(type, Num(2),
                        SayAs("server: disconnect of the client ", Compare(Loaded("socket"), "==", Get("client"))) +
                            Do("network_destroy", {Get("server")}) + Do("game_end")));
    b.Room("rm_server", {{0, 0, host}});
    // A framed server raises the connect event once the client has answered its greeting; the
    // packet sent is the 13 bytes of the text and its zero behind a 12-byte header; the client's
    // packet arrives before its going.
    g.expected = {"server listens 1",
                  "server: connect from its own server 1",
                  "server sent 25",
                  "server: data from the client 1",
                  "server got hello server",
                  "size 13",
                  "server: disconnect of the client 1"};
    return g;
}

SampleGame NetClientGame() {
    using namespace KW_LOCAL;
    SampleGame g("net client");
    GameBuilder& b = g.game;
    const int32_t guest = b.Object("obj_client");
    const std::string socket = Get("socket");
    // Setting 1 turns on connects that do not wait: the step finishes them.
    b.Event(guest, 0, 0,
            Do("network_set_config", {Num(1), Num(1)}) + Set("socket", Call("network_create_socket", {Num(0)})) +
                SayAs("client connects ", Call("network_connect", {socket, Str("127.0.0.1"), Port()})));
    const std::string type = Loaded("type");
    b.Event(guest, 7, 68,
            IfEqual(type, Num(4),
                    SayAs("client: connect result ", Loaded("succeeded")) +
                        SayAs("for its socket ", Compare(Loaded("socket"), "==", socket))) +
                IfEqual(type, Num(3),
                        SayAs("client: data on its socket ", Compare(Loaded("id"), "==", socket)) +
                            SayReceived("client got ") + SendText("client sent ", socket, "hello server") +
                            SayAs("client closes ", Call("network_destroy", {socket})) + Do("game_end")));
    b.Room("rm_client", {{0, 0, guest}});
    // A connect that does not wait answers 0 at once; its result comes as an event once the
    // greeting is done, and the server's packet, which may follow the greeting's last part at
    // once, comes after it.
    g.expected = {"client connects 0",
                  "client: connect result 1",
                  "for its socket 1",
                  "client: data on its socket 1",
                  "client got hello client",
                  "size 13",
                  "client sent 25",
                  "client closes -1"};
    return g;
}

// One game, two UDP sockets on 127.0.0.1: "a" on a port the system picks sends a framed
// datagram to "b" on the port in KW_GAME_PORT; b answers with a raw datagram to the sender's
// address, which its data event names; then both are made reliable and a sends once more.
SampleGame UdpGame() {
    using namespace KW_LOCAL;
    SampleGame g("udp");
    GameBuilder& b = g.game;
    const int32_t pair = b.Object("obj_pair");
    constexpr int kUdp = 1;
    const std::string a = Get("a"), bee = Get("b");
    b.Event(pair, 0, 0,
            Set("heard", Num(0)) + Set("a", Call("network_create_socket", {Num(kUdp)})) +
                Set("b", Call("network_create_socket_ext", {Num(kUdp), Port()})) +
                SayAs("bound ", Compare(bee, ">=", Num(0))) +
                SendWith("ping sent ", Call("network_send_udp", {a, Str("127.0.0.1"), Port(), Buf(), BufSize()}),
                         "ping"));
    constexpr int kReliable = 2;
    const std::string heard = Get("heard");
    b.Event(pair, 7, 68,
            IfEqual(Loaded("id"), bee,
                    Increment("heard") + SayReceived("b got ") +
                        IfEqual(heard, Num(1),
                                SayAs("from ", Loaded("ip")) +
                                    SendWith("pong sent ",
                                             Call("network_send_udp_raw",
                                                  {bee, Loaded("ip"), Loaded("port"), Buf(), BufSize()}),
                                             "pong")) +
                        IfEqual(heard, Num(2), Do("game_end"))) +
                IfEqual(Loaded("id"), a,
                        SayReceived("a got ") + SayAs("from b's port ", Compare(Loaded("port"), "==", Port())) +
                            Do("network_set_config", {Num(kReliable), a}) +
                            Do("network_set_config", {Num(kReliable), bee}) +
                            SendWith("reliable sent ",
                                     Call("network_send_udp", {a, Str("127.0.0.1"), Port(), Buf(), BufSize()}),
                                     "reliable")));
    b.Room("rm_udp", {{0, 0, pair}});
    // The framed datagram is the 5 bytes of the text and its zero behind a 12-byte header; the
    // raw one is the 5 bytes alone, delivered whole. With both ends reliable, the send answers
    // the payload's 9 bytes and the receiver gets them alone.
    g.expected = {"bound 1",          "ping sent 17",      "b got ping", "size 5", "from 127.0.0.1",
                  "pong sent 5",      "a got pong",        "size 5",     "from b's port 1",
                  "reliable sent 9",  "b got reliable",    "size 9"};
    return g;
}

// One game, two reliable UDP sockets on 127.0.0.1 and the test's lossy relay between them: in
// its first step "a" sends 600 reliable datagrams, each holding its number (a 32-bit value), to
// the relay on the port in KW_RELAY_PORT, which passes them on to "b" on the port in
// KW_GAME_PORT and b's acknowledgements back. b counts what arrives until the relay sends it a
// plain datagram holding 0xFFFFFFFF (a has had every acknowledgement: nothing more can come),
// then says how many numbers arrived, how many came more than once, and what else came.
SampleGame ReliableBurstGame() {
    SampleGame g("reliable burst");
    GameBuilder& b = g.game;
    const int32_t pair = b.Object("obj_burst");
    b.Event(pair, 0, 0, Ksc(R"(
        a = network_create_socket(1)  // UDP
        b = network_create_socket_ext(1, real(environment_get_variable("KW_GAME_PORT")))
        network_set_config(2, a)  // reliable
        network_set_config(2, b)
        for (var i = 0; i < 600; i++) counts[i] = 0
        distinct = 0
        repeated = 0
        strays = 0
        var relay = real(environment_get_variable("KW_RELAY_PORT"))
        var buf = buffer_create(4, 0, 1)  // fixed
        for (i = 0; i < 600; i++) {
            buffer_poke(buf, 0, 5, i)  // unsigned 32-bit
            network_send_udp(a, "127.0.0.1", relay, buf, 4)
        }
        buffer_delete(buf)
    )"));
    b.Event(pair, 7, 68, Ksc(R"(
        if ds_map_find_value(async_load, "id") != b || ds_map_find_value(async_load, "type") != 3 exit
        var n = -1
        if ds_map_find_value(async_load, "size") == 4 n = buffer_peek(ds_map_find_value(async_load, "buffer"), 0, 5)
        if n == 4294967295 {
            show_debug_message("@ distinct " + string(distinct))
            show_debug_message("@ more than once " + string(repeated))
            show_debug_message("@ other " + string(strays))
            game_end()
            exit
        }
        if n < 0 || n >= 600 { strays += 1; exit }
        counts[n] += 1
        if counts[n] == 1 distinct += 1 else if counts[n] == 2 repeated += 1
    )"));
    b.Room("rm_burst", {{0, 0, pair}});
    // Every number arrives, and once only, whatever the relay lost, damaged, doubled or held back.
    g.expected = {"distinct 600", "more than once 0", "other 0"};
    return g;
}

}  // namespace games
