#include "audio/AudioEngine.h"

#include <AL/al.h>

#include <vector>

#include "audio/AudioEmitter.h"
#include "audio/AudioGroups.h"
#include "audio/AudioBufferSounds.h"
#include "audio/AudioRecording.h"
#include "audio/AudioStreams.h"
#include "audio/AudioSyncGroups.h"
#include "audio/AudioListener.h"
#include "audio/AudioLog.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "core/Console.h"
#include "game/GameHeader.h"

namespace {

constexpr int32_t kChannelsBeforeStart = 127;

struct EngineState {
    bool off = false;
    SoundHardware* hardware = nullptr;
    std::vector<ALuint> sources;
    int32_t channelCount = kChannelsBeforeStart;
    bool started = false;
};
EngineState g_Engine;

void DeleteSources() {
    for (ALuint source : g_Engine.sources) alSourcei(source, AL_BUFFER, 0);
    if (!g_Engine.sources.empty()) alDeleteSources(static_cast<ALsizei>(g_Engine.sources.size()), g_Engine.sources.data());
    g_Engine.sources.clear();
}

}  // namespace

bool Audio_IsOff() { return g_Engine.off; }
void Audio_SetOff(bool off) { g_Engine.off = off; }
bool Audio_IsNewAudio() { return g_GameOptions.newAudio; }
bool Audio_IsRunning() { return g_Engine.started && !g_Engine.off && g_GameOptions.newAudio; }

void Audio_CheckALError(const char* context) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return;
    if (context != nullptr) Audio_Log("OpenAL error: %d (%s)\n", error, context);
    else Audio_Log("OpenAL error: %d\n", error);
}

void Audio_Init(SoundHardware* hardware) {
    g_Engine.hardware = hardware;
    Audio_SetListenerMask(1);
    if (g_Engine.off) {
        g_GameOptions.newAudio = false;
        return;
    }
    if (!g_GameOptions.newAudio) return;
    g_Engine.started = true;
    Audio_CreateListener();
    *Audio_Listener() = AudioListener{};
    Audio_ResetPlayHandles();
    Audio_CreateSources(g_Engine.channelCount + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    const ALfloat orientation[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alListenerf(AL_GAIN, 1.0f);
    Audio_CheckALError("Audio_Init");
}

void Audio_CreateSources(int32_t n) {
    g_Engine.channelCount = n - 1;
    g_Engine.sources.clear();
    g_Engine.sources.reserve(static_cast<size_t>(n));
    alGetError();
    // One at a time: OpenAL makes all of a request or none, and a pool it cannot make whole
    // (OpenAL Soft has 256 sources) keeps the sources it could make.
    for (int32_t i = 0; i < n; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            g_pMainConsole->Output("Error creating audio sources %d\n", error);
            break;
        }
        g_Engine.sources.push_back(source);
    }
    g_OggAudioHooks.createChannels(Audio_SourceCount());
    g_Engine.channelCount = n;
    Audio_CheckALError("Audio_CreateSources");
}

void Audio_SetChannelCount(int32_t n) {
    if (!g_GameOptions.newAudio || !g_Engine.started) return;
    if (n < 2) n = 2;
    if (n == static_cast<int32_t>(g_Engine.sources.size())) return;
    g_pMainConsole->Output("Audio setting channel count to %d\n", n);
    Audio_StopAll(true);
    g_OggAudioHooks.shutdown();
    Audio_FreeSyncGroups();
    Audio_DeleteVoices();
    DeleteSources();
    Audio_CreateSources(n);
}

void Audio_Tick() {
    if (!g_GameOptions.newAudio || !g_Engine.started) return;
    AudioGroups_Update();
    Audio_Listener()->Apply();
    Audio_CheckALError("Audio_Tick Start");
    g_OggAudioHooks.releaseFinishedVoices();
    Audio_FreeDestroyedStreams();
    Audio_TickSoundFades();
    Audio_UpdateSyncGroupGains();
    Audio_TickVoices();
    Audio_TickEmitters();
    Audio_TickRecorders();
    Audio_TickPlayQueues();
    Audio_CheckALError("Audio_Tick End");
}

void Audio_Quit() {
    // Recorders work without the engine too.
    Audio_FreeRecorders();
    if (!g_GameOptions.newAudio || !g_Engine.started) return;
    Audio_StopAll(true);
    g_OggAudioHooks.shutdown();
    Audio_FreeSyncGroups();
    AudioGroups_Free();
    Audio_ClearEmitterVoices();
    // Voices leave the pool before its sources go; the sounds' buffers go before the device.
    Audio_DeleteVoices();
    DeleteSources();
    Audio_FreeSounds();
    Audio_FreeEmitters();
    g_Engine.started = false;
    g_Engine.channelCount = kChannelsBeforeStart;
}

int32_t Audio_SourceCount() { return static_cast<int32_t>(g_Engine.sources.size()); }
int32_t Audio_ChannelCount() { return g_Engine.channelCount; }

uint32_t Audio_Source(int32_t index) {
    if (index < 0 || index >= Audio_SourceCount()) return 0;
    return g_Engine.sources[static_cast<size_t>(index)];
}
