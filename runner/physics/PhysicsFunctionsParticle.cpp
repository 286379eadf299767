// The physics particle built-ins: particles and groups of the current room's world, their
// settings, their data written to buffers, and their drawing.
#include <string>
#include <vector>

#include "core/RuntimeError.h"
#include "physics/PhysicsCheck.h"
#include "physics/PhysicsFunctions.h"
#include "physics/PhysicsWorld.h"
#include "sprites/Sprite.h"
#include "storage/Buffer.h"
#include "storage/DSContainers.h"
#include "storage/DSHandles.h"

namespace {
namespace KW_LOCAL {

// The part shared by all world messages here; WorldFor puts the built-in's name in front when it
// is given one.
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
// About 57.2958. Used by the group read-outs, since angles are kept in radians and scripts get
// degrees.
constexpr float kRadiansToDegrees = 180.0f / PHYSICS_PI;

// The current room's world; null after "<name>() <message>" (or the message alone without a
// name) when there is none.
CPhysicsWorld* WorldFor(const char* name) {
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world) return world;
    // A null name gives the bare message. The joined text below is a temporary that lasts until
    // the report call has returned, so it must not be kept longer.
    if (!name) ReportRuntimeError(kNoWorld, false);
    else ReportRuntimeError((std::string(name) + "() " + kNoWorld).c_str(), false);
    return nullptr;
}

// Truncated, not rounded, and then taken as raw bits: 6.9 gives 6 and -1 gives all 32 bits set.
// 2147483648 lies just outside the integers and reads as the lowest one, whose bits are again bit
// 31 alone.
uint32_t Flags(const PhysicsArgs& a, int i) { return static_cast<uint32_t>(a.Truncate(i)); }

// The buffer of the argument; null after "Illegal Buffer Index".
IBuffer* BufferOf(const PhysicsArgs& a, int i) {
    // Callers have to test for null; the message is already given by then.
    IBuffer* buffer = Buffer_Get(a.Round(i));
    if (!buffer) ReportRuntimeError("Illegal Buffer Index", false);
    return buffer;
}

// A group read-out of the first argument (truncated), 0 for a bad or empty slot.
template <typename Read>
void GroupReadOut(DynValue* result, int argc, DynValue* args, const char* name, Read read) {
    // Takes the reader as a callable, so the lookup, the two failure cases and the write of the
    // result stand in one place.
    const PhysicsArgs a(argc, args);
    CPhysicsWorld* world = WorldFor(name);
    // Leaves the result untouched. A handler that wants -1 without a world must write it before
    // calling, as the count and mass handlers do.
    if (!world) return;
    // Truncated, whereas the other group handlers round: 2.7 means group 2 here and group 3 in
    // F_PhysicsParticleGroupGetData.
    const PhysicsParticleGroup* group = world->ParticleGroup(a.Truncate(0));
    if (!group) {
        PhysicsResult(result, 0.0);
        return;
    }
    // The statistics are requested on each read-out, also when the reader uses only the group
    // itself.
    PhysicsResult(result, read(*world, *group, world->Particles().GroupStats(group)));
}

}  // namespace KW_LOCAL
}  // namespace

// Declares a and world in the handler's own scope and returns from the handler when there is no
// world. It must therefore stand as a statement of its own, after any default result has been
// written, and not as the body of an if. The closing return takes its semicolon from the place of
// use.
#define KW_PARTICLE_WORLD(name)          \
    const PhysicsArgs a(argc, args);     \
    CPhysicsWorld* world = KW_LOCAL::WorldFor(name); \
    if (!world) return

KW_PHYSICS_HANDLER(F_PhysicsParticleCreate) {
    (void)self, (void)other;
    // Has to precede the macro, which may leave the handler.
    PhysicsResult(result, -1.0);
    KW_PARTICLE_WORLD("physics_particle_create");
    // Positions go in as read; in this source the world's scale is applied only to the particle
    // radius and the group read-outs. Argument 5 is rounded to a signed integer and then taken as
    // unsigned, so -1 becomes 0xFFFFFFFF.
    PhysicsResult(result, world->CreateParticle(KW_LOCAL::Flags(a, 0), a.Float(1), a.Float(2), a.Float(3), a.Float(4),
                                                static_cast<uint32_t>(a.Round(5)), a.Float(6), a.Round(7)));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleDelete) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_delete");
    // The rounded index is passed on without a range check in this handler.
    world->DeleteParticle(a.Round(0));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleDeleteRegionCircle) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_delete_region_circle");
    // Three numbers are enough for a circle; the box below takes four. Both pass them on unscaled.
    world->DeleteParticlesInCircle(a.Float(0), a.Float(1), a.Float(2));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleDeleteRegionBox) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_delete_region_box");
    world->DeleteParticlesInBox(a.Float(0), a.Float(1), a.Float(2), a.Float(3));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleDeleteRegionPoly) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_delete_region_poly");
    // The polygon comes as a list of alternating x and y values, not as separate arguments.
    CDS_List* list = DSList_Get(a.Round(0));
    if (!list) {
        ReportRuntimeError("Data structure with index does not exist.", false);
        return;
    }
    const int32_t n = list->Size();
    // An empty list ends the call quietly. A list with one value goes on, but yields zero points.
    if (n < 1) return;
    std::vector<float> points;
    // Rounds down to whole pairs, so a stray last value is dropped: 7 items give 3 points made of
    // 6 numbers.
    for (int32_t i = 0; i < n / 2 * 2; ++i) {
        const DynValue* item = list->GetItem(i);
        // Wrapping the item as a single argument gives it the same conversion as handler
        // arguments, so a non-number counts as 0. The const_cast only satisfies the constructor;
        // the item is just read. A missing item also becomes 0, which keeps the pairs aligned.
        points.push_back(item ? static_cast<float>(PhysicsArgs(1, const_cast<DynValue*>(item)).Real(0)) : 0.0f);
    }
    // The second argument counts points, not floats.
    world->DeleteParticlesInPolygon(points.data(), n / 2);
}

KW_PHYSICS_HANDLER(F_PhysicsParticleSetFlags) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD(nullptr);
    // A null name was passed to the macro, so a missing world is reported without the built-in's
    // name.
    world->SetParticleFlags(a.Round(0), KW_LOCAL::Flags(a, 1));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleSetCategoryFlags) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD(nullptr);
    world->SetParticleCategoryFlags(a.Round(0), KW_LOCAL::Flags(a, 1));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleDraw) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particles_draw");
    const CSprite* sprite = Sprite_Get(a.Round(2));
    // An unknown sprite draws nothing and reports nothing here. The flags come first and are
    // truncated; the other three arguments are rounded.
    if (sprite) world->DrawParticles(KW_LOCAL::Flags(a, 0), a.Round(1), sprite, a.Round(3));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleDrawExt) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particles_draw");
    const CSprite* sprite = Sprite_Get(a.Round(2));
    // Follows the plain draw for the first four arguments. The angle in argument 6 is turned from
    // degrees to radians, so 45 becomes about 0.785.
    if (sprite)
        world->DrawParticlesExt(KW_LOCAL::Flags(a, 0), a.Round(1), sprite, a.Round(3), a.Float(4), a.Float(5),
                                a.Float(6) * PHYSICS_PI / 180.0f, static_cast<uint32_t>(a.Round(7)), a.Float(8));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleCount) {
    (void)self, (void)other;
    // Keeps a missing world (-1) apart from a world without particles (0).
    PhysicsResult(result, -1.0);
    KW_PARTICLE_WORLD("physics_particle_count");
    PhysicsResult(result, world->Particles().Count());
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGetData) {
    (void)self, (void)other;
    PhysicsResult(result, -1.0);
    KW_PARTICLE_WORLD("physics_particle_data");
    // Covers the half-open range from 0 up to the particle count. The data goes into the buffer,
    // and the result keeps the -1 written above.
    if (IBuffer* buffer = KW_LOCAL::BufferOf(a, 0)) world->GetParticleData(buffer, KW_LOCAL::Flags(a, 1), 0, world->Particles().Count());
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGetDataParticle) {
    (void)self, (void)other;
    PhysicsResult(result, -1.0);
    KW_PARTICLE_WORLD("physics_particle_get_data_particle");
    const int32_t index = a.Round(0);
    // A range of one: index 5 asks for 5 up to but not including 6. The index itself is not
    // checked here.
    if (IBuffer* buffer = KW_LOCAL::BufferOf(a, 1)) world->GetParticleData(buffer, KW_LOCAL::Flags(a, 2), index, index + 1);
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGroupBegin) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_group_begin");
    // Arguments 0 and 1 are flag words and are truncated; 8 is taken as unsigned bits like
    // argument 5 of F_PhysicsParticleCreate. The world keeps these settings until the group is
    // ended, so the shape handlers below need only their sizes.
    world->BeginParticleGroup(KW_LOCAL::Flags(a, 0), KW_LOCAL::Flags(a, 1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6),
                              a.Float(7), static_cast<uint32_t>(a.Round(8)), a.Float(9), a.Float(10), a.Round(11));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGroupCircle) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_group_circle");
    world->SetParticleGroupCircle(a.Float(0));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGroupBox) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_group_box");
    world->SetParticleGroupBox(a.Float(0), a.Float(1));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGroupPolygon) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_group_polygon");
    // Takes no arguments, because the corners are added through F_PhysicsParticleGroupAddPoint.
    world->SetParticleGroupPolygon();
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGroupAddPoint) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_group_add_point");
    world->AddParticleGroupPoint(a.Float(0), a.Float(1));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGroupEnd) {
    (void)self, (void)other;
    PhysicsResult(result, -1.0);
    KW_PARTICLE_WORLD("physics_particle_group_end");
    // The value returned by the world replaces the -1, which so remains only when there is no
    // world.
    PhysicsResult(result, world->EndParticleGroup());
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGroupJoin) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_group_join");
    // The two groups are passed in the order given, without a check here that they exist or
    // differ.
    world->JoinParticleGroups(a.Round(0), a.Round(1));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGroupDelete) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_group_delete");
    world->DeleteParticleGroup(a.Round(0));
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGroupCount) {
    (void)self, (void)other;
    // Gives three outcomes: -1 without a world, 0 for a bad or empty slot, and otherwise the
    // group's particle count.
    PhysicsResult(result, -1.0);
    KW_LOCAL::GroupReadOut(result, argc, args, "physics_particle_group_count",
                 [](CPhysicsWorld&, const PhysicsParticleGroup& g, const PhysicsParticleGroupStats&) { return g.Count(); });
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetData) {
    (void)self, (void)other;
    PhysicsResult(result, -1.0);
    KW_PARTICLE_WORLD("physics_particle_group_get_data");
    const PhysicsParticleGroup* group = world->ParticleGroup(a.Round(0));
    // Looked up even when the group is unknown, so a bad buffer is reported in either case, while
    // a missing group stays silent.
    IBuffer* buffer = KW_LOCAL::BufferOf(a, 1);
    // Relies on a group's particles lying side by side: a first index of 10 and a count of 4 cover
    // 10 to 13.
    if (group && buffer) world->GetParticleData(buffer, KW_LOCAL::Flags(a, 2), group->First(), group->First() + group->Count());
}

// Makes a whole handler from one expression, which may use w for the world, g for the group and s
// for its statistics. The lambda captures nothing, so the handler's own variables are out of
// reach. A comma outside parentheses would split the expression into further macro arguments. No
// default result is written, so without a world the result is left as it was.
#define KW_GROUP_READOUT(handler, name, expression)                                                    \
    KW_PHYSICS_HANDLER(handler) {                                                                      \
        (void)self, (void)other;                                                                       \
        KW_LOCAL::GroupReadOut(result, argc, args, name,                                                         \
                     [](CPhysicsWorld& w, const PhysicsParticleGroup& g, const PhysicsParticleGroupStats& s) { \
                         (void)w, (void)g, (void)s;                                                    \
                         return expression;                                                            \
                     });                                                                               \
    }

// Written out rather than made with the macro above, because it sets -1 for a missing world.
KW_PHYSICS_HANDLER(F_PhysicsParticleGroupGetMass) {
    (void)self, (void)other;
    PhysicsResult(result, -1.0);
    KW_LOCAL::GroupReadOut(result, argc, args, "physics_particle_group_get_mass",
                 [](CPhysicsWorld&, const PhysicsParticleGroup&, const PhysicsParticleGroupStats& s) { return s.mass; });
}
// Of the read-outs made here, positions and velocities are divided by the world's scale to give
// pixels: a centre at 3.2 with a scale of 0.1 reads as 32. Angles and angular velocity go from
// radians to degrees, and the inertia is given as it is.
KW_GROUP_READOUT(F_PhysicsParticleGroupGetInertia, "physics_particle_group_get_inertia", s.inertia)
KW_GROUP_READOUT(F_PhysicsParticleGroupGetCentreX, "physics_particle_group_get_centre_x", s.centre.x / w.Scale())
KW_GROUP_READOUT(F_PhysicsParticleGroupGetCentreY, "physics_particle_group_get_centre_y", s.centre.y / w.Scale())
KW_GROUP_READOUT(F_PhysicsParticleGroupGetVelX, "physics_particle_group_get_vel_x", s.velocity.x / w.Scale())
KW_GROUP_READOUT(F_PhysicsParticleGroupGetVelY, "physics_particle_group_get_vel_y", s.velocity.y / w.Scale())
KW_GROUP_READOUT(F_PhysicsParticleGroupGetAngVel, nullptr, s.angularVelocity * KW_LOCAL::kRadiansToDegrees)
KW_GROUP_READOUT(F_PhysicsParticleGroupGetX, "physics_particle_group_get_x", g.m_Transform.p.x / w.Scale())
KW_GROUP_READOUT(F_PhysicsParticleGroupGetY, "physics_particle_group_get_y", g.m_Transform.p.y / w.Scale())
KW_GROUP_READOUT(F_PhysicsParticleGroupGetAngle, "physics_particle_group_get_angle",
                 g.m_Transform.q.GetAngle() * KW_LOCAL::kRadiansToDegrees)

KW_PHYSICS_HANDLER(F_PhysicsParticleSetGroupFlags) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD(nullptr);
    // Replaces the whole flag word, so a script that wants to add one flag must first read the old
    // value. An unknown group is ignored.
    if (PhysicsParticleGroup* group = world->ParticleGroup(a.Round(0))) group->m_GroupFlags = KW_LOCAL::Flags(a, 1);
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGetGroupFlags) {
    (void)self, (void)other;
    PhysicsResult(result, -1.0);
    KW_PARTICLE_WORLD(nullptr);
    const PhysicsParticleGroup* group = world->ParticleGroup(a.Round(0));
    // An unknown group reads as 0, the same as a group without flags; -1 means there is no world.
    PhysicsResult(result, group ? group->m_GroupFlags : 0);
}

// --- the settings -------------------------------------------------------------------------------

KW_PHYSICS_HANDLER(F_PhysicsParticleGetMaxCount) {
    (void)self, (void)other;
    PhysicsResult(result, -1.0);
    KW_PARTICLE_WORLD("physics_particle_max_count");
    // The limit on the count, not the number of particles present, which F_PhysicsParticleCount
    // gives.
    PhysicsResult(result, world->Particles().m_MaxCount);
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGetRadius) {
    (void)self, (void)other;
    // Writes no default, so without a world the result stays as the caller left it. The density,
    // damping and gravity scale getters below do the same.
    KW_PARTICLE_WORLD("physics_particle_radius");
    // Undoes the scaling of F_PhysicsParticleSetRadius: 0.4 world units at a scale of 0.1 read as
    // 4 pixels.
    PhysicsResult(result, world->Particles().m_Radius / world->Scale());
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGetDensity) {
    (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_density");
    PhysicsResult(result, world->Particles().m_Density);
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGetDamping) {
    (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_damping");
    PhysicsResult(result, world->Particles().m_Damping);
}

KW_PHYSICS_HANDLER(F_PhysicsParticleGetGravityScale) {
    (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_gravity_scale");
    PhysicsResult(result, world->Particles().m_GravityScale);
}

KW_PHYSICS_HANDLER(F_PhysicsParticleSetMaxCount) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_set_max_count");
    const int32_t count = a.Round(0);
    // Zero is accepted. The setters below follow the same pattern: the old value stays when the
    // check fails, and the text passed names the condition.
    if (Physics_Check(count >= 0, "count >= 0")) world->Particles().m_MaxCount = count;
}

KW_PHYSICS_HANDLER(F_PhysicsParticleSetRadius) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_set_radius");
    // Scaled before the check, so it is the stored value in world units that must be above 0.
    const float radius = world->Scale() * a.Float(0);
    // The finite test is needed as well as the comparison, because infinity is greater than 0.
    if (Physics_Check(std::isfinite(radius) && radius > 0.0f, "radius > 0.0f")) world->Particles().m_Radius = radius;
}

KW_PHYSICS_HANDLER(F_PhysicsParticleSetDensity) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD(nullptr);
    const float density = a.Float(0);
    // Zero is refused here, unlike for the damping and gravity scale, which need only be finite.
    if (Physics_Check(std::isfinite(density) && density > 0.0f, "density > 0.0f")) world->Particles().m_Density = density;
}

KW_PHYSICS_HANDLER(F_PhysicsParticleSetDamping) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_set_damping");
    const float damping = a.Float(0);
    // Negative values pass; only infinities and NaN are turned away.
    if (Physics_Check(std::isfinite(damping), "b2IsValid(damping)")) world->Particles().m_Damping = damping;
}

KW_PHYSICS_HANDLER(F_PhysicsParticleSetGravityScale) {
    (void)result, (void)self, (void)other;
    KW_PARTICLE_WORLD("physics_particle_set_gravity_scale");
    // A factor for gravity, not the world's pixel scale, so it is stored unconverted and may be
    // zero or negative.
    const float scale = a.Float(0);
    if (Physics_Check(std::isfinite(scale), "b2IsValid(gravityScale)")) world->Particles().m_GravityScale = scale;
}

#undef KW_PARTICLE_WORLD
#undef KW_GROUP_READOUT
