/*
 * Turns legacy sound requests into OpenAL calls, with freealut decoding the sound files and the
 * MP3 player carrying the music. Init has to succeed before Load gives a sample; if the library or
 * the device fails to start, audio is switched off and later calls return early. Volume requests
 * only work out a step and a frame count, and Tick applies them one frame at a time. Tick finds
 * the samples to fade through the slot list, while the music's state lives in g_Hardware.
 */
#include "audio/SoundHardware.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <algorithm>

#include "audio/AudioEngine.h"
#include "audio/AudioLog.h"
#include "audio/AudioSources.h"
#include "audio/AudioSwitches.h"
#include "audio/MP3Player.h"
#include "audio/SoundFrames.h"
#include "audio/SoundSlots.h"
#include "core/Console.h"
#include "platform/audio/AudioDevice.h"

namespace {
namespace KW_LOCAL {

// State for the one device and the one piece of music. Init replaces it whole, so a restart begins
// at full music volume with no fade running.
struct HardwareState {
    bool initialised = false;
    bool alutStarted = false;
    std::string musicName;
    float musicVolume = 1.0f;
    float musicFadeStep = 0.0f;
    int32_t musicFadeFrames = 0;
};
HardwareState g_Hardware;

void PlatformInit() { AudioDevice_QuietLibraries(); }

void PlatformTick() { AudioDevice_RenderFrame(Sound_RoomSpeed()); }

void PlatformQuit() {
    MP3_Stop();
    AudioDevice_Close();
}

}  // namespace KW_LOCAL
}  // namespace

// Gives the name as the caller passed it, so for a MIDI file not the mp3 name that is really
// played. The reference follows later changes; copy it to keep a value.
const std::string& SoundHardware_MusicName() { return KW_LOCAL::g_Hardware.musicName; }

void SoundHardware_CheckError() {
    // Reading the error also clears it in OpenAL, so an error logged here is not seen again by a
    // later check.
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_pMainConsole->Output("AL Error : %08x(%d)\n", error, error);
    const ALenum alutError = alutGetError();
    if (alutError != ALUT_ERROR_NO_ERROR) g_pMainConsole->Output("ALUT Error : %s\n", alutGetErrorString(alutError));
}

void SoundHardware::Init() {
    using namespace KW_LOCAL;
    if (Audio_IsOff()) return;
    PlatformInit();
    g_Hardware = HardwareState{};
    // freealut starts without a context of its own: the device layer opens the device.
    if (!alutInitWithoutContext(nullptr, nullptr)) {
        g_pMainConsole->Output("Audio is off: the sound library did not start (%s)\n",
                               alutGetErrorString(alutGetError()));
        Audio_SetOff(true);
        return;
    }
    std::string error;
    if (!AudioDevice_Open(&error)) {
        alutExit();
        // Reading the error clears anything alutExit left, which the next check would otherwise
        // log as its own.
        alutGetError();
        g_pMainConsole->Output("Audio is off: %s\n", error.c_str());
        Audio_SetOff(true);
        return;
    }
    g_Hardware.initialised = true;
    g_Hardware.alutStarted = true;
    SoundHardware_CheckError();
}

bool SoundHardware::Initialised() const { return KW_LOCAL::g_Hardware.initialised; }

void SoundHardware::Quit() {
    using namespace KW_LOCAL;
    if (Audio_IsOff() || !g_Hardware.initialised) return;
    // The engine shuts down first, while the OpenAL context it uses is still alive.
    Audio_Quit();
    if (g_Hardware.alutStarted) alutExit();
    g_Hardware.alutStarted = false;
    PlatformQuit();
    g_Hardware.initialised = false;
    g_Hardware.musicName.clear();
}

SoundSample* SoundHardware::Load(const void* data, int64_t size) {
    // The upper limit is the largest signed 32-bit value, as ALsizei could not hold a larger size.
    if (Audio_IsOff() || !KW_LOCAL::g_Hardware.initialised || data == nullptr || size <= 0 || size > 0x7FFFFFFF) return nullptr;
    const ALuint buffer = alutCreateBufferFromFileImage(data, static_cast<ALsizei>(size));
    const ALenum alutError = alutGetError();
    if (alutError != ALUT_ERROR_NO_ERROR) {
        g_pMainConsole->Output("ALUT error on load %08x(%d) : %s\n", alutError, alutError, alutGetErrorString(alutError));
        if (buffer != AL_NONE) alDeleteBuffers(1, &buffer);
        alGetError();
        return nullptr;
    }
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        g_pMainConsole->Output("AL error on load %08x(%d)\n", error, error);
        if (buffer != AL_NONE) alDeleteBuffers(1, &buffer);
        alGetError();
        return nullptr;
    }
    auto* sample = new SoundSample;
    sample->buffer = buffer;
    alGenSources(SoundSample::kSources, sample->sources);
    SoundHardware_CheckError();
    for (ALuint source : sample->sources) {
        // The four sources share one buffer, so a sound can overlap itself without a second copy
        // of its data.
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        SoundHardware_CheckError();
    }
    return sample;
}

void SoundHardware::Free(SoundSample* sample) {
    if (sample == nullptr) return;
    if (!Audio_IsOff() && KW_LOCAL::g_Hardware.initialised) {
        for (ALuint source : sample->sources) {
            alSourceStop(source);
            // OpenAL refuses to delete a buffer that is still attached to a source, so each source
            // lets go of it first.
            alSourcei(source, AL_BUFFER, 0);
        }
        alDeleteSources(SoundSample::kSources, sample->sources);
        alDeleteBuffers(1, &sample->buffer);
        SoundHardware_CheckError();
    }
    // The memory is released even with audio off, when the OpenAL part is skipped.
    delete sample;
}

void SoundHardware::Play(SoundSample* sample, bool loop) {
    if (Audio_IsOff() || sample == nullptr) return;
    const ALuint source = sample->sources[sample->nextSource];
    // The sources take turns 0, 1, 2, 3, 0: a fifth play reuses the first source and restarts it
    // if it is still sounding.
    sample->nextSource = (sample->nextSource + 1) % SoundSample::kSources;
    Audio_SetSourceGain(source, sample->volume * masterVolume);
    SoundHardware_CheckError();
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    SoundHardware_CheckError();
    alSourcePlay(source);
    SoundHardware_CheckError();
}

void SoundHardware::Stop(SoundSample* sample) {
    if (Audio_IsOff() || sample == nullptr) return;
    for (ALuint source : sample->sources) {
        alSourceStop(source);
        SoundHardware_CheckError();
    }
}

bool SoundHardware::Playing(SoundSample* sample) {
    if (Audio_IsOff() || sample == nullptr) return false;
    for (ALuint source : sample->sources) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        SoundHardware_CheckError();
        if (state == AL_PLAYING) return true;
    }
    return false;
}

void SoundHardware::SetMasterVolume(float volume) {
    if (Audio_IsOff()) return;
    masterVolume = volume;
}

void SoundHardware::SetVolume(SoundSample* sample, double volume, int32_t milliseconds) {
    if (Audio_IsOff() || sample == nullptr) return;
    const int32_t frames = Sound_FadeFrames(milliseconds);
    // The step starts from the present volume, so a new fade takes over from a running one without
    // a jump. From 1 to 0 over 500 ms at room speed 60: 1000 / 60 = 16, 500 / 16 = 31 frames, a
    // step of -1/31.
    sample->fadeStep = static_cast<float>((volume - static_cast<double>(sample->volume)) / frames);
    sample->fadeFrames = frames;
}

void SoundHardware::SetMusicVolume(double volume, int32_t milliseconds) {
    using namespace KW_LOCAL;
    if (Audio_IsOff()) return;
    const int32_t frames = Sound_FadeFrames(milliseconds);
    g_Hardware.musicFadeStep = static_cast<float>((volume - static_cast<double>(g_Hardware.musicVolume)) / frames);
    g_Hardware.musicFadeFrames = frames;
}

void SoundHardware::StopMusic() {
    if (Audio_IsOff()) return;
    KW_LOCAL::g_Hardware.musicName.clear();
    MP3_Stop();
}

void SoundHardware::PlayMP3(const char* name, bool loop) {
    using namespace KW_LOCAL;
    if (Audio_IsOff() || name == nullptr) return;
    if (!g_Hardware.musicName.empty()) StopMusic();
    g_Hardware.musicName = name;
    MP3_Play(g_Hardware.musicName.c_str(), loop, g_Hardware.musicVolume);
}

void SoundHardware::PlayMIDI(const char* name, bool loop) {
    using namespace KW_LOCAL;
    if (Audio_IsOff() || name == nullptr) return;
    if (!g_Hardware.musicName.empty()) StopMusic();
    g_Hardware.musicName = name;
    // The name's last three characters become "mp3": "song.mid" plays "song.mp3", and
    // "song.midi" plays "song.mmp3".
    std::string mp3 = name;
    // The min keeps names shorter than three characters in range: "ab" is replaced as a whole.
    mp3.replace(mp3.size() - std::min<size_t>(3, mp3.size()), std::string::npos, "mp3");
    MP3_Play(mp3.c_str(), loop, g_Hardware.musicVolume);
}

bool SoundHardware::PlayingMP3() {
    if (Audio_IsOff()) return false;
    return MP3_IsPlaying();
}

void SoundHardware::Tick() {
    using namespace KW_LOCAL;
    if (Audio_IsOff() || !g_Hardware.initialised) return;
    Audio_CheckALError("SoundHardware::Tick");
    // The frame is rendered before the fades move, so a new gain is first heard in the next tick.
    PlatformTick();
    const int32_t count = SoundPlatform_SlotCount();
    for (int32_t i = 0; i < count; ++i) {
        const SoundSlot* slot = SoundPlatform_Slot(i);
        SoundSample* sample = slot != nullptr && slot->used ? slot->sample : nullptr;
        if (sample == nullptr || sample->fadeFrames <= 0) continue;
        // The clamp holds the volume in 0 to 1 whatever target was asked: a one-frame fade from
        // 0.5 to 2 ends at 1.
        sample->volume = std::clamp(sample->volume + sample->fadeStep, 0.0f, 1.0f);
        --sample->fadeFrames;
        for (ALuint source : sample->sources) {
            ALint state = AL_STOPPED;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            SoundHardware_CheckError();
            // Idle sources are passed over, as Play sets the gain anew before it starts one.
            if (state != AL_PLAYING) continue;
            Audio_SetSourceGain(source, sample->volume * masterVolume);
            SoundHardware_CheckError();
        }
    }
    if (g_Hardware.musicFadeFrames > 0) {
        --g_Hardware.musicFadeFrames;
        g_Hardware.musicVolume += g_Hardware.musicFadeStep;
        // The master volume takes no part in the music: the player receives the faded value alone.
        MP3_SetVolume(g_Hardware.musicVolume);
    }
}
