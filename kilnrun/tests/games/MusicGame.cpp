// Music of the legacy sound system: MP3 files beside the data file played through the media
// device that kilnrun installs, on OpenAL's null output. A background-music sound plays once to
// its end, then loops until stopped; a multimedia sound named .mid plays the .mp3 of that name.
#include "Mp3Encode.h"
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame MusicGame() {
    SampleGame g("music");
    GameBuilder& b = g.game;
    kwdata::DataFileWriter& w = b.Writer();
    auto music = [&](const std::string& name, int32_t kind, const std::string& file) {
        kwdata::Sound sound;
        sound.name = name;
        sound.kind = kind;
        sound.fileName = file;
        sound.extension = file.substr(file.rfind('.'));
        return w.AddSound(sound);
    };
    const int32_t song = music("snd_song", 1, "song.mp3");
    const int32_t tune = music("snd_tune", 3, "tune.mid");
    // A third of a second each: the song ends on its own within a few frames of real time.
    g.files["song.mp3"] = mp3_test::Mp3Sine(0.3);
    g.files["tune.mp3"] = mp3_test::Mp3Sine(0.3);

    const std::string songPlaying = Call("sound_isplaying", {Num(song)});
    const int32_t player = b.Object("obj_player");
    b.Event(player, 0, 0, Set("ended", Num(0)) + Do("sound_play", {Num(song)}) + Say(songPlaying));
    // Once the song has played to its end: loop it, stop it, then the MIDI name's MP3.
    b.Event(player, 3, 0,
            IfEqual(Get("ended"), Num(0),
                    IfEqual(songPlaying, Num(0),
                            Set("ended", Num(1)) + SayText("ended") + Do("sound_loop", {Num(song)}) +
                                Say(songPlaying) + Do("sound_stop", {Num(song)}) + Say(songPlaying) +
                                Do("sound_play", {Num(tune)}) + Say(Call("sound_isplaying", {Num(tune)})) +
                                Do("sound_stop", {Num(tune)}) + Say(Call("sound_isplaying", {Num(tune)})) +
                                Do("game_end"))));
    b.Room("rm_music", {{0, 0, player}});
    g.expected = {"1", "ended", "1", "0", "1", "0"};
    // Every file opens: the song that ended is closed before its alias is taken again.
    g.notLogged = {"error opening mp3 file", "error playing file"};
    return g;
}

}  // namespace games
