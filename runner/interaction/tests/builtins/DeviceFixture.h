// Gamepads and joysticks on a started game: the gamepad family registered with the others, the
// device hooks and the game's input bound, and virtual SDL devices standing in for the real
// ones. Events are logged by the spine's game code ("E6.16:100001") and the asynchronous ones
// with their maps.
#pragma once
#include "GameFixture.h"
#include "game/Input.h"
#include "game/SubsystemHooksInput.h"
#include "game/WindowProc.h"
#include "interaction/Families.h"
#include "interaction/Gamepads.h"
#include "net/tests/AsyncGameFixture.h"
#include "platform/tests/window/VirtualDevices.h"

namespace interaction_test {

inline void RegisterFamiliesWithGamepads() {
    RegisterFamilies();
    InitGamepadFunctions();
}

class DeviceTest : public async_test::AsyncGameTest {
protected:
    void SetUp() override {
        AsyncGameTest::SetUp();
        Variable_BuiltIn_Init();
        g_GameDataHooks.registerBuiltins = RegisterFamiliesWithGamepads;
        g_InputHooks = InputHooks();
        g_InputHooks.getCursorPos = [](int32_t* x, int32_t* y) { *x = *y = 0; };
        IO_SetRecordOptions(nullptr, false, false);
        IO_Init();
        Interaction_InstallDeviceHooks();
        Hooks_InstallGameInput();
        TakeDeviceChanges();
    }
    void TearDown() override {
        IO_Shutdown();
        g_InputHooks = InputHooks();
        g_WindowHooks.deviceChanged = nullptr;
        AsyncGameTest::TearDown();
        Variable_BuiltIn_FreeAll();
    }
    // Takes the window messages: a device plugged in or out is seen now.
    static void TakeDeviceChanges() { Window_ProcessMessages(); }
    static Value Call(const char* name, std::initializer_list<Value> arguments = {}) {
        return CallBuiltin(name, arguments, nullptr, nullptr);
    }
    // The spine's log of events other than the asynchronous ones.
    std::vector<std::string> TakeStepEvents() {
        std::vector<std::string> log;
        for (const std::string& line : TakeLog())
            if (line.rfind("E7.", 0) != 0) log.push_back(line);
        return log;
    }
};

}  // namespace interaction_test
