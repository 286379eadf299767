// The OpenAL output device both sound systems play through: the system's default device, or,
// chosen by tests, a loopback device that mixes only when asked, one frame of samples per tick,
// so that sounds play and end without sound hardware and at the game's pace.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Keeps the sound libraries from writing to the terminal: without a device, ALSA reports every
// card it looks for and OpenAL Soft the failed open, while the runner says so once in its own
// log. A user's ALSOFT_LOGLEVEL still lets OpenAL Soft speak. Called before the first OpenAL
// call of the run.
void AudioDevice_QuietLibraries();

// Opens the device chosen and makes a context on it current; false with the reason in `error`
// when no device or context can be had (nothing is left open then).
bool AudioDevice_Open(std::string* error);
// Destroys the context and closes the device (nothing when none is open), first calling the
// close listeners.
void AudioDevice_Close();
// A listener called on the closing thread just before the context goes, so that a user with
// sources and buffers of its own gives them back while it can; one per owner, replaced when
// added again.
void AudioDevice_AddCloseListener(const void* owner, std::function<void()> listener);
void AudioDevice_RemoveCloseListener(const void* owner);
bool AudioDevice_IsOpen();

// The device the next open takes: a loopback device mixing 16-bit samples at `sampleRate` in
// stereo (or, with `channels` 1, in mono), or with 0 the default device.
void AudioDevice_UseLoopback(int32_t sampleRate, int32_t channels = 2);
bool AudioDevice_IsLoopback();
// One frame of a game running at `framesPerSecond`: a loopback device mixes that frame's
// samples (sample rate / frames per second); a real device mixes on its own and is left alone.
void AudioDevice_RenderFrame(int32_t framesPerSecond);
// The samples the last rendered frame mixed (stereo: interleaved left, right).
const std::vector<int16_t>& AudioDevice_LastFrame();
