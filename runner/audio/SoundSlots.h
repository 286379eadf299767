// The legacy platform layer's table of sound slots: one per legacy sound prepared, each holding at
// most one sample of the sound hardware. A slot is only ever added or reused, never given back.
#pragma once
#include <cstdint>

struct SoundSample;

struct SoundSlot {
    uint8_t used = 0;
    int32_t kind = 0;  // 0 normal, 1 music, 2 three-dimensional (a requested 3 is kept as 1)
    SoundSample* sample = nullptr;
};

// The first slot not in use, else a new one at the end.
int32_t SoundPlatform_AllocSlot(int32_t kind);
int32_t SoundPlatform_SlotCount();
// Null for a slot number outside the table.
SoundSlot* SoundPlatform_Slot(int32_t slot);
// Empties the table; the samples are the caller's to free first.
void SoundPlatform_ClearSlots();
