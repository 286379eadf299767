// scr_autosave: "autosave.welk" in the save area on every tenth undo snapshot.
#include <cstdio>
#include <filesystem>

#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/tests/FilesGame.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

class AutosaveTest : public FilesGame {
protected:
    std::string AutosavePath() const { return m_Save + "/autosave.welk"; }

    // One step of the controller: the autosave at its end. True when it wrote the file (which is
    // then removed, so that the next write shows).
    bool Step() {
        Autosave();
        const bool written = OnDisk(AutosavePath());
        std::remove(AutosavePath().c_str());
        return written;
    }
    // An edit's snapshot, taken as the controller's step takes it.
    void Snapshot() {
        Run(ksc_Script_undo_add_layer);
        Set(ctl::num_redo_layers, 0);
    }
};

TEST_F(AutosaveTest, EveryTenthSnapshotIsSavedOnce) {
    // The controller's create event: an empty history and its first snapshot.
    Run(ksc_Script_undo_add_layer);
    EXPECT_FALSE(Step());

    std::vector<double> writtenAt;
    auto stepsUpTo = [&](double layers) {
        while (Get(ctl::num_undo_layers) < layers) {
            Snapshot();
            if (Step()) writtenAt.push_back(Get(ctl::num_undo_layers));
            // A step without a new snapshot writes nothing.
            EXPECT_FALSE(Step()) << Get(ctl::num_undo_layers);
        }
    };
    stepsUpTo(20);
    EXPECT_EQ(writtenAt, (std::vector<double>{10, 20}));
    EXPECT_EQ(Get(ctl::last_autosave), 20);

    // Back to 19 and forward to 20 again, by redo and by a new snapshot: nothing is written.
    Run(ksc_Script_undo);
    ASSERT_EQ(Get(ctl::num_undo_layers), 19);
    EXPECT_FALSE(Step());
    Run(ksc_Script_redo);
    ASSERT_EQ(Get(ctl::num_undo_layers), 20);
    EXPECT_FALSE(Step());
    Run(ksc_Script_undo);
    Snapshot();
    ASSERT_EQ(Get(ctl::num_undo_layers), 20);
    EXPECT_FALSE(Step());

    stepsUpTo(30);
    EXPECT_EQ(writtenAt, (std::vector<double>{10, 20, 30}));
    EXPECT_FALSE(OnDisk(m_Bundle + "/autosave.welk"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AutosaveTest, TheAutosaveIsTheSkyAsSaveWritesIt) {
    for (double i = 0; i < 3; i += 1) {
        for (const CompiledNameRef* v : {&ctl::vertex_x, &ctl::vertex_y, &ctl::vertex_z, &ctl::vertex_color,
                                         &ctl::vertex_group, &ctl::vertex_layer}) {
            SetAt(*v, i, i + 1);
        }
    }
    Set(ctl::num_vertices, 3);
    SetBackground(255);
    Set(ctl::num_undo_layers, 10);
    Autosave();
    ASSERT_EQ(Save("copy.welk"), 1);
    EXPECT_EQ(ReadDisk(AutosavePath()), ReadDisk(m_Save + "/copy.welk"));
}

// A failed autosave is reported once, naming the file in the save area that could not be
// written; the mark moves on, so later steps do not try again. The autosaves of later tens
// that fail as well are not reported again.
TEST_F(AutosaveTest, AFailedAutosaveIsReportedOnce) {
    std::filesystem::create_directories(AutosavePath());
    Set(ctl::num_undo_layers, 10);
    Autosave();
    Autosave();
    const std::vector<std::string> once{"Could not save the sky to " + AutosavePath() +
                                        "#The file could not be written."};
    EXPECT_EQ(Messages(), once);
    EXPECT_EQ(Get(ctl::last_autosave), 10);
    for (double layers : {20, 30}) {
        Set(ctl::num_undo_layers, layers);
        Autosave();
        EXPECT_EQ(Get(ctl::last_autosave), layers);
    }
    EXPECT_EQ(Messages(), once);
}

}  // namespace KW_LOCAL
}  // namespace
