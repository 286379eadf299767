// The error form: the laid-out text of a report, the form record behind its Copy and Clear
// buttons, and showing it through the dialog layer (or handing it to a connected debugger).
#include <chrono>
#include <string>
#include <thread>

#include "core/DebuggerLink.h"
#include "game/ErrorReport.h"
#include "game/WindowProc.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {
ErrorFormRecord g_ErrorForm;

void PauseAndPump() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Window_ProcessMessages();
}
}  // namespace KW_LOCAL
}  // namespace

std::string ErrorForm_LayOut(const char* text) {
    if (text == nullptr) text = "";
    // The text is laid out whole: a long run of tabs grows it well beyond the text's own length.
    std::string out = "\r\n" + std::string(43, '_') + "\r\n";
    std::string current;
    for (const char* p = text; *p != '\0'; ++p) {
        char c = *p;
        if (c == '\r' || c == '\n') {
            out += current;
            out += "\r\n";
            current.clear();
            // CR LF, LF CR and two line feeds in a row each make one line break.
            if (p[1] == '\r' || p[1] == '\n') ++p;
        } else if (c == '\t') {
            current.append(7, ' ');
        } else {
            current += c;
        }
    }
    out += current;
    return out;
}

ErrorFormRecord* ErrorForm_Get() { return &KW_LOCAL::g_ErrorForm; }

bool ErrorForm_Copy() {
    if (!KW_LOCAL::g_ErrorForm.hasText) return false;
    return OSClipboard_SetText(KW_LOCAL::g_ErrorForm.text.c_str());
}

void ErrorForm_Clear() {
    KW_LOCAL::g_ErrorForm.text.clear();
    KW_LOCAL::g_ErrorForm.hasText = false;
}

std::string ErrorForm_ShownText() { return KW_LOCAL::g_ErrorForm.hasText ? KW_LOCAL::g_ErrorForm.text : std::string(" "); }

int ErrorDialog_Show() {
    using namespace KW_LOCAL;
    // Let the window settle (and repaint) before the modal form takes over.
    if (OSWindow_Exists()) {
        PauseAndPump();
        PauseAndPump();
    }
    IDialogs* dialogs = Dialogs_Get();
    if (dialogs == nullptr) return 0;
    ErrorFormChoice choice = dialogs->ShowErrorForm(g_ErrorForm.text, g_ErrorForm.allowIgnore);
    return choice == ErrorFormChoice::Abort ? 1 : 0;
}

bool FormatErrorText(const char* text, bool allowIgnore) {
    using namespace KW_LOCAL;
    if (g_ErrorReportHooks.applyPendingDisplayReset != nullptr) g_ErrorReportHooks.applyPendingDisplayReset();
    g_ErrorForm.text = ErrorForm_LayOut(text);
    g_ErrorForm.hasText = true;
    g_ErrorForm.allowIgnore = allowIgnore;
    if (Debugger_IsConnected()) {
        if (g_ErrorReportHooks.debuggerHold != nullptr) g_ErrorReportHooks.debuggerHold(g_ErrorForm.text.c_str());
        return false;
    }
    return ErrorDialog_Show() == 1;
}
