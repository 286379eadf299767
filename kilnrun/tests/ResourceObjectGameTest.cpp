// The script "resource" object of a game that kilnrun loads: with the new-audio option the audio
// engine's assets are named there, after the objects and before the backgrounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"

namespace {
namespace KW_LOCAL {

class ResourceObjectGame : public KilnRunProcess {};

TEST_F(ResourceObjectGame, AudioAssetsAreNamedBetweenObjectsAndBackgrounds) {
    games::GameBuilder game("resources", true);
    game.Writer().Options().flags |= kwdata::kOptionNewAudio;
    const std::vector<std::string> names = {"snd_zero", "snd_one", "snd_boom"};
    // Logs resource.<name> for each asset, read as properties of the global object's resource.
    std::string create = games::Do("show_debug_message", {games::Str("resources")});
    for (const std::string& name : names)
        create += games::Do("show_debug_message", {games::Property(games::Global("resource"), name)});
    create += games::Do("game_end");
    // Object 1 and background 0 share a name with an asset: the kind added later wins.
    game.Event(AddRoomOfOne(game), 0, 0, create);
    kwdata::DataFileWriter& w = game.Writer();
    kwdata::GameObject namesake;
    namesake.name = "snd_boom";
    w.AddObject(namesake);
    for (const std::string& name : names) {
        kwdata::Sound sound;
        sound.name = name;
        w.AddSound(sound);
    }
    kwdata::Background background;
    background.name = "snd_one";
    w.AddBackground(background);

    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game, "resources.win"), "-headless", "-output", log_,
                                           "-debugoutput", log_},
                            {"ALSOFT_DRIVERS=null"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // snd_zero is asset 0, snd_one background 0, snd_boom asset 2 (object 1 came before).
    const std::vector<std::string> expected = {"resources", "0", "0", "2"};
    EXPECT_EQ(LinesFrom(r.log, expected[0], expected.size()), expected) << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
