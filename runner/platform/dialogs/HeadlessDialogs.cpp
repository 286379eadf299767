// Dialogs for a run without a display or a user: every dialog answers at once as a user
// accepting it would, except a file dialog, which has no sensible answer and cancels.
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ModelessAnswers.h"

namespace {
namespace KW_LOCAL {

class HeadlessDialogs final : public IDialogs {
public:
    const char* Name() const override { return "headless"; }
    void ShowMessage(const std::string&, const std::string&) override {}
    bool AskQuestion(const std::string&, const std::string&) override { return true; }
    bool GetString(const std::string&, const std::string&, const std::string& defaultText,
                   std::string* result) override {
        if (result != nullptr) *result = defaultText;
        return true;
    }
    bool OpenFile(const FileDialogRequest&, std::string*) override { return false; }
    bool SaveFile(const FileDialogRequest&, std::string*) override { return false; }
    // A form that cannot be shown lets the game go on, as a failed form always did; a fatal
    // error ends the game whatever the answer.
    ErrorFormChoice ShowErrorForm(const std::string&, bool) override { return ErrorFormChoice::Ignore; }

    int32_t OpenModeless(const ModelessRequest& request) override {
        ModelessAnswer answer;
        answer.ok = true;
        if (request.kind == ModelessKind::Input || request.kind == ModelessKind::Login) {
            answer.text = request.defaultText;
            answer.password = request.kind == ModelessKind::Login ? request.defaultPassword : "";
        }
        return m_Answers.OpenAnswered(answer);
    }
    bool TakeModelessAnswer(int32_t handle, ModelessAnswer* answer) override {
        return m_Answers.Take(handle, answer);
    }
    void CloseModeless(int32_t handle) override { m_Answers.Forget(handle); }

private:
    ModelessAnswers m_Answers;
};

}  // namespace KW_LOCAL
}  // namespace

std::unique_ptr<IDialogs> Dialogs_CreateHeadless() { return std::make_unique<KW_LOCAL::HeadlessDialogs>(); }
