#include "core/Console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "core/DebuggerLink.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"

namespace {
namespace KW_LOCAL {

TConsole g_MainConsole(true);
TConsole g_OutputConsole(false);

std::string g_OutputFile;
std::string g_DebugOutputFile;

constexpr int CONSOLE_LINE_SIZE = 4096;
constexpr int ERRSTREAM_INITIAL = 102400;
constexpr int ERRSTREAM_FORMAT_SIZE = 16384;

// Lines whose file could not be opened (every descriptor of the process taken, say), kept in
// order for the next line that can open it, the newest CONSOLE_HELD_BYTES of them at most; the
// count of older ones dropped to keep to that.
struct HeldLines {
    std::deque<std::string> lines;
    size_t bytes = 0;
    size_t dropped = 0;
};
constexpr size_t CONSOLE_HELD_BYTES = 4u * 1024u * 1024u;
std::map<std::string, HeldLines> g_HeldLines;  // by file name
std::mutex g_FileLock;  // the held lines, and the order lines reach each file in

void Hold(HeldLines& held, const char* text) {
    held.lines.emplace_back(text);
    held.bytes += held.lines.back().size();
    while (held.bytes > CONSOLE_HELD_BYTES) {
        held.bytes -= held.lines.front().size();
        held.lines.pop_front();
        ++held.dropped;
    }
}

// Each line opens the file, writes and closes it. A line whose file cannot be opened is held and
// written, with those held before it, ahead of the next line that can open it.
void AppendToFile(const std::string& name, const char* text) {
    if (name.empty()) return;
    std::lock_guard<std::mutex> lock(g_FileLock);
    FILE* f = std::fopen(name.c_str(), "a+");
    auto held = g_HeldLines.find(name);
    if (!f) {
        if (held == g_HeldLines.end()) held = g_HeldLines.emplace(name, HeldLines{}).first;
        Hold(held->second, text);
        return;
    }
    if (held != g_HeldLines.end()) {
        if (held->second.dropped > 0)
            std::fprintf(f, "(%zu earlier log lines were lost: the log file could not be opened)\n", held->second.dropped);
        for (const std::string& line : held->second.lines) std::fputs(line.c_str(), f);
        g_HeldLines.erase(held);
    }
    std::fputs(text, f);
    std::fclose(f);
}

}  // namespace KW_LOCAL
}  // namespace

tagIConsole* g_pMainConsole = &KW_LOCAL::g_MainConsole;
tagIConsole* g_pOutputConsole = &KW_LOCAL::g_OutputConsole;

void Console_SetOutputFiles(const char* outputFile, const char* debugOutputFile) {
    KW_LOCAL::g_OutputFile = outputFile ? outputFile : "";
    KW_LOCAL::g_DebugOutputFile = debugOutputFile ? debugOutputFile : "";
}

void TConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    OutputV(format, args);
    va_end(args);
}

void TConsole::OutputV(const char* format, va_list args) {
    using namespace KW_LOCAL;
    if (!format) return;
    char line[CONSOLE_LINE_SIZE];
    std::vsnprintf(line, sizeof(line), format, args);
    if (!g_RunHeadless) std::fputs(line, stdout);
    Debugger_AppendOutput(line);
    AppendToFile(m_DebugCopy ? g_DebugOutputFile : g_OutputFile, line);
    std::fflush(stdout);
}

TErrStreamConsole::TErrStreamConsole() : m_Capacity(KW_LOCAL::ERRSTREAM_INITIAL) {
    m_Text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(m_Capacity)));
    m_Text[0] = '\0';
}

TErrStreamConsole::~TErrStreamConsole() { MEM_FREE(m_Text); }

void TErrStreamConsole::Clear() { m_Text[0] = '\0'; }

void TErrStreamConsole::Output(const char* format, ...) {
    using namespace KW_LOCAL;
    if (!format) return;
    // Reports are put together on the main thread only.
    static char s_Formatted[ERRSTREAM_FORMAT_SIZE];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(s_Formatted, sizeof(s_Formatted), format, args);
    va_end(args);
    if (n < 0) return;
    if (n > ERRSTREAM_FORMAT_SIZE - 1) n = ERRSTREAM_FORMAT_SIZE - 1;
    int used = static_cast<int>(std::strlen(m_Text));
    if (n + used + 2 >= m_Capacity) {
        m_Capacity += n + 1024;
        m_Text = static_cast<char*>(MEM_REALLOC(m_Text, static_cast<size_t>(m_Capacity)));
    }
    std::memcpy(m_Text + used, s_Formatted, static_cast<size_t>(n) + 1);
}

void DeleteVirtual(tagIConsole* object) { delete object; }
