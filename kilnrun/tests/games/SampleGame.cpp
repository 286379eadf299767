/*
 * Builds small pieces that sample games share, and plays written games as child processes in one
 * temporary folder. GameFolder::Write puts the data file and its companions there, Start launches
 * kilnrun on it, WaitForFile lets a test follow the running game through files it writes, and
 * Finish collects the exit code and output. The pid that Start returns is the key to the process
 * map for the last two, and the name given to Finish must be the one given to Start, since the log
 * paths are made from it.
 */
#include "kilnrun/tests/games/SampleGame.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace games {

namespace {
namespace KW_LOCAL {

// Only stops a hang: a game that waits on nothing ends in a second or two.
constexpr auto kHangDeadline = std::chrono::minutes(4);

}  // namespace KW_LOCAL
}  // namespace

std::string ReadyAtFirstStep() { return AtStep(1, WriteTextFile("ready.txt", Str("ready"))); }

// Binary mode keeps line ends and zero bytes as they are, so tests can compare files byte for
// byte.
std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

RedSpriteDrawer AddRedSpriteDrawer(GameBuilder& b, const std::string& object) {
    const int32_t sprite = b.Sprite("spr_red", 4, 4, 0xFFFF0000);
    return {sprite, b.Object(object)};
}

kwdata::RoomInstance LabelledInstance(GameBuilder& b, int32_t object, const std::string& label) {
    kwdata::RoomInstance instance;
    instance.object = object;
    // The label is pasted unescaped into the script source and into the code entry's name: "a"
    // gives ksc_Instance_a and label = "a". It must hold no double quote.
    instance.creationCode = b.Code("ksc_Instance_" + label, Ksc("label = \"" + label + "\""));
    return instance;
}

void MakePhysicsRoom(GameBuilder& b, int32_t room, float gravityY) {
    kwdata::Room& r = b.Writer().RoomAt(room);
    r.physics = true;
    r.gravityY = gravityY;
    r.pixelsToMetres = 0.1f;
}

bool GameFolder::Write(SampleGame& game, const std::string& name, std::string* error) {
    for (const auto& [file, bytes] : game.files) {
        std::ofstream out(folder_.Path(file), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // An entry with no bytes counts as a failure, so a game cannot ship an empty file this
        // way.
        if (bytes.empty() || !out.good()) {
            *error = "cannot write " + file;
            return false;
        }
    }
    return game.game.Write(folder_.Path(name), error);
}

pid_t GameFolder::Start(const std::string& name, bool headless, const std::vector<std::string>& environment,
                        const std::vector<std::string>& arguments, const std::vector<std::string>& removed) {
    const std::string log = folder_.Path(name + ".log");
    kwtest::ChildProcess::Launch launch;
    launch.program = program_.empty() ? std::string(KILNRUN_PATH) : program_;
    launch.arguments = {"-game", folder_.Path(name), "-output", log, "-debugoutput", log};
    if (headless) launch.arguments.push_back("-headless");
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    // Each game saves into the folder, keeps its temporary folder there, and plays its sounds
    // into no device, unless the environment given says otherwise.
    std::error_code made;
    std::filesystem::create_directories(folder_.Path("tmp"), made);
    const std::vector<std::string> defaults = {"TMPDIR=" + folder_.Path("tmp"), "XDG_DATA_HOME=" + folder_.Path("data"),
                                               "XDG_CONFIG_HOME=" + folder_.Path("config"), "ALSOFT_DRIVERS=null"};
    for (const std::string& variable : defaults) {
        // The name keeps its "=", so a given "TMPDIR=/x" replaces the default while
        // "TMPDIR_OLD=/x" does not.
        const std::string name = variable.substr(0, variable.find('=') + 1);
        if (std::none_of(environment.begin(), environment.end(),
                         [&](const std::string& given) { return given.rfind(name, 0) == 0; }))
            launch.environment.push_back(variable);
    }
    launch.environment.insert(launch.environment.end(), environment.begin(), environment.end());
    launch.leftOut = removed;
    launch.output = folder_.Path(name + ".stdout");
    kwtest::ChildProcess process(launch);
    const pid_t pid = process.Pid();
    // Only a process that started is kept; for any other pid WaitForFile answers "" and Finish an
    // exit code of -1.
    if (process.Started()) processes_.emplace(pid, std::move(process));
    return pid;
}

// An empty file answers "" just like a missing one, so a game must write some text as its signal.
// A file left by an earlier run in the folder matches at once, so remove it before playing again.
std::string GameFolder::WaitForFile(const std::string& name, pid_t pid) {
    const auto process = processes_.find(pid);
    if (process == processes_.end()) return "";
    std::string text;
    process->second.WaitUntil(
        [&] {
            std::error_code error;
            // The game changes the folder during the scan. With the error code, a failed step ends
            // this pass instead of throwing, and the next poll scans afresh.
            for (auto entry = std::filesystem::recursive_directory_iterator(folder_.Path(), error);
                 entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
                if (entry->path().filename() == name) {
                    text = ReadFile(entry->path().string());
                    return true;
                }
            return false;
        },
        KW_LOCAL::kHangDeadline);
    return text;
}

Played GameFolder::Finish(pid_t pid, const std::string& name) {
    Played played;
    const auto process = processes_.find(pid);
    if (process == processes_.end()) return played;
    played.exitCode = process->second.Wait(KW_LOCAL::kHangDeadline).exitCode;
    // The pid is forgotten here, so a second Finish for it gives the default result.
    processes_.erase(process);
    played.log = ReadFile(folder_.Path(name + ".log"));
    played.stdoutText = ReadFile(folder_.Path(name + ".stdout"));
    std::error_code error;
    // Games running at the same time share this folder, so one still running may have its entries
    // listed here.
    for (auto entry = std::filesystem::directory_iterator(folder_.Path("tmp"), error);
         entry != std::filesystem::directory_iterator(); entry.increment(error))
        played.temporaryLeft.push_back(entry->path().filename().string());
    return played;
}

}  // namespace games
