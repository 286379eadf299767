// The debugger's requests served in process, their replies read back from the reply buffer:
// the status and its flags, short and malformed requests, batches, unknown commands, pages of
// arrays and buffers, breakpoints placed through code references, and watches patched and run
// in the stopped context.
#include "DebuggerFixture.h"
#include "core/Code.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/Profiler.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "net/debugger/DebugReadouts.h"
#include "net/debugger/DebugReferences.h"
#include "net/debugger/DebuggerProtocol.h"
#include "net/tests/debugger/ReplyReader.h"
#include "script/Bytecode.h"
#include "script/CodeReference.h"
#include "script/Interpreter.h"
#include "script/VMFrame.h"
#include "storage/DSContainers.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/Buffer.h"

namespace net_test {
namespace {
namespace KW_LOCAL {

using debugger_test::ReplyReader;

// Request fields as a debugger writes them.
struct Fields {
    std::string bytes;
    Fields& U32(uint32_t v) {
        bytes.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Fields& U64(uint64_t v) {
        bytes.append(reinterpret_cast<const char*>(&v), 8);
        return *this;
    }
    Fields& F64(double v) {
        bytes.append(reinterpret_cast<const char*>(&v), 8);
        return *this;
    }
    Fields& Text(const std::string& text) {
        U32(static_cast<uint32_t>(text.size() + 1));
        bytes += text;
        bytes.push_back('\0');
        return *this;
    }
    Fields& Code(const std::vector<uint32_t>& words) {
        U32(static_cast<uint32_t>(words.size() * 4));
        for (uint32_t w : words) U32(w);
        return *this;
    }
    Fields& Add(const Fields& more) {
        bytes += more.bytes;
        return *this;
    }
};

constexpr uint32_t kPushLocal = 0xC1050000u | VM_EXTRA_OPERAND_BIT;
// push of a variable of self (scope -1 in the word), no array index.
constexpr uint32_t kPushSelf = 0xC055FFFFu | VM_EXTRA_OPERAND_BIT;
constexpr uint32_t kSelfNoIndex = 1u << 31 | 1u << 29;

// Bytecode under a code index, so that a code reference names it.
struct IndexedCode {
    std::vector<uint32_t> words;
    CCode code;
    IndexedCode(int32_t index, std::vector<uint32_t> w) : words(std::move(w)), code(index, false) {
        auto* block = new VMBuffer;
        block->m_pData = reinterpret_cast<const uint8_t*>(words.data());
        block->m_Length = static_cast<int32_t>(words.size() * 4);
        code.m_pName = "gml_Script_watched";
        code.m_pBytecode = block;
    }
};

// A watch as the debugger compiles it: its code and the lists that patch it.
struct WatchFields {
    uint32_t tag;
    std::vector<uint32_t> code = {};
    std::vector<std::pair<std::string, uint32_t>> variables = {};  // name, offset
    std::vector<std::pair<std::string, uint32_t>> functions = {};
    std::vector<std::string> strings = {};
    std::vector<uint32_t> pushes = {};
    int32_t length = -1;  // the code length sent, when not the code's own

    Fields Write() const {
        Fields f;
        f.U32(tag).Text("expression");
        if (length >= 0) {
            f.U32(static_cast<uint32_t>(length));
            for (int32_t k = 0; k < length; ++k) f.bytes.push_back(0);
        } else {
            f.Code(code);
        }
        for (const auto* list : {&variables, &functions}) {
            f.U32(static_cast<uint32_t>(list->size()));
            for (const auto& [name, offset] : *list) f.Text(name).U32(1).U32(offset);
        }
        f.U32(static_cast<uint32_t>(strings.size()));
        for (const std::string& s : strings) f.Text(s);
        f.U32(static_cast<uint32_t>(pushes.size()));
        for (uint32_t p : pushes) f.U32(p);
        return f;
    }
};

class DebuggerRequests : public DebuggerTest {
protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        Open();
    }
    void TearDown() override {
        g_pVMCurrentFrame = nullptr;
        g_FrameTiming.frameWaitingEnabled = true;
        Profiler_SetRequested(false);
        DebuggerTest::TearDown();
    }
    // Serves one request in process; a reader of the reply's fields (the header checked), or of
    // nothing when the command sent no reply.
    ReplyReader Ask(int32_t command, const Fields& fields = {}) {
        Fields packet;
        packet.U32(DEBUGGER_MAGIC).U32(DEBUGGER_HEADER_WORD).U32(static_cast<uint32_t>(16 + fields.bytes.size()));
        packet.U32(static_cast<uint32_t>(command)).Add(fields);
        reply_.Seek(0, 0);
        ProcessDebugPacket(nullptr, &reply_, reinterpret_cast<const uint8_t*>(packet.bytes.data()),
                           static_cast<int32_t>(packet.bytes.size()));
        if (reply_.m_Position == 0) return ReplyReader(reply_);
        ReplyReader header(reply_);
        EXPECT_EQ(header.U32(), DEBUGGER_MAGIC);
        EXPECT_EQ(header.U32(), static_cast<uint32_t>(reply_.m_Position));
        EXPECT_EQ(header.U32(), static_cast<uint32_t>(command));
        return ReplyReader(reply_, 12);
    }
    // Evaluates the watches once (what a first request makes and keeps: tables, the reply's
    // room), then `times` more: each answers "Unable to evaluate" every time, and the memory
    // manager's total ends where the first left it.
    void ExpectFailingWithoutGrowth(const std::vector<WatchFields>& watches, int times) {
        Fields request;
        request.U32(static_cast<uint32_t>(watches.size()));
        for (const WatchFields& w : watches) request.Add(w.Write());
        const auto evaluate = [&] {
            ReplyReader r = Ask(10, request);
            ASSERT_EQ(r.U32(), watches.size());
            for (const WatchFields& w : watches) {
                EXPECT_EQ(r.U32(), w.tag);
                EXPECT_EQ(r.U32(), VALUE_STRING) << w.tag;
                EXPECT_EQ(r.Text(), "Unable to evaluate") << w.tag;
            }
        };
        evaluate();
        const int64_t before = MemoryManager_Total();
        for (int k = 0; k < times; ++k) evaluate();
        EXPECT_EQ(MemoryManager_Total(), before);
    }
    Buffer_Standard reply_{256, BUFFER_GROW, 1};
};

TEST_F(DebuggerRequests, StatusSendsTheAverageFrameRateAndAppliesItsFlags) {
    struct Case {
        float sum;
        int32_t frames;
        int32_t rate;
    } cases[] = {{0, 0, 0}, {90, 3, 30}, {59.9f, 1, 59}, {1000, 7, 142}};
    for (const Case& c : cases) {
        g_DebuggerState.frameRateSum = c.sum;
        g_DebuggerState.frameCount = c.frames;
        ReplyReader r = Ask(1, Fields().U32(77).U32(0));
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_EQ(r.U32(), 77u);
        EXPECT_EQ(r.S32(), c.rate) << c.sum << " / " << c.frames;
        r.U32();  // memory in use
        EXPECT_EQ(r.U64(), 0u);
        r.Text();
        EXPECT_EQ(r.S32(), 0);  // no profile collected
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(g_DebuggerState.frameCount, 0);
    }
    // Bit 1 turns frame waiting off, its absence on; a request without flags leaves it.
    struct Flags {
        Fields fields;
        bool waiting;
    } flags[] = {{Fields().U32(1).U32(2), false}, {Fields().U32(1), false}, {Fields().U32(1).U32(0), true},
                 {Fields().U32(1).U32(2), false}, {Fields().U32(1).U32(1), true}};
    for (const Flags& f : flags) {
        Ask(1, f.fields);
        EXPECT_EQ(g_FrameTiming.frameWaitingEnabled, f.waiting) << f.fields.bytes.size();
    }
    // The log text waiting goes with the reply, once.
    Debugger_AppendOutput("line for the debugger\n");
    ReplyReader r = Ask(1, Fields().U32(2).U32(0));
    for (int k = 0; k < 4; ++k) r.U32();
    r.U64();
    EXPECT_NE(r.Text().find("line for the debugger\n"), std::string::npos);
}

TEST_F(DebuggerRequests, ARequestShorterThanItsCountsAnswersCountZero) {
    struct Case {
        const char* what;
        int32_t command;
        Fields fields;
    } cases[] = {
        {"instances", 7, Fields().U32(2).U32(100001)},
        {"instances, count past 2^31", 7, Fields().U32(0xFFFFFFFFu).U32(100001)},
        {"objects", 8, Fields().U32(1).U32(1)},
        {"arrays", 12, Fields().U32(1).U64(1)},
        {"data structures", 13, Fields().U32(2).U32(0).U32(0).U32(0)},
        {"buffers", 16, Fields().U32(1).U32(0)},
        {"surfaces", 18, Fields().U32(3).U32(0).U32(0)},
        {"watches, code past the end", 10, Fields().U32(1).U32(1).Text("x").U32(400).U32(0).U32(0).U32(0).U32(0).U32(0)},
        {"watches, text past the end", 10, Fields().U32(1).U32(1).U32(4000).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0)},
        {"watches, a fix-up list past the end", 10,
         Fields().U32(1).U32(1).Text("x").Code({kPushLocal, 100000}).U32(9).U32(0).U32(0).U32(0).U32(0)},
        {"set an element", 17, Fields().U32(0).U32(0)},
        {"set an element, text past the end", 17, Fields().U32(0).U32(0).U32(0).U32(0).U32(1).U32(99)},
        {"batch", 19, Fields().U32(1000).U32(1)},
        {"no fields at all", 7, Fields()},
    };
    for (const Case& c : cases) {
        ReplyReader r = Ask(c.command, c.fields);
        EXPECT_EQ(r.U32(), 0u) << c.what;
        EXPECT_TRUE(r.AtEnd()) << c.what;
    }
    // A packet shorter than its header is no request.
    const uint8_t stub[12] = {0xDE, 0xC0, 0x11, 0xBE, 44, 0, 0, 0, 12, 0, 0, 0};
    reply_.Seek(0, 0);
    ProcessDebugPacket(nullptr, &reply_, stub, sizeof stub);
    EXPECT_EQ(reply_.m_Position, 0);
}

TEST_F(DebuggerRequests, UnknownCommandsAreLoggedAndAnsweredByNothingOrTheirWordInABatch) {
    for (int32_t command : {5, 0, 20, -1}) {
        ReplyReader r = Ask(command, Fields().U32(1));
        EXPECT_TRUE(r.AtEnd()) << command;
        EXPECT_NE(Logged().find("ProcessDebugPacket called with unknown command " + std::to_string(command) + "\n"),
                  std::string::npos);
    }
    // A batch: 2 and 15 are not batch commands; the others answer as alone.
    ReplyReader r = Ask(19, Fields().U32(4).U32(2).U32(15).U32(7).U32(1).U32(4242).U32(1).U32(9).U32(2));
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 15u);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 4242u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 0u);  // paused
    EXPECT_EQ(r.U32(), 9u);  // the tag
    EXPECT_FALSE(g_FrameTiming.frameWaitingEnabled);
    for (int32_t command : {2, 15})
        EXPECT_EQ(Count(Logged(), "Debug_ReadCommand: unknown command " + std::to_string(command) + "\n"), 1u);
    // A sub-request cut short ends the batch; the count says how many were answered.
    r = Ask(19, Fields().U32(3).U32(7).U32(0).U32(12));
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 12u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebuggerRequests, InstancesAnswerEachIdWithItsBlockOrZero) {
    ReplyReader r = Ask(7, Fields().U32(2).U32(4242).U32(100001));
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 4242u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 100001u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 100001u);  // the block starts with the id
}

TEST_F(DebuggerRequests, ObjectsStateAndDataStructuresFollowTheirReferencesAndHandles) {
    // Objects: a reference the table handed out, and one it did not.
    ZUObjectBase* object = ZUObjectBase_NewEmpty(0);
    const uint64_t reference = DebugRef_OfObject(object);
    ReplyReader r = Ask(8, Fields().U32(2).U64(reference).U64(reference + 40));
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U64(), reference);
    EXPECT_EQ(r.U32(), 1u);
    const uint32_t properties = r.U32();
    for (uint32_t k = 0; k < properties; ++k) {
        r.Text();
        const uint32_t kind = r.U32() & 0x0FFFFFFF;
        if (kind == VALUE_REAL || kind == VALUE_BOOL) r.F64();
        else if (kind == VALUE_STRING) r.Text();
        else if (kind == VALUE_ARRAY || kind == VALUE_PTR || kind == VALUE_OBJECT || kind == VALUE_INT64) r.U64();
        else if (kind == VALUE_INT32) r.U32();
    }
    EXPECT_EQ(r.U64(), reference + 40);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.AtEnd());
    ZUObjectBase_Release(object);

    // The interpreter state while the game runs: not paused, then the run state (globals, the
    // six table lengths, the instance list).
    r = Ask(11, Fields().U32(DEBUG_STATE_INSTANCES));
    EXPECT_EQ(r.U32(), 0u);
    r.U32();
    for (int k = 0; k < 6; ++k) r.U32();
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 100001u);
    r.U32();
    EXPECT_TRUE(r.AtEnd());

    // A list's page, an element set through the protocol, the page again; other kinds carry
    // their words only, and an edit of them answers 0.
    const int32_t list = DSList_Create();
    for (int32_t i = 0; i < 3; ++i) {
        const DynValue v = DynValue_Real(i);
        DSList_Get(list)->Add(&v);
    }
    EXPECT_EQ(Ask(17, Fields().U32(0).U32(static_cast<uint32_t>(list)).U32(1).U32(0).U32(1).Text("set")).U32(), 1u);
    EXPECT_EQ(Ask(17, Fields().U32(0).U32(static_cast<uint32_t>(list)).U32(2).U32(0).U32(0).F64(7.5)).U32(), 1u);
    EXPECT_EQ(Ask(17, Fields().U32(0).U32(static_cast<uint32_t>(list)).U32(3).U32(0).U32(0).F64(1)).U32(), 0u);
    EXPECT_EQ(Ask(17, Fields().U32(9).U32(0).U32(0).U32(0).U32(0).F64(1)).U32(), 0u);
    r = Ask(13, Fields().U32(2).U32(0).U32(static_cast<uint32_t>(list)).U32(0xFFFFFFFFu).U32(9).U32(4).U32(2));
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(list));
    EXPECT_EQ(r.U32(), 0u);  // a negative start is sent as 0
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.S32(), 3);
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), 0.0);
    EXPECT_EQ(r.U32(), VALUE_STRING);
    EXPECT_EQ(r.Text(), "set");
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), 7.5);
    EXPECT_EQ(r.U32(), 9u);
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_TRUE(r.AtEnd());
    DS_FreeAllTables();
}

TEST_F(DebuggerRequests, ArrayRowsComeTenAtATimeFromTheStartRow) {
    auto arrayOf = [](int32_t rows, DynValue* holder) {
        *holder = DynValue_Undefined();
        for (int32_t row = 0; row < rows; ++row) {
            DynValue* cell = DynValue_ArrayElementForWrite(holder, ArrayIndex(row, 0));
            *cell = DynValue_Real(row);
        }
        return DebugRef_OfArray(holder->arr);
    };
    struct Case {
        int32_t rows;
        int32_t start;
        uint32_t sentStart;
        uint32_t sent;
    } cases[] = {{11, -1, 0, 0}, {3, -1, 0, 3}, {10, -1, 0, 10}, {11, 5, 5, 6}, {25, 10, 10, 10}, {11, 20, 20, 0}};
    for (const Case& c : cases) {
        DynValue holder;
        const uint64_t reference = arrayOf(c.rows, &holder);
        ReplyReader r = Ask(12, Fields().U32(1).U64(reference).U32(static_cast<uint32_t>(c.start)));
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U64(), reference);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(c.rows));
        EXPECT_EQ(r.U32(), c.sentStart) << c.rows << " from " << c.start;
        EXPECT_EQ(r.U32(), c.sent) << c.rows << " from " << c.start;
        for (uint32_t k = 0; k < c.sent; ++k) {
            EXPECT_EQ(r.U32(), 1u);
            EXPECT_EQ(r.U32(), VALUE_REAL);
            EXPECT_EQ(r.F64(), static_cast<double>(c.sentStart + k));
        }
        EXPECT_TRUE(r.AtEnd());
        DynValue_Free(&holder);
    }
    // A reference the table never handed out names no array.
    ReplyReader r = Ask(12, Fields().U32(1).U64(0x7FFF0000).U32(0));
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U64(), 0x7FFF0000u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebuggerRequests, BufferPagesStayInsideTheBuffer) {
    const int32_t big = Buffer_CreateByType(3000, BUFFER_FIXED, 1);
    for (int32_t k = 0; k < 3000; ++k) Buffer_Get(big)->GetData()[k] = static_cast<uint8_t>(k / 1024 + 1);
    const int32_t empty = Buffer_CreateByType(0, BUFFER_GROW, 1);
    ASSERT_NE(Buffer_Get(empty), nullptr);
    const int32_t wrapper = Buffer_FindFreeSlot();  // the slot the request will take
    struct Case {
        int32_t buffer;
        uint32_t page;
        uint32_t size;
        uint32_t offset;
        uint32_t length;
    } cases[] = {{big, 0, 3000, 0, 1024},         {big, 2, 3000, 2048, 952},   {big, 9, 3000, 2048, 952},
                 {big, 0xFFFFFFFFu, 3000, 2048, 952}, {empty, 0, 0, 0, 0},       {empty, 3, 0, 0, 0},
                 {-1, 0, 0xFFFFFFFFu, 0, 0},       {wrapper, 0, 0xFFFFFFFFu, 0, 0}, {4000, 0, 0xFFFFFFFFu, 0, 0}};
    for (const Case& c : cases) {
        ReplyReader r = Ask(16, Fields().U32(1).U32(static_cast<uint32_t>(c.buffer)).U32(c.page));
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(c.buffer));
        EXPECT_EQ(r.U32(), c.size) << c.buffer << " page " << c.page;
        if (c.size == 0xFFFFFFFFu) {
            EXPECT_TRUE(r.AtEnd());
            continue;
        }
        EXPECT_EQ(r.U32(), c.buffer == big ? BUFFER_FIXED : BUFFER_GROW);
        EXPECT_EQ(r.U32(), 1u);  // alignment
        EXPECT_EQ(r.U32(), 0u);  // position
        EXPECT_EQ(r.U32(), c.offset) << c.buffer << " page " << c.page;
        EXPECT_EQ(r.U32(), c.length) << c.buffer << " page " << c.page;
        for (uint32_t k = 0; k < c.length; ++k) EXPECT_EQ(r.Read<uint8_t>(), (c.offset + k) / 1024 + 1);
        EXPECT_TRUE(r.AtEnd());
    }
    Buffer_Delete(big);
    Buffer_Delete(empty);
}

TEST_F(DebuggerRequests, BreakpointsArePlacedOnlyAtInstructionWordsOfLiveCode) {
    // push.i 5, popz.i, push.l of local 1 (its operand the fourth word), popz.v, push.d 2.5 (an
    // operand of two words), popz.d.
    const uint32_t pushReal = Op(VM_OP_PUSH, VM_TYPE_DOUBLE) | VM_EXTRA_OPERAND_BIT;
    uint32_t real[2];
    const double value = 2.5;
    std::memcpy(real, &value, sizeof value);
    IndexedCode code(900, {Op(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 5), Op(VM_OP_POPZ, VM_TYPE_INT), kPushLocal, 100001,
                           Op(VM_OP_POPZ, VM_TYPE_VARIABLE), pushReal, real[0], real[1],
                           Op(VM_OP_POPZ, VM_TYPE_DOUBLE)});
    const std::vector<uint32_t> words = code.words;
    const uint64_t reference = VM_CodeReference(&code.code);
    ASSERT_NE(reference, 0u);
    struct Case {
        const char* what;
        uint64_t position;
        int32_t slots;
    } cases[] = {
        {"an instruction word", reference + 4, 1},
        {"the same again", reference + 4, 1},
        {"off a word", reference + 6, 1},
        {"past the end", reference + 36, 1},
        {"the operand word of push.l", reference + 12, 1},
        {"the first operand word of push.d", reference + 24, 1},
        {"the second operand word of push.d", reference + 28, 1},
        {"the instruction after an operand", reference + 16, 2},
        {"the last word", reference + 32, 3},
        {"a code index with no code", (uint64_t{778}) << 32, 3},
        {"no code reference", 8, 3},
    };
    for (const Case& c : cases) {
        Ask(9, Fields().U32(1).U64(c.position).U32(1));
        EXPECT_EQ(VM_BreakpointCount(), c.slots) << c.what;
    }
    // With the break words in the code (a break word over push.l reads as one word without an
    // operand), the words are still told by the instructions they cover.
    Ask(9, Fields().U32(1).U64(reference + 8).U32(1));
    EXPECT_EQ(VM_BreakpointCount(), 4);
    VM_InsertBreakpoints();
    Ask(9, Fields().U32(2).U64(reference + 12).U32(1).U64(reference + 20).U32(1));
    EXPECT_EQ(VM_BreakpointCount(), 5);
    VM_InsertBreakpoints();
    for (int k : {1, 2, 4, 5, 8}) EXPECT_EQ(code.words[static_cast<size_t>(k)], VM_BREAKPOINT_WORD) << k;
    VM_RemoveBreakpoints();
    EXPECT_EQ(code.words, words);
    // Cleared in request order, with the set words of one request.
    Ask(9, Fields().U32(5).U64(reference + 4).U32(0).U64(reference + 8).U32(0).U64(reference + 16).U32(0)
               .U64(reference + 20).U32(0).U64(reference + 32).U32(0));
    EXPECT_EQ(VM_BreakpointCount(), 0);
}

TEST_F(DebuggerRequests, WatchesArePatchedAndRunInTheStoppedContextAndFailAlone) {
    CInstance* self = InstanceMap_Find(100001);
    ASSERT_NE(self, nullptr);
    const DynValue hp = DynValue_Real(36);
    ASSERT_TRUE(Variable_SetValue_Direct(self, VariableName_FindOrAdd("hp"), ARRAY_INDEX_NONE, &hp));
    ZUObjectBase* locals = ZUObjectBase_NewEmpty(4);
    locals->m_pSlots[1] = DynValue_Real(8);
    VMFrame stopped{};
    stopped.self = self;
    stopped.other = self;
    stopped.locals = locals;
    g_pVMCurrentFrame = &stopped;

    const uint32_t conv = Op(VM_OP_CONV, VM_TYPE_STRING, VM_TYPE_VARIABLE);
    const std::vector<WatchFields> watches = {
        {1, {kPushLocal, 100001}},
        {2, {0, 1, conv}, {}, {}, {"zero", "one"}, {4}},
        {3, {kPushSelf, kSelfNoIndex}, {{"hp", 0}}},
        {4, {kPushLocal, 100003}},                                 // an unset local: a run-time error
        {5, {kPushSelf, kSelfNoIndex}, {{"hp", 4}}},                // patches past the code
        {6, {0, 1, conv}, {}, {}, {"zero", "one"}, {0}},           // the push word would lie before it
        {7, {kPushLocal, 100001}, {}, {{"no_such_function", 0}}},  // a function no one answers to
        {8, {}, {}, {}, {}, {}, 6},                                // code cut in a word
        {9, {0, 1, conv}, {}, {}, {"zero", "one"}, {16}},          // the push word past the end
        {10, {0, 2, conv}, {}, {}, {"zero", "one"}, {4}},           // a string the watch does not have
        {11, {kPushLocal, 100001, 0xB67FFFFDu}},                    // a branch back before the code
        {12, {Op(VM_OP_CALL, VM_TYPE_INT, 0, 0), 9999}},            // a function past the table
        {13, {kPushLocal, 100001, 0xB6000000u}},                    // a branch to itself: never ends
        {14, {kPushLocal, 100001}},                                 // the next watch still runs
    };
    const char* expected[] = {"8", "one", "36", "Unable to evaluate", "Unable to evaluate", "Unable to evaluate",
                              "Unable to evaluate", "Unable to evaluate", "Unable to evaluate", "Unable to evaluate",
                              "Unable to evaluate", "Unable to evaluate", "Unable to evaluate", "8"};
    Fields request;
    request.U32(static_cast<uint32_t>(watches.size()));
    for (const WatchFields& w : watches) request.Add(w.Write());
    ReplyReader r = Ask(10, request);
    ASSERT_EQ(r.U32(), watches.size());
    for (size_t k = 0; k < watches.size(); ++k) {
        EXPECT_EQ(r.U32(), watches[k].tag);
        const uint32_t kind = r.U32() & 0x0FFFFFFF;
        std::string text;
        if (kind == VALUE_STRING) {
            text = r.Text();
        } else if (kind == VALUE_REAL) {
            char number[32];
            std::snprintf(number, sizeof number, "%g", r.F64());
            text = number;
        } else {
            text = "kind " + std::to_string(kind);
        }
        EXPECT_EQ(text, expected[k]) << "watch " << watches[k].tag;
    }
    EXPECT_TRUE(r.AtEnd());
    // Nothing reported, the interpreter as it was.
    EXPECT_EQ(Logged().find("ERROR"), std::string::npos) << Logged();
    EXPECT_FALSE(g_DebuggerEvaluating);
    EXPECT_EQ(g_pVMCurrentFrame, &stopped);
    EXPECT_EQ(locals->m_pSlots[1].real, 8.0);

    // Without a frame the spare instance stands in and the locals are fresh: its hp, which nothing
    // set, cannot be read, and one the watch stores reads back.
    g_pVMCurrentFrame = nullptr;
    const uint32_t popSelf = Op(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, 0xFFFF) | VM_EXTRA_OPERAND_BIT;
    Fields alone;
    alone.U32(3)
        .Add(WatchFields{1, {kPushLocal, 100001}}.Write())
        .Add(WatchFields{2, {kPushSelf, kSelfNoIndex}, {{"hp", 0}}}.Write())
        .Add(WatchFields{3, {Op(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 5), popSelf, kSelfNoIndex, kPushSelf, kSelfNoIndex},
                         {{"hp", 4}, {"hp", 12}}}
                 .Write());
    r = Ask(10, alone);
    EXPECT_EQ(r.U32(), 3u);
    for (uint32_t tag : {1u, 2u}) {
        EXPECT_EQ(r.U32(), tag);
        EXPECT_EQ(r.U32(), VALUE_STRING);
        EXPECT_EQ(r.Text(), "Unable to evaluate");
    }
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32() & 0x0FFFFFFF, VALUE_REAL);
    EXPECT_EQ(r.F64(), 5.0);
    ZUObjectBase_Release(locals);
}

TEST_F(DebuggerRequests, AWatchStoppedByAnErrorLeavesNothingOfItsStackBehind) {
    ZUObjectBase* locals = ZUObjectBase_NewEmpty(4);
    VMFrame stopped{};
    stopped.self = stopped.other = InstanceMap_Find(100001);
    stopped.locals = locals;
    g_pVMCurrentFrame = &stopped;
    // Each holds the text "kept" (as a whole value, or as a string entry) when it fails.
    const uint32_t conv = Op(VM_OP_CONV, VM_TYPE_STRING, VM_TYPE_VARIABLE);
    const uint32_t multiply = Op(VM_OP_MUL, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE);
    const std::vector<WatchFields> watches = {
        // reading a local nothing set
        {1, {0, 0, conv, kPushLocal, 100003}, {}, {}, {"kept"}, {4}},
        {2, {0, 0, kPushLocal, 100003}, {}, {}, {"kept"}, {4}},
        // multiplying texts, whose operands the multiplication lets go of itself
        {3, {0, 0, conv, 0, 0, conv, 0, 1, conv, multiply}, {}, {}, {"kept", "more"}, {4, 16, 28}},
        // a branch to itself, stopped by the watch's budget before the branch runs again
        {4, {0, 0, conv, 0xB6000000u}, {}, {}, {"kept"}, {4}},
    };
    ExpectFailingWithoutGrowth(watches, 3);
    EXPECT_EQ(g_pVMCurrentFrame, &stopped);
    ZUObjectBase_Release(locals);
}

TEST_F(DebuggerRequests, AWatchWhoseInstructionReportsAnErrorLeavesTheMemoryTotalAsItWas) {
    // Each makes texts of numbers, then a dup that cannot swap its type reports an error that
    // does not stop the run by itself. The watch stops there, holding the texts: what follows
    // would read a text as a number and lose it, and nothing is taken as the watch's result.
    const uint32_t five = Op(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 5);
    const uint32_t text = Op(VM_OP_CONV, VM_TYPE_INT, VM_TYPE_STRING);
    const uint32_t truth = Op(VM_OP_CONV, VM_TYPE_INT, VM_TYPE_BOOL);
    const uint32_t truthText = Op(VM_OP_CONV, VM_TYPE_BOOL, VM_TYPE_STRING);
    const uint32_t swapTexts = Op(VM_OP_DUP, VM_TYPE_STRING, 0, 0x0111);
    const uint32_t swapIntegers = Op(VM_OP_DUP, VM_TYPE_INT, 0, 0x0110);
    const uint32_t asNumber = Op(VM_OP_CONV, VM_TYPE_INT, VM_TYPE_VARIABLE);
    const uint32_t ret = Op(VM_OP_RET, VM_TYPE_VARIABLE);
    const std::vector<WatchFields> watches = {
        {1, {five, text, swapIntegers, asNumber, ret}},
        {2, {five, truth, truthText, swapTexts, asNumber, ret}},
        // the dup last: the text held at the code's end
        {3, {five, text, swapTexts}},
        // four texts, sixteen bytes where a value would lie
        {4, {five, text, five, text, five, text, five, text, swapTexts}},
    };
    ExpectFailingWithoutGrowth(watches, 20);
    EXPECT_FALSE(g_DebuggerEvaluating);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
