// The player host: a game that runs another game file in its place and comes back when that
// game ends.
#include <string>

#include "core/Builtins.h"
#include "game/CommandLine.h"
#include "game/Startup.h"
#include "interaction/InteractionHandlers.h"
#include "storage/LoadSave.h"

// Records the change; the current frame ends first. The game file is taken from the save area
// when it is there, else from the bundle; the save folder is mapped into the save area.
void F_ZugPlayerRun(DynValue*, CInstance*, CInstance*, int, DynValue* args) {
    const char* game = Arg_GetString(args, 0);
    const char* folder = Arg_GetString(args, 1);
    if (game == nullptr) game = "";
    if (folder == nullptr) folder = "";
    char gamePath[1024] = "";
    if (!LoadSave_SaveFileExists(game) && LoadSave_BundleFileExists(game))
        LoadSave_BundlePath(gamePath, sizeof(gamePath), game);
    else
        LoadSave_SavePath(gamePath, sizeof(gamePath), game);
    char folderPath[1024] = "";
    LoadSave_SavePath(folderPath, sizeof(folderPath), folder);
    Startup_RequestGameChange(gamePath, g_Startup.homeGamePath.c_str(), folderPath);
}

void F_ZugPlayerRestarted(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetReal(result, Startup_Restarted() ? 1.0 : 0.0);
}

void F_ZugPlayerLaunchArgs(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetString(result, g_CommandLine.launchArgs.c_str());
}
