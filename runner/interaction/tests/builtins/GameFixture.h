// The miscellaneous built-ins on a loaded and started game: the spine's game fixture with a
// code table of its own, whose one event records self, other and the object the event was
// found in, and the area's families registered when the data file is read.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Variables.h"
#include "core/tests/support/TestExit.h"
#include "game/BuiltinVariables.h"
#include "game/tests/loop/GameFixture.h"
#include "interaction/Families.h"
#include "storage/DSFunctions.h"
#include "TestValue.h"

namespace interaction_test {

inline std::vector<std::string>& EventLog() {
    static std::vector<std::string> log;
    return log;
}
inline std::function<void(CInstance* self, CInstance* other)>& OnEvent() {
    static std::function<void(CInstance*, CInstance*)> f;
    return f;
}

inline void RecordingEvent(CInstance* self, CInstance* other) {
    EventLog().push_back("E" + std::to_string(g_EventContext.type) + "." + std::to_string(g_EventContext.number) +
                         " self " + std::to_string(self ? self->m_ID : -1) + " other " +
                         std::to_string(other ? other->m_ID : -1) + " in " + std::to_string(g_EventContext.object));
    if (OnEvent()) OnEvent()(self, other);
}

inline const CompiledCodeEntry kRecordingCode[] = {Compiled_Event("ksc_recording_event", RecordingEvent)};

inline CompiledLinkInfo* RecordingProvider(CompiledLinkInfo* info) {
    info->codeEntryCount = 1;
    info->codeTable = kRecordingCode;
    return info;
}

inline void RegisterFamilies() {
    InitInteractionFunctions();
    InitMiscFunctions();
    InitDSFunctions();
    InitZunaFunctions();
}

class MiscGameTest : public spine_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        EventLog().clear();
        OnEvent() = nullptr;
        Compiled_SetLinkProvider(RecordingProvider);
        Compiled_TakeLink();
        g_GameDataHooks.registerBuiltins = RegisterFamilies;
        Variable_BuiltIn_Init();
    }
    void TearDown() override {
        OnEvent() = nullptr;
        GameTest::TearDown();
        Variable_BuiltIn_FreeAll();
    }

    std::vector<std::string> TakeEvents() {
        std::vector<std::string> log = EventLog();
        EventLog().clear();
        return log;
    }

    // Other is self unless given.
    static Value Call(const char* name, std::initializer_list<Value> arguments, CInstance* self,
                      CInstance* other = nullptr) {
        int id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        return CallBuiltin(name, arguments, self, other ? other : self);
    }
};

}  // namespace interaction_test
