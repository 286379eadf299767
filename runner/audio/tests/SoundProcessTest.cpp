// kilnrun's test game as a process on a game with a sound: with -noaudio nothing of OpenAL starts, on
// OpenAL Soft's null output the sounds load without errors (for the legacy system and for the
// audio engine), a music sound's MP3 file plays to its end on the wave-file output, and without
// any output device the run logs one line, the sound libraries say nothing on the terminal, and
// the run goes on as with audio off.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "Mp3Encode.h"
#include "core/tests/support/ChildProcess.h"
#include "core/tests/support/TempFolder.h"
#include "kilnrun/tests/TestGame.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

class SoundProcess : public ::testing::Test {
protected:
    void SetUp() override {
        WriteGame(false);
    }
    // The game: one sound, and an object whose greeting ends the game. With `music`, the sound
    // is the music "song.mp3" and the object's step plays it until it ends (a room of speed 60).
    void WriteGame(bool newAudio, bool music = false) {
        kwdata::DataFileWriter w;
        if (newAudio) w.Options().flags |= kwdata::kOptionNewAudio;
        w.AddSound(music ? SoundRecord("song", -1, 1, "song.mp3") : SoundRecord("snd", w.AddWave(Wav(0.1))));
        for (const char* name : TESTGAME_CODE_ORDER) w.AddCode(name);
        int32_t step = 0;
        while (music && std::string(TESTGAME_CODE_ORDER[step]) != TESTGAME_MUSIC_STEP) ++step;
        kwdata::GameObject object;
        object.name = music ? "obj_music" : "obj_hello";
        // The greeting (code 0), which ends the game, or the music's step.
        object.events.push_back(music ? kwdata::ObjectEvent{3, 0, {step}} : kwdata::ObjectEvent{0, 0, {0}});
        kwdata::RoomInstance instance;
        instance.object = w.AddObject(object);
        kwdata::Room room;
        room.name = "room";
        if (music) room.speed = 60;
        room.instances.push_back(instance);
        w.AddRoom(room);
        std::string error;
        ASSERT_TRUE(w.WriteFile(dir_.Path("game.win"), &error)) << error;
    }

    // Runs kilnrun on the game (headless unless `windowed`) with the extra arguments, OpenAL
    // Soft's drivers and the extra environment; the log. What the run wrote to its standard
    // output and error is kept in terminal_.
    std::string Run(const std::vector<std::string>& extraArgs, const std::string& drivers,
                    const std::vector<std::string>& extraEnvironment = {}, bool windowed = false) {
        const std::string log = dir_.Path("o.log");
        std::vector<std::string> args = {TESTGAME_PATH, "-game", dir_.Path("game.win"), "-output", log,
                                         "-debugoutput", log};
        if (!windowed) args.push_back("-headless");
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<std::string> environment = {"ALSOFT_DRIVERS=" + drivers, "XDG_DATA_HOME=" + dir_.Path()};
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        const std::string terminal = dir_.Path("terminal.txt");
        kwtest::ChildProcess process({args[0], std::vector<std::string>(args.begin() + 1, args.end()), environment,
                                      {"ALSOFT_", "ALSA_"}, "", terminal});
        EXPECT_TRUE(process.Started());
        const kwtest::ChildProcess::Ended ended = process.Wait();
        EXPECT_TRUE(ended.byItself && ended.exitCode == 0) << ended.exitCode << " signal " << ended.signal;
        terminal_ = ReadAndRemove(terminal);
        return ReadAndRemove(log);
    }
    static std::string ReadAndRemove(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ::unlink(name.c_str());
        return text.str();
    }
    static bool HasLineWith(const std::string& log, const std::string& text) {
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    kwtest::TempFolder dir_{"audio_process_"};
    std::string terminal_;
};

TEST_F(SoundProcess, AudioOffStartsNoSoundLibrary) {
    const std::string log = Run({"-noaudio"}, "null");
    EXPECT_NE(log.find("Sound_Prepare() \n"), std::string::npos) << log;
    for (const char* text : {"AL ", "AL:", "ALUT", "OpenAL", "Audio is off"}) EXPECT_FALSE(HasLineWith(log, text)) << text << "\n" << log;
}

TEST_F(SoundProcess, TheNullOutputLoadsTheSoundsWithoutErrors) {
    const std::string log = Run({}, "null");
    for (const char* line : {"Sound_Init()\n", "Wave_Init()\n", "Sound_Prepare() \n"}) EXPECT_NE(log.find(line), std::string::npos) << line << log;
    for (const char* text : {"AL Error", "ALUT Error", "AL error", "ALUT error", "OpenAL error", "Audio is off"})
        EXPECT_FALSE(HasLineWith(log, text)) << text << "\n" << log;
}

TEST_F(SoundProcess, TheAudioEngineLoadsAndPreparesItsSoundsOnTheNullOutput) {
    WriteGame(true);
    const std::string log = Run({}, "null");
    const size_t load = log.find("Audio_Load()\n"), waves = log.find("Audio_WAVs()\n"), prepare = log.find("Sound_Prepare() \n");
    EXPECT_NE(load, std::string::npos) << log;
    EXPECT_NE(waves, std::string::npos) << log;
    EXPECT_LT(waves, prepare) << log;
    for (const char* text : {"Sound_Init", "skipped", "AL Error", "ALUT Error", "OpenAL error", "Audio is off"})
        EXPECT_FALSE(HasLineWith(log, text)) << text << "\n" << log;
}

// The loudest sample of a WAV file of 16-bit or float samples, from 0 to 1.
double LoudestSample(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])); };
    auto u16 = [&](size_t at) { return byte(at) | byte(at + 1) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    uint32_t format = 0, bits = 0;
    double loudest = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = u32(at + 4), body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            format = u16(body), bits = u16(body + 14);
            if (format == 0xFFFE && body + 26 <= bytes.size()) format = u16(body + 24);  // the sub-format
        } else if (id == "data") {
            const size_t end = std::min(bytes.size(), body + size), step = bits / 8;
            for (size_t p = body; step > 0 && p + step <= end; p += step) {
                double sample = 0;
                if (format == 1 && bits == 16) sample = static_cast<int16_t>(u16(p)) / 32768.0;
                if (format == 3 && bits == 32) {
                    const uint32_t word = u32(p);
                    float f;
                    std::memcpy(&f, &word, 4);
                    sample = f;
                }
                loudest = std::max(loudest, std::fabs(sample));
            }
        }
        at = body + size + (size & 1);
    }
    return loudest;
}

// A game's background music through the program's own media device: the MP3 file a music
// sound names plays on the output, here OpenAL Soft's wave-file writer, and sound_isplaying
// answers 1 until the file has played to its end, then 0, with nothing logged on the way.
TEST_F(SoundProcess, TheMusicOfAGamePlaysToItsEnd) {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == 0) GTEST_SKIP() << "no display";
    ASSERT_TRUE(mp3_test::WriteMp3(dir_.Path("song.mp3"), 0.5));
    WriteGame(false, true);
    std::ofstream(dir_.Path("openal.conf")) << "[wave]\nfile = " << dir_.Path("out.wav") << "\n";

    const std::string log = Run({}, "wave", {"ALSOFT_CONF=" + dir_.Path("openal.conf")}, true);
    const size_t playing = log.find("music playing\n"), stopped = log.find("music stopped\n");
    ASSERT_NE(playing, std::string::npos) << log;
    EXPECT_NE(stopped, std::string::npos) << log;
    EXPECT_LT(playing, stopped) << log;
    for (const char* text : {"error", "AL Error", "Audio is off"})
        EXPECT_FALSE(HasLineWith(log, text)) << text << "\n" << log;
    // A sine at half scale: spread over the two channels it stays far above silence.
    EXPECT_GT(LoudestSample(dir_.Path("out.wav")), 0.1);
}

// No output device: an unknown OpenAL Soft driver, and ALSA with a configuration that names no
// card (as on a machine without a sound card).
TEST_F(SoundProcess, WithoutAnOutputDeviceOneLineSaysSoAndTheRunGoesOnWithAudioOff) {
    const std::string noCard = dir_.Path("asound.conf");
    std::ofstream(noCard).close();
    const struct {
        const char* drivers;
        std::vector<std::string> environment;
    } cases[] = {{"nosuch", {}}, {"alsa", {"ALSA_CONFIG_PATH=" + noCard}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drivers);
        const std::string log = Run({}, c.drivers, c.environment);
        size_t lines = 0;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find("Audio is off") != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1u) << log;
        for (const char* text : {"AL Error", "ALUT Error", "AL error", "ALUT error", "OpenAL error"})
            EXPECT_FALSE(HasLineWith(log, text)) << text << "\n" << log;
        EXPECT_NE(log.find("Entering main loop"), std::string::npos) << log;
        for (const char* text : {"ALSA", "AL lib"}) EXPECT_FALSE(HasLineWith(terminal_, text)) << text << "\n" << terminal_;
    }
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
