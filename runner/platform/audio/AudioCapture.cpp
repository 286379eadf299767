/*
 * Gives recording code one replaceable source of 16-bit mono samples. AudioCapture() hands out the
 * current source and makes the OpenAL one when none is set. Both sources pass devices around as
 * integer handles that are really pointers, with 0 for a failed open. A handle comes from Open, is
 * used by the other calls and is invalid after Close. The fed source queues samples per device:
 * Feed appends them and Fetch takes them from the front.
 */
#include "platform/audio/AudioCapture.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstring>

namespace {
namespace KW_LOCAL {

class OpenALCapture : public IAudioCapture {
public:
    std::vector<std::string> DeviceNames() override {
        std::vector<std::string> names;
        // OpenAL returns the names back to back, each ended by a NUL, with an empty name closing
        // the list: "A\0B\0\0" gives A and B. The step of strlen + 1 skips the name and its NUL.
        const ALCchar* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
        while (list != nullptr && *list != '\0') {
            names.emplace_back(list);
            list += std::strlen(list) + 1;
        }
        return names;
    }
    uintptr_t Open(const std::string& name, int32_t rate, int32_t bufferSamples) override {
        ALCdevice* device = alcCaptureOpenDevice(name.c_str(), static_cast<ALCuint>(rate), AL_FORMAT_MONO16, bufferSamples);
        // A failed open yields a null pointer, which becomes the handle 0.
        return reinterpret_cast<uintptr_t>(device);
    }
    void Start(uintptr_t device) override { alcCaptureStart(Device(device)); }
    void Stop(uintptr_t device) override { alcCaptureStop(Device(device)); }
    void Close(uintptr_t device) override { alcCaptureCloseDevice(Device(device)); }
    int32_t Available(uintptr_t device) override {
        ALCint samples = 0;
        alcGetIntegerv(Device(device), ALC_CAPTURE_SAMPLES, 1, &samples);
        return samples;
    }
    void Fetch(uintptr_t device, int16_t* out, int32_t count) override { alcCaptureSamples(Device(device), out, count); }

private:
    static ALCdevice* Device(uintptr_t device) { return reinterpret_cast<ALCdevice*>(device); }
};

std::unique_ptr<IAudioCapture> g_Capture;

}  // namespace KW_LOCAL
}  // namespace

IAudioCapture& AudioCapture() {
    using namespace KW_LOCAL;
    if (!g_Capture) g_Capture = std::make_unique<OpenALCapture>();
    return *g_Capture;
}

// Destroys the previous source, so references obtained earlier from AudioCapture() must not be
// used afterwards.
void AudioCapture_Set(std::unique_ptr<IAudioCapture> capture) { KW_LOCAL::g_Capture = std::move(capture); }

uintptr_t FedAudioCapture::Open(const std::string& name, int32_t, int32_t) {
    if (std::find(refused.begin(), refused.end(), name) != refused.end()) return 0;
    auto device = std::make_unique<Device>();
    device->name = name;
    // Devices are held by pointer so that their addresses, which serve as handles, survive growth
    // of the vector.
    devices_.push_back(std::move(device));
    return reinterpret_cast<uintptr_t>(devices_.back().get());
}

void FedAudioCapture::Start(uintptr_t device) { reinterpret_cast<Device*>(device)->started = true; }
void FedAudioCapture::Stop(uintptr_t device) { reinterpret_cast<Device*>(device)->started = false; }

void FedAudioCapture::Close(uintptr_t device) {
    // Drops the device along with its unfetched samples; an unknown handle removes nothing.
    devices_.erase(std::remove_if(devices_.begin(), devices_.end(),
                                  [device](const std::unique_ptr<Device>& d) { return reinterpret_cast<uintptr_t>(d.get()) == device; }),
                   devices_.end());
}

int32_t FedAudioCapture::Available(uintptr_t device) {
    return static_cast<int32_t>(reinterpret_cast<Device*>(device)->samples.size());
}

void FedAudioCapture::Fetch(uintptr_t device, int16_t* out, int32_t count) {
    std::vector<int16_t>& samples = reinterpret_cast<Device*>(device)->samples;
    // Asking for 10 samples when 4 are queued copies 4 and leaves the rest of `out` untouched.
    count = std::min<int32_t>(count, static_cast<int32_t>(samples.size()));
    std::copy_n(samples.begin(), count, out);
    samples.erase(samples.begin(), samples.begin() + count);
}

void FedAudioCapture::Feed(int32_t count, int16_t value) {
    // Devices that are open but not started receive nothing; stopping one keeps what it has
    // already queued.
    for (std::unique_ptr<Device>& device : devices_)
        if (device->started) device->samples.insert(device->samples.end(), static_cast<size_t>(count), value);
}
