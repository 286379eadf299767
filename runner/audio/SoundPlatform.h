// The legacy sound system's platform layer: the front end the runner spine calls (start-up,
// the frame's sound step, shutdown), the loading of the legacy sounds into the slots of the slot
// table, and the play, stop and query dispatch by file extension (MP3 and MIDI names to the
// music, everything else to the slot's sample).
#pragma once
#include <cstdint>

#include "audio/SoundSlots.h"

class CMemoryStream;
class SoundHardware;

// Creates and starts the sound hardware with an empty slot table, then the audio engine.
void SoundPlatform_Init();
// The frame's sound step: the hardware's fades, then the engine's update.
void SoundTick();
// Frees the samples, shuts the hardware and the engine down; true.
bool SoundPlatform_Quit();
// The hardware object of the run, null before SoundPlatform_Init and after SoundPlatform_Quit.
SoundHardware* SoundPlatform_Hardware();

void Sound_Play(const char* name, int32_t slot, bool loop);
void Sound_Stop(const char* name, int32_t slot);
bool Sound_IsPlaying(const char* name, int32_t slot);
void SoundPlatform_StopAll();
void SoundPlatform_SetVolume(int32_t slot, double volume, int32_t milliseconds);
void SoundPlatform_SetMasterVolume(float volume);

// A slot with a sample of the data block (a 32-bit byte count, then the bytes); a kind-1 slot
// or a slot without data gets none. `available` is the number of bytes the block may span.
int32_t SoundPlatform_LoadSlotFromData(const uint8_t* block, int64_t available, int32_t kind);
int32_t SoundPlatform_LoadSlotFromStream(CMemoryStream* stream, int32_t kind);
// Stops and frees the slot's sample; the slot stays in use, so slot numbers only grow.
void SoundPlatform_ReleaseSlot(int32_t slot);


// The operations this platform gives no effect to.
void SoundPlatform_EmptyHook();
void SoundPlatform_SetSearchDirectory(const char* folder);
void SoundPlatform_SetTempo(double tempo);
void SoundPlatform_SetPan(int32_t slot, double pan);
void SoundPlatform_SetEffects(int32_t slot, int32_t effects);
void SoundPlatform_EffectChorus(int32_t slot, double wetDry, double depth, double feedback, double frequency,
                                int32_t wave, double delay, int32_t phase);
void SoundPlatform_EffectCompressor(int32_t slot, double gain, double attack, double release, double threshold,
                                    double ratio, double delay);
void SoundPlatform_EffectEcho(int32_t slot, double wetDry, double feedback, double leftDelay, double rightDelay,
                              int32_t panDelay);
void SoundPlatform_EffectFlanger(int32_t slot, double wetDry, double depth, double feedback, double frequency,
                                 int32_t wave, double delay, int32_t phase);
void SoundPlatform_EffectGargle(int32_t slot, int32_t rate, int32_t wave);
void SoundPlatform_EffectEqualizer(int32_t slot, double centre, double bandwidth, double gain);
void SoundPlatform_EffectReverb(int32_t slot, double gain, double mix, double time, double ratio);
void SoundPlatform_Set3DPosition(int32_t slot, double x, double y, double z);
void SoundPlatform_Set3DVelocity(int32_t slot, double x, double y, double z);
void SoundPlatform_Set3DDistance(int32_t slot, double minimum, double maximum);
void SoundPlatform_Set3DCone(int32_t slot, double x, double y, double z, int32_t inside, int32_t outside,
                             double outsideVolume);
