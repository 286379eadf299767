// Shared by the physics tests: the spine's small world of objects and instances with a current
// room whose physics world the test makes, the physics hooks installed as the start-up does,
// events that record themselves, captured error reports and the shown errors of a headless run.
#pragma once
#include <cstring>
#include <string>

#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "game/ErrorReport.h"
#include "game/GameHeader.h"
#include "game/SubsystemHooks.h"
#include "game/tests/builtinvars/SpineFixture.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsFunctions.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsVariables.h"
#include "physics/PhysicsWorld.h"
#include "core/tests/support/BuiltinCall.h"

namespace physics_test {

using spine_test::Reports;
using spine_test::Runs;

// What a collision event saw of the current contact.
struct ContactSeen {
    int32_t self, other, points;
    bool hasPoint1, hasPoint2;
    float point1Y, normal1Y;
};
inline std::vector<ContactSeen>& Seen() {
    static std::vector<ContactSeen> seen;
    return seen;
}
// Set by a test: the object an instance turns into during its first collision event.
inline int32_t& ChangeToInEvent() {
    static int32_t object = -1;
    return object;
}
inline int32_t ReadPhysics(CInstance* self, const char* name, int32_t index, double* out) {
    DynValue v = DynValue_Undefined();
    const bool ok = Physics_GetVariable(self, Variable_BuiltIn_Find(name), index, &v);
    *out = ok ? v.real : 0;
    return ok;
}
// Every event records itself as the spine's tests do; collision events record the contact too.
inline void RecordPhysicsEvent(CInstance* self, CInstance* other) {
    spine_test::RecordEvent(self, other);
    if (g_EventContext.type != EVENT_COLLISION) return;
    double points = 0, y = 0, ny = 0, unused = 0;
    ReadPhysics(self, "phy_collision_points", ARRAY_INDEX_NONE, &points);
    const bool has1 = ReadPhysics(self, "phy_collision_y", 1, &y);
    ReadPhysics(self, "phy_col_normal_y", 1, &ny);
    const bool has2 = ReadPhysics(self, "phy_collision_x", 2, &unused);
    Seen().push_back({self->m_ID, other ? other->m_ID : -1, static_cast<int32_t>(points), has1, has2,
                      static_cast<float>(y), static_cast<float>(ny)});
    if (ChangeToInEvent() >= 0) {
        const int32_t object = ChangeToInEvent();
        ChangeToInEvent() = -1;
        self->ChangeObject(object);
    }
}
inline const CompiledCodeEntry kPhysicsCode[] = {Compiled_Event("ksc_record_physics_event", RecordPhysicsEvent)};
inline CompiledLinkInfo* PhysicsProvider(CompiledLinkInfo* info) {
    info->codeEntryCount = 1;
    info->codeTable = kPhysicsCode;
    return info;
}

class PhysicsTest : public spine_test::SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        Compiled_SetLinkProvider(PhysicsProvider);
        Compiled_TakeLink();
        Seen().clear();
        ChangeToInEvent() = -1;
        s_Physics = this;
        g_InstanceHooks.currentRoom = [] { return &s_Physics->room; };
        g_InstanceHooks.createFixtures = Physics_CreateInstanceFixtures;
        g_InstanceHooks.destroyBody = Physics_DestroyBody;
        g_InstanceHooks.deletePhysicsObject = Physics_DeletePhysicsObject;
        m_SavedVariableHooks = g_PhysicsVariableHooks;
        g_PhysicsVariableHooks.get = Physics_GetVariable;
        g_PhysicsVariableHooks.set = Physics_SetVariable;
        Hooks_SetPhysics(Physics_StepHooks());
        m_SavedHeadless = g_RunHeadless;
        g_RunHeadless = true;
        g_ErrorAborted = false;
        g_RunnerSettings.physicsAssertHandler = false;
        SetPairs({});
    }
    void TearDown() override {
        for (CInstance* i : world.Instances()) Physics_DestroyBody(i);
        Hooks_Physics().DestroyWorld(room.m_pPhysicsWorld);
        room.m_pPhysicsWorld = nullptr;
        Hooks_SetPhysics(nullptr);
        g_PhysicsVariableHooks = m_SavedVariableHooks;
        g_pCollisionPairs = nullptr;
        g_CollisionPairCount = 0;
        g_RunHeadless = m_SavedHeadless;
        g_ErrorAborted = false;
        g_RunnerSettings.physicsAssertHandler = false;
        PhysicsFixture_DeleteAll();
        SpineTest::TearDown();
    }

    // The current room's world: metres per pixel, update speed, gravity.
    CPhysicsWorld* MakeWorld(float scale = 0.1f, int32_t updateSpeed = 60, float gx = 0, float gy = 10) {
        Hooks_Physics().DestroyWorld(room.m_pPhysicsWorld);
        room.m_pPhysicsWorld = Hooks_Physics().CreateWorld(scale, updateSpeed, gx, gy);
        return room.m_pPhysicsWorld;
    }
    // The object pairs that have collision events between them.
    void SetPairs(std::vector<std::pair<int32_t, int32_t>> pairs) {
        m_Pairs.clear();
        for (auto [i, j] : pairs) m_Pairs.push_back({i, j, nullptr, nullptr});
        g_pCollisionPairs = m_Pairs.empty() ? nullptr : m_Pairs.data();
        g_CollisionPairCount = static_cast<int32_t>(m_Pairs.size());
    }
    // A physics object of the given shape kind and points (pixels), density and events.
    CObjectDef* PhysicsObject(int32_t index, int32_t shapeKind, std::vector<ObjectShapePoint> points, float density,
                              std::initializer_list<std::pair<int32_t, int32_t>> events = {}, int32_t parent = -1) {
        CObjectDef* o = Object(index, events, parent);
        o->m_UsesPhysics = 1;
        o->m_SpriteIndex = spine_test::SPRITE_BLOCK;
        o->m_ShapeKind = shapeKind;
        o->m_Density = density;
        o->m_Friction = 0.2f;
        o->m_Awake = 1;
        o->m_PointCount = static_cast<int32_t>(points.size());
        if (!points.empty()) {
            o->m_pPoints = static_cast<ObjectShapePoint*>(MEM_ALLOC(sizeof(ObjectShapePoint) * points.size()));
            std::memcpy(o->m_pPoints, points.data(), sizeof(ObjectShapePoint) * points.size());
        }
        return o;
    }
    // An instance of a physics object, given its body as the room's instance creation does.
    CInstance* Body(int32_t object, float x, float y, float xscale = 1, float yscale = 1, float angle = 0) {
        CInstance* in = world.Make(object, x, y);
        in->SetSpriteIndex(spine_test::SPRITE_BLOCK);
        in->m_ImageXScale = xscale;
        in->m_ImageYScale = yscale;
        in->m_ImageAngle = angle;
        Physics_CreateInstanceFixtures(in, &room);
        return in;
    }
    // A circle of the radius about its centre, and a box of the size, in pixels.
    static std::vector<ObjectShapePoint> Circle(float radius) { return {{0, 0}, {radius, 0}}; }
    static std::vector<ObjectShapePoint> Box(float w, float h) { return {{0, 0}, {w, 0}, {w, h}, {0, h}}; }

    // A built-in handler called as compiled code calls it, with real arguments; its result.
    static double Call(BuiltinHandler handler, CInstance* self, const std::vector<double>& values = {}) {
        std::vector<DynValue> args;
        for (double v : values) args.push_back(DynValue_Real(v));
        DynValue result = DynValue_Undefined();
        kwtest::CallHandler(handler, &result, self, nullptr, static_cast<int>(args.size()), args.data());
        return result.Kind() == VALUE_REAL ? result.real : -999.0;
    }
    // Whether the handler set no result (it is as the call started it).
    static bool LeavesResult(BuiltinHandler handler, CInstance* self, const std::vector<double>& values = {}) {
        std::vector<DynValue> args;
        for (double v : values) args.push_back(DynValue_Real(v));
        DynValue result = DynValue_Undefined();
        kwtest::CallHandler(handler, &result, self, nullptr, static_cast<int>(args.size()), args.data());
        const bool left = kwtest::IsStartingResult(result);
        DynValue_Free(&result);
        return left;
    }
    // The messages reported since the last call, then forgotten.
    static std::vector<std::string> TakeReports() {
        std::vector<std::string> messages;
        for (const auto& r : Reports()) messages.push_back(r.message);
        Reports().clear();
        return messages;
    }

    std::string LastShown() {
        const char* text = DynValue_GetText(&g_LastError);
        return text ? text : "";
    }

    static inline PhysicsTest* s_Physics = nullptr;

private:
    std::vector<CollisionPair> m_Pairs;
    PhysicsVariableHooks m_SavedVariableHooks;
    bool m_SavedHeadless = false;
};

}  // namespace physics_test
