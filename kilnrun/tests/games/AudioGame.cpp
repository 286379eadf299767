// Audio on OpenAL's null output: a sound of group 0 played and stopped, a sound of group 1
// refused until its group is loaded, the load's event, then the same sound played.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

// A 16-bit mono PCM WAV image of half a second of a quiet square wave.
std::vector<uint8_t> HalfSecondWav() {
    const uint32_t rate = 22050, samples = rate / 2, dataBytes = samples * 2;
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(t[k]));
    };
    tag("RIFF"), u32(36 + dataBytes), tag("WAVE"), tag("fmt "), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2),
        u16(2), u16(16), tag("data"), u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) u16(i / 25 % 2 ? 2000 : 0x10000 - 2000);
    return out;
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

}  // namespace games
