// A small compiled game for the spine's tests: every event and every creation code records what
// ran into a log; a test can add behaviour per event. Data files come from the writer library
// and are loaded through the loader's fixture; the rooms are then started for real.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "game/GameStart.h"
#include "game/MainLoop.h"
#include "game/Room.h"
#include "game/Step.h"
#include "game/SubsystemHooks.h"
#include "game/tests/LoaderFixture.h"

namespace spine_test {

constexpr int32_t CODE_EVENT = 0;          // every object event
constexpr int32_t CODE_CREATION = 1;       // instance creation code
constexpr int32_t CODE_ROOM_CREATION = 2;  // room creation code

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
// Runs after an event has been logged: (self, type, number).
inline std::function<void(CInstance*, int32_t, int32_t)>& OnEvent() {
    static std::function<void(CInstance*, int32_t, int32_t)> f;
    return f;
}
inline std::function<void(CInstance*)>& OnCreationCode() {
    static std::function<void(CInstance*)> f;
    return f;
}

inline void EventCode(CInstance* self, CInstance*) {
    Log().push_back("E" + std::to_string(g_EventContext.type) + "." + std::to_string(g_EventContext.number) + ":" +
                    std::to_string(self ? self->m_ID : -1));
    if (OnEvent()) OnEvent()(self, g_EventContext.type, g_EventContext.number);
}
inline void CreationCode(CInstance* self, CInstance*) {
    Log().push_back("CC:" + std::to_string(self->m_ID));
    if (OnCreationCode()) OnCreationCode()(self);
}
inline void RoomCreationCode(CInstance*, CInstance*) {
    Log().push_back("RCC:" + std::to_string(Run_CurrentRoomIndex()));
}

inline const CompiledCodeEntry kCode[] = {
    Compiled_Event("ksc_event", EventCode),
    Compiled_Event("ksc_creation", CreationCode),
    Compiled_Event("ksc_room_creation", RoomCreationCode),
};

inline CompiledLinkInfo* Provider(CompiledLinkInfo* info) {
    info->codeEntryCount = 3;
    info->codeTable = kCode;
    return info;
}

// Counts the waits the frame pacing asked for instead of sleeping.
struct CountingGraphics : IGraphicsHooks {
    std::vector<int64_t> waits;
    int32_t presented = 0;
    int32_t notPresented = 0;
    void WaitFrame(int64_t microseconds) override { waits.push_back(microseconds); }
    void EndFrame(bool present) override { (present ? presented : notPresented)++; }
};

class GameTest : public loader_test::LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        savedHooks_ = g_InstanceHooks;
        savedRoomHooks_ = g_EventRoomHooks;
        spine_test::Log().clear();
        OnEvent() = nullptr;
        OnCreationCode() = nullptr;
        Compiled_SetLinkProvider(Provider);
        Compiled_TakeLink();
        Run_InitGlobals();
        Room_Init();
        Hooks_SetGraphics(&graphics_);
    }
    void TearDown() override {
        OnEvent() = nullptr;
        OnCreationCode() = nullptr;
        Game_End();
        FreeCarriedInstances();
        Room_Shutdown();
        Run_FreeGlobals();
        Hooks_ResetAll();
        g_InstanceHooks = savedHooks_;
        g_EventRoomHooks = savedRoomHooks_;
        g_ChangedObjectList.Clear();
        g_ResortList.Clear();
        LoaderTest::TearDown();
    }

public:
    static kwdata::GameObject Object(const std::string& name, std::initializer_list<std::pair<uint32_t, uint32_t>> events,
                                     bool persistent = false) {
        kwdata::GameObject o;
        o.name = name;
        o.persistent = persistent;
        for (auto [type, subtype] : events) o.events.push_back(kwdata::ObjectEvent{type, subtype, {CODE_EVENT}});
        return o;
    }
    static kwdata::RoomInstance Inst(int32_t object, int32_t id, int32_t x = 10, int32_t y = 10, int32_t code = -1) {
        kwdata::RoomInstance i;
        i.object = object;
        i.id = id;
        i.x = x;
        i.y = y;
        i.creationCode = code;
        return i;
    }

protected:
    // Loads the file and its rooms; false when either fails.
    bool LoadGame(const kwdata::DataFileWriter& writer) {
        if (!Load(Build(writer))) return false;
        return Room_LoadFromGameData();
    }
    // Starts the game (as the main loop does) and answers whether it started.
    bool Start() {
        g_RunState.running = false;
        return Run_Start();
    }
    // Loads a game of the one object and one room holding the instances; false when it fails.
    bool LoadOneObjectRoom(const kwdata::GameObject& object, std::vector<kwdata::RoomInstance> instances) {
        kwdata::DataFileWriter w;
        w.AddObject(object);
        kwdata::Room r;
        r.instances = std::move(instances);
        w.AddRoom(r);
        return LoadGame(w);
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> l = spine_test::Log();
        spine_test::Log().clear();
        return l;
    }

    CountingGraphics graphics_;
    InstanceHooks savedHooks_;
    EventRoomHooks savedRoomHooks_;
};

}  // namespace spine_test
