// The saved-game form of script values, written into and read back from a byte buffer.
#include "BufferTestSupport.h"

namespace {
namespace KW_LOCAL {

// Saves script values into a byte buffer, seeks back and loads them, then compares kinds and
// payloads. The stream has no index or lengths to resynchronise on, so values must be loaded in
// the order they were saved, and a load has to consume exactly what its save wrote. SavedValue
// releases whatever a test or a load put into it, including what a failed load left behind. Later
// tests feed hand-made damaged streams and a ring buffer that wraps inside a value.
struct SavedValue {
    DynValue value = DynValue_Undefined();
    ~SavedValue() { DynValue_Free(&value); }
};

// Saves the values in order into a fresh grow buffer and loads them back in order.
std::vector<std::unique_ptr<SavedValue>> RoundTrip(const std::vector<const DynValue*>& values, Buffer_Standard& b) {
    for (const DynValue* v : values) DynValue_Save(v, &b);
    b.Seek(0, 0);
    std::vector<std::unique_ptr<SavedValue>> loaded;
    for (size_t i = 0; i < values.size(); ++i) {
        // Each value gets its own heap block because a loaded array records the address of the
        // value that owns it. Stored directly in the vector, the values would move when it grows
        // and that address would go stale.
        loaded.push_back(std::make_unique<SavedValue>());
        EXPECT_TRUE(DynValue_Load(&loaded.back()->value, &b));
    }
    return loaded;
}

TEST(DynValueSave, RealAndStringRoundTrip) {
    Buffer_Standard b(1, BUFFER_GROW, 1);
    DynValue real = DynValue_Real(-12.375);
    SavedValue text;
    // The accented letter takes two bytes in UTF-8, so the text has 5 bytes, or 6 with its
    // terminator.
    DynValue_SetString(&text.value, "caf\xc3\xa9");
    auto loaded = RoundTrip({&real, &text.value}, b);
    EXPECT_EQ(loaded[0]->value.kind, VALUE_REAL);
    EXPECT_EQ(loaded[0]->value.real, -12.375);
    EXPECT_EQ(loaded[1]->value.kind, VALUE_STRING);
    EXPECT_STREQ(DynValue_GetText(&loaded[1]->value), "caf\xc3\xa9");
    // kind word, the double, kind word, the text and its terminator
    EXPECT_EQ(b.m_Position, 4 + 8 + 4 + 6);
}

TEST(DynValueSave, StringWithoutTextKeepsTheValuesAfterItInStep) {
    Buffer_Standard b(1, BUFFER_GROW, 1);
    DynValue nullString = DynValue_Undefined();
    // A string kind with a null pointer still has to write a payload. Without one, the load would
    // take the bytes of the next value as this string's text.
    nullString.kind = VALUE_STRING;
    nullString.str = nullptr;
    DynValue after = DynValue_Real(42);
    auto loaded = RoundTrip({&nullString, &after}, b);
    EXPECT_EQ(loaded[0]->value.kind, VALUE_STRING);
    // The missing text is stored as the one-byte text 0x04.
    EXPECT_STREQ(DynValue_GetText(&loaded[0]->value), "\x04");
    EXPECT_EQ(loaded[1]->value.kind, VALUE_REAL);
    EXPECT_EQ(loaded[1]->value.real, 42);
}

TEST(DynValueSave, NestedTwoRowArrayRoundTrip) {
    SavedValue array;
    SavedValue inner;
    DynValue seven = DynValue_Real(7), eight = DynValue_Real(8);
    // The value starts undefined; asking for an element to write turns it into an array and
    // extends the row as needed.
    DynValue_Assign(DynValue_ArrayElementForWrite(&inner.value, ArrayIndex(0, 0)), &seven);
    DynValue_Assign(DynValue_ArrayElementForWrite(&inner.value, ArrayIndex(0, 1)), &eight);
    DynValue first = DynValue_Real(1.5);
    SavedValue two;
    DynValue_SetString(&two.value, "two");
    DynValue_Assign(DynValue_ArrayElementForWrite(&array.value, ArrayIndex(0, 0)), &first);
    DynValue_Assign(DynValue_ArrayElementForWrite(&array.value, ArrayIndex(0, 1)), &two.value);
    DynValue_Assign(DynValue_ArrayElementForWrite(&array.value, ArrayIndex(1, 0)), &inner.value);

    Buffer_Standard b(1, BUFFER_GROW, 1);
    auto loaded = RoundTrip({&array.value}, b);
    const DynValue& v = loaded[0]->value;
    ASSERT_EQ(v.kind, VALUE_ARRAY);
    ASSERT_NE(v.arr, nullptr);
    // The owner must be the loaded value itself, not a temporary used during the load.
    EXPECT_EQ(v.arr->owner, &v);
    ASSERT_EQ(v.arr->rowCount, 2);
    ASSERT_EQ(v.arr->rows[0].length, 2);
    EXPECT_EQ(v.arr->rows[0].items[0].real, 1.5);
    EXPECT_STREQ(DynValue_GetText(&v.arr->rows[0].items[1]), "two");
    ASSERT_EQ(v.arr->rows[1].length, 1);
    const DynValue& nested = v.arr->rows[1].items[0];
    ASSERT_EQ(nested.kind, VALUE_ARRAY);
    ASSERT_EQ(nested.arr->rowCount, 1);
    ASSERT_EQ(nested.arr->rows[0].length, 2);
    EXPECT_EQ(nested.arr->rows[0].items[0].real, 7);
    EXPECT_EQ(nested.arr->rows[0].items[1].real, 8);
    // Nothing is left over: the load consumed every byte that the save produced.
    EXPECT_EQ(b.m_Position, b.m_UsedSize);
}

TEST(DynValueSave, TaggedRealSavesOnlyItsKindWord) {
    DynValue map = DynValue_Real(5);
    // The tag sits in the top bit of the kind word, so the whole word no longer equals VALUE_REAL
    // and the payload 5 is not written. The load must skip the payload by the same rule, or it
    // would swallow the start of the next value.
    map.kind = VALUE_REAL | KIND_TAG_MAP;
    DynValue after = DynValue_Real(2);
    Buffer_Standard b(1, BUFFER_GROW, 1);
    DynValue_Save(&map, &b);
    EXPECT_EQ(b.m_Position, 4);
    EXPECT_EQ(BufferBytes(b, 0, 4), (std::vector<uint8_t>{0, 0, 0, 0x80}));
    DynValue_Save(&after, &b);
    b.Seek(0, 0);
    SavedValue first, second;
    DynValue_Load(&first.value, &b);
    DynValue_Load(&second.value, &b);
    EXPECT_EQ(first.value.kind, VALUE_REAL | KIND_TAG_MAP);
    // The 5 is lost in the round trip; the payload comes back as zero bits.
    EXPECT_EQ(first.value.bits, 0u);
    EXPECT_EQ(second.value.kind, VALUE_REAL);
    EXPECT_EQ(second.value.real, 2);
}


// Damaged streams: the load stops with false instead of recursing without end or reading on.
// Each nesting level is {kind 2, one row, one element}.
std::vector<uint8_t> NestedArrays(int32_t levels, bool endWithReal) {
    std::vector<uint8_t> bytes;
    auto s32 = [&](int32_t n) {
        // Lowest byte first, as the buffer stores it. The cast to unsigned keeps the shift free of
        // sign bits.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i)));
    };
    for (int32_t i = 0; i < levels; ++i) {
        s32(VALUE_ARRAY);
        s32(1);
        s32(1);
    }
    // Without the closing real, the stream ends exactly where the innermost element's kind word
    // should start.
    if (endWithReal) {
        s32(VALUE_REAL);
        for (int i = 0; i < 8; ++i) bytes.push_back(0);
    }
    return bytes;
}

TEST(DynValueSave, DamagedStreamsEndTheLoad) {
    struct Case {
        const char* what;
        int32_t type;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    // Nesting is limited somewhere between 200 levels, 200 * 12 + 12 = 2412 bytes, and 100,000.
    // The limit is also what ends the wrap case, where reading never runs out of bytes. The other
    // rows end because the data is short, and the huge row count must fail although only four
    // bytes follow it.
    const std::vector<Case> cases = {
        {"200 nested arrays", BUFFER_GROW, NestedArrays(200, true), true},
        {"100,000 nested arrays", BUFFER_GROW, NestedArrays(100000, true), false},
        // The ring repeats the same array header for ever.
        {"a wrap buffer of one array header", BUFFER_WRAP, NestedArrays(1, false), false},
        {"an array cut short", BUFFER_FIXED, NestedArrays(3, false), false},
        {"a real cut short", BUFFER_FIXED, {0, 0, 0, 0, 1, 2, 3}, false},
        {"a row count of 2^31 - 1", BUFFER_FIXED, {2, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer_Standard b(static_cast<int32_t>(c.bytes.size()), c.type, 1);
        SetBytes(b, c.bytes);
        // SetBytes copies past Write, so the used size has to be set by hand before the load can
        // count these bytes as content.
        b.m_UsedSize = b.m_Size;
        SavedValue v;
        EXPECT_EQ(DynValue_Load(&v.value, &b), c.loads);
    }
}

TEST(DynValueSave, ASavedWrapBufferValueLoadsBack) {
    SavedValue array;
    DynValue one = DynValue_Real(1), two = DynValue_Real(2);
    DynValue_Assign(DynValue_ArrayElementForWrite(&array.value, ArrayIndex(0, 0)), &one);
    DynValue_Assign(DynValue_ArrayElementForWrite(&array.value, ArrayIndex(0, 1)), &two);
    // kind, rows, length, two reals with their kinds: 36 bytes, in a ring of exactly that size
    Buffer_Standard b(36, BUFFER_WRAP, 1);
    // Starting at 20 leaves 16 bytes before the end: three header words and the first element's
    // kind. Its 8-byte real then begins at offset 0 and the second element ends at 20 again, so
    // the save fills the ring without overwriting its own start.
    b.Seek(0, 20);
    DynValue_Save(&array.value, &b);
    b.Seek(0, 20);
    SavedValue loaded;
    ASSERT_TRUE(DynValue_Load(&loaded.value, &b));
    ASSERT_EQ(loaded.value.kind, VALUE_ARRAY);
    ASSERT_EQ(loaded.value.arr->rows[0].length, 2);
    EXPECT_EQ(loaded.value.arr->rows[0].items[1].real, 2);
}

}  // namespace KW_LOCAL
}  // namespace
