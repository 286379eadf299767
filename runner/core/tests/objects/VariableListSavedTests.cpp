// The saved form of variable lists, written and read through a real byte buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "core/VariableList.h"
#include "core/tests/objects/VariableListValues.h"
#include "core/tests/support/TestExit.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

// One table of variable names, ids from 100000: the writer and the reader both use it.
std::vector<std::string> g_Names;

// An id is a position plus 100000, so 100002 gives "ammo". Ids outside the table answer null. The
// text belongs to g_Names and is valid only until that table changes.
const char* NameOf(int32_t id) {
    int32_t i = id - 100000;
    return (i >= 0 && i < static_cast<int32_t>(g_Names.size())) ? g_Names[static_cast<size_t>(i)].c_str() : nullptr;
}

// The reverse lookup, with -1 when nothing matches. Empty entries are passed over, so blanking a
// name in the table makes its variable unknown to the reader.
int32_t IdOf(const char* name) {
    for (size_t i = 0; i < g_Names.size(); ++i)
        if (!g_Names[i].empty() && g_Names[i] == name) return 100000 + static_cast<int32_t>(i);
    return -1;
}

class SavedFormTest : public VariableListValues {
protected:
    void SetUp() override {
        g_Names = {"hp", "name", "ammo", "score"};
        VariableList_SetNameTable({NameOf, IdOf});
    }
    // Puts an empty name table back so that later tests do not call into this one's functions.
    void TearDown() override { VariableList_SetNameTable({}); }

    // Writes the list, then reads it back from the start into `into`.
    static void RoundTrip(const CVariableList& from, CVariableList& into) {
        // The buffer starts at 16 bytes and grows as needed. Writing leaves the position at the
        // end, so it has to go back to the start before the read.
        Buffer_Standard buffer(16, BUFFER_GROW, 1);
        from.Serialise(&buffer);
        buffer.Seek(0, 0);
        into.Deserialise(&buffer);
    }
};

TEST_F(SavedFormTest, RoundTripKeepsEveryVariableUnderItsName) {
    CVariableList list;
    Set(list, 100000, 10.0);
    Set(list, 100002, 30.0);
    Set(list, 100003, 40.0);
    DynValue text;
    DynValue_InitString(&text, "Ada");
    list.SetById(100001, ARRAY_INDEX_NONE, &text);
    // The list holds its own reference to the string, so the local one can go before anything is
    // written.
    DynValue_Free(&text);

    CVariableList loaded;
    Set(loaded, 100003, -1.0);  // replaced by the load
    RoundTrip(list, loaded);
    EXPECT_EQ(loaded.Count(), 4);
    EXPECT_EQ(Get(loaded, 100000), 10.0);
    EXPECT_EQ(Get(loaded, 100002), 30.0);
    EXPECT_EQ(Get(loaded, 100003), 40.0);
    VariableListEntry* e = loaded.FindById(100001);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(DynValue_GetText(&e->value), "Ada");
}

// The saved form keeps no attributes: every variable read back is enumerable, configurable and
// writable, whatever it had when it was written.
TEST_F(SavedFormTest, VariablesReadBackAreWritable) {
    CVariableList list;
    Set(list, 100000, 10.0);
    Set(list, 100002, 30.0);
    // With the attributes cleared at the source, the 7 read back can only come from the load.
    list.FindById(100002)->value.flags = 0;
    CVariableList loaded;
    RoundTrip(list, loaded);
    for (int32_t id : {100000, 100002}) {
        VariableListEntry* e = loaded.FindById(id);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->value.flags, 7u) << id;
    }
}

TEST_F(SavedFormTest, WrittenNamesComeFromTheSameTableTheReaderUses) {
    CVariableList list;
    Set(list, 100002, 5.0);
    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    list.Serialise(&buffer);
    buffer.Seek(0, 0);
    // The record starts with the number of entries as a signed 32-bit value, and the name of the
    // first entry follows as a string. No numeric id is read in between.
    DynValue count = DynValue_Real(0.0);
    buffer.Read(BUFFER_S32, &count);
    EXPECT_EQ(DynValue_ToReal(&count), 1.0);
    char* name = buffer.ReadString();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "ammo");
    // The string returned by ReadString belongs to the caller and goes back through MEM_FREE.
    MEM_FREE(name);
}

TEST_F(SavedFormTest, BucketOrderIsReversedByTheReader) {
    // 68 names are needed for the ids to reach 100067.
    g_Names.assign(68, "");
    for (size_t i = 0; i < g_Names.size(); ++i) g_Names[i] = "v" + std::to_string(i);
    CVariableList list;
    Set(list, 100003, 3.0);
    Set(list, 100067, 67.0);
    // The two ids differ by 64, so both masked with 63 give bucket 35. The later insert sits at
    // the head.
    ASSERT_EQ(list.BucketHead((100003) & 63)->key.i32, 100067);

    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    list.Serialise(&buffer);
    buffer.Seek(0, 0);
    DynValue count = DynValue_Real(0.0);
    buffer.Read(BUFFER_S32, &count);
    char* first = buffer.ReadString();
    EXPECT_STREQ(first, "v67");
    MEM_FREE(first);

    CVariableList loaded;
    RoundTrip(list, loaded);
    VariableListEntry* head = loaded.BucketHead(100003 & 63);
    ASSERT_NE(head, nullptr);
    // The writer goes from head to tail, 100067 then 100003, and the reader puts each entry at the
    // head, so 100003 ends up first. A second round trip would turn the order back.
    EXPECT_EQ(head->key.i32, 100003);
    EXPECT_EQ(head->next->key.i32, 100067);
}

TEST_F(SavedFormTest, UnknownNameIsSkippedWithAWarningAndLaterEntriesStillRead) {
    CVariableList list;
    Set(list, 100000, 1.0);   // bucket 32
    Set(list, 100001, 2.0);   // bucket 33 ("name")
    Set(list, 100002, 3.0);   // bucket 34
    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    list.Serialise(&buffer);

    // The running game has no variable "name" any more.
    g_Names = {"hp", "", "ammo"};
    TestExitGuard guard;
    buffer.Seek(0, 0);
    CVariableList loaded;
    // The value of the unknown variable has to be read even though it is dropped; otherwise the
    // next name would be read from the wrong position and 100002 would be lost.
    loaded.Deserialise(&buffer);
    EXPECT_EQ(loaded.Count(), 2);
    EXPECT_EQ(Get(loaded, 100000), 1.0);
    EXPECT_EQ(Get(loaded, 100002), 3.0);
    EXPECT_FALSE(loaded.HasId(100001));
    EXPECT_NE(guard.MainText().find("WARNING: Load game failed to find variable \"name\"\n"), std::string::npos);
}

TEST_F(SavedFormTest, NamedPropertiesAreWrittenUnderTheirNames) {
    CVariableList list;
    // This entry is keyed by the text alone. It comes back as 100003 because the reader looks the
    // name up and "score" is at position 3.
    VariableListEntry* e = VariableListEntry_NewNamed(&g_VariableEntryPool, "score");
    e->value = DynValue_Real(99.0);
    list.Insert(e);
    CVariableList loaded;
    RoundTrip(list, loaded);
    EXPECT_EQ(Get(loaded, 100003), 99.0);
}

TEST_F(SavedFormTest, ValueKeyedPropertyIsSkippedAndTheRestStillRead) {
    CVariableList list;
    // An entry keyed by a value has no variable name. It is written under an empty one, which the
    // reader cannot resolve, so it is dropped with a warning.
    DynValue key = DynValue_Real(5.0);
    VariableListEntry* keyed = VariableListEntry_NewKeyed(&g_VariableEntryPool, &key);
    keyed->value = DynValue_Real(-1.0);
    list.Insert(keyed);
    Set(list, 100002, 3.0);
    Set(list, 100000, 1.0);
    TestExitGuard guard;
    CVariableList loaded;
    RoundTrip(list, loaded);
    EXPECT_EQ(loaded.Count(), 2);
    EXPECT_EQ(Get(loaded, 100000), 1.0);
    EXPECT_EQ(Get(loaded, 100002), 3.0);
    EXPECT_NE(guard.MainText().find("WARNING: Load game failed to find variable \"\"\n"), std::string::npos);
}

TEST_F(SavedFormTest, TruncatedRecordStopsReading) {
    CVariableList list;
    Set(list, 100000, 1.0);
    Set(list, 100002, 3.0);
    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    list.Serialise(&buffer);
    // Claim far more entries than the record holds.
    buffer.Seek(0, 0);
    // Only the count at the front is overwritten; the two entries behind it stay whole. The reader
    // has to stop when the data runs out, not loop two billion times, and it keeps what it has
    // read.
    DynValue huge = DynValue_Real(2000000000.0);
    buffer.Write(BUFFER_S32, &huge);
    buffer.Seek(0, 0);
    TestExitGuard guard;
    CVariableList loaded;
    loaded.Deserialise(&buffer);
    EXPECT_EQ(loaded.Count(), 2);
    EXPECT_EQ(Get(loaded, 100002), 3.0);
}

TEST_F(SavedFormTest, EmptyBufferReadsAnEmptyList) {
    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    // Not even the count can be read now. The old variable must still disappear, since loading
    // replaces the contents and does not merge into them.
    buffer.Resize(0);
    CVariableList loaded;
    Set(loaded, 100000, 1.0);
    loaded.Deserialise(&buffer);
    EXPECT_EQ(loaded.Count(), 0);
}

}  // namespace KW_LOCAL
}  // namespace
