// Closing the editor: the save question, the save dialog, the folder kept in nubiform.ini and
// the project written; the question again after a save that failed.
#include "welkinor/controller/tests/EditorRun.h"

#include <sys/stat.h>

#include "game/WindowProc.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/link/CodeEntries.h"

namespace {
namespace KW_LOCAL {

const std::string kQuestion = "question\tuntitled.welk\tSKY EDITOR:\\rDo you want to save your work before quitting?\t\t";

constexpr int32_t kGameEnd = 102;  // ksc_Object_oController_Other_3

class GameEndTest : public EditorRun {
protected:
    void SetUp() override {
        EditorRun::SetUp();
        // The room's instances are gone once the game has ended: read the names as the event
        // leaves them.
        AfterControllerEvent([this](int32_t entry) {
            if (entry != kGameEnd) return;
            m_ModelName = Text(ctl::modelname);
            m_Directory = Text(ctl::directory);
        });
    }
    // save_sky stood in for: records the path it was given and answers each result in turn
    // (the last one for every later call).
    void SaveAnswers(std::vector<double> results) {
        StandInFor(app::entry::save_sky, [this, results](CInstance*, int argc, DynValue** args, DynValue* result) {
            m_Saved.push_back(argc > 0 && args[0]->Kind() == VALUE_STRING ? DynValue_GetText(args[0]) : "?");
            DynValue_SetReal(result, results[std::min(m_Saved.size(), results.size()) - 1]);
        });
    }
    std::string Ini() const { return ReadWholeFile(SaveArea() + "/nubiform.ini"); }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    std::vector<std::string> m_Saved;
    std::string m_ModelName, m_Directory;
};

TEST_F(GameEndTest, YesSavesWhereTheDialogPointsAndKeepsTheFolder) {
    SaveAnswers({1});
    ASSERT_TRUE(Start({}, "yes\n" + Path("s/new") + "\n")) << Log();
    Frame(2);
    Close();
    const std::string shown = Transcript();
    EXPECT_EQ(shown.find(kQuestion + "yes\n"), 0u) << shown;
    EXPECT_NE(shown.find("save\tSave sky to file\tuntitled.welk\tsky editor file(.welk)|*.welk\t" + Path("s/new.welk") + "\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(m_Saved, std::vector<std::string>{Path("s/new.welk")});
    EXPECT_EQ(m_ModelName, "new.welk");
    EXPECT_EQ(g_WindowState.caption, "new.welk");
    EXPECT_EQ(m_Directory, Path("s/"));
    EXPECT_EQ(Ini(), "[General]\r\ndirectory=\"" + Path("s/") + "\"\r\n");
}

TEST_F(GameEndTest, NoOrCancelWritesNothing) {
    for (const char* answers : {"no\n", "yes\n!cancel\n"}) {
        SCOPED_TRACE(answers);
        SaveAnswers({1});
        ASSERT_TRUE(Start({}, answers)) << Log();
        Frame();
        Close();
        EXPECT_EQ(Count(Transcript(), "question\t"), 1);
        EXPECT_TRUE(m_Saved.empty());
        EXPECT_EQ(Ini(), "");
        EXPECT_EQ(m_ModelName, "untitled.welk");
        TearDown();
        SetUp();
    }
}

// A save that failed asks again, so the work is not lost with the window; No then closes.
TEST_F(GameEndTest, FailedSaveAsksAgain) {
    SaveAnswers({0, 1});
    ASSERT_TRUE(Start({}, "yes\n" + Path("a") + "\nyes\n" + Path("b/sky.welk") + "\n")) << Log();
    Frame();
    Close();
    EXPECT_EQ(Count(Transcript(), "question\t"), 2) << Transcript();
    EXPECT_EQ(m_Saved, (std::vector<std::string>{Path("a.welk"), Path("b/sky.welk")}));
    EXPECT_EQ(m_ModelName, "sky.welk");
    EXPECT_EQ(Ini(), "[General]\r\ndirectory=\"" + Path("b/") + "\"\r\n");
    TearDown();
    SetUp();
    m_Saved.clear();

    SaveAnswers({0});
    ASSERT_TRUE(Start({}, "yes\n" + Path("a") + "\nno\n")) << Log();
    Frame();
    Close();
    EXPECT_EQ(Count(Transcript(), "question\t"), 2) << Transcript();
    EXPECT_EQ(m_Saved, std::vector<std::string>{Path("a.welk")});
}

// The toolbar's save clears ask_if_save; without an edit since, closing asks nothing.
TEST_F(GameEndTest, NothingToSaveAsksNothing) {
    SaveAnswers({1});
    ASSERT_TRUE(Start({}, "yes\n" + Path("x") + "\n")) << Log();
    Frame();
    SetVar(ctl::ask_if_save, 0);
    Close();
    EXPECT_EQ(Transcript(), "");
    EXPECT_TRUE(m_Saved.empty());
}

TEST_F(GameEndTest, SavedProjectIsWrittenWhereChosen) {
    ::mkdir(Path("s").c_str(), 0700);
    ASSERT_TRUE(Start({}, "yes\n" + Path("s/new.welk") + "\n")) << Log();
    Frame();
    Close();
    EXPECT_FALSE(ReadWholeFile(Path("s/new.welk")).empty());
    EXPECT_EQ(Ini(), "[General]\r\ndirectory=\"" + Path("s/") + "\"\r\n");
}

}  // namespace KW_LOCAL
}  // namespace
