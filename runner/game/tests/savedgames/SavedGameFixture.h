// Saved-game tests: a save area in a temporary folder, the log captured, the run state fresh.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "core/tests/support/TempFolder.h"
#include "game/GameStart.h"
#include "game/SavedGame.h"
#include "storage/Buffer.h"
#include "storage/LoadSave.h"

// Gives a test its own save folder, a captured log and freshly initialised run globals, and takes
// them down again. The save area is derived from the data home and the game name, which together
// match the folder WriteSaveFile writes to. Log() returns what the code under test printed to the
// global console, or an empty text if there is none.
class SavedGameTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root_.Path("data/SavedGameTest"));
        std::filesystem::create_directories(root_.Path("bundle"));
        setenv("XDG_DATA_HOME", root_.Path("data").c_str(), 1);
        LoadSave_SetGameName("SavedGameTest");
        LoadSave_SetRoaming(false);
        LoadSave_SetBundleFolder(root_.Path("bundle").c_str());
        LoadSave_ResetAreas();
        previous_ = g_pMainConsole;
        g_pMainConsole = &log_;
        Run_InitGlobals();
        Game_ClearLoadQueue();
    }
    void TearDown() override {
        // Emptied while the buffers still exist, since the queue holds a buffer index and deletes
        // a buffer it made for a file.
        Game_ClearLoadQueue();
        Run_FreeGlobals();
        Buffer_DeleteAll();
        g_pMainConsole = previous_;
    }
    std::string Log() const { return log_.Text() ? log_.Text() : ""; }
    void WriteSaveFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream f(root_.Path("data/SavedGameTest/") + name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    kwtest::TempFolder root_{"kwsaved"};
    TErrStreamConsole log_;
    tagIConsole* previous_ = nullptr;
};
