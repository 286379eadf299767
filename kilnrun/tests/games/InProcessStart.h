// A game made with the game builder (KSC source compiled by tools/ksc when the file is written),
// loaded and started in the calling process with kilnrun's own start-up of the subsystems, its
// room not drawn: for benchmarks and tests that step a game's logic in process.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/DataFile.h"
#include "game/GameStart.h"
#include "game/Room.h"
#include "game/Startup.h"
#include "game/Step.h"
#include "kilnrun/KilnRun.h"
#include "kilnrun/tests/games/GameBuilder.h"
#include "script/Interpreter.h"

// Writes the game, loads it from `bytes` (which must outlive the game) and starts its first
// room with drawing off; false when the file cannot be written (the reason on stderr) or the
// game does not start.
inline bool InProcessGame_Start(games::GameBuilder& b, const std::string& name, std::vector<uint8_t>& bytes) {
    const std::string path =
        (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()) + ".win")).string();
    std::string error;
    if (!b.Write(path, &error)) {
        std::fprintf(stderr, "the game was not written: %s\n", error.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);

    KilnRun_InstallSubsystems();
    // The families register when the header is read, as at start-up.
    g_GameDataHooks.registerBuiltins = InitKSCFunctions;
    VM_Init();
    uint8_t* data = DataFile_SetData(bytes.data(), bytes.size());
    if (!Code_Load(data, bytes.size()) || !LoadGameData() || !Room_LoadFromGameData()) return false;
    StartGame();
    g_RunState.drawingEnabled = false;
    return Run_CurrentRoom() != nullptr;
}

// Ends the game InProcessGame_Start started and frees what it loaded, as kilnrun does at exit.
inline void InProcessGame_End() {
    Game_End();
    EndRun();
    ShutdownRunner();
    Run_FreeGlobals();
}
