/*
 * Formats the audio engine's log lines and sends each to the console or, while the calling thread
 * has a capture set, to that capture's string; the OpenAL checks turn a pending error into such a
 * line.
 */
#include "audio/AudioLog.h"

#include <AL/al.h>

#include <cstdarg>
#include <cstdio>

#include "core/Console.h"

namespace {
namespace KW_LOCAL {

struct Capture {
    std::string* text = nullptr;
    std::mutex* lock = nullptr;
};
// One per thread, so a loader's capture leaves the main thread's lines alone.
thread_local Capture t_Capture;

}  // namespace KW_LOCAL
}  // namespace

void Audio_Log(const char* format, ...) {
    using namespace KW_LOCAL;
    // Longer lines are cut to 1023 characters and the terminator.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (t_Capture.text == nullptr) {
        g_pMainConsole->Output("%s", line);
        return;
    }
    std::lock_guard<std::mutex> guard(*t_Capture.lock);
    t_Capture.text->append(line);
}

AudioLogCapture::AudioLogCapture(std::string* text, std::mutex* lock) { KW_LOCAL::t_Capture = KW_LOCAL::Capture{text, lock}; }

// Resets to no capture, not to an earlier one, so captures do not nest.
AudioLogCapture::~AudioLogCapture() { KW_LOCAL::t_Capture = KW_LOCAL::Capture{}; }

void Audio_CheckALError(const char* context) {
    // alGetError also clears the error, so each is reported once.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return;
    if (context != nullptr) Audio_Log("OpenAL error: %d (%s)\n", error, context);
    else Audio_Log("OpenAL error: %d\n", error);
}

// Writes straight to the console, past any capture.
void Audio_LogALError(const char* format) {
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_pMainConsole->Output(format, error);
}

void Audio_LogIfALError(const char* text) {
    if (alGetError() != AL_NO_ERROR) g_pMainConsole->Output("%s", text);
}
