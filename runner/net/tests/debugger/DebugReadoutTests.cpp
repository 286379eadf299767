/*
 * Checks the byte layout of the debugger's smaller readouts: values, texts, references, variable
 * blocks, one instance, run state counts, buffered output and byte blocks. Each test writes into
 * the fixture's buffer and then reads it back through a ReplyReader in the order of writing, so a
 * field of the wrong width shifts what is read after it. The closing AtEnd checks catch bytes that
 * nobody expected. The reference table, the output text and the data structure tables live outside
 * the fixture, so they are emptied after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/DebuggerLink.h"
#include "core/IBuffer.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"
#include "net/debugger/DebugOutput.h"
#include "net/debugger/DebugReadouts.h"
#include "net/debugger/DebugReferences.h"
#include "net/debugger/DebugWire.h"
#include "net/tests/debugger/ReplyReader.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

using debugger_test::ReplyReader;

class DebugReadouts : public ::testing::Test {
protected:
    void SetUp() override { ObjectRegistry_Init(); }
    // Without this, leftovers would reach the next test: the run state test expects exactly two
    // lists and one grid, and the output test expects its first send to be empty.
    void TearDown() override {
        DebugRef_Clear();
        Debugger_FreeOutput();
        DS_FreeAllTables();
    }
    // 64 bytes is only the starting size. One instance alone takes 316 bytes before its variables,
    // so the buffer has to grow.
    Buffer_Standard buffer_{64, BUFFER_GROW, 1};
};

// The returned value holds a string that the caller must release with DynValue_Free.
DynValue Text(const char* text) {
    DynValue v = DynValue_Undefined();
    DynValue_SetString(&v, text);
    return v;
}

TEST_F(DebugReadouts, ValuesAreTheirKindWordAndPayload) {
    DynValue real = DynValue_Real(2.5);
    DynValue boolean = DynValue_Undefined();
    DynValue_SetBool(&boolean, true);
    DynValue int32 = DynValue_Undefined();
    DynValue_SetInt32(&int32, -7);
    DynValue int64 = DynValue_Undefined();
    DynValue_SetInt64(&int64, -2);
    DynValue string = Text("hi");
    // A string value with a null record must still send a text, so that the reader finds something
    // after the kind word.
    DynValue noText = DynValue_Undefined();
    noText.kind = VALUE_STRING;
    noText.str = nullptr;
    DynValue undefined = DynValue_Undefined();
    DynValue flagged = DynValue_Real(1.0);
    flagged.kind = VALUE_REAL | 0x10000000u;  // flag bits above the kind are sent, not tested

    for (const DynValue* v : {&real, &boolean, &int32, &int64, &string, &noText, &undefined, &flagged})
        Debug_WriteValue(&buffer_, v);
    ReplyReader r(buffer_);
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), 2.5);
    EXPECT_EQ(r.U32(), VALUE_BOOL);
    // A bool travels as a double, not as a word: true is 1.0.
    EXPECT_EQ(r.F64(), 1.0);
    EXPECT_EQ(r.U32(), VALUE_INT32);
    EXPECT_EQ(r.S32(), -7);
    EXPECT_EQ(r.U32(), VALUE_INT64);
    // -2 in 64-bit two's complement.
    EXPECT_EQ(r.U64(), 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(r.U32(), VALUE_STRING);
    EXPECT_EQ(r.Text(), "hi");
    EXPECT_EQ(r.U32(), VALUE_STRING);
    EXPECT_EQ(r.Text(), "<null>");
    // Undefined has no payload, so the next word is already the kind of the flagged value.
    EXPECT_EQ(r.U32(), VALUE_UNDEFINED);
    EXPECT_EQ(r.U32(), VALUE_REAL | 0x10000000u);
    EXPECT_EQ(r.F64(), 1.0);
    EXPECT_TRUE(r.AtEnd());
    DynValue_Free(&string);
}

// Null and empty must stay distinguishable on the wire: null becomes the text "<null>", while an
// empty text stays empty.
TEST_F(DebugReadouts, TheCoreWritesTextsThroughTheInstalledWriter) {
    DebuggerLinkHooks saved = g_DebuggerHooks;
    g_DebuggerHooks.writeString = Debug_WriteText;
    Debug_WriteString(&buffer_, nullptr);
    Debug_WriteString(&buffer_, "");
    // The hooks are global, so the saved set goes back before any checking starts.
    g_DebuggerHooks = saved;
    ReplyReader r(buffer_);
    EXPECT_EQ(r.Text(), "<null>");
    EXPECT_EQ(r.Text(), "");
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebugReadouts, ReferencesAreOpaqueAndNameOnlyLiveRecords) {
    // An array: its reference keeps it readable after the script's own value is gone.
    DynValue array = DynValue_Undefined();
    const double numbers[] = {1, 2, 3};
    DynValue_NewRealArray(&array, 3, numbers);
    // A plain pointer that holds no count of its own. After the DynValue_Free below, only the
    // reference table keeps the record readable.
    SharedArray* record = array.arr;
    Debug_WriteValue(&buffer_, &array);
    DynValue_Free(&array);

    ZUObjectBase* object = ZUObjectBase_NewEmpty(1);
    DynValue objectValue = DynValue_Undefined();
    objectValue.kind = VALUE_OBJECT;
    objectValue.obj = object;
    Debug_WriteValue(&buffer_, &objectValue);
    Debug_WriteValue(&buffer_, &objectValue);  // the same record, the same reference

    ReplyReader r(buffer_);
    EXPECT_EQ(r.U32(), VALUE_ARRAY);
    const uint64_t arrayRef = r.U64();
    EXPECT_EQ(r.U32(), VALUE_OBJECT);
    const uint64_t objectRef = r.U64();
    EXPECT_EQ(r.U32(), VALUE_OBJECT);
    EXPECT_EQ(r.U64(), objectRef);
    // Small table numbers, not addresses.
    EXPECT_LT(arrayRef, 16u);
    EXPECT_LT(objectRef, 16u);
    EXPECT_NE(arrayRef, objectRef);

    ASSERT_EQ(DebugRef_Array(arrayRef), record);
    // Reads the array after the script's value was freed, which works only if handing out the
    // reference also kept the record.
    EXPECT_EQ(record->rows[0].items[2].real, 3.0);
    EXPECT_EQ(DebugRef_Object(objectRef), object);
    // A reference of the wrong kind, or one never handed out, names nothing.
    EXPECT_EQ(DebugRef_Object(arrayRef), nullptr);
    // Both kinds are looked up by number, so the kind has to be checked too; otherwise an object
    // would be read as an array.
    EXPECT_EQ(DebugRef_Array(objectRef), nullptr);
    EXPECT_EQ(DebugRef_Array(0), nullptr);
    EXPECT_EQ(DebugRef_Array(12345), nullptr);
    EXPECT_EQ(DebugRef_Object(0xFFFFFFFF00000000ull), nullptr);

    // An object that left the registry is absent; the record is not read.
    ZUObjectBase_Release(object);
    EXPECT_EQ(DebugRef_Object(objectRef), nullptr);
    // Clearing gives up the table's hold on the array, so `record` must not be used from here on.
    DebugRef_Clear();
    EXPECT_EQ(DebugRef_Array(arrayRef), nullptr);
}

// Unset and undefined differ here: an unset slot is left out of both the list and the count, while
// an undefined one is sent with its id and kind word.
TEST_F(DebugReadouts, VariableBlocksSkipUnsetSlots) {
    DynValue slots[4];
    slots[0] = DynValue_Real(4);
    DynValue_SetUndefinedRaw(&slots[1]);
    slots[1].kind = VALUE_UNSET;
    DynValue_SetUndefinedRaw(&slots[2]);  // undefined: its kind word alone
    slots[3] = DynValue_Real(-1);
    Debug_WriteVariables(&buffer_, slots, true, DEBUG_LOCAL_VARIABLE_BASE, 4);
    // With the flag clear, or with no slots at all, the block shrinks to a single zero count.
    Debug_WriteVariables(&buffer_, slots, false, DEBUG_LOCAL_VARIABLE_BASE, 4);
    Debug_WriteVariables(&buffer_, nullptr, true, DEBUG_LOCAL_VARIABLE_BASE, 4);
    ReplyReader r(buffer_);
    // Slots 0, 2 and 3 are counted. Ids are the base plus the slot index, so skipping slot 1
    // leaves a gap: 200000, 200002, 200003.
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.S32(), 200000);
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), 4.0);
    EXPECT_EQ(r.S32(), 200002);
    EXPECT_EQ(r.U32(), VALUE_UNDEFINED);
    EXPECT_EQ(r.S32(), 200003);
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), -1.0);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebugReadouts, AnInstanceIsEightyFieldsInOrder) {
    const int32_t savedCount = g_InstanceVariableCount;
    // Raised only while the constructor runs, so that the instance has a slot 1 to fill below.
    g_InstanceVariableCount = 2;
    CInstance instance(3.5f, -2.25f, 100123, 4, false);
    g_InstanceVariableCount = savedCount;
    instance.m_ID = 100123;
    instance.m_ObjectIndex = 4;
    instance.m_SpriteIndex = -1;
    instance.m_ImageXScale = 2.0f;
    instance.m_Depth = -10.0f;
    instance.m_MaskIndex = -1;
    instance.SetAlarm(3, 17);
    instance.m_TimelineLoop = 1;
    instance.m_pSlots[1] = DynValue_Real(9);

    Debug_WriteInstance(&buffer_, &instance);
    ReplyReader r(buffer_);
    EXPECT_EQ(r.U32(), 100123u);  // 1 id
    EXPECT_EQ(r.U32(), 4u);       // 2 object_index
    ASSERT_EQ(r.Position(), 8);
    EXPECT_EQ(r.F32(), 3.5f);     // 3 x at byte 8
    EXPECT_EQ(r.F32(), -2.25f);   // 4 y at byte 12
    // These fields are read only to move on. Each is 4 bytes wide, so the type used for reading
    // does not affect the position.
    for (int field = 5; field <= 13; ++field) r.F32();
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);  // 14 sprite_index
    r.F32(), r.F32(), r.U32(), r.F32();  // 15-18
    EXPECT_EQ(r.U32(), 0u);             // 19 image_number without a sprite
    r.F32();                            // 20
    EXPECT_EQ(r.F32(), 2.0f);           // 21 image_xscale
    r.F32();                            // 22
    for (int alarm = 0; alarm < 12; ++alarm) EXPECT_EQ(r.S32(), alarm == 3 ? 17 : -1) << alarm;  // 23-34
    for (int field = 35; field <= 44; ++field) r.U32();
    EXPECT_EQ(r.F32(), -10.0f);  // 45 depth
    r.U32();                     // 46 visible
    EXPECT_EQ(r.S32(), -1);      // 47 mask_index
    r.U32();                     // 48 solid
    for (int field = 49; field <= 52; ++field) r.S32();
    // 53-56 without a sprite, 57-74 without a body: all 0.
    for (int field = 53; field <= 74; ++field) EXPECT_EQ(r.U32(), 0u) << field;
    for (int field = 75; field <= 78; ++field) r.U32();
    EXPECT_EQ(r.U32(), 1u);  // 79 timeline_loop
    // 79 fields of 4 bytes put the variable block at byte 316.
    ASSERT_EQ(r.Position(), 79 * 4);
    // 80: the variables, ids from 100000.
    EXPECT_EQ(r.U32(), 1u);
    // Slot 1 gives 100000 + 1. Slot 0 was never set, so the count above is 1 and not 2.
    EXPECT_EQ(r.S32(), 100001);
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), 9.0);
    EXPECT_TRUE(r.AtEnd());
}

// With flags 0 the six structure counts still go out, but no contents follow them: the instance
// count comes directly after the grid count.
TEST_F(DebugReadouts, RunStateWithoutFlagsSendsTheCounts) {
    DSList_Create();
    DSList_Create();
    DSGrid_Create(2, 2);
    Debug_WriteRunState(&buffer_, 0);
    ReplyReader r(buffer_);
    EXPECT_EQ(r.U32(), 0u);  // globals
    // Lists, stacks, maps, queues, priority queues, grids.
    for (uint32_t expected : {2u, 0u, 0u, 0u, 0u, 1u}) EXPECT_EQ(r.U32(), expected);
    EXPECT_EQ(r.U32(), 0u);  // instances
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebugReadouts, OutputIsBufferedUntilSentAndLongLinesAreDropped) {
    Debugger_WriteOutput(&buffer_);  // never used: an empty text
    Debugger_BufferOutput("one\n");
    // Longer than the whole 32766 limit, so it is dropped entirely rather than cut.
    Debugger_BufferOutput(std::string(40000, 'x').c_str());
    // "one\n" and this fill make 4 + 32758 = 32762 characters. Five more would give 32767 and are
    // refused; four more give exactly 32766.
    const std::string fill(32766 - 8, 'y');
    Debugger_BufferOutput(fill.c_str());
    Debugger_BufferOutput("12345");  // would pass 32766
    Debugger_BufferOutput("1234");   // fits exactly
    Debugger_WriteOutput(&buffer_);
    Debugger_WriteOutput(&buffer_);  // emptied by the send
    Debugger_SetErrorText("boom");
    Debugger_WriteErrorText(&buffer_);
    // Sending the error text empties it as well, so this second write yields an empty text.
    Debugger_WriteErrorText(&buffer_);
    ReplyReader r(buffer_);
    EXPECT_EQ(r.Text(), "");
    EXPECT_EQ(r.Text(), "one\n" + fill + "1234");
    EXPECT_EQ(r.Text(), "");
    EXPECT_EQ(r.Text(), "boom");
    EXPECT_EQ(r.Text(), "");
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebugReadouts, ByteBlocksArePaddedAndRequestTextsBounded) {
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    // Five bytes become 12 on the wire: the length word, then the data filled up with zeros to 8.
    // The length word keeps the unpadded 5.
    Debug_WriteBytes(&buffer_, five, 5);
    Debug_WriteBytes(&buffer_, nullptr, 0);
    ReplyReader r(buffer_);
    EXPECT_EQ(r.U32(), 5u);
    EXPECT_EQ(r.U32(), 0x04030201u);
    EXPECT_EQ(r.U32(), 0x5u);  // the fifth byte and three zero bytes
    EXPECT_EQ(r.U32(), 0u);    // length 0, no padding
    EXPECT_TRUE(r.AtEnd());

    // Texts the debugger sends: a length past the request's end reads nothing.
    uint8_t request[12] = {3, 0, 0, 0, 'a', 'b', 'c', 9, 0, 0, 0, 'z'};
    Buffer_Standard in(request, sizeof request, BUFFER_FIXED, 1, false);
    char* text = Debug_ReadString(&in);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    // Debug_ReadString hands back memory that the caller has to free.
    MEM_FREE(text);
    // The first text used 7 bytes. The next length word claims 9, but only the 'z' is left after
    // it, so null comes back.
    EXPECT_EQ(Debug_ReadString(&in), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
