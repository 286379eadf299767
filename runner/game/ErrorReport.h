// The run-time error report and the error form. Every run-time error of the runner ends here:
// the report names the action, event and object (or time-line moment, or shader) that failed,
// the message and the chain of script calls; ShowError then shows it, logs it, keeps it as the
// last error and ends the game when the error is fatal or the user chooses Abort.
#pragma once
#include <cstdint>
#include <string>

#include "core/DynValue.h"

// Event type of a report made for a shader compilation failure, and of a time-line moment.
constexpr int32_t ERROR_EVENT_SHADER = -1;
constexpr int32_t ERROR_EVENT_TIMELINE = 100000;

// What runs now, as the report needs it. The event code fills it through the hook below.
struct ErrorEventContext {
    int32_t eventType = 0;
    int32_t eventNumber = 0;
    int32_t objectIndex = -1;          // the event object, named through the object map
    const char* objectName = nullptr;  // overrides objectIndex when set
    int32_t actionCounter = 0;         // nothing advances it, so the reported action is 1
    const char* timeLineName = nullptr;  // for ERROR_EVENT_TIMELINE
};

// The bytecode interpreter's current frame, when bytecode is running.
struct ErrorInterpreterFrame {
    const char* codeName = nullptr;
    bool hasDebugInfo = false;
    int32_t line = 0;
    const char* sourceLine = nullptr;  // the text of that source line
};

// Links to the parts the report reads but does not own. Every hook may be null: the step
// installs the event context and the abort option itself; without the interpreter no bytecode
// runs, so there is no frame; a pending window size waits for the main loop's next frame (this
// device loses nothing while a form is shown), so no reset is due first; without the debugger
// link nothing is connected to hold the game.
struct ErrorReportHooks {
    // Fills the event context; without it the report reads a create event of no object.
    void (*getEventContext)(ErrorEventContext* context) = nullptr;
    // True and the frame when bytecode is running.
    bool (*getInterpreterFrame)(ErrorInterpreterFrame* frame) = nullptr;
    // The options chunk's "every error aborts" option.
    bool (*everyErrorAborts)() = nullptr;
    // Applies a display reset that is pending (before a form is shown).
    void (*applyPendingDisplayReset)() = nullptr;
    // Hands the laid-out text to the connected remote debugger and holds the game until the
    // debugger resumes it.
    void (*debuggerHold)(const char* text) = nullptr;
};
extern ErrorReportHooks g_ErrorReportHooks;

// Flags of the report (process-wide, main thread).
extern bool g_ErrorAborted;         // an error ended the game; no further error is shown
extern bool g_ShowErrors;           // the form is shown (cleared by -noerrors, set by the option reset)
extern bool g_ErrorOccurred;        // read by error_occurred
extern bool g_ErrorQuiet;           // the debugger evaluates a watch: no "ERROR!!! :: " line
extern DynValue g_LastError;        // read by error_last (a shared text)

// Makes the error-form record and routes every Runtime_Error and Runtime_NonFatalError through
// this report ("Create Error Form" start-up step).
void ErrorReport_Install();

// Builds the report for a message and shows it (unless an earlier error ended the game).
void ErrorReport_Report(const char* message, bool fatal);
// Builds the report text only (what ErrorReport_Report shows).
std::string ErrorReport_BuildText(const char* message, bool fatal);

// The shader compiler names the failing shader before it reports a compilation error.
void ErrorReport_SetShaderContext(const char* shaderName, bool fragment);

// Shows a finished text: the form, or the debugger, or nothing on a headless run; logs it,
// keeps it as the last error and ends the game when fatal or aborted.
void ShowError(const char* text, bool fatal);

// Lays the text out for the form and shows it; true when the user chose Abort.
bool FormatErrorText(const char* text, bool allowIgnore);
// The form's layout of a text: a rule of "_", CR LF line ends, tabs as 7 spaces.
std::string ErrorForm_LayOut(const char* text);

// The error-form record: the laid-out text and whether Ignore is offered. Copy puts the text on
// the clipboard (false when cleared or the clipboard refuses); Clear forgets it, after which the
// form shows a single blank.
struct ErrorFormRecord {
    std::string text;
    bool allowIgnore = false;
    bool hasText = false;
};
ErrorFormRecord* ErrorForm_Get();
bool ErrorForm_Copy();
void ErrorForm_Clear();
std::string ErrorForm_ShownText();
// Shows the form for the record: 1 for Abort, 0 for Ignore.
int ErrorDialog_Show();

// Names used by the report. EventName and KeyName answer static buffers (512 and 64 bytes)
// that the next call overwrites.
const char* EventName(int32_t type, int32_t number);
const char* KeyName(int32_t code);
const char* MouseEventName(int32_t subtype);
const char* OtherEventName(int32_t subtype);
const char* AsyncEventName(int32_t subtype);
