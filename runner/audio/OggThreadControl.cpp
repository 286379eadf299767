/*
 * Lets a decoding thread be stopped and its log text handed over, both under a lock the caller
 * supplies.
 */
#include "audio/OggThreadControl.h"

#include <cstdio>

#include "core/Thread.h"

namespace {
namespace KW_LOCAL {
constexpr size_t kLogBytes = 2048;
}  // namespace KW_LOCAL
}

void OggThread_StopAndJoin(std::mutex& lock, bool& stopRequest, CThread& thread) {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopRequest = true;
    }
    // Joined with the lock released, since the thread needs it to see the request.
    thread.Join();
}

void OggThread_AppendLog(std::mutex& lock, std::string& log, const char* format, va_list args) {
    char line[256];
    std::vsnprintf(line, sizeof line, format, args);
    const std::string text(line);
    std::lock_guard<std::mutex> guard(lock);
    // A line that doesn't fit is dropped whole, never cut.
    if (log.size() + text.size() < KW_LOCAL::kLogBytes) log += text;
}

std::string OggThread_TakeLog(std::mutex& lock, std::string& log) {
    std::string text;
    std::lock_guard<std::mutex> guard(lock);
    text.swap(log);
    return text;
}
