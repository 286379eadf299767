#include "audio/SoundPlatform.h"

#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/SoundHardware.h"
#include "core/Profiler.h"
#include "game/CommandLine.h"
#include "storage/MemoryStream.h"

namespace {

std::vector<SoundSlot> g_Slots;
SoundHardware* g_Hardware = nullptr;
// The MP3 or MIDI name started last, so that stop and query calls for it reach the music.
std::string g_MusicName;

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < static_cast<int32_t>(g_Slots.size()); }

bool EndsWith(const char* name, const char* tail) {
    const size_t n = std::strlen(name), t = std::strlen(tail);
    return n >= t && std::memcmp(name + n - t, tail, t) == 0;
}

bool IsMusicName(const char* name) { return name != nullptr && !g_MusicName.empty() && g_MusicName == name; }

void FreeSlots() {
    for (SoundSlot& slot : g_Slots) {
        if (g_Hardware != nullptr) g_Hardware->Free(slot.sample);
        else delete slot.sample;
        slot.sample = nullptr;
    }
    g_Slots.clear();
}

}  // namespace

void SoundPlatform_Init() {
    Audio_SetOff(!g_CommandLine.audio);
    if (g_Hardware == nullptr) g_Hardware = new SoundHardware;
    g_Hardware->Init();
    FreeSlots();
    g_MusicName.clear();
    Audio_Init(g_Hardware);
}

void SoundTick() {
    if (Audio_IsOff()) return;
    ProfileScope marker(PROFILE_SOUND_TICK);
    if (g_Hardware != nullptr) g_Hardware->Tick();
    Audio_Tick();
}

bool SoundPlatform_Quit() {
    FreeSlots();
    if (g_Hardware != nullptr) g_Hardware->Quit();
    delete g_Hardware;
    g_Hardware = nullptr;
    g_MusicName.clear();
    return true;
}

SoundHardware* SoundPlatform_Hardware() { return g_Hardware; }

void Sound_Play(const char* name, int32_t slot, bool loop) {
    if (name != nullptr && EndsWith(name, ".mp3")) {
        g_MusicName = name;
        if (g_Hardware != nullptr) g_Hardware->PlayMP3(name, loop);
        return;
    }
    if (name != nullptr && (EndsWith(name, ".mid") || EndsWith(name, ".midi"))) {
        g_MusicName = name;
        if (g_Hardware != nullptr) g_Hardware->PlayMIDI(name, loop);
        return;
    }
    if (ValidSlot(slot) && g_Hardware != nullptr) g_Hardware->Play(g_Slots[slot].sample, loop);
}

void Sound_Stop(const char* name, int32_t slot) {
    if (IsMusicName(name)) {
        g_MusicName.clear();
        if (g_Hardware != nullptr) g_Hardware->StopMusic();
        return;
    }
    if (ValidSlot(slot) && g_Hardware != nullptr) g_Hardware->Stop(g_Slots[slot].sample);
}

bool Sound_IsPlaying(const char* name, int32_t slot) {
    if (g_Hardware == nullptr) return false;
    if (IsMusicName(name)) return g_Hardware->PlayingMP3();
    return ValidSlot(slot) && g_Hardware->Playing(g_Slots[slot].sample);
}

void SoundPlatform_StopAll() {
    if (g_Hardware == nullptr) return;
    for (SoundSlot& slot : g_Slots) g_Hardware->Stop(slot.sample);
    g_Hardware->StopMusic();
}

void SoundPlatform_SetVolume(int32_t slot, double volume, int32_t milliseconds) {
    if (!ValidSlot(slot) || g_Hardware == nullptr) return;
    if (g_Slots[slot].kind == 1) g_Hardware->SetMusicVolume(volume, milliseconds);
    else g_Hardware->SetVolume(g_Slots[slot].sample, volume, milliseconds);
}

void SoundPlatform_SetMasterVolume(float volume) {
    if (g_Hardware != nullptr) g_Hardware->SetMasterVolume(volume);
}

int32_t SoundPlatform_AllocSlot(int32_t kind) {
    size_t index = 0;
    while (index < g_Slots.size() && g_Slots[index].used) ++index;
    if (index == g_Slots.size()) g_Slots.emplace_back();
    SoundSlot& slot = g_Slots[index];
    slot = SoundSlot{};
    slot.used = 1;
    slot.kind = kind == 3 ? 1 : kind;
    return static_cast<int32_t>(index);
}

int32_t SoundPlatform_LoadSlotFromData(const uint8_t* block, int64_t available, int32_t kind) {
    const int32_t slot = SoundPlatform_AllocSlot(kind);
    if (block == nullptr || g_Slots[slot].kind == 1 || g_Hardware == nullptr || available < 4) return slot;
    uint32_t count;
    std::memcpy(&count, block, 4);
    if (count > static_cast<uint64_t>(available - 4)) return slot;
    g_Slots[slot].sample = g_Hardware->Load(block + 4, count);
    return slot;
}

int32_t SoundPlatform_LoadSlotFromStream(CMemoryStream* stream, int32_t kind) {
    const int32_t slot = SoundPlatform_AllocSlot(kind);
    if (stream == nullptr || g_Hardware == nullptr) return slot;
    g_Slots[slot].sample = g_Hardware->Load(stream->GetData(), stream->GetSize());
    return slot;
}

void SoundPlatform_ReleaseSlot(int32_t slot) {
    if (!ValidSlot(slot)) return;
    SoundSample* sample = g_Slots[slot].sample;
    g_Slots[slot].sample = nullptr;
    if (g_Hardware != nullptr) g_Hardware->Free(sample);
    else delete sample;
}

int32_t SoundPlatform_SlotCount() { return static_cast<int32_t>(g_Slots.size()); }

const SoundSlot* SoundPlatform_Slot(int32_t slot) { return ValidSlot(slot) ? &g_Slots[slot] : nullptr; }

void SoundPlatform_EmptyHook() {}
void SoundPlatform_SetSearchDirectory(const char*) {}
void SoundPlatform_SetTempo(double) {}
void SoundPlatform_SetPan(int32_t, double) {}
void SoundPlatform_SetEffects(int32_t, int32_t) {}
void SoundPlatform_EffectChorus(int32_t, double, double, double, double, int32_t, double, int32_t) {}
void SoundPlatform_EffectCompressor(int32_t, double, double, double, double, double, double) {}
void SoundPlatform_EffectEcho(int32_t, double, double, double, double, int32_t) {}
void SoundPlatform_EffectFlanger(int32_t, double, double, double, double, int32_t, double, int32_t) {}
void SoundPlatform_EffectGargle(int32_t, int32_t, int32_t) {}
void SoundPlatform_EffectEqualizer(int32_t, double, double, double) {}
void SoundPlatform_EffectReverb(int32_t, double, double, double, double) {}
void SoundPlatform_Set3DPosition(int32_t, double, double, double) {}
void SoundPlatform_Set3DVelocity(int32_t, double, double, double) {}
void SoundPlatform_Set3DDistance(int32_t, double, double) {}
void SoundPlatform_Set3DCone(int32_t, double, double, double, int32_t, int32_t, double) {}
