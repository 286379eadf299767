// The TMLN chunk: time lines with their names and moments, empty slots, and damaged entries.
#include <string>

#include "core/Code.h"
#include "game/TimeLine.h"
#include "game/tests/LoaderFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;

// Builds a small data file in memory, loads it and hands its TMLN chunk to the time-line loader,
// then checks the table or the reported error. The layout recorded while building tells the tests
// where the chunk and its entries lie. The damage tests first load the file intact, overwrite
// single words in the loaded bytes and call the loader again. The table and the error state are
// global, so both are reset between cases.
class TimeLineLoad : public loader_test::LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        TimeLine_Init();
    }
    // Undoes SetUp in reverse order.
    void TearDown() override {
        TimeLine_FreeAll();
        LoaderTest::TearDown();
    }

    // Two code entries; time line 0 "tl_a" with moments 10 (code 1) and 30 (no action), slot 1
    // empty, time line 2 "tl_b" with moment -4 (code 0).
    static DataFileWriter Writer() {
        DataFileWriter w;
        w.AddCode("code0");
        w.AddCode("code1");
        w.AddTimeLine(TimeLine{"tl_a", {TimeLineMoment{10, {1, 0}}, TimeLineMoment{30, {}}}});
        w.AddEmptyTimeLine();
        w.AddTimeLine(TimeLine{"tl_b", {TimeLineMoment{-4, {0}}}});
        return w;
    }
    // Fills layout_ as well as the bytes. The offsets in it fit only the file built last, so build
    // and load belong together.
    std::vector<uint8_t> BuildWithLayout(const DataFileWriter& w) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(w.Build(bytes, &error, &layout_)) << error;
        return bytes;
    }
    // Loads the file, then hands its TMLN chunk to the loader.
    bool LoadTimeLines(const std::vector<uint8_t>& bytes) {
        if (!Load(bytes)) return false;
        const ChunkPlace* place = layout_.Chunk("TMLN");
        EXPECT_NE(place, nullptr);
        if (!place) return false;
        return TimeLine_Load(g_GameData.view, DataChunk{place->bodyOffset, place->length});
    }
    // Reads the loaded bytes with whatever a test has written into them since. It relies on an
    // earlier LoadTimeLines having found the chunk.
    bool LoadAgain() {
        const ChunkPlace* place = layout_.Chunk("TMLN");
        return TimeLine_Load(g_GameData.view, DataChunk{place->bodyOffset, place->length});
    }

    DataFileLayout layout_;
};

TEST_F(TimeLineLoad, NamesMomentsAndEmptySlots) {
    ASSERT_TRUE(LoadTimeLines(BuildWithLayout(Writer())));
    ASSERT_EQ(TimeLine_Count(), 3);
    EXPECT_STREQ(TimeLine_GetName(0), "tl_a");
    // An empty slot still takes up an index, which is why "tl_b" is found at 2 and not at 1.
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_STREQ(TimeLine_GetName(2), "tl_b");
    EXPECT_EQ(TimeLine_Find("tl_b"), 2);

    const CTimeLine* a = TimeLine_Data(0);
    ASSERT_EQ(a->GetMomentCount(), 2);
    EXPECT_EQ(a->GetMomentTime(0), 10);
    EXPECT_EQ(a->GetMomentTime(1), 30);
    const TimeLineAction first = a->GetMomentEvent(0);
    ASSERT_EQ(first.kind, TimeLineAction::EVENT);
    ASSERT_TRUE(first.event->IsDefined());
    EXPECT_EQ(first.event->m_pCode->m_Index, 1);  // the first action's code
    const TimeLineAction second = a->GetMomentEvent(1);
    ASSERT_EQ(second.kind, TimeLineAction::EVENT);
    EXPECT_FALSE(second.event->IsDefined());  // no action: nothing to run
    EXPECT_EQ(TimeLine_Data(2)->GetMomentTime(0), -4);
}

TEST_F(TimeLineLoad, PreparingSetsTheTimeLineEventContext) {
    ASSERT_TRUE(LoadTimeLines(BuildWithLayout(Writer())));
    EXPECT_TRUE(TimeLine_Prepare());
    EXPECT_EQ(g_EventContext.type, EVENT_TIMELINE_MOMENT);
    EXPECT_EQ(g_EventContext.number, -4);
    EXPECT_EQ(g_EventContext.object, 2);
}

TEST_F(TimeLineLoad, LoadingAgainReplacesTheTable) {
    const std::vector<uint8_t> bytes = BuildWithLayout(Writer());
    ASSERT_TRUE(LoadTimeLines(bytes));
    // The extra time line makes the count 4. Falling back to 3 after the second load shows that
    // the table is replaced, not appended to.
    TimeLine_Add();
    EXPECT_EQ(TimeLine_Count(), 4);
    ASSERT_TRUE(LoadAgain());
    EXPECT_EQ(TimeLine_Count(), 3);
    TimeLine_Init();
    EXPECT_EQ(TimeLine_Count(), 0);
}

// Each damage is found before anything is read from outside the file. The loaded private copy
// is damaged and its chunk handed to the loader again.
TEST_F(TimeLineLoad, DamagedEntriesAreLoadErrors) {
    // Within the entry, offset 0 leads to the name, 4 holds the moment count and 12 leads to the
    // first moment's action list.
    const struct {
        const char* what;
        uint32_t entryOffset;  // within time line 0's entry
        uint32_t value;        // 0xFFFFFFFF: two bytes before the file's end
        const char* message;
    } cases[] = {
        {"moment count", 4, 0x7fffffffu, "moments"},
        {"action list", 12, 0xFFFFFFFFu, "action list"},
        {"name", 0, 0xFFFFFFFFu, "name of time line 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadTimeLines(BuildWithLayout(Writer())));
        const DataFileView& view = g_GameData.view;
        const uint32_t entry = layout_.Entry("TMLN", 0);
        // The file's size is known only at run time, hence the marker value. Size minus 2 is still
        // inside the file, but a 4-byte read there runs over the end, so checking the start offset
        // alone would not catch it.
        view.PutU32(entry + c.entryOffset, c.value == 0xFFFFFFFFu ? static_cast<uint32_t>(view.size) - 2 : c.value);
        EXPECT_FALSE(LoadAgain());
        EXPECT_TRUE(DataFile_HasError());
        EXPECT_NE(std::string(DataFile_ErrorText()).find(c.message), std::string::npos) << DataFile_ErrorText();
        // The error and the table outlast the loop pass, so both are cleared before the next case.
        DataFile_ClearError();
        TimeLine_Init();
    }
}

TEST_F(TimeLineLoad, AnActionOutsideTheFileOrTheCodeTableIsALoadError) {
    for (const bool outside : {true, false}) {
        SCOPED_TRACE(outside ? "outside the file" : "unknown code entry");
        ASSERT_TRUE(LoadTimeLines(BuildWithLayout(Writer())));
        const DataFileView& view = g_GameData.view;
        const uint32_t entry = layout_.Entry("TMLN", 0);
        // Follows the offsets from the entry to the action list of the moment at 10, and from
        // there to its first action, whose code index lies 32 bytes in. The file has code entries
        // 0 and 1, so 7 names none. An action placed 20 bytes before the end starts inside the
        // file, but its code index would lie outside.
        const uint32_t list = view.U32(entry + 12);
        const uint32_t action = view.U32(list + 4);
        if (outside)
            view.PutU32(list + 4, static_cast<uint32_t>(view.size) - 20);
        else
            view.PutU32(action + 32, 7);
        EXPECT_FALSE(LoadAgain());
        EXPECT_TRUE(DataFile_HasError());
        DataFile_ClearError();
        TimeLine_Init();
    }
}

TEST_F(TimeLineLoad, AListLongerThanItsChunkIsALoadError) {
    ASSERT_TRUE(LoadTimeLines(BuildWithLayout(Writer())));
    // The chunk's first word is the number of time lines; 1000 entries cannot fit into a chunk
    // written for 3.
    g_GameData.view.PutU32(layout_.Chunk("TMLN")->bodyOffset, 1000);
    // Empties the table first, so the count of 0 below shows that the failed load added nothing.
    TimeLine_Init();
    EXPECT_FALSE(LoadAgain());
    EXPECT_TRUE(DataFile_HasError());
    EXPECT_EQ(TimeLine_Count(), 0);
    DataFile_ClearError();
}

}  // namespace KW_LOCAL
}  // namespace
