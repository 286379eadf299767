// Console objects through which every log line and error report is written.
#pragma once
#include <cstdarg>
#include <cstdint>

struct tagIConsole {
    virtual ~tagIConsole() = default;
    virtual bool Query(int a, int b) { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// A log console: standard output, the debugger and the -output / -debugoutput file.
struct TConsole : tagIConsole {
    explicit TConsole(bool debugCopy) : m_DebugCopy(debugCopy) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void OutputV(const char* format, va_list args);
    uint8_t m_DebugCopy;
};

// A console that collects text in memory (an error report being put together).
struct TErrStreamConsole : tagIConsole {
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    const char* Text() const { return m_Text; }
    void Clear();
    int32_t m_Capacity;
    char* m_Text;
};

extern tagIConsole* g_pMainConsole;    // ordinary log lines (debug copy on)
extern tagIConsole* g_pOutputConsole;  // platform services and data-structure messages

// Files named by -output and -debugoutput (null for none); the names are copied.
void Console_SetOutputFiles(const char* outputFile, const char* debugOutputFile);

void DeleteVirtual(tagIConsole* object);

#define LOG(...) g_pMainConsole->Output(__VA_ARGS__)
