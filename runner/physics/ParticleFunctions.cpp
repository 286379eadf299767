/*
 * Exposes the particle engine to scripts. Each handler reads its script arguments by position
 * through the short readers below and passes them to one engine call; creations and queries also
 * write a real into result, while the other handlers leave it untouched. Scripts reach the
 * handlers through kFunctions, which ties a name to a handler and an argument count, and
 * InitParticleFunctions hands that table to the built-in registry. No particle state is kept here,
 * so a handler relies on the engine to deal with an id that names nothing.
 */
#include "physics/ParticleFunctions.h"

#include "core/Builtins.h"
#include "physics/ParticleArgs.h"
#include "physics/ParticleDraw.h"
#include "physics/ParticleEffect.h"
#include "physics/ParticleEmitter.h"
#include "physics/ParticleSystem.h"

namespace {
namespace KW_LOCAL {

// Gives each handler the one signature that the table's BuiltinHandler field accepts. The
// instances and the argument count are left unnamed because no handler looks at them, so a handler
// cannot notice a short argument list: the argc in its table row has to cover the highest index it
// reads.
#define KW_PARTICLE_HANDLER(name) \
    void name([[maybe_unused]] DynValue* result, CInstance*, CInstance*, int, [[maybe_unused]] DynValue* args)

// In all the readers p is the zero-based position in the script call. Id and Whole both give an
// int32_t but go through different conversions, so pick by meaning: Id for a type, system, emitter
// or sprite, Whole for a plain number.
int32_t Id(const DynValue* args, int p) { return ParticleArg_Id(args, p); }
int32_t Whole(const DynValue* args, int p) { return ParticleArg_Whole(args, p); }
// Narrows to float, so whole numbers are exact only up to 16777216; a position or depth of
// 16777217 arrives as 16777216.
float Real(const DynValue* args, int p) { return ParticleArg_Float(args, p); }
bool Flag(const DynValue* args, int p) { return ParticleArg_Flag(args, p); }
uint32_t Colour(const DynValue* args, int p) { return ParticleArg_Colour(args, p); }

// ---- Types ----------------------------------------------------------------------------------

KW_PARTICLE_HANDLER(F_PartTypeCreate) { DynValue_SetReal(result, ParticleType_Create()); }
KW_PARTICLE_HANDLER(F_PartTypeDestroy) { ParticleType_Destroy(Id(args, 0)); }
// The engine answers with a bool, which is turned into the real 1 or 0 for the script, as in the
// other exists handlers.
KW_PARTICLE_HANDLER(F_PartTypeExists) { DynValue_SetReal(result, ParticleType_Exists(Id(args, 0)) ? 1.0 : 0.0); }
KW_PARTICLE_HANDLER(F_PartTypeClear) { ParticleType_Clear(Id(args, 0)); }
KW_PARTICLE_HANDLER(F_PartTypeShape) { ParticleType_SetShape(Id(args, 0), Whole(args, 1)); }
KW_PARTICLE_HANDLER(F_PartTypeSprite) {
    ParticleType_SetSprite(Id(args, 0), Id(args, 1), Flag(args, 2), Flag(args, 3), Flag(args, 4));
}
KW_PARTICLE_HANDLER(F_PartTypeSize) {
    ParticleType_SetSize(Id(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4));
}
KW_PARTICLE_HANDLER(F_PartTypeScale) { ParticleType_SetScale(Id(args, 0), Real(args, 1), Real(args, 2)); }
KW_PARTICLE_HANDLER(F_PartTypeLife) { ParticleType_SetLife(Id(args, 0), Whole(args, 1), Whole(args, 2)); }
// The number comes before the second id here and in the death handler, the reverse of the emitter
// burst and stream, where the type comes first. Swapping the two would still compile, since both
// are int32_t.
KW_PARTICLE_HANDLER(F_PartTypeStep) { ParticleType_SetStep(Id(args, 0), Whole(args, 1), Id(args, 2)); }
KW_PARTICLE_HANDLER(F_PartTypeDeath) { ParticleType_SetDeath(Id(args, 0), Whole(args, 1), Id(args, 2)); }
KW_PARTICLE_HANDLER(F_PartTypeSpeed) {
    ParticleType_SetSpeed(Id(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4));
}
KW_PARTICLE_HANDLER(F_PartTypeDirection) {
    ParticleType_SetDirection(Id(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4));
}
// Takes the same four reals as the direction handler plus a flag at index 5, hence 6 arguments in
// the table against 5.
KW_PARTICLE_HANDLER(F_PartTypeOrientation) {
    ParticleType_SetOrientation(Id(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4),
                                Flag(args, 5));
}
KW_PARTICLE_HANDLER(F_PartTypeGravity) { ParticleType_SetGravity(Id(args, 0), Real(args, 1), Real(args, 2)); }
KW_PARTICLE_HANDLER(F_PartTypeColourMix) { ParticleType_SetColourMix(Id(args, 0), Colour(args, 1), Colour(args, 2)); }
KW_PARTICLE_HANDLER(F_PartTypeColourRGB) {
    ParticleType_SetColourRGB(Id(args, 0), Whole(args, 1), Whole(args, 2), Whole(args, 3), Whole(args, 4),
                              Whole(args, 5), Whole(args, 6));
}
KW_PARTICLE_HANDLER(F_PartTypeColourHSV) {
    ParticleType_SetColourHSV(Id(args, 0), Whole(args, 1), Whole(args, 2), Whole(args, 3), Whole(args, 4),
                              Whole(args, 5), Whole(args, 6));
}
KW_PARTICLE_HANDLER(F_PartTypeColour1) { ParticleType_SetColour1(Id(args, 0), Colour(args, 1)); }
KW_PARTICLE_HANDLER(F_PartTypeColour2) { ParticleType_SetColour2(Id(args, 0), Colour(args, 1), Colour(args, 2)); }
// Serves four names: the color3 and colour3 spellings and the bare part_type_color and
// part_type_colour. The bare names therefore take three colours, not one.
KW_PARTICLE_HANDLER(F_PartTypeColour3) {
    ParticleType_SetColour3(Id(args, 0), Colour(args, 1), Colour(args, 2), Colour(args, 3));
}
KW_PARTICLE_HANDLER(F_PartTypeAlpha1) { ParticleType_SetAlpha1(Id(args, 0), Real(args, 1)); }
KW_PARTICLE_HANDLER(F_PartTypeAlpha2) { ParticleType_SetAlpha2(Id(args, 0), Real(args, 1), Real(args, 2)); }
// Also serves the bare part_type_alpha, which therefore takes three alphas.
KW_PARTICLE_HANDLER(F_PartTypeAlpha3) {
    ParticleType_SetAlpha3(Id(args, 0), Real(args, 1), Real(args, 2), Real(args, 3));
}
KW_PARTICLE_HANDLER(F_PartTypeBlend) { ParticleType_SetBlend(Id(args, 0), Flag(args, 1)); }

// ---- Systems and their particles ------------------------------------------------------------

KW_PARTICLE_HANDLER(F_PartSystemCreate) { DynValue_SetReal(result, ParticleSystem_Create()); }
KW_PARTICLE_HANDLER(F_PartSystemDestroy) { ParticleSystem_Destroy(Id(args, 0)); }
KW_PARTICLE_HANDLER(F_PartSystemExists) {
    DynValue_SetReal(result, ParticleSystem_Exists(Id(args, 0)) ? 1.0 : 0.0);
}
KW_PARTICLE_HANDLER(F_PartSystemClear) { ParticleSystem_Clear(Id(args, 0)); }
KW_PARTICLE_HANDLER(F_PartSystemDrawOrder) { ParticleSystem_SetDrawOrder(Id(args, 0), Flag(args, 1)); }
KW_PARTICLE_HANDLER(F_PartSystemDepth) { ParticleSystem_SetDepth(Id(args, 0), Real(args, 1)); }
KW_PARTICLE_HANDLER(F_PartSystemPosition) { ParticleSystem_SetPosition(Id(args, 0), Real(args, 1), Real(args, 2)); }
KW_PARTICLE_HANDLER(F_PartSystemAutomaticUpdate) { ParticleSystem_SetAutomaticUpdate(Id(args, 0), Flag(args, 1)); }
KW_PARTICLE_HANDLER(F_PartSystemAutomaticDraw) { ParticleSystem_SetAutomaticDraw(Id(args, 0), Flag(args, 1)); }
// Steps the system on request; the automatic update flag is not consulted here, nor is the
// automatic draw flag in the drawing handler below.
KW_PARTICLE_HANDLER(F_PartSystemUpdate) { ParticleSystem_Update(Id(args, 0)); }
KW_PARTICLE_HANDLER(F_PartSystemDrawIt) { ParticleSystem_DrawIt(Id(args, 0)); }
KW_PARTICLE_HANDLER(F_PartParticlesCreate) {
    ParticleSystem_CreateParticles(Id(args, 0), Real(args, 1), Real(args, 2), Id(args, 3),
                                   ParticleArg_Count(args, 4));
}
// The colour sits at index 4, before the count, which moves to index 5; in the plain form above
// the count is at index 4.
KW_PARTICLE_HANDLER(F_PartParticlesCreateColour) {
    ParticleSystem_CreateParticlesColour(Id(args, 0), Real(args, 1), Real(args, 2), Id(args, 3), Colour(args, 4),
                                         ParticleArg_Count(args, 5));
}
KW_PARTICLE_HANDLER(F_PartParticlesClear) { ParticleSystem_ClearParticles(Id(args, 0)); }
KW_PARTICLE_HANDLER(F_PartParticlesCount) { DynValue_SetReal(result, ParticleSystem_ParticleCount(Id(args, 0))); }

// ---- Emitters -------------------------------------------------------------------------------

KW_PARTICLE_HANDLER(F_PartEmitterCreate) { DynValue_SetReal(result, ParticleEmitter_Create(Id(args, 0))); }
KW_PARTICLE_HANDLER(F_PartEmitterDestroy) { ParticleEmitter_Destroy(Id(args, 0), Id(args, 1)); }
// Ids start again at 0 afterwards, so an emitter id the script kept from before can come to name a
// newly created emitter.
KW_PARTICLE_HANDLER(F_PartEmitterDestroyAll) { ParticleEmitter_DestroyAll(Id(args, 0)); }
// Both ids are needed because an emitter id is only a slot within its system: emitter 0 of one
// system is unrelated to emitter 0 of another.
KW_PARTICLE_HANDLER(F_PartEmitterExists) {
    DynValue_SetReal(result, ParticleEmitter_Exists(Id(args, 0), Id(args, 1)) ? 1.0 : 0.0);
}
KW_PARTICLE_HANDLER(F_PartEmitterClear) { ParticleEmitter_Clear(Id(args, 0), Id(args, 1)); }
// The box is given as both x bounds and then both y bounds, not as two corners: a region from
// (100, 50) to (200, 80) is passed as 100, 200, 50, 80.
KW_PARTICLE_HANDLER(F_PartEmitterRegion) {
    ParticleEmitter_SetRegion(Id(args, 0), Id(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
                              Whole(args, 6), Whole(args, 7));
}
// The number is read as a count because the burst takes 64 bits, while the stream below stores its
// number in 32 bits and reads it as a whole number. A negative number is a chance: -4 makes one
// particle in about a quarter of the calls.
KW_PARTICLE_HANDLER(F_PartEmitterBurst) {
    ParticleSystem_EmitterBurst(Id(args, 0), Id(args, 1), Id(args, 2), ParticleArg_Count(args, 3));
}
// Makes no particles itself: it stores the type and number in the emitter, and the steps of the
// system then burst them until the number is set to 0 or the emitter is cleared or destroyed.
KW_PARTICLE_HANDLER(F_PartEmitterStream) {
    ParticleEmitter_Stream(Id(args, 0), Id(args, 1), Id(args, 2), Whole(args, 3));
}

// ---- Effects --------------------------------------------------------------------------------

void CreateEffect(bool below, const DynValue* args) {
    // The script passes kind, x, y, size and colour from index 0; the layer is chosen by the
    // handler and is not an argument. Kind and size go on unchecked, as Effect_Create makes
    // nothing for an unknown kind and takes an unknown size as medium.
    Effect_Create(below, Whole(args, 0), Real(args, 1), Real(args, 2), Whole(args, 3), Colour(args, 4));
}
// Below means the system at depth 100000, above the one at -100000; the larger depth lies further
// back.
KW_PARTICLE_HANDLER(F_EffectCreateBelow) { CreateEffect(true, args); }
KW_PARTICLE_HANDLER(F_EffectCreateAbove) { CreateEffect(false, args); }
// Only the particles go; the two systems and the effect types stay for the next effect.
KW_PARTICLE_HANDLER(F_EffectClear) { Effect_Clear(); }

// One script name. The names are string literals, so the pointers stay valid for the whole run,
// and several rows may share one handler.
struct Entry {
    const char* name;
    BuiltinHandler handler;
    int argc;
};

// In the order they are added; each colour setter also under its "colour" spelling.
const Entry kFunctions[] = {
    {"part_type_create", F_PartTypeCreate, 0},
    {"part_type_destroy", F_PartTypeDestroy, 1},
    {"part_type_exists", F_PartTypeExists, 1},
    {"part_type_clear", F_PartTypeClear, 1},
    {"part_type_shape", F_PartTypeShape, 2},
    {"part_type_sprite", F_PartTypeSprite, 5},
    {"part_type_size", F_PartTypeSize, 5},
    {"part_type_scale", F_PartTypeScale, 3},
    {"part_type_life", F_PartTypeLife, 3},
    {"part_type_step", F_PartTypeStep, 3},
    {"part_type_death", F_PartTypeDeath, 3},
    {"part_type_speed", F_PartTypeSpeed, 5},
    {"part_type_direction", F_PartTypeDirection, 5},
    {"part_type_orientation", F_PartTypeOrientation, 6},
    {"part_type_gravity", F_PartTypeGravity, 3},
    {"part_type_color_mix", F_PartTypeColourMix, 3},
    {"part_type_color_rgb", F_PartTypeColourRGB, 7},
    {"part_type_color_hsv", F_PartTypeColourHSV, 7},
    {"part_type_color1", F_PartTypeColour1, 2},
    {"part_type_color2", F_PartTypeColour2, 3},
    {"part_type_color3", F_PartTypeColour3, 4},
    {"part_type_color", F_PartTypeColour3, 4},
    {"part_type_colour_mix", F_PartTypeColourMix, 3},
    {"part_type_colour_rgb", F_PartTypeColourRGB, 7},
    {"part_type_colour_hsv", F_PartTypeColourHSV, 7},
    {"part_type_colour1", F_PartTypeColour1, 2},
    {"part_type_colour2", F_PartTypeColour2, 3},
    {"part_type_colour3", F_PartTypeColour3, 4},
    {"part_type_colour", F_PartTypeColour3, 4},
    {"part_type_alpha1", F_PartTypeAlpha1, 2},
    {"part_type_alpha2", F_PartTypeAlpha2, 3},
    {"part_type_alpha3", F_PartTypeAlpha3, 4},
    {"part_type_alpha", F_PartTypeAlpha3, 4},
    {"part_type_blend", F_PartTypeBlend, 2},

    {"part_system_create", F_PartSystemCreate, 0},
    {"part_system_destroy", F_PartSystemDestroy, 1},
    {"part_system_exists", F_PartSystemExists, 1},
    {"part_system_clear", F_PartSystemClear, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2},
    {"part_system_depth", F_PartSystemDepth, 2},
    {"part_system_position", F_PartSystemPosition, 3},
    {"part_system_automatic_update", F_PartSystemAutomaticUpdate, 2},
    {"part_system_automatic_draw", F_PartSystemAutomaticDraw, 2},
    {"part_system_update", F_PartSystemUpdate, 1},
    {"part_system_drawit", F_PartSystemDrawIt, 1},
    {"part_particles_create", F_PartParticlesCreate, 5},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6},
    {"part_particles_clear", F_PartParticlesClear, 1},
    {"part_particles_count", F_PartParticlesCount, 1},

    {"part_emitter_create", F_PartEmitterCreate, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1},
    {"part_emitter_exists", F_PartEmitterExists, 2},
    {"part_emitter_clear", F_PartEmitterClear, 2},
    {"part_emitter_region", F_PartEmitterRegion, 8},
    {"part_emitter_burst", F_PartEmitterBurst, 4},
    {"part_emitter_stream", F_PartEmitterStream, 4},

    {"effect_create_below", F_EffectCreateBelow, 5},
    {"effect_create_above", F_EffectCreateAbove, 5},
    {"effect_clear", F_EffectClear, 0},
};
// 51 handlers plus 10 further names: six second spellings of the type colour setters, the bare
// color, colour and alpha names, and the second spelling of the coloured particle creation. Adding
// or removing a row stops the build until this number follows.
static_assert(sizeof(kFunctions) / sizeof(kFunctions[0]) == 61);

}  // namespace KW_LOCAL
}  // namespace

// Adds the rows in table order. Each gets the same last argument, 1, so a built-in that needs
// another value there cannot simply become a row.
void InitParticleFunctions() {
    for (const KW_LOCAL::Entry& e : KW_LOCAL::kFunctions) Function_Add(e.name, e.handler, e.argc, 1);
}

#undef KW_PARTICLE_HANDLER
