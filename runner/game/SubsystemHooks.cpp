/*
 * Keeps one seam per subsystem, each pairing a built-in default object with a pointer to the
 * implementation in force. The getters follow that pointer and the setters change it, so a caller
 * gets a usable reference before anything has been installed. The default methods defined here are
 * the ones that need more than the header offers: the timer, the error raise and the ChunkDispatch
 * values.
 */
#include "game/SubsystemHooks.h"

#include "core/Unbuilt.h"
#include "game/DataFileChunks.h"
#include "game/Timing.h"

void IGraphicsHooks::WaitFrame(int64_t microseconds) { Timing_Sleep(microseconds); }

// The result is reached only if the raise returns; it then reads as no collision.
bool ISpriteHooks::InstancesCollide(CInstance*, CInstance*, bool) {
    Unbuilt_Raise("Hooks_Sprites().InstancesCollide");
    return false;
}
bool ISpriteHooks::InstanceContainsPoint(CInstance*, float, float, bool) {
    Unbuilt_Raise("Hooks_Sprites().InstanceContainsPoint");
    return false;
}
bool ISpriteHooks::AdvancePath(CInstance*) {
    Unbuilt_Raise("Hooks_Sprites().AdvancePath");
    return false;
}

// The header only forward-declares ChunkDispatch, so defaults that name Skipped need a place where
// the full enum is visible.
ChunkDispatch IAudioHooks::LoadSounds(const DataFileView&, const DataChunk&) { return ChunkDispatch::Skipped; }
ChunkDispatch IAudioHooks::LoadWaves(const DataFileView&, const DataChunk&) { return ChunkDispatch::Skipped; }
ChunkDispatch INetworkHooks::LoadExtensions(const DataFileView&, const DataChunk&) { return ChunkDispatch::Skipped; }
ChunkDispatch IAudioHooks::LoadGroups(const DataFileView&, const DataChunk&) { return ChunkDispatch::Skipped; }

namespace {
namespace KW_LOCAL {

template <typename Interface>
struct Seam {
    Interface fallback;
    // Points into the same object, so a copied Seam would still refer to the fallback of its
    // source.
    Interface* current = &fallback;
    Interface& Get() { return *current; }
    // Stores the pointer without taking ownership: an installed object must stay alive until it is
    // replaced.
    void Set(Interface* hooks) { current = hooks ? hooks : &fallback; }
};

Seam<IGraphicsHooks> g_Graphics;
Seam<ISpriteHooks> g_Sprites;
Seam<IInputHooks> g_Input;
Seam<IAudioHooks> g_Audio;
Seam<IPhysicsHooks> g_Physics;
Seam<IParticleHooks> g_Particles;
Seam<INetworkHooks> g_Network;
Seam<ILayerHooks> g_Layers;
Seam<IRunnerHooks> g_Runner;

}  // namespace KW_LOCAL
}  // namespace

IGraphicsHooks& Hooks_Graphics() { return KW_LOCAL::g_Graphics.Get(); }
ISpriteHooks& Hooks_Sprites() { return KW_LOCAL::g_Sprites.Get(); }
IInputHooks& Hooks_Input() { return KW_LOCAL::g_Input.Get(); }
IAudioHooks& Hooks_Audio() { return KW_LOCAL::g_Audio.Get(); }
IPhysicsHooks& Hooks_Physics() { return KW_LOCAL::g_Physics.Get(); }
IParticleHooks& Hooks_Particles() { return KW_LOCAL::g_Particles.Get(); }
INetworkHooks& Hooks_Network() { return KW_LOCAL::g_Network.Get(); }
ILayerHooks& Hooks_Layers() { return KW_LOCAL::g_Layers.Get(); }
IRunnerHooks& Hooks_Runner() { return KW_LOCAL::g_Runner.Get(); }

// TimingBarScope looks the seam up again when it closes, so a swap while a bar is open sends the
// push and the pop to different implementations.
void Hooks_SetGraphics(IGraphicsHooks* hooks) { KW_LOCAL::g_Graphics.Set(hooks); }
void Hooks_SetSprites(ISpriteHooks* hooks) { KW_LOCAL::g_Sprites.Set(hooks); }
void Hooks_SetInput(IInputHooks* hooks) { KW_LOCAL::g_Input.Set(hooks); }
void Hooks_SetAudio(IAudioHooks* hooks) { KW_LOCAL::g_Audio.Set(hooks); }
void Hooks_SetPhysics(IPhysicsHooks* hooks) { KW_LOCAL::g_Physics.Set(hooks); }
void Hooks_SetParticles(IParticleHooks* hooks) { KW_LOCAL::g_Particles.Set(hooks); }
void Hooks_SetNetwork(INetworkHooks* hooks) { KW_LOCAL::g_Network.Set(hooks); }
void Hooks_SetLayers(ILayerHooks* hooks) { KW_LOCAL::g_Layers.Set(hooks); }
void Hooks_SetRunner(IRunnerHooks* hooks) { KW_LOCAL::g_Runner.Set(hooks); }

// Only the pointers change. No EndRun, Shutdown or other hook is called on the implementations
// being removed, so their owner stops them separately.
void Hooks_ResetAll() {
    Hooks_SetGraphics(nullptr);
    Hooks_SetSprites(nullptr);
    Hooks_SetInput(nullptr);
    Hooks_SetAudio(nullptr);
    Hooks_SetPhysics(nullptr);
    Hooks_SetParticles(nullptr);
    Hooks_SetNetwork(nullptr);
    Hooks_SetLayers(nullptr);
    Hooks_SetRunner(nullptr);
}
