#include "audio/AudioHooks.h"

#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "audio/AudioSwitches.h"
#include "audio/AudioVoice.h"
#include "audio/SoundList.h"
#include "audio/SoundPlatform.h"
#include "game/DataFileChunks.h"
#include "game/SubsystemHooks.h"

namespace {
namespace KW_LOCAL {

ChunkDispatch Loaded(bool ok) { return ok ? ChunkDispatch::Loaded : ChunkDispatch::Failed; }

class SoundSystemHooks : public IAudioHooks {
public:
    void SoundTick() override { ::SoundTick(); }
    // The game ends: every voice of the audio engine stops at once.
    void StopAll() override { Audio_StopAll(true); }
    void WalkStart() override {
        Sound_Clear();
        Audio_FreeSounds();
        AudioGroups_Free();
    }
    // With the new-audio option the chunks belong to the audio engine; the data file's own
    // AUDO list is the default audio group's (group 0).
    ChunkDispatch LoadSounds(const DataFileView& view, const DataChunk& chunk) override {
        if (Audio_IsNewAudio()) return Loaded(Audio_Load(view, chunk));
        return Loaded(Sound_Init(view, chunk));
    }
    ChunkDispatch LoadWaves(const DataFileView& view, const DataChunk& chunk) override {
        if (Audio_IsNewAudio()) return Loaded(Audio_WAVs(view, chunk, 0));
        return Loaded(Wave_Init(view, chunk));
    }
    ChunkDispatch LoadGroups(const DataFileView& view, const DataChunk& chunk) override {
        return Loaded(AudioGroup_Load(view, chunk));
    }
    void PrepareDefaultAudioGroup() override { Audio_PrepareSounds(); }
    bool PrepareSounds() override {
        SoundPlatform_Init();
        return Sound_PrepareAll();
    }
    void EndRun() override { SoundPlatform_Quit(); }
    void Shutdown() override { Sound_FreeAll(); }
};

SoundSystemHooks g_Hooks;

}  // namespace KW_LOCAL
}  // namespace

void Audio_InstallHooks() { Hooks_SetAudio(&KW_LOCAL::g_Hooks); }

int32_t SoundSystems_Find(const char* name) { return Audio_IsNewAudio() ? Audio_Find(name) : Sound_Find(name); }
