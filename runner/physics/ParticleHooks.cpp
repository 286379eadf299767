/*
 * Adapts the particle engine's free functions to the IParticleHooks interface, so that the runner
 * drives the engine through one installed object.
 */
#include "physics/ParticleHooks.h"

#include "game/SubsystemHooks.h"
#include "physics/ParticleDraw.h"
#include "physics/ParticleEffect.h"
#include "physics/ParticleSystem.h"
#include "physics/ParticleTextures.h"

namespace {
namespace KW_LOCAL {

class ParticleHooks final : public IParticleHooks {
public:
    void Reset() override { Particle_Reset(); }
    void CreateTextures() override { Particle_CreateTextures(); }
    void Shutdown() override { Particle_Shutdown(); }
    void UpdateAll() override { ParticleSystem_UpdateAll(); }
    float DeepestDepth() override { return ParticleSystem_GetDeepestDepth(); }
    float NextDepth(float depth) override { return ParticleSystem_GetNextDepth(depth); }
    void DrawAtDepth(float depth) override { ParticleSystem_DrawAtDepth(depth); }
    void ClearEffects() override { Effect_Clear(); }
};

// Its address is handed to Hooks_SetParticles, so it has static storage. It holds no data of its
// own: the state behind each call is the engine's.
ParticleHooks s_Hooks;

}  // namespace KW_LOCAL
}  // namespace

void Particle_InstallHooks() { Hooks_SetParticles(&KW_LOCAL::s_Hooks); }
