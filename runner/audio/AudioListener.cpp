/*
 * Holds the one listener and passes its values to OpenAL. Position, velocity and orientation are
 * only stored by their setters and reach OpenAL when the frame step applies them, while master
 * gain and the falloff model are sent at once. Access by index yields the listener just for index
 * 0 on a running engine; otherwise setters do nothing and getters return a fallback.
 */
#include "audio/AudioListener.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>

#include "audio/AudioLog.h"
#include "audio/AudioSwitches.h"
#include "core/Console.h"
#include "storage/DSFunctions.h"

namespace {
namespace KW_LOCAL {

std::unique_ptr<AudioListener> g_Listener;
// Kept apart from the listener record, so it can be set and read before a listener exists.
int32_t g_DefaultListenerMask = 1;

AudioListener* Listener(int32_t index) { return index == 0 && Audio_IsRunning() ? g_Listener.get() : nullptr; }

}  // namespace KW_LOCAL
}  // namespace

// Each call is followed by its own error check, so the logged message names the value that failed.
// Gain is not sent here, because Audio_SetMasterGain has already done so.
void AudioListener::Apply() const {
    if (alcGetCurrentContext() == nullptr) return;
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    Audio_LogALError("Error setting listener position %d\n");
    alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    Audio_LogALError("Error setting listener velocity %d\n");
    // OpenAL takes the looking direction first and the up vector second, in one array of six.
    const ALfloat orientation[6] = {lookAt.x, lookAt.y, lookAt.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    Audio_LogALError("Error setting listener orientation %d\n");
}

AudioListener* Audio_Listener() { return KW_LOCAL::g_Listener.get(); }

void Audio_CreateListener() {
    if (!KW_LOCAL::g_Listener) KW_LOCAL::g_Listener = std::make_unique<AudioListener>();
}

void Audio_ListenerSetPosition(int32_t index, float x, float y, float z) {
    if (AudioListener* listener = KW_LOCAL::Listener(index)) listener->position = {x, y, z};
}

void Audio_ListenerSetVelocity(int32_t index, float x, float y, float z) {
    if (AudioListener* listener = KW_LOCAL::Listener(index)) listener->velocity = {x, y, z};
}

void Audio_ListenerSetOrientation(int32_t index, float lookX, float lookY, float lookZ, float upX, float upY, float upZ) {
    if (AudioListener* listener = KW_LOCAL::Listener(index)) {
        listener->lookAt = {lookX, lookY, lookZ};
        listener->up = {upX, upY, upZ};
    }
}

// Returns -1 without a listener, else a new map on each call holding the stored values, which
// OpenAL may not have received yet.
int32_t Audio_ListenerGetData(int32_t index) {
    const AudioListener* l = KW_LOCAL::Listener(index);
    if (l == nullptr) return -1;
    const DSMapPair pairs[] = {
        {"x", l->position.x, nullptr},     {"y", l->position.y, nullptr},     {"z", l->position.z, nullptr},
        {"vx", l->velocity.x, nullptr},    {"vy", l->velocity.y, nullptr},    {"vz", l->velocity.z, nullptr},
        {"lookat_x", l->lookAt.x, nullptr}, {"lookat_y", l->lookAt.y, nullptr}, {"lookat_z", l->lookAt.z, nullptr},
        {"up_x", l->up.x, nullptr},        {"up_y", l->up.y, nullptr},        {"up_z", l->up.z, nullptr},
    };
    // Four vectors of three components make 12; the count must follow any change to the list.
    return DSMap_CreateFromPairs(12, pairs);
}

void Audio_SetMasterGain(int32_t index, float gain) {
    AudioListener* listener = KW_LOCAL::Listener(index);
    if (listener == nullptr) return;
    // OpenAL rejects a negative gain, so -0.5 is stored and sent as 0; there is no upper limit
    // here.
    listener->gain = gain < 0.0f ? 0.0f : gain;
    alListenerf(AL_GAIN, listener->gain);
}

float Audio_GetMasterGain(int32_t index) {
    const AudioListener* listener = KW_LOCAL::Listener(index);
    return listener != nullptr ? listener->gain : 0.0f;
}

void Audio_SetFalloffModel(int32_t model) {
    if (Audio_IsOff()) return;
    // Ordered by the script's model number: 0 switches falloff off, 1 is the model Audio_Init
    // chooses, 2 its clamped form. The range test below must match the number of entries.
    static const ALenum kModels[] = {AL_NONE,
                                     AL_INVERSE_DISTANCE,
                                     AL_INVERSE_DISTANCE_CLAMPED,
                                     AL_LINEAR_DISTANCE,
                                     AL_LINEAR_DISTANCE_CLAMPED,
                                     AL_EXPONENT_DISTANCE,
                                     AL_EXPONENT_DISTANCE_CLAMPED};
    if (model < 0 || model >= 7) {
        g_pMainConsole->Output("Attempting to set audio falloff to unknown model\n");
        return;
    }
    alDistanceModel(kModels[model]);
}

int32_t Audio_GetListenerMask() { return KW_LOCAL::g_DefaultListenerMask; }
void Audio_SetListenerMask(int32_t mask) { KW_LOCAL::g_DefaultListenerMask = mask; }

// Needs no running engine, as the map is built from constants; a pair with text carries that text,
// the others their number.
int32_t Audio_GetListenerInfo(int32_t index) {
    if (index != 0) return -1;
    const DSMapPair pairs[] = {{"name", 0, "default"}, {"mask", 1, nullptr}, {"index", 0, nullptr}};
    return DSMap_CreateFromPairs(3, pairs);
}

int32_t Audio_GetListenerCount() { return 1; }
