// The script "resource" object of a game that kilnrun loads: with the new-audio option the audio
// engine's assets are named there, after the objects and before the backgrounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"

namespace {

class ResourceObjectGame : public KilnRunProcess {};

TEST_F(ResourceObjectGame, AudioAssetsAreNamedBetweenObjectsAndBackgrounds) {
    AssembledGame game;
    game.Writer().Header().infoFlags |= kwdata::kInfoObjectModel;
    game.Writer().Options().flags |= kwdata::kOptionNewAudio;
    const std::vector<std::string> names = {"snd_zero", "snd_one", "snd_boom"};
    for (const char* name : {"resource", "snd_zero", "snd_one", "snd_boom"}) game.Declare(name, kwdata::kScopeInstance);
    game.AddString("resources");
    // Logs resource.<name> for each asset.
    std::string create = AsmLog("push.s \"resources\"\nconv.s.v\n");
    for (const std::string& name : names)
        create += AsmLog("call.i @@GlobalScope@@ [0]\n" + AsmVariable("resource", -9) + AsmVariable(name, -9));
    create += AsmCall("game_end", {});
    const int32_t code = game.Code("ksc_Object_obj_e2e_0_0", {"arguments"}, create);
    std::string error;
    ASSERT_TRUE(game.Assemble(&error)) << error;

    kwdata::DataFileWriter& w = game.Writer();
    // Object 1 and background 0 share a name with an asset: the kind added later wins.
    AddRoomWithObject(w, code, -1);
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

    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(w, "resources.win"), "-headless", "-output", log_,
                                           "-debugoutput", log_},
                            {"ALSOFT_DRIVERS=null"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // snd_zero is asset 0, snd_one background 0, snd_boom asset 2 (object 1 came before).
    const std::vector<std::string> expected = {"resources", "0", "0", "2"};
    EXPECT_EQ(LinesFrom(r.log, expected[0], expected.size()), expected) << r.log;
}

}  // namespace
