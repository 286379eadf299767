// Dialogs answered from a file, for tests that drive the runner or the editor without a user.
//
// Script: one answer per line, taken in order, one line per dialog shown (a message box takes
// a line too, whatever it says). Answers:
//   message   anything
//   question  "yes" / "no" (any case; also "1" / "0")
//   input     the text entered; "!cancel" cancels, "!default" accepts the default, "!!x" enters "!x"
//   open/save the file name chosen ("!cancel" or an empty line cancels); the save dialog's extension rule applies
//             with the first filter as the chosen one
//   error     "abort" / "ignore", optionally after the form's other buttons pressed in order,
//             separated by blanks: "copy" (the text to the clipboard), "clear" (forget the text)
//   login     the user name, a tab and the password; "!cancel" cancels (modeless only)
// Modeless dialogs take their line when they open and are answered at once.
// When the answers run out, or an answer does not fit, the dialog gets the headless answer
// and the transcript says so.
//
// Transcript: one line per dialog, fields separated by tabs: kind, caption, text, detail,
// answer. Backslash, tab, line feed and carriage return inside a field are written as \\, \t,
// \n and \r. Kinds: message, question, input (detail: the default), open and save (detail: the
// filter), error (detail: "ignore" when Ignore is offered, else "abort-only"); the modeless
// dialogs add "-modeless" to their kind, and login records the user name as its detail and
// only the user name of its answer.
#include <cstdio>
#include <string>
#include <vector>

#include "core/Console.h"
#include "platform/dialogs/DialogFilters.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ErrorFormState.h"
#include "platform/dialogs/ModelessAnswers.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string EscapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c; break;
        }
    }
    return out;
}

class ScriptedDialogs final : public IDialogs {
public:
    ScriptedDialogs(const std::string& scriptPath, const std::string& transcriptPath)
        : m_TranscriptPath(transcriptPath) {
        if (!scriptPath.empty()) LoadScript(scriptPath);
    }

    const char* Name() const override { return "scripted"; }

    void ShowMessage(const std::string& caption, const std::string& text) override {
        ShowMessageAs("message", caption, text);
    }

    bool AskQuestion(const std::string& caption, const std::string& text) override {
        return Question("question", caption, text);
    }

    bool GetString(const std::string& caption, const std::string& prompt,
                   const std::string& defaultText, std::string* result) override {
        return Input("input", caption, prompt, defaultText, result);
    }

    bool OpenFile(const FileDialogRequest& request, std::string* chosen) override {
        return FileAnswer("open", request, chosen, false);
    }

    bool SaveFile(const FileDialogRequest& request, std::string* chosen) override {
        return FileAnswer("save", request, chosen, true);
    }

    ErrorFormChoice ShowErrorForm(const std::string& text, bool allowIgnore) override {
        std::string answer;
        ErrorFormChoice choice = ErrorFormChoice::Ignore;
        std::string recorded;
        if (NextAnswer(&answer)) {
            std::string pressed = PressErrorFormButtons(text, &answer);
            std::string a = Lower(answer);
            recorded = pressed;
            if (a == "abort") {
                choice = ErrorFormChoice::Abort;
                recorded += "abort";
            } else if (a == "ignore" && allowIgnore) {
                recorded += "ignore";
            } else if (a == "ignore") {
                // Ignore is not offered: the only way out is Abort.
                choice = ErrorFormChoice::Abort;
                recorded += Misfit(answer, "abort");
            } else {
                recorded += Misfit(answer, "ignore");
            }
        } else {
            recorded = Unanswered("ignore");
        }
        Record("error", "Code Error", text, allowIgnore ? "ignore" : "abort-only", recorded);
        return choice;
    }

    int32_t OpenModeless(const ModelessRequest& request) override {
        ModelessAnswer answer;
        switch (request.kind) {
            case ModelessKind::Message:
                ShowMessageAs("message-modeless", request.caption, request.text);
                answer.ok = true;
                break;
            case ModelessKind::Question:
                answer.ok = Question("question-modeless", request.caption, request.text);
                break;
            case ModelessKind::Input:
                answer.ok = Input("input-modeless", request.caption, request.text, request.defaultText,
                                  &answer.text);
                break;
            case ModelessKind::Login:
                answer.ok = Login(request, &answer);
                break;
        }
        return m_Modeless.OpenAnswered(answer);
    }

    bool TakeModelessAnswer(int32_t handle, ModelessAnswer* answer) override {
        return m_Modeless.Take(handle, answer);
    }

    void CloseModeless(int32_t handle) override { m_Modeless.Forget(handle); }

private:
    // Presses the "copy" and "clear" buttons that lead the answer, in order, and leaves the
    // closing word in `answer`; answers the pressed words as the transcript shows them.
    static std::string PressErrorFormButtons(const std::string& text, std::string* answer) {
        ErrorFormState state(text);
        std::string pressed;
        for (;;) {
            size_t blank = answer->find(' ');
            if (blank == std::string::npos) break;
            std::string word = Lower(answer->substr(0, blank));
            if (word == "copy") {
                std::string copy;
                if (state.TextToCopy(&copy)) OSClipboard_SetText(copy.c_str());
            } else if (word == "clear") {
                state.Clear();
            } else {
                break;
            }
            pressed += word + " ";
            *answer = answer->substr(blank + 1);
        }
        return pressed;
    }

    void ShowMessageAs(const char* kind, const std::string& caption, const std::string& text) {
        std::string answer;
        bool scripted = NextAnswer(&answer);
        Record(kind, caption, text, "", scripted ? "ok" : Unanswered("ok"));
    }

    bool Question(const char* kind, const std::string& caption, const std::string& text) {
        std::string answer;
        bool yes = true;
        std::string recorded;
        if (NextAnswer(&answer)) {
            std::string a = Lower(answer);
            if (a == "yes" || a == "1") {
                recorded = "yes";
            } else if (a == "no" || a == "0") {
                yes = false;
                recorded = "no";
            } else {
                recorded = Misfit(answer, "yes");
            }
        } else {
            recorded = Unanswered("yes");
        }
        Record(kind, caption, text, "", recorded);
        return yes;
    }

    bool Input(const char* kind, const std::string& caption, const std::string& prompt,
               const std::string& defaultText, std::string* result) {
        std::string answer;
        bool ok = true;
        std::string entered = defaultText;
        std::string recorded;
        if (NextAnswer(&answer)) {
            if (answer == "!cancel") {
                ok = false;
                recorded = "!cancel";
            } else if (answer == "!default") {
                recorded = defaultText;
            } else if (answer.rfind("!!", 0) == 0) {
                entered = answer.substr(1);
                recorded = entered;
            } else if (!answer.empty() && answer[0] == '!') {
                recorded = Misfit(answer, defaultText);
            } else {
                entered = answer;
                recorded = entered;
            }
        } else {
            recorded = Unanswered(defaultText);
        }
        Record(kind, caption, prompt, defaultText, recorded);
        if (ok && result != nullptr) *result = entered;
        return ok;
    }

    bool Login(const ModelessRequest& request, ModelessAnswer* out) {
        std::string answer;
        std::string recorded;
        out->ok = true;
        out->text = request.defaultText;
        out->password = request.defaultPassword;
        if (NextAnswer(&answer)) {
            if (answer == "!cancel") {
                out->ok = false;
                out->text.clear();
                out->password.clear();
                recorded = "!cancel";
            } else {
                size_t tab = answer.find('\t');
                out->text = answer.substr(0, tab);
                out->password = tab == std::string::npos ? std::string() : answer.substr(tab + 1);
                recorded = out->text;
            }
        } else {
            recorded = Unanswered(request.defaultText);
        }
        Record("login-modeless", "Login", "", request.defaultText, recorded);
        return out->ok;
    }

    void LoadScript(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            g_pMainConsole->Output("Dialog script %s cannot be read; dialogs get default answers\n",
                                   path.c_str());
            return;
        }
        std::string line;
        int c;
        bool pending = false;
        while ((c = std::fgetc(file)) != EOF) {
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                m_Answers.push_back(line);
                line.clear();
                pending = false;
            } else {
                line += static_cast<char>(c);
                pending = true;
            }
        }
        if (pending) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            m_Answers.push_back(line);
        }
        std::fclose(file);
    }

    bool NextAnswer(std::string* answer) {
        if (m_Next >= m_Answers.size()) return false;
        *answer = m_Answers[m_Next++];
        return true;
    }

    static std::string Unanswered(const std::string& fallback) { return "!unanswered " + fallback; }
    static std::string Misfit(const std::string& answer, const std::string& fallback) {
        return "!misfit " + answer + " -> " + fallback;
    }

    bool FileAnswer(const char* kind, const FileDialogRequest& request, std::string* chosen,
                    bool save) {
        std::string answer;
        bool ok = false;
        std::string name;
        std::string recorded;
        if (NextAnswer(&answer)) {
            if (answer == "!cancel" || answer.empty()) {
                recorded = "!cancel";
            } else {
                name = answer;
                if (save) {
                    std::vector<DialogFilter> filters = DialogFilter_Parse(request.filter);
                    std::string chosenExtension =
                        filters.empty() ? std::string() : DialogFilter_Extension(filters.front());
                    name = DialogFilter_AddExtension(name, chosenExtension,
                                                     DialogFilter_DefaultExtension(request.filter));
                }
                ok = true;
                recorded = name;
            }
        } else {
            recorded = Unanswered("!cancel");
        }
        Record(kind, request.title, request.defaultName, request.filter, recorded);
        if (ok && chosen != nullptr) *chosen = name;
        return ok;
    }

    void Record(const char* kind, const std::string& caption, const std::string& text,
                const std::string& detail, const std::string& answer) {
        if (m_TranscriptPath.empty()) return;
        FILE* file = std::fopen(m_TranscriptPath.c_str(), "ab");
        if (file == nullptr) {
            g_pMainConsole->Output("Dialog transcript %s cannot be written\n", m_TranscriptPath.c_str());
            return;
        }
        std::string line = std::string(kind) + "\t" + EscapeField(caption) + "\t" + EscapeField(text) +
                           "\t" + EscapeField(detail) + "\t" + EscapeField(answer) + "\n";
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }

    std::string m_TranscriptPath;
    std::vector<std::string> m_Answers;
    size_t m_Next = 0;
    ModelessAnswers m_Modeless;
};

}  // namespace KW_LOCAL
}  // namespace

std::unique_ptr<IDialogs> Dialogs_CreateScripted(const std::string& scriptPath,
                                                 const std::string& transcriptPath) {
    return std::make_unique<KW_LOCAL::ScriptedDialogs>(scriptPath, transcriptPath);
}
