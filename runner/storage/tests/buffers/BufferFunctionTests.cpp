// The buffer built-ins, called directly: handle table, argument checks and their messages,
// and what each built-in answers.
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "BufferTestSupport.h"
#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "core/tests/support/TestExit.h"
#include "storage/BufferFunctions.h"
#include "core/tests/support/BuiltinCall.h"

namespace {
namespace KW_LOCAL {

// Shared by the reporter, which is a free function with no fixture to write to, and by the tests.
// Messages pile up in report order, so a test that checks in stages clears the list between them.
std::vector<std::string> g_Messages;
// Keeps the non-fatal reports; fatal ones take the plain report (they end the run).
void CaptureMessage(const char* message, bool fatal) {
    if (fatal)
        Runtime_DefaultReport(message, fatal);
    else
        g_Messages.push_back(message);
}

// Runs handlers directly with a captured error reporter. SetUp and TearDown bracket the global
// state the tests touch: the message list, the reporter, the vertex buffer lookup and the buffer
// table. Handles are expected to start at 0 in a test, so buffers must not survive from the one
// before.
class BufferFunctions : public testing::Test {
protected:
    void SetUp() override {
        g_Messages.clear();
        m_PreviousReporter = Runtime_SetErrorReporter(CaptureMessage);
    }
    void TearDown() override {
        Runtime_SetErrorReporter(m_PreviousReporter);
        // Takes out the fake lookup some tests install, so that a later test does not resolve
        // vertex buffers through it.
        Buffer_SetVertexBufferLookup(nullptr);
        Buffer_DeleteAll();
    }

    // Calls a handler with the given arguments; the arguments are freed afterwards.
    static ResultValue Call(BuiltinHandler handler, std::vector<DynValue> args) {
        // The handler gets the arguments as one contiguous array of values. They are freed before
        // the result is returned, so a DynValue given to Call must not be used again by the test.
        ResultValue result;
        kwtest::CallHandler(handler, &result.value, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        for (DynValue& a : args) DynValue_Free(&a);
        return result;
    }
    static DynValue Text(const char* text) {
        DynValue v;
        DynValue_InitString(&v, text);
        return v;
    }
    // Starts from an undefined value because the setter changes an existing one. The tests use
    // this kind mainly to show that built-ins expecting a real refuse an int32.
    static DynValue Int32(int32_t i) {
        DynValue v = DynValue_Undefined();
        DynValue_SetInt32(&v, i);
        return v;
    }
    static DynValue Bool(bool b) {
        DynValue v = DynValue_Undefined();
        DynValue_SetBool(&v, b);
        return v;
    }
    static DynValue R(double d) { return DynValue_Real(d); }

    // Gives the handle as an integer, or -1 when the built-in refuses. The result is not checked
    // here, so tests that go on to use the buffer rely on the creation having worked.
    static int32_t Create(double size, double type, double alignment = 1) {
        return static_cast<int32_t>(Call(F_BufferCreate, {R(size), R(type), R(alignment)}).Real());
    }
    static std::vector<std::string> Messages() { return g_Messages; }

    RuntimeErrorReporter m_PreviousReporter = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(BufferFunctions, HandlesAreTableSlots) {
    EXPECT_EQ(Create(4, BUFFER_FIXED), 0);
    // Handles 0 to 31 fill the first 32 slots exactly. The next creation gets handle 32 and makes
    // the table double to 64.
    for (int i = 1; i < 32; ++i) Create(4, BUFFER_FIXED);
    EXPECT_EQ(Buffer_TableCapacity(), 32);
    EXPECT_EQ(Create(4, BUFFER_FIXED), 32);
    EXPECT_EQ(Buffer_TableCapacity(), 64);
    Call(F_BufferDelete, {R(5)});
    EXPECT_EQ(Buffer_Get(5), nullptr);
    // The freed slot 5 is used again before the untouched slots after 32, so a script's old handle
    // can come to name a new buffer.
    EXPECT_EQ(Create(4, BUFFER_FIXED), 5);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BufferFunctions, CreateChecksSizeAndAlignment) {
    struct Case {
        double size, alignment;
        const char* message;
    };
    // Both limits are probed from outside: sizes below 1, not a number or beyond 32 bits, and
    // alignments below 1, above 1024 or not a number. The message names the size or the alignment,
    // whichever was refused.
    const Case refused[] = {
        {0.5, 1, "buffer_create: Illegal size"},
        {-3, 1, "buffer_create: Illegal size"},
        {std::nan(""), 1, "buffer_create: Illegal size"},
        {1e10, 1, "buffer_create: Illegal size"},
        {4, 0.5, "buffer_create: Illegal alignment size"},
        {4, 1025, "buffer_create: Illegal alignment size"},
        {4, std::nan(""), "buffer_create: Illegal alignment size"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        // Cleared for each row so that the comparison sees exactly one message.
        g_Messages.clear();
        EXPECT_EQ(Create(c.size, BUFFER_FIXED, c.alignment), -1);
        EXPECT_EQ(Messages(), Strings{c.message});
    }
    // A refused creation does not even allocate the table, whose capacity is still 0 after all the
    // rows.
    EXPECT_EQ(Buffer_TableCapacity(), 0);

    // The fraction is dropped: 1.9 becomes a size of 1, while 0.5 above was refused.
    int32_t small = Create(1.9, BUFFER_FIXED, 1);
    ASSERT_NE(Buffer_Get(small), nullptr);
    EXPECT_EQ(Buffer_Get(small)->m_Size, 1);
    // 1024 is the largest alignment accepted. This wrap buffer is nevertheless expected to hold an
    // alignment of 1.
    int32_t wide = Create(4, BUFFER_WRAP, 1024);
    EXPECT_EQ(Buffer_Get(wide)->m_Alignment, 1);
    EXPECT_EQ(Buffer_Get(wide)->m_Type, BUFFER_WRAP);
    // The fast type is checked by its class, as it has an implementation of its own.
    EXPECT_NE(dynamic_cast<Buffer_Fast*>(Buffer_Get(Create(4, BUFFER_FAST))), nullptr);
}

TEST_F(BufferFunctions, CreateChecksCountAndKinds) {
    // Two arguments fail on the count. The next two calls have the right count but carry an int32
    // size and a bool type, and fail on the kind.
    EXPECT_EQ(Call(F_BufferCreate, {R(4), R(0)}).Real(), -1);
    EXPECT_EQ(Call(F_BufferCreate, {Int32(4), R(0), R(1)}).Real(), -1);
    EXPECT_EQ(Call(F_BufferCreate, {R(4), Bool(false), R(1)}).Real(), -1);
    EXPECT_EQ(Messages(), (Strings{"buffer_create: Illegal argument count", "buffer_create: Illegal argument type",
                                   "buffer_create: Illegal argument type"}));
}

TEST_F(BufferFunctions, UnknownBufferTypeIsARunTimeError) {
    // An unknown type is fatal, unlike the refusals above. CaptureMessage hands fatal reports to
    // the default report, so the text is looked for in the guard's output and not in g_Messages.
    TestExitGuard guard;
    int code = CatchExit([] { Create(4, 7); });
    EXPECT_EQ(code, 1);
    EXPECT_NE(guard.MainText().find("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, "
                                    "buffer_fast, buffer_vbuffer"),
              std::string::npos);
}

TEST_F(BufferFunctions, WriteChecksTheValueAgainstTheType) {
    // One grow buffer serves all the rows, and its position carries over from row to row. The
    // check after the loop therefore also proves that the refused writes did not move it.
    int32_t b = Create(16, BUFFER_GROW);
    struct Case {
        const char* name;
        std::vector<DynValue> args;
        double result;
        Strings messages;
    };
    std::vector<Case> cases;
    cases.push_back({"handle as int32", {Int32(b), R(1), R(5)}, -1, {"Illegal argument type"}});
    cases.push_back({"no such buffer", {R(b + 1), R(1), R(5)}, -1, {"Illegal Buffer Index"}});
    cases.push_back({"string type with a number", {R(b), R(11), R(5)}, -1, {"Wrong ksc type for buffer type"}});
    // The text type refuses a number silently, whereas the string type one row above reports it.
    cases.push_back({"text type with a number", {R(b), R(13), R(5)}, -1, {}});
    cases.push_back({"byte with a string", {R(b), R(1), Text("x")}, -1, {"Wrong ksc type for buffer type"}});
    cases.push_back({"byte with an int32", {R(b), R(1), Int32(3)}, -1, {"Wrong ksc type for buffer type"}});
    cases.push_back({"too few arguments", {R(b), R(1)}, -1, {"Illegal argument count"}});
    // A bool is accepted for a byte and stored as 1, although an int32 is refused.
    cases.push_back({"byte with a bool", {R(b), R(1), Bool(true)}, 0, {}});
    cases.push_back({"string with a string", {R(b), R(11), Text("hi")}, 0, {}});
    cases.push_back({"text with a string", {R(b), R(13), Text("hi")}, 0, {}});
    // Refused with -1 and no message, so the result is a script's sole sign of failure here.
    cases.push_back({"half float", {R(b), R(7), R(1)}, -1, {}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Messages.clear();
        // The arguments are moved out, since Call frees them. A row can therefore be run once.
        EXPECT_EQ(Call(F_BufferWrite, std::move(c.args)).Real(), c.result);
        EXPECT_EQ(Messages(), c.messages);
    }
    // Three writes succeed: the bool takes 1 byte, the string 3 with its terminator and the text 2
    // without one, 1 + 3 + 2 = 6.
    EXPECT_EQ(Buffer_Get(b)->m_Position, 6);
    EXPECT_EQ(BufferBytes(*Buffer_Get(b), 0, 6), (std::vector<uint8_t>{1, 'h', 'i', 0, 'h', 'i'}));

    // Type 6 takes 4 bytes and neither buffer has room for more than 2. The failure code depends
    // on the kind of buffer: -2 for fixed, -4 for fast.
    int32_t fixed = Create(2, BUFFER_FIXED);
    EXPECT_EQ(Call(F_BufferWrite, {R(fixed), R(6), R(1)}).Real(), -2);
    int32_t fast = Create(2, BUFFER_FAST);
    EXPECT_EQ(Call(F_BufferWrite, {R(fast), R(6), R(1)}).Real(), -4);
}

TEST_F(BufferFunctions, ReadOutsideAFixedBufferIsReported) {
    int32_t fixed = Create(2, BUFFER_FIXED);
    // The value fills both bytes of the buffer. Reading it back leaves the position at 2, so the
    // one-byte read that follows lies outside.
    Call(F_BufferWrite, {R(fixed), R(4), R(-300)});
    Call(F_BufferSeek, {R(fixed), R(0), R(0)});
    EXPECT_EQ(Call(F_BufferRead, {R(fixed), R(4)}).Real(), -300);
    EXPECT_TRUE(Messages().empty());
    ResultValue outside = Call(F_BufferRead, {R(fixed), R(1)});
    // The result is a real 0 and not undefined, so a script can go on calculating with it.
    EXPECT_EQ(outside.value.Kind(), VALUE_REAL);
    EXPECT_EQ(outside.Real(), 0);
    EXPECT_EQ(Messages(), Strings{"Attempting to read from outside the buffer, returning 0"});

    g_Messages.clear();
    // A fast buffer answers the same 0 for a read past its end but makes no report.
    int32_t fast = Create(1, BUFFER_FAST);
    Call(F_BufferSeek, {R(fast), R(2), R(0)});
    EXPECT_EQ(Call(F_BufferRead, {R(fast), R(1)}).Real(), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BufferFunctions, ReadOfATextGivesAString) {
    int32_t b = Create(8, BUFFER_FIXED);
    Call(F_BufferWrite, {R(b), R(11), Text("word")});
    Call(F_BufferSeek, {R(b), R(0), R(0)});
    ResultValue r = Call(F_BufferRead, {R(b), R(11)});
    EXPECT_EQ(r.value.Kind(), VALUE_STRING);
    EXPECT_EQ(r.Text(), "word");
    // The position passes the four letters and the terminator, 4 + 1 = 5.
    EXPECT_EQ(Call(F_BufferTell, {R(b)}).Real(), 5);
}

TEST_F(BufferFunctions, PeekPokeSeekTellSizeAndResize) {
    int32_t b = Create(8, BUFFER_FIXED);
    // Poke takes the offset before the type and the value, while write takes no offset and uses
    // the position.
    Call(F_BufferPoke, {R(b), R(2), R(3), R(0x1234)});
    EXPECT_EQ(Call(F_BufferPeek, {R(b), R(2), R(3)}).Real(), 0x1234);
    // A refused poke still answers 0, so the failure shows in the message and not in the result.
    EXPECT_EQ(Call(F_BufferPoke, {R(b), R(2), R(11), Text("no")}).Real(), 0);
    EXPECT_EQ(Messages(), Strings{"Illegal argument type"});
    // With base 2 the offset counts back from the end: 8 - 3 = 5.
    EXPECT_EQ(Call(F_BufferSeek, {R(b), R(2), R(3)}).Real(), 5);
    EXPECT_EQ(Call(F_BufferTell, {R(b)}).Real(), 5);
    EXPECT_EQ(Call(F_BufferGetSize, {R(b)}).Real(), 8);
    EXPECT_EQ(Call(F_BufferResize, {R(b), R(3)}).Real(), 0);
    EXPECT_EQ(Call(F_BufferGetSize, {R(b)}).Real(), 3);
    // The position was 5, beyond the new size of 3, and is back at 0 after the resize.
    EXPECT_EQ(Call(F_BufferTell, {R(b)}).Real(), 0);

    g_Messages.clear();
    // The three built-ins answer -1 for a handle past the table and for a negative one, with one
    // message per call.
    EXPECT_EQ(Call(F_BufferTell, {R(40)}).Real(), -1);
    EXPECT_EQ(Call(F_BufferGetSize, {R(-1)}).Real(), -1);
    EXPECT_EQ(Call(F_BufferSeek, {R(40), R(0), R(0)}).Real(), -1);
    EXPECT_EQ(Messages(), Strings(3, "Illegal Buffer Index"));
}

// The engine writes into a script's grow buffer in blocks (the render states, the debugger's
// replies): each block write leaves the size exactly at its end, the bytes it skipped zero, and
// what the built-ins see afterwards is what those sizes give, whatever room lies beneath.
TEST_F(BufferFunctions, BlockWritesLeaveTheSizeExactlyAtTheirEnd) {
    const int32_t b = Create(1, BUFFER_GROW);
    IBuffer* buffer = Buffer_Get(b);
    for (uint32_t k = 0; k < 1000; ++k) {
        // The answer is the number of bytes written, the product of the last two arguments. The
        // first write replaces the starting size of 1 by 4, and the last, with k = 999, ends at
        // 4000.
        ASSERT_EQ(buffer->WriteBlock(&k, 4, 1), 4);
        ASSERT_EQ(buffer->m_Size, static_cast<int32_t>(4 * k + 4)) << k;
    }
    EXPECT_EQ(Call(F_BufferGetSize, {R(b)}).Real(), 4000);
    EXPECT_EQ(Call(F_BufferTell, {R(b)}).Real(), 4000);
    for (int32_t k : {0, 1, 500, 999}) EXPECT_EQ(Call(F_BufferPeek, {R(b), R(4 * k), R(BUFFER_U32)}).Real(), k);

    // Past the end: the size is the write's end and the bytes between are zero.
    Call(F_BufferSeek, {R(b), R(0), R(4010)});
    // Two bytes at 4010 end at 4012. Offsets 4000 to 4009 were skipped and must read as zero.
    const uint8_t two[2] = {7, 9};
    EXPECT_EQ(buffer->WriteBlock(two, 1, 2), 2);
    EXPECT_EQ(Call(F_BufferGetSize, {R(b)}).Real(), 4012);
    for (int32_t at = 4000; at < 4010; ++at) EXPECT_EQ(Call(F_BufferPeek, {R(b), R(at), R(BUFFER_U8)}).Real(), 0) << at;
    EXPECT_EQ(Call(F_BufferPeek, {R(b), R(4011), R(BUFFER_U8)}).Real(), 9);

    // A typed write past the end doubles the size it sees, 4012.
    EXPECT_EQ(Call(F_BufferWrite, {R(b), R(BUFFER_U32), R(1)}).Real(), 0);
    // Typed and block writes grow differently: four bytes at 4012 would need 4016, but the size
    // becomes 2 * 4012 = 8024. The byte at 4011 shows that the contents survive the growth.
    EXPECT_EQ(Call(F_BufferGetSize, {R(b)}).Real(), 8024);
    EXPECT_EQ(Call(F_BufferPeek, {R(b), R(4011), R(BUFFER_U8)}).Real(), 9);

    // Made smaller, it grows again by exactly what a block write needs.
    Call(F_BufferResize, {R(b), R(100)});
    Call(F_BufferSeek, {R(b), R(0), R(98)});
    // This write ends exactly at 100 and needs no growth. The next one starts there and takes the
    // size to 102, not to the double.
    EXPECT_EQ(buffer->WriteBlock(two, 1, 2), 2);
    EXPECT_EQ(buffer->WriteBlock(two, 2, 1), 2);
    EXPECT_EQ(Call(F_BufferGetSize, {R(b)}).Real(), 102);
    EXPECT_EQ(Call(F_BufferTell, {R(b)}).Real(), 102);
    // The low byte comes first: 7 at offset 100 and 9 at 101 read as 7 + 9 * 256 = 2311.
    EXPECT_EQ(Call(F_BufferPeek, {R(b), R(100), R(BUFFER_U16)}).Real(), 7 + 9 * 256);
}

TEST_F(BufferFunctions, DeleteIsSilentForMissingBuffersAndRefusesOnesInUse) {
    Call(F_BufferDelete, {R(99)});
    EXPECT_TRUE(Messages().empty());
    int32_t b = Create(4, BUFFER_FIXED);
    // The test sets the count itself to stand in for an operation that holds the buffer. It must
    // go back to 0 before the second delete can succeed.
    Buffer_Get(b)->m_InUseCount = 1;
    Call(F_BufferDelete, {R(b)});
    EXPECT_EQ(Messages(), Strings{"Cannot delete buffer, it's in use"});
    ASSERT_NE(Buffer_Get(b), nullptr);
    Buffer_Get(b)->m_InUseCount = 0;
    Call(F_BufferDelete, {R(b)});
    EXPECT_EQ(Buffer_Get(b), nullptr);
}

TEST_F(BufferFunctions, CopyChecksBothHandles) {
    int32_t a = Create(10, BUFFER_FIXED);
    int32_t c = Create(10, BUFFER_FIXED);
    Call(F_BufferCopy, {R(a), R(0), R(4), R(a), R(8)});
    Call(F_BufferCopy, {R(a), R(0), R(4), R(77), R(8)});
    Call(F_BufferCopy, {R(77), R(0), R(4), R(a), R(8)});
    EXPECT_EQ(Messages(), (Strings{"Source and Destination buffers can't be the same", "Illegal Source Buffer Index",
                                   "Illegal Source Buffer Index"}));
    Call(F_BufferPoke, {R(a), R(1), R(1), R(42)});
    // Four bytes are asked for at offset 8 of a 10-byte fixed buffer, so the two that fit are
    // copied: the 0 and the 42 from the start of the source.
    Call(F_BufferCopy, {R(a), R(0), R(4), R(c), R(8)});
    EXPECT_EQ(BufferBytes(*Buffer_Get(c), 8, 2), (std::vector<uint8_t>{0, 42}));
}

TEST_F(BufferFunctions, FillTakesOnlyNumbers) {
    int32_t b = Create(8, BUFFER_FIXED, 4);
    // A size of -1 fills to the end of the buffer. With alignment 4 the one-byte values land at
    // offsets 0 and 4, and the padding between them keeps its zeros.
    Call(F_BufferFill, {R(b), R(0), R(1), R(9), R(-1)});
    EXPECT_EQ(BufferBytes(*Buffer_Get(b)), (std::vector<uint8_t>{9, 0, 0, 0, 9, 0, 0, 0}));
    Call(F_BufferFill, {R(b), R(0), R(11), Text("x"), R(-1)});
    EXPECT_EQ(Messages(), Strings{"Illegal argument type"});
}

TEST_F(BufferFunctions, SizeofOfEachType) {
    // Pairs of type and size. The string type has no fixed size and gives 0, as does the unknown
    // type 99.
    const double cases[][2] = {{11, 0}, {9, 8}, {7, 2}, {1, 1}, {6, 4}, {99, 0}};
    for (const auto& c : cases) EXPECT_EQ(Call(F_BufferSizeof, {R(c[0])}).Real(), c[1]) << c[0];
}

TEST_F(BufferFunctions, DigestsAndBase64) {
    int32_t b = Create(3, BUFFER_FIXED);
    // Type 13 writes no terminator, so the buffer holds exactly the three bytes whose digests are
    // the standard published ones for "abc". A length of -1 takes the whole range.
    Call(F_BufferWrite, {R(b), R(13), Text("abc")});
    EXPECT_EQ(Call(F_BufferMD5, {R(b), R(0), R(-1)}).Text(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Call(F_BufferSHA1, {R(b), R(0), R(-1)}).Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Call(F_BufferBase64Encode, {R(b), R(0), R(-1)}).Text(), "YWJj");

    // With a missing buffer the digest is still of the string kind but holds a null text, while
    // the base64 built-in answers the number -1. Callers must test the two differently.
    ResultValue missing = Call(F_BufferMD5, {R(b + 1), R(0), R(-1)});
    EXPECT_EQ(missing.value.Kind(), VALUE_STRING);
    EXPECT_EQ(DynValue_GetText(&missing.value), nullptr);
    EXPECT_EQ(Call(F_BufferBase64Encode, {R(b + 1), R(0), R(-1)}).Real(), -1);
}

TEST_F(BufferFunctions, Base64DecodeMakesANewGrowBuffer) {
    int32_t empty = static_cast<int32_t>(Call(F_BufferBase64Decode, {Text("")}).Real());
    ASSERT_NE(Buffer_Get(empty), nullptr);
    // Even an empty text gives a usable buffer, of four zero bytes. The same four zeros follow the
    // decoded bytes in the next case.
    EXPECT_EQ(BufferBytes(*Buffer_Get(empty)), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(Buffer_Get(empty)->m_Type, BUFFER_GROW);

    int32_t abcd = static_cast<int32_t>(Call(F_BufferBase64Decode, {Text("ABCD")}).Real());
    // A, B, C and D stand for 0, 1, 2 and 3. Their four groups of six bits join into the bytes 00
    // 10 83.
    EXPECT_EQ(BufferBytes(*Buffer_Get(abcd)), (std::vector<uint8_t>{0x00, 0x10, 0x83, 0, 0, 0, 0}));

    EXPECT_EQ(Call(F_BufferBase64Decode, {R(3)}).Real(), -1);
    EXPECT_EQ(Messages(), Strings{"Illegal argument type"});

    g_Messages.clear();
    // A string value with a null text passes the check of the kind and fails later, hence a
    // different message from the number above.
    DynValue noText = DynValue_Undefined();
    DynValue_SetString(&noText, nullptr);
    EXPECT_EQ(Call(F_BufferBase64Decode, {noText}).Real(), -1);
    EXPECT_EQ(Messages(), Strings{"Cannot load buffer file"});
    // Slots 0 and 1 hold the two decoded buffers, so the failed calls took no slot.
    EXPECT_EQ(Buffer_FindFreeSlot(), 2);

    int32_t fixed = Create(4, BUFFER_FIXED);
    // The ext form decodes into an existing buffer at the given offset. The three bytes start at 1
    // and fill the fixed buffer exactly.
    Call(F_BufferBase64DecodeExt, {R(fixed), Text("YWJj"), R(1)});
    EXPECT_EQ(BufferBytes(*Buffer_Get(fixed)), (std::vector<uint8_t>{0, 'a', 'b', 'c'}));
}

TEST_F(BufferFunctions, GetAddressAnswersAPointerToTheData) {
    int32_t b = Create(4, BUFFER_FIXED, 16);
    ResultValue r = Call(F_BufferGetAddress, {R(b)});
    EXPECT_EQ(r.value.Kind(), VALUE_PTR);
    EXPECT_EQ(r.value.ptr, Buffer_Get(b)->GetData());
    ResultValue bad = Call(F_BufferGetAddress, {R(b + 1)});
    // The kind is a pointer on failure as well, so a caller has to test for null rather than look
    // at the kind.
    EXPECT_EQ(bad.value.Kind(), VALUE_PTR);
    EXPECT_EQ(bad.value.ptr, nullptr);
    EXPECT_EQ(Messages(), Strings{"buffer_get_address: Illegal Buffer Index"});
}

TEST_F(BufferFunctions, SurfaceBuiltInsCheckTheirArguments) {
    // No buffer exists in this test. The first call lacks an argument and the second fails on the
    // handle, while the third is refused for its text argument, so the kinds are checked before
    // the handle.
    Call(F_BufferGetSurface, {R(0), R(0), R(0), R(0)});
    Call(F_BufferGetSurface, {R(0), R(0), R(0), R(0), R(0)});
    Call(F_BufferSetSurface, {R(0), Text("s"), R(0), R(0), R(0)});
    EXPECT_EQ(Messages(), (Strings{"Error in buffer_get_surface(): Illegal argument count",
                                   "Error in buffer_get_surface(): Illegal Buffer Index",
                                   "Error in buffer_set_surface(): Illegal argument type"}));
}

// A vertex buffer for the vertex built-ins: 4 vertices of 3 bytes.
const uint8_t kVertexBytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Index 0 is a usable vertex buffer, 1 is frozen, 2 has no vertices, and other indexes do not
// exist. The tests below reach each refusal by choosing the index.
bool FakeVertexLookup(int32_t index, BufferVertexSource* out) {
    switch (index) {
        case 0:
            *out = {kVertexBytes, 4, false, 3};
            return true;
        case 1:
            *out = {kVertexBytes, 4, true, 3};
            return true;
        case 2:
            *out = {kVertexBytes, 0, false, 3};
            return true;
        default:
            return false;
    }
}

TEST_F(BufferFunctions, BuffersFromVertexBuffers) {
    Buffer_SetVertexBufferLookup(FakeVertexLookup);
    int32_t whole = static_cast<int32_t>(Call(F_BufferCreateFromVertexBuffer, {R(0), R(0), R(1)}).Real());
    ASSERT_NE(Buffer_Get(whole), nullptr);
    EXPECT_EQ(BufferBytes(*Buffer_Get(whole)), std::vector<uint8_t>(kVertexBytes, kVertexBytes + 12));

    // Starts at vertex 2, which is byte 2 * 3 = 6, and asks for 5 vertices. Two remain, so the
    // count is cut and 6 bytes are copied.
    int32_t part =
        static_cast<int32_t>(Call(F_BufferCreateFromVertexBufferExt, {R(0), R(1), R(1), R(2), R(5)}).Real());
    ASSERT_NE(Buffer_Get(part), nullptr);
    EXPECT_EQ(BufferBytes(*Buffer_Get(part)), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(Messages().empty());

    // The calls run in the order of the messages below: missing, frozen and empty source,
    // alignment 0, then zero vertices, then start vertex 4 where the last one is 3.
    EXPECT_EQ(Call(F_BufferCreateFromVertexBuffer, {R(9), R(0), R(1)}).Real(), -1);
    Call(F_BufferCreateFromVertexBuffer, {R(1), R(0), R(1)});
    Call(F_BufferCreateFromVertexBuffer, {R(2), R(0), R(1)});
    Call(F_BufferCreateFromVertexBuffer, {R(0), R(0), R(0)});
    Call(F_BufferCreateFromVertexBufferExt, {R(0), R(0), R(1), R(0), R(0)});
    Call(F_BufferCreateFromVertexBufferExt, {R(0), R(0), R(1), R(4), R(1)});
    EXPECT_EQ(Messages(), (Strings{
                              "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist.",
                              "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer.",
                              "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer.",
                              "buffer_create_from_vertex_buffer: Illegal alignment size",
                              "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid.",
                              "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range.",
                          }));
}

TEST_F(BufferFunctions, CopyFromVertexBuffer) {
    Buffer_SetVertexBufferLookup(FakeVertexLookup);
    int32_t dest = Create(8, BUFFER_FIXED);
    // Vertex 3 is the last, so the 9 asked for shrink to 1, and its bytes 10, 11 and 12 land at
    // offset 2 of the destination.
    ResultValue r = Call(F_BufferCopyFromVertexBuffer, {R(0), R(3), R(9), R(dest), R(2)});
    EXPECT_TRUE(kwtest::IsStartingResult(r.value)) << "no result is set";
    EXPECT_EQ(BufferBytes(*Buffer_Get(dest)), (std::vector<uint8_t>{0, 0, 10, 11, 12, 0, 0, 0}));
    int32_t grow = Create(1, BUFFER_GROW);
    Call(F_BufferCopyFromVertexBuffer, {R(0), R(0), R(4), R(grow), R(0)});
    // A grow destination is enlarged to take the whole copy, 4 * 3 = 12 bytes.
    EXPECT_EQ(Buffer_Get(grow)->m_Size, 12);
    Call(F_BufferCopyFromVertexBuffer, {R(0), R(0), R(4), R(50), R(0)});
    Call(F_BufferCopyFromVertexBuffer, {R(5), R(0), R(4), R(dest), R(0)});
    Call(F_BufferCopyFromVertexBuffer, {R(1), R(0), R(4), R(dest), R(0)});
    EXPECT_EQ(Messages(), (Strings{"buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index",
                                   "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index",
                                   "buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer."}));
}

TEST_F(BufferFunctions, OperationsNotAvailableYetStopTheGameNamingThemselves) {
    struct Case {
        const char* name;
        void (*call)();
    };
    // Static, because the lambdas must convert to plain function pointers and so cannot capture a
    // local.
    static Buffer_Standard buffer(4, BUFFER_FIXED, 1);
    const Case cases[] = {
        {"buffer_save_async", [] { Call(F_BufferSaveAsync, {R(0), R(0), R(0), R(0)}); }},
        {"buffer_load_async", [] { Call(F_BufferLoadAsync, {R(0), R(0), R(0), R(0)}); }},
        {"IBuffer::GetSurface", [] { buffer.GetSurface(0, 0, 0, 0); }},
        {"IBuffer::SetSurface", [] { buffer.SetSurface(0, 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new guard per row, since the output is searched for the name of that one operation.
        TestExitGuard guard;
        EXPECT_EQ(CatchExit(c.call), 1);
        EXPECT_NE(guard.MainText().find(c.name), std::string::npos) << guard.MainText();
    }
}

TEST_F(BufferFunctions, RegisteredInOrderAndCallableByIndex) {
    // Empties the function table first, so that the indexes start at 0 and the count covers this
    // family alone.
    Function_FreeAll();
    InitBufferFunctions();
    const char* expected[] = {
        "buffer_create", "buffer_delete", "buffer_write", "buffer_read", "buffer_poke", "buffer_peek",
        "buffer_seek", "buffer_save", "buffer_save_ext", "buffer_load", "buffer_load_ext", "buffer_load_partial",
        "buffer_save_async", "buffer_load_async", "buffer_async_group_begin", "buffer_async_group_end",
        "buffer_async_group_option", "buffer_copy", "buffer_fill", "buffer_get_size", "buffer_tell",
        "buffer_resize", "buffer_md5", "buffer_sha1", "buffer_base64_encode", "buffer_base64_decode",
        "buffer_base64_decode_ext", "buffer_sizeof", "buffer_get_address", "buffer_get_surface",
        "buffer_set_surface", "buffer_create_from_vertex_buffer", "buffer_create_from_vertex_buffer_ext",
        "buffer_copy_from_vertex_buffer"};
    const int counts[] = {3, 1, 3, 2, 4, 3, 3, 2, 4, 1, 3, 5, 4, 4, 1, 0, 2, 5, 5, 1, 1, 2, 3, 3, 3, 1, 3, 1, 1, 5, 5, 3, 5, 5};
    ASSERT_EQ(Function_Count(), 34);
    for (int i = 0; i < 34; ++i) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        // The starting -2 is not among the expected counts, so an argument count left unset would
        // show as a mismatch.
        int argc = -2, flag = -1;
        Function_GetInfo(i, &name, &handler, &argc, &flag);
        EXPECT_STREQ(name, expected[i]);
        EXPECT_EQ(argc, counts[i]) << expected[i];
    }

    int index = -1;
    ASSERT_TRUE(Code_Function_Find("buffer_create", &index));
    DynValue size = R(6), type = R(BUFFER_GROW), alignment = R(1);
    // A call by index takes an array of pointers to the arguments, unlike Call, which passes the
    // values themselves.
    DynValue* args[] = {&size, &type, &alignment};
    ResultValue result;
    kwtest::CallBuiltinByIndex(nullptr, nullptr, &result.value, 3, index, args);
    ASSERT_EQ(result.value.Kind(), VALUE_REAL);
    ASSERT_NE(Buffer_Get(static_cast<int32_t>(result.Real())), nullptr);
    EXPECT_EQ(Buffer_Get(static_cast<int32_t>(result.Real()))->m_Size, 6);
    // The fixture's TearDown leaves the function table alone, so the test that filled it empties
    // it here.
    Function_FreeAll();
}

}  // namespace KW_LOCAL
}  // namespace
