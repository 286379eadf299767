// A Python debugger client against the running link over loopback: logging in, the status and
// its flags, unknown commands and batches, pausing and resuming, the readouts, a restart, and
// bytecode held at a breakpoint, stepped over and out of, watched and left by a disconnection.
#include "DebuggerFixture.h"
#include "core/Code.h"
#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "net/debugger/DebugOutput.h"
#include "net/debugger/DebugReferences.h"
#include "script/Bytecode.h"
#include "script/CodeReference.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"

namespace net_test {
namespace {
namespace KW_LOCAL {

class DebuggerSession : public DebuggerTest {
protected:
    // Starts the client script with the port and the arguments given.
    void Start(const char* script, const std::vector<std::string>& arguments = {}, bool loggedIn = true) {
        std::vector<std::string> args = PeerArgs({std::to_string(port_)});
        args.insert(args.end(), arguments.begin(), arguments.end());
        peer_ = std::make_unique<PythonPeer>(
            std::string(kPeerPrelude) + (loggedIn ? kDebuggerClient : std::string(kDebuggerHelpers)) + script, args);
    }
    // The client's next line, the link served meanwhile.
    std::string Line() {
        return peer_->ReadLine([] { Debugger_Tick(); });
    }
    void Go() { peer_->Say("go"); }

    int32_t port_ = 0;
    std::unique_ptr<PythonPeer> peer_;
};

// The server takes one debugger at a time: the bad one goes first.
const char* kLogins = R"PY(
bad = connect(struct.pack("<4I", 1, 2, 16, 0))
try:
    data = bad.recv(100)
except OSError:
    data = b""
say("bad login answered", len(data))
s = connect()
say("ack", len(recv_exact(s, 12)))
send(15)
say("still served", reply().command)
)PY";

TEST_F(DebuggerSession, AGoodLoginConnectsAndStopsThePingABadOneIsDropped) {
    port_ = Open(false, FreePort(SOCK_DGRAM));
    const int32_t pingSlot = g_DebuggerState.pingSocket;
    ASSERT_GE(pingSlot, 0);
    Start(kLogins, {}, false);
    EXPECT_EQ(Line(), "bad login answered 0");
    EXPECT_EQ(Line(), "ack 12");
    EXPECT_EQ(Line(), "still served 15");
    EXPECT_NE(Logged().find("DebuggerDestroyIPSocket " + std::to_string(pingSlot) + "\nDebugger connected\n"),
              std::string::npos)
        << Logged();
    EXPECT_EQ(Count(Logged(), "ERROR: login failed\n"), 1u);
    EXPECT_EQ(Count(Logged(), "Debugger connected\n"), 1u);
    EXPECT_FALSE(g_DebuggerState.pinging);
}

// ARGS: port, an array reference, a buffer of 3000 bytes, an empty buffer.
const char* kRequests = R"PY(
def status(tag, flags):
    send(1, struct.pack("<Ii", tag, flags))
    r = reply()
    head = (hex(r.magic), r.size == 12 + len(r.body), r.command, r.u32(), r.u32())
    rate, memory, zero, log = r.s32(), r.u32(), r.u64(), r.text()
    return r, head, memory, zero, log
r, head, memory, zero, log = status(7, 2)
say("status", *head, memory > 0, zero, "a line for the debugger" in log, r.s32(), r.left())
wait()
r, head, memory, zero, log = status(8, 0)
say("status", *head)
wait()
send(5)
send(15)
r = reply()
say("after 5", r.command, hex(r.u32()), r.left())
send(19, struct.pack("<3i", 2, 2, 15))
r = reply()
say("batch", r.command, r.u32(), r.u32(), r.u32(), r.left())
send(3)
send(15)
reply()
say("paused")
wait()
send(4)
send(15)
reply()
say("resumed")
wait()
send(7, struct.pack("<2I", 1, 4242))
r = reply()
say("instances", r.u32(), r.u32(), r.u32(), r.left())
array = int(ARGS[1])
send(12, struct.pack("<IQi", 1, array, -1))
r = reply()
say("array", r.u32(), r.u64() == array, r.u32(), r.u32(), r.u32(), r.left())
send(16, struct.pack("<IiIiI", 2, int(ARGS[2]), 7, int(ARGS[3]), 0))
r = reply()
n = r.u32()
big = [r.u32() for _ in range(7)]
r.at += big[6]
empty = [r.u32() for _ in range(7)]
say("buffers", n, *big, "|", *empty, r.left())
send(14)
send(15)
reply()
say("restart asked")
wait()
)PY";

TEST_F(DebuggerSession, AClientReadsTheGameAndDrivesItsPauseAndRestart) {
    port_ = Open();
    DynValue holder = DynValue_Undefined();
    for (int32_t row = 0; row < 11; ++row) *DynValue_ArrayElementForWrite(&holder, ArrayIndex(row, 0)) = DynValue_Real(row);
    const uint64_t array = DebugRef_OfArray(holder.arr);
    const int32_t big = Buffer_CreateByType(3000, BUFFER_FIXED, 1);
    const int32_t empty = Buffer_CreateByType(0, BUFFER_GROW, 1);
    DebuggerLink_AppendOutput("a line for the debugger\n");
    Start(kRequests, {std::to_string(array), std::to_string(big), std::to_string(empty)});

    EXPECT_EQ(Line(), "status 0xbe11c0de True 1 0 7 True 0 True 0 0");
    EXPECT_FALSE(g_FrameTiming.frameWaitingEnabled);
    Go();
    EXPECT_EQ(Line(), "status 0xbe11c0de True 1 0 8");
    EXPECT_TRUE(g_FrameTiming.frameWaitingEnabled);
    Go();
    EXPECT_EQ(Line(), "after 5 15 0xffffffff 0");
    EXPECT_NE(Logged().find("ProcessDebugPacket called with unknown command 5\n"), std::string::npos);
    EXPECT_EQ(Line(), "batch 19 2 2 15 0");
    EXPECT_NE(Logged().find("Debug_ReadCommand: unknown command 2\nDebug_ReadCommand: unknown command 15\n"),
              std::string::npos);
    EXPECT_EQ(Line(), "paused");
    EXPECT_TRUE(g_DebuggerState.paused);
    EXPECT_TRUE(g_RunState.debuggerHold);
    Go();
    EXPECT_EQ(Line(), "resumed");
    EXPECT_FALSE(g_DebuggerState.paused);
    EXPECT_FALSE(g_RunState.debuggerHold);
    Go();
    EXPECT_EQ(Line(), "instances 1 4242 0 0");
    EXPECT_EQ(Line(), "array 1 True 11 0 0 0");
    EXPECT_EQ(Line(), "buffers 2 " + std::to_string(big) + " 3000 " + std::to_string(BUFFER_FIXED) + " 1 0 2048 952 | " +
                          std::to_string(empty) + " 0 " + std::to_string(BUFFER_GROW) + " 1 0 0 0 0");
    const int saved = RoomChangeCode;
    EXPECT_EQ(Line(), "restart asked");
    EXPECT_EQ(RoomChangeCode, -200);
    RoomChangeCode = saved;
    Go();
    Buffer_Delete(big);
    Buffer_Delete(empty);
    DynValue_Free(&holder);
}

// ARGS: port, a buffer and its size, whose byte i is i * 7 mod 251. Every page of it in one
// request, each checked where it stands; then one page, in the same reply buffer.
const char* kLargeReply = R"PY(
buffer, size = int(ARGS[1]), int(ARGS[2])
pages = (size + 1023) // 1024
def ask(first, count):
    send(16, struct.pack("<I", count) + b"".join(struct.pack("<iI", buffer, k) for k in range(first, first + count)))
    r = reply()
    whole = r.u32() == count
    for k in range(first, first + count):
        fields = tuple(r.u32() for _ in range(7))
        offset, length = 1024 * k, min(1024, size - 1024 * k)
        data = r.body[r.at:r.at + length]
        r.at += length
        whole = whole and fields == (buffer, size, 1, 1, 0, offset, length)
        whole = whole and data == bytes((offset + i) * 7 % 251 for i in range(length))
    say("pages", count, r.size, whole, r.left())
ask(0, pages)
ask(pages - 1, 1)
)PY";

// The first reply past the reply buffer's 128 KB, two megabytes (2,000 pages of a buffer), comes
// whole; so does a small one after it.
TEST_F(DebuggerSession, AReplyOfMegabytesComesWholeAndASmallOneAfterIt) {
    port_ = Open();
    const int32_t size = 2000 * 1024;
    const int32_t buffer = Buffer_CreateByType(size, BUFFER_GROW, 1);
    uint8_t* bytes = Buffer_Get(buffer)->GetData();
    for (int32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 % 251);
    Start(kLargeReply, {std::to_string(buffer), std::to_string(size)});
    // Header, count, then per page its index, size, type, alignment, position, offset, length
    // and bytes.
    const int32_t page = 7 * 4 + 1024;
    EXPECT_EQ(Line(), "pages 2000 " + std::to_string(12 + 4 + 2000 * page) + " True 0");
    EXPECT_EQ(Line(), "pages 1 " + std::to_string(12 + 4 + page) + " True 0");
    Buffer_Delete(buffer);
}

// Line 1: push.i 1, popz; line 2: the call of the callee script, popz; line 3: push.i 2, popz;
// line 4: push.l of local 1 (the run's result).
const char kMainSource[] = "one\ntwo\nthree\nfour\n";
const char kCalleeSource[] = "alpha\nbeta\n";

const uint32_t kPopzInt = Op(VM_OP_POPZ, VM_TYPE_INT);
const uint32_t kPushLocal = 0xC1050000u;

// Bytecode with its line table and source text under a code index.
struct SourceCode {
    std::vector<uint32_t> words;
    std::vector<uint32_t> lines;  // pairs {bytecode offset, source position}
    CCode code;
    SourceCode(int32_t index, std::vector<uint32_t> w, std::vector<uint32_t> l, const char* source, const char* name)
        : words(std::move(w)), lines(std::move(l)), code(index, false) {
        auto* block = new VMBuffer;
        block->m_pData = reinterpret_cast<const uint8_t*>(words.data());
        block->m_Length = static_cast<int32_t>(words.size() * 4);
        auto* table = new VMBuffer;
        table->m_pData = reinterpret_cast<const uint8_t*>(lines.data());
        table->m_Length = static_cast<int32_t>(lines.size() * 4);
        code.m_pBytecode = block;
        code.m_pDebugInfo = table;
        code.m_pSourceText = source;
        code.m_pName = name;
    }
};
SourceCode* g_Callee = nullptr;

// ARGS: port, main's code reference, the callee's code reference. Each stop is reported as the
// code (main or callee), the offset, self's id and the locals sent by the interpreter state.
const char* kStepping = R"PY(
main, callee = int(ARGS[1]), int(ARGS[2])
names = {main: "main", callee: "callee"}
def breakpoint(position, on):
    send(9, struct.pack("<IQI", 1, position, on))
    send(15)
    reply()
def stopped():
    while True:
        send(1, struct.pack("<Ii", 1, 0))
        if reply().u32() == 1:
            break
        time.sleep(0.005)
    send(11, struct.pack("<i", 16))
    r = reply()
    paused, memory, zero, code, offset, me, other = r.u32(), r.u32(), r.u64(), r.u64(), r.u32(), r.u32(), r.u32()
    locals = [(r.s32(), r.value()) for _ in range(r.u32())]
    return "%s@%d self %d locals %s" % (names.get(code, code), offset, me, locals)
def watch(tag, code, pushes=(), strings=()):
    b = struct.pack("<I", tag) + text("w") + struct.pack("<I", 4 * len(code)) + struct.pack("<%dI" % len(code), *code)
    b += struct.pack("<2I", 0, 0) + struct.pack("<I", len(strings)) + b"".join(text(t) for t in strings)
    return b + struct.pack("<I", len(pushes)) + b"".join(struct.pack("<I", p) for p in pushes)
breakpoint(callee, 1)
say("set")
wait()
say("stop", stopped())
send(6, struct.pack("<I", 1))
say("over", stopped())
send(6, struct.pack("<I", 2))
say("out", stopped())
send(10, struct.pack("<I", 3) + watch(1, [0xC1050000, 100001]) + watch(2, [0xC1050000, 100003])
     + watch(3, [0, 0, 0x07560000], [4], ["text"]))
r = reply()
say("watches", *[(r.u32(), r.value()) for _ in range(r.u32())])
breakpoint(callee, 0)
breakpoint(main + 8, 1)
send(4)
say("resumed")
wait()
say("stop", stopped())
send(6, struct.pack("<I", 1))
say("over", stopped())
send(4)
say("resumed")
wait()
say("stop", stopped())
s.close()
say("closed")
)PY";

TEST_F(DebuggerSession, BytecodeStopsAtABreakpointStepsOverAndOutAndRunsOnWhenTheDebuggerLeaves) {
    port_ = Open();
    SourceCode main(900,
                    {Op(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1), kPopzInt, Op(VM_OP_CALL, VM_TYPE_INT, 0, 0),
                     static_cast<uint32_t>(FUNCTION_ID_SCRIPT_BASE), Op(VM_OP_POPZ, VM_TYPE_VARIABLE),
                     Op(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 2), kPopzInt, kPushLocal, 100001},
                    {0, 0, 8, 4, 20, 8, 28, 14}, kMainSource, "main");
    SourceCode callee(901,
                      {Op(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 5), kPopzInt, Op(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 6),
                       kPopzInt},
                      {0, 0, 8, 6}, kCalleeSource, "callee");
    g_Callee = &callee;
    g_JSScriptTableHooks.record = [](int32_t index) -> void* { return index == 0 ? g_Callee : nullptr; };
    g_JSScriptTableHooks.code = [](void* record) { return &static_cast<SourceCode*>(record)->code; };
    struct Restore {
        ~Restore() {
            g_JSScriptTableHooks = JSScriptTableHooks{};
            g_Callee = nullptr;
        }
    } restore;
    const std::vector<uint32_t> mainWords = main.words;
    CInstance* self = InstanceMap_Find(100001);
    ASSERT_NE(self, nullptr);
    ZUObjectBase* locals = ZUObjectBase_NewEmpty(4);
    locals->m_pSlots[1] = DynValue_Real(8);
    auto run = [&] {
        DynValue result = DynValue_Real(-1);
        VM_ExecScript(&main.code, self, self, &result, locals, 0, nullptr, 0, nullptr);
        return result.real;
    };
    Start(kStepping, {std::to_string(VM_CodeReference(&main.code)), std::to_string(VM_CodeReference(&callee.code))});
    EXPECT_EQ(Line(), "set");
    Go();
    // The run holds at each stop until the client lets it go on; then its lines are read.
    EXPECT_EQ(run(), 8.0);
    EXPECT_EQ(Line(), "stop callee@0 self 100001 locals []");
    EXPECT_EQ(Line(), "over callee@8 self 100001 locals []");
    EXPECT_EQ(Line(), "out main@16 self 100001 locals [(200001, 8.0)]");
    // Watches run with the stopped level's locals.
    EXPECT_EQ(Line(), "watches (1, 8.0) (2, 'Unable to evaluate') (3, 'text')");
    EXPECT_EQ(Line(), "resumed");
    Go();
    // Step over does not stop in the callee, a deeper call.
    EXPECT_EQ(run(), 8.0);
    EXPECT_EQ(Line(), "stop main@8 self 100001 locals [(200001, 8.0)]");
    EXPECT_EQ(Line(), "over main@20 self 100001 locals [(200001, 8.0)]");
    EXPECT_EQ(Line(), "resumed");
    Go();
    // Leaving while paused: the run goes on, the breakpoint is gone, frames are waited for.
    g_FrameTiming.frameWaitingEnabled = false;
    EXPECT_EQ(run(), 8.0);
    EXPECT_EQ(Line(), "stop main@8 self 100001 locals [(200001, 8.0)]");
    EXPECT_EQ(Line(), "closed");
    EXPECT_NE(Logged().find("Debugger disconnected\n"), std::string::npos);
    EXPECT_FALSE(Debugger_IsConnected());
    EXPECT_FALSE(g_DebuggerState.paused);
    EXPECT_TRUE(g_FrameTiming.frameWaitingEnabled);
    EXPECT_EQ(VM_BreakpointCount(), 0);
    EXPECT_EQ(main.words, mainWords);
    EXPECT_EQ(run(), 8.0);
    ZUObjectBase_Release(locals);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
