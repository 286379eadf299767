// Building the run-time error report and deciding what an error does to the run.
#include "game/ErrorReport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/ObjectDef.h"
#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "game/Input.h"
#include "game/WindowProc.h"

ErrorReportHooks g_ErrorReportHooks;
bool g_ErrorAborted = false;
bool g_ShowErrors = true;
bool g_ErrorOccurred = false;
bool g_ErrorQuiet = false;
DynValue g_LastError = DynValue_Undefined();

namespace {
namespace KW_LOCAL {
constexpr size_t REPORT_BUFFER_SIZE = 32768;
char g_ReportBuffer[REPORT_BUFFER_SIZE];
size_t g_ReportLength = 0;

// Must be set before a shader report is built; the name is copied, so the caller's text need not
// outlive the call.
std::string g_ShaderName;
bool g_ShaderIsFragment = false;

// Appends formatted text to the report buffer; what does not fit in its 32,767 characters is cut.
void ReportAppend(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportAppend(const char* format, ...) {
    if (g_ReportLength >= REPORT_BUFFER_SIZE - 1) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(g_ReportBuffer + g_ReportLength, REPORT_BUFFER_SIZE - g_ReportLength, format, args);
    va_end(args);
    // A failed format may leave partial text, so the terminator goes back to the old end and the
    // length stays.
    if (n < 0) {
        g_ReportBuffer[g_ReportLength] = '\0';
        return;
    }
    // vsnprintf returns the length the whole text needed, not what was stored, so the sum can pass
    // the end. With 32,760 characters held, a 20-character text stores 7 and gives 32,780, which
    // is cut back to 32,767.
    g_ReportLength += static_cast<size_t>(n);
    if (g_ReportLength > REPORT_BUFFER_SIZE - 1) g_ReportLength = REPORT_BUFFER_SIZE - 1;
}

// The text goes in as an argument, so a percent sign in it is not read as a format.
void ReportAppendText(const std::string& text) { ReportAppend("%s", text.c_str()); }

// The number formed by the trailing digits of a compiled event's name ("..._Create_0").
int32_t TrailingNumber(const char* name) {
    // Scans back over the digits, then reads them forwards: "Step_12" gives 12, and a name without
    // digits at its end gives 0.
    size_t end = std::strlen(name);
    size_t start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    int64_t value = 0;
    for (size_t i = start; i < end; ++i) {
        value = value * 10 + (name[i] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the run of
        // digits is.
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

const char* ObjectNameFor(const ErrorEventContext& context) {
    if (context.objectName != nullptr) return context.objectName;
    CObjectDef* object = ObjectMap_Find(context.objectIndex);
    if (object == nullptr || object->m_pName == nullptr) return "<undefined>";
    return object->m_pName;
}

std::string Rule(char c) { return std::string(92, c) + "\n"; }

void InstalledReporter(const char* message, bool fatal) { ErrorReport_Report(message, fatal); }
}  // namespace KW_LOCAL
}  // namespace

void ErrorReport_SetShaderContext(const char* shaderName, bool fragment) {
    KW_LOCAL::g_ShaderName = shaderName != nullptr ? shaderName : "";
    KW_LOCAL::g_ShaderIsFragment = fragment;
}

// Assembles the report in the one static buffer, so calls must not overlap; the returned string is
// a copy that later reports leave alone.
std::string ErrorReport_BuildText(const char* message, bool fatal) {
    using namespace KW_LOCAL;
    if (message == nullptr) message = "";
    g_ReportLength = 0;
    g_ReportBuffer[0] = '\0';
    const char* prefix = fatal ? "FATAL " : "";

    ErrorEventContext context;
    if (g_ErrorReportHooks.getEventContext != nullptr) g_ErrorReportHooks.getEventContext(&context);

    int32_t actionNumber = context.actionCounter + 1;
    ErrorInterpreterFrame frame;
    bool haveFrame = g_ErrorReportHooks.getInterpreterFrame != nullptr &&
                     g_ErrorReportHooks.getInterpreterFrame(&frame);
    const char* frameName = frame.codeName != nullptr ? frame.codeName : "";
    // A debug frame whose name starts with these 10 characters replaces the counted action by its
    // trailing number: "ksc_Object_Create_0" reports action 0, where a counter of 0 would report
    // 1.
    if (haveFrame && frame.hasDebugInfo && std::strncmp(frameName, "ksc_Object", 10) == 0) {
        actionNumber = TrailingNumber(frameName);
    }

    // Collected apart from the buffer and appended last, so when a message is too long the call
    // chain is the first part lost.
    std::string stack = std::string(92, '-') + "\n";
    char line[1200];
    for (StackTraceEntry* e = g_pStackTraceHead; e != nullptr; e = e->next) {
        const char* name = e->name != nullptr ? e->name : "";
        // An entry with a negative line is printed without one. The 1000-character limit on the
        // name keeps both forms within the 1200 bytes.
        if (e->line < 0) {
            std::snprintf(line, sizeof(line), "called from - %.1000s\n", name);
        } else {
            std::snprintf(line, sizeof(line), "called from - %.1000s (line %d)\n", name, e->line);
        }
        stack += line;
    }

    ReportAppendText(Rule('#'));
    // A shader report says FATAL whatever the argument was, and names the shader instead of an
    // event and object.
    if (context.eventType == ERROR_EVENT_SHADER) {
        ReportAppend("%s%s\n\n\n%s\n",
                     g_ShaderIsFragment ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                        : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                     g_ShaderName.c_str(), message);
    } else if (context.eventType == ERROR_EVENT_TIMELINE) {
        ReportAppend("%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", prefix,
                     actionNumber, context.eventNumber,
                     context.timeLineName != nullptr ? context.timeLineName : "<undefined>", message);
    } else {
        ReportAppend("%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix, actionNumber,
                     EventName(context.eventType, context.eventNumber), ObjectNameFor(context), message);
    }
    ReportAppend("\n");
    if (haveFrame) {
        if (frame.hasDebugInfo) {
            ReportAppend(" at %s (line %d) - %s\n", frameName, frame.line,
                         frame.sourceLine != nullptr ? frame.sourceLine : "");
        } else {
            ReportAppend("at %s\n", frameName);
        }
    }
    ReportAppendText(Rule('#'));
    ReportAppendText(stack);
    return std::string(g_ReportBuffer, g_ReportLength);
}

void ErrorReport_Report(const char* message, bool fatal) {
    std::string report = ErrorReport_BuildText(message, fatal);
    if (!g_ErrorAborted) ShowError(report.c_str(), fatal);
}

void ShowError(const char* text, bool fatal) {
    if (g_ErrorAborted) return;
    if (text == nullptr) text = "";
    // Raised before the form is chosen, so with this option on an ordinary error is shown without
    // Ignore.
    if (g_ErrorReportHooks.everyErrorAborts != nullptr && g_ErrorReportHooks.everyErrorAborts()) fatal = true;

    // On a headless run, or with the form switched off, nobody can choose Abort, so only a fatal
    // error ends the game.
    bool abort = fatal;
    if (!g_RunHeadless) {
        if (g_ErrorReportHooks.applyPendingDisplayReset != nullptr) g_ErrorReportHooks.applyPendingDisplayReset();
        if (g_ShowErrors) {
            if (fatal) {
                // The answer is dropped because FormatErrorText returns false when a debugger is
                // connected, and a fatal error must abort even then.
                FormatErrorText(text, false);
                abort = true;
            } else {
                abort = FormatErrorText(text, true);
            }
        }
    }

    IO_Clear();
    DynValue_SetString(&g_LastError, text);
    // Quiet mode drops only this line; the last error and the occurred flag are set all the same.
    if (!g_ErrorQuiet) g_pOutputConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorOccurred = true;

    if (abort) {
        // From here on ShowError returns at once. The room change code is no longer -1, so
        // PerformEventAll in Events.cpp does nothing and PerformInstanceEvent and
        // PerformEventObject let through only what their filter allows.
        g_ErrorAborted = true;
        RoomChangeCode = -400;
        Window_PostQuit();
    }
}

void ErrorReport_Install() {
    ErrorFormRecord* record = ErrorForm_Get();
    record->text.clear();
    record->hasText = false;
    record->allowIgnore = false;
    Runtime_SetErrorReporter(KW_LOCAL::InstalledReporter);
}
