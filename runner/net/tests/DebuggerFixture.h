// A started game with the remote debugger's link installed and opened on a free loopback port.
#pragma once
#include "DebuggerClient.h"
#include "NetworkFixture.h"
#include "core/DebuggerLink.h"
#include "game/MainLoop.h"
#include "net/DebuggerServerHooks.h"
#include "net/debugger/DebuggerLink.h"
#include "script/Breakpoints.h"

namespace net_test {

// An instruction word: opcode, the two data types and the immediate.
inline uint32_t Op(uint8_t opcode, uint8_t first, uint8_t second = 0, uint16_t low = 0) {
    return static_cast<uint32_t>(opcode) << 24 | static_cast<uint32_t>(second & 0x0F) << 20 |
           static_cast<uint32_t>(first & 0x0F) << 16 | low;
}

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

}  // namespace net_test
