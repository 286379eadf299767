/*
 * Runs a room's Box2D simulation and keeps instances and bodies in step with each other. Each
 * body's user data points to its instance, whose physics object points back to the body, and the
 * loops over the body list depend on that link. A frame moves path instances, remembers old
 * positions, steps bodies and particles, copies the results to the instances and then runs the
 * collision events from the contact stack. A table of 32 categories, filled from the object
 * collision pairs as bodies are made, decides the fixtures' filter bits and masks. While an event
 * runs, the contact behind it is held as the current one, which the collision point and normal
 * queries read.
 */
#include "physics/PhysicsWorld.h"

#include <cmath>
#include <cstdio>

#include "core/Instance.h"
#include "core/Profiler.h"
#include "core/RuntimeError.h"
#include "game/ErrorReport.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/SubsystemHooks.h"
#include "physics/PhysicsCheck.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsObject.h"

namespace {
namespace KW_LOCAL {

// Parent chains are walked at most this far (a loop in bad data ends here).
constexpr int32_t kMaxParentWalk = 100000;

// Turns an offset by an angle in radians: (10, 0) at pi/2 becomes (0, 10). A zero offset needs no
// sine or cosine.
b2Vec2 Rotated(float ox, float oy, float angle) {
    if (ox == 0.0f && oy == 0.0f) return {0.0f, 0.0f};
    const float c = std::cos(angle), s = std::sin(angle);
    return {ox * c - oy * s, ox * s + oy * c};
}

}  // namespace KW_LOCAL
}  // namespace

CInstance* Physics_BodyInstance(const b2Body* body) {
    return reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// Null when the room hook is not set, when there is no room, or when the room has no physics
// world.
CPhysicsWorld* Physics_CurrentWorld() {
    CGameRoom* room = g_InstanceHooks.currentRoom ? g_InstanceHooks.currentRoom() : nullptr;
    return room ? room->m_pPhysicsWorld : nullptr;
}

// The defaults are 10 solver iterations and a gravity of 10 metres per second squared downwards.
CPhysicsWorld::CPhysicsWorld(float scale, int32_t updateSpeed) : CPhysicsWorld(scale, updateSpeed, 10, {0.0f, 10.0f}) {}

CPhysicsWorld::CPhysicsWorld(float scale, int32_t updateSpeed, int32_t iterations, b2Vec2 gravity)
    : m_World(new b2World(gravity)),
      m_Listener(this),
      m_UpdateSpeed(updateSpeed),
      m_Iterations(iterations),
      m_Scale(scale) {
    // The library keeps bare pointers to the listener and the filter. Both are members, so they
    // outlive the library world, which the destructor deletes in its body before members are
    // destroyed.
    m_World->SetContactListener(&m_Listener);
    m_World->SetContactFilter(&m_Filter);
    m_Particles = std::make_unique<PhysicsParticleSystem>(m_World);
    // A group destroyed by the particles (joined or emptied) leaves its slot.
    m_Particles->onGroupDestroyed = [this](PhysicsParticleGroup* group) {
        for (PhysicsParticleGroup*& slot : m_GroupSlots)
            if (slot == group) slot = nullptr;
    };
    // A chain's twin lies where its chain does: the chain alone pushes particles out.
    m_Particles->passesThrough = Physics_IsChainTwin;
}

// Settings alone are carried over: bodies, joints, particles and categories are not, and the copy
// starts unpaused.
CPhysicsWorld* CPhysicsWorld::CopyConstruct(const CPhysicsWorld* source) {
    return new CPhysicsWorld(source->m_Scale, source->m_UpdateSpeed, source->m_Iterations, source->m_World->GetGravity());
}

CPhysicsWorld::~CPhysicsWorld() {
    // Detached first, so that no contact callback reaches this object while it is being taken
    // apart.
    m_World->SetContactListener(nullptr);
    // The world's joints go with the library world; their records go now.
    PhysicsJoint_ForgetWorld(this);
    ReleaseInstanceBodies();
    // The particle system was built on the library world and so goes before it. The slots are
    // cleared afterwards because the group callback walks them.
    m_Particles.reset();
    m_GroupSlots.clear();
    delete m_World;
}

void CPhysicsWorld::ReleaseInstanceBodies() {
    // Every body of this world with an instance: the instance loses its physics object; the
    // bodies themselves go with the library world.
    for (b2Body* body = m_World->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = Physics_BodyInstance(body);
        // The last test leaves an instance alone if its physics object holds a different body from
        // this one.
        if (!instance || !instance->m_pPhysicsObject || instance->m_pPhysicsObject->m_pBody != body) continue;
        delete instance->m_pPhysicsObject;
        instance->m_pPhysicsObject = nullptr;
    }
}

void CPhysicsWorld::SetGravity(float gx, float gy) {
    if (!Physics_Check(Physics_Finite(b2Vec2(gx, gy)), "gravity.IsValid()")) return;
    m_World->SetGravity({gx, gy});
    // Box2D does not move sleeping bodies, so they would hang in place under a new gravity unless
    // woken. Zero gravity gives them nothing to react to, and they may sleep on.
    if (gx == 0.0f && gy == 0.0f) return;
    for (b2Body* body = m_World->GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody) PhysicsBody_Wake(body);
}

// Paths are followed before the pause test, so they advance even while the simulation stands
// still. The instances get their new positions before the collision events, so event code sees
// where the step left them.
void CPhysicsWorld::Update(int32_t roomSpeed, bool someInstanceOnPath) {
    ProfileScope profile(PROFILE_PHYSICS_WORLD_UPDATE);
    if (roomSpeed <= 0) return;
    if (someInstanceOnPath) FollowPaths();
    if (m_Paused) return;
    StorePreviousPositions();
    if (m_UpdateSpeed > 0) {
        // n is the number of simulation steps in this frame, and a fraction becomes one shorter
        // last step, so a frame covers 1 / roomSpeed seconds. At update speed 60 and room speed 30
        // that is two steps of 1/60; at room speed 40, n is 1.5 and gives 1/60 followed by 1/120,
        // together 1/40.
        float n = static_cast<float>(m_UpdateSpeed) / static_cast<float>(roomSpeed);
        const float dt = static_cast<float>(1.0 / m_UpdateSpeed);
        while (n > 0.0f) {
            const float step = n > 1.0f ? dt : n * dt;
            // The one iteration count serves both the velocity and the position solver. Particles
            // take the same time step after the bodies, so they meet them at their new places.
            m_World->Step(step, m_Iterations, m_Iterations);
            m_Particles->Step(step, m_World->GetGravity());
            n -= 1.0f;
        }
    }
    m_World->ClearForces();
    UpdateInstances();
    DispatchCollisions();
}

void CPhysicsWorld::FollowPaths() {
    InstanceList* list = g_InstanceHooks.activeList ? g_InstanceHooks.activeList() : nullptr;
    if (!list) return;
    for (CInstance* i = list->first; i;) {
        // Taken before the event below runs, since event code may change the list.
        CInstance* next = i->m_pNext;
        if (i->m_PathIndex >= 0) {
            if (Hooks_Sprites().AdvancePath(i)) PerformInstanceEvent(i, i, EVENT_OTHER, 8);
            // Read after the event, which may have given the instance a different physics object
            // or none.
            CPhysicsObject* object = i->m_pPhysicsObject;
            // Static and kinematic bodies are carried along the path. A dynamic one stays under
            // the simulation, and UpdateInstances puts its instance back at the body when the
            // world is not paused.
            if (object && object->m_pBody->GetType() != b2_dynamicBody)
                object->SetPosition(i->m_X * m_Scale, i->m_Y * m_Scale);
        }
        i = next;
    }
}

// Must run before the first step of the frame, or the old positions would be lost. They are stored
// in metres, and phy_position_xprevious style reads divide by the scale.
void CPhysicsWorld::StorePreviousPositions() {
    for (b2Body* body = m_World->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = Physics_BodyInstance(body);
        if (!instance || !instance->m_pPhysicsObject) continue;
        instance->m_pPhysicsObject->m_PreviousX = body->GetPosition().x;
        instance->m_pPhysicsObject->m_PreviousY = body->GetPosition().y;
    }
}

void CPhysicsWorld::UpdateInstances() {
    const float inverse = static_cast<float>(1.0 / m_Scale);
    for (b2Body* body = m_World->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = Physics_BodyInstance(body);
        if (!instance || !instance->m_pPhysicsObject) continue;
        const float angle = body->GetAngle();
        // Reverses the placement in CreateBody. With scale 0.1, offset (10, 0) and no rotation, an
        // instance at x 100 has its body at 9 metres; here 9 / 0.1 + 10 gives 100 again.
        const b2Vec2 offset = KW_LOCAL::Rotated(instance->m_pPhysicsObject->m_OffsetX, instance->m_pPhysicsObject->m_OffsetY, angle);
        instance->m_X = body->GetPosition().x * inverse + offset.x;
        instance->m_Y = body->GetPosition().y * inverse + offset.y;
        // The image angle and the body angle run in opposite directions, so the sign flips here as
        // it does in CreateBody.
        instance->SetImageAngle(-angle * 180.0f / PHYSICS_PI);
        // The position was written directly, so the cached bounding box no longer fits.
        instance->MarkBoundingBoxDirty();
    }
}

// --- collision categories ---------------------------------------------------------------------

int32_t CPhysicsWorld::AssignCollisionCategory(int32_t object) {
    // An object that already has a slot keeps it; otherwise it gets the lowest free one. Slot i
    // owns bit 1 << i, so slot 5 has bit 32. A new mask is empty until GetCollisionCategory links
    // it to its partners.
    for (int32_t i = 0; i < 32; ++i)
        if (m_Categories[i].object == object) return i;
    for (int32_t i = 0; i < 32; ++i) {
        if (m_Categories[i].object != -1) continue;
        m_Categories[i] = {object, 1u << i, 0u};
        return i;
    }
    // All 32 bits of the mask word are in use. The object is reported and gets -1, which
    // CreateBody turns into filter words of zero.
    char text[1024];
    const char* name = Object_GetName(object);
    std::snprintf(text, sizeof text,
                  "Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
                  "overheads where possible.",
                  name ? name : "");
    ReportRuntimeError(text, false);
    return -1;
}

namespace {
namespace KW_LOCAL {

// Counts the pairs with the object on either side and a real object on the other. A pair of an
// object with itself counts once. GetCollisionCategory gathers partners by the same rule, which
// makes the two counts comparable.
int32_t PairingCount(int32_t object) {
    int32_t count = 0;
    for (int32_t p = 0; p < g_CollisionPairCount; ++p) {
        const CollisionPair& pair = g_pCollisionPairs[p];
        if (pair.i == object && pair.j != -1) ++count;
        else if (pair.j == object && pair.i != -1) ++count;
    }
    return count;
}

}  // namespace KW_LOCAL
}  // namespace

// Climbs the parents as long as each has as many pairs as the starting object, so that such a
// family shares one of the 32 bits. If object 7 and its parent 3 have 2 pairs each and grandparent
// 1 has 3, the owner is 3.
int32_t CPhysicsWorld::FindCategoryOwner(int32_t object, int32_t partnerCount) {
    int32_t current = object;
    for (int32_t walked = 0; walked < KW_LOCAL::kMaxParentWalk; ++walked) {
        CObjectDef* def = ObjectMap_Find(current);
        if (!def || def->m_ParentIndex < 0 || !Object_Exists(def->m_ParentIndex)) break;
        if (KW_LOCAL::PairingCount(def->m_ParentIndex) != partnerCount) break;
        current = def->m_ParentIndex;
    }
    return current;
}

// Finds the object's category and links it with those of its partners. An object without pairs
// gets -1 and uses up no slot.
int32_t CPhysicsWorld::GetCollisionCategory(int32_t object) {
    std::vector<int32_t> partners;
    for (int32_t p = 0; p < g_CollisionPairCount; ++p) {
        const CollisionPair& pair = g_pCollisionPairs[p];
        if (pair.i == object && pair.j != -1) partners.push_back(pair.j);
        else if (pair.j == object && pair.i != -1) partners.push_back(pair.i);
    }
    if (partners.empty()) return -1;
    const int32_t c = AssignCollisionCategory(FindCategoryOwner(object, static_cast<int32_t>(partners.size())));
    if (c < 0) return -1;
    for (int32_t partner : partners) {
        for (int32_t j = 0; j < 32; ++j) {
            if (m_Categories[j].object != partner) continue;
            const uint32_t maskC = m_Categories[c].mask, maskJ = m_Categories[j].mask;
            // Both masks grow together, as a link has to hold from either side. With c in slot 0
            // (bit 1) and the partner in slot 2 (bit 4), mask 0 gains 4 and mask 2 gains 1. For an
            // object paired with itself, c and j are the same slot and its mask gains its own bit.
            m_Categories[c].mask |= m_Categories[j].bit;
            m_Categories[j].mask |= m_Categories[c].bit;
            // Raised when either mask really changed; repeated links leave it as it was, which
            // spares a pass over all fixtures.
            m_FiltersChanged = m_FiltersChanged || maskC != m_Categories[c].mask || maskJ != m_Categories[j].mask;
        }
    }
    return c;
}

// Rewrites the filter words of existing fixtures from the table. Bodies with category -1 are
// passed over and keep the words they were made with.
void CPhysicsWorld::ApplyCollisionFilters() {
    for (b2Body* body = m_World->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = Physics_BodyInstance(body);
        if (!instance || !instance->m_pPhysicsObject || instance->m_pPhysicsObject->m_Category < 0) continue;
        const CollisionCategory& category = m_Categories[instance->m_pPhysicsObject->m_Category];
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) PhysicsFilter_Set(f, category.bit, category.mask);
    }
}

// --- bodies -----------------------------------------------------------------------------------

int32_t CPhysicsWorld::CreateBody(CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY) {
    // Makes the shape and checks its values before anything is added to the world, so a refused
    // fixture leaves no half-built body behind.
    std::unique_ptr<b2Shape> shape = fixture->BuildShape(instance);
    if (!shape) {
        // A missing shape means -1 in each case, but the error is shown just for a fixture with no
        // kind, or a polygon or chain without points.
        const bool pointShape = fixture->Kind() == PhysicsShapeKind::Polygon || fixture->Kind() == PhysicsShapeKind::Chain;
        if (fixture->Kind() == PhysicsShapeKind::None || (pointShape && fixture->PointCount() == 0)) {
            char text[1024];
            const char* name = instance->m_pObject && instance->m_pObject->m_pName ? instance->m_pObject->m_pName : "";
            std::snprintf(text, sizeof text, "No fixture shape data present for %s\n", name);
            ShowError(text, true);
        }
        return -1;
    }
    // Values the library would refuse: nothing is made.
    if (!Physics_Check(Physics_Finite(fixture->m_Density) && fixture->m_Density >= 0.0f, "b2IsValid(density) && density >= 0.0f") ||
        !Physics_Check(Physics_Finite(fixture->m_Friction) && Physics_Finite(fixture->m_Restitution), "b2IsValid(friction)"))
        return -1;

    // Must come before the words are packed below, because this call may add bits to the
    // category's mask.
    const int32_t c = GetCollisionCategory(instance->m_ObjectIndex);
    b2FixtureDef def;
    def.shape = shape.get();
    def.friction = fixture->m_Friction;
    def.restitution = fixture->m_Restitution;
    def.density = fixture->m_Density;
    def.isSensor = fixture->m_Sensor;
    def.filter.groupIndex = fixture->m_Group;
    def.userData.pointer = c >= 0 ? PhysicsFilter_Pack(m_Categories[c].bit, m_Categories[c].mask) : PhysicsFilter_Pack(0, 0);

    // A solid chain holds bodies on both sides: with its twin wound the other way. (A sensor
    // chain overlaps whatever touches either side already.)
    const std::unique_ptr<b2Shape> reversed = fixture->m_Sensor ? nullptr : fixture->BuildReversedChain();
    // Box2D clones the shape it is given, so the local shapes may be freed on return. The second
    // of the pair is null when there is no twin.
    const auto createFixtures = [&](b2Body* target) {
        b2Fixture* made = target->CreateFixture(&def);
        if (!reversed) return std::make_pair(made, static_cast<b2Fixture*>(nullptr));
        b2FixtureDef twin = def;
        twin.shape = reversed.get();
        return std::make_pair(made, target->CreateFixture(&twin));
    };

    // The body's type, damping and angle stay as its first fixture set them: adding a fixture with
    // density does not turn a static body dynamic.
    if (CPhysicsObject* object = instance->m_pPhysicsObject) {
        // Offsets are not used: the new fixture sits at the body's origin.
        const auto [made, twin] = createFixtures(object->m_pBody);
        return object->AddFixture(made, twin);
    }

    const float angle = -instance->m_ImageAngle * PHYSICS_PI / 180.0f;
    const b2Vec2 r = KW_LOCAL::Rotated(offsetX, offsetY, angle);
    b2BodyDef body;
    // Density decides first: above 0 the body is dynamic even if the fixture is marked kinematic.
    // The kinematic mark counts at density 0.
    body.type = fixture->m_Density > 0.0f ? b2_dynamicBody : fixture->m_Kinematic ? b2_kinematicBody : b2_staticBody;
    // The offset is turned with the body before it is taken off. An instance at (100, 50) with
    // offset (10, 0) and image angle 90 has r = (0, -10), so at scale 0.1 the body lies at (10, 6)
    // metres.
    body.position = {(instance->m_X - r.x) * m_Scale, (instance->m_Y - r.y) * m_Scale};
    body.angle = angle;
    body.linearDamping = fixture->m_LinearDamping;
    body.angularDamping = fixture->m_AngularDamping;
    body.awake = fixture->m_Awake;
    body.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    if (!Physics_Check(Physics_Finite(body.position), "bd->position.IsValid()") ||
        !Physics_Check(Physics_Finite(angle), "b2IsValid(bd->angle)") ||
        !Physics_Check(Physics_Finite(body.linearDamping) && body.linearDamping >= 0.0f,
                       "b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f") ||
        !Physics_Check(Physics_Finite(body.angularDamping) && body.angularDamping >= 0.0f,
                       "b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f"))
        return -1;
    b2Body* made = m_World->CreateBody(&body);
    const auto [first, twin] = createFixtures(made);
    // The object remembers category c, by which ApplyCollisionFilters later finds the words for
    // this body's fixtures.
    instance->m_pPhysicsObject = new CPhysicsObject(this, made, c, offsetX, offsetY);
    const int32_t index = instance->m_pPhysicsObject->AddFixture(first, twin);
    // The fixtures made earlier need new filters only when a mask grew; the new fixture got
    // its category's words already.
    if (m_FiltersChanged) ApplyCollisionFilters();
    m_FiltersChanged = false;
    return index;
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object) {
    // The joints attached to the body (and gears over them) go first, with their records.
    PhysicsJoint_DeleteOfBody(object->m_pBody);
    // The library frees the fixtures along with the body, so contact records must let go of them
    // while the pointers are still valid.
    for (b2Fixture* f = object->m_pBody->GetFixtureList(); f; f = f->GetNext()) ForgetFixture(f);
    m_World->DestroyBody(object->m_pBody);
    // Other code tests this pointer to tell whether there is still a body, as the phy_* variables
    // do.
    object->m_pBody = nullptr;
}

// --- contacts ---------------------------------------------------------------------------------

void CPhysicsWorld::PushContact(b2Contact* contact) {
    m_Contacts.Push(contact, Physics_RecordedFixture(contact->GetFixtureA()),
                    Physics_RecordedFixture(contact->GetFixtureB()));
}

// Covers the contact being dispatched as well as the stack, so a collision event may destroy a
// body: the queries then find a null side and skip it.
void CPhysicsWorld::ForgetFixture(b2Fixture* fixture) {
    m_Contacts.ForgetFixture(fixture);
    if (m_CurrentContact.fixtureA == fixture) m_CurrentContact.fixtureA = nullptr;
    if (m_CurrentContact.fixtureB == fixture) m_CurrentContact.fixtureB = nullptr;
}

// Runs after the steps, when the library world is no longer locked and event code may create or
// destroy bodies. Both instances get a collision event, each with the other's object index, and
// the current contact serves both.
void CPhysicsWorld::DispatchCollisions() {
    PhysicsContact record;
    while (m_Contacts.Pop(&record)) {
        if (!record.fixtureA || !record.fixtureB) continue;
        CInstance* a = Physics_BodyInstance(record.fixtureA->GetBody());
        CInstance* b = Physics_BodyInstance(record.fixtureB->GetBody());
        if (!a || !b) continue;
        m_CurrentContact = record;
        m_HasCurrentContact = true;
        PerformInstanceEvent(a, b, EVENT_COLLISION, b->m_ObjectIndex);
        PerformInstanceEvent(b, a, EVENT_COLLISION, a->m_ObjectIndex);
        // Outside the two events there is no current contact, so collision queries made elsewhere
        // find nothing.
        m_HasCurrentContact = false;
        m_CurrentContact.fixtureA = m_CurrentContact.fixtureB = nullptr;
    }
}

// Answers for an instance on either side of the contact; any other instance gets null, even during
// the event.
const PhysicsContact* CPhysicsWorld::CurrentContactOf(CInstance* instance) const {
    if (!m_HasCurrentContact || !instance) return nullptr;
    const PhysicsContact& c = m_CurrentContact;
    if (c.fixtureA && Physics_BodyInstance(c.fixtureA->GetBody()) == instance) return &c;
    if (c.fixtureB && Physics_BodyInstance(c.fixtureB->GetBody()) == instance) return &c;
    return nullptr;
}

// A record can hold several manifolds, and their points are counted as one run: manifolds with 2
// and 1 points give 3.
int32_t CPhysicsWorld::GetCollisionPointCount(CInstance* instance) const {
    const PhysicsContact* c = CurrentContactOf(instance);
    if (!c) return 0;
    int32_t total = 0;
    for (int32_t m = 0; m < c->manifoldCount; ++m) total += c->manifolds[m].pointCount;
    return total;
}

namespace {
namespace KW_LOCAL {

// The manifold holding point n of the record and the point's place in it; -1 for none.
int32_t ManifoldOfPoint(const PhysicsContact& c, int32_t n, int32_t* inManifold) {
    // With manifolds of 2 and 1 points, n = 2 lies past the first (0 to 1) and falls in the second
    // at place 0. A negative n or n = 3 matches none.
    int32_t before = 0;
    for (int32_t m = 0; m < c.manifoldCount; ++m) {
        const int32_t total = before + c.manifolds[m].pointCount;
        if (total > n && n >= before) {
            *inManifold = n - before;
            return m;
        }
        before = total;
    }
    return -1;
}

}  // namespace KW_LOCAL
}  // namespace

// Contact points are in metres and are turned into pixels here. On false, x and y are left as they
// were.
bool CPhysicsWorld::GetCollisionPoint(CInstance* instance, int32_t n, float* x, float* y) const {
    const PhysicsContact* c = CurrentContactOf(instance);
    int32_t k = 0;
    const int32_t m = c ? KW_LOCAL::ManifoldOfPoint(*c, n, &k) : -1;
    if (m < 0) return false;
    const float inverse = static_cast<float>(1.0 / m_Scale);
    *x = c->worldManifolds[m].points[k].x * inverse;
    *y = c->worldManifolds[m].points[k].y * inverse;
    return true;
}

// The normal belongs to a whole manifold, so points of the same manifold share it. As a direction
// it is not scaled to pixels.
bool CPhysicsWorld::GetCollisionNormal(CInstance* instance, int32_t n, float* x, float* y) const {
    const PhysicsContact* c = CurrentContactOf(instance);
    int32_t k = 0;
    const int32_t m = c ? KW_LOCAL::ManifoldOfPoint(*c, n, &k) : -1;
    if (m < 0) return false;
    *x = c->worldManifolds[m].normal.x;
    *y = c->worldManifolds[m].normal.y;
    return true;
}
