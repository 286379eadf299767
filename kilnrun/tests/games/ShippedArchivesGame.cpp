// Zip archives shipped beside the data file, unpacked into the save area: "levels.zip" whole,
// "patch.zip" whose "a.txt" fails its CRC check (not written, "b.txt" beside it is); then a copy
// of "patch.zip" saved as "levels.zip" in the save area, which goes before the shipped one; and
// an archive that is nowhere.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame ShippedArchivesGame(const std::vector<uint8_t>& levels, int levelEntries, const std::vector<uint8_t>& patch) {
    SampleGame g("shipped archives");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Script("say", Ksc(R"(show_debug_message("@ " + argument0 + " " + string(argument1)))"));
    b.Room("rm_archives", {}, Ksc(R"(
        say("levels", zip_unzip("levels.zip", "levels"))
        say("patch", zip_unzip("patch.zip", "patch"))
        say("patch a.txt", file_exists("patch/a.txt"))
        say("patch b.txt", file_exists("patch/b.txt"))
        var copy = buffer_load("patch.zip")
        buffer_save(copy, "levels.zip")
        buffer_delete(copy)
        say("saved levels", zip_unzip("levels.zip", "again"))
        say("missing", zip_unzip("missing.zip", "none"))
    )"));
    g.files["levels.zip"] = levels;
    g.files["patch.zip"] = patch;
    g.expected = {"levels " + std::to_string(levelEntries), "patch 2", "patch a.txt 0", "patch b.txt 1",
                  "saved levels 2", "missing 0"};
    g.logged = {"UNZIP: CRC mismatch in entry a.txt", "/shipped archives/missing.zip for decompression"};
    g.notLogged = {"read underflow detected"};
    return g;
}

}  // namespace games
