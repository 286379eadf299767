// A started game whose one instance receives the networking event, the network built-ins
// registered, and helpers for loopback peers: free ports, calls by name, the events as fields.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AsyncGameFixture.h"
#include "FreePort.h"
#include "PeerPrelude.h"
#include "PythonPeer.h"
#include "core/IBuffer.h"
#include "core/tests/support/WaitFor.h"
#include "game/CommandLine.h"
#include "interaction/tests/builtins/TestValue.h"
#include "net/Greeting.h"
#include "net/NetworkFunctions.h"
#include "net/ReliableUDP.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "net/SocketTable.h"
#include "storage/Buffer.h"

namespace net_test {

using interaction_test::Value;
using Fields = std::map<std::string, std::string>;

// One networking event: its map's fields, and for data the buffer's bytes.
struct NetEvent {
    Fields fields;
    std::string bytes;
    int32_t map = -1;
    std::string operator[](const std::string& key) const {
        auto found = fields.find(key);
        return found != fields.end() ? found->second : "<none>";
    }
};


// Bytes as Python's bytes.hex() writes them.
inline std::string HexBytes(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        char hex[3];
        // The cast keeps a negative char from being sign-extended: where char is signed, '\xde'
        // would print as ffffffde and be cut to "ff" by the three-byte array, instead of giving
        // "de".
        std::snprintf(hex, sizeof hex, "%02x", static_cast<uint8_t>(c));
        text += hex;
    }
    return text;
}

// Events arrive while the game steps: the handler set in SetUp turns each networking event into a
// NetEvent and appends it to net_, which StepUntilEvents counts and TakeNet empties.
class NetworkTest : public async_test::AsyncGameTest {
protected:
    void SetUp() override {
        AsyncGameTest::SetUp();
        InitNetworkingFunctions();
        g_NonBlockingConnect = false;
        g_ConnectTimeoutMs = 50000;
        StartWithEvents({ASYNC_EVENT_NETWORKING});
        onAsync_ = [this](int32_t kind) {
            if (kind != ASYNC_EVENT_NETWORKING) return;
            NetEvent e;
            e.map = g_AsyncLoadMap;
            std::istringstream pairs(async_test::MapText(g_AsyncLoadMap));
            for (std::string pair; pairs >> pair;) {
                const size_t eq = pair.find('=');
                std::string value = pair.substr(eq + 1);
                if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
                e.fields[pair.substr(0, eq)] = value;
            }
            if (e["type"] == "3") {
                IBuffer* buffer = Buffer_Get(std::stoi(e["buffer"]));
                // Copied during the event, so a test can compare the bytes after the step,
                // whatever has become of the buffer. The length is the event's size field.
                if (buffer != nullptr) e.bytes.assign(reinterpret_cast<char*>(buffer->GetData()), std::stoul(e["size"]));
            }
            // The callback runs before the event joins net_, so inside it net_ holds only the
            // earlier ones.
            if (onNetEvent_) onNetEvent_(e);
            net_.push_back(e);
        };
    }
    void TearDown() override {
        // Dropped first, because the callback may refer to locals of the test body, which are gone
        // by now.
        onNetEvent_ = nullptr;
        Network_Shutdown();
        g_NonBlockingConnect = false;
        g_ConnectTimeoutMs = 50000;
        g_NetworkClock = savedClock_;
        g_CommandLine.networkDebug = false;
        AsyncGameTest::TearDown();
    }

    static Value Call(const char* name, std::initializer_list<Value> arguments) {
        return interaction_test::CallBuiltin(name, arguments, nullptr, nullptr);
    }
    // A fixed buffer holding the bytes; its handle.
    static int32_t BufferOf(const std::string& bytes) {
        const int32_t handle = Buffer_CreateByType(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
        std::memcpy(Buffer_Get(handle)->GetData(), bytes.data(), bytes.size());
        return handle;
    }

    // Steps the game until the condition holds (the hang deadline is a guard, not a speed check).
    template <typename Condition>
    bool StepUntil(Condition condition) {
        return kwtest::WaitFor(condition, [this] {
            DoAStep();
            ::usleep(1000);
        });
    }
    // Counts what came since the last TakeNet. One step may bring several events, so net_ can end
    // up with more than count.
    bool StepUntilEvents(size_t count) {
        return StepUntil([&] { return net_.size() >= count; });
    }
    // For PythonPeer::ReadLine, which calls it between waits; it must not outlive the fixture.
    std::function<void()> Stepping() {
        return [this] { DoAStep(); };
    }
    std::vector<NetEvent> TakeNet() {
        std::vector<NetEvent> e = net_;
        net_.clear();
        events_.clear();
        return e;
    }
    std::string Logged() { return Log(); }

    std::vector<NetEvent> net_;
    std::function<void(const NetEvent&)> onNetEvent_;
    // Read at construction, before a derived SetUp puts its own clock in place, so TearDown can
    // restore it.
    uint64_t (*savedClock_)() = g_NetworkClock;
};

}  // namespace net_test
