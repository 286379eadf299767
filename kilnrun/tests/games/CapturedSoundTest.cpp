// CapturedSound.<subject>: games played by kilnrun in a window, their mixed output written
// sample by sample to a WAV file by OpenAL Soft's wave-file writer, and what was heard compared
// with what the game must sound like: the Ogg members of a sync group decoded here with
// libvorbisfile, the tone of a WAV sound, the levels its gains give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "kilnrun/tests/games/CapturedSound.h"
#include "kilnrun/tests/games/SampleGame.h"

namespace games {
namespace {
namespace KW_LOCAL {

// A run of the game and what it sounded like.
struct Heard {
    int exitCode = -1;
    std::string log;
    std::vector<std::string> lines;
    std::vector<double> samples;
    int32_t rate = 0;
};

// The size of each 10 ms piece of the samples from `from` on (the loudest sample in it): a
// square wave of a period of 100 samples shows its amplitude in every piece.
std::vector<double> PieceLevels(const std::vector<double>& samples, size_t from) {
    std::vector<double> levels;
    const size_t piece = kCaptureRate / 100;
    for (size_t at = from; at + piece <= samples.size(); at += piece) levels.push_back(Loudest(samples, at, at + piece));
    return levels;
}

// The levels that hold for at least `pieces` pieces in a row, in order, each the level of the
// first piece of its run, and a run's pieces within `tolerance` of it; a level held once more
// after a short change counts once.
std::vector<double> SteadyLevels(const std::vector<double>& levels, size_t pieces, double tolerance) {
    std::vector<double> steady;
    for (size_t at = 0; at < levels.size();) {
        size_t end = at + 1;
        while (end < levels.size() && std::fabs(levels[end] - levels[at]) <= tolerance) ++end;
        if (end - at >= pieces && (steady.empty() || std::fabs(steady.back() - levels[at]) > tolerance))
            steady.push_back(levels[at]);
        at = end;
    }
    return steady;
}

// The levels held for 100 ms or more in the samples from `from` on are the expected ones, in
// order, within 0.01.
void ExpectSteadyLevels(const std::vector<double>& samples, size_t from, const std::vector<double>& expected) {
    const std::vector<double> steady = SteadyLevels(PieceLevels(samples, from), 10, 0.01);
    ASSERT_EQ(steady.size(), expected.size()) << ::testing::PrintToString(steady);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(steady[i], expected[i], 0.01) << i;
}

class CapturedSound : public ::testing::Test {
protected:
    // Starts the game, written as <name>, with its output captured into <name>.wav.
    pid_t Start(SampleGame& game, const std::string& name) {
        const std::string config = CaptureConfig(InFolder(name + ".wav"));
        game.files[name + ".conf"] = std::vector<uint8_t>(config.begin(), config.end());
        game.environment = CaptureEnvironment(InFolder(name + ".conf"));
        std::string error;
        EXPECT_TRUE(folder_.Write(game, name, &error)) << error;
        return folder_.Start(name, false, game.environment);
    }
    // Waits for the game to end and reads what it logged and what was heard; the texts it must
    // not log are checked.
    Heard Finish(const SampleGame& game, pid_t pid, const std::string& name) {
        const Played played = folder_.Finish(pid, name);
        Heard heard;
        heard.exitCode = played.exitCode;
        heard.log = played.log;
        heard.lines = GameLines(played.log);
        heard.samples = ReadCapture(InFolder(name + ".wav"), &heard.rate);
        EXPECT_EQ(heard.exitCode, 0) << name << "\n" << played.log << played.stdoutText;
        EXPECT_EQ(heard.rate, kCaptureRate) << name;
        for (const std::string& text : game.notLogged) EXPECT_EQ(played.log.find(text), std::string::npos) << name << "\n" << played.log;
        return heard;
    }

    // Plays the game alone, written as <name>, and compares its lines.
    Heard Play(SampleGame& game, const std::string& name) {
        Heard heard = Finish(game, Start(game, name), name);
        EXPECT_EQ(heard.lines, game.expected) << heard.log;
        return heard;
    }

    std::string InFolder(const std::string& name) const { return folder_.Path() + "/" + name; }

    GameFolder folder_;
};

// A group that does not loop plays its member to the end once, then silence until the game
// stops it (a member taken back to the group's time within its own length came back in pieces at
// every chunk). A looping group plays its members from the same sample, each over and over: two
// members of one sound sound as the sound at twice its level.
TEST_F(CapturedSound, SyncGroupMembersPlayTogetherAndEndUnlessTheGroupLoops) {
    const std::vector<uint8_t> ogg = SineOgg(1.0, 1, 0.25);
    const std::vector<double> member = DecodeOgg(ogg);
    ASSERT_EQ(member.size(), static_cast<size_t>(kCaptureRate));
    struct Case {
        const char* name;
        bool loop;
        int32_t members;
    };
    const Case cases[] = {{"once", false, 1}, {"looping", true, 2}};
    std::vector<SampleGame> games;
    std::vector<pid_t> pids;
    for (const Case& c : cases) {
        games.push_back(SyncGroupGame(c.loop, c.members, ogg));
        pids.push_back(Start(games.back(), c.name));
    }
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const Heard heard = Finish(games[k], pids[k], c.name);
        EXPECT_EQ(heard.lines, games[k].expected) << heard.log;
        const auto model = [&](size_t i) {
            if (c.loop) return c.members * member[i % member.size()];
            return i < member.size() ? member[i] : 0.0;
        };
        std::vector<double> opening(2048);
        for (size_t i = 0; i < opening.size(); ++i) opening[i] = model(i);
        const size_t onset = FirstAbove(heard.samples, 0.01);
        ASSERT_NE(onset, std::string::npos) << "nothing was heard";
        const size_t start = BestAlignment(heard.samples, opening, onset, 64, opening.size());
        // The game plays until the group has played 4 seconds; 3.5 of them are enough to hear
        // pieces of an ended member come back at the chunks from 1.486 s on. When it ends, the
        // device closes and what the capture holds after the last sound is silence, which only a
        // group that does not loop must play.
        const size_t enough = start + 7 * kCaptureRate / 2;
        ASSERT_GE(heard.samples.size(), enough) << "the run heard too little";
        size_t end = heard.samples.size();
        if (c.loop) {
            while (end > start && std::fabs(heard.samples[end - 1]) <= 0.01) --end;
            ASSERT_GE(end, enough) << "the group fell silent at " << (end - start) / double(kCaptureRate) << " s";
        }
        // Where the capture first parts from the model, and by how much.
        size_t parted = std::string::npos;
        for (size_t i = start; i < end && parted == std::string::npos; ++i)
            if (std::fabs(heard.samples[i] - model(i - start)) > 0.01) parted = i;
        EXPECT_EQ(parted, std::string::npos)
            << "at " << (parted - start) / double(kCaptureRate) << " s: heard " << heard.samples[parted]
            << ", the model " << model(parted - start);
    }
}

// The position a sync group reports is what is being heard: a marker started in the step that
// asked for it is heard that far into the group (within a frame of 1/60 s), the group being
// mono or stereo (counting the two chunks queued ahead would put it 1.486 s or 0.743 s on). The
// game asks just before and just after starting the marker, so that a game held up between the
// two (the group playing on meanwhile) widens the span rather than failing the test.
TEST_F(CapturedSound, ASyncGroupsPositionIsWhatIsHeard) {
    const std::vector<uint8_t> marker = SquareWav(0.5, 0.6);
    const struct {
        const char* name;
        int32_t channels;
    } cases[] = {{"mono", 1}, {"stereo", 2}};
    std::vector<SampleGame> games;
    std::vector<pid_t> pids;
    for (const auto& c : cases) {
        games.push_back(SyncGroupPositionGame(SineOgg(4.0, c.channels, 0.1), marker));
        pids.push_back(Start(games.back(), c.name));
    }
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string name = cases[k].name;
        SCOPED_TRACE(name);
        const Heard heard = Finish(games[k], pids[k], name);
        ASSERT_EQ(heard.lines.size(), 1u) << heard.log;
        double before = 0, after = 0;
        ASSERT_EQ(std::sscanf(heard.lines[0].c_str(), "%lf %lf", &before, &after), 2) << heard.lines[0];
        before /= 1e6, after /= 1e6;
        // The group's sine starts from 0; the marker, a square wave, is far louder than it.
        const size_t group = FirstAbove(heard.samples, 0.02);
        ASSERT_NE(group, std::string::npos) << "the group was not heard";
        const size_t marked = FirstAbove(heard.samples, 0.4, group);
        ASSERT_NE(marked, std::string::npos) << "the marker was not heard";
        // The group played without a break up to the marker (a source run dry would put the
        // group's time behind the capture's): its sine never stays near 0 for a tenth of its
        // period.
        size_t quiet = 0, longestQuiet = 0;
        for (size_t i = group; i < marked; ++i) {
            quiet = std::fabs(heard.samples[i]) < 0.005 ? quiet + 1 : 0;
            longestQuiet = std::max(longestQuiet, quiet);
        }
        ASSERT_LT(longestQuiet, 10u) << "the group broke off before the marker";
        const double heardAt = static_cast<double>(marked - group) / kCaptureRate;
        EXPECT_GE(heardAt, before - 1.0 / 60) << "reported " << before << " s, heard " << heardAt << " s";
        EXPECT_LE(heardAt, after + 1.0 / 60) << "reported " << after << " s, heard " << heardAt << " s";
    }
}

// A gain below 0 is kept as it was set but sounds as 0: a voice at 0.5 set to -1 falls silent
// (it stayed at 0.5), a new voice of a sound at -1 is silent (it played at full level), and the
// two -1s of the first voice and its sound make no gain of 1 together; the sound set back to 1
// brings the new voice back, and nothing is logged on the way.
TEST_F(CapturedSound, AGainBelowZeroIsSilent) {
    SampleGame game = NegativeGainGame(SquareWav(3.0, 0.5));
    const Heard heard = Play(game, "gain");
    const size_t onset = FirstAbove(heard.samples, 0.05);
    ASSERT_NE(onset, std::string::npos) << "nothing was heard";
    // Each phase lasts 30 frames; a level held for 100 ms is one of them.
    ExpectSteadyLevels(heard.samples, onset, {0.25, 0.0, 0.5});
}

// The legacy sound system's master volume below 0 sounds as 0 too: a sound played under it is
// silent (it played at full level), and stays so when the volume is raised again, as sounds that
// play keep their gain until a fade or a new play sets it; a sound played then is heard.
TEST_F(CapturedSound, ALegacyMasterVolumeBelowZeroIsSilent) {
    SampleGame game = MasterVolumeBelowZeroGame(SquareWav(2.0, 0.5), SquareWav(2.0, 0.3));
    const Heard heard = Play(game, "master");
    ExpectSteadyLevels(heard.samples, 0, {0.0, 0.3});
}

// A fade of the legacy sound system runs its 62 frames at room speed 60, 1/62 of the volume a
// frame: the level steps down from full (0.5) to nothing over at least 61 frames' time (a frame
// held up stretches it), through most of the steps between (OpenAL mixing late on a busy machine
// can merge a few), never rising.
TEST_F(CapturedSound, ALegacyFadeRampsOverItsFrames) {
    SampleGame game = SoundFadeGame(SquareWav(1.0, 0.5));
    const Heard heard = Play(game, "fade");
    const size_t onset = FirstAbove(heard.samples, 0.05);
    ASSERT_NE(onset, std::string::npos) << "nothing was heard";
    const std::vector<double> levels = PieceLevels(heard.samples, onset);
    const double step = 0.5 / 62;
    const auto first = [&](size_t from, auto&& holds) {
        return static_cast<size_t>(std::find_if(levels.begin() + static_cast<ptrdiff_t>(std::min(from, levels.size())),
                                                levels.end(), holds) - levels.begin());
    };
    const size_t down = first(0, [&](double level) { return level < 0.5 - step / 2; });
    const size_t silent = first(down, [&](double level) { return level < step / 2; });
    ASSERT_LT(silent, levels.size()) << "the sound never fell silent";
    // Pieces are 10 ms: 61 frames of 1/60 s are 101.7 of them, and a fade of 30 frames 50.
    EXPECT_GE(silent - down, 90u) << "the fade took " << (silent - down) * 10 << " ms";
    std::set<long> steps;
    for (size_t i = down; i < silent; ++i) steps.insert(std::lround((0.5 - levels[i]) / step));
    EXPECT_GE(steps.size(), 31u) << "steps heard: " << ::testing::PrintToString(steps);
    for (size_t i = down + 1; i <= silent; ++i) EXPECT_LE(levels[i], levels[i - 1] + step / 4) << "rose at piece " << i;
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace games
