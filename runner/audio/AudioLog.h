// Lines the audio engine logs. On the main thread they go to the log console at once; a thread
// that prepares sounds beside it (an audio group's loader) gathers them instead, and the main
// thread writes them out later, so the console is only ever written from one thread.
#pragma once
#include <mutex>
#include <string>

void Audio_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While it lives, the calling thread's Audio_Log lines are appended to `text` under `lock`.
class AudioLogCapture {
public:
    AudioLogCapture(std::string* text, std::mutex* lock);
    ~AudioLogCapture();
    AudioLogCapture(const AudioLogCapture&) = delete;
    AudioLogCapture& operator=(const AudioLogCapture&) = delete;
};
