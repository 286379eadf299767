// NetworkPeers.<case>: games played by kilnrun against peers of the test's own on 127.0.0.1 that
// hold them up: a listener whose queue is full, a server that greets and then reads nothing, a
// client that sends frames and goes quiet, a listener that never greets, and a debugger client
// that asks for large replies and stops reading. What the game is told, and that its frames go
// on meanwhile, is what each case checks.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/tests/support/WaitFor.h"
#include "kilnrun/tests/games/SampleGame.h"
#include "net/tests/DebuggerClient.h"
#include "net/tests/FreePort.h"
#include "net/tests/PeerPrelude.h"
#include "net/tests/PythonPeer.h"

namespace games {
namespace {
namespace KW_LOCAL {

// Reads exactly n bytes of the connection c into one block (fewer when it ends or fails first).
const char* kTake = R"PY(
def take(c, n):
    b = bytearray(n)
    v = memoryview(b)
    got = 0
    while got < n:
        try:
            k = c.recv_into(v[got:], n - got)
        except OSError:
            break
        if not k:
            break
        got += k
    return bytes(b[:got])
)PY";

// A listener on a port of its own, which it prints. "full": its queue holds the one connection
// it lets wait there and it accepts none, so a connect to it gets no answer; told to, it closes,
// and a connect still trying is refused. "silent": it lets connections complete and never
// greets them.
const char* kListener = R"PY(
import select
l = socket.socket()
l.bind(("127.0.0.1", 0))
fillers = []
if ARGS[0] == "full":
    l.listen(0)
    fillers.append(socket.create_connection(l.getsockname()))
    # Readable once the connection waits in the queue: from then on the queue is full.
    select.select([l], [], [], 300)
else:
    l.listen(5)
print(l.getsockname()[1])
wait()
l.close()
for f in fillers:
    f.close()
print("closed")
wait()
)PY";

// A framed server on a port of its own, which it prints: it greets the one client it accepts,
// then reads nothing until told to. Then it reads two packets and tells what they hold (a packet
// of 160 blocks of 65,536 bytes, each its number as a u32 and then bytes of 7, and a text).
// "answers" (ARGS[0]): it sends the packet "bye"; "ends": it tells whether the connection ends
// there.
const char* kStalledServer = R"PY(
l = socket.socket()
l.bind(("127.0.0.1", 0))
l.listen(1)
print(l.getsockname()[1])
c, _ = l.accept()
c.settimeout(300)
c.sendall(b"Kilnworks-Connect\0")
reply = take(c, 16)
c.sendall(struct.pack("<3I", ACK0, ACK1, 12))
print("greeted", struct.unpack_from("<3I", reply) == (REPLY0, REPLY1, 16))
wait()
def packet():
    magic, size, n = struct.unpack("<3I", take(c, 12))
    return magic == 0xDEADC0DE and size == 12, take(c, n)
framed, big = packet()
fill = b"\x07" * 65532
marks = len(big) == 160 * 65536 and all(
    struct.unpack_from("<I", big, k * 65536)[0] == k and big[k * 65536 + 4:(k + 1) * 65536] == fill for k in range(160))
print("big", framed, len(big), marks)
framed, small = packet()
print("then", framed, small.rstrip(b"\0").decode())
if ARGS[0] == "answers":
    c.sendall(frame(b"bye\0"))
else:
    print("then the connection ends", take(c, 1) == b"")
wait()
)PY";

// A client of the game's framed server at the port in ARGS[0]. "five": it logs in, then sends
// five frames in one segment. "lobby": its reply to the greeting and three frames go in one
// segment. Then it sends nothing more.
const char* kQuietClient = R"PY(
c = socket.create_connection(("127.0.0.1", int(ARGS[0])))
c.settimeout(300)
if ARGS[1] == "five":
    login(c)
    recv_exact(c, 12)
    c.sendall(b"".join(frame(w.encode() + b"\0") for w in ("one", "two", "three", "four", "five")))
else:
    recv_exact(c, 18)
    c.sendall(struct.pack("<4I", REPLY0, REPLY1, 16, 0) + b"".join(frame(w.encode() + b"\0") for w in ("a", "b", "c")))
print("sent")
wait()
)PY";

// A debugger client whose receive window is 4 KB, at the port in ARGS[0]: it sends ARGS[1]
// batches, each the instance with id 0x40000000 + its number (none has it) and ARGS[2] pages of
// buffer 0, and reads nothing until told to. "reads" (ARGS[3]): then it reads every reply, checks
// that each is whole and answers its own batch, and asks for the status. "closed": it reads until
// the link closes, checking the replies that came whole before it.
const char* kStalledDebugger = R"PY(
N, ENTRIES = int(ARGS[1]), int(ARGS[2])
give_up = time.monotonic() + 300
while True:
    c = socket.socket()
    c.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    try:
        c.connect(("127.0.0.1", int(ARGS[0])))
        break
    except OSError:
        c.close()
        if time.monotonic() > give_up:
            raise
        time.sleep(0.01)
c.settimeout(300)
login(c)
s = c
take(c, 12)
pages = struct.pack("<ii", 16, ENTRIES) + struct.pack("<iI", 0, 0) * ENTRIES
try:
    for k in range(N):
        send(19, struct.pack("<i", 2) + struct.pack("<iII", 7, 1, 0x40000000 + k) + pages)
except OSError:
    pass
print("sent")
wait()
def next_reply():
    head = take(c, 12)
    if len(head) < 12:
        return None
    magic, size, command = struct.unpack("<3I", head)
    body = take(c, size - 12)
    if len(body) < size - 12:
        return None
    return magic, command, body
whole, in_order, sizes = 0, True, set()
while ARGS[3] == "closed" or whole < N:
    r = next_reply()
    if r is None:
        break
    magic, command, body = r
    tag = struct.unpack_from("<I", body, 12)[0]
    in_order = in_order and magic == 0xBE11C0DE and command == 19 and tag == 0x40000000 + whole
    sizes.add(len(body))
    whole += 1
if ARGS[3] == "reads":
    print("replies", whole, "whole and in order", in_order and len(sizes) == 1)
    send(1, struct.pack("<Ii", 7, 0))
    r = next_reply()
    print("then answers the status", r is not None and r[1] == 1 and struct.unpack_from("<I", r[2], 4)[0] == 7)
else:
    print("link closed after fewer than", N, "replies", whole < N, "all whole and in order", in_order)
wait()
)PY";

// What the clients of the game's framed server at the port in ARGS[0] below start with: client()
// connects one whose receive window is 4 KB and whose segments hold 536 bytes, which logs in and
// then reads nothing.
const char* kSmallWindowClients = R"PY(
PORT = int(ARGS[0])
def client():
    c = socket.socket()
    c.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    c.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, 536)
    c.connect(("127.0.0.1", PORT))
    c.settimeout(300)
    login(c)
    take(c, 12)
    return c
)PY";

// Waves of ARGS[1] clients. Told to, it connects a wave (the first at once) and says "connected",
// or tells what the system holds of the game's sends to the last wave once that has settled: the
// bytes the clients have not read and those the game's side has sent and not had acknowledged
// (its send queue in /proc/net/tcp), and how many of the wave's connections and of the first
// wave's the game still has open.
const char* kStalledClients = R"PY(
import array, fcntl, termios
N = int(ARGS[1])
def unread(c):
    n = array.array("i", [0])
    fcntl.ioctl(c.fileno(), termios.FIONREAD, n)
    return n[0]
def game_sides(clients):
    # The game's open connections to the clients: their send queues, by the client's port.
    ports = {c.getsockname()[1] for c in clients}
    sides = {}
    for line in open("/proc/net/tcp").read().splitlines()[1:]:
        f = line.split()
        local, remote = f[1].split(":"), f[2].split(":")
        if int(local[1], 16) == PORT and int(remote[1], 16) in ports and f[3] == "01":
            sides[int(remote[1], 16)] = int(f[4].split(":")[0], 16)
    return sides
def held(clients):
    sides = game_sides(clients)
    return sum(sides.values()) + sum(unread(c) for c in clients), len(sides)
def settled(clients):
    last = None
    while True:
        now = held(clients)
        if now == last:
            return now
        last = now
        time.sleep(0.05)
first = [client() for _ in range(N)]
print("connected")
wait()
amount, open_ = settled(first)
print("held", amount, "open", open_, "first wave open", open_)
wait()
second = [client() for _ in range(N)]
print("connected")
wait()
amount, open_ = settled(second)
print("held", amount, "open", open_, "first wave open", len(game_sides(first)))
wait()
)PY";

// ARGS[1] clients connected one after another, which read nothing until told to. Then it reads
// every connection to its end, all at once, and tells how many brought the whole packet of
// ARGS[2] bytes (with its header) and how many ended before.
const char* kReadLater = R"PY(
import selectors
N, WHOLE = int(ARGS[1]), int(ARGS[2]) + 12
clients = [client() for _ in range(N)]
print("connected")
wait()
got = {c: 0 for c in clients}
reading = selectors.DefaultSelector()
for c in clients:
    c.setblocking(False)
    reading.register(c, selectors.EVENT_READ)
left = len(clients)
while left:
    for key, _ in reading.select(300):
        c = key.fileobj
        try:
            b = c.recv(1 << 20)
        except BlockingIOError:
            continue
        except OSError:
            b = b""
        if b:
            got[c] += len(b)
        else:
            reading.unregister(c)
            left -= 1
whole = sum(1 for n in got.values() if n == WHOLE)
print("whole", whole, "cut", N - whole)
wait()
)PY";

// Clients of the game's framed server connecting all at the same moment: connect_all(n, port)
// starts them and answers what waits on them and what they have read; serve() reads what came on
// one, answers the greeting, and tells "greeted", "acknowledged" (the acknowledgement read),
// "wrong" (something else read) or None.
const char* kClientBurst = R"PY(
import selectors
def connect_all(n, port):
    waiting = selectors.DefaultSelector()
    held = {}
    for _ in range(n):
        c = socket.socket()
        c.setblocking(False)
        c.connect_ex(("127.0.0.1", port))
        waiting.register(c, selectors.EVENT_READ)
        held[c] = b""
    return waiting, held
def serve(waiting, held, c):
    try:
        b = c.recv(64)
    except BlockingIOError:
        return None
    except OSError:
        b = b""
    if not b:
        waiting.unregister(c)
        return None
    held[c] += b
    if held[c] == b"Kilnworks-Connect\0":
        c.sendall(struct.pack("<4I", REPLY0, REPLY1, 16, 0))
        return "greeted"
    if len(held[c]) < 30:
        return None
    waiting.unregister(c)
    return "acknowledged" if held[c][18:] == struct.pack("<3I", ACK0, ACK1, 12) else "wrong"
)PY";

// ARGS[1] clients of kClientBurst at the port in ARGS[0]. Once every one has its acknowledgement,
// or after two minutes, it tells how many were greeted and acknowledged.
const char* kBurstClients = R"PY(
N = int(ARGS[1])
give_up = time.monotonic() + 120
waiting, held = connect_all(N, int(ARGS[0]))
greeted = acked = 0
while acked < N and time.monotonic() < give_up:
    for key, _ in waiting.select(1):
        said = serve(waiting, held, key.fileobj)
        greeted += said == "greeted"
        acked += said == "acknowledged"
print("greeted", greeted, "acknowledged", acked)
wait()
)PY";

// ARGS[1] clients of the game's framed server that never read, connected one after another: it
// tells their ports. Told to, it connects one more, which reads 300 packets and tells whether
// each held its number (a u32) and then bytes of 7, and in order; it gives up after a minute
// without a byte.
const char* kStalledAndReading = R"PY(
N, WANT = int(ARGS[1]), 300
stalled = [client() for _ in range(N)]
print("ports", " ".join(str(c.getsockname()[1]) for c in stalled))
wait()
r = socket.create_connection(("127.0.0.1", PORT))
r.settimeout(60)
login(r)
take(r, 12)
got, in_order = 0, True
while got < WANT:
    head = take(r, 12)
    if len(head) < 12:
        break
    magic, size, n = struct.unpack("<3I", head)
    body = take(r, n)
    in_order = in_order and magic == 0xDEADC0DE and len(body) == n and struct.unpack_from("<I", body)[0] == got \
        and body[4:] == b"\x07" * (n - 4)
    got += 1
print("read", got, "in order", in_order)
wait()
)PY";

// ARGS[1] clients of kClientBurst at the port in ARGS[0]; it says "acked <n>" as each is
// acknowledged. Told to, it closes them all and tells how many were acknowledged.
const char* kClientsUntilTold = R"PY(
waiting, held = connect_all(int(ARGS[1]), int(ARGS[0]))
clients = list(held)
waiting.register(sys.stdin, selectors.EVENT_READ)
acked = 0
give_up = time.monotonic() + 300
while time.monotonic() < give_up:
    for key, _ in waiting.select(1):
        if key.fileobj is sys.stdin:
            sys.stdin.readline()
            for c in clients:
                c.close()
            print("closed", acked)
            wait()
            sys.exit(0)
        if serve(waiting, held, key.fileobj) == "acknowledged":
            acked += 1
            print("acked", acked)
)PY";

std::string Port() { return "real(environment_get_variable(\"KW_GAME_PORT\"))"; }
std::string Setting(const std::string& name) { return "real(environment_get_variable(\"" + name + "\"))"; }

// Writes the text as the whole of a file of the save area.
std::string WriteFile(const std::string& name, const std::string& text) {
    return "var f = file_text_open_write(\"" + name + "\")\nfile_text_write_string(f, " + text +
           ")\nfile_text_close(f)\n";
}

// The server the game opens at the port in KW_GAME_PORT, or the first free one above it, told
// in "port.txt", for that many clients at once.
std::string OpenServer(int clients = 4) {
    const std::string open = "network_create_server(0, port, " + std::to_string(clients) + ")";
    return R"(
        port = )" + Port() + R"(
        server = )" + open + R"(
        var tries = 0
        while (server < 0 && tries < 100) {
            port += 1
            tries += 1
            server = )" + open + R"(
        }
    )" + WriteFile("port.txt", "string(port)");
}

// Connects a socket to the listener at KW_GAME_PORT, framed or raw, with the connect time-out in
// milliseconds; a connect that waits is told at once, one that does not in its result event,
// which ends the game. A game whose connect does not wait writes "connecting.txt" at its second
// step while still connecting; one whose connect waits ends at its second step. A bounded game
// that has no result after 300 steps says so and ends.
SampleGame ConnectGame(bool framed, bool waits, int timeoutMs, bool bounded) {
    SampleGame g("connect");
    GameBuilder& b = g.game;
    const int32_t guest = b.Object("obj_guest");
    const std::string connect = framed ? "network_connect" : "network_connect_raw";
    b.Event(guest, 0, 0, Ksc(R"(
        steps = 0
        answered = false
        network_set_config(0, )" + std::to_string(timeoutMs) + R"()
        network_set_config(1, )" + (waits ? "0" : "1") + R"()
        s = network_create_socket(0)
        show_debug_message("@ connect answers " + string()" + connect + "(s, \"127.0.0.1\", " + Port() + R"()))
    )"));
    const std::string second = waits ? "show_debug_message(\"@ stepping on\")\ngame_end()\n"
                                     : "if !answered {\n" + WriteFile("connecting.txt", "\"yes\"") + "}\n";
    b.Event(guest, 3, 0, Ksc(R"(
        steps += 1
        if steps == 2 {
    )" + second + R"(
        }
    )" + (bounded ? R"(
        if steps == 300 && !answered {
            show_debug_message("@ no connect result after 300 steps")
            game_end()
        }
    )" : "")));
    b.Event(guest, 7, 68, Ksc(R"(
        if ds_map_find_value(async_load, "type") == 4 {
            answered = true
            show_debug_message("@ connect result " + string(ds_map_find_value(async_load, "succeeded")))
            game_end()
        }
    )"));
    b.Room("rm_connect", {{0, 0, guest}});
    return g;
}

// Sends on the socket s a packet of 10,485,760 bytes, 160 blocks of 65,536 each holding its
// number as a u32 followed by bytes of 7, then one holding the text "after", and tells what each
// send answers.
const std::string kSendBoth = R"(
        var big = buffer_create(10485760, 0, 1)
        buffer_fill(big, 0, 1, 7, 10485760)
        for (var k = 0; k < 160; k += 1) buffer_poke(big, k * 65536, 5, k)
        show_debug_message("@ big packet answers " + string(network_send_packet(s, big, 10485760)))
        buffer_delete(big)
        var small = buffer_create(16, 1, 1)
        buffer_write(small, 11, "after")
        show_debug_message("@ small packet answers " + string(network_send_packet(s, small, buffer_tell(small))))
        buffer_delete(small)
)";

// Connects to the framed server at KW_GAME_PORT (waiting for it, or not), then sends the big
// packet and the small one of kSendBoth; a game that closes destroys its socket right after.
// Three steps after the sends it writes "sent.txt". The server's packet ends the game, or, for a
// game that closed, "end.txt" beside its file.
SampleGame SenderGame(bool waits, bool closes) {
    SampleGame g("sender");
    GameBuilder& b = g.game;
    b.Script("send_both", Ksc(kSendBoth + R"(
        sent_at = steps
    )" + std::string(closes ? "network_destroy(s)\nshow_debug_message(\"@ socket destroyed\")\n" : "")));
    const int32_t guest = b.Object("obj_sender");
    b.Event(guest, 0, 0, Ksc(R"(
        steps = 0
        sent_at = -1
        network_set_config(1, )" + std::string(waits ? "0" : "1") + R"()
        s = network_create_socket(0)
        show_debug_message("@ connect answers " + string(network_connect(s, "127.0.0.1", )" + Port() + R"()))
    )" + (waits ? "send_both()\n" : "")));
    b.Event(guest, 3, 0, Ksc(R"(
        steps += 1
        if sent_at >= 0 && steps == sent_at + 3 {
    )" + WriteFile("sent.txt", "\"yes\"") + R"(
        }
        if sent_at >= 0 && file_exists("end.txt") game_end()
    )"));
    b.Event(guest, 7, 68, Ksc(R"(
        var t = ds_map_find_value(async_load, "type")
        if t == 4 {
            show_debug_message("@ connect result " + string(ds_map_find_value(async_load, "succeeded")))
            send_both()
        }
        if t == 3 {
            show_debug_message("@ got " + buffer_read(ds_map_find_value(async_load, "buffer"), 11))
            game_end()
        }
    )"));
    b.Room("rm_sender", {{0, 0, guest}});
    g.expected = {"connect answers 0"};
    if (!waits) g.expected.push_back("connect result 1");
    g.expected.insert(g.expected.end(), {"big packet answers 10485772", "small packet answers 18"});
    g.expected.push_back(closes ? "socket destroyed" : "got bye");
    return g;
}

// One game, both ends: a client connects to the game's own framed server without waiting and
// sends it the big packet and the small one of kSendBoth; the server tells what arrived.
SampleGame OwnServerGame() {
    SampleGame g("own server");
    GameBuilder& b = g.game;
    const int32_t host = b.Object("obj_both");
    b.Event(host, 0, 0, Ksc(OpenServer() + R"(
        network_set_config(1, 1)
        s = network_create_socket(0)
        show_debug_message("@ connect answers " + string(network_connect(s, "127.0.0.1", port)))
    )"));
    b.Event(host, 7, 68, Ksc(R"(
        var t = ds_map_find_value(async_load, "type")
        if t == 4 {
            show_debug_message("@ connect result " + string(ds_map_find_value(async_load, "succeeded")))
    )" + kSendBoth + R"(
        }
        if t == 3 {
            var got = ds_map_find_value(async_load, "buffer")
            var size = ds_map_find_value(async_load, "size")
            if size == 10485760 {
                var right = 0
                for (var k = 0; k < 160; k += 1)
                    if buffer_peek(got, k * 65536, 5) == k && buffer_peek(got, k * 65536 + 4, 1) == 7
                        && buffer_peek(got, k * 65536 + 65535, 1) == 7 right += 1
                show_debug_message("@ server got " + string(size) + " bytes, blocks right " + string(right))
            } else {
                show_debug_message("@ server then got " + buffer_read(got, 11))
                game_end()
            }
        }
    )"));
    b.Room("rm_both", {{0, 0, host}});
    g.expected = {"connect answers 0", "connect result 1", "big packet answers 10485772", "small packet answers 18",
                  "server got 10485760 bytes, blocks right 160", "server then got after"};
    return g;
}

// A framed server whose client sends frames: the game destroys its server in the client's
// connect event ("lobby") or in its first data event, and tells every frame that reaches it. It
// ends once `frames` have come, or 60 steps after the server went without them.
SampleGame HeldFramesGame(bool lobby, int frames) {
    SampleGame g("held frames");
    GameBuilder& b = g.game;
    const int32_t host = b.Object("obj_host");
    b.Event(host, 0, 0, Ksc(OpenServer() + R"(
        steps = 0
        got = 0
        gone_at = -1
    )"));
    b.Event(host, 3, 0, Ksc(R"(
        steps += 1
        if gone_at >= 0 && steps == gone_at + 60 {
            show_debug_message("@ only " + string(got) + " frames after 60 steps")
            game_end()
        }
    )"));
    const std::string destroy = R"(
        network_destroy(server)
        show_debug_message("@ server destroyed")
        gone_at = steps
    )";
    b.Event(host, 7, 68, Ksc(R"(
        var t = ds_map_find_value(async_load, "type")
        if t == 1 {
            client = ds_map_find_value(async_load, "socket")
            show_debug_message("@ connect")
    )" + (lobby ? destroy : "") + R"(
        }
        if t == 3 {
            got += 1
            show_debug_message("@ data " + buffer_read(ds_map_find_value(async_load, "buffer"), 11)
                + " from the client " + string(ds_map_find_value(async_load, "id") == client))
    )" + (lobby ? "" : "if got == 1 {\n" + destroy + "}\n") +
                                  "if got == " + std::to_string(frames) + R"( game_end()
        }
    )"));
    b.Room("rm_host", {{0, 0, host}});
    return g;
}

// The step count written to "steps.txt" at every step, buffer 0 of 3,000 bytes made at the start,
// and the game ended by "end.txt" beside its file: a game a debugger reads.
SampleGame DebuggedGame() {
    SampleGame g("debugged");
    GameBuilder& b = g.game;
    const int32_t body = b.Object("obj_body");
    b.Event(body, 0, 0, Ksc(R"(
        steps = 0
        var held = buffer_create(3000, 0, 1)
        buffer_fill(held, 0, 1, 65, 3000)
        show_debug_message("@ buffer " + string(held))
    )"));
    b.Event(body, 3, 0, Ksc(R"(
        steps += 1
    )" + WriteFile("steps.txt", "string(steps)") + R"(
        if file_exists("end.txt") game_end()
    )"));
    b.Room("rm_body", {{0, 0, body}});
    g.expected = {"buffer 0"};
    return g;
}

// The start of a framed server for 100 clients at once that sends its KW_CLIENTS clients (in
// `want`) packets of KW_PACKET bytes (`size`) of 7 from the buffer `big`.
std::string PacketServerStart() {
    return OpenServer(100) + R"(
        want = )" + Setting("KW_CLIENTS") + R"(
        size = )" + Setting("KW_PACKET") + R"(
        big = buffer_create(size, 0, 1)
        buffer_fill(big, 0, 1, 7, size)
    )";
}

// A framed server whose KW_CLIENTS clients each get a packet of KW_PACKET bytes at every step
// (once all have connected) until every one has had a send refused; then the game writes what
// its sends answered together to "sent1.txt". Told by "next.txt", it destroys their sockets, and
// the next KW_CLIENTS clients get the same, told in "sent2.txt". "end.txt" ends it.
SampleGame StalledClientsGame() {
    SampleGame g("stalled clients");
    GameBuilder& b = g.game;
    const int32_t host = b.Object("obj_host");
    b.Event(host, 0, 0, Ksc(PacketServerStart() + R"(
        clients = ds_list_create()
        refused = ds_map_create()
        accepted = 0
        wave = 1
        sending = true
    )"));
    b.Event(host, 7, 68, Ksc(R"(
        if ds_map_find_value(async_load, "type") == 1 ds_list_add(clients, ds_map_find_value(async_load, "socket"))
    )"));
    b.Event(host, 3, 0, Ksc(R"(
        if sending && ds_list_size(clients) == want {
            for (var k = 0; k < want; k += 1) {
                var s = ds_list_find_value(clients, k)
                var r = network_send_packet(s, big, size)
                if r < 0 ds_map_replace(refused, s, 1)
                else accepted += r
            }
            if ds_map_size(refused) == want {
                sending = false
                var f = file_text_open_write("sent" + string(wave) + ".txt")
                file_text_write_string(f, string(accepted))
                file_text_close(f)
            }
        }
        if !sending && wave == 1 && file_exists("next.txt") {
            for (var k = 0; k < want; k += 1) network_destroy(ds_list_find_value(clients, k))
            ds_list_clear(clients)
            ds_map_clear(refused)
            accepted = 0
            wave = 2
            sending = true
    )" + WriteFile("destroyed.txt", "\"yes\"") + R"(
        }
        if file_exists("end.txt") game_end()
    )"));
    b.Room("rm_host", {{0, 0, host}});
    return g;
}

// A framed server that sends each client a packet of KW_PACKET bytes as it connects and destroys
// its socket right after; once KW_CLIENTS have come it writes "destroyed.txt". "end.txt" ends it.
SampleGame SendAndDestroyGame() {
    SampleGame g("send and destroy");
    GameBuilder& b = g.game;
    const int32_t host = b.Object("obj_host");
    b.Event(host, 0, 0, Ksc(PacketServerStart() + R"(
        destroyed = 0
    )"));
    b.Event(host, 7, 68, Ksc(R"(
        if ds_map_find_value(async_load, "type") == 1 {
            var s = ds_map_find_value(async_load, "socket")
            network_send_packet(s, big, size)
            network_destroy(s)
            destroyed += 1
            if destroyed == want {
    )" + WriteFile("destroyed.txt", "\"yes\"") + R"(
            }
        }
    )"));
    b.Event(host, 3, 0, Ksc(R"(
        if file_exists("end.txt") game_end()
    )"));
    b.Room("rm_host", {{0, 0, host}});
    return g;
}

// A framed server that fills what it may hold of its sends with packets to its first KW_CLIENTS
// clients, taking them in turn: packets of KW_PACKET bytes until every one is refused, then
// packets of 8,192 bytes the same way, all in one step; then it writes "full.txt". The client
// that connects next gets a packet of 8,192 bytes, its number first, at every step. "end.txt"
// makes it tell how many of those sends were refused, and end. It runs at 240 frames a second.
SampleGame StalledAndReadingGame() {
    SampleGame g("stalled and reading");
    GameBuilder& b = g.game;
    const int32_t host = b.Object("obj_host");
    b.Event(host, 0, 0, Ksc(PacketServerStart() + R"(
        clients = ds_list_create()
        full = false
        reader = -1
        numbered = buffer_create(8192, 0, 1)
        buffer_fill(numbered, 0, 1, 7, 8192)
        sent = 0
        reader_refused = 0
        room_speed = 240
    )"));
    b.Event(host, 7, 68, Ksc(R"(
        if ds_map_find_value(async_load, "type") == 1 {
            var s = ds_map_find_value(async_load, "socket")
            if ds_list_size(clients) < want ds_list_add(clients, s) else reader = s
        }
    )"));
    b.Event(host, 3, 0, Ksc(R"(
        if ds_list_size(clients) == want && !full {
            var rounds = 0
            var taken = true
            while taken && rounds < 1000 {
                taken = false
                for (var k = 0; k < want; k += 1)
                    if network_send_packet(ds_list_find_value(clients, k), big, size) >= 0 taken = true
                rounds += 1
            }
            taken = true
            while taken && rounds < 100000 {
                taken = false
                for (var k = 0; k < want; k += 1)
                    if network_send_packet(ds_list_find_value(clients, k), numbered, 8192) >= 0 taken = true
                rounds += 1
            }
            full = true
    )" + WriteFile("full.txt", "\"yes\"") + R"(
        }
        if reader >= 0 {
            buffer_poke(numbered, 0, 5, sent)
            if network_send_packet(reader, numbered, 8192) < 0 reader_refused += 1 else sent += 1
        }
        if file_exists("end.txt") {
            show_debug_message("@ sends to the reading client refused " + string(reader_refused))
            game_end()
        }
    )"));
    b.Room("rm_host", {{0, 0, host}});
    return g;
}

// A framed server that tells each connect and disconnect event with its count; "end.txt" makes it
// tell both counts and end. It runs at 240 frames a second.
SampleGame ConnectLogGame() {
    SampleGame g("connect log");
    GameBuilder& b = g.game;
    const int32_t host = b.Object("obj_host");
    b.Event(host, 0, 0, Ksc(OpenServer(1014) + R"(
        room_speed = 240
        connects = 0
        disconnects = 0
    )"));
    b.Event(host, 7, 68, Ksc(R"(
        var t = ds_map_find_value(async_load, "type")
        if t == 1 {
            connects += 1
            show_debug_message("@ connect " + string(connects))
        }
        if t == 2 {
            disconnects += 1
            show_debug_message("@ disconnect " + string(disconnects))
        }
    )"));
    b.Event(host, 3, 0, Ksc(R"(
        if file_exists("end.txt") {
            show_debug_message("@ connects " + string(connects) + " disconnects " + string(disconnects))
            game_end()
        }
    )"));
    b.Room("rm_host", {{0, 0, host}});
    return g;
}

std::string PeerCode(const char* script) { return std::string(net_test::kPeerPrelude) + kTake + script; }

void Idle() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// The descriptors a process has open: their numbers, and how many are sockets.
struct Descriptors {
    std::set<int> numbers;
    int sockets = 0;
    // How many are numbered below the limit.
    int Below(int limit) const { return static_cast<int>(std::distance(numbers.begin(), numbers.lower_bound(limit))); }
};
Descriptors OpenDescriptors(pid_t pid) {
    Descriptors d;
    std::error_code error;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    for (auto entry = std::filesystem::directory_iterator(folder, error);
         entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        d.numbers.insert(std::stoi(entry->path().filename().string()));
        if (std::filesystem::read_symlink(entry->path(), error).string().rfind("socket:", 0) == 0) ++d.sockets;
    }
    return d;
}

// A game played in a folder of its own: started, waited for, and read.
class GameRun {
public:
    // Starts the game with its own environment and arguments.
    GameRun(SampleGame& game, const std::vector<std::string>& environment,
            const std::vector<std::string>& arguments = {}) {
        std::string error;
        EXPECT_TRUE(folder_.Write(game, "game.win", &error)) << error;
        pid_ = folder_.Start("game.win", false, environment, arguments);
    }

    // The text of the file of that name once the game has written it ("" when it ended first).
    std::string WaitForFile(const std::string& name) { return folder_.WaitForFile(name, pid_); }
    const std::string& Folder() const { return folder_.Path(); }
    pid_t Pid() const { return pid_; }
    std::string Log() const { return ReadFile(folder_.Path() + "/game.win.log"); }

    // The step count the game last wrote to "steps.txt" (0 before its first).
    long Steps() const {
        std::error_code error;
        for (auto entry = std::filesystem::recursive_directory_iterator(folder_.Path(), error);
             entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            if (entry->path().filename() != "steps.txt") continue;
            const std::string text = ReadFile(entry->path().string());
            return text.empty() ? 0 : std::stol(text);
        }
        return 0;
    }

    // Waits for the game to end by itself and checks its lines and the texts its log must hold
    // or must not.
    void Check(const SampleGame& game) {
        const Played played = folder_.Finish(pid_, "game.win");
        EXPECT_EQ(played.exitCode, 0) << played.log << played.stdoutText;
        EXPECT_EQ(GameLines(played.log), game.expected) << played.log;
        for (const std::string& text : game.logged) EXPECT_NE(played.log.find(text), std::string::npos) << text;
        for (const std::string& text : game.notLogged)
            EXPECT_EQ(played.log.find(text), std::string::npos) << played.log;
    }

private:
    GameFolder folder_;
    pid_t pid_ = -1;
};

// A connect that waits gives up after the connect time-out and says so; one that does not wait
// answers at once and lets the game step on until the listener closes and its result comes.
TEST(NetworkPeers, AConnectToAListenerThatDoesNotAnswerHoldsNoFrame) {
    struct Case {
        bool framed;
        bool waits;
    };
    for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
        SCOPED_TRACE(std::string(c.framed ? "framed" : "raw") + (c.waits ? " connect that waits" : " connect"));
        net_test::PythonPeer listener(PeerCode(kListener), net_test::PeerArgs({"full"}));
        const std::string port = listener.ReadLine(Idle);
        SampleGame game = ConnectGame(c.framed, c.waits, c.waits ? 500 : 600000, false);
        GameRun run(game, {"KW_GAME_PORT=" + port});
        if (c.waits) {
            game.expected = {"connect answers -1", "stepping on"};
            game.logged = {"Socket timeout connecting\n"};
        } else {
            // The game steps while its connect is under way; closed, the listener refuses it.
            EXPECT_EQ(run.WaitForFile("connecting.txt"), "yes");
            listener.Say("close");
            EXPECT_EQ(listener.ReadLine(Idle), "closed");
            game.expected = {"connect answers 0", "connect result 0"};
            game.notLogged = {"Socket timeout connecting"};
        }
        run.Check(game);
    }
}

// The big packet does not hold the game while the server reads nothing: it steps on, and once
// the server reads, both packets reach it whole and in order, also when the game destroyed its
// socket right after sending. A blocking connection waits for room no longer than its send
// time-out at each send.
TEST(NetworkPeers, ABigPacketToAServerThatIsNotReadingArrivesWholeLaterWhileTheGameStepsOn) {
    struct Case {
        bool waits;
        bool closes;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.waits ? "blocking connection" : "non-blocking connection") +
                     (c.closes ? ", closed after sending" : ""));
        net_test::PythonPeer server(PeerCode(kStalledServer), net_test::PeerArgs({c.closes ? "ends" : "answers"}));
        const std::string port = server.ReadLine(Idle);
        SampleGame game = SenderGame(c.waits, c.closes);
        GameRun run(game, {"KW_GAME_PORT=" + port});
        EXPECT_EQ(server.ReadLine(Idle), "greeted True");
        EXPECT_EQ(run.WaitForFile("sent.txt"), "yes");
        server.Say("read");
        EXPECT_EQ(server.ReadLine(Idle), "big True 10485760 True");
        EXPECT_EQ(server.ReadLine(Idle), "then True after");
        if (c.closes) {
            EXPECT_EQ(server.ReadLine(Idle), "then the connection ends True");
            std::ofstream(run.Folder() + "/end.txt") << "end";
        }
        run.Check(game);
    }
}

// The same with the game's own server at the other end: the server reads as the client sends.
TEST(NetworkPeers, ABigPacketToAServerOfTheSameGameArrivesWhole) {
    SampleGame game = OwnServerGame();
    GameRun run(game, {"KW_GAME_PORT=" + std::to_string(net_test::FreePort(SOCK_STREAM))});
    run.Check(game);
}

// Frames that came in one segment with the one whose event destroyed the server still reach the
// game, though the client sends nothing more.
TEST(NetworkPeers, FramesHeldWhenTheServerIsDestroyedInAnEventStillArrive) {
    struct Case {
        const char* mode;
        bool lobby;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"five", false,
         {"connect", "data one from the client 1", "server destroyed", "data two from the client 1",
          "data three from the client 1", "data four from the client 1", "data five from the client 1"}},
        {"lobby", true,
         {"connect", "server destroyed", "data a from the client 1", "data b from the client 1",
          "data c from the client 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SampleGame game = HeldFramesGame(c.lobby, static_cast<int>(c.expected.size()) - 2);
        game.expected = c.expected;
        GameRun run(game, {"KW_GAME_PORT=" + std::to_string(net_test::FreePort(SOCK_STREAM))});
        const std::string port = run.WaitForFile("port.txt");
        ASSERT_FALSE(port.empty());
        net_test::PythonPeer client(PeerCode(kQuietClient), net_test::PeerArgs({port, c.mode}));
        EXPECT_EQ(client.ReadLine(Idle), "sent");
        run.Check(game);
    }
}

// With a negative connect time-out, a connect that does not wait ends at once when the greeting
// has not come, or the connection has not been made, by the next frame.
TEST(NetworkPeers, ANegativeConnectTimeOutEndsAConnectThatDoesNotWaitAtOnce) {
    struct Case {
        const char* listener;
        std::vector<std::string> logged;
    };
    for (const Case& c : {Case{"silent", {"handshake wait1 time_expired"}}, Case{"full", {}}}) {
        SCOPED_TRACE(c.listener);
        net_test::PythonPeer listener(PeerCode(kListener), net_test::PeerArgs({c.listener}));
        const std::string port = listener.ReadLine(Idle);
        SampleGame game = ConnectGame(true, false, -1, true);
        game.expected = {"connect answers 0", "connect result 0"};
        game.logged = c.logged;
        GameRun run(game, {"KW_GAME_PORT=" + port});
        run.Check(game);
    }
}

// A debugger that stops reading holds no frame: its replies wait and, once it reads again, each
// comes whole and in order, and the link goes on answering. One that lets more than the bound
// of replies wait is cut off, with a log line, and the game plays on.
TEST(NetworkPeers, ADebuggerThatStopsReadingHoldsNoFrameAndGetsNoCutReply) {
    struct Case {
        const char* mode;
        const char* batches;
        const char* pages;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        // 400 replies of about 105 KB: 42 MB waiting.
        {"reads", "400", "100", {"replies 400 whole and in order True", "then answers the status True"}},
        // 80 replies of about 1 MB: more than the 64 MB a link may hold waiting.
        {"closed", "80", "1000", {"link closed after fewer than 80 replies True all whole and in order True"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string port = std::to_string(net_test::FreePort(SOCK_STREAM));
        SampleGame game = DebuggedGame();
        GameRun run(game, {}, {"-debugger", port});
        net_test::PythonPeer debugger(
            std::string(net_test::kPeerPrelude) + kTake + net_test::kDebuggerHelpers + kStalledDebugger,
            net_test::PeerArgs({port, c.batches, c.pages, c.mode}));
        EXPECT_EQ(debugger.ReadLine(Idle), "sent");
        const bool closes = std::string(c.mode) == "closed";
        if (closes) {
            EXPECT_TRUE(kwtest::WaitFor(
                [&] { return run.Log().find("is not reading its replies: closing the link") != std::string::npos; }));
            game.logged = {"Debugger disconnected\n"};
        } else {
            game.notLogged = {"is not reading its replies"};
        }
        // The game steps on while the replies wait.
        const long before = run.Steps();
        EXPECT_TRUE(kwtest::WaitFor([&] { return run.Steps() >= before + 10; }));
        debugger.Say("read");
        for (const std::string& line : c.said) EXPECT_EQ(debugger.ReadLine(Idle), line);
        std::ofstream(run.Folder() + "/end.txt") << "end";
        run.Check(game);
    }
}

// What the peer tells of the system's share of the game's sends: "held <bytes> open <n> first
// wave open <n>".
struct Held {
    double bytes = -1;
    int open = -1, firstWaveOpen = -1;
};
Held ReadHeld(const std::string& line) {
    Held h;
    std::sscanf(line.c_str(), "held %lf open %d first wave open %d", &h.bytes, &h.open, &h.firstWaveOpen);
    return h;
}

// A game of PacketServerStart played with that many clients and that packet size, and its
// clients: the peer script after kSmallWindowClients, given the port, the client count and the
// packet size.
class PacketServerPlay {
public:
    PacketServerPlay(SampleGame& game, const char* peer, int clients, int packet)
        : run_(game, {"KW_GAME_PORT=" + std::to_string(net_test::FreePort(SOCK_STREAM)),
                      "KW_CLIENTS=" + std::to_string(clients), "KW_PACKET=" + std::to_string(packet)}),
          clients_(PeerCode(kSmallWindowClients) + peer,
                   net_test::PeerArgs({run_.WaitForFile("port.txt"), std::to_string(clients), std::to_string(packet)})) {}
    GameRun& Run() { return run_; }
    net_test::PythonPeer& Clients() { return clients_; }

private:
    GameRun run_;
    net_test::PythonPeer clients_;
};

// However many clients stop reading, what the game holds of its sends (what the sends took less
// what the system holds of it) stays within 256 MB: a send past that is refused. Sockets the game
// destroys count while they still send, and are shut, the longest closing first, to make room
// for the sends of the sockets it keeps.
TEST(NetworkPeers, ClientsThatNeverReadMakeTheGameHoldNoMoreThanItsBound) {
    constexpr double kBound = 256.0 * 1024 * 1024;
    SampleGame game = StalledClientsGame();
    PacketServerPlay play(game, kStalledClients, 8, 8388608);
    ASSERT_EQ(play.Clients().ReadLine(Idle), "connected");
    const double first = std::stod(play.Run().WaitForFile("sent1.txt"));
    play.Clients().Say("measure");
    const Held once = ReadHeld(play.Clients().ReadLine(Idle));
    EXPECT_EQ(once.open, 8);
    EXPECT_LE(first - once.bytes, kBound);
    // The sends filled the game's share to near the bound: the measure is not an empty one.
    EXPECT_GT(first - once.bytes, kBound / 2);

    std::ofstream(play.Run().Folder() + "/next.txt") << "next";
    EXPECT_EQ(play.Run().WaitForFile("destroyed.txt"), "yes");
    play.Clients().Say("next");
    ASSERT_EQ(play.Clients().ReadLine(Idle), "connected");
    const double second = std::stod(play.Run().WaitForFile("sent2.txt"));
    play.Clients().Say("measure");
    const Held twice = ReadHeld(play.Clients().ReadLine(Idle));
    EXPECT_EQ(twice.open, 8);
    EXPECT_EQ(twice.firstWaveOpen, 0);
    EXPECT_LE(second - twice.bytes, kBound);
    EXPECT_GT(second - twice.bytes, kBound / 2);

    std::ofstream(play.Run().Folder() + "/end.txt") << "end";
    game.logged = {"bytes unsent: the game's sockets hold too many bytes waiting to be sent\n",
                   "refused: the game's sockets hold "};
    play.Run().Check(game);
}

// At most 64 destroyed sockets go on sending what waited: the 65th shuts the one destroyed
// first, whose client gets its packet cut; the others arrive whole once the clients read.
TEST(NetworkPeers, AtMostSixtyFourDestroyedSocketsGoOnSending) {
    SampleGame game = SendAndDestroyGame();
    PacketServerPlay play(game, kReadLater, 70, 524288);
    ASSERT_EQ(play.Clients().ReadLine(Idle), "connected");
    EXPECT_EQ(play.Run().WaitForFile("destroyed.txt"), "yes");
    play.Clients().Say("read");
    EXPECT_EQ(play.Clients().ReadLine(Idle), "whole 64 cut 6");
    std::ofstream(play.Run().Folder() + "/end.txt") << "end";
    game.logged = {"bytes unsent: too many destroyed connections are still finishing their sends\n"};
    play.Run().Check(game);
}

// Clients connecting all at the same moment wait for the frames that accept them, one a frame:
// every one is greeted and acknowledged, and the game hears of each.
TEST(NetworkPeers, ABurstOfClientsConnectingAtOnceIsAllGreeted) {
    constexpr int kClients = 300;
    SampleGame game = ConnectLogGame();
    GameRun run(game, {"KW_GAME_PORT=" + std::to_string(net_test::FreePort(SOCK_STREAM))});
    const std::string port = run.WaitForFile("port.txt");
    ASSERT_FALSE(port.empty());
    net_test::PythonPeer clients(PeerCode(kClientBurst) + kBurstClients, net_test::PeerArgs({port, std::to_string(kClients)}));
    EXPECT_EQ(clients.ReadLine(Idle), "greeted 300 acknowledged 300");
    std::ofstream(run.Folder() + "/end.txt") << "end";
    for (int k = 1; k <= kClients; ++k) game.expected.push_back("connect " + std::to_string(k));
    game.expected.push_back("connects 300 disconnects 0");
    run.Check(game);
}

// Clients that never read fill what the game may hold of its sends, and their sends are refused,
// the refusals naming each of them; a client that reads goes on getting every packet the game
// sends it, since the system takes them at once.
TEST(NetworkPeers, ClientsThatNeverReadDoNotStopTheSendsToAClientThatReads) {
    SampleGame game = StalledAndReadingGame();
    PacketServerPlay play(game, kStalledAndReading, 8, 1048576);
    const std::string ports = play.Clients().ReadLine(Idle);
    ASSERT_EQ(ports.rfind("ports ", 0), 0u) << ports;
    EXPECT_EQ(play.Run().WaitForFile("full.txt"), "yes");
    play.Clients().Say("read");
    EXPECT_EQ(play.Clients().ReadLine(Idle), "read 300 in order True");
    std::ofstream(play.Run().Folder() + "/end.txt") << "end";
    game.expected = {"sends to the reading client refused 0"};
    play.Run().Check(game);
    // Each client that never read is named by its own port.
    const std::string log = play.Run().Log();
    std::istringstream named(ports.substr(6));
    int clients = 0;
    for (std::string port; named >> port; ++clients) {
        const std::string line = "Send to 127.0.0.1:" + port + " refused: the game's sockets hold ";
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(clients, 8);
}

// A run whose descriptors have run out: the accept of a client fails (reported), and the lines
// logged meanwhile, its own included, reach the log once a descriptor is free again, in order.
TEST(NetworkPeers, ARunOutOfDescriptorsLosesNoLogLine) {
    SampleGame game = ConnectLogGame();
    GameRun run(game, {"KW_GAME_PORT=" + std::to_string(net_test::FreePort(SOCK_STREAM))});
    const std::string port = run.WaitForFile("port.txt");
    ASSERT_FALSE(port.empty());
    // A limit that leaves room for 8 descriptors more than the game has now (a new descriptor
    // takes the lowest free number, and must be below the limit).
    const Descriptors before = OpenDescriptors(run.Pid());
    int limit = 0;
    while (limit - before.Below(limit) < 8) ++limit;
    const rlimit lowered{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    ASSERT_EQ(::prlimit(run.Pid(), RLIMIT_NOFILE, &lowered, nullptr), 0);
    net_test::PythonPeer clients(PeerCode(kClientBurst) + kClientsUntilTold, net_test::PeerArgs({port, "20"}));
    // Every number below the limit is taken, by sockets of clients.
    const int others = static_cast<int>(before.numbers.size()) - before.sockets;
    Descriptors full;
    ASSERT_TRUE(kwtest::WaitFor(
        [&] {
            full = OpenDescriptors(run.Pid());
            return full.Below(limit) == limit && static_cast<int>(full.numbers.size()) - full.sockets == others;
        },
        {}, std::chrono::minutes(1)))
        << "limit " << limit << ", open " << full.numbers.size() << " of which sockets " << full.sockets << "; before "
        << before.numbers.size() << " of which sockets " << before.sockets;
    const int accepted = full.sockets - before.sockets;
    EXPECT_GE(accepted, 1);
    for (int k = 1; k <= accepted; ++k) EXPECT_EQ(clients.ReadLine(Idle), "acked " + std::to_string(k));
    clients.Say("close");
    EXPECT_EQ(clients.ReadLine(Idle), "closed " + std::to_string(accepted));
    // Every client has gone, those that waited to be accepted too.
    EXPECT_TRUE(kwtest::WaitFor([&] { return OpenDescriptors(run.Pid()).sockets == before.sockets; }));
    std::ofstream(run.Folder() + "/end.txt") << "end";
    for (int k = 1; k <= accepted; ++k) game.expected.push_back("connect " + std::to_string(k));
    for (int k = 1; k <= accepted; ++k) game.expected.push_back("disconnect " + std::to_string(k));
    game.expected.push_back("connects " + std::to_string(accepted) + " disconnects " + std::to_string(accepted));
    game.logged = {"Error (WSAEMFILE): too many open files\n"};
    game.notLogged = {"log lines were lost"};
    run.Check(game);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace games
