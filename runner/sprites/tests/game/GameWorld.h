// The game family's tests run a real game of the spine's test fixture with the sprites code
// wired in as the programs wire it: sprites in the sprite table, the collision tests as the
// instance commands' shape tests and the step's seam (collisions, mouse events, paths), and
// the family registered. Built-ins are called through the registry as scripts call them.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "game/InstanceCommands.h"
#include "game/tests/loop/GameFixture.h"
#include "sprites/GameFunctions.h"
#include "sprites/InstanceCollision.h"
#include "sprites/MotionGrid.h"
#include "sprites/Path.h"
#include "sprites/tests/BuiltinCall.h"
#include "sprites/tests/collision/CollisionSprites.h"

// The step's sprite seam as the programs install it.
struct CollisionStepHooks : ISpriteHooks {
    bool InstancesCollide(CInstance* a, CInstance* b, bool precise) override { return Collision_Instance(a, b, precise); }
    bool CollidesWithinBoxes() override { return true; }
    bool InstanceContainsPoint(CInstance* in, float x, float y, bool precise) override {
        return in->CollidesPoint(x, y, precise);
    }
    bool AdvancePath(CInstance* in) override { return in->AdvancePath(); }
};

// Left button and pointer, in room coordinates.
struct PointerInput : IInputHooks {
    int32_t x = 0, y = 0;
    bool pressed = false;
    bool MousePressed(int32_t button) override { return button == 1 && pressed; }
    int32_t MouseRoomX() override { return x; }
    int32_t MouseRoomY() override { return y; }
};

// A ring of 16 × 16 pixels whose 8 × 8 hole spans 4..11.
inline Picture RingPicture() {
    Picture p(16, std::string(16, '#'));
    for (size_t y = 4; y < 12; ++y) p[y].replace(4, 8, 8, '.');
    return p;
}

class GameWorld : public spine_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Sprite_DeleteAll();
        Path_FreeAll();
        spriteBlock = TableSprite(SolidPicture(16), false);
        spriteRing = TableSprite(RingPicture(), true);
        spriteWidget = TableSprite(SolidPicture(8), false);
        spriteBall = TableSprite(SolidPicture(2), false);
        Sprite_InstallInstanceHooks();
        Collision_InstallCommandHooks();
        Hooks_SetSprites(&stepHooks);
        Hooks_SetInput(&pointer);
        InitGameFunctions();
    }
    void TearDown() override {
        GameTest::TearDown();
        g_CollisionHooks = CollisionHooks{};
        CGrid_DestroyAll();
        Path_FreeAll();
        Sprite_DeleteAll();
    }

    // An object with the given sprite and events.
    static kwdata::GameObject SpriteObject(const std::string& name, int32_t sprite,
                                           std::initializer_list<std::pair<uint32_t, uint32_t>> events = {},
                                           bool solid = false) {
        kwdata::GameObject o = Object(name, events);
        o.sprite = sprite;
        o.solid = solid;
        return o;
    }
    // Loads and starts a game of one room holding the instances.
    void StartGame(kwdata::DataFileWriter& w, const std::vector<kwdata::RoomInstance>& instances) {
        kwdata::Room r;
        r.instances = instances;
        w.AddRoom(r);
        ASSERT_TRUE(LoadGame(w));
        ASSERT_TRUE(Start());
        TakeLog();
    }

    double Call(const char* name, CInstance* self, std::vector<DynValue> values) {
        return CallBuiltinWith(name, self, std::move(values));
    }
    double Call(const char* name, CInstance* self, std::initializer_list<double> numbers) {
        return CallBuiltin(name, self, numbers);
    }
    bool LeavesResult(const char* name, CInstance* self, std::initializer_list<double> numbers) {
        return CallLeavesResult(name, self, numbers);
    }
    static DynValue Text(const char* text) {
        DynValue v = DynValue_Undefined();
        DynValue_SetString(&v, text);
        return v;
    }
    static std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const loader_test::ReportedError& r : loader_test::Reports()) out.push_back(r.message);
        return out;
    }

    int32_t spriteBlock = -1, spriteRing = -1, spriteWidget = -1, spriteBall = -1;
    CollisionStepHooks stepHooks;
    PointerInput pointer;
};
