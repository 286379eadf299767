/*
 * Records from capture devices and hands the sound to scripts as async events. Enumerating fills
 * the device list, and starting takes an index into that list, opens the device and answers a
 * recorder slot, which is the number that stopping takes. On each tick, every recorder that has
 * gathered enough sound has it copied to a new buffer and queued with a map describing it. Both
 * lists are shared by all these functions without a lock, so the calls belong on one thread.
 */
#include "audio/AudioRecording.h"

#include <AL/al.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioLog.h"
#include "core/Console.h"
#include "core/IBuffer.h"
#include "net/AsyncRequest.h"
#include "platform/audio/AudioCapture.h"
#include "storage/Buffer.h"
#include "storage/DSFunctions.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kRate = 16000;
// At 16000 samples a second this is room for two seconds, which is how long ticks may stay away
// before the device's store is full.
constexpr int32_t kCaptureSamples = 32000;
constexpr int32_t kDataFormat = 4;  // buffer_s16
constexpr int32_t kAsyncRecording = 73;
// Captured sound is handed on once more than this many seconds have gathered.
constexpr double kDeliverySeconds = 0.1;

// Made only after its device has opened, so `device` is never 0 in a stored recorder.
struct Recorder {
    int32_t rate = kRate;
    int32_t format = AL_FORMAT_MONO16;
    std::string name;
    bool recording = false;
    uintptr_t device = 0;
};

// An entry without a value stands for a device that is no longer attached; its place keeps the
// later indices unchanged.
std::vector<std::optional<std::string>> g_Devices;
// A null entry is a free slot. Slots are emptied and not erased, so the other recorders keep their
// numbers.
std::vector<std::unique_ptr<Recorder>> g_Recorders;

// Matches by name, because a device's index can change when the list is built again while its
// recorder lives on.
int32_t FindRecorderByName(const std::string& name) {
    for (size_t i = 0; i < g_Recorders.size(); ++i)
        if (g_Recorders[i] && g_Recorders[i]->name == name) return static_cast<int32_t>(i);
    return -1;
}

void Close(size_t slot) {
    Recorder* recorder = g_Recorders[slot].get();
    if (recorder->recording) AudioCapture().Stop(recorder->device);
    AudioCapture().Close(recorder->device);
    g_Recorders[slot].reset();
}

}  // namespace KW_LOCAL
}  // namespace

int32_t Audio_EnumerateRecorders() {
    using namespace KW_LOCAL;
    // Indices from an earlier enumeration may now mean another device. Until the first enumeration
    // the list is empty and every index is refused.
    g_Devices.clear();
    for (std::string& name : AudioCapture().DeviceNames()) g_Devices.emplace_back(std::move(name));
    return static_cast<int32_t>(g_Devices.size());
}

int32_t Audio_GetRecorderCount() { return Audio_EnumerateRecorders(); }

int32_t Audio_GetRecorderInfo(int32_t device) {
    using namespace KW_LOCAL;
    if (device < 0 || static_cast<size_t>(device) >= g_Devices.size()) {
        g_pMainConsole->Output("audio_get_recorder_info: device %d not available\n", device);
        return -1;
    }
    const std::optional<std::string>& name = g_Devices[static_cast<size_t>(device)];
    if (!name) {
        g_pMainConsole->Output("audio_get_recorder_info: device %d no longer attached\n", device);
        return -1;
    }
    const int32_t map = DSMap_Create();
    DSMap_AddString(map, "name", name->c_str());
    DSMap_AddInt(map, "index", device);
    DSMap_AddInt(map, "data_format", kDataFormat);
    DSMap_AddInt(map, "sample_rate", kRate);
    DSMap_AddInt(map, "channels", 0);
    return map;
}

int32_t Audio_StartRecording(int32_t device) {
    using namespace KW_LOCAL;
    if (device < 0 || static_cast<size_t>(device) >= g_Devices.size()) {
        g_pMainConsole->Output("audio_start_recording: device %d out of range\n", device);
        return -1;
    }
    const std::optional<std::string>& name = g_Devices[static_cast<size_t>(device)];
    if (!name) {
        g_pMainConsole->Output("audio_start_recording: device %d not available\n", device);
        return -1;
    }
    int32_t slot = FindRecorderByName(*name);
    if (slot < 0) {
        size_t free = 0;
        while (free < g_Recorders.size() && g_Recorders[free]) ++free;
        // If the open below fails, the added entry stays null and the next start takes it.
        if (free == g_Recorders.size()) g_Recorders.emplace_back();
        const uintptr_t handle = AudioCapture().Open(*name, kRate, kCaptureSamples);
        Audio_CheckALError("alcCaptureOpenDevice");
        if (handle == 0) {
            g_pMainConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name->c_str());
            return -1;
        }
        auto recorder = std::make_unique<Recorder>();
        recorder->name = *name;
        recorder->device = handle;
        g_Recorders[free] = std::move(recorder);
        slot = static_cast<int32_t>(free);
    }
    Recorder* recorder = g_Recorders[static_cast<size_t>(slot)].get();
    if (recorder->recording) {
        g_pMainConsole->Output("audio_start_recording: device %d already recording\n", device);
        return -1;
    }
    AudioCapture().Start(recorder->device);
    Audio_CheckALError("alcCaptureStart");
    recorder->recording = true;
    // The slot, not the device index: device 3 recorded first answers 0.
    return slot;
}

int32_t Audio_StopRecording(int32_t slot) {
    using namespace KW_LOCAL;
    if (slot < 0 || static_cast<size_t>(slot) >= g_Recorders.size() || !g_Recorders[static_cast<size_t>(slot)] ||
        !g_Recorders[static_cast<size_t>(slot)]->recording) {
        g_pMainConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", slot);
        return -1;
    }
    // This closes the device as well and frees the slot, so a later start opens it anew. Samples
    // not yet fetched by a tick go with it.
    Close(static_cast<size_t>(slot));
    return 0;
}

void Audio_TickRecorders() {
    using namespace KW_LOCAL;
    for (size_t slot = 0; slot < g_Recorders.size(); ++slot) {
        Recorder* recorder = g_Recorders[slot].get();
        if (recorder == nullptr || !recorder->recording) continue;
        const int32_t samples = AudioCapture().Available(recorder->device);
        // 1600 samples at 16000 a second are exactly 0.1 and wait for a later tick; 1601 are
        // handed on.
        if (static_cast<double>(samples) / recorder->rate <= kDeliverySeconds) continue;
        // Two bytes for each 16-bit sample, so 1601 samples need 3202 bytes.
        const int32_t handle = Buffer_CreateByType(samples * 2, BUFFER_FAST, 1);
        IBuffer* buffer = Buffer_Get(handle);
        // Nothing has been fetched yet, so the samples stay with the device for the next tick.
        if (buffer == nullptr) continue;
        AudioCapture().Fetch(recorder->device, reinterpret_cast<int16_t*>(buffer->m_pData), samples);
        // The used size never goes past what the buffer really holds.
        buffer->m_UsedSize = std::min(samples * 2, buffer->m_Size);
        const int32_t map = DSMap_Create();
        DSMap_AddInt(map, "buffer_id", handle);
        DSMap_AddInt(map, "channel_index", static_cast<int32_t>(slot));
        DSMap_AddInt(map, "data_len", samples * 2);
        AsyncEvent_QueueWithBuffer(map, handle, kAsyncRecording);
    }
}

void Audio_FreeRecorders() {
    using namespace KW_LOCAL;
    for (size_t slot = 0; slot < g_Recorders.size(); ++slot)
        if (g_Recorders[slot]) Close(slot);
    // Only after every device is closed, as a Recorder does not close its device when destroyed.
    g_Recorders.clear();
}
