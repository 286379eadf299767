// The project-file buttons clicked in the toolbar's room: what Save and Load ask, where the
// chosen file goes and comes from, the project's name, folder and caption, the undo snapshot a
// new or loaded sky takes, and that a refused or failed file changes only what it should. The
// files live in a throw-away folder: the save area under its "data", the game's folder
// "bundle" (the working folder) and the user's folders "skies" and "other".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/tests/support/TempFolder.h"
#include "game/WindowProc.h"
#include "platform/tests/dialogs/RecordingDialogs.h"
#include "storage/LoadSave.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/files/FileScripts.h"
#include "welkinor/mesh/tests/SkyMeshState.h"
#include "welkinor/ui/tests/ToolbarGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

constexpr int32_t kNew = 100052, kLoad = 100018, kSave = 100017, kAutosave = 100054, kUndo = 100019, kRedo = 100020;
constexpr const char* kQuestion = "Are you sure you want to load the last autosave?";

class ProjectFileButtons : public OpenToolbar {
protected:
    void SetUp() override {
        OpenToolbar::SetUp();
        if (HasFatalFailure()) return;
        m_Skies = m_Root.Path("skies/");
        m_Other = m_Root.Path("other/");
        for (const std::string& d : {m_Root.Path("data"), m_Root.Path("bundle"), m_Skies, m_Other})
            std::filesystem::create_directories(d);
        setenv("XDG_DATA_HOME", m_Root.Path("data").c_str(), 1);
        LoadSave_SetGameName("Welkinor");
        LoadSave_SetRoaming(false);
        LoadSave_SetBundleFolder(m_Root.Path("bundle").c_str());
        LoadSave_SetWorkingDirectory(m_Root.Path("bundle/").c_str());
        LoadSave_ResetAreas();
        LoadSave_ClearWhitelists();
        Dialogs_Set(std::make_unique<RecordingDialogs>(&m_Dialogs));
        Window_SetCaption("untitled.welk");
        c_ = Controller();
        m_Start = Sky();
        // The editor has drawn before the user can click: the palette's first draw has made the
        // left brush's cell the picker's black.
        Frame(At(0, 0));
    }
    void TearDown() override {
        Dialogs_Set(Dialogs_CreateHeadless());
        LoadSave_ClearWhitelists();
        LoadSave_SetWorkingDirectory(nullptr);
        unsetenv("XDG_DATA_HOME");
        LoadSave_ResetAreas();
        OpenToolbar::TearDown();
    }

    // The project as Load leaves it: its name, folder and caption.
    void OpenProject(const char* modelname, const std::string& directory) {
        SetText(c_, "modelname", modelname);
        SetText(c_, "directory", directory.c_str());
        Window_SetCaption(modelname);
    }
    // A press and a release on the button (every button is 32 x 32 at its room place).
    void Click(int32_t id) {
        CInstance* b = Instance(id);
        ASSERT_NE(b, nullptr) << id;
        const int32_t x = static_cast<int32_t>(Builtin(b, "x")) + 16, y = static_cast<int32_t>(Builtin(b, "y")) + 16;
        Frame(Press(x, y));
        Frame(At(x, y));
    }
    // The button clicked with the dialogs answering so ("" cancels).
    void ClickSave(const std::string& answer) {
        m_Dialogs.saveAnswers = {answer};
        Click(kSave);
    }
    void ClickLoad(const std::string& answer) {
        m_Dialogs.openAnswers = {answer};
        Click(kLoad);
    }
    void ClickAutosave(bool yes) {
        m_Dialogs.questionAnswers = {yes};
        Click(kAutosave);
    }

    // The sky as the undo snapshots and project files keep it (without the screen tables).
    SkyMeshState Sky() {
        SkyMeshState s = SkyMesh_Read(c_);
        s.x2d.clear();
        s.y2d.clear();
        s.d2d.clear();
        return s;
    }
    // An edit as the controller ends one: ten vertices painted, then the snapshot.
    void Paint(double colour) {
        for (int32_t v = 0; v < 10; ++v) SetElement(c_, "vertex_color", v, colour);
        Run(ksc_Script_undo_add_layer);
        SetVar(c_, "num_redo_layers", 0);
    }
    void Run(CompiledScriptFunction script, const std::string& name = "") {
        CompiledLocal argument, result;
        DynValue_SetString(&argument, name.c_str());
        DynValue* argv[] = {&argument};
        const int code = CatchExit([&] { script(c_, c_, &result, name.empty() ? 0 : 1, argv); });
        EXPECT_EQ(code, -12345) << ::testing::PrintToString(TakeErrors());
    }
    // save_sky(name), as if the user had picked the name in a dialog or not (as the autosave
    // names its file).
    void SaveAs(const std::string& name, bool picked = true) {
        if (picked) LoadSave_MarkPickedForSave(name.c_str());
        Run(ksc_Script_save_sky, name);
        EXPECT_TRUE(m_Dialogs.messages.empty()) << ::testing::PrintToString(m_Dialogs.messages);
    }
    // The sky with ten vertices painted saved to a file, then put back as it was at start.
    void SaveSkyAs(const std::string& name, double colour, bool picked = true) {
        for (int32_t v = 0; v < 10; ++v) SetElement(c_, "vertex_color", v, colour);
        SaveAs(name, picked);
        SkyMesh_Write(c_, m_Start);
    }

    // What a test checks is left alone by a click.
    struct Project {
        std::string modelname, directory, caption;
        double askIfSave, undoWorthy, undoLayers, redoLayers;
        bool operator==(const Project&) const = default;
        friend void PrintTo(const Project& p, std::ostream* os) {
            *os << "modelname \"" << p.modelname << "\" directory \"" << p.directory << "\" caption \"" << p.caption
                << "\" ask_if_save " << p.askIfSave << " undo_worthy " << p.undoWorthy << " undo/redo layers "
                << p.undoLayers << "/" << p.redoLayers;
        }
    };
    Project State() {
        return {Text(c_, "modelname"),          Text(c_, "directory"),       Window_GetCaption(),
                Var(c_, "ask_if_save"),         Var(c_, "undo_worthy"),      Var(c_, "num_undo_layers"),
                Var(c_, "num_redo_layers")};
    }

    static std::string ReadDisk(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    CInstance* c_ = nullptr;
    DialogLog m_Dialogs;
    kwtest::TempFolder m_Root{"kwproject"};
    std::string m_Skies, m_Other;
    SkyMeshState m_Start;
};

TEST_F(ProjectFileButtons, SaveProposesTheProjectNameAndTheChosenFileBecomesTheProject) {
    SetVar(c_, "ask_if_save", 1);
    ClickSave(m_Skies + "dusk.welk");
    ASSERT_EQ(m_Dialogs.saveRequests.size(), 1u);
    const FileDialogRequest& asked = m_Dialogs.saveRequests[0];
    EXPECT_EQ(asked.filter, "sky editor file(.welk)|*.welk");
    EXPECT_EQ(asked.defaultName, "untitled");
    EXPECT_EQ(asked.folder, "");  // get_save_filename names no folder
    EXPECT_EQ(asked.title, "");
    EXPECT_EQ(State(), (Project{"dusk.welk", m_Skies, "dusk.welk", 0, 0, 1, 0}));
    // Written where it was picked, as save_sky writes the sky; nothing else changed.
    const std::string saved = ReadDisk(m_Skies + "dusk.welk");
    SaveAs(m_Other + "same.welk");
    EXPECT_EQ(saved, ReadDisk(m_Other + "same.welk"));
    EXPECT_EQ(Sky(), m_Start);
    EXPECT_TRUE(m_Dialogs.messages.empty());

    // The next Save proposes the project's name, the extension taken off; a name without one
    // is proposed as it is.
    const std::pair<const char*, const char*> proposals[] = {
        {"dusk.welk", "dusk"}, {"sky.v2.welk", "sky.v2"}, {"noextension", "noextension"}};
    for (const auto& [modelname, proposal] : proposals) {
        SetText(c_, "modelname", modelname);
        ClickSave("");
        EXPECT_EQ(m_Dialogs.saveRequests.back().defaultName, proposal) << modelname;
        EXPECT_EQ(m_Dialogs.saveRequests.back().folder, "") << modelname;
    }
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ProjectFileButtons, CancellingSaveOrLoadChangesNothing) {
    OpenProject("dusk.welk", m_Skies);
    SetVar(c_, "ask_if_save", 1);
    SetVar(c_, "undo_worthy", 1);
    const Project before = State();
    ClickSave("");
    EXPECT_EQ(State(), before);
    ClickLoad("");
    EXPECT_EQ(State(), before);
    ASSERT_EQ(m_Dialogs.openRequests.size(), 1u);
    const FileDialogRequest& asked = m_Dialogs.openRequests[0];
    EXPECT_EQ(asked.filter, "sky editor file|*.welk");
    EXPECT_EQ(asked.defaultName, "sky.welk");
    EXPECT_EQ(asked.folder, m_Skies);
    EXPECT_EQ(asked.title, "Load sky from file");
    EXPECT_EQ(Sky(), m_Start);
    EXPECT_TRUE(m_Dialogs.messages.empty());
    EXPECT_TRUE(TakeErrors().empty());
}

// Load replaces the sky and names the project after the file; the loaded sky is a snapshot on
// top of the history, so one undo brings back the sky from before the click.
TEST_F(ProjectFileButtons, LoadOpensTheProjectAndOneUndoBringsBackTheSkyBefore) {
    SaveSkyAs(m_Skies + "dusk.welk", 255);
    Paint(65280);
    Run(ksc_Script_undo);  // a step to redo
    ASSERT_EQ(Var(c_, "num_redo_layers"), 1);
    SetVar(c_, "undo_worthy", 1);
    const double layers = Var(c_, "num_undo_layers");
    ClickLoad(m_Skies + "dusk.welk");
    EXPECT_EQ(State(), (Project{"dusk.welk", m_Skies, "dusk.welk", 1, 0, layers + 1, 0}));
    for (int32_t v = 0; v < 10; ++v) EXPECT_EQ(Element(c_, "vertex_color", v), 255) << v;
    EXPECT_EQ(Element(c_, "vertex_color", 10), m_Start.color[10]);
    // Save now proposes the loaded project's name with no folder; Load starts in its folder.
    ClickSave("");
    EXPECT_EQ(m_Dialogs.saveRequests.back().defaultName, "dusk");
    EXPECT_EQ(m_Dialogs.saveRequests.back().folder, "");
    ClickLoad("");
    EXPECT_EQ(m_Dialogs.openRequests.back().folder, m_Skies);
    // The sky before the load comes back by one click on Undo.
    Click(kUndo);
    EXPECT_EQ(Sky(), m_Start);
    Click(kRedo);
    EXPECT_EQ(Element(c_, "vertex_color", 0), 255);
    EXPECT_TRUE(m_Dialogs.messages.empty());
    EXPECT_TRUE(TakeErrors().empty());
}

// A name that is not there does nothing at all; a file load_sky refuses (reported by it, naming
// the file) moves only the folder the next Load starts in: no new name, caption or snapshot.
TEST_F(ProjectFileButtons, AFileLoadRefusesMovesOnlyTheFolder) {
    std::ofstream(m_Other + "short.welk") << "0 0 0 3 1 2";
    OpenProject("dusk.welk", m_Skies);
    SetVar(c_, "undo_worthy", 1);
    SetVar(c_, "ask_if_save", 0);
    const Project before = State();
    const struct {
        std::string picked;
        std::string directory;
        size_t messages;
    } cases[] = {
        {m_Other + "missing.welk", m_Skies, 0},
        {m_Other + "short.welk", m_Other, 1},
    };
    for (const auto& k : cases) {
        m_Dialogs.messages.clear();
        ClickLoad(k.picked);
        Project expected = before;
        expected.directory = k.directory;
        EXPECT_EQ(State(), expected) << k.picked;
        EXPECT_EQ(Sky(), m_Start) << k.picked;
        ASSERT_EQ(m_Dialogs.messages.size(), k.messages) << k.picked;
        if (k.messages) {
            EXPECT_NE(m_Dialogs.messages[0].find(k.picked), std::string::npos) << m_Dialogs.messages[0];
        }
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// Save writes before it clears ask_if_save: a file that cannot be written is reported by its
// name and quitting still offers to save. The project takes the chosen name all the same.
TEST_F(ProjectFileButtons, AFailedSaveIsReportedAndStillAsksToSave) {
    std::filesystem::create_directories(m_Skies + "taken.welk");  // a folder where the file would go
    SetVar(c_, "ask_if_save", 1);
    ClickSave(m_Skies + "taken.welk");
    EXPECT_EQ(State(), (Project{"taken.welk", m_Skies, "taken.welk", 1, 0, 1, 0}));
    ASSERT_EQ(m_Dialogs.messages.size(), 1u);
    EXPECT_NE(m_Dialogs.messages[0].find(m_Skies + "taken.welk"), std::string::npos) << m_Dialogs.messages[0];
    EXPECT_TRUE(TakeErrors().empty());
}

// Load last autosave asks first; with a yes and the autosave in the save area it loads it as
// Load does, but keeps the project's name, folder and caption. No, or no autosave yet, does
// nothing.
TEST_F(ProjectFileButtons, LoadLastAutosaveAsksAndKeepsTheProjectName) {
    OpenProject("dusk.welk", m_Skies);
    SetVar(c_, "undo_worthy", 1);
    const Project before = State();

    ClickAutosave(true);  // none written yet
    EXPECT_EQ(m_Dialogs.questions, std::vector<std::string>{kQuestion});
    EXPECT_EQ(State(), before);

    const std::string working = m_Root.Path("bundle/");
    SaveSkyAs(working + "autosave.welk", 255, false);
    const std::string autosave = m_Root.Path("data/Welkinor/autosave.welk");  // the save area
    ASSERT_TRUE(std::filesystem::exists(autosave));
    ClickAutosave(false);
    EXPECT_EQ(m_Dialogs.questions.size(), 2u);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Sky(), m_Start);

    ClickAutosave(true);
    Project loaded = before;
    loaded.askIfSave = 1;
    loaded.undoWorthy = 0;
    loaded.undoLayers += 1;
    EXPECT_EQ(State(), loaded);
    EXPECT_EQ(Element(c_, "vertex_color", 0), 255);
    Click(kUndo);
    EXPECT_EQ(Sky(), m_Start);
    EXPECT_TRUE(m_Dialogs.messages.empty());
    EXPECT_TRUE(m_Dialogs.openRequests.empty());
    EXPECT_TRUE(TakeErrors().empty());
}

// A refused autosave is reported by load_sky, naming the file in the save area that it read,
// and changes nothing else.
TEST_F(ProjectFileButtons, ARefusedAutosaveChangesNothing) {
    std::filesystem::create_directories(m_Root.Path("data/Welkinor"));
    std::ofstream(m_Root.Path("data/Welkinor/autosave.welk")) << "0 0 0 1 0 0";
    SetVar(c_, "undo_worthy", 1);
    const Project before = State();
    ClickAutosave(true);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Sky(), m_Start);
    ASSERT_EQ(m_Dialogs.messages.size(), 1u);
    EXPECT_EQ(m_Dialogs.messages[0].rfind("Could not load the sky from " + m_Root.Path("data/Welkinor/autosave.welk"), 0),
              0u)
        << m_Dialogs.messages[0];
    EXPECT_TRUE(TakeErrors().empty());
}

// New starts model_init's sky without asking, as a snapshot on top of the history, with
// nothing selected; the project's name, folder, caption and a pending undo_worthy stay.
TEST_F(ProjectFileButtons, NewStartsAFreshSkyThatOneUndoTakesBack) {
    OpenProject("dusk.welk", m_Skies);
    Paint(255);
    const SkyMeshState edited = Sky();
    SetVar(c_, "num_selected_vertices", 2);
    SetElement(c_, "selected_vertex", 0, 3);
    SetElement(c_, "selected_vertex", 1, 365);
    SetVar(c_, "undo_worthy", 1);
    SetVar(c_, "ask_if_save", 0);
    const Project before = State();
    Click(kNew);
    Project fresh = before;
    fresh.askIfSave = 1;
    fresh.undoLayers += 1;
    EXPECT_EQ(State(), fresh);
    EXPECT_EQ(Sky(), m_Start);
    EXPECT_TRUE(m_Dialogs.questions.empty());
    Click(kUndo);
    EXPECT_EQ(Sky(), edited);
    ClickSave("");
    EXPECT_EQ(m_Dialogs.saveRequests.back().defaultName, "dusk");
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ProjectFileButtons, WithTheGateShutNoButtonActs) {
    SetVar(c_, "mouse_over_tools", 0);
    const Project before = State();
    for (int32_t id : {kNew, kLoad, kSave, kAutosave}) Click(id);
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(m_Dialogs.openRequests.empty());
    EXPECT_TRUE(m_Dialogs.saveRequests.empty());
    EXPECT_TRUE(m_Dialogs.questions.empty());
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
