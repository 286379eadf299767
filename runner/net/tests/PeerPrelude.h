// What every Python peer of the networking tests starts with: exact reads, frames, the
// greeting as a client, and the greeting's words passed as its first arguments.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "net/Greeting.h"

namespace net_test {

inline std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", v);
    return text;
}

// Python helpers every peer script starts with: exact reads, frames, the greeting as a client.
inline const char* kPeerPrelude = R"PY(
import socket, struct, sys, zlib, time
REPLY0, REPLY1, ACK0, ACK1 = (int(w) for w in sys.argv[1:5])
ARGS = sys.argv[5:]
def recv_exact(s, n):
    b = b""
    while len(b) < n:
        c = s.recv(n - len(b))
        if not c:
            break
        b += c
    return b
def frame(p):
    return struct.pack("<3I", 0xDEADC0DE, 12, len(p)) + p
def login(s, reply=None):
    greeting = recv_exact(s, 18)
    s.sendall(reply if reply is not None else struct.pack("<4I", REPLY0, REPLY1, 16, 0))
    return greeting
def wait():
    sys.stdin.readline()
)PY";

// The greeting's words, then the test's own arguments, for a Python peer.
inline std::vector<std::string> PeerArgs(std::initializer_list<std::string> rest) {
    std::vector<std::string> args{Hex(GREETING_REPLY[0]), Hex(GREETING_REPLY[1]), Hex(GREETING_ACK[0]),
                                  Hex(GREETING_ACK[1])};
    args.insert(args.end(), rest);
    return args;
}

}  // namespace net_test
