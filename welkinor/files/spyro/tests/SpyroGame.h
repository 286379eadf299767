// The test game of the Spyro sky scripts and buttons: the editing tests' game (the controller
// with its mesh and undo history) with the Spyro names bound too, inside the file tests'
// throw-away world (save area, current folder "work", bundle, and a folder "other" outside
// both). The runner's file, string, data-structure, input and dialog built-ins are used, the
// dialogs answered and recorded by the test; the drawing and model built-ins are stand-ins that
// record their calls, background_color a stand-in variable, and tool_pos_lock a code-table
// entry that records its calls. No test may leave a run-time error.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/Dialogs.h"
#include "storage/tests/files/FileAreaFixture.h"
#include "welkinor/edit/tests/EditFixture.h"
#include "welkinor/files/spyro/SpyroNames.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/tests/SpyroReference.h"
#include "welkinor/files/spyro/tests/SpyroSkyBuilder.h"

// The file world of the storage tests, used as a part of the game.
class SpyroFileWorld : public FileAreaTest {
public:
    void Open() { FileAreaTest::SetUp(); }
    void Close() { FileAreaTest::TearDown(); }
    void TestBody() override {}
    using FileAreaTest::Errors;
    using FileAreaTest::m_Other;
    using FileAreaTest::m_Save;
    using FileAreaTest::m_Work;
    using FileAreaTest::ReadDisk;
};

// Dialogs that record what they were asked and answer the open dialog with a set name.
class SpyroTestDialogs : public IDialogs {
public:
    const char* Name() const override { return "spyro test"; }
    void ShowMessage(const std::string& caption, const std::string& text) override { messages.push_back(text); }
    bool AskQuestion(const std::string&, const std::string&) override { return false; }
    bool GetString(const std::string&, const std::string&, const std::string&, std::string*) override { return false; }
    bool OpenFile(const FileDialogRequest& request, std::string* chosen) override {
        opened.push_back(request);
        *chosen = answer;
        return !answer.empty();
    }
    bool SaveFile(const FileDialogRequest&, std::string*) override { return false; }
    ErrorFormChoice ShowErrorForm(const std::string&, bool) override { return ErrorFormChoice::Abort; }
    int32_t OpenModeless(const ModelessRequest&) override { return 0; }
    bool TakeModelessAnswer(int32_t, ModelessAnswer*) override { return false; }
    void CloseModeless(int32_t) override {}

    std::string answer;  // the open dialog's choice; empty: cancelled
    std::vector<FileDialogRequest> opened;
    std::vector<std::string> messages;
};

class SpyroTest : public EditTest {
public:
    // The calls of the stand-in built-ins since set-up, one text each: the name and the numeric
    // arguments, "draw_rectangle 0 140 150 160 0".
    static std::vector<std::string>& Drawn();
    // The calls of tool_pos_lock in the code table: "<instance id> <h> <v>".
    static std::vector<std::string>& AnchorCalls();

protected:
    void SetUp() override;
    void TearDown() override;
    CompiledLinkProvider GameLink() const override;
    const std::vector<CompiledNameRef*>& GameVariableRefs() const override;

    // Writes a file into the save area; answers the name the scripts find it by.
    std::string PutFile(const std::string& name, const SpyroFileBytes& bytes);
    // Writes a file into the folder outside the areas; answers its full path.
    std::string PutOutside(const std::string& name, const SpyroFileBytes& bytes);
    // A script of the controller called with one text argument; its numeric result.
    double RunText(CompiledScriptFunction script, const std::string& text);

    // The mesh and background are those the transcribed import made.
    void ExpectMeshOf(const SpyroReferenceMesh& expected);

    double Background();
    void SetBackground(double colour);
    std::string Text(const CompiledNameRef& variable);
    void SetText(const CompiledNameRef& variable, const std::string& text);

    // A press of the left button at the pointer (x, y), seen by this step's input.
    void PressLeft(double x, double y);
    void ReleaseAll();

    SpyroFileWorld m_Files;
    SpyroTestDialogs* m_Dialogs = nullptr;
};
