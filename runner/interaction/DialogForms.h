// The runner's blocking dialogs on the dialog layer: the message box, the yes/no question and
// the text entry, and what every built-in that blocks in one does before and after it.
#pragma once
#include <cstdint>
#include <string>

struct DynValue;

// Shows the text in a message box titled with the window caption; answers the button (1, OK).
int32_t ShowMessageBox(const char* text);
// Yes/No; true for Yes. Logs "Finished dialog - IDOK" or "Finished dialog - IDCANCEL".
bool Question_ShowModal(const char* title, const char* prompt);
// Text entry; true and the entered text, whole, in `result` after OK; false after Cancel.
bool InputQuery_ShowModal(const char* title, const char* prompt, const char* defaultText, std::string* result);

// The text a dialog shows for a value: its text form with "#" turned into line breaks.
std::string Dialog_MessageText(const DynValue* value);

// Brackets a blocking dialog a built-in opens. With `keepAlive`, a connected debugger's link
// keeps being serviced while the dialog blocks. End takes the window messages that arrived
// meanwhile (the focus moving to the dialog and back is no pause of the game), then clears
// every keyboard and mouse state, so the key or click that closed the dialog never reaches the
// game.
class ModalDialogScope {
public:
    explicit ModalDialogScope(bool keepAlive);
    ~ModalDialogScope();
    ModalDialogScope(const ModalDialogScope&) = delete;
    ModalDialogScope& operator=(const ModalDialogScope&) = delete;
    void End();

private:
    bool m_KeepAliveStarted = false;
    bool m_PauseWasRequested = false;
    bool m_Ended = false;
};
