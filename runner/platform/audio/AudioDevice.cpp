/*
 * Owns the process's single OpenAL output device and its context, both kept in g_State.
 * UseLoopback only records a choice, which the next Open reads; Open then copies it into the
 * fields that describe the open device. With a loopback device, RenderFrame pulls one frame of
 * mixed samples into lastFrame, where LastFrame exposes them. Close runs the registered listeners
 * while the context is still current, then tears down the context and the device in that order.
 */
#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <alsa/asoundlib.h>

#include <cstdlib>

#include <map>
#include <mutex>

namespace {
namespace KW_LOCAL {

// The loopback fields hold the request for the next open, the open fields what the present device
// was opened with. Keeping them apart lets UseLoopback be called while a device is open without
// upsetting RenderFrame's sizes.
struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int32_t loopbackRate = 0;  // of the next open
    int32_t loopbackChannels = 2;
    int32_t openChannels = 2;
    bool loopback = false;     // the open device is a loopback one
    int32_t openRate = 0;
    std::vector<int16_t> lastFrame;
};
DeviceState g_State;

struct LoopbackCalls {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

struct CloseListeners {
    std::mutex lock;
    std::map<const void*, std::function<void()>> byOwner;
};
// Never destroyed: owners may leave while the program's statics are being destroyed.
CloseListeners& Listeners() {
    static CloseListeners* listeners = new CloseListeners;
    return *listeners;
}

LoopbackCalls GetLoopbackCalls() {
    LoopbackCalls calls;
    // Without the extension both pointers stay null, which AudioDevice_Open checks before using
    // them.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return calls;
    calls.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    calls.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return calls;
}

// ALSA's messages, which OpenAL Soft's ALSA back end would have printed, go nowhere.
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace KW_LOCAL
}  // namespace

void AudioDevice_QuietLibraries() {
    using namespace KW_LOCAL;
    // The final 0 passed to setenv below means "do not overwrite", so a level already in the
    // environment wins.
    snd_lib_error_set_handler(&DropAlsaMessage);
    // OpenAL Soft reads its log level once, when its first device call sets it up.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

bool AudioDevice_Open(std::string* error) {
    using namespace KW_LOCAL;
    // An open device is kept even if UseLoopback has changed the choice since; the change needs a
    // Close first.
    if (g_State.device != nullptr) return true;
    const bool loopback = g_State.loopbackRate > 0;
    ALCdevice* device = nullptr;
    // Pairs of key and value, ended by a 0. They fix the format the loopback device renders, so
    // they must agree with the buffer RenderFrame allocates.
    const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                         g_State.loopbackChannels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                         ALC_SHORT_SOFT, ALC_FREQUENCY, g_State.loopbackRate, 0};
    if (loopback) {
        const LoopbackCalls calls = GetLoopbackCalls();
        if (calls.open == nullptr || calls.render == nullptr) {
            if (error) *error = "the OpenAL library has no loopback device";
            return false;
        }
        device = calls.open(nullptr);
    } else {
        device = alcOpenDevice(nullptr);
    }
    if (device == nullptr) {
        if (error) *error = "no audio output device could be opened";
        return false;
    }
    ALCcontext* context = alcCreateContext(device, loopback ? loopbackAttributes : nullptr);
    if (context == nullptr || !alcMakeContextCurrent(context)) {
        // Undoes the steps in reverse, context before device. g_State hasn't been written yet, so
        // a failed open leaves it closed.
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        if (error) *error = "no audio context could be made on the output device";
        return false;
    }
    g_State.device = device;
    g_State.context = context;
    g_State.loopback = loopback;
    // This is 0 for the default device; only loopback rendering reads it.
    g_State.openRate = g_State.loopbackRate;
    g_State.openChannels = g_State.loopbackChannels;
    g_State.lastFrame.clear();
    return true;
}

void AudioDevice_Close() {
    using namespace KW_LOCAL;
    if (g_State.device == nullptr) return;
    std::map<const void*, std::function<void()>> listeners;
    {
        std::lock_guard<std::mutex> hold(Listeners().lock);
        // Calls a copy of the list after releasing the lock. A listener may then add or remove
        // listeners itself, which would deadlock on this non-recursive mutex if it were still
        // held.
        listeners = Listeners().byOwner;
    }
    for (auto& [owner, listener] : listeners) listener();
    // The context must stop being current before it can be destroyed. Listeners stay registered
    // for the next close.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(g_State.context);
    alcCloseDevice(g_State.device);
    g_State.device = nullptr;
    g_State.context = nullptr;
    g_State.loopback = false;
    g_State.lastFrame.clear();
}

void AudioDevice_AddCloseListener(const void* owner, std::function<void()> listener) {
    std::lock_guard<std::mutex> hold(KW_LOCAL::Listeners().lock);
    KW_LOCAL::Listeners().byOwner[owner] = std::move(listener);
}

void AudioDevice_RemoveCloseListener(const void* owner) {
    std::lock_guard<std::mutex> hold(KW_LOCAL::Listeners().lock);
    KW_LOCAL::Listeners().byOwner.erase(owner);
}

bool AudioDevice_IsOpen() { return KW_LOCAL::g_State.device != nullptr; }

void AudioDevice_UseLoopback(int32_t sampleRate, int32_t channels) {
    KW_LOCAL::g_State.loopbackRate = sampleRate > 0 ? sampleRate : 0;
    // Any count other than 1 becomes stereo.
    KW_LOCAL::g_State.loopbackChannels = channels == 1 ? 1 : 2;
}

bool AudioDevice_IsLoopback() { return KW_LOCAL::g_State.device != nullptr && KW_LOCAL::g_State.loopback; }

void AudioDevice_RenderFrame(int32_t framesPerSecond) {
    using namespace KW_LOCAL;
    if (!AudioDevice_IsLoopback()) return;
    const int32_t fps = framesPerSecond > 0 ? framesPerSecond : 30;
    // Samples per channel, rounded down: 44100 Hz at 30 frames per second gives 1470, so the
    // stereo buffer holds 2940 values. If the frame rate exceeds the sample rate the result is 0
    // and nothing is rendered.
    const int32_t samples = g_State.openRate / fps;
    g_State.lastFrame.assign(static_cast<size_t>(samples) * static_cast<size_t>(g_State.openChannels), 0);
    // The render call counts sample frames, not single values, so it gets `samples` without the
    // channel factor.
    if (samples > 0) GetLoopbackCalls().render(g_State.device, g_State.lastFrame.data(), samples);
}

// Refers to the live buffer, which the next rendered frame overwrites and Close empties.
const std::vector<int16_t>& AudioDevice_LastFrame() { return KW_LOCAL::g_State.lastFrame; }
