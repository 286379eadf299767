// The runner's dialogs: message box, yes/no question, text entry, open and save file, and the
// run-time error form. One interface, three implementations: GTK 3 (the real one), a scripted
// answerer for tests and a headless one for runs without a display or a user.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

// What a file dialog is asked for. `filter` is in the runner's form: alternating descriptions
// and patterns separated by '|', "Text files|*.txt|All|*.*"; a pattern may list several
// patterns separated by ';'. Empty fields mean "none".
struct FileDialogRequest {
    std::string filter;
    std::string defaultName;
    std::string folder;
    std::string title;
};

enum class ErrorFormChoice : int32_t { Ignore = 0, Abort = 1 };

// A dialog that stays open beside the game while it runs on (the asynchronous dialogs).
enum class ModelessKind : uint8_t { Message, Question, Input, Login };

struct ModelessRequest {
    ModelessKind kind = ModelessKind::Message;
    std::string caption;
    std::string text;           // message, question or prompt
    std::string defaultText;    // input: the default; login: the user name
    std::string defaultPassword;  // login only
};

struct ModelessAnswer {
    bool ok = false;       // OK or Yes; false for Cancel or No
    std::string text;      // input: the entered text; login: the user name
    std::string password;  // login only
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // "gtk", "scripted" or "headless".
    virtual const char* Name() const = 0;
    // A message with one OK button.
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
    // Yes/No; true for Yes. Nothing but the two buttons closes it.
    virtual bool AskQuestion(const std::string& caption, const std::string& text) = 0;
    // Text entry with a default; true and the entered text in `result` after OK, false after
    // Cancel (result untouched).
    virtual bool GetString(const std::string& caption, const std::string& prompt,
                           const std::string& defaultText, std::string* result) = 0;
    // True and the chosen name (UTF-8, full path) after OK; false after Cancel or failure.
    virtual bool OpenFile(const FileDialogRequest& request, std::string* chosen) = 0;
    // As OpenFile; a typed name without an extension gets the chosen filter's extension, and
    // choosing an existing file asks before overwriting it.
    virtual bool SaveFile(const FileDialogRequest& request, std::string* chosen) = 0;
    // The error form: the text read-only, Abort, Ignore (only when allowed), Copy (the text to
    // the clipboard) and Clear (forget the text). Only Abort and Ignore close it.
    virtual ErrorFormChoice ShowErrorForm(const std::string& text, bool allowIgnore) = 0;

    // Opens a modeless dialog and returns at once with its handle (above 0), or 0 when it
    // could not be opened. A question closes only through Yes or No, a message only through OK.
    virtual int32_t OpenModeless(const ModelessRequest& request) = 0;
    // True once the dialog has been answered: the answer is handed over and the handle is
    // forgotten. False while it is open, and for handles that are unknown.
    virtual bool TakeModelessAnswer(int32_t handle, ModelessAnswer* answer) = 0;
    // Closes the dialog unanswered (when it is still open) and forgets the handle and any answer
    // not taken yet. Unknown handles are ignored.
    virtual void CloseModeless(int32_t handle) = 0;
    // Lets open modeless dialogs react; the main loop calls it once per frame.
    virtual void PumpModeless() {}
};

// Variables that select and drive the scripted answerer.
constexpr const char* kDialogScriptVariable = "KW_DIALOG_SCRIPT";
constexpr const char* kDialogTranscriptVariable = "KW_DIALOG_TRANSCRIPT";

// The dialogs of this run, chosen on first use: the scripted answerer when KW_DIALOG_SCRIPT is
// set, else the headless one under -headless, else GTK when a display opens, else headless.
IDialogs* Dialogs_Get();
// Replaces the choice (tests); null returns to choosing on the next Dialogs_Get.
void Dialogs_Set(std::unique_ptr<IDialogs> dialogs);

std::unique_ptr<IDialogs> Dialogs_CreateHeadless();
// Answers from the file `scriptPath` (may be empty: every dialog then gets the headless
// answer) and appends every dialog to `transcriptPath` (empty: no transcript).
std::unique_ptr<IDialogs> Dialogs_CreateScripted(const std::string& scriptPath,
                                                 const std::string& transcriptPath);
// Null when GTK cannot open a display.
std::unique_ptr<IDialogs> Dialogs_CreateGtk();

// The open-file dialog shown when no game data file is found ("All Files (*.*)"). Answers the
// chosen name as UTF-8, unchanged, in a buffer that stays valid until the next call; null when
// the user cancelled or no dialog could be shown.
const char* Dialog_ChooseGameFile();
