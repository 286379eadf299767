// The stored text forms: exact texts, round trips and refused records.
#include <cstring>
#include <random>

#include "core/MemoryManager.h"
#include "storage/DSContainers.h"
#include "storage/DSGrid.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/DSTextForm.h"
#include "storage/DSValue.h"
#include "storage/tests/ds/DSTestSupport.h"

namespace {
namespace KW_LOCAL {

class DSTextForm : public DSTest {};

// Takes over a text made by a writer.
std::string Take(char* text) {
    // The text is copied before its buffer is freed, and a null text gives an empty string.
    std::string s = text ? text : "";
    MEM_FREE(text);
    return s;
}

// Gives the eight digits of a 32-bit number with the lowest byte first, as the stored texts have
// them: 301 is 0x12D and becomes 2D010000, and -1 becomes FFFFFFFF. The buffer holds the eight
// digits and the terminator.
std::string Hex32(int32_t v) {
    char b[9];
    auto u = static_cast<uint32_t>(v);
    std::snprintf(b, sizeof(b), "%02X%02X%02X%02X", u & 255, (u >> 8) & 255, (u >> 16) & 255, u >> 24);
    return b;
}

// A version word, the count 2, then one record per value. A record is a kind word and its payload:
// eight bytes for the real 1, a length word and the bytes for the string.
const char* kListText = "2D0100000200000000000000000000000000F03F010000000100000061";

TEST_F(DSTextForm, ListOfOneAndAWritesTheStoredText) {
    CDS_List list;
    DynValue one = R(1), a = S("a");
    list.Add(&one);
    list.Add(&a);
    EXPECT_EQ(Take(list.WriteText()), kListText);

    // Reading into a second list shows that the text alone is enough to rebuild the values.
    CDS_List back;
    ASSERT_TRUE(back.ReadText(kListText, false));
    ASSERT_EQ(back.Size(), 2);
    EXPECT_EQ(back.GetItem(0)->real, 1.0);
    EXPECT_EQ(TextOf(*back.GetItem(1)), "a");
    // Lower-case digits read the same.
    std::string lower = kListText;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    CDS_List fromLower;
    ASSERT_TRUE(fromLower.ReadText(lower.c_str(), false));
    EXPECT_EQ(Take(fromLower.WriteText()), kListText);
}

// The version word is written for an empty structure too, so four of the five are left empty and
// compared by their first eight digits only. A reader tells by this word whether a text is of its
// own kind.
TEST_F(DSTextForm, EachStructureStartsWithItsVersion) {
    CDS_Stack stack;
    DynValue one = R(1);
    stack.Push(&one);
    EXPECT_EQ(Take(stack.WriteText()), "650000000100000000000000000000000000F03F");
    CDS_Queue queue;
    CDS_Priority pq;
    CDS_Grid2D grid;
    CDS_List list;
    EXPECT_EQ(Take(queue.WriteText()).substr(0, 8), "C9000000");
    EXPECT_EQ(Take(list.WriteText()).substr(0, 8), "2D010000");
    EXPECT_EQ(Take(pq.WriteText()).substr(0, 8), "F5010000");
    EXPECT_EQ(Take(grid.WriteText()).substr(0, 8), "59020000");
}

// The three words after the version are tail 1, head 0 and capacity 16. All 16 slots follow, the
// used one first and then 15 records of kind 0 with a zero payload, so the length of the text
// depends on the capacity and not on the size.
TEST_F(DSTextForm, QueueWritesEverySlotUpToItsCapacity) {
    CDS_Queue queue;
    DynValue seven = R(7);
    queue.Enqueue(&seven);
    std::string zeroRecord = "00000000" "0000000000000000";
    std::string expected = "C9000000" + Hex32(1) + Hex32(0) + Hex32(16) + "00000000" "0000000000001C40";
    for (int i = 0; i < 15; ++i) expected += zeroRecord;
    EXPECT_EQ(Take(queue.WriteText()), expected);
    CDS_Queue back;
    ASSERT_TRUE(back.ReadText(expected.c_str(), false));
    EXPECT_EQ(back.Size(), 1);
    EXPECT_EQ(back.Capacity(), 16);
    EXPECT_EQ(back.Head()->real, 7.0);
}

TEST_F(DSTextForm, RoundTripKeepsStringsAndNestedArrays) {
    DynValue array = Undef();
    double row[] = {1.5, 2.5};
    DynValue_NewRealArray(&array, 2, row);
    // The array has one row of two reals so far; writing to row 1 gives it a second row, so the
    // text must carry a length for each row.
    DynValue* nested = DynValue_ArrayElementForWrite(&array, ArrayIndex(1, 0));
    DynValue_SetString(nested, "inner");
    CDS_List list;
    DynValue s = S("h\xC3\xA9llo");
    list.Add(&s);
    list.Add(&array);
    // The list must keep its own hold on the array, since the text is written after this release.
    DS_Release(&array);
    std::string text = Take(list.WriteText());
    // Emptied first, so that what is checked below can only come from the text.
    list.Clear();
    ASSERT_TRUE(list.ReadText(text.c_str(), false));
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(TextOf(*list.GetItem(0)), "h\xC3\xA9llo");
    const DynValue* a = list.GetItem(1);
    ASSERT_EQ(a->kind, static_cast<uint32_t>(VALUE_ARRAY));
    ASSERT_EQ(a->arr->rowCount, 2);
    EXPECT_EQ(a->arr->rows[0].length, 2);
    EXPECT_EQ(a->arr->rows[0].items[1].real, 2.5);
    EXPECT_EQ(TextOf(a->arr->rows[1].items[0]), "inner");
    // Writing the rebuilt list must give the same text again, which also covers parts the checks
    // above don't look at.
    EXPECT_EQ(Take(list.WriteText()), text);
}

// Bools and int64s are stored as their kind word alone. The kind survives a round trip but the
// value doesn't: true comes back as 0, and so does 123456789012345.
TEST_F(DSTextForm, KindsWithoutPayloadComeBackAsZeroOfTheirKind) {
    CDS_List list;
    DynValue t = Bool(true), big = I64(123456789012345);
    list.Add(&t);
    list.Add(&big);
    std::string text = Take(list.WriteText());
    EXPECT_EQ(text, "2D010000" + Hex32(2) + Hex32(VALUE_BOOL) + Hex32(VALUE_INT64));
    ASSERT_TRUE(list.ReadText(text.c_str(), false));
    EXPECT_EQ(list.GetItem(0)->kind, static_cast<uint32_t>(VALUE_BOOL));
    EXPECT_EQ(list.GetItem(0)->real, 0.0);
    EXPECT_EQ(list.GetItem(1)->kind, static_cast<uint32_t>(VALUE_INT64));
    EXPECT_EQ(list.GetItem(1)->i64, 0);
}

TEST_F(DSTextForm, AnotherVersionLeavesTheStructureAsItWas) {
    CDS_List list;
    DynValue keep = R(42);
    list.Add(&keep);
    // A stack's text, an empty one, one that isn't hex and one that ends inside the version word.
    // The version has to be checked before the old items are dropped, or the 42 would be lost.
    const char* others[] = {"650000000100000000000000000000000000F03F", "", "not hex at all", "2D01"};
    for (const char* text : others) {
        EXPECT_FALSE(list.ReadText(text, false)) << text;
        ASSERT_EQ(list.Size(), 1);
        EXPECT_EQ(list.GetItem(0)->real, 42.0);
    }
}

TEST_F(DSTextForm, ImpossibleCountsAreRefusedAndShortRecordsReadZeros) {
    CDS_List list;
    DynValue keep = R(42);
    list.Add(&keep);
    // A negative count, a count far beyond what the text could hold, and the same two faults
    // inside an array, in its row count and its row length. The last two show up only after the
    // list's own count has been accepted, so the old items must outlive that point.
    const std::string refused[] = {
        "2D010000" + Hex32(-1),
        "2D010000" + Hex32(0x7FFFFFFF),
        "2D010000" + Hex32(1) + Hex32(VALUE_ARRAY) + Hex32(0x7FFFFFFF),
        "2D010000" + Hex32(1) + Hex32(VALUE_ARRAY) + Hex32(1) + Hex32(-3),
    };
    for (const std::string& text : refused) {
        EXPECT_FALSE(list.ReadText(text.c_str(), false)) << text;
        ASSERT_EQ(list.Size(), 1);
        EXPECT_EQ(list.GetItem(0)->real, 42.0);
    }
    // Promises three items and a string of five bytes, but ends after two bytes. A modest count
    // like this is accepted: the string becomes "ab" and the two items with no text left become
    // reals of 0.
    std::string shortRecord = "2D010000" + Hex32(3) + Hex32(VALUE_STRING) + Hex32(5) + "6162";
    ASSERT_TRUE(list.ReadText(shortRecord.c_str(), false));
    ASSERT_EQ(list.Size(), 3);
    EXPECT_EQ(TextOf(*list.GetItem(0)), "ab");  // the string takes what remains
    EXPECT_EQ(list.GetItem(1)->kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(list.GetItem(2)->real, 0.0);
}

TEST_F(DSTextForm, OtherStructuresRefuseImpossibleHeaders) {
    CDS_Grid2D grid;
    ASSERT_TRUE(grid.Init(2, 2));
    // The second size is 65536 by 65536, which is 2^32 cells. That product wraps to 0 in 32 bits,
    // so a check on a 32-bit product would let it through.
    for (const std::string& text : {"59020000" + Hex32(-1) + Hex32(2), "59020000" + Hex32(65536) + Hex32(65536)}) {
        EXPECT_FALSE(grid.ReadText(text.c_str(), false));
        EXPECT_EQ(grid.Width(), 2);
    }
    CDS_Queue queue;
    // Head past tail, tail past capacity: a queue could not hold these.
    for (const std::string& text : {"C9000000" + Hex32(1) + Hex32(2) + Hex32(4), "C9000000" + Hex32(9) + Hex32(0) + Hex32(4)}) {
        EXPECT_FALSE(queue.ReadText(text.c_str(), false));
    }
    CDS_Stack stack;
    EXPECT_FALSE(stack.ReadText(("65000000" + Hex32(-7)).c_str(), false));
    CDS_Priority pq;
    // 0x40000000 is 2^30, so multiplying it by 4, or by a multiple of 4, gives 0 in 32 bits.
    EXPECT_FALSE(pq.ReadText(("F5010000" + Hex32(0x40000000)).c_str(), false));
}

TEST_F(DSTextForm, DeeplyNestedArraysAreRefused) {
    std::string text = "2D010000" + Hex32(1);
    // Each turn opens an array of one row with one element, and that element is the array opened
    // by the next turn. The nesting thus goes five levels past DS_TEXT_MAX_DEPTH, and the whole
    // text is refused rather than cut at the limit.
    for (int i = 0; i < DS_TEXT_MAX_DEPTH + 5; ++i) text += Hex32(VALUE_ARRAY) + Hex32(1) + Hex32(1);
    CDS_List list;
    EXPECT_FALSE(list.ReadText(text.c_str(), false));
    EXPECT_EQ(list.Size(), 0);
}

TEST_F(DSTextForm, AnArrayHoldingItselfIsWrittenOnce) {
    DynValue array = Undef();
    double row[] = {1.0, 2.0};
    DynValue_NewRealArray(&array, 2, row);
    // Make element 1 refer to the array itself.
    DynValue* self = &array.arr->rows[0].items[1];
    // The fields are set directly, so the reference that the element now holds has to be counted
    // by hand.
    self->kind = VALUE_ARRAY;
    self->arr = array.arr;
    array.arr->refCount++;
    CDS_List list;
    list.Add(&array);
    std::string text = Take(list.WriteText());
    // The array is written with its one row of two elements. Where it meets itself again it is
    // written as an array of 0 rows, which ends the recursion.
    EXPECT_EQ(text, "2D010000" + Hex32(1) + Hex32(VALUE_ARRAY) + Hex32(1) + Hex32(2) + Hex32(0) + "000000000000F03F" +
                        Hex32(VALUE_ARRAY) + Hex32(0));
    // Break the cycle before letting go.
    array.arr->refCount--;
    *self = DynValue_Real(0);
    // The plain assignment to the element releases nothing, hence the count lowered by hand. With
    // the cycle left in place, the array would keep itself alive after this release.
    DS_Release(&array);
}

TEST_F(DSTextForm, LegacyRecordsCarryARealAndATextForEveryValue) {
    // In the legacy form each record has a kind, eight bytes of real, a length and that many text
    // bytes, whatever the kind. So the real 1.5 carries a length of 0, and the string carries a
    // real of 0 before "hi".
    std::string text = "2D010000" + Hex32(2) + Hex32(VALUE_REAL) + "000000000000F83F" + Hex32(0) + Hex32(VALUE_STRING) +
                       "0000000000000000" + Hex32(2) + "6869";
    CDS_List list;
    ASSERT_TRUE(list.ReadText(text.c_str(), true));
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list.GetItem(0)->real, 1.5);
    EXPECT_EQ(TextOf(*list.GetItem(1)), "hi");
    CDS_List modern;
    // Read the current way, the first record ends after the 1.5. Its length word 0 is then taken
    // for the next kind, which is a real, and the string's kind word becomes part of that real's
    // payload.
    ASSERT_TRUE(modern.ReadText(text.c_str(), false));
    EXPECT_EQ(modern.GetItem(1)->kind, static_cast<uint32_t>(VALUE_REAL));  // read the current way: no text
}

TEST_F(DSTextForm, RestoredMarksOwnNothing) {
    // The map has to get handle 0, because that is the handle looked up at the end.
    int32_t map = DSMap_CreateWithBuckets(16);
    ASSERT_EQ(map, 0);
    // The record is the map mark's kind word with no handle after it. The kind is restored, but
    // clearing the list must not destroy a map, as the mark read from a text doesn't stand for
    // ownership.
    std::string text = "2D010000" + Hex32(1) + Hex32(static_cast<int32_t>(KIND_TAG_MAP));
    CDS_List list;
    ASSERT_TRUE(list.ReadText(text.c_str(), false));
    EXPECT_EQ(list.GetItem(0)->kind, KIND_TAG_MAP);
    list.Clear();
    EXPECT_TRUE(DS_Exists(DS_KIND_MAP, 0));
}

TEST_F(DSTextForm, GridsWriteColumnMajor) {
    CDS_Grid2D grid;
    ASSERT_TRUE(grid.Init(2, 1));
    DynValue one = R(1), two = R(2);
    grid.SetCell(0, 0, &one);
    grid.SetCell(1, 0, &two);
    std::string text = Take(grid.WriteText());
    // Width comes before height in the header. With a height of 1 each column is a single cell, so
    // the cells follow by rising x.
    EXPECT_EQ(text, "59020000" + Hex32(2) + Hex32(1) + Hex32(0) + "000000000000F03F" + Hex32(0) + "0000000000000040");
    CDS_Grid2D back;
    ASSERT_TRUE(back.ReadText(text.c_str(), false));
    EXPECT_EQ(back.Width(), 2);
    EXPECT_EQ(back.Cell(1, 0)->real, 2.0);
}

TEST_F(DSTextForm, PriorityWritesPrioritiesThenValues) {
    CDS_Priority pq;
    DynValue v = S("v"), p = R(2);
    // Add takes the value first and the priority second, while the text has them the other way
    // round: the count, the priority 2, then the string.
    pq.Add(&v, &p);
    std::string text = Take(pq.WriteText());
    EXPECT_EQ(text, "F5010000" + Hex32(1) + Hex32(0) + "0000000000000040" + Hex32(1) + Hex32(1) + "76");
    CDS_Priority back;
    ASSERT_TRUE(back.ReadText(text.c_str(), false));
    EXPECT_EQ(TextOf(*back.FindMax()), "v");
}

// Damaged texts: every reader either refuses or rebuilds a structure it can use.
TEST_F(DSTextForm, DamagedTextsAreReadSafely) {
    // The fixed seed makes every run try the same texts, so a failure can be repeated.
    std::mt19937 rng(11);
    // 26 characters, matching the remainder used to pick one. The last four aren't hex digits; two
    // of them are the separators of map texts.
    const char* digits = "0123456789ABCDEFabcdef:,xZ";
    std::string versions[] = {"65000000", "C9000000", "2D010000", "F5010000", "59020000"};
    for (int round = 0; round < 400; ++round) {
        std::string text = versions[round % 5];
        // Up to 119 pieces follow the version. The numbers run from -2 to 13, so they often pass
        // as counts, lengths or kinds, and sometimes are negative.
        int n = static_cast<int>(rng() % 120);
        for (int i = 0; i < n; ++i) {
            // Mostly small numbers in 32-bit little-endian, sometimes noise.
            if (rng() % 4 == 0) text += digits[rng() % 26];
            else text += Hex32(static_cast<int32_t>(rng() % 16) - 2);
        }
        // The version changes each round and the form every five rounds, so ten rounds pair each
        // version with both forms.
        bool legacy = (round / 5) % 2 == 1;
        CDS_Stack stack;
        CDS_Queue queue;
        CDS_List list;
        CDS_Priority pq;
        CDS_Grid2D grid;
        CDS_HashMap map(4);
        // Every structure is offered the same text, whichever version it starts with. One that
        // accepts it is then used, since a bad count or index may only show in a later call.
        if (stack.ReadText(text.c_str(), legacy)) MEM_FREE(stack.WriteText());
        if (queue.ReadText(text.c_str(), legacy)) {
            // Adding a value relies on the restored head, tail and capacity, and the loop ends
            // only if they are consistent.
            DynValue v = R(1);
            queue.Enqueue(&v);
            while (queue.Dequeue()) {
            }
        }
        if (list.ReadText(text.c_str(), legacy)) {
            if (list.Size() < 200) list.Sort(true);
            MEM_FREE(list.WriteText());
        }
        if (pq.ReadText(text.c_str(), legacy)) {
            DynValue out = Undef();
            pq.DeleteMax(&out);
            pq.DeleteMin(&out);
            DS_Release(&out);
        }
        if (grid.ReadText(text.c_str(), legacy)) MEM_FREE(grid.WriteText());
        // Map texts have no version word, so the result isn't looked at and the map must be
        // writable either way.
        map.ReadText(text.c_str());
        MEM_FREE(map.WriteText());
    }
}

class DSMapText : public DSTest {};

TEST_F(DSMapText, WritesTheStoredForm) {
    struct Case {
        const char* what;
        DynValue key, value;
        const char* text;
    };
    // An entry is flags, key and value. The flags are 1 for a string key plus 2 for a string
    // value, so two strings give 3. Strings are written as the hex of their bytes. Numbers have
    // their highest byte first and lose zero bytes at the end: 1 is 3FF0000000000000 and becomes
    // 3FF0, 2 becomes 40, and 0 leaves nothing. The int64 5 ends in a byte that isn't zero, so all
    // 16 digits stay.
    const Case cases[] = {
        {"string key, real 1", S("a"), R(1), "1:61:3FF0"},
        {"real key 2, string value", R(2), S("xy"), "2:40:7879"},
        {"real 0 writes an empty field", S("a"), R(0), "1:61:"},
        {"-1 and 0.5", R(-1), R(0.5), "0:BFF0:3FE0"},
        {"int64 key 5", I64(5), R(1), "0:0000000000000005:3FF0"},
        {"both strings", S("k"), S("v"), "3:6B:76"},
    };
    for (const Case& c : cases) {
        CDS_HashMap map;
        map.Add(&c.key, &c.value);
        EXPECT_EQ(Take(map.WriteText()), c.text) << c.what;
    }
    CDS_HashMap empty;
    EXPECT_EQ(Take(empty.WriteText()), "");
}

TEST_F(DSMapText, ReadsTheStoredForm) {
    CDS_HashMap map;
    ASSERT_TRUE(map.ReadText("1:61:3FF0,2:40:7879"));
    EXPECT_EQ(map.Size(), 2);
    DynValue a = S("a"), two = R(2);
    EXPECT_EQ(map.Find(&a)->value.real, 1.0);
    EXPECT_EQ(TextOf(map.Find(&two)->value), "xy");

    // Reading replaces what the map held, so the size falls from 2 to 1, and the empty value field
    // is a real of 0.
    ASSERT_TRUE(map.ReadText("1:61:"));
    EXPECT_EQ(map.Size(), 1);
    EXPECT_EQ(map.Find(&a)->value.real, 0.0);

    ASSERT_TRUE(map.ReadText("0:0000000000000005:3FF0"));
    MapEntry* e = map.FindFirst();
    EXPECT_EQ(e->key.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(e->key.bits, 5u);  // a tiny subnormal real, not the int64 5

    // The same key twice: the later value replaces the earlier, and a walk ends.
    ASSERT_TRUE(map.ReadText("1:61:3FF0,2:40:7879,1:61:40,2:40:7A"));
    EXPECT_EQ(map.Size(), 2);
    EXPECT_EQ(map.Find(&a)->value.real, 2.0);
    EXPECT_EQ(TextOf(map.Find(&two)->value), "z");
    int32_t walked = 0;
    // FindNext searches by key, so a key stored twice could lead the walk back to its first copy
    // for ever. The limit of 10 turns that into a failed check instead of a hang.
    for (MapEntry* e = map.FindFirst(); e && walked < 10; e = map.FindNext(&e->key)) ++walked;
    EXPECT_EQ(walked, 2);

    // An empty text is a valid map without entries, the counterpart of what an empty map writes.
    ASSERT_TRUE(map.ReadText(""));
    EXPECT_EQ(map.Size(), 0);
}

TEST_F(DSMapText, MalformedTextsStopAtTheirEnd) {
    // Missing fields, too many digits, odd digit counts, characters that aren't hex and bare
    // separators: the reader accepts them all and has to stop at the terminator.
    const char* texts[] = {"1", "1:", "1:61", "1:61:", "0:112233445566778899AABB:3", "0:3FF:3", "3:6:7", "0:zz:qq,", ",,,"};
    for (const char* t : texts) {
        CDS_HashMap map;
        EXPECT_TRUE(map.ReadText(t)) << t;
    }
    CDS_HashMap map;
    // The key has 22 digits, but a number takes only the first 16.
    map.ReadText("0:112233445566778899AABB:3");
    EXPECT_EQ(map.FindFirst()->key.bits, 0x1122334455667788u);
    // Missing digits count as zeros on the right, also when their number is odd: 3FF becomes
    // 3FF0000000000000, the real 1.
    map.ReadText("0:3FF:0");
    EXPECT_EQ(map.FindFirst()->key.bits, 0x3FF0000000000000u);
}

}  // namespace KW_LOCAL
}  // namespace
