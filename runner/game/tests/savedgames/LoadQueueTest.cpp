// The load queue: game_load and game_load_buffer only queue; their warnings.
#include "game/tests/savedgames/SavedGameFixture.h"

namespace {
namespace KW_LOCAL {

class LoadQueue : public SavedGameTest {};

TEST_F(LoadQueue, MissingFileIsReportedAndNothingQueued) {
    Game_LoadFile("nothing.sav");
    EXPECT_NE(Log().find("WARNING: Game load failed, "), std::string::npos);
    EXPECT_NE(Log().find(" not found\n"), std::string::npos);
    EXPECT_EQ(Game_QueuedLoadBuffer(), -1);
    EXPECT_EQ(Game_QueuedFileBuffer(), -1);
}

TEST_F(LoadQueue, NullNameIsReported) {
    Game_LoadFile(nullptr);
    EXPECT_EQ(Log(), "WARNING: Game load failed, null filename passed\n");
    EXPECT_EQ(Game_QueuedLoadBuffer(), -1);
}

TEST_F(LoadQueue, AFileIsReadIntoABufferAndASecondLoadIsRefused) {
    WriteSaveFile("one.sav", {0x53, 0x03, 0x00, 0x00, 7});
    WriteSaveFile("two.sav", {1, 2, 3});
    Game_LoadFile("one.sav");
    const int32_t queued = Game_QueuedLoadBuffer();
    ASSERT_NE(queued, -1);
    EXPECT_EQ(Game_QueuedFileBuffer(), queued);
    IBuffer* buffer = Buffer_Get(queued);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->m_UsedSize, 5);
    EXPECT_EQ(buffer->GetData()[4], 7);
    EXPECT_EQ(buffer->m_Alignment, 1);

    Game_LoadFile("two.sav");
    EXPECT_NE(Log().find("WARNING: Load game being ignored due to load game already queued\n"), std::string::npos);
    EXPECT_EQ(Game_QueuedLoadBuffer(), queued);
    // The refused file's buffer is gone again: the next free slot is the one it took.
    const int32_t next = Buffer_CreateByType(4, BUFFER_GROW, 1);
    EXPECT_EQ(Buffer_Get(next + 1), nullptr);
    // A buffer queue request is refused too while the file waits.
    EXPECT_FALSE(Game_QueueLoadBuffer(next));
    Game_ClearLoadQueue();
    EXPECT_EQ(Buffer_Get(queued), nullptr);
}

TEST_F(LoadQueue, BufferRequestsKeepTheLastAndRefuseMissingBuffers) {
    const int32_t a = Buffer_CreateByType(8, BUFFER_GROW, 1);
    const int32_t b = Buffer_CreateByType(8, BUFFER_GROW, 1);
    EXPECT_TRUE(Game_QueueLoadBuffer(a));
    EXPECT_TRUE(Game_QueueLoadBuffer(b));
    EXPECT_EQ(Game_QueuedLoadBuffer(), b);
    EXPECT_FALSE(Game_QueueLoadBuffer(999));
    EXPECT_EQ(Log(), "WARNING: No buffer available for 999\n");
    EXPECT_EQ(Game_QueuedLoadBuffer(), b);
    // A script's buffer is not deleted when the queue is emptied.
    Game_ClearLoadQueue();
    EXPECT_NE(Buffer_Get(b), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
