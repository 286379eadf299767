// The fixture built-ins: a fixture description made step by step, then bound to instances.
#include "core/RuntimeError.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsFunctions.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

// The fixture of the first argument; null after the message when there is none.
CPhysicsFixture* FixtureOf(const PhysicsArgs& a) {
    // An argument not passed reads as 0, so the lookup is then for fixture 0.
    CPhysicsFixture* fixture = PhysicsFixture_Find(a.Round(0));
    if (!fixture) ReportRuntimeError("The physics fixture does not exist", false);
    return fixture;
}

// The current room's world for the shape setters that convert pixels; null after the message.
CPhysicsWorld* ShapeWorld() {
    // Fetched only for its scale. Setters that take no lengths, such as density or the polygon
    // shape, do without it and work in a room that has no world.
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) ReportRuntimeError("The current room does not have a physics world representation", false);
    return world;
}

// A number of the description from the second argument.
template <float CPhysicsFixture::*Field>
void SetValue(int argc, DynValue* args) {
    const PhysicsArgs a(argc, args);
    // The member pointer chooses the field at compile time, which lets five handlers share this
    // body. The number is stored as read, with no scaling and no range check.
    if (CPhysicsFixture* f = FixtureOf(a)) f->*Field = a.Float(1);
}

}  // namespace KW_LOCAL
}  // namespace

KW_PHYSICS_HANDLER(F_PhysicsFixtureCreate) {
    (void)self, (void)other, (void)argc, (void)args;
    // The new fixture is used at once for its id, so PhysicsFixture_Create has to return one. The
    // script keeps that id and passes it first to the other handlers.
    PhysicsResult(result, PhysicsFixture_Create()->Id());
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetKinematic) {
    (void)result, (void)self, (void)other;
    // Takes no on/off argument: the call can only turn the flag on.
    if (CPhysicsFixture* f = KW_LOCAL::FixtureOf(PhysicsArgs(argc, args))) f->m_Kinematic = true;
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetAwake) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    // Without a second argument the flag reads as 0, which puts the fixture's awake setting to
    // false.
    if (CPhysicsFixture* f = KW_LOCAL::FixtureOf(a)) f->m_Awake = a.Flag(1);
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetDensity) {
    (void)result, (void)self, (void)other;
    KW_LOCAL::SetValue<&CPhysicsFixture::m_Density>(argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetRestitution) {
    (void)result, (void)self, (void)other;
    KW_LOCAL::SetValue<&CPhysicsFixture::m_Restitution>(argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetFriction) {
    (void)result, (void)self, (void)other;
    KW_LOCAL::SetValue<&CPhysicsFixture::m_Friction>(argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetCollisionGroup) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    // Only the low 16 bits are kept, so a group outside -32768 to 32767 wraps: 40000 is stored as
    // -25536 and 65537 as 1.
    if (CPhysicsFixture* f = KW_LOCAL::FixtureOf(a)) f->m_Group = static_cast<int16_t>(a.Round(1));
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetSensor) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    if (CPhysicsFixture* f = KW_LOCAL::FixtureOf(a)) f->m_Sensor = a.Flag(1);
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetLinearDamping) {
    (void)result, (void)self, (void)other;
    KW_LOCAL::SetValue<&CPhysicsFixture::m_LinearDamping>(argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetAngularDamping) {
    (void)result, (void)self, (void)other;
    KW_LOCAL::SetValue<&CPhysicsFixture::m_AngularDamping>(argc, args);
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetCircleShape) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    CPhysicsFixture* f = KW_LOCAL::FixtureOf(a);
    CPhysicsWorld* world = f ? KW_LOCAL::ShapeWorld() : nullptr;
    // A radius of 32 pixels at a scale of 0.1 is stored as 3.2 world units.
    if (world) f->SetCircleShape(a.Float(1) * world->Scale());
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetBoxShape) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    CPhysicsFixture* f = KW_LOCAL::FixtureOf(a);
    CPhysicsWorld* world = f ? KW_LOCAL::ShapeWorld() : nullptr;
    // Both sizes are converted with the same scale; the description then no longer depends on
    // pixels.
    if (world) f->SetBoxShape(a.Float(1) * world->Scale(), a.Float(2) * world->Scale());
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetEdgeShape) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    CPhysicsFixture* f = KW_LOCAL::FixtureOf(a);
    CPhysicsWorld* world = f ? KW_LOCAL::ShapeWorld() : nullptr;
    if (!world) return;
    // Four coordinates, that is two end points, share this one factor.
    const float s = world->Scale();
    f->SetEdgeShape(a.Float(1) * s, a.Float(2) * s, a.Float(3) * s, a.Float(4) * s);
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetPolygonShape) {
    (void)result, (void)self, (void)other;
    // There is no length to convert yet, so no world is needed. The corners follow one at a time
    // through F_PhysicsFixtureAddPoint, so this call has to come before them.
    if (CPhysicsFixture* f = KW_LOCAL::FixtureOf(PhysicsArgs(argc, args))) f->SetPolygonShape();
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureSetChainShape) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    if (CPhysicsFixture* f = KW_LOCAL::FixtureOf(a)) f->SetChainShape(a.Flag(1));
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureAddPoint) {
    (void)result, (void)self, (void)other;
    const PhysicsArgs a(argc, args);
    CPhysicsFixture* f = KW_LOCAL::FixtureOf(a);
    CPhysicsWorld* world = f ? KW_LOCAL::ShapeWorld() : nullptr;
    if (!world) return;
    // Each point is converted on arrival: (32, 64) at a scale of 0.1 is added as (3.2, 6.4).
    // AddPoint answers only yes or no, so the message lists the conditions together rather than
    // naming the one that failed.
    if (!f->AddPoint(a.Float(1) * world->Scale(), a.Float(2) * world->Scale()))
        ReportRuntimeError("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points",
                           false);
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureBind) {
    (void)other;
    const PhysicsArgs a(argc, args);
    // The fixture id is not looked up here but handed on with the target; self goes along as the
    // calling instance. The result is whatever the bind returns.
    PhysicsResult(result, PhysicsFixture_Bind(a.Round(0), a.Round(1), 0.0f, 0.0f, self));
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureBindExt) {
    (void)other;
    const PhysicsArgs a(argc, args);
    // The two extra numbers are passed as read; no scale is applied at this point.
    PhysicsResult(result, PhysicsFixture_Bind(a.Round(0), a.Round(1), a.Float(2), a.Float(3), self));
}

KW_PHYSICS_HANDLER(F_PhysicsFixtureDelete) {
    (void)result, (void)self, (void)other;
    // Does not go through FixtureOf, so this handler itself reports nothing for an unknown id.
    PhysicsFixture_Delete(PhysicsArgs(argc, args).Round(0));
}
