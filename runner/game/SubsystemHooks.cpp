#include "game/SubsystemHooks.h"

#include "core/Unbuilt.h"
#include "game/DataFileChunks.h"
#include "game/Timing.h"

void IGraphicsHooks::WaitFrame(int64_t microseconds) { Timing_Sleep(microseconds); }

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

ChunkDispatch IAudioHooks::LoadSounds(const DataFileView&, const DataChunk&) { return ChunkDispatch::Skipped; }
ChunkDispatch IAudioHooks::LoadWaves(const DataFileView&, const DataChunk&) { return ChunkDispatch::Skipped; }
ChunkDispatch INetworkHooks::LoadExtensions(const DataFileView&, const DataChunk&) { return ChunkDispatch::Skipped; }
ChunkDispatch IAudioHooks::LoadGroups(const DataFileView&, const DataChunk&) { return ChunkDispatch::Skipped; }

namespace {

template <typename Interface>
struct Seam {
    Interface fallback;
    Interface* current = &fallback;
    Interface& Get() { return *current; }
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

}  // namespace

IGraphicsHooks& Hooks_Graphics() { return g_Graphics.Get(); }
ISpriteHooks& Hooks_Sprites() { return g_Sprites.Get(); }
IInputHooks& Hooks_Input() { return g_Input.Get(); }
IAudioHooks& Hooks_Audio() { return g_Audio.Get(); }
IPhysicsHooks& Hooks_Physics() { return g_Physics.Get(); }
IParticleHooks& Hooks_Particles() { return g_Particles.Get(); }
INetworkHooks& Hooks_Network() { return g_Network.Get(); }
ILayerHooks& Hooks_Layers() { return g_Layers.Get(); }
IRunnerHooks& Hooks_Runner() { return g_Runner.Get(); }

void Hooks_SetGraphics(IGraphicsHooks* hooks) { g_Graphics.Set(hooks); }
void Hooks_SetSprites(ISpriteHooks* hooks) { g_Sprites.Set(hooks); }
void Hooks_SetInput(IInputHooks* hooks) { g_Input.Set(hooks); }
void Hooks_SetAudio(IAudioHooks* hooks) { g_Audio.Set(hooks); }
void Hooks_SetPhysics(IPhysicsHooks* hooks) { g_Physics.Set(hooks); }
void Hooks_SetParticles(IParticleHooks* hooks) { g_Particles.Set(hooks); }
void Hooks_SetNetwork(INetworkHooks* hooks) { g_Network.Set(hooks); }
void Hooks_SetLayers(ILayerHooks* hooks) { g_Layers.Set(hooks); }
void Hooks_SetRunner(IRunnerHooks* hooks) { g_Runner.Set(hooks); }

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
