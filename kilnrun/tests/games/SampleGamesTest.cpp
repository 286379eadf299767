// SampleGames.<subject>: each game is written with the data-file writer and the bytecode
// assembler, played by kilnrun as a process (in a window unless it draws nothing and ends in
// its first room's start), and its "@ " lines compared with what the game must log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "PrivateDisplay.h"
#include "kilnrun/tests/games/SampleGame.h"

namespace games {
namespace {

// Windowed games need a display: the one the test run gives, else one of our own.
class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') display_ = std::make_unique<PrivateDisplay>();
    }
    void TearDown() override { display_.reset(); }

private:
    std::unique_ptr<PrivateDisplay> display_;
};
const auto* const g_Display = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

class SampleGames : public ::testing::Test {
protected:
    // Plays the game and compares its lines.
    void Play(SampleGame game) {
        std::string error;
        ASSERT_TRUE(folder_.Write(game, "game.win", &error)) << error;
        const Played played = folder_.Finish(folder_.Start("game.win", game.headless, game.environment), "game.win");
        EXPECT_EQ(played.exitCode, 0) << played.log << played.stdoutText;
        EXPECT_EQ(GameLines(played.log), game.expected) << played.log;
    }

    GameFolder folder_;
};

TEST_F(SampleGames, LifeEvents) { Play(LifeEventsGame()); }
TEST_F(SampleGames, ScriptCalls) { Play(ScriptCallsGame()); }
TEST_F(SampleGames, WithBlocks) { Play(WithBlocksGame()); }
TEST_F(SampleGames, DataStructures) { Play(DataStructuresGame()); }
TEST_F(SampleGames, Strings) { Play(StringsGame()); }
TEST_F(SampleGames, Rooms) { Play(RoomsGame()); }
TEST_F(SampleGames, Drawing) { Play(DrawingGame()); }
TEST_F(SampleGames, Particles) { Play(ParticlesGame()); }
TEST_F(SampleGames, Audio) { Play(AudioGame()); }
TEST_F(SampleGames, VertexBuffer) { Play(VertexBufferGame()); }
TEST_F(SampleGames, Physics) { Play(PhysicsGame()); }

}  // namespace
}  // namespace games
