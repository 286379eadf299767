// Games of the legacy sound system listened to by the captured-sound tests: a looping sound
// faded to silence over a second at room speed 60, which takes 62 frames of 16 ms, and a master
// volume below 0.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

// Adds the WAV image as a sound of the legacy sound system.
void AddSound(GameBuilder& b, const std::string& name, const std::vector<uint8_t>& wav) {
    kwdata::Sound sound;
    sound.name = name;
    sound.fileName = name + ".wav";
    sound.audioIndex = b.Writer().AddWave(wav);
    b.Writer().AddSound(sound);
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame SoundFadeGame(const std::vector<uint8_t>& tone) {
    SampleGame g("sound fade");
    GameBuilder& b = g.game;
    KW_LOCAL::AddSound(b, "snd_tone", tone);
    const int32_t player = b.Object("obj_player");
    b.Event(player, 0, 0, Ksc(R"(
        steps = 0
        sound_loop(snd_tone)
    )"));
    b.Event(player, 3, 0, Ksc(R"(
        steps += 1
        if steps == 30 {
            sound_fade(snd_tone, 0, 1000)
            show_debug_message("@ fading")
        }
        if steps == 30 + 62 + 20 {
            show_debug_message("@ playing " + string(sound_isplaying(snd_tone)))
            game_end()
        }
    )"));
    b.Room("rm_fade", {{0, 0, player}});
    // Faded to nothing, the sound still plays.
    g.expected = {"fading", "playing 1"};
    g.notLogged = {"AL Error", "OpenAL error"};
    return g;
}

SampleGame MasterVolumeBelowZeroGame(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
    SampleGame g("master volume below 0");
    GameBuilder& b = g.game;
    KW_LOCAL::AddSound(b, "snd_first", first);
    KW_LOCAL::AddSound(b, "snd_second", second);
    const int32_t player = b.Object("obj_player");
    b.Event(player, 0, 0, Ksc(R"(
        steps = 0
        sound_global_volume(-1)
        sound_loop(snd_first)
    )"));
    b.Event(player, 3, 0, Ksc(R"(
        steps += 1
        if steps == 30 {
            sound_global_volume(1)
            sound_loop(snd_second)
        }
        if steps == 60 game_end()
    )"));
    b.Room("rm_master", {{0, 0, player}});
    g.notLogged = {"AL Error", "OpenAL error"};
    return g;
}

}  // namespace games
