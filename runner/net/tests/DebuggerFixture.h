// A started game with the remote debugger's link installed and opened on a free loopback port,
// and a Python debugger client: its packets, its replies read field by field.
#pragma once
#include "NetworkFixture.h"
#include "core/DebuggerLink.h"
#include "game/MainLoop.h"
#include "net/DebuggerServerHooks.h"
#include "net/debugger/DebuggerLink.h"
#include "script/Breakpoints.h"

namespace net_test {

class DebuggerTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        Debugger_InstallHooks();
        VM_ClearAllBreakpoints();
    }
    void TearDown() override {
        Debugger_Close();
        VM_ClearAllBreakpoints();
        g_DebuggerHooks = DebuggerLinkHooks{};
        g_DebuggerServerHooks = DebuggerServerHooks{};
        g_RunState.debuggerHold = false;
        NetworkTest::TearDown();
    }
    // Opens the link on a free port; the port.
    int32_t Open(bool wait = false, int32_t pingPort = 0) {
        const int32_t port = FreePort(SOCK_STREAM);
        const std::string listen = std::to_string(port);
        DebuggerOpenOptions options;
        options.listen = listen.c_str();
        options.wait = wait;
        if (pingPort != 0) {
            options.pingHost = "127.0.0.1";
            options.pingPort = pingPort;
        }
        EXPECT_TRUE(Debugger_Open(options));
        return port;
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

// A debugger client's helpers: connect() logs in to the port in ARGS[0]; send(command, fields)
// sends a request on the connection s, reply() reads the next reply into a reader of its fields.
inline const char* kDebuggerHelpers = R"PY(
def connect(words=None):
    c = socket.create_connection(("127.0.0.1", int(ARGS[0])))
    c.settimeout(60)
    login(c, words)
    return c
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
