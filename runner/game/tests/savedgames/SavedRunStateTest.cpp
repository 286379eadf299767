// The run-state block: written from the run state, read into a staging record, applied.
#include <cstring>

#include "game/tests/savedgames/SavedGameFixture.h"

namespace {
namespace KW_LOCAL {

// Writes a known run state to a buffer with Game_SaveGlobals, resets the globals and reads the
// buffer back with Game_LoadGlobals. An intact stream must restore the values, and a shortened or
// wrongly numbered one must leave the run state exactly as it was. SetRunState picks values that
// differ from a fresh state, so that a field left out of the stream would be noticed.
class SavedRunState_ : public SavedGameTest {
protected:
    void SetRunState() {
        RunState& s = g_RunState;
        s.gameId = 77;
        // The fraction shows how the score is stored: 1234 comes back, so it is cut off and not
        // rounded to 1235.
        s.score = 1234.9;
        s.showScore = false;
        s.captionSet = true;
        // The caption is heap memory held by the run state, so a literal must not be assigned
        // here. "Pts: " needs 6 of the 8 bytes with its zero.
        s.captionScore = static_cast<char*>(MEM_ALLOC(8));
        std::strcpy(s.captionScore, "Pts: ");
        s.lives = 3;
        s.showLives = true;
        s.health = 42.25;
        s.showHealth = true;
        s.cursorSprite = 5;
        s.transitionKind = 2;
        s.drawingEnabled = false;
        g_StepCounter = 99;
        RoomChangeCode = -1;
    }
};

TEST_F(SavedRunState_, StreamStartsWithTheFormatNumberAndRoundTrips) {
    SetRunState();
    IBuffer* buffer = Buffer_Get(Buffer_CreateByType(64, BUFFER_GROW, 1));
    ASSERT_NE(buffer, nullptr);
    Game_SaveGlobals(buffer);
    const uint8_t start[4] = {0x53, 0x03, 0x00, 0x00};
    ASSERT_GE(buffer->m_UsedSize, 4);
    EXPECT_EQ(std::memcmp(buffer->GetData(), start, 4), 0);
    // 14 s32, one f64 and the texts "Pts: ", "" and "Health: " with their zero bytes.
    EXPECT_EQ(buffer->m_Position, 14 * 4 + 8 + 6 + 1 + 9);

    // After this reset the expected values can only come from the stream.
    Run_FreeGlobals();
    Run_InitGlobals();
    buffer->Seek(0, 0);
    ASSERT_TRUE(Game_LoadGlobals(buffer));
    const RunState& s = g_RunState;
    EXPECT_EQ(s.gameId, 77);
    EXPECT_EQ(s.score, 1234);  // whole numbers in the stream
    EXPECT_FALSE(s.showScore);
    EXPECT_TRUE(s.captionSet);
    EXPECT_STREQ(s.captionScore, "Pts: ");
    EXPECT_STREQ(s.captionLives, "");
    EXPECT_STREQ(s.captionHealth, "Health: ");
    EXPECT_EQ(s.lives, 3);
    EXPECT_TRUE(s.showLives);
    EXPECT_DOUBLE_EQ(s.health, 42.25);
    EXPECT_TRUE(s.showHealth);
    EXPECT_EQ(s.cursorSprite, 5);
    EXPECT_EQ(s.transitionKind, 2);
    EXPECT_FALSE(s.drawingEnabled);
    EXPECT_EQ(g_StepCounter, 99);
}

TEST_F(SavedRunState_, DamagedStreamsChangeNothing) {
    SetRunState();
    IBuffer* saved = Buffer_Get(Buffer_CreateByType(64, BUFFER_GROW, 1));
    Game_SaveGlobals(saved);
    // Copied up to the write position, which is 80 bytes for this state; the case that drops the
    // last byte keeps 79.
    const std::vector<uint8_t> whole(saved->GetData(), saved->GetData() + saved->m_Position);

    struct Case {
        const char* name;
        size_t keep;      // bytes of the stream kept
        uint8_t first;    // the format number's low byte
    } const cases[] = {
        {"empty", 0, 0x53},
        {"format number cut", 2, 0x53},
        {"cut inside the counters", 20, 0x53},
        {"cut inside a caption", 33, 0x53},
        {"cut before the last flag", whole.size() - 1, 0x53},
        {"wrong format number", whole.size(), 0x54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh state with two markers, score 5 and step 1. The stream
        // holds 1234, 99 and game id 77, so any field applied too early shows.
        Run_FreeGlobals();
        Run_InitGlobals();
        g_RunState.score = 5;
        g_StepCounter = 1;
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep));
        // The empty case has no first byte to replace.
        if (!bytes.empty()) bytes[0] = c.first;
        // The buffer holds exactly the stream: its end is the end of the data.
        const int32_t index = Buffer_CreateByType(static_cast<int32_t>(bytes.size()), BUFFER_GROW, 1);
        IBuffer* buffer = Buffer_Get(index);
        if (!bytes.empty()) buffer->WriteBlock(bytes.data(), 1, static_cast<int32_t>(bytes.size()));
        buffer->Seek(0, 0);
        EXPECT_FALSE(Game_LoadGlobals(buffer));
        EXPECT_EQ(g_RunState.score, 5);
        EXPECT_EQ(g_StepCounter, 1);
        EXPECT_EQ(g_RunState.gameId, 0);
        Buffer_Delete(index);
    }
}

}  // namespace KW_LOCAL
}  // namespace
