// The world built-ins and the argument reading every physics handler shares.
#include <limits>

#include "core/Instance.h"
#include "core/RuntimeError.h"
#include "game/Room.h"
#include "physics/PhysicsCheck.h"
#include "physics/PhysicsFunctions.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoWorld = "The current room does not have a physics world representation";

// Converts without ever casting a value that does not fit, which C++ leaves undefined. The test is
// written as a negated range so that NaN, which fails both comparisons, takes the early return
// too. 3000000000.0 and NaN both give -2147483648.
int32_t ToInt32(double v) {
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The current room's world; null (after M1 or M2) without a room or a world.
CPhysicsWorld* RoomWorld() {
    CGameRoom* room = Physics_CurrentRoom();
    if (!room) {
        ReportRuntimeError(kNoRoom, false);
        return nullptr;
    }
    // Reports but does not return early: the null pointer goes back to the caller, which tests it
    // and then does nothing more.
    if (!room->m_pPhysicsWorld) ReportRuntimeError(kNoWorld, false);
    return room->m_pPhysicsWorld;
}

}  // namespace KW_LOCAL
}  // namespace

// Turns an argument into a number without raising an error. A position past the last argument
// reads as 0, and so does a kind not listed here.
double PhysicsArgs::Real(int i) const {
    if (i >= m_Count) return 0.0;
    const DynValue& v = m_Args[i];
    switch (v.Kind()) {
    case VALUE_REAL: return v.real;
    case VALUE_INT32: return v.i32;
    // A double holds whole numbers exactly up to 2 to the power 53; larger 64-bit values may be
    // rounded.
    case VALUE_INT64: return static_cast<double>(v.i64);
    // A boolean keeps its value in the real field; whatever is not zero there becomes exactly 1.
    case VALUE_BOOL: return v.real != 0.0 ? 1.0 : 0.0;
    default: return 0.0;
    }
}

int32_t PhysicsArgs::Round(int i) const { return KW_LOCAL::ToInt32(std::nearbyint(Real(i))); }

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2.
int32_t PhysicsArgs::Truncate(int i) const { return KW_LOCAL::ToInt32(std::trunc(Real(i))); }

// The hook may not be installed, which looks the same to callers as having no room: both give
// null.
CGameRoom* Physics_CurrentRoom() { return g_InstanceHooks.currentRoom ? g_InstanceHooks.currentRoom() : nullptr; }

KW_PHYSICS_HANDLER(F_PhysicsWorldCreate) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    CGameRoom* room = Physics_CurrentRoom();
    if (!room) {
        ReportRuntimeError(KW_LOCAL::kNoRoom, false);
        return;
    }
    const float scale = a.Float(0);
    // A world measured by no positive number of metres per pixel cannot be made.
    if (!Physics_Check(std::isfinite(scale) && scale > 0.0f, "pixelToMetreScale > 0.0f")) return;
    // A second call in the same room keeps the world object and changes its scale and speed in
    // place, so pointers to it held by physics objects and joint records remain good.
    if (CPhysicsWorld* world = room->m_pPhysicsWorld) {
        world->SetScale(scale);
        world->SetUpdateSpeed(room->m_Speed);
        return;
    }
    room->m_pPhysicsWorld = new CPhysicsWorld(scale, room->m_Speed);
}

KW_PHYSICS_HANDLER(F_PhysicsWorldGravity) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    if (CPhysicsWorld* world = KW_LOCAL::RoomWorld()) world->SetGravity(a.Float(0), a.Float(1));
}

KW_PHYSICS_HANDLER(F_PhysicsWorldUpdateSpeed) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    // The speed is rounded, so 59.6 becomes 60.
    if (CPhysicsWorld* world = KW_LOCAL::RoomWorld()) world->SetUpdateSpeed(a.Round(0));
}

KW_PHYSICS_HANDLER(F_PhysicsWorldUpdateIterations) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    if (CPhysicsWorld* world = KW_LOCAL::RoomWorld()) world->SetIterations(a.Round(0));
}

KW_PHYSICS_HANDLER(F_PhysicsWorldDrawDebug) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    // Looks the room up directly instead of through RoomWorld, so a missing room gets the same
    // message as a missing world.
    CGameRoom* room = Physics_CurrentRoom();
    if (!room || !room->m_pPhysicsWorld) {
        ReportRuntimeError(KW_LOCAL::kNoWorld, false);
        return;
    }
    room->m_pPhysicsWorld->DrawDebug(a.Truncate(0));
}

KW_PHYSICS_HANDLER(F_PhysicsPauseEnable) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    CGameRoom* room = Physics_CurrentRoom();
    if (!room || !room->m_pPhysicsWorld) {
        ReportRuntimeError("physics_pause_enable() The current room does not have a physics world representation", false);
        return;
    }
    room->m_pPhysicsWorld->SetPaused(a.Flag(0));
}
