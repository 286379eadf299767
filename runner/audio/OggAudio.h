// The Ogg engine's side of the voices: streamed and compressed sounds are decoded and queued on
// the voices' sources by the stream engine, reached through this table (filled by
// OggAudio_Install at start-up). Until then its sound operations raise the run-time error
// naming them and the life-cycle entries do nothing, since without the stream engine there are
// no stream channels or threads to make, end or release.
#pragma once
#include <cstdint>

#include "core/Unbuilt.h"

struct AudioSound;
struct AudioVoice;

struct OggAudioHooks {
    // Starts the sound on the source (loop, start offset in seconds); -1 when it cannot.
    int32_t (*playSound)(int32_t source, AudioSound* sound, bool loop, float startOffset) =
        Unbuilt<"COggAudio::PlaySound">{};
    void (*stopChannel)(int32_t source) = Unbuilt<"COggAudio::StopChannel">{};
    void (*pauseChannel)(int32_t source) = Unbuilt<"COggAudio::PauseChannel">{};
    void (*resumeChannel)(int32_t source) = Unbuilt<"COggAudio::ResumeChannel">{};
    void (*setChannelPosition)(int32_t source, float seconds) = Unbuilt<"COggAudio::SetChannelPosition">{};
    // The playing position of an Ogg voice, in seconds.
    double (*channelPosition)(const AudioVoice* voice, AudioSound* sound) = Unbuilt<"COggAudio::FindChannel">{};
    // Reads the sound's rate, channels, total samples and length.
    void (*readOggInfo)(AudioSound* sound) = Unbuilt<"COggAudio::ReadOggInfo">{};
    // Decodes the whole sound into an OpenAL buffer; 0 when decoding fails.
    uint32_t (*decompressOgg)(AudioSound* sound) = Unbuilt<"DecompressOgg">{};

    // The stream channels over a new pool of `sources` sources.
    void (*createChannels)(int32_t sources) = [](int32_t) {};
    // Ends every stream thread and channel.
    void (*shutdown)() = [] {};
    // Releases the Ogg voices whose channel has ended.
    void (*releaseFinishedVoices)() = [] {};
};

extern OggAudioHooks g_OggAudioHooks;

// Fills the table with the stream engine (four stream threads over libvorbisfile).
void OggAudio_Install();
