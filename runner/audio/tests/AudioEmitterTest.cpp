// Emitters and the listener of the audio engine: emitter defaults and slots, voices that follow
// their emitter and leave it when they end, emitter gain and pitch, and the listener's values,
// master gain, distance model and masks.
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/AudioEmitter.h"
#include "audio/AudioListener.h"
#include "audio/AudioPlay.h"
#include "audio/AudioSources.h"
#include "audio/AudioVoice.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

using AudioListenerTest = AudioTest;

// The number a map holds under `key` (NaN when none).
double MapNumber(int32_t map, const char* key) {
    // NaN stands for a missing map, a missing key or a value that is not a real number. It equals
    // nothing, itself included, so an EXPECT_EQ on an absent key cannot pass by accident.
    CDS_HashMap* m = DSMap_Get(map);
    if (m == nullptr) return std::nan("");
    Value k(key);
    const MapEntry* e = m->Find(&k);
    return e != nullptr && e->value.Kind() == VALUE_REAL ? e->value.real : std::nan("");
}

// Reads an emitter's nine script-visible values back through the getters and compares them as a
// whole; falloff and voices are checked on the AudioEmitter itself.
class AudioEmitters : public AudioTest {
protected:
    struct EmitterValues {
        double x, y, z, vx, vy, vz, gain, pitch, mask;
        // Doubles are compared exactly, which works because the tests use values such as 0.5 that
        // binary floating point holds without rounding.
        bool operator==(const EmitterValues&) const = default;
    };

    static EmitterValues Read(double e) {
        auto get = [&](const char* name) { return Call(name, {e}).Real(); };
        return {get("audio_emitter_get_x"),  get("audio_emitter_get_y"),    get("audio_emitter_get_z"),
                get("audio_emitter_get_vx"), get("audio_emitter_get_vy"),   get("audio_emitter_get_vz"),
                get("audio_emitter_get_gain"), get("audio_emitter_get_pitch"), get("audio_emitter_get_listener_mask")};
    }

    static void ExpectDefaults(double e) {
        EXPECT_TRUE(Read(e) == (EmitterValues{0, 0, 0, 0, 0, 0, 1, 1, 1}));
        const AudioEmitter* emitter = Audio_GetEmitter(static_cast<int32_t>(e));
        // ASSERT leaves just this helper, not the calling test; it keeps a null emitter from being
        // read below.
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->falloffReference, 100.0f);
        EXPECT_EQ(emitter->falloffMaximum, 100000.0f);
        EXPECT_EQ(emitter->falloffFactor, 1.0f);
        EXPECT_TRUE(emitter->voices.empty());
    }
};

// The first emitter brings a table of 8 slots, numbers 0 to 7. After a free, the next create takes
// slot 0 again with its settings back at the defaults. The ninth live emitter, number 8, grows the
// table to 16.
TEST_F(AudioEmitters, SlotsAreReusedAtTheDefaultsAndTheTableGrowsByEight) {
    StartEngineWithOneSound(1.0);
    const double e = Call("audio_emitter_create").Real();
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(Audio_EmitterTableSize(), 8);
    ExpectDefaults(e);
    // The settings are moved off their defaults here, so ExpectDefaults after the free and the
    // second create shows that they are reset and not carried over.
    Call("audio_emitter_position", {e, 1, 2, 3});
    Call("audio_emitter_velocity", {e, 4, 5, 6});
    Call("audio_emitter_gain", {e, 0.5});
    Call("audio_emitter_pitch", {e, 2});
    Call("audio_emitter_set_listener_mask", {e, 7});
    Call("audio_emitter_falloff", {e, 10, 20, 3});
    EXPECT_TRUE(Read(e) == (EmitterValues{1, 2, 3, 4, 5, 6, 0.5, 2, 7}));
    // Negative gains and pitches are ignored.
    Call("audio_emitter_gain", {e, -0.5});
    Call("audio_emitter_pitch", {e, -1});
    EXPECT_EQ(Call("audio_emitter_get_gain", {e}).Real(), 0.5);
    EXPECT_EQ(Call("audio_emitter_get_pitch", {e}).Real(), 2.0);
    Call("audio_emitter_free", {e});
    EXPECT_EQ(Call("audio_emitter_exists", {e}).Real(), 0.0);
    // A freed emitter reads as one never made.
    EXPECT_TRUE(Read(e) == (EmitterValues{0, 0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(Call("audio_emitter_create").Real(), e);
    ExpectDefaults(e);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(Call("audio_emitter_create").Real(), i);
    EXPECT_EQ(Audio_EmitterTableSize(), 8);
    EXPECT_EQ(Call("audio_emitter_create").Real(), 8.0);
    EXPECT_EQ(Audio_EmitterTableSize(), 16);
    // A new emitter takes the default listener mask.
    Call("audio_set_listener_mask", {5});
    EXPECT_EQ(Read(Call("audio_emitter_create").Real()).mask, 5.0);
    // Outside the table or never made: the getters' values and no message.
    for (double bad : {-1.0, 10.0, 16.0, 99.0}) {
        // 10 lies inside the sixteen-slot table but was never made, since emitters 0 to 9 exist by
        // now; 16 is the first number past the end.
        EXPECT_TRUE(Read(bad) == (EmitterValues{0, 0, 0, 0, 0, 0, 0, 1, 1})) << bad;
        EXPECT_EQ(Call("audio_emitter_exists", {bad}).Real(), 0.0) << bad;
    }
}

// The voice takes position, gain, pitch and mask from the emitter when it starts. Gains multiply:
// 0.5 of the sound times 0.5 of the emitter gives 0.25 on the source. A moved position reaches the
// source in the next tick, whereas a changed falloff is there at once.
TEST_F(AudioEmitters, VoicesFollowTheirEmitterAndLeaveItWhenTheyEnd) {
    StartEngineWithOneSound(0.1);
    const double e = Call("audio_emitter_create").Real();
    Call("audio_emitter_position", {e, 50, 60, 70});
    Call("audio_emitter_gain", {e, 0.5});
    Call("audio_emitter_pitch", {e, 2});
    Call("audio_emitter_set_listener_mask", {e, 3});
    Call("audio_sound_gain", {0, 0.5, 0});
    // The arguments are emitter, sound, loop and priority, a different order from
    // audio_play_sound, which takes sound, priority, loop.
    const double h = Call("audio_play_sound_on", {e, 0, 0, 1}).Real();
    ASSERT_EQ(h, 400001.0);
    const ALuint source = Audio_Source(0);
    float v[3] = {};
    alGetSourcefv(source, AL_POSITION, v);
    EXPECT_EQ(v[0], 50.0f);
    EXPECT_FLOAT_EQ(SourceGain(source), 0.25f);
    EXPECT_EQ(Call("audio_sound_get_listener_mask", {h}).Real(), 3.0);
    float pitch = 0;
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_EQ(pitch, 2.0f);
    // The emitter moves and its voice follows in the next tick.
    Call("audio_emitter_position", {e, -5, 0, 0});
    Tick();
    alGetSourcefv(source, AL_POSITION, v);
    EXPECT_EQ(v[0], -5.0f);
    Call("audio_emitter_falloff", {e, 10, 20, 3});
    float reference = 0;
    alGetSourcef(source, AL_REFERENCE_DISTANCE, &reference);
    EXPECT_EQ(reference, 10.0f);
    // The sound lasts 0.1 s at pitch 2: it has ended after a few ticks, and the voice leaves.
    ASSERT_EQ(Audio_GetEmitter(0)->voices.size(), 1u);
    Tick(4);
    // The entry is set to null and not removed, so code that walks the voices has to expect null
    // entries.
    EXPECT_EQ(Audio_GetEmitter(0)->voices[0], nullptr);
    EXPECT_EQ(Audio_Voice(0)->emitter, nullptr);
    EXPECT_FALSE(Audio_Voice(0)->active);
    // A plain play on the same voice hears no emitter.
    Call("audio_play_sound", {0, 1, 0});
    // The sound's own gain of 0.5 is what remains; 0.25 would mean that the voice still used its
    // former emitter.
    EXPECT_FLOAT_EQ(SourceGain(source), 0.5f);

    // Emitter -1: -1 without a message; a freed emitter: -1 with its message.
    EXPECT_EQ(Call("audio_play_sound_on", {-1, 0, 0, 1}).Real(), -1.0);
    // Checked before the freed emitter is tried, since that call does write a line with this
    // prefix.
    EXPECT_TRUE(LogLines("Audio_PlaySound").empty());
    Call("audio_emitter_free", {e});
    EXPECT_EQ(Call("audio_play_sound_on", {e, 0, 0, 1}).Real(), -1.0);
    EXPECT_EQ(LogLines("Audio_PlaySound"),
              std::vector<std::string>{"Audio_PlaySound Attempting to play sound on inactive emitter 0"});
}

// The five-second sound loops, so it would not end by itself. After the free, scripts see it as
// ended at once and its source gain is 0; the source itself is found stopped after the next tick,
// when the voice has no emitter either.
TEST_F(AudioEmitters, FreeingAnEmitterStopsItsVoicesSilently) {
    StartEngineWithOneSound(5.0);
    const double e = Call("audio_emitter_create").Real();
    const double h = Call("audio_play_sound_on", {e, 0, 1, 1}).Real();
    Tick();
    Call("audio_emitter_free", {e});
    EXPECT_EQ(Call("audio_is_playing", {h}).Real(), 0.0);
    EXPECT_EQ(SourceGain(Audio_Source(0)), 0.0f);
    Tick();
    EXPECT_EQ(SourceInt(Audio_Source(0), AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(Audio_Voice(0)->emitter, nullptr);
    // Created again at once, the slot has no voice.
    EXPECT_EQ(Call("audio_emitter_create").Real(), e);
    EXPECT_TRUE(Audio_GetEmitter(0)->voices.empty());
}

// Setting listener 1 changes nothing, and asking for its data answers -1. The setters for listener
// 0 store the values, and the tick passes them to OpenAL. The starting orientation looks along +z
// with +y up.
TEST_F(AudioListenerTest, OnlyListenerZeroExistsAndItsValuesReachOpenALInTheNextTick) {
    StartEngineWithOneSound(1.0);
    Call("audio_listener_set_position", {1, 10, 0, 0});
    Call("audio_listener_set_velocity", {1, 10, 0, 0});
    EXPECT_EQ(Call("audio_listener_get_data", {1}).Real(), -1.0);
    const double before = Call("audio_listener_get_data", {0}).Real();
    ASSERT_GE(before, 0.0);
    EXPECT_EQ(MapNumber(static_cast<int32_t>(before), "x"), 0.0);
    EXPECT_EQ(MapNumber(static_cast<int32_t>(before), "vx"), 0.0);
    EXPECT_EQ(MapNumber(static_cast<int32_t>(before), "lookat_z"), 1.0);
    EXPECT_EQ(MapNumber(static_cast<int32_t>(before), "up_y"), 1.0);

    Call("audio_listener_position", {10, 20, 30});
    Call("audio_listener_velocity", {1, 2, 3});
    // The first three numbers are the look-at vector and the last three the up vector, the order
    // AL_ORIENTATION uses. Both are reversed from their defaults, so the change shows.
    Call("audio_listener_orientation", {0, 0, -1, 0, -1, 0});
    float position[3] = {};
    alGetListenerfv(AL_POSITION, position);
    EXPECT_EQ(position[0], 0.0f);  // not before the tick
    Tick();
    alGetListenerfv(AL_POSITION, position);
    EXPECT_EQ(position[0], 10.0f);
    EXPECT_EQ(position[2], 30.0f);
    float orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(orientation[2], -1.0f);
    EXPECT_EQ(orientation[4], -1.0f);
    const int32_t data = static_cast<int32_t>(Call("audio_listener_get_data", {0}).Real());
    struct Key {
        const char* key;
        double value;
    };
    for (const Key& k : {Key{"x", 10}, Key{"y", 20}, Key{"z", 30}, Key{"vx", 1}, Key{"vy", 2}, Key{"vz", 3},
                         Key{"lookat_x", 0}, Key{"lookat_y", 0}, Key{"lookat_z", -1}, Key{"up_x", 0}, Key{"up_y", -1},
                         Key{"up_z", 0}})
        EXPECT_EQ(MapNumber(data, k.key), k.value) << k.key;

    const int32_t info = static_cast<int32_t>(Call("audio_get_listener_info", {0}).Real());
    EXPECT_EQ(MapNumber(info, "mask"), 1.0);
    EXPECT_EQ(MapNumber(info, "index"), 0.0);
    EXPECT_EQ(Call("audio_get_listener_info", {1}).Real(), -1.0);
    EXPECT_EQ(Call("audio_get_listener_count").Real(), 1.0);
    EXPECT_TRUE(LogLines("Error setting listener").empty()) << Log();
}

// Master gain is held at 0 or above and, unlike the listener's position, reaches OpenAL without a
// tick. For listener 1 a set is ignored and a get answers 0.
TEST_F(AudioListenerTest, MasterGainDistanceModelAndListenerMasks) {
    StartEngineWithOneSound(1.0);
    EXPECT_EQ(Call("audio_get_master_gain", {0}).Real(), 1.0);
    Call("audio_master_gain", {-1});
    EXPECT_EQ(Call("audio_get_master_gain", {0}).Real(), 0.0);
    float gain = 1;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f);
    Call("audio_set_master_gain", {0, 0.5});
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.5f);
    Call("audio_set_master_gain", {1, 0.25});
    EXPECT_EQ(Call("audio_get_master_gain", {0}).Real(), 0.5);
    EXPECT_EQ(Call("audio_get_master_gain", {1}).Real(), 0.0);

    struct Model {
        double number;
        ALint model;
    };
    for (const Model& m : {Model{0, AL_NONE}, Model{2, AL_INVERSE_DISTANCE_CLAMPED}, Model{6, AL_EXPONENT_DISTANCE_CLAMPED},
                           Model{3, AL_LINEAR_DISTANCE}}) {
        Call("audio_falloff_set_model", {m.number});
        EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), m.model) << m.number;
    }
    // The loop ended on the linear model, so the unknown number 7 must leave AL_LINEAR_DISTANCE in
    // place and log one message.
    Call("audio_falloff_set_model", {7});
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE);
    EXPECT_EQ(LogLines("Attempting to set audio falloff"),
              std::vector<std::string>{"Attempting to set audio falloff to unknown model"});

    EXPECT_EQ(Call("audio_get_listener_mask").Real(), 1.0);
    // The mask reads back as an unsigned 32-bit value: -1 sets all bits and gives 2^32 - 1 =
    // 4294967295. A voice played without an emitter takes this default mask.
    Call("audio_set_listener_mask", {-1});
    EXPECT_EQ(Call("audio_get_listener_mask").Real(), 4294967295.0);
    const double h = Call("audio_play_sound", {0, 1, 0}).Real();
    EXPECT_EQ(Call("audio_sound_get_listener_mask", {h}).Real(), 4294967295.0);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
