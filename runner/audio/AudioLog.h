// Lines the audio engine logs, and its checks of OpenAL's pending error. On the main thread they
// go to the log console at once; a thread that prepares sounds beside it (an audio group's
// loader) gathers them instead, and the main thread writes them out later, so the console is only
// ever written from one thread.
#pragma once
#include <mutex>
#include <string>

void Audio_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs a pending OpenAL error: "OpenAL error: %d (%s)\n" with the context text, or
// "OpenAL error: %d\n" without one.
void Audio_CheckALError(const char* context);
// Logs a pending OpenAL error with `format`, which shows its code.
void Audio_LogALError(const char* format);
// Logs `text` when OpenAL has an error pending.
void Audio_LogIfALError(const char* text);

// While it lives, the calling thread's Audio_Log lines are appended to `text` under `lock`.
class AudioLogCapture {
public:
    AudioLogCapture(std::string* text, std::mutex* lock);
    ~AudioLogCapture();
    AudioLogCapture(const AudioLogCapture&) = delete;
    AudioLogCapture& operator=(const AudioLogCapture&) = delete;
};
