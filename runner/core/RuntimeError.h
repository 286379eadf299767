// The call stack of running code, and the one entry point for run-time errors.
#pragma once

struct StackTraceEntry;
extern StackTraceEntry* g_pStackTraceHead;

// Pushed and popped inline: every built-in call from bytecode pushes one.
struct StackTraceEntry {
    StackTraceEntry* next;
    const char* name;
    int line;
    StackTraceEntry(const char* unitName, int firstLine) : next(g_pStackTraceHead), name(unitName), line(firstLine) {
        g_pStackTraceHead = this;
    }
    // Every way out of the entry's scope, an unwinding one too, sets the head back.
    ~StackTraceEntry() { Pop(); }
    StackTraceEntry(const StackTraceEntry&) = delete;
    StackTraceEntry& operator=(const StackTraceEntry&) = delete;

private:
    void Pop() { g_pStackTraceHead = next; }
};

// The name of the built-in running now; conversion and argument errors name it.
extern const char* g_CurrentFunctionName;

// The room-change code: -1 none, 0 or more a room index, -100 end, -200 restart, -400 abort.
extern int RoomChangeCode;
// Set when the game was started with a path to return to (-exit).
extern bool g_GameExitPathSet;

// Reports a run-time error; ends the process with exit code 1 unless the game runs with an
// exit path (then the game ends at the end of the step) or the debugger is evaluating.
void Runtime_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Builds the error report for a message and shows it. A non-fatal error lets the built-in
// return and the event go on (unless the user aborts); a fatal one ends the game. Every
// built-in's own error message goes through here.
void ReportRuntimeError(const char* message, bool fatal);
// Formats a message and reports it as a non-fatal error.
void Runtime_NonFatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The spine installs the full report and its error form here.
using RuntimeErrorReporter = void (*)(const char* message, bool fatal);
RuntimeErrorReporter Runtime_SetErrorReporter(RuntimeErrorReporter reporter);
// The plain report used until then: the message and the stack chain on the main console.
void Runtime_DefaultReport(const char* message, bool fatal);
