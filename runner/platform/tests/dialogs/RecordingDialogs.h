// Dialogs for tests that run the game in-process: every message, question and file dialog is
// recorded in a log the test reads; the file dialogs and the questions answer from queues the
// test fills. A file dialog whose queue is empty, or whose answer is "", cancels; a question
// whose queue is empty answers No. Text input, the error form and the modeless dialogs answer as
// no user would (Cancel, Ignore, none opened).
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs/Dialogs.h"

struct DialogLog {
    std::vector<FileDialogRequest> openRequests, saveRequests;
    std::deque<std::string> openAnswers, saveAnswers;
    std::vector<std::string> questions;
    std::deque<bool> questionAnswers;
    // The texts of the message boxes (a "#" line break arrives as "\r").
    std::vector<std::string> messages;
};

class RecordingDialogs final : public IDialogs {
public:
    explicit RecordingDialogs(DialogLog* log) : m_Log(log) {}

    const char* Name() const override { return "recording"; }
    void ShowMessage(const std::string&, const std::string& text) override { m_Log->messages.push_back(text); }
    bool AskQuestion(const std::string&, const std::string& text) override {
        m_Log->questions.push_back(text);
        if (m_Log->questionAnswers.empty()) return false;
        const bool yes = m_Log->questionAnswers.front();
        m_Log->questionAnswers.pop_front();
        return yes;
    }
    bool GetString(const std::string&, const std::string&, const std::string&, std::string*) override {
        return false;
    }
    bool OpenFile(const FileDialogRequest& request, std::string* chosen) override {
        return Answer(request, &m_Log->openRequests, &m_Log->openAnswers, chosen);
    }
    bool SaveFile(const FileDialogRequest& request, std::string* chosen) override {
        return Answer(request, &m_Log->saveRequests, &m_Log->saveAnswers, chosen);
    }
    ErrorFormChoice ShowErrorForm(const std::string&, bool) override { return ErrorFormChoice::Ignore; }
    int32_t OpenModeless(const ModelessRequest&) override { return 0; }
    bool TakeModelessAnswer(int32_t, ModelessAnswer*) override { return false; }
    void CloseModeless(int32_t) override {}

private:
    static bool Answer(const FileDialogRequest& request, std::vector<FileDialogRequest>* requests,
                       std::deque<std::string>* answers, std::string* chosen) {
        requests->push_back(request);
        if (answers->empty()) return false;
        *chosen = answers->front();
        answers->pop_front();
        return !chosen->empty();
    }

    DialogLog* m_Log;
};
