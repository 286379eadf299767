// Audio on OpenAL's null output: a sound of group 0 played and stopped, a sound of group 1
// refused until its group is loaded, the load's event, then the same sound played. And the games
// whose output the captured-sound tests listen to: sync groups, and gains below 0.
#include "kilnrun/tests/games/CapturedSound.h"
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

// A 16-bit mono PCM WAV image of half a second of a quiet square wave.
std::vector<uint8_t> HalfSecondWav() {
    const int32_t rate = 22050;
    std::vector<int16_t> samples(rate / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = i / 25 % 2 ? 2000 : -2000;
    return WavImage(samples, rate);
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame AudioGame() {
    SampleGame g("audio");
    GameBuilder& b = g.game;
    kwdata::DataFileWriter& w = b.Writer();
    w.Options().flags |= kwdata::kOptionNewAudio;
    w.AddAudioGroup("audiogroup_default");
    const int32_t group = w.AddAudioGroup("sfx");
    kwdata::Sound base;
    base.name = "snd_base";
    base.fileName = "snd_base.wav";
    base.preload = 0;
    base.audioIndex = w.AddWave(KW_LOCAL::HalfSecondWav());
    const int32_t baseSound = w.AddSound(base);
    kwdata::Sound grouped = base;
    grouped.name = "snd_grouped";
    grouped.fileName = "snd_grouped.wav";
    grouped.preload = static_cast<uint32_t>(group);
    grouped.audioIndex = w.AddGroupWave(group, KW_LOCAL::HalfSecondWav());
    const int32_t groupedSound = w.AddSound(grouped);

    const int32_t player = b.Object("obj_player");
    const std::string play = Call("audio_play_sound", {Num(groupedSound), Num(0), Num(0)});
    b.Event(player, 0, 0,
            Set("voice", Call("audio_play_sound", {Num(baseSound), Num(0), Num(0)})) + Say(Get("voice")) +
                Say(Call("audio_is_playing", {Get("voice")})) + Do("audio_stop_sound", {Get("voice")}) +
                Say(Call("audio_is_playing", {Get("voice")})) + Say(play) +
                Say(Call("audio_group_is_loaded", {Num(group)})) + Say(Call("audio_group_load", {Num(group)})) +
                Say(Call("audio_group_load", {Num(group)})));
    b.Event(player, 7, 72,
            Say(Loaded("type")) +
                Say(Loaded("group_id")) +
                Say(Call("audio_group_is_loaded", {Num(group)})) + Set("voice", play) +
                Say(Call("audio_is_playing", {Get("voice")})) + Do("game_end"));
    b.Room("rm_audio", {{0, 0, player}});
    // The first play handle is 400001; a stopped voice no longer plays at once; a sound of an
    // unloaded group answers -1; a second load while the first runs is refused.
    g.expected = {"400001", "1", "0", "-1", "0", "1", "0", "audiogroup_load", "1", "1", "1"};
    return g;
}

namespace {
namespace KW_LOCAL {

// A game with the new-audio option and its default audio group, in which no OpenAL error may be
// logged.
SampleGame NewAudioGame(const std::string& name) {
    SampleGame g(name);
    g.game.Writer().Options().flags |= kwdata::kOptionNewAudio;
    g.game.Writer().AddAudioGroup("audiogroup_default");
    g.notLogged = {"OpenAL error"};
    return g;
}

// Adds the Ogg image as a sound of the default audio group that the engine keeps compressed in
// memory and decodes as it plays.
int32_t AddOggSound(kwdata::DataFileWriter& w, const std::string& name, const std::vector<uint8_t>& ogg) {
    kwdata::Sound sound;
    sound.name = name;
    sound.preload = 0;
    sound.kind = 102;
    sound.fileName = name + ".ogg";
    sound.extension = std::string(".ogg");
    sound.audioIndex = w.AddWave(ogg);
    return w.AddSound(sound);
}

// Adds the WAV image as a sound of the default audio group, loaded whole.
int32_t AddWavSound(kwdata::DataFileWriter& w, const std::string& name, const std::vector<uint8_t>& wav) {
    kwdata::Sound sound;
    sound.name = name;
    sound.preload = 0;
    sound.fileName = name + ".wav";
    sound.audioIndex = w.AddWave(wav);
    return w.AddSound(sound);
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame SyncGroupGame(bool loop, int32_t members, const std::vector<uint8_t>& member) {
    SampleGame g = KW_LOCAL::NewAudioGame("sync group");
    GameBuilder& b = g.game;
    KW_LOCAL::AddOggSound(b.Writer(), "snd_member", member);
    const int32_t player = b.Object("obj_player");
    b.Event(player, 0, 0, Ksc(R"(
        steps = 0
        group = audio_create_sync_group()" + std::string(loop ? "true" : "false") + R"()
        repeat ()" + std::to_string(members) + R"() audio_play_in_sync_group(group, snd_member)
        audio_start_sync_group(group)
    )"));
    // 270 frames are at least 4.5 seconds; the group, started a little later, has played 4 by
    // its own account (a minute at most).
    b.Event(player, 3, 0, Ksc(R"(
        steps += 1
        if (steps >= 270 and audio_sync_group_get_track_pos(group) >= 4) or steps == 3600 {
            show_debug_message("@ playing " + string(audio_sync_group_is_playing(group)))
            game_end()
        }
    )"));
    b.Room("rm_sync", {{0, 0, player}});
    // Ended members or not, the group plays on until it is stopped.
    g.expected = {"playing 1"};
    return g;
}

SampleGame SyncGroupPositionGame(const std::vector<uint8_t>& member, const std::vector<uint8_t>& marker) {
    SampleGame g = KW_LOCAL::NewAudioGame("sync group position");
    GameBuilder& b = g.game;
    KW_LOCAL::AddOggSound(b.Writer(), "snd_member", member);
    KW_LOCAL::AddWavSound(b.Writer(), "snd_marker", marker);
    const int32_t player = b.Object("obj_player");
    b.Event(player, 0, 0, Ksc(R"(
        marked = -1
        steps = 0
        group = audio_create_sync_group(true)
        audio_play_in_sync_group(group, snd_member)
        audio_start_sync_group(group)
    )"));
    // The marker starts between two questions for the position, told in microseconds.
    b.Event(player, 3, 0, Ksc(R"(
        steps += 1
        if marked < 0 {
            var before = audio_sync_group_get_track_pos(group)
            if before >= 1.8 {
                audio_play_sound(snd_marker, 0, false)
                var after = audio_sync_group_get_track_pos(group)
                marked = steps
                show_debug_message("@ " + string(round(before * 1000000)) + " " + string(round(after * 1000000)))
            }
        } else if steps >= marked + 20 {
            game_end()
        }
        if steps == 3600 game_end()
    )"));
    b.Room("rm_position", {{0, 0, player}});
    return g;
}

SampleGame NegativeGainGame(const std::vector<uint8_t>& tone) {
    SampleGame g = KW_LOCAL::NewAudioGame("negative gain");
    GameBuilder& b = g.game;
    KW_LOCAL::AddWavSound(b.Writer(), "snd_tone", tone);
    const int32_t player = b.Object("obj_player");
    b.Event(player, 0, 0, Ksc(R"(
        steps = 0
        first = audio_play_sound(snd_tone, 0, true)
        audio_sound_gain(first, 0.5, 0)
    )"));
    b.Event(player, 3, 0, Ksc(R"(
        steps += 1
        if steps == 30 {
            audio_sound_gain(first, -1, 0)
            show_debug_message("@ voice " + string(audio_sound_get_gain(first)))
        }
        if steps == 60 {
            audio_sound_gain(snd_tone, -1, 0)
            second = audio_play_sound(snd_tone, 0, true)
            show_debug_message("@ sound " + string(audio_sound_get_gain(snd_tone)))
        }
        if steps == 90 audio_sound_gain(snd_tone, 1, 0)
        if steps == 120 game_end()
    )"));
    b.Room("rm_gain", {{0, 0, player}});
    // The gains stay as they were set.
    g.expected = {"voice -1", "sound -1"};
    return g;
}

}  // namespace games
