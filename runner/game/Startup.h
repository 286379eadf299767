// The process itself: the restart loop around one whole run of a game, the early initialisers,
// the logged start-up steps from the banner to the first frame, the end of a run with its
// finalisers, and the command line a restart builds for the next run.
#pragma once
#include <cstdint>
#include <string>

// What start-up drives but the spine does not own (the graphics layer, the built-in families
// of other areas). Every hook may be null.
struct StartupHooks {
    // "Init Graphics": starts the graphics layer for the window (and makes the textures of the
    // loaded resources); false when it failed (the run then ends at once).
    bool (*startGraphics)() = nullptr;
    // "Start Frame".
    void (*startFrame)() = nullptr;
    // Releases the graphics layer (shutdown).
    void (*stopGraphics)() = nullptr;
    // Among the early initialisers: the high-score table is emptied (the "HighScore.." family
    // then loads it).
    void (*clearHighScores)() = nullptr;
    // First in the shutdown: the high-score table is written back when it changed.
    void (*saveHighScores)() = nullptr;
    // Empties the physics fixture map (shutdown, after the rooms and their worlds).
    void (*freePhysicsFixtures)() = nullptr;
    // Next in the shutdown: the platform services write what they keep (the achievement cache).
    void (*shutdownPlatformServices)() = nullptr;
    // Registers the built-in family named by its label ("Graphic..", "Sprite.." ...), after the
    // names the spine registers itself under that label (the vertex buffers follow the buffers).
    void (*registerFamily)(const char* label) = nullptr;
    // "VM Init": the bytecode interpreter's state; and its end, last in the shutdown.
    void (*startInterpreter)() = nullptr;
    void (*stopInterpreter)() = nullptr;
};
extern StartupHooks g_StartupHooks;

// Process-wide start-up state.
struct StartupState {
    std::string commandLine;      // the text parsed at the start of each run
    std::string homeGamePath;     // the first run's game path (the way back of a game change)
    bool restart = true;          // the run loop goes round again
    bool firstRun = true;         // cleared at the end of every run
    bool exitPathMode = false;    // set by a game change with an exit path
    bool started = false;         // the game was loaded, prepared and started this run
    bool graphicsStarted = false;
    bool windowCreated = false;
    bool profilerStarted = false;  // -profiledump started the profiler this run
    // The pending game change (zug_player_run).
    std::string changeGamePath;
    std::string changeExitPath;
    std::string changeSavePrefix;
    bool changePending = false;
};
extern StartupState g_Startup;

// Runs the process: every run of a game until no restart is pending. Answers the exit code:
// 1 when the last run's game could not be loaded or started, and on a -headless run when a
// fatal error aborted the game; else 0 (non-fatal reports included).
int Startup_Main(int argc, const char* const* argv);

// The exit code of a -headless run that ends now (after the first room's creation code).
int Startup_HeadlessExitCode();
// Ends a -headless run right after that creation code: the run is shut down as at any end (open
// files written, everything freed) and the process ends with Startup_HeadlessExitCode.
[[noreturn]] void Startup_EndHeadlessRun();

// The executable's full path (cached) and its folder with a final '/'.
const char* GetExecutablePath();
std::string Startup_ExecutableFolder();

// Moves the "@"-named files of `folder` (the bundle folder beside the executable): a file
// named save@world@data becomes data inside save/world, the folders made on the way. Hidden,
// read-only and non-regular entries stay; a name with an empty, "." or ".." part stays; an
// existing file is never replaced. Answers the number of files moved.
int RelocateAtSignFiles(const char* folder);

// The early initialisers (no log lines).
bool InitSubsystems();
// The logged start-up steps, from the banner to "Do The Work".
void InitRunner();
// Registers the built-in families in their fixed order, each label logged before it.
void InitKSCFunctions();
// The end of a run and the finalisers.
void EndRun();
void ShutdownRunner();
// What no end of a run may lose: writes a changed high-score table and the files the game left
// open (a failed write reported, or with `report` false only logged). The shutdown starts with it;
// a process ending outside the shutdown runs it from its exit work.
void Startup_WriteWhatTheGameLeft(bool report);
// Decides whether another run follows and builds its command line.
void PrepareRestart();
// Queues a change of game (zug_player_run): the new game's path, the way back (may be empty)
// and the save prefix of the new game.
// A path holding '"' is refused (logged): it could not be quoted on the next command line.
void Startup_RequestGameChange(const char* gamePath, const char* exitPath, const char* savePrefix);
// A change of game waits for the end of the frame.
bool Startup_GameChangePending();

// With -headless: fatal signals and std::terminate print "Exception detected during the unit
// tests!" and end the process with exit code 1.
void Startup_InstallHeadlessCrashHandlers();

// The first-run flag as zug_player_restarted reads it (1 once a run has ended).
bool Startup_Restarted();
