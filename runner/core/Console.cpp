#include "core/Console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void AppendToFile(const std::string& name, const char* text) {
    if (name.empty()) return;
    FILE* f = std::fopen(name.c_str(), "a+");
    if (!f) return;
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
