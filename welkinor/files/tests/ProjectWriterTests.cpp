// save_sky: the bytes of the project file, where the file goes, and failed saves.
#include <filesystem>

#include "storage/LoadSave.h"
#include "welkinor/AppScript.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/tests/FilesGame.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

// Used to spell out long runs of equal values; a count of 0 gives an empty text.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// 40 entries of three components each, with the blank that follows every value, so it can be
// joined directly to the text before and after it.
const std::string kBlackPalette = Repeat("0 ", 120);

// Builds small skies directly in the controller's variables and compares the saved file byte for
// byte, blanks included.
class ProjectWriterTest : public FilesGame {
protected:
    void AddVertex(double x, double y, double z, double colour, double group, double layer) {
        // The old count is the new vertex's index. The count is raised only after all six columns
        // are filled.
        const double i = Get(ctl::num_vertices);
        SetAt(ctl::vertex_x, i, x);
        SetAt(ctl::vertex_y, i, y);
        SetAt(ctl::vertex_z, i, z);
        SetAt(ctl::vertex_color, i, colour);
        SetAt(ctl::vertex_group, i, group);
        SetAt(ctl::vertex_layer, i, layer);
        Set(ctl::num_vertices, i + 1);
    }
    // Saves under a name in the save area; the file's bytes ("<none>" when nothing was written).
    std::string Saved() {
        EXPECT_EQ(Save("sky.welk"), 1);
        const std::string path = m_Save + "/sky.welk";
        return OnDisk(path) ? ReadDisk(path) : "<none>";
    }
};

// Even an empty sky writes all its counts: 3 background values, 4 counts for vertices, edges,
// triangles and selection, 120 palette values and the sketch count make 128, at two bytes each.
TEST_F(ProjectWriterTest, AnEmptyBlackSkyIs128Zeros) {
    const std::string file = Saved();
    EXPECT_EQ(file, Repeat("0 ", 128));
    EXPECT_EQ(file.size(), 256u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ProjectWriterTest, ColoursAreWrittenBlueGreenRed) {
    SetBackground(10 + 20 * 256 + 30 * 65536);
    // Entry 39 is the last one, so 39 * 3 = 117 zeros come before it and only the sketch count
    // after it.
    WidgetSet(m_Palette, palette::color, 1 + 2 * 256 + 3 * 65536, 39);
    EXPECT_EQ(Saved(), "30 20 10 0 0 0 0 " + Repeat("0 ", 117) + "3 2 1 0 ");
}

TEST_F(ProjectWriterTest, NumbersKeepSixDigitsAndThreeExponentDigits) {
    // 2500000 and 1234567 have more than six digits before the point and switch to an exponent,
    // while 999999 just fits and stays plain. Standard C's %g would give 1.23e-05 with two
    // exponent digits; the file has three.
    AddVertex(0.0000123, 2500000, 0.123456789, 255 + 128 * 256 + 1 * 65536, 7, 3);
    AddVertex(-1, 1234567, 999999, 0, 0, 0);
    SetAt(ctl::selected_vertex, 0, 1);
    Set(ctl::num_selected_vertices, 1);
    EXPECT_EQ(Saved(), "0 0 0 2 1.23e-005 2.5e+006 0.123457 1 128 255 7 3 -1 1.23457e+006 999999 0 0 0 0 0 "
                       "0 0 1 1 " + kBlackPalette + "0 ");
}

TEST_F(ProjectWriterTest, EdgesAndTrianglesFollowTheVertices) {
    AddVertex(1, 2, 3, 0, 0, 0);
    AddVertex(4, 5, 6, 0, 0, 0);
    AddVertex(7, 8, 9, 0, 0, 0);
    app::Set2(m_Self, ctl::edge_v, 0, 0, 0);
    app::Set2(m_Self, ctl::edge_v, 0, 1, 2);
    Set(ctl::num_edges, 1);
    // The first three are the corners, the last three the neighbours. They are set in turn, but
    // the file must hold all the corners before the neighbours. Neighbour 4 does not exist in a
    // sky of one triangle and is still written as it is.
    const double triangle[6] = {2, 1, 0, 4, -1, 0};
    for (int k = 0; k < 3; ++k) {
        app::Set2(m_Self, ctl::triangle_v, 0, k, triangle[k]);
        app::Set2(m_Self, ctl::triangle_n, 0, k, triangle[3 + k]);
    }
    Set(ctl::num_triangles, 1);
    EXPECT_EQ(Saved(), "0 0 0 3 1 2 3 0 0 0 0 0 4 5 6 0 0 0 0 0 7 8 9 0 0 0 0 0 1 0 2 1 2 1 0 4 -1 0 0 " +
                           kBlackPalette + "0 ");
}

TEST_F(ProjectWriterTest, ErasedSketchLinesAreLeftOutAndTheOthersRenumbered) {
    AddSketchLine({1, 2, 3, 4, 5, 6}, false);
    AddSketchLine({7, 8, 9, 10, 11, 12}, true);
    AddSketchLine({13, 14, 15, 16, 17, 18}, false);
    // The count is that of the lines written, 2, not the 3 in memory.
    EXPECT_EQ(Saved(), "0 0 0 0 0 0 0 " + kBlackPalette + "2 1 2 3 4 5 6 13 14 15 16 17 18 ");

    ClearSky();
    // Three erased lines are in the way before the load, so it has to lower the count to 2 and
    // also reset the erased marks of the lines it fills.
    AddSketchLine({0, 0, 0, 0, 0, 0}, true);
    AddSketchLine({0, 0, 0, 0, 0, 0}, true);
    AddSketchLine({0, 0, 0, 0, 0, 0}, true);
    ASSERT_EQ(Load("sky.welk"), 1);
    const SkyView view = View();
    EXPECT_EQ(view.sketch, (std::vector<std::array<double, 6>>{{1, 2, 3, 4, 5, 6}, {13, 14, 15, 16, 17, 18}}));
    EXPECT_EQ(view.sketchErased, (std::vector<double>{0, 0}));
}

TEST_F(ProjectWriterTest, SavingChangesNothingAndReplacesAnOlderFile) {
    AddVertex(1, 2, 3, 4, 5, 1);
    // An erased line is left out of the file but must survive in memory with its mark, which the
    // comparison of the views checks.
    AddSketchLine({1, 2, 3, 4, 5, 6}, true);
    WriteDisk(m_Save + "/sky.welk", "an older file that is much longer than the new one ...........");
    const SkyView before = View();
    const std::string file = Saved();
    EXPECT_EQ(file, "0 0 0 1 1 2 3 0 0 4 5 1 0 0 0 " + kBlackPalette + "0 ");
    EXPECT_EQ(View(), before);
    // Nothing but the file is left in the save area (no temporary file).
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_Save)) ++entries;
    EXPECT_EQ(entries, 1);
}

// The save dialog's answer is written where the user picked it; other names go where the
// save-area mapping puts them.
TEST_F(ProjectWriterTest, TheFileGoesWhereTheNameLeads) {
    struct Case {
        const char* what;
        std::string name;    // as the caller gives it
        std::string path;    // where the file must appear
        bool picked;         // the name came from the save dialog
    };
    // A name in the bundle is redirected to the save area, and a missing folder there is created
    // on the way. The path outside both areas is written as given, because it is marked as picked
    // just before the save.
    const Case cases[] = {
        {"a relative name", "dusk.welk", m_Save + "/dusk.welk", false},
        {"a name in the working folder", m_Bundle + "/autosave.welk", m_Save + "/autosave.welk", false},
        {"a name in a new folder of the save area", m_Save + "/skies/night.welk", m_Save + "/skies/night.welk", false},
        {"a name picked outside the areas", m_Other + "/dusk.welk", m_Other + "/dusk.welk", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.picked) LoadSave_MarkPickedForSave(c.name.c_str());
        EXPECT_EQ(Save(c.name), 1);
        EXPECT_EQ(ReadDisk(c.path), Repeat("0 ", 128));
    }
    EXPECT_FALSE(OnDisk(m_Bundle + "/autosave.welk"));
    EXPECT_TRUE(Messages().empty());
}

// A name the save area maps is reported as the file it maps to, where the user finds it.
TEST_F(ProjectWriterTest, AFailedSaveIsReportedByTheFileName) {
    // A folder standing under the wanted name makes the write itself fail, although the name is
    // one the editor may use.
    std::filesystem::create_directories(m_Save + "/taken.welk");
    struct Case {
        const char* what;
        std::string name;
        std::string message;
    };
    // The two cases fail at different stages: the first name is refused as a place, the second is
    // accepted but cannot be written. A # in the path is escaped, and the relative name is shown
    // as the full path it maps to.
    const Case cases[] = {
        {"a name outside the areas, not picked", m_Other + "/no#pe.welk",
         "Could not save the sky to " + m_Other + "/no\\#pe.welk#The editor may not write there."},
        {"a folder in the file's place", "taken.welk",
         "Could not save the sky to " + m_Save + "/taken.welk#The file could not be written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages().clear();
        EXPECT_EQ(Save(c.name), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    }
    // Neither failure may leave traces: no file at the refused place, and the folder is still a
    // folder.
    EXPECT_FALSE(OnDisk(m_Other + "/no#pe.welk"));
    EXPECT_TRUE(std::filesystem::is_directory(m_Save + "/taken.welk"));
}

}  // namespace KW_LOCAL
}  // namespace
