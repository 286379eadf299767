/*
 * Forwards dialogs to the platform layer, with null texts made empty, and restores input and pause
 * state afterwards. Built-ins prepare their text, open a scope, show the dialog, then end the
 * scope.
 */
#include "interaction/DialogForms.h"

#include "core/Console.h"
#include "core/DebuggerLink.h"
#include "core/DynValue.h"
#include "game/Input.h"
#include "game/SubsystemHooks.h"
#include "game/WindowProc.h"
#include "graphics/TextHash.h"
#include "interaction/PauseSignal.h"
#include "platform/dialogs/Dialogs.h"

int32_t ShowMessageBox(const char* text) {
    Dialogs_Get()->ShowMessage(Window_GetCaption(), text != nullptr ? text : "");
    return 1;
}

bool Question_ShowModal(const char* title, const char* prompt) {
    const bool yes = Dialogs_Get()->AskQuestion(title != nullptr ? title : "", prompt != nullptr ? prompt : "");
    g_pMainConsole->Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return yes;
}

bool InputQuery_ShowModal(const char* title, const char* prompt, const char* defaultText, std::string* result) {
    std::string entered;
    // Cancel leaves `result` untouched, so a caller must not take its content as an answer.
    if (!Dialogs_Get()->GetString(title != nullptr ? title : "", prompt != nullptr ? prompt : "",
                                  defaultText != nullptr ? defaultText : "", &entered))
        return false;
    if (result != nullptr) *result = std::move(entered);
    return true;
}

std::string Dialog_MessageText(const DynValue* value) {
    TextBuffer buffer;
    TextBuffer_Init(&buffer, 256);
    if (value != nullptr) DynValue_AppendText(&buffer, value);
    Text_HashToNewline(buffer.start);
    // Copied out because the buffer is freed before returning.
    std::string text = buffer.start;
    TextBuffer_Free(&buffer);
    return text;
}

// Notes a pause requested before the dialog, which End must leave standing.
ModalDialogScope::ModalDialogScope(bool keepAlive) : m_PauseWasRequested(Pause_Requested()) {
    if (keepAlive && Debugger_IsConnected()) {
        Debugger_StartThread();
        m_KeepAliveStarted = true;
    }
}

ModalDialogScope::~ModalDialogScope() { End(); }

void ModalDialogScope::End() {
    // The destructor calls End again after an explicit call; the second does nothing.
    if (m_Ended) return;
    m_Ended = true;
    if (m_KeepAliveStarted) Debugger_StopThread();
    // Messages go first: handling them can request a pause or record keys, which the next two
    // steps undo.
    Hooks_Input().ProcessMessages();
    if (!m_PauseWasRequested) Pause_CancelRequest();
    IO_Clear();
}
