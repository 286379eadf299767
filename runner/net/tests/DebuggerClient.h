// A Python debugger client: its requests, and its replies read field by field. Scripts start
// with kPeerPrelude; ARGS[0] is the port of the debugger server.
#pragma once
#include <string>

#include "PeerPrelude.h"

namespace net_test {

// A debugger client's helpers: connect() logs in to the port in ARGS[0] (connect_when_listening()
// once a game being started listens there); send(command, fields) sends a request on the
// connection s, reply() reads the next reply into a reader of its fields.
inline const char* kDebuggerHelpers = R"PY(
def connect(words=None):
    c = socket.create_connection(("127.0.0.1", int(ARGS[0])))
    c.settimeout(300)
    login(c, words)
    return c
def connect_when_listening(words=None):
    # A game being started listens a moment later: tried until it does (the outer time-out only
    # catches a game that never listens).
    give_up = time.monotonic() + 300
    while True:
        try:
            return connect(words)
        except OSError:
            if time.monotonic() > give_up:
                raise
            time.sleep(0.01)
def closed():
    # Waits for the next byte: true when the game closes the connection instead (it ended).
    try:
        return s.recv(1) == b""
    except OSError:
        return True
def send(command, fields=b""):
    s.sendall(struct.pack("<4I", 0xBE11C0DE, 44, 16 + len(fields), command) + fields)
class Reply:
    def __init__(self):
        self.magic, self.size, self.command = struct.unpack("<3I", recv_exact(s, 12))
        self.body = recv_exact(s, self.size - 12)
        self.at = 0
    def take(self, form):
        value = struct.unpack_from("<" + form, self.body, self.at)[0]
        self.at += struct.calcsize(form)
        return value
    def u32(self): return self.take("I")
    def s32(self): return self.take("i")
    def u64(self): return self.take("Q")
    def f64(self): return self.take("d")
    def text(self):
        n = self.u32()
        t = self.body[self.at:self.at + n - 1].decode()
        self.at += n
        return t
    def value(self):
        kind = self.u32() & 0x0FFFFFFF
        if kind in (0, 13): return self.f64()
        if kind == 1: return self.text()
        if kind in (2, 3, 6): return "ref%d" % self.u64()
        if kind == 7: return self.s32()
        if kind == 10: return self.u64()
        return None
    def left(self): return len(self.body) - self.at
def reply(): return Reply()
def say(*parts): print(" ".join(str(p) for p in parts))
def text(t):
    b = t.encode() + b"\0"
    return struct.pack("<I", len(b)) + b
)PY";

// The helpers and a client that has logged in.
inline const std::string kDebuggerClient = std::string(kDebuggerHelpers) + R"PY(
s = connect()
recv_exact(s, 12)
)PY";

}  // namespace net_test
