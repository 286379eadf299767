// kilnrun's test game as a process on a game with a sound: with -noaudio nothing of OpenAL starts, on
// OpenAL Soft's null output the sounds load without errors (for the legacy system and for the
// audio engine), and without any output device the run logs one line, the sound libraries say
// nothing on the terminal, and the run goes on as with audio off.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "kilnrun/tests/TestGame.h"

extern char** environ;

namespace audio_test {
namespace {

class SoundProcess : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/audio_process_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        WriteGame(false);
    }
    // The game: one sound, and an object whose greeting ends the game.
    void WriteGame(bool newAudio) {
        kwdata::DataFileWriter w;
        if (newAudio) w.Options().flags |= kwdata::kOptionNewAudio;
        w.AddSound(SoundRecord("snd", w.AddWave(Wav(0.1))));
        for (const char* name : TESTGAME_CODE_ORDER) w.AddCode(name);
        kwdata::GameObject hello;
        hello.name = "obj_hello";
        hello.events.push_back(kwdata::ObjectEvent{0, 0, {0}});  // the greeting, which ends the game
        kwdata::RoomInstance instance;
        instance.object = w.AddObject(hello);
        kwdata::Room room;
        room.name = "room";
        room.instances.push_back(instance);
        w.AddRoom(room);
        std::string error;
        ASSERT_TRUE(w.WriteFile(dir_ + "/game.win", &error)) << error;
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0); }

    // Runs kilnrun headless on the game with the extra arguments, OpenAL Soft's drivers and the
    // extra environment; the log. What the run wrote to its standard output and error is kept
    // in terminal_.
    std::string Run(const std::vector<std::string>& extraArgs, const std::string& drivers,
                    const std::vector<std::string>& extraEnvironment = {}) {
        const std::string log = dir_ + "/o.log";
        std::vector<std::string> args = {TESTGAME_PATH, "-game", dir_ + "/game.win", "-headless", "-output", log,
                                         "-debugoutput", log};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.compare(0, 7, "ALSOFT_") != 0 && entry.compare(0, 5, "ALSA_") != 0) env.push_back(entry);
        }
        env.push_back("ALSOFT_DRIVERS=" + drivers);
        env.push_back("XDG_DATA_HOME=" + dir_);
        env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string terminal = dir_ + "/terminal.txt";
        posix_spawn_file_actions_addopen(&actions, 1, terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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

    std::string dir_;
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

// No output device: an unknown OpenAL Soft driver, and ALSA with a configuration that names no
// card (as on a machine without a sound card).
TEST_F(SoundProcess, WithoutAnOutputDeviceOneLineSaysSoAndTheRunGoesOnWithAudioOff) {
    const std::string noCard = dir_ + "/asound.conf";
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

}  // namespace
}  // namespace audio_test
