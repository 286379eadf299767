// The output side of the legacy sound system: samples loaded through freealut into OpenAL
// buffers, each played on four sources in turn, volumes faded frame by frame, a master volume,
// and the music (one file through the MP3 player). Init starts the OpenAL device both sound
// systems use. With audio off every operation returns at once.
#pragma once
#include <cstdint>
#include <string>

struct SoundSample {
    static constexpr int kSources = 4;
    uint32_t buffer = 0;
    uint32_t sources[kSources] = {};
    int32_t nextSource = 0;
    float volume = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
};

class SoundHardware {
public:
    float masterVolume = 1.0f;

    // Starts freealut and opens the output device; without a device logs one line and turns
    // audio off.
    void Init();
    // The engine's shutdown, freealut's, then the music is stopped and the device closed.
    void Quit();
    bool Initialised() const;

    // A sample of the sound-file image (WAV and the other kinds freealut reads); null when it
    // cannot be loaded (logged).
    SoundSample* Load(const void* data, int64_t size);
    // Stops the sample and deletes its sources and buffer.
    void Free(SoundSample* sample);
    void Play(SoundSample* sample, bool loop);
    void Stop(SoundSample* sample);
    bool Playing(SoundSample* sample);
    void SetMasterVolume(float volume);
    // Fades the sample's volume (or the music's) to `volume` over `milliseconds` in whole frames
    // of the current room's speed, at least one.
    void SetVolume(SoundSample* sample, double volume, int32_t milliseconds);
    void SetMusicVolume(double volume, int32_t milliseconds);
    void StopMusic();
    void PlayMP3(const char* name, bool loop);
    // A MIDI file plays as an MP3 file: the name's last three characters become "mp3".
    void PlayMIDI(const char* name, bool loop);
    bool PlayingMP3();
    // The frame's fades (samples, then the music).
    void Tick();
};

// Logs a pending OpenAL error and a pending freealut error.
void SoundHardware_CheckError();
// The name of the music started last, empty when none.
const std::string& SoundHardware_MusicName();
