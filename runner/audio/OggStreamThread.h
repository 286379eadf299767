// A stream thread: serves the sources first, first + 4, first + 8 and so on, one channel each,
// taking over the main thread's commands at the start of each pass (about every 16 ms), then
// starting, seeking, refilling and stopping its channels. Lines it logs wait in its log text
// until the main thread writes them out.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "audio/OggChannel.h"
#include "core/Thread.h"

class COggStreamThread {
public:
    COggStreamThread() = default;
    ~COggStreamThread() { Stop(); }

    // Makes `count` channels for the sources first + k * step and starts the thread; false (and
    // "Error %d creating ogg thread\n" logged) when the thread could not be made.
    bool Start(int32_t first, int32_t step, int32_t count);
    // Asks the thread to end, waits for it and frees the channels.
    void Stop();

    bool Started() const { return started_; }
    bool StartFailed() const { return startFailed_; }
    int32_t FirstSource() const { return first_; }
    int32_t ChannelCount() const { return count_; }
    SOggChannel* Channel(int32_t index) { return index >= 0 && index < count_ ? &channels_[index] : nullptr; }

    // Posts a play of the sound on the channel (commands 1 or 3, plus 16 with an offset).
    void PlayChannel(int32_t index, AudioSound* sound, bool loop, float offsetSeconds);
    // Appends a line to the log text (at most 255 characters, while the 2048-byte text has room).
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the log text out on the console (preceded once by "(first): ") and clears it.
    void FlushLog();

    std::mutex lock;

private:
    static int32_t ThreadProc(CThread* thread);
    void Pass(const uint8_t* commands);

    std::unique_ptr<SOggChannel[]> channels_;
    std::unique_ptr<uint8_t[]> commandCopies_;
    int32_t count_ = 0;
    int32_t first_ = 0;
    bool started_ = false;
    bool startFailed_ = false;
    bool stopRequest_ = false;
    bool loggedPrefix_ = false;
    std::string log_;
    CThread thread_;
};
