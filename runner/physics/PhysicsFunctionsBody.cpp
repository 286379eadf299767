// The built-ins acting on the calling instance's body: forces, mass, fixture properties by
// index, overlap tests and removing fixtures.
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"
#include "core/RuntimeError.h"
#include "physics/PhysicsDebugRender.h"
#include "physics/PhysicsFunctions.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

// Internal to this source through the unnamed namespace, so the joint and particle sources can
// have a kNoWorld of their own.
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";

// The calling instance's body; null after the message when it has none.
CPhysicsObject* BodyOf(CInstance* self) {
    // Checks three things at once: a call without an instance, an instance without a physics
    // object, and an object whose Box2D body is missing. Callers can therefore use a non-null
    // return without testing m_pBody again.
    CPhysicsObject* object = self ? self->m_pPhysicsObject : nullptr;
    if (!object || !object->m_pBody) {
        ReportRuntimeError(kNoBody, false);
        return nullptr;
    }
    return object;
}

// The current room's world; null after the message when there is none.
CPhysicsWorld* WorldOrMessage() {
    CPhysicsWorld* world = Physics_CurrentWorld();
    // Callers that need a body ask for it first and come here only when they have one, so a single
    // call reports a single problem.
    if (!world) ReportRuntimeError(kNoWorld, false);
    return world;
}

// Filters the walks over all instances or over an object's instances. A target named by its own
// instance id is not put through it.
bool Live(const CInstance* i) { return i && !i->m_MarkedDestroyed && !i->m_Deactivated; }

// The hook may be unset; callers treat the null list as an empty one.
InstanceList* ActiveList() { return g_InstanceHooks.activeList ? g_InstanceHooks.activeList() : nullptr; }

// A force or impulse at a point: (x, y) in pixels (world or body coordinates) and a vector.
template <void (CPhysicsObject::*Apply)(b2Vec2, b2Vec2)>
void ApplyAtPoint(CInstance* self, int argc, DynValue* args) {
    const PhysicsArgs a(argc, args);
    CPhysicsObject* body = BodyOf(self);
    // Skips the world lookup when there is no body, so that one null test covers both failures.
    CPhysicsWorld* world = body ? WorldOrMessage() : nullptr;
    if (!world) return;
    // Only the point is a length in pixels and gets scaled; the vector is passed as given. With a
    // scale of 0.1, the arguments (200, 50, 10, 0) apply (10, 0) at (20, 5).
    const float s = world->Scale();
    (body->*Apply)({a.Float(0) * s, a.Float(1) * s}, {a.Float(2), a.Float(3)});
}

// A fixture property by index: -1 without a body.
template <float (CPhysicsObject::*Get)(int32_t) const>
void GetProperty(DynValue* result, CInstance* self, int argc, DynValue* args) {
    // Written before the lookup, so that -1 is what remains when BodyOf fails.
    PhysicsResult(result, -1.0);
    CPhysicsObject* body = BodyOf(self);
    // The fixture index is rounded, so 1.6 asks for fixture 2. Whether that index exists is left
    // to the getter.
    if (body) PhysicsResult(result, (body->*Get)(PhysicsArgs(argc, args).Round(0)));
}

template <void (CPhysicsObject::*Set)(int32_t, float)>
void SetProperty(DynValue* result, CInstance* self, int argc, DynValue* args) {
    // The setters give 0 whether or not a body was found; only the reported message tells the two
    // apart.
    PhysicsResult(result, 0.0);
    const PhysicsArgs a(argc, args);
    if (CPhysicsObject* body = BodyOf(self)) (body->*Set)(a.Round(0), a.Float(1));
}

}  // namespace KW_LOCAL
}  // namespace

// Reads x, y and then the two parts of the vector, as do the three handlers after it. The member
// function in the template argument is all that differs between them.
KW_PHYSICS_HANDLER(F_PhysicsApplyForce) {
    (void)result, (void)other;
    KW_LOCAL::ApplyAtPoint<&CPhysicsObject::ApplyForce>(self, argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsApplyImpulse) {
    (void)result, (void)other;
    KW_LOCAL::ApplyAtPoint<&CPhysicsObject::ApplyImpulse>(self, argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsApplyLocalForce) {
    (void)result, (void)other;
    KW_LOCAL::ApplyAtPoint<&CPhysicsObject::ApplyLocalForce>(self, argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsApplyLocalImpulse) {
    (void)result, (void)other;
    KW_LOCAL::ApplyAtPoint<&CPhysicsObject::ApplyLocalImpulse>(self, argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsApplyTorque) {
    (void)result, (void)other;
    // Needs only the body: there is no point to convert, so no world is looked up and the torque
    // goes in unscaled.
    if (CPhysicsObject* body = KW_LOCAL::BodyOf(self)) body->ApplyTorque(PhysicsArgs(argc, args).Float(0));
}

KW_PHYSICS_HANDLER(F_PhysicsApplyAngularImpulse) {
    using namespace KW_LOCAL;
    (void)result, (void)other;
    CPhysicsObject* body = BodyOf(self);
    // The world is only required to exist here; its scale is not used and the impulse is passed as
    // read.
    if (body && WorldOrMessage()) body->ApplyAngularImpulse(PhysicsArgs(argc, args).Float(0));
}

KW_PHYSICS_HANDLER(F_PhysicsMassProperties) {
    (void)result, (void)other;
    const PhysicsArgs a(argc, args);
    CPhysicsObject* body = KW_LOCAL::BodyOf(self);
    CPhysicsWorld* world = body ? KW_LOCAL::WorldOrMessage() : nullptr;
    // Only the middle two arguments are pixel lengths. With a scale of 0.1, (5, 20, 30, 2) is
    // passed on as (5, 2, 3, 2).
    if (world) body->SetMassData(a.Float(0), a.Float(1) * world->Scale(), a.Float(2) * world->Scale(), a.Float(3));
}

KW_PHYSICS_HANDLER(F_PhysicsDrawDebug) {
    (void)result, (void)other, (void)argc, (void)args;
    CPhysicsWorld* world = KW_LOCAL::WorldOrMessage();
    // An instance without a physics object is skipped without a message, unlike in the handlers
    // that go through BodyOf.
    if (!world || !self || !self->m_pPhysicsObject) return;
    // Drawing goes from world units back to pixels, hence the reciprocal: a scale of 0.1 means 10
    // pixels to a unit.
    self->m_pPhysicsObject->DrawDebug(PhysicsDebug_Reciprocal(world->Scale()));
}

KW_PHYSICS_HANDLER(F_PhysicsGetFriction) {
    (void)other;
    KW_LOCAL::GetProperty<&CPhysicsObject::GetFriction>(result, self, argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsGetDensity) {
    (void)other;
    KW_LOCAL::GetProperty<&CPhysicsObject::GetDensity>(result, self, argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsGetRestitution) {
    (void)other;
    KW_LOCAL::GetProperty<&CPhysicsObject::GetRestitution>(result, self, argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsSetFriction) {
    (void)other;
    KW_LOCAL::SetProperty<&CPhysicsObject::SetFriction>(result, self, argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsSetDensity) {
    (void)other;
    KW_LOCAL::SetProperty<&CPhysicsObject::SetDensity>(result, self, argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsSetRestitution) {
    (void)other;
    KW_LOCAL::SetProperty<&CPhysicsObject::SetRestitution>(result, self, argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsTestOverlap) {
    using namespace KW_LOCAL;
    (void)other;
    PhysicsResult(result, 0.0);
    const PhysicsArgs a(argc, args);
    // Also turns away a null self, which the lines below dereference.
    if (!BodyOf(self)) return;
    CPhysicsWorld* world = WorldOrMessage();
    if (!world) return;
    const float x = a.Float(0) * world->Scale(), y = a.Float(1) * world->Scale();
    // Degrees to radians: 90 becomes about 1.571.
    const float angle = a.Float(2) * PHYSICS_PI / 180.0f;
    int32_t target = a.Round(3);
    // Self is replaced by its own id, so it takes the same path as an instance named by id.
    if (target == -1) target = self->m_ID;
    auto test = [&](CInstance* i) { return Physics_TestOverlap(self, i, x, y, angle); };
    bool overlap = false;
    // Has to come before the test against 100000, which -3 would also pass. The walk ends at the
    // first overlap found.
    if (target == -3) {
        InstanceList* list = ActiveList();
        for (CInstance* i = list ? list->first : nullptr; i && !overlap; i = i->m_pNext) overlap = Live(i) && test(i);
    } else if (target < 100000) {
        // An unknown object gives an empty walk, and so 0 without a message.
        CObjectDef* object = ObjectMap_Find(target);
        for (ObjectInstanceLink* link = object ? object->m_AllInstances.first : nullptr; link && !overlap; link = link->next)
            overlap = Live(link->instance) && test(link->instance);
    } else {
        CInstance* instance = InstanceMap_Find(target);
        if (!instance) {
            ReportRuntimeError("physics_test_overlap:   is not valid.", false);
            return;
        }
        overlap = test(instance);
    }
    PhysicsResult(result, overlap ? 1.0 : 0.0);
}

KW_PHYSICS_HANDLER(F_PhysicsRemoveFixture) {
    (void)other;
    // Stays -1 when no removal was attempted: no world, no self for -1, an unknown target, or no
    // matching instance with a body.
    PhysicsResult(result, -1.0);
    const PhysicsArgs a(argc, args);
    if (!Physics_CurrentWorld()) {
        ReportRuntimeError("Cannot bind a fixture if no physics world exists for the current room", false);
        return;
    }
    int32_t target = a.Round(0);
    const int32_t index = a.Round(1);
    if (target == -1) {
        if (!self) return;
        target = self->m_ID;
    }
    // Each instance with a body overwrites the result, so after a walk it tells how the last
    // removal went: a success followed by a failure gives 0.
    auto remove = [&](CInstance* i) {
        if (KW_LOCAL::Live(i) && i->m_pPhysicsObject && i->m_pPhysicsObject->m_pBody)
            PhysicsResult(result, i->m_pPhysicsObject->RemoveFixture(index) ? 1.0 : 0.0);
    };
    if (target == -3) {
        InstanceList* list = KW_LOCAL::ActiveList();
        // The next link is read after the removal, so RemoveFixture must leave the instance list
        // intact.
        for (CInstance* i = list ? list->first : nullptr; i; i = i->m_pNext) remove(i);
    } else if (target > 99999) {
        // The limit is the same as in the overlap test: 100000 and above are instance ids, lower
        // numbers are objects.
        CInstance* instance = InstanceMap_Find(target);
        if (!instance) {
            ReportRuntimeError("  is not valid.", false);
            return;
        }
        if (instance->m_pPhysicsObject && instance->m_pPhysicsObject->m_pBody)
            PhysicsResult(result, instance->m_pPhysicsObject->RemoveFixture(index) ? 1.0 : 0.0);
    } else if (CObjectDef* object = ObjectMap_Find(target)) {
        for (ObjectInstanceLink* link = object->m_AllInstances.first; link; link = link->next) remove(link->instance);
    }
}
