// Capture devices: recording reads sound through this interface. The real one is OpenAL's
// capture; tests put in a source whose devices and samples they choose.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IAudioCapture {
public:
    virtual ~IAudioCapture() = default;
    // The names of the capture devices now present.
    virtual std::vector<std::string> DeviceNames() = 0;
    // Opens a device for 16-bit mono capture at `rate` with room for `bufferSamples`; a handle
    // above 0, or 0 when it does not open.
    virtual uintptr_t Open(const std::string& name, int32_t rate, int32_t bufferSamples) = 0;
    virtual void Start(uintptr_t device) = 0;
    virtual void Stop(uintptr_t device) = 0;
    virtual void Close(uintptr_t device) = 0;
    // Samples captured and not fetched yet.
    virtual int32_t Available(uintptr_t device) = 0;
    // Moves `count` captured samples (at most those available) into `out`.
    virtual void Fetch(uintptr_t device, int16_t* out, int32_t count) = 0;
};

IAudioCapture& AudioCapture();
// The capture in force; null puts OpenAL's back.
void AudioCapture_Set(std::unique_ptr<IAudioCapture> capture);

// Named devices whose samples a test feeds; every open device gets what is fed.
class FedAudioCapture : public IAudioCapture {
public:
    explicit FedAudioCapture(std::vector<std::string> names) : names_(std::move(names)) {}
    std::vector<std::string> DeviceNames() override { return names_; }
    uintptr_t Open(const std::string& name, int32_t rate, int32_t bufferSamples) override;
    void Start(uintptr_t device) override;
    void Stop(uintptr_t device) override;
    void Close(uintptr_t device) override;
    int32_t Available(uintptr_t device) override;
    void Fetch(uintptr_t device, int16_t* out, int32_t count) override;
    // `count` samples of `value` arrive at every started device.
    void Feed(int32_t count, int16_t value);

    std::vector<std::string> names_;
    std::vector<std::string> refused;  // names that do not open

private:
    struct Device {
        std::string name;
        bool started = false;
        std::vector<int16_t> samples;
    };
    std::vector<std::unique_ptr<Device>> devices_;
};
