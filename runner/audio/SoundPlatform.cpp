/*
 * Stands between the sound built-ins and the output hardware, sending a request either to the one
 * piece of music or to the sample in a numbered slot. File names ending in .mp3, .mid or .midi
 * start music, and the name is remembered so that later stop and query calls can match it exactly;
 * volume goes by the slot's kind instead. SoundPlatform_Init must run first, because the hardware
 * pointer is null before it and after SoundPlatform_Quit, and requests then reach no output.
 */
#include "audio/SoundPlatform.h"

#include <cstring>
#include <string>

#include "audio/AudioEngine.h"
#include "audio/AudioSwitches.h"
#include "audio/SoundHardware.h"
#include "core/Profiler.h"
#include "game/CommandLine.h"
#include "storage/MemoryStream.h"

namespace {
namespace KW_LOCAL {

SoundHardware* g_Hardware = nullptr;
// The MP3 or MIDI name started last, so that stop and query calls for it reach the music.
std::string g_MusicName;

// Case counts: "song.MP3" does not end with ".mp3". The length test comes first, so a name shorter
// than the tail never makes the pointer run before its start.
bool EndsWith(const char* name, const char* tail) {
    const size_t n = std::strlen(name), t = std::strlen(tail);
    return n >= t && std::memcmp(name + n - t, tail, t) == 0;
}

bool IsMusicName(const char* name) { return name != nullptr && !g_MusicName.empty() && g_MusicName == name; }

void FreeSlots() {
    for (int32_t i = 0; i < SoundPlatform_SlotCount(); ++i) {
        SoundSlot* slot = SoundPlatform_Slot(i);
        if (g_Hardware != nullptr) g_Hardware->Free(slot->sample);
        else delete slot->sample;
        slot->sample = nullptr;
    }
    SoundPlatform_ClearSlots();
}

}  // namespace KW_LOCAL
}  // namespace

void SoundPlatform_Init() {
    using namespace KW_LOCAL;
    // The switch is set before the hardware starts, as its Init tests it and may itself turn audio
    // off when no device opens.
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
    if (KW_LOCAL::g_Hardware != nullptr) KW_LOCAL::g_Hardware->Tick();
    Audio_Tick();
}

bool SoundPlatform_Quit() {
    using namespace KW_LOCAL;
    // Slots go first: once the hardware has quit, Free would release only the sample's memory and
    // skip its OpenAL sources and buffer.
    FreeSlots();
    if (g_Hardware != nullptr) g_Hardware->Quit();
    delete g_Hardware;
    g_Hardware = nullptr;
    g_MusicName.clear();
    return true;
}

SoundHardware* SoundPlatform_Hardware() { return KW_LOCAL::g_Hardware; }

void Sound_Play(const char* name, int32_t slot, bool loop) {
    using namespace KW_LOCAL;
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
    SoundSlot* played = SoundPlatform_Slot(slot);
    if (played != nullptr && g_Hardware != nullptr) g_Hardware->Play(played->sample, loop);
}

void Sound_Stop(const char* name, int32_t slot) {
    using namespace KW_LOCAL;
    if (IsMusicName(name)) {
        // Once forgotten, the same name no longer counts as music, and a second stop goes to the
        // slot.
        g_MusicName.clear();
        if (g_Hardware != nullptr) g_Hardware->StopMusic();
        return;
    }
    SoundSlot* stopped = SoundPlatform_Slot(slot);
    if (stopped != nullptr && g_Hardware != nullptr) g_Hardware->Stop(stopped->sample);
}

bool Sound_IsPlaying(const char* name, int32_t slot) {
    using namespace KW_LOCAL;
    if (g_Hardware == nullptr) return false;
    if (IsMusicName(name)) return g_Hardware->PlayingMP3();
    const SoundSlot* asked = SoundPlatform_Slot(slot);
    return asked != nullptr && g_Hardware->Playing(asked->sample);
}

void SoundPlatform_StopAll() {
    using namespace KW_LOCAL;
    if (g_Hardware == nullptr) return;
    for (int32_t i = 0; i < SoundPlatform_SlotCount(); ++i) g_Hardware->Stop(SoundPlatform_Slot(i)->sample);
    g_Hardware->StopMusic();
}

void SoundPlatform_SetVolume(int32_t slot, double volume, int32_t milliseconds) {
    using namespace KW_LOCAL;
    const SoundSlot* faded = SoundPlatform_Slot(slot);
    if (faded == nullptr || g_Hardware == nullptr) return;
    // A slot of kind 1 stands for music, and its fade changes the one music volume, whichever file
    // is playing.
    if (faded->kind == 1) g_Hardware->SetMusicVolume(volume, milliseconds);
    else g_Hardware->SetVolume(faded->sample, volume, milliseconds);
}

void SoundPlatform_SetMasterVolume(float volume) {
    if (KW_LOCAL::g_Hardware != nullptr) KW_LOCAL::g_Hardware->SetMasterVolume(volume);
}

int32_t SoundPlatform_LoadSlotFromData(const uint8_t* block, int64_t available, int32_t kind) {
    // The slot is taken before any test and returned even when nothing is loaded, so a slot number
    // is no proof that there is a sample.
    const int32_t slot = SoundPlatform_AllocSlot(kind);
    if (block == nullptr || SoundPlatform_Slot(slot)->kind == 1 || KW_LOCAL::g_Hardware == nullptr || available < 4) return slot;
    uint32_t count;
    std::memcpy(&count, block, 4);
    // The length word must fit in what follows it: with 1004 bytes available a count of 1000
    // passes and 1001 is refused.
    if (count > static_cast<uint64_t>(available - 4)) return slot;
    SoundPlatform_Slot(slot)->sample = KW_LOCAL::g_Hardware->Load(block + 4, count);
    return slot;
}

int32_t SoundPlatform_LoadSlotFromStream(CMemoryStream* stream, int32_t kind) {
    const int32_t slot = SoundPlatform_AllocSlot(kind);
    if (stream == nullptr || KW_LOCAL::g_Hardware == nullptr) return slot;
    SoundPlatform_Slot(slot)->sample = KW_LOCAL::g_Hardware->Load(stream->GetData(), stream->GetSize());
    return slot;
}

void SoundPlatform_ReleaseSlot(int32_t slot) {
    SoundSlot* released = SoundPlatform_Slot(slot);
    if (released == nullptr) return;
    SoundSample* sample = released->sample;
    // The slot lets go of the sample before it is freed, so it never points at a deleted one. Its
    // other fields stay unchanged here.
    released->sample = nullptr;
    if (KW_LOCAL::g_Hardware != nullptr) KW_LOCAL::g_Hardware->Free(sample);
    else delete sample;
}


void SoundPlatform_EmptyHook() {}
// The settings from here on are accepted and dropped; any sound check and argument reading happens
// in the built-ins before these calls.
void SoundPlatform_SetSearchDirectory(const char*) {}
void SoundPlatform_SetTempo(double) {}
void SoundPlatform_SetPan(int32_t, double) {}
void SoundPlatform_SetEffects(int32_t, int32_t) {}
// The parameter types must stay the same as the flanger's, since both are template arguments of
// F_SoundEffectModulation.
void SoundPlatform_EffectChorus(int32_t, double, double, double, double, int32_t, double, int32_t) {}
void SoundPlatform_EffectCompressor(int32_t, double, double, double, double, double, double) {}
void SoundPlatform_EffectEcho(int32_t, double, double, double, double, int32_t) {}
void SoundPlatform_EffectFlanger(int32_t, double, double, double, double, int32_t, double, int32_t) {}
void SoundPlatform_EffectGargle(int32_t, int32_t, int32_t) {}
void SoundPlatform_EffectEqualizer(int32_t, double, double, double) {}
void SoundPlatform_EffectReverb(int32_t, double, double, double, double) {}
// Position and velocity both have to fit the function type that Sound3DVector takes.
void SoundPlatform_Set3DPosition(int32_t, double, double, double) {}
void SoundPlatform_Set3DVelocity(int32_t, double, double, double) {}
void SoundPlatform_Set3DDistance(int32_t, double, double) {}
void SoundPlatform_Set3DCone(int32_t, double, double, double, int32_t, int32_t, double) {}
