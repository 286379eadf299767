/*
 * Brings the audio engine up, steps it once a frame, rebuilds its source pool and takes it down.
 * Start-up and a change of the channel count share one routine that makes the sources. The frame
 * step and the channel change do nothing until start-up has marked the engine started. Both
 * teardowns stop the voices, end the Ogg side and empty the emitters' lists before voices and then
 * sources are deleted.
 */
#include "audio/AudioEngine.h"

#include <AL/al.h>

#include "audio/AudioBufferSounds.h"
#include "audio/AudioEmitter.h"
#include "audio/AudioGroups.h"
#include "audio/AudioListener.h"
#include "audio/AudioLog.h"
#include "audio/AudioRecording.h"
#include "audio/AudioSound.h"
#include "audio/AudioSources.h"
#include "audio/AudioStreams.h"
#include "audio/AudioSwitches.h"
#include "audio/AudioSyncGroups.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "core/Console.h"
#include "game/GameHeader.h"

namespace {
namespace KW_LOCAL {

// Kept for the run, not otherwise used.
SoundHardware* g_Hardware = nullptr;

}  // namespace KW_LOCAL
}  // namespace

void Audio_Init(SoundHardware* hardware) {
    KW_LOCAL::g_Hardware = hardware;
    Audio_SetListenerMask(1);
    if (Audio_IsOff()) {
        g_GameOptions.newAudio = false;
        return;
    }
    if (!Audio_IsNewAudio()) return;
    Audio_SetStarted(true);
    // An existing listener is kept here, so the assignment that follows puts one from an earlier
    // start back to its defaults.
    Audio_CreateListener();
    *Audio_Listener() = AudioListener{};
    Audio_ResetPlayHandles();
    Audio_CreateSources(Audio_ChannelCount() + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    const ALfloat orientation[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alListenerf(AL_GAIN, 1.0f);
    Audio_CheckALError("Audio_Init");
}

// The channel count stands at n - 1 while the pool is made and at n afterwards: 127, then 128. The
// Ogg channels come after the pool because they are sized by its source count.
void Audio_CreateSources(int32_t n) {
    AudioSources_SetChannelCount(n - 1);
    AudioSources_Make(n);
    g_OggAudioHooks.createChannels(Audio_SourceCount());
    AudioSources_SetChannelCount(n);
    Audio_CheckALError("Audio_CreateSources");
}

void Audio_SetChannelCount(int32_t n) {
    if (!Audio_IsNewAudio() || !Audio_IsStarted()) return;
    // The minimum is applied before the comparison, so asking for 0 with 2 sources changes
    // nothing.
    if (n < 2) n = 2;
    if (n == Audio_SourceCount()) return;
    g_pMainConsole->Output("Audio setting channel count to %d\n", n);
    Audio_StopAll(true);
    g_OggAudioHooks.shutdown();
    Audio_FreeSyncGroups();
    // The emitters let go of the voices before the voices go.
    Audio_ClearEmitterVoices();
    Audio_DeleteVoices();
    AudioSources_Delete();
    Audio_CreateSources(n);
}

void Audio_Tick() {
    if (!Audio_IsNewAudio() || !Audio_IsStarted()) return;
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
    if (!Audio_IsNewAudio() || !Audio_IsStarted()) return;
    Audio_StopAll(true);
    g_OggAudioHooks.shutdown();
    Audio_FreeSyncGroups();
    // Joins the loader threads, which work on the sounds that Audio_FreeSounds deletes below.
    AudioGroups_Free();
    Audio_ClearEmitterVoices();
    // Voices leave the pool before its sources go; the sounds' buffers go before the device.
    Audio_DeleteVoices();
    AudioSources_Delete();
    Audio_FreeSounds();
    Audio_FreeEmitters();
    Audio_SetStarted(false);
    AudioSources_SetChannelCount(AUDIO_CHANNELS_BEFORE_START);
}
