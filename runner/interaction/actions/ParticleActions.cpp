// The simplified particle interface of the actions: one particle system, made when first
// needed, 16 numbered particle-type slots and 16 emitter slots, and the effects. A slot number
// outside 0-15 does nothing.
#include "interaction/actions/ActionHandlers.h"
#include "core/RuntimeError.h"
#include "physics/ParticleEffect.h"
#include "physics/ParticleEmitter.h"
#include "physics/ParticleSystem.h"
#include "physics/ParticleType.h"

namespace {
namespace KW_LOCAL {

// Gives the actions a small numbered view of the particle engine. g_Particles holds the one system
// and two tables that map slots to the engine's type and emitter numbers, with -1 for none. The
// type actions obtain their type through EnsureType, which makes what is missing, while burst and
// stream need an emitter made earlier by A_PartEmitCreate. The tables have to be cleared by
// ActionParticles_Reset or A_PartSystCreate before a slot can be recognised as empty.
constexpr int32_t kSlots = 16;
// Marks an empty slot or absent system, and is also what the helpers return for an invalid slot,
// so callers need only one test.
constexpr int32_t kNone = -1;

struct ActionParticles {
    int32_t system = kNone;
    // Neither table has an initializer, and as part of a global they start as zeros. Since 0 is
    // not kNone, it would be taken for a type or emitter number until ClearSlots has run.
    int32_t types[kSlots];
    int32_t emitters[kSlots];
};
ActionParticles g_Particles;

// Guards the table accesses, so it must come before a slot from an action's argument is used as an
// index.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kSlots; }

void EnsureSystem() {
    // Repeated calls keep the same system, so it can be called ahead of each use.
    if (g_Particles.system == kNone) g_Particles.system = ParticleSystem_Create();
}

// The type of the slot, made (with the system) when the slot has none; -1 for a slot outside
// 0-15, which makes nothing.
int32_t EnsureType(int32_t slot) {
    if (!ValidSlot(slot)) return kNone;
    EnsureSystem();
    // A type is made once per slot and then reused, so successive type actions on slot 3, say, go
    // on setting up the same type.
    if (g_Particles.types[slot] == kNone) g_Particles.types[slot] = ParticleType_Create();
    return g_Particles.types[slot];
}

// The type a slot names as it is (none included).
int32_t TypeIn(int32_t slot) { return ValidSlot(slot) ? g_Particles.types[slot] : kNone; }

void ClearSlots() {
    // Only forgets the numbers; the types and emitters themselves are not destroyed.
    for (int32_t i = 0; i < kSlots; ++i) g_Particles.types[i] = g_Particles.emitters[i] = kNone;
}

}  // namespace KW_LOCAL
}  // namespace

void ActionParticles_Reset() {
    using namespace KW_LOCAL;
    // The system's number is dropped without destroying the system, unlike in A_PartSystDestroy.
    g_Particles.system = kNone;
    ClearSlots();
}

KW_ACTION(A_PartSystCreate) {
    using namespace KW_LOCAL;
    EnsureSystem();
    // The system may be one already in use, so it is cleared before the new depth is set.
    ParticleSystem_Clear(g_Particles.system);
    ParticleSystem_SetDepth(g_Particles.system, Arg_GetFloat(args, 0));
    ClearSlots();  // the types they named stay in existence
}
KW_ACTION(A_PartSystDestroy) {
    using namespace KW_LOCAL;
    // Makes a repeated destroy harmless: without a system there is nothing to do.
    if (g_Particles.system == kNone) return;
    ParticleSystem_Destroy(g_Particles.system);
    // Lets the next EnsureSystem make a new system instead of using the destroyed one's number.
    g_Particles.system = kNone;
}
KW_ACTION(A_PartSystClear) {
    using namespace KW_LOCAL;
    // Does not make a system just to clear it. The system and slot numbers are kept.
    if (g_Particles.system != kNone) ParticleSystem_ClearParticles(g_Particles.system);
}

KW_ACTION(A_PartTypeCreateOld) {
    const int32_t type = KW_LOCAL::EnsureType(Arg_GetInt32(args, 0));
    // The slot was outside 0-15, so there is no type to set up.
    if (type == KW_LOCAL::kNone) return;
    ParticleType_SetShape(type, Arg_GetInt32(args, 1));
    // Passes 0 where A_PartTypeCreate passes its argument 5.
    ParticleType_SetSize(type, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), 0, 0);
    ParticleType_SetColour2(type, Arg_GetUInt32(args, 4), Arg_GetUInt32(args, 5));
}
KW_ACTION(A_PartTypeCreate) {
    const int32_t type = KW_LOCAL::EnsureType(Arg_GetInt32(args, 0));
    if (type == KW_LOCAL::kNone) return;
    ParticleType_SetShape(type, Arg_GetInt32(args, 1));
    ParticleType_SetSprite(type, Arg_GetInt32(args, 2), true, false, false);
    ParticleType_SetSize(type, Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), 0);
}
KW_ACTION(A_PartTypeColour) {
    const int32_t type = KW_LOCAL::EnsureType(Arg_GetInt32(args, 0));
    if (type == KW_LOCAL::kNone) return;
    // Argument 1 only chooses how the two colours are used: nonzero sets them as a pair, 0 as a
    // mix. Both forms read arguments 2 and 3.
    if (Arg_GetInt32(args, 1) != 0)
        ParticleType_SetColour2(type, Arg_GetUInt32(args, 2), Arg_GetUInt32(args, 3));
    else
        ParticleType_SetColourMix(type, Arg_GetUInt32(args, 2), Arg_GetUInt32(args, 3));
    ParticleType_SetAlpha2(type, Arg_GetFloat(args, 4), Arg_GetFloat(args, 5));
}
KW_ACTION(A_PartTypeLife) {
    const int32_t type = KW_LOCAL::EnsureType(Arg_GetInt32(args, 0));
    if (type != KW_LOCAL::kNone) ParticleType_SetLife(type, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}
KW_ACTION(A_PartTypeSpeed) {
    const int32_t type = KW_LOCAL::EnsureType(Arg_GetInt32(args, 0));
    if (type == KW_LOCAL::kNone) return;
    // Argument 5 changes sign on the way: 0.1 arrives as -0.1. Keep the minus, or the action would
    // have the opposite effect.
    ParticleType_SetSpeed(type, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), -Arg_GetFloat(args, 5), 0);
    ParticleType_SetDirection(type, Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), 0, 0);
}
KW_ACTION(A_PartTypeGravity) {
    const int32_t type = KW_LOCAL::EnsureType(Arg_GetInt32(args, 0));
    if (type != KW_LOCAL::kNone) ParticleType_SetGravity(type, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}
KW_ACTION(A_PartTypeSecondary) {
    using namespace KW_LOCAL;
    const int32_t type = EnsureType(Arg_GetInt32(args, 0));
    if (type == kNone) return;
    // The first slot gets a type if it has none, but the secondary slot is only looked up, so an
    // empty one passes -1. Its type must therefore be created beforehand. The count goes before
    // the type, the reverse of the action's order.
    ParticleType_SetStep(type, Arg_GetInt32(args, 2), TypeIn(Arg_GetInt32(args, 1)));
    ParticleType_SetDeath(type, Arg_GetInt32(args, 4), TypeIn(Arg_GetInt32(args, 3)));
}

KW_ACTION(A_PartEmitCreate) {
    using namespace KW_LOCAL;
    const int32_t slot = Arg_GetInt32(args, 0);
    // Returning before EnsureSystem means an invalid slot does not bring a system into being.
    if (!ValidSlot(slot)) return;
    EnsureSystem();
    // A second create on the same slot keeps its emitter and only sets a new region below.
    if (g_Particles.emitters[slot] == kNone) g_Particles.emitters[slot] = ParticleEmitter_Create(g_Particles.system);
    // Arguments 2 to 5 are the region's numbers; argument 1 goes after them here. None takes a
    // relative offset.
    ParticleEmitter_SetRegion(g_Particles.system, g_Particles.emitters[slot], Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                              Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetInt32(args, 1), 0);
}
// The slot keeps the emitter's number: a later create sets up that (gone) emitter until
// action_partsyst_create clears the slots.
KW_ACTION(A_PartEmitDestroy) {
    using namespace KW_LOCAL;
    const int32_t slot = Arg_GetInt32(args, 0);
    if (!ValidSlot(slot)) return;
    EnsureSystem();
    if (g_Particles.emitters[slot] != kNone) ParticleEmitter_Destroy(g_Particles.system, g_Particles.emitters[slot]);
}

namespace {
namespace KW_LOCAL {

// The emitter of the slot, or -1 after reporting one that was never created.
int32_t CreatedEmitter(int32_t slot) {
    if (!ValidSlot(slot)) return kNone;
    EnsureSystem();
    // The report does not end the function: -1 is still returned, and burst and stream test for
    // it. An invalid slot gives the same -1 without a report.
    if (g_Particles.emitters[slot] == kNone) ReportRuntimeError("The particle emitter must first be created.", false);
    return g_Particles.emitters[slot];
}

}  // namespace KW_LOCAL
}  // namespace

KW_ACTION(A_PartEmitBurst) {
    using namespace KW_LOCAL;
    const int32_t emitter = CreatedEmitter(Arg_GetInt32(args, 0));
    // The particle type comes from TypeIn, so a slot without a type passes -1 rather than making
    // one.
    if (emitter != kNone)
        ParticleSystem_EmitterBurst(g_Particles.system, emitter, TypeIn(Arg_GetInt32(args, 1)), Arg_GetInt32(args, 2));
}
KW_ACTION(A_PartEmitStream) {
    using namespace KW_LOCAL;
    const int32_t emitter = CreatedEmitter(Arg_GetInt32(args, 0));
    if (emitter != kNone) ParticleEmitter_Stream(g_Particles.system, emitter, TypeIn(Arg_GetInt32(args, 1)), Arg_GetInt32(args, 2));
}

// Below the instances (as effect_create_below) or above them.
KW_ACTION(A_Effect) {
    // Takes a position relative to self and does not use the system or slots kept in g_Particles.
    Effect_Create(Arg_GetBool(args, 5), Arg_GetInt32(args, 0), Action_RelativeX(self, Arg_GetFloat(args, 1)),
                  Action_RelativeY(self, Arg_GetFloat(args, 2)), Arg_GetInt32(args, 3), Arg_GetUInt32(args, 4));
}

// The slot's type and the action system, for tests.
int32_t ActionParticles_System() { return KW_LOCAL::g_Particles.system; }
// Reads without making anything, so looking at a slot does not change what is being checked.
int32_t ActionParticles_Type(int32_t slot) { return KW_LOCAL::TypeIn(slot); }
int32_t ActionParticles_Emitter(int32_t slot) { return KW_LOCAL::ValidSlot(slot) ? KW_LOCAL::g_Particles.emitters[slot] : KW_LOCAL::kNone; }
