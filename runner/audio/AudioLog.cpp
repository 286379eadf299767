#include "audio/AudioLog.h"

#include <cstdarg>
#include <cstdio>

#include "core/Console.h"

namespace {

struct Capture {
    std::string* text = nullptr;
    std::mutex* lock = nullptr;
};
thread_local Capture t_Capture;

}  // namespace

void Audio_Log(const char* format, ...) {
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

AudioLogCapture::AudioLogCapture(std::string* text, std::mutex* lock) { t_Capture = Capture{text, lock}; }

AudioLogCapture::~AudioLogCapture() { t_Capture = Capture{}; }
