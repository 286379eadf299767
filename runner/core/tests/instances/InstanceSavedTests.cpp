// The instance record of saved games, written and read through a real byte buffer.
#include <cstring>
#include <string>
#include <utility>

#include "core/IBuffer.h"
#include "core/VariableList.h"
#include "core/tests/instances/InstanceFixture.h"
#include "core/tests/support/TestExit.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

const char* NameOf(int32_t id) { return id == 100005 ? "lives_left" : nullptr; }
int32_t IdOf(const char* name) { return std::string(name) == "lives_left" ? 100005 : -1; }

class InstanceSavedTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        // The table has to be in place before an instance is written or read, and TearDown swaps
        // in an empty one so that it does not carry over into other tests.
        VariableList_SetNameTable({NameOf, IdOf});
        AddObject(1, 4, 0, OBJECT_FLAG_VISIBLE);
        AddObject(2, 9, 1, OBJECT_FLAG_SOLID);
    }
    void TearDown() override {
        VariableList_SetNameTable({});
        InstanceTest::TearDown();
    }
    // Writes the instance and reads the record back into a fresh instance.
    CInstance* RoundTrip(CInstance* source, bool isCurrent) {
        // The buffer starts at 64 bytes and grows, so the length of a record never matters here.
        Buffer_Standard buffer(64, BUFFER_GROW, 1);
        source->Serialise(&buffer);
        // Writing leaves the position at the end of the record, so it has to go back to the start
        // before reading.
        buffer.Seek(0, 0);
        // With false as the last argument, Make leaves the instance out of its object's lists. If
        // the loaded instance is found in such a list later, Deserialise put it there.
        CInstance* loaded = Make(0, 0, 0, false);
        loaded->Deserialise(&buffer, isCurrent);
        // The source is written a second time just to measure it. Equal numbers mean the reader
        // consumed exactly the bytes the writer produced, neither stopping early nor running into
        // whatever follows.
        EXPECT_EQ(buffer.m_Position, static_cast<int32_t>(WrittenSize(source)));
        return loaded;
    }
    // Writes both instances into one buffer, gives the game `slotCount` slots an instance, and
    // reads the two records back into fresh instances.
    std::pair<CInstance*, CInstance*> ReloadWithSlotCount(CInstance* a, CInstance* b, int32_t slotCount) {
        Buffer_Standard buffer(64, BUFFER_GROW, 1);
        a->Serialise(&buffer);
        b->Serialise(&buffer);
        // The count changes after both records are written and before the fresh instances are
        // made, so the records keep the old count while the loading side works with the new one.
        g_InstanceVariableCount = slotCount;
        buffer.Seek(0, 0);
        CInstance* la = Make(0, 0, 0, false);
        CInstance* lb = Make(0, 0, 0, false);
        la->Deserialise(&buffer, true);
        lb->Deserialise(&buffer, true);
        return {la, lb};
    }
    static int32_t WrittenSize(CInstance* source) {
        Buffer_Standard buffer(64, BUFFER_GROW, 1);
        source->Serialise(&buffer);
        return buffer.m_Position;
    }
};

TEST_F(InstanceSavedTest, RoundTripRestoresFieldsVariablesAndSlots) {
    CInstance* s = Make(100.4f, 50.0f, 2);
    // Object 2 supplies sprite 1, depth 9 and no visible flag. The values set here differ from
    // those, so the checks after the load cannot pass on the object's defaults.
    s->m_SpriteIndex = 0;
    s->m_MaskIndex = -1;
    s->m_Depth = -7.5f;
    s->m_ImageBlend = 0x123456;
    s->m_ImageAlpha = 0.5f;
    s->m_Speed = 3;
    // m_Speed was assigned directly, so this call is what derives the components: speed 3 at 90
    // degrees gives a vertical speed of -3, which is checked after the load.
    s->SetDirection(90);
    s->SetAlarm(4, 12);
    s->m_PathOriginX = 33;
    s->m_TimelineRunning = 1;
    s->m_Visible = 1;
    s->m_pSlots[1] = DynValue_Real(42.0);
    DynValue v = DynValue_Real(3.0);
    s->m_pProperties->SetById(100005, ARRAY_INDEX_NONE, &v);

    CInstance* l = RoundTrip(s, true);
    EXPECT_EQ(l->m_ID, s->m_ID);
    EXPECT_EQ(l->m_ObjectIndex, 2);
    EXPECT_EQ(l->m_SpriteIndex, 0);
    EXPECT_EQ(l->m_MaskIndex, -1);
    EXPECT_EQ(l->m_Depth, -7.5f);
    EXPECT_EQ(l->m_ImageBlend, 0x123456u);
    EXPECT_EQ(l->m_ImageAlpha, 0.5f);
    EXPECT_EQ(l->m_X, 100.4f);
    EXPECT_EQ(l->m_VSpeed, -3.0f);
    EXPECT_EQ(l->m_Direction, 90.0f);
    EXPECT_EQ(l->GetAlarm(4), 12);
    EXPECT_EQ(l->GetAlarm(5), -1);
    EXPECT_EQ(l->m_PathOriginX, 33.0f);
    EXPECT_EQ(l->m_TimelineRunning, 1);
    EXPECT_EQ(l->m_Visible, 1);
    EXPECT_EQ(l->m_Solid, 1);
    // The writer computed the dirty box first.
    EXPECT_EQ(l->m_BBoxLeft, 84);
    EXPECT_EQ(l->m_BBoxRight, 115);
    EXPECT_EQ(l->m_BBoxTop, 34);
    EXPECT_EQ(l->m_BBoxBottom, 65);
    EXPECT_EQ(l->m_pSlots[1].real, 42.0);
    DynValue out = DynValue_Real(0);
    EXPECT_TRUE(l->m_pProperties->GetById(100005, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, 3.0);
    EXPECT_EQ(m_Objects.Find(2)->m_Instances.last->instance, l);
}

TEST_F(InstanceSavedTest, DeactivatedOrNotCurrentInstancesAreNotLinked) {
    CInstance* s = Make(0, 0, 1);
    // A deactivated instance still gets its object record on loading but stays out of that
    // object's instance list. The same holds for linking when the record is read with isCurrent
    // false.
    s->m_Deactivated = 1;
    CInstance* deactivated = RoundTrip(s, true);
    EXPECT_EQ(deactivated->m_Deactivated, 1);
    EXPECT_EQ(deactivated->m_pObject, m_Objects.Find(1));
    s->m_Deactivated = 0;
    CInstance* elsewhere = RoundTrip(s, false);
    for (ObjectInstanceLink* link = m_Objects.Find(1)->m_Instances.first; link; link = link->next) {
        EXPECT_NE(link->instance, deactivated);
        EXPECT_NE(link->instance, elsewhere);
    }
    // Only with the instance active and isCurrent true is the loaded instance appended to the
    // object's list.
    CInstance* current = RoundTrip(s, true);
    EXPECT_EQ(m_Objects.Find(1)->m_Instances.last->instance, current);
}

TEST_F(InstanceSavedTest, FewerSavedSlotsWarnOncePerInstance) {
    g_InstanceVariableCount = 1;
    CInstance* a = Make(0, 0, 1);
    CInstance* b = Make(0, 0, 1);
    a->m_pSlots[0] = DynValue_Real(1.0);
    b->m_pSlots[0] = DynValue_Real(2.0);
    TestExitGuard guard;
    const auto [la, lb] = ReloadWithSlotCount(a, b, 3);
    EXPECT_EQ(la->m_pSlots[0].real, 1.0);
    EXPECT_EQ(lb->m_pSlots[0].real, 2.0);
    // The record holds one slot, so the other two of the three keep the unset kind.
    EXPECT_EQ(la->m_pSlots[2].kind, VALUE_UNSET);
    const std::string warning = "WARNING! game_load variable mismatch - unpredictable results!\n";
    std::string text = guard.MainText();
    size_t first = text.find(warning);
    // This has to stop the test on failure: npos + 1 wraps to 0, and the next search would start
    // over from the beginning of the text.
    ASSERT_NE(first, std::string::npos);
    size_t second = text.find(warning, first + 1);
    ASSERT_NE(second, std::string::npos);
    // Two matches and no third mean one warning for each of the two instances.
    EXPECT_EQ(text.find(warning, second + 1), std::string::npos);
}

TEST_F(InstanceSavedTest, MoreSavedSlotsThanTheGameHasAreReadPast) {
    g_InstanceVariableCount = 3;
    CInstance* a = Make(0, 0, 1);
    CInstance* b = Make(5, 0, 1);
    // The value sits in a slot that the loading side, with a single slot, has no room for.
    a->m_pSlots[2] = DynValue_Real(9.0);
    TestExitGuard guard;
    const auto [la, lb] = ReloadWithSlotCount(a, b, 1);
    EXPECT_EQ(la->m_SlotCount, 1);
    // The second record starts right after the first, so its position and id come out right only
    // if the two surplus slots of the first were read and dropped.
    EXPECT_EQ(lb->m_X, 5.0f);
    EXPECT_EQ(lb->m_ID, b->m_ID);
}

// A record whose slot count no data follows: the load stops at the first value it cannot read
// and says the record is damaged. The count is the last four bytes of the record.
TEST_F(InstanceSavedTest, ASlotCountWithoutItsValuesEndsTheLoad) {
    g_InstanceVariableCount = 2;
    CInstance* s = Make(0, 0, 1);
    s->m_pSlots[0] = DynValue_Real(1.0);
    s->m_pSlots[1] = DynValue_Real(2.0);
    Buffer_Standard whole(64, BUFFER_GROW, 1);
    s->Serialise(&whole);
    // The record ends with the four-byte count and two values of 12 bytes each, so the count
    // starts 28 bytes before the end.
    const int32_t countAt = whole.m_Position - 2 * 12 - 4;
    // The tails leave no value at all, a value cut after 1 or 3 bytes, and room for exactly one
    // value of 12 bytes.
    for (int32_t tail : {0, 1, 3, 12}) {
        SCOPED_TRACE(tail);
        Buffer_Standard buffer(countAt + 4 + tail, BUFFER_FIXED, 1);
        std::memcpy(buffer.m_pData, whole.m_pData, static_cast<size_t>(countAt));
        DynValue huge = DynValue_Real(2147483647.0);
        buffer.Poke(countAt, BUFFER_S32, &huge);
        // The bytes were copied straight into the buffer's memory, so the used size is set by hand
        // to cover the tail as well.
        buffer.m_UsedSize = buffer.m_Size;
        TestExitGuard guard;
        CInstance* loaded = Make(0, 0, 0, false);
        EXPECT_FALSE(loaded->Deserialise(&buffer, true));
        EXPECT_LE(buffer.m_Position, buffer.m_Size);
    }
    // The whole record still loads.
    whole.Seek(0, 0);
    TestExitGuard guard;
    // The same record with its true count and values is accepted, so the refusals above come from
    // the altered count and the short tail.
    EXPECT_TRUE(Make(0, 0, 0, false)->Deserialise(&whole, true));
}

}  // namespace KW_LOCAL
}  // namespace
