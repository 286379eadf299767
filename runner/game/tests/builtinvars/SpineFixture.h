// Shared by the built-in variable and command tests: the registered variables, a small world
// of objects and instances behind the room hooks, a current room record, one compiled event
// function that records every event it runs, and captured error reports.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CompiledCode.h"
#include "core/GlobalTables.h"
#include "core/ObjectDef.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "core/tests/support/TestExit.h"
#include "core/tests/testgame/TestWorld.h"
#include "game/BuiltinVariables.h"
#include "game/GameStart.h"
#include "game/GlobalVariables.h"
#include "game/Objects.h"
#include "game/Room.h"

namespace spine_test {

// Gives each test a fresh world and routes the engine's global hooks to it. The hooks are
// capture-free functions that find the running fixture through s_Test, so only one fixture can be
// live at a time. Errors arrive in Reports through Capture and events in Runs through RecordEvent;
// both lists outlive a test and are emptied by SetUp. The helpers at the end turn variable names
// into ids and call the direct get and set functions.
struct Reported {
    std::string message;
    bool fatal;
};
struct EventRun {
    int32_t type;
    int32_t number;
    int32_t instance;
};

// A static inside an inline function is a single list for the whole program, even when several
// test sources include this header.
inline std::vector<Reported>& Reports() {
    static std::vector<Reported> reports;
    return reports;
}
inline std::vector<EventRun>& Runs() {
    static std::vector<EventRun> runs;
    return runs;
}
// The text is copied, so a report does not depend on the caller's buffer; a null message becomes
// an empty string.
inline void Capture(const char* message, bool fatal) { Reports().push_back({message ? message : "", fatal}); }
// Type and number come from the global event context, so they describe the event in progress at
// the moment of the call. A run without self is recorded as instance -1.
inline void RecordEvent(CInstance* self, CInstance*) {
    Runs().push_back({g_EventContext.type, g_EventContext.number, self ? self->m_ID : -1});
}

inline const CompiledCodeEntry kCode[] = {Compiled_Event("ksc_record_event", RecordEvent)};
inline CompiledLinkInfo* Provider(CompiledLinkInfo* info) {
    info->codeEntryCount = 1;
    info->codeTable = kCode;
    return info;
}

constexpr int32_t SPRITE_BLOCK = 0;  // 16 x 16, origin at the top left
constexpr int32_t SPRITE_SIZE = 16;

class SpineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the hooks are installed, because they dereference it.
        s_Test = this;
        Variable_BuiltIn_Init();
        Reports().clear();
        Runs().clear();
        m_PreviousReporter = Runtime_SetErrorReporter(Capture);
        Compiled_SetLinkProvider(Provider);
        // The link is taken after the provider is set; TearDown repeats the same pair with a null
        // provider.
        Compiled_TakeLink();
        RoomChangeCode = -1;
        Run_InitGlobals();
        g_ResortList.Clear();
        g_ChangedObjectList.Clear();
        g_InstanceHooks.getSprite = GetSprite;
        g_EventRoomHooks.currentRoomPersistent = [] { return false; };
        g_EventRoomHooks.firstActive = [] { return s_Test->world.Active().first; };
        g_EventRoomHooks.nextActive = [](CInstance* i) { return i->m_pNext; };
        // Start from defaults, so only the hooks assigned below differ from them.
        g_GameStateHooks = GameStateHooks{};
        g_GameStateHooks.currentRoom = [] { return &s_Test->room; };
        g_GameStateHooks.currentRoomIndex = [] { return s_Test->roomIndex; };
        // Rooms 0, 1 and 2 exist. The previous and next hooks do not clamp: they give -1 before
        // room 0 and 3 after room 2, which this check rejects.
        g_GameStateHooks.roomExists = [](int32_t i) { return i >= 0 && i < 3; };
        g_GameStateHooks.roomFirst = [] { return 0; };
        g_GameStateHooks.roomLast = [] { return 2; };
        g_GameStateHooks.roomPrevious = [](int32_t i) { return i - 1; };
        g_GameStateHooks.roomNext = [](int32_t i) { return i + 1; };
        g_GameStateHooks.addInstance = [](float x, float y, int32_t object) {
            // The hook gets the object last, but Make takes it first.
            return s_Test->world.Make(object, x, y);
        };
        g_GameStateHooks.spriteSize = [](int32_t sprite, int32_t* w, int32_t* h) {
            // For another sprite the sizes are left unwritten.
            if (sprite != SPRITE_BLOCK) return false;
            *w = *h = SPRITE_SIZE;
            return true;
        };
    }
    void TearDown() override {
        g_GameStateHooks = GameStateHooks{};
        g_EventRoomHooks = EventRoomHooks{};
        Runtime_SetErrorReporter(m_PreviousReporter);
        Compiled_SetLinkProvider(nullptr);
        Compiled_TakeLink();
        Run_FreeGlobals();
        Variable_BuiltIn_FreeAll();
        // Both lists are global and can refer to instances of world, which is destroyed with the
        // fixture after this method.
        g_ResortList.Clear();
        g_ChangedObjectList.Clear();
        RoomChangeCode = -1;
        s_Test = nullptr;
    }

    static bool GetSprite(int32_t index, SpriteShapeInfo* out) {
        // The box edges are inclusive, so a 16 pixel sprite ends at 15.
        if (index != SPRITE_BLOCK) return false;
        *out = SpriteShapeInfo{0, 0, SPRITE_SIZE - 1, SPRITE_SIZE - 1, 0, 0, 1, 0, 0};
        return true;
    }

    // An object whose events of the given kinds record themselves.
    CObjectDef* Object(int32_t index, std::initializer_list<std::pair<int32_t, int32_t>> events = {},
                       int32_t parent = -1) {
        CObjectDef* o = world.AddObject(index, "obj", parent);
        for (auto [type, subtype] : events) {
            auto* e = new CEvent;
            // Code index 0 is the one entry of kCode, so running the event calls RecordEvent.
            e->Load(0);
            *o->EventSlot(type, subtype) = e;
        }
        return o;
    }
    // An instance wearing the 16 x 16 block sprite.
    CInstance* Block(int32_t object, float x, float y, bool solid = true) {
        CInstance* in = world.Make(object, x, y);
        in->SetSpriteIndex(SPRITE_BLOCK);
        in->m_Solid = solid ? 1 : 0;
        return in;
    }

    int32_t Id(const char* name) {
        int32_t id = Variable_BuiltIn_Find(name);
        // EXPECT, since ASSERT cannot be used in a function that returns a value. An unknown name
        // is reported and -1 is still passed on.
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // The caller must free the returned value, as Real and Text do.
    DynValue Get(const char* name, CInstance* in = nullptr, int32_t index = ARRAY_INDEX_NONE) {
        DynValue v = DynValue_Undefined();
        EXPECT_TRUE(Variable_GetValue_Direct(in, Id(name), index, &v)) << name;
        return v;
    }
    double Real(const char* name, CInstance* in = nullptr, int32_t index = ARRAY_INDEX_NONE) {
        DynValue v = Get(name, in, index);
        EXPECT_EQ(v.Kind(), VALUE_REAL) << name;
        double d = v.real;
        DynValue_Free(&v);
        return d;
    }
    std::string Text(const char* name, CInstance* in = nullptr) {
        DynValue v = Get(name, in);
        EXPECT_EQ(v.Kind(), VALUE_STRING) << name;
        // The text is copied into the string before the value is freed.
        std::string s = DynValue_GetText(&v) ? DynValue_GetText(&v) : "";
        DynValue_Free(&v);
        return s;
    }
    // Returns the outcome instead of expecting success, so tests can check that a write is
    // refused.
    bool Set(const char* name, double d, CInstance* in = nullptr, int32_t index = ARRAY_INDEX_NONE) {
        DynValue v = DynValue_Real(d);
        return Variable_SetValue_Direct(in, Id(name), index, &v);
    }
    bool SetValue(const char* name, const DynValue& v, CInstance* in = nullptr, int32_t index = ARRAY_INDEX_NONE) {
        return Variable_SetValue_Direct(in, Id(name), index, &v);
    }

    static inline SpineTest* s_Test = nullptr;
    // Declared before world, so it is constructed earlier and destroyed later.
    TestExitGuard guard;
    TestWorld world{0};
    CGameRoom room;
    int32_t roomIndex = 0;

private:
    RuntimeErrorReporter m_PreviousReporter = nullptr;
};

}  // namespace spine_test
