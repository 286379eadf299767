#include "audio/AudioHooks.h"

#include "audio/AudioEngine.h"
#include "audio/SoundList.h"
#include "audio/SoundPlatform.h"
#include "game/DataFileChunks.h"
#include "game/SubsystemHooks.h"

namespace {

ChunkDispatch Loaded(bool ok) { return ok ? ChunkDispatch::Loaded : ChunkDispatch::Failed; }

class SoundSystemHooks : public IAudioHooks {
public:
    void SoundTick() override { ::SoundTick(); }
    void WalkStart() override { Sound_Clear(); }
    // With the new-audio option the chunks belong to the audio engine, whose loaders are not
    // part of this build.
    ChunkDispatch LoadSounds(const DataFileView& view, const DataChunk& chunk) override {
        if (Audio_IsNewAudio()) return ChunkDispatch::Skipped;
        return Loaded(Sound_Init(view, chunk));
    }
    ChunkDispatch LoadWaves(const DataFileView& view, const DataChunk& chunk) override {
        if (Audio_IsNewAudio()) return ChunkDispatch::Skipped;
        return Loaded(Wave_Init(view, chunk));
    }
    bool PrepareSounds() override {
        SoundPlatform_Init();
        return Sound_PrepareAll();
    }
    void EndRun() override { SoundPlatform_Quit(); }
    void Shutdown() override { Sound_FreeAll(); }
};

SoundSystemHooks g_Hooks;

}  // namespace

void Audio_InstallHooks() { Hooks_SetAudio(&g_Hooks); }
