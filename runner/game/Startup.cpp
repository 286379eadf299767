/*
 * Drives the process from its command line to its exit code as a loop of runs, each playing one
 * game. A pass parses the command line, resets the subsystems, loads the game, runs the main loop
 * and tears everything down again. The loader calls back into this code through g_GameDataHooks to
 * register the builtins and to start the game. A game change asked for during a run is only noted
 * in g_Startup; after the teardown it becomes the next command line and sets the flag that keeps
 * the loop going. Pieces reached through g_StartupHooks are optional, and an unset hook is
 * skipped.
 */
#include "game/Startup.h"

#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/Console.h"
#include "core/Constants.h"
#include "core/CRC32.h"
#include "core/ProcessExit.h"
#include "core/Profiler.h"
#include "core/RuntimeError.h"
#include "game/BuiltinVariables.h"
#include "game/CommandLine.h"
#include "game/DataFile.h"
#include "game/ErrorReport.h"
#include "game/GameHeader.h"
#include "game/GameStart.h"
#include "game/GlobalVariables.h"
#include "game/Input.h"
#include "game/Layer.h"
#include "game/MainLoop.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/Scripts.h"
#include "game/SubsystemHooks.h"
#include "game/SubsystemHooksInput.h"
#include "game/TimeLine.h"
#include "game/TimeLineRunnerHooks.h"
#include "game/Timing.h"
#include "game/WindowProc.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/window/OSWindow.h"
#include "storage/BufferFunctions.h"
#include "storage/DSFunctions.h"
#include "storage/FileFunctions.h"
#include "storage/LoadSave.h"
#include "storage/MathFunctions.h"

StartupHooks g_StartupHooks;
// Outlives the single run: the command line, the restart flag and the exit path mode are set at
// the end of one pass and read by the next.
StartupState g_Startup;

namespace {
namespace KW_LOCAL {

constexpr const char* CRASH_LINE = "Exception detected during the unit tests!\n";

std::string g_ExecutablePath;
// A separate flag is needed because an empty path is also a valid remembered answer, the one for a
// failed lookup.
bool g_ExecutablePathKnown = false;

// A message of the loader: logged, then shown (the headless dialogs show nothing).
void LoggedMessage(const char* text) {
    g_pMainConsole->Output("%s\n", text ? text : "");
    Dialogs_Get()->ShowMessage(g_GameHeader.displayName ? g_GameHeader.displayName : "", text ? text : "");
}

// --- crash handlers --------------------------------------------------------------------------

void CrashExit() {
    // Only async-signal-safe calls: the process may be in any state here.
    const ssize_t ignored = ::write(STDOUT_FILENO, CRASH_LINE, std::strlen(CRASH_LINE));
    (void)ignored;
    ::_exit(1);
}

void CrashSignal(int) { CrashExit(); }

// Exits directly, so std::terminate does not go on to abort and the crash line is written once.
void CrashTerminate() { CrashExit(); }

// --- the run's pieces ----------------------------------------------------------------------------

bool FileOpensForReading(const std::string& name) {
    struct stat st;
    // The type is checked first because opening a folder for reading can succeed. stat follows
    // links, so a link to a regular file passes.
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string FullPathName(const std::string& path) {
    // An empty path stays empty, so "no game named" is not turned into the current folder.
    if (path.empty() || path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof(cwd))) return path;
    std::string full = cwd;
    // The root folder already ends in a slash, so "/" and "a.win" give "/a.win" and not "//a.win".
    if (full.empty() || full.back() != '/') full.push_back('/');
    return full + path;
}

std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    // The closing slash is kept so a file name can be added directly: "/opt/game/data.win" gives
    // "/opt/game/", and a bare "data.win" gives an empty text.
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The loader's last step: the rooms, then the game and its loop.
void StartRun() {
    // Stays false when the rooms fail to load, which Startup_Main turns into exit code 1 if no
    // other run follows.
    g_Startup.started = false;
    if (!Room_LoadFromGameData()) {
        DataFile_ReportLoadError();
        return;
    }
    g_Startup.started = Run_Start();
}

// The save and bundle areas follow the data file and the game's name.
void SetFileAreas(const char* gamePath) {
    LoadSave_ResetAreas();
    LoadSave_SetGameName(g_GameHeader.displayName ? g_GameHeader.displayName : "");
    LoadSave_SetRoaming((g_GameHeader.infoFlags & 0x2000) != 0);
    const std::string folder = gamePath ? FolderOf(gamePath) : std::string();
    LoadSave_SetBundleFolder(folder.empty() ? nullptr : folder.c_str());
    // The working directory is worked out again for every run's game.
    LoadSave_SetWorkingDirectory(nullptr);
    if (gamePath) Variable_BuiltIn_InitWorkingDirectory(gamePath);
}

// The file areas follow the header just read, before the families register: the high-score
// table loads from the save area among them. The save area is worked out (and logged) first.
void RegisterBuiltins() {
    SetFileAreas(DataFile_GamePath());
    GetSavePrePend();
    InitKSCFunctions();
}

bool StartGraphics() {
    g_pMainConsole->Output("GR_D3D_Init()\n");
    // Without a hook this still counts as a success, but graphicsStarted is not set, so
    // ShutdownRunner has no graphics to stop.
    if (g_StartupHooks.startGraphics) {
        g_Startup.graphicsStarted = g_StartupHooks.startGraphics();
        if (!g_Startup.graphicsStarted) return false;
    }
    g_pMainConsole->Output("Background_InitTextures()\n");
    g_pMainConsole->Output("Sprite_InitTextures()\n");
    g_pMainConsole->Output("Font_InitTextures()\n");
    return true;
}

void ApplySwitches() {
    const CommandLineSwitches& s = g_CommandLine;
    // The console's files are touched only when at least one is named; the one that is not named
    // is passed as null.
    if (!s.outputFile.empty() || !s.debugOutputFile.empty())
        Console_SetOutputFiles(s.outputFile.empty() ? nullptr : s.outputFile.c_str(),
                               s.debugOutputFile.empty() ? nullptr : s.debugOutputFile.c_str());
    IO_SetRecordOptions(s.recordFile.empty() ? nullptr : s.recordFile.c_str(), s.recording, s.playback);

    // Settings options.ini would set otherwise (it is read later and leaves these alone).
    RunnerSettings& r = g_RunnerSettings;
    r.debugMode = s.debugMode;
    r.debugOverlayFlags = s.debugOverlay;
    r.physicsAssertHandler = s.debugMode;
    r.trace = s.trace;
    r.switchInAWindow = s.inAWindow;
    r.switchSteam = s.steam;
    // From here on a switch acts only when it was given, and its absence leaves the setting as it
    // was. The values above are copied either way, so an absent switch turns those off.
    if (s.multiVB) {
        r.switchMultiVB = true;
        r.singleVertexBuffer = false;
    }
    if (s.noVB) {
        r.switchNoVB = true;
        r.noVertexBuffer = true;
    }
    if (s.manualVSync) {
        r.switchManualVSync = true;
        r.alternateSync = true;
    }
    // The flag tells a margin that was given from one that was not, so a given value of 0 is
    // applied too.
    if (s.sleepMarginSet) {
        r.switchSleepMargin = true;
        r.sleepMargin = s.sleepMargin;
    }
}

}  // namespace KW_LOCAL
}  // namespace

// --- paths -----------------------------------------------------------------------------------------

const char* GetExecutablePath() {
    using namespace KW_LOCAL;
    if (!g_ExecutablePathKnown) {
        char buffer[PATH_MAX];
        // readlink does not end its text with a null, so the string is built from the returned
        // length. A failure gives -1 and an empty path.
        const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        g_ExecutablePath = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
        g_ExecutablePathKnown = true;
    }
    // The pointer stays valid because the string is not changed after the first call.
    return g_ExecutablePath.c_str();
}

std::string Startup_ExecutableFolder() { return KW_LOCAL::FolderOf(GetExecutablePath()); }

// --- "@" files -------------------------------------------------------------------------------------

int RelocateAtSignFiles(const char* folder) {
    // An unknown executable path gives an empty folder, which ends here with nothing moved.
    if (!folder || !*folder) return 0;
    std::string base = folder;
    if (base.back() != '/') base.push_back('/');
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return 0;
    // The names are gathered before anything is moved, since the moves change the folder that
    // readdir would still be walking.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' || !std::strchr(name, '@')) continue;  // hidden, ".", ".." or no "@"
        names.push_back(name);
    }
    ::closedir(dir);

    int moved = 0;
    for (const std::string& name : names) {
        const std::string from = base + name;
        struct stat st;
        // Regular files only (no link, folder or device), and only ones we may change.
        if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::access(from.c_str(), W_OK) != 0) continue;
        // Every part between the "@" signs must be a plain name inside the folder.
        std::vector<std::string> parts;
        size_t start = 0;
        bool plain = true;
        while (true) {
            const size_t at = name.find('@', start);
            const std::string part = name.substr(start, at == std::string::npos ? std::string::npos : at - start);
            // A leading, trailing or doubled "@" makes an empty part, so names such as "@a.txt" or
            // "a@@b" are left where they are.
            if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) plain = false;
            parts.push_back(part);
            if (at == std::string::npos) break;
            start = at + 1;
        }
        if (!plain) continue;
        std::string target = base;
        bool foldersOk = true;
        // The last part is the file's own name, so only the parts before it become folders.
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            target += parts[i];
            // An entry that already exists is accepted for the moment; the lstat below then
            // decides whether it really is a folder.
            if (::mkdir(target.c_str(), 0755) != 0 && errno != EEXIST) foldersOk = false;
            struct stat folderStat;
            // A link or a file in the way is not followed.
            if (::lstat(target.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)) foldersOk = false;
            if (!foldersOk) break;
            target.push_back('/');
        }
        if (!foldersOk) continue;
        target += parts.back();
        // link + unlink: an existing file of that name is never replaced.
        if (::link(from.c_str(), target.c_str()) != 0) continue;
        ::unlink(from.c_str());
        ++moved;
    }
    return moved;
}

// --- start-up ----------------------------------------------------------------------------------------

bool InitSubsystems() {
    // A run starts with no error shown: an error that ended an earlier run in this process
    // (a game change, or the tests' runs) must not keep the next run's errors from being reported.
    g_ErrorAborted = false;
    // These calls are repeated for every run in the process, so anything added here must bring its
    // state back to a fresh start and not assume it runs once.
    Timing_Init();
    CRC32_InitTable();
    Platform_InitTempDirectory();
    Code_Constant_Init();
    Window_ResetState();
    Run_InitGlobals();
    Room_Init();
    Variable_BuiltIn_Init();
    Hooks_InstallGameInput();
    TimeLine_InstallRunnerHooks();
    Layer_InstallHooks();
    Hooks_Particles().Reset();
    if (g_StartupHooks.clearHighScores) g_StartupHooks.clearHighScores();
    Hooks_Input().ProcessMessages();
    return true;
}

void InitKSCFunctions() {
    struct Family {
        const char* label;
        void (*registerOwn)();
    };
    // The label is both the log text and the key handed to registerFamily, so changing one changes
    // what the hook receives. Families without a function here depend on that hook alone.
    static const Family families[] = {
        {"HighScore..", nullptr},   {"Game..", nullptr},      {"Math..", InitMathFunctions},
        {"Graphic..", nullptr},     {"Action..", nullptr},    {"File..", InitFileFunctions},
        {"Resource..", nullptr},    {"Interaction..", nullptr},
        {"3D..", nullptr},          {"Particle..", nullptr},  {"Misc..", nullptr},
        {"DS..", InitDSFunctions},  {"Sound..", nullptr},     {"Physics..", nullptr},
        {"Gamepad..", nullptr},     {"Buffers..", InitBufferFunctions},
        {"Networking..", nullptr},  {"Shaders..", nullptr},   {"Zuna..", nullptr},
    };
    for (const Family& family : families) {
        g_pMainConsole->Output("%s", family.label);
        // A family's own functions go in before the hook is called for it, so the hook runs with
        // them already registered.
        if (family.registerOwn) family.registerOwn();
        if (g_StartupHooks.registerFamily) g_StartupHooks.registerFamily(family.label);
    }
    g_pMainConsole->Output("Fini\n");
}

void InitRunner() {
    using namespace KW_LOCAL;
    g_pMainConsole->Output("\n***************************************\n*     Zuna Forge Runner v%d.%d(%d)[r%d]    *\n"
                           "***************************************\t \n",
                           1, 0, 999, 32908);
    // The hooks must be in place before the loader runs, because it calls back through them.
    // StartRun, which marks a run as started, is reached only this way.
    g_GameDataHooks.registerBuiltins = RegisterBuiltins;
    g_GameDataHooks.runStart = StartRun;
    g_GameDataHooks.showMessage = LoggedMessage;
    g_GameDataHooks.showError = ShowError;
    // Each early return below leaves this false, so a run that stops part way counts as not
    // started.
    g_Startup.started = false;

    RunnerLoadGame(g_CommandLine.gamePath.empty() ? nullptr : g_CommandLine.gamePath.c_str());
    if (!g_GameData.view.base) return;  // no game (the game was ended through the exit path)

    g_pMainConsole->Output("Get Resolution\n");
    if (!Code_Load(g_GameData.view.base, g_GameData.view.size)) return;

    g_pMainConsole->Output("Create Window\n");
    // A -headless run draws as any other but shows nothing: its window is never shown, and where
    // no window system is named it has none (its graphics are drawn off-screen).
    if (!g_RunHeadless || OSWindow_WindowSystemNamed()) {
        WindowCreateOptions create;
        create.hidden = g_RunHeadless;
        create.borderless = g_GameHeader.infoFlags & INFO_BORDERLESS;
        create.resizable = g_GameHeader.Resizable();
        // The window switch on the command line wins over the game's own full-screen flag.
        create.fullscreen = (g_GameHeader.infoFlags & INFO_FULL_SCREEN) && !g_CommandLine.inAWindow;
        create.showCursor = g_GameHeader.ShowCursor();
        create.caption = Game_DisplayName();
        // Remembered so that ShutdownRunner destroys a window only when one was made, even if a
        // later step here fails.
        g_Startup.windowCreated = Window_Create(g_GameHeader.windowWidth, g_GameHeader.windowHeight, create);
    }

    g_pMainConsole->Output("Init Graphics\n");
    if (!StartGraphics()) return;

    g_pMainConsole->Output("IO Init\n");
    IO_Init();
    g_pMainConsole->Output("Process Messages\n");
    Hooks_Input().ProcessMessages();
    g_pMainConsole->Output("Splash!\n");
    g_pMainConsole->Output("Start Frame\n");
    if (g_StartupHooks.startFrame) g_StartupHooks.startFrame();
    g_pMainConsole->Output("Part Create Textures\n");
    Hooks_Particles().CreateTextures();
    g_pMainConsole->Output("Debug Init Remote Interface\n");
    Hooks_Network().DebuggerInit();
    g_pMainConsole->Output("VM Init\n");
    if (g_StartupHooks.startInterpreter) g_StartupHooks.startInterpreter();
    g_pMainConsole->Output("Create Score Form\n");
    g_pMainConsole->Output("Create Load Form\n");
    g_pMainConsole->Output("Create Error Form\n");
    ErrorReport_Install();
    g_pMainConsole->Output("Do The Work\n");
    // Clears the flag even if StartRun had already set it before the loader failed.
    if (!LoadAndPrepareGame()) g_Startup.started = false;
}

// --- the end of a run -----------------------------------------------------------------------------

void EndRun() {
    Hooks_Audio().EndRun();
    IO_Shutdown();
    // Has to happen before ShutdownRunner, which frees the profiler and clears its flag.
    if (g_Startup.profilerStarted && Profiler_HasDumpPending()) Profiler_Dump();
}

void Startup_WriteWhatTheGameLeft(bool report) {
    if (g_StartupHooks.saveHighScores) g_StartupHooks.saveHighScores();
    File_CloseAll(report);
}

void ShutdownRunner() {
    // What the game still has to write goes out first, while its data and services are still
    // there.
    Startup_WriteWhatTheGameLeft(true);
    if (g_StartupHooks.shutdownPlatformServices) g_StartupHooks.shutdownPlatformServices();
    Hooks_Network().Shutdown();
    Code_Constant_FreeAll();
    Function_FreeAll();
    Hooks_Audio().Shutdown();
    Room_Shutdown();
    FreeCarriedInstances();
    if (g_StartupHooks.freePhysicsFixtures) g_StartupHooks.freePhysicsFixtures();
    FreeEventLists();
    Object_FreeAll();
    Script_FreeAll();
    TimeLine_FreeAll();
    // Freed after the tables built from it, since they can still refer to its text, as a script's
    // m_pName does.
    DataFile_Free();
    if (g_Startup.profilerStarted) Profiler_Free();
    g_Startup.profilerStarted = false;
    Hooks_Particles().Shutdown();
    // Graphics stop before the window goes, the reverse of the order in which InitRunner brings
    // them up. The flags are cleared afterwards so the next run starts from false.
    if (g_Startup.graphicsStarted && g_StartupHooks.stopGraphics) g_StartupHooks.stopGraphics();
    g_Startup.graphicsStarted = false;
    if (g_Startup.windowCreated) Window_Destroy();
    g_Startup.windowCreated = false;
    if (g_StartupHooks.stopInterpreter) g_StartupHooks.stopInterpreter();
    Platform_RemoveTempDirectory();
}

namespace {
namespace KW_LOCAL {

// A path that can stand between double quotes in the next command line: no '"' of its own
// (which would end the quoting and let the rest pass as switches).
bool QuotablePath(const std::string& path) { return path.find('"') == std::string::npos; }

// The next run's command line, -game and (when given) -exit; false (with a log line) when it
// does not fit the 4096-byte command line.
bool SetNextCommandLine(const std::string& game, const std::string& exit) {
    std::string line = "-game \"" + game + "\"";
    if (!exit.empty()) line += " -exit \"" + exit + "\"";
    // The longest line accepted has 4095 characters, which leaves one byte for the ending null. On
    // failure the stored command line is not changed.
    if (line.size() >= 4096) {
        g_pMainConsole->Output("The next game's command line is too long; the game is not changed\n");
        return false;
    }
    g_Startup.commandLine = line;
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

// Only notes the request; the running game carries on until PrepareRestart acts on it after the
// shutdown. A later request replaces an earlier one, and a null or empty game path cancels it.
void Startup_RequestGameChange(const char* gamePath, const char* exitPath, const char* savePrefix) {
    g_Startup.changeGamePath = gamePath ? gamePath : "";
    g_Startup.changeExitPath = exitPath ? exitPath : "";
    g_Startup.changeSavePrefix = savePrefix ? savePrefix : "";
    g_Startup.changePending = !g_Startup.changeGamePath.empty();
    if (g_Startup.changePending && (!KW_LOCAL::QuotablePath(g_Startup.changeGamePath) || !KW_LOCAL::QuotablePath(g_Startup.changeExitPath))) {
        g_pMainConsole->Output("A game or exit path holding '\"' cannot be run; the game is not changed\n");
        g_Startup.changePending = false;
    }
}

bool Startup_GameChangePending() { return g_Startup.changePending; }

// Picks what follows the run just shut down. A pending game change comes first, then the exit path
// of the command line; with neither, the restart flag stays false and the loop in Startup_Main
// ends.
void PrepareRestart() {
    using namespace KW_LOCAL;
    if (g_Startup.changePending) {
        const bool withExit = !g_Startup.changeExitPath.empty();
        if (SetNextCommandLine(g_Startup.changeGamePath, g_Startup.changeExitPath)) {
            if (withExit) std::printf("%s\n", g_Startup.commandLine.c_str());
            // The next pass copies this into g_GameExitPathSet before its game loads.
            g_Startup.exitPathMode = withExit;
            g_Startup.restart = true;
            // The next game keeps its files in the folder it was given.
            LoadSave_SetSaveFolder(g_Startup.changeSavePrefix.c_str());
        }
        // The request is used up even when its command line was too long, so it cannot come back
        // after a later run.
        g_Startup.changePending = false;
        g_Startup.changeGamePath.clear();
        g_Startup.changeExitPath.clear();
        g_Startup.changeSavePrefix.clear();
        LoadSave_ResetAreas();
        return;
    }
    // If game A changes to B with A as the exit path, B runs with -game "B" -exit "A". When B
    // ends, the next line is just -game "A", so the process ends after A unless it asks for
    // another change.
    if (!g_CommandLine.exitPath.empty()) {
        g_ErrorAborted = false;
        if (!QuotablePath(g_CommandLine.exitPath)) {
            g_pMainConsole->Output("An exit path holding '\"' cannot be run; the game does not go back to it\n");
        } else if (SetNextCommandLine(g_CommandLine.exitPath, "")) {
            g_Startup.exitPathMode = false;
            g_Startup.restart = true;
        }
        // Cleared so that the game gone back to does not find the same exit path when it ends in
        // turn.
        g_CommandLine.exitPath.clear();
        // The way back works its save folder out afresh from its own name.
        LoadSave_SetSaveFolder(nullptr);
        LoadSave_ResetAreas();
    }
}

// True from the second pass on, because firstRun is cleared only at the end of the first.
bool Startup_Restarted() { return !g_Startup.firstRun; }

// Non-fatal reports leave a run successful; only an error that ended the game fails it.
int Startup_HeadlessExitCode() { return g_ErrorAborted ? 1 : 0; }

void Startup_EndHeadlessRun() {
    // Taken before the shutdown so that nothing done there can change the answer.
    const int code = Startup_HeadlessExitCode();
    EndRun();
    ShutdownRunner();
    Process_Exit(code);
}

void Startup_InstallHeadlessCrashHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = KW_LOCAL::CrashSignal;
    sigemptyset(&action.sa_mask);
    // The default action returns once a signal is caught, so a second fault of the same kind ends
    // the process instead of entering the handler again.
    action.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &action, nullptr);
    // Catches uncaught exceptions before they would turn into an abort signal.
    std::set_terminate(KW_LOCAL::CrashTerminate);
}

// --- the process -------------------------------------------------------------------------------------

int Startup_Main(int argc, const char* const* argv) {
    using namespace KW_LOCAL;
    // The arguments become one text, so the first run is parsed the same way as the lines
    // PrepareRestart builds.
    g_Startup.commandLine = CommandLine_FromArguments(argc, argv);
    RelocateAtSignFiles(Startup_ExecutableFolder().c_str());
    g_Startup.restart = true;
    g_Startup.firstRun = true;
    while (g_Startup.restart) {
        // Cleared at the top so that another pass happens only when it is asked for again, as
        // PrepareRestart does.
        g_Startup.restart = false;
        const std::string besideExecutable = Startup_ExecutableFolder() + "data.win";
        // Set before parsing, as a default that a -game switch can replace.
        if (FileOpensForReading(besideExecutable)) g_CommandLine.gamePath = besideExecutable;

        ParseCommandLine(g_Startup.commandLine.c_str());
        if (CommandLine_HasHeadless(g_Startup.commandLine.c_str())) {
            // Only ever switched on here. The line built for a restart holds just -game and -exit,
            // so a headless process stays headless through its game changes.
            g_RunHeadless = true;
            Startup_InstallHeadlessCrashHandlers();
        }
        g_GameExitPathSet = g_Startup.exitPathMode;
        // Made absolute early, so that a later change of the working directory does not alter
        // which file is meant.
        if (!g_CommandLine.gamePath.empty()) g_CommandLine.gamePath = FullPathName(g_CommandLine.gamePath);
        // Keeps the first run's game for the whole process, whatever games follow it.
        if (g_Startup.firstRun) g_Startup.homeGamePath = g_CommandLine.gamePath;
        ApplySwitches();

        InitSubsystems();
        InitRunner();
        g_WindowHasFocus = true;

        if (g_Startup.started && !g_CommandLine.profileDumpFile.empty()) {
            Profiler_Start(g_CommandLine.profileDumpFile.c_str(), g_CommandLine.profileFrames);
            // Read by EndRun for the dump and by ShutdownRunner for the release, so a run without
            // profiling skips both.
            g_Startup.profilerStarted = true;
        }
        Run_Loop();
        if (!g_RunState.running) Game_End();

        EndRun();
        Window_PostQuit();
        ShutdownRunner();
        // Comes after the shutdown because it resets the save areas; done earlier, the ended
        // game's last writes could land in the next game's folder.
        PrepareRestart();
        Run_FreeGlobals();
        // The quit posted above would otherwise still be waiting and could end the next run's loop
        // at once.
        Window_ClearQuit();
        g_Startup.firstRun = false;
    }
    // Only the last run counts. One that never started gives 1; one that started gives 0, except
    // that a headless run gives 1 when an error ended the game.
    if (!g_Startup.started) return 1;
    if (g_RunHeadless) return Startup_HeadlessExitCode();
    return 0;
}
