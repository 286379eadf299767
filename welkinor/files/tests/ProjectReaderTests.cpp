// load_sky: reading a project file back, what it sets around the mesh, and the files it refuses.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "storage/LoadSave.h"
#include "welkinor/AppScript.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/tests/FilesGame.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

// A small sky's file as a list of values: three vertices on layers 0, 1 and 2, one edge, one
// triangle without neighbours, vertex 2 selected, palette entry k the colour k, one sketch line.
// Value i of the list is value i + 1 of the file.
std::vector<std::string> BaseValues() {
    // The counts sit among the data, so a changed count moves the meaning of every value after it.
    // The list has 167 values: 40 up to the selection, 120 for the palette and 7 for the sketch.
    // The tests below address values by these positions, so inserting one here shifts their
    // indices and the value numbers in the expected messages.
    std::vector<std::string> v = {
        "30", "20", "10",                                  // background (values 1-3)
        "3",                                               // vertices (4)
        "1", "2", "3", "0", "0", "255", "4", "0",          // vertex 0 (5-12)
        "4", "5", "6", "0", "255", "0", "5", "1",          // vertex 1 (13-20)
        "7", "8", "9", "255", "0", "0", "6", "2",          // vertex 2 (21-28)
        "1", "0", "1",                                     // edges (29-31)
        "1", "0", "1", "2", "-1", "-1", "-1",              // triangles (32-38)
        "1", "2",                                          // selection (39-40)
    };
    for (int k = 0; k < 40; ++k) {  // palette (41-160)
        // Colours stand blue, green, red in the file, and red is the lowest byte of the colour
        // number, so 0 0 k reads back as the number k.
        v.push_back("0");
        v.push_back("0");
        v.push_back(std::to_string(k));
    }
    // One line: the count, then its six numbers. They include fractions, negatives and a whole
    // number, so a reader that cut them to integers would fail the base test.
    v.push_back("1");  // sketch lines (161-167)
    for (const char* x : {"1", "0.5", "0.25", "-1", "-0.5", "100"}) v.push_back(x);
    return v;
}

// The separator also follows the last value, which is how save_sky ends its files. A test that
// wants the text to stop right after the last value has to strip it.
std::string Joined(const std::vector<std::string>& values, const std::string& separator = " ") {
    std::string text;
    for (const std::string& v : values) text += v + separator;
    return text;
}

// Works on its own copy, so the caller's base list stays intact between cases. The index counts
// from 0: With(base, 4, "abc") spoils what the messages call value 5. An index past the end throws
// instead of growing the list.
std::vector<std::string> With(std::vector<std::string> values, size_t at, const std::string& replacement) {
    values.at(at) = replacement;
    return values;
}

// Keeps the first values only, so the first one a reader misses has the number keep + 1: Cut(base,
// 100) ends before value 101. A number above the list's size would append empty strings instead.
std::vector<std::string> Cut(std::vector<std::string> values, size_t keep) {
    values.resize(keep);
    return values;
}

// x as the file keeps it: six significant digits.
double SixDigits(double x) {
    // Goes through text just as a save and load do: 0.1234567891 becomes "0.123457" and then the
    // double nearest to that. Rounding by arithmetic could give a neighbouring double and fail the
    // exact comparison.
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", x);
    return std::strtod(text, nullptr);
}

// Builds on the game fixture with one helper that takes a file's text instead of its name. Tests
// that load several texts reuse the same default file name.
class ProjectReaderTest : public FilesGame {
protected:
    // Writes the text to a file in the save area and loads it by its plain name.
    double LoadText(const std::string& text, const std::string& name = "sky.welk") {
        // The file is written by its full path but loaded by its bare name, so each of these loads
        // also relies on a relative name being looked up in the save area.
        WriteDisk(m_Save + "/" + name, text);
        return Load(name);
    }
};

// Reads back one value of nearly every section. Since the file has no section marks, a reader that
// takes one value too many or too few anywhere shows up in the sections behind it, down to the
// sketch line at the end.
TEST_F(ProjectReaderTest, TheBaseFileFillsTheSky) {
    ASSERT_EQ(LoadText(Joined(BaseValues())), 1);
    const SkyView view = View();
    EXPECT_EQ(view.background, 10 + 20 * 256 + 30 * 65536);
    EXPECT_EQ(view.mesh.vx, (std::vector<double>{1, 4, 7}));
    // The three vertices are pure red, pure green and pure blue, so a swapped component order
    // cannot pass.
    EXPECT_EQ(view.mesh.color, (std::vector<double>{255, 255 * 256, 255 * 65536}));
    EXPECT_EQ(view.mesh.group, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(view.mesh.layer, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(view.mesh.edges, (std::vector<std::array<double, 2>>{{0, 1}}));
    EXPECT_EQ(view.mesh.corners, (std::vector<std::array<double, 3>>{{0, 1, 2}}));
    EXPECT_EQ(view.mesh.links, (std::vector<std::array<double, 3>>{{-1, -1, -1}}));
    EXPECT_EQ(view.mesh.selected, std::vector<double>{2});
    EXPECT_EQ(view.palette[39], 39);
    EXPECT_EQ(view.sketch, (std::vector<std::array<double, 6>>{{1, 0.5, 0.25, -1, -0.5, 100}}));
    // The file holds no current layer. The 2 comes from the selected vertex 2, which lies on layer
    // 2.
    EXPECT_EQ(view.currentLayer, 2);
    EXPECT_TRUE(Messages().empty());
}

// Loads the same values with different blanks around them and compares the whole view with that of
// the ordinary file. The last two cases cover the ends of the text: a final value closed by the
// end of the file, and three mark bytes ahead of the first value.
TEST_F(ProjectReaderTest, BlanksBetweenValuesReadTheSame) {
    const std::vector<std::string> values = BaseValues();
    ASSERT_EQ(LoadText(Joined(values)), 1);
    const SkyView reference = View();
    const std::string canonical = Joined(values);
    const std::pair<const char*, std::string> cases[] = {
        {"line breaks", Joined(values, "\n")},
        {"CR LF", Joined(values, "\r\n")},
        {"tabs", Joined(values, "\t")},
        {"runs of spaces", Joined(values, "    ")},
        {"leading and mixed blanks", "\n\t\v\f " + Joined(values, " \t\r\n ")},
        {"no blank after the last value", canonical.substr(0, canonical.size() - 1)},
        {"a byte-order mark", "\xEF\xBB\xBF" + canonical},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // Without this the sky of the previous load would still be there, and a load that set
        // nothing would compare equal to the reference.
        ClearSky();
        EXPECT_EQ(LoadText(text), 1);
        EXPECT_EQ(View(), reference);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ProjectReaderTest, ColourComponentsAreCutAndCarried) {
    struct Case {
        const char* blue;
        const char* green;
        const char* red;
        double colour;
    };
    // The colour is red + 256 * green + 65536 * blue, without limiting the parts to 0-255. Red 256
    // with green 1 gives 256 + 256 = 512, and blue 1 with red -1 gives 65536 - 1 = 65535. Cutting
    // comes before the sum and goes toward zero: green -0.9 becomes 0 and red -2.9 becomes -2,
    // where rounding down would give -256 - 3 = -259.
    const Case cases[] = {
        {"0", "1", "256", 512},    // red 256 carries into green
        {"1", "0", "-1", 65535},   // no clamping
        {"0", "0", "2.9", 2},      // each component cut toward zero
        {"0", "-0.9", "-2.9", -2},
        {"0", "0", "255", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.blue) + " " + c.green + " " + c.red);
        std::vector<std::string> values = BaseValues();
        // List entries 7 to 9 are values 8 to 10, the blue, green and red of vertex 0.
        values[7] = c.blue;
        values[8] = c.green;
        values[9] = c.red;
        ASSERT_EQ(LoadText(Joined(values)), 1);
        EXPECT_EQ(View().mesh.color[0], c.colour);
    }
    // The background goes through the same sum: 256 + 1 * 256 = 512.
    std::vector<std::string> values = BaseValues();
    values[0] = "0";
    values[1] = "1";
    values[2] = "256";
    ASSERT_EQ(LoadText(Joined(values)), 1);
    EXPECT_EQ(View().background, 512);
}

// Save and load give back the sky; what the file does not hold keeps its value.
TEST_F(ProjectReaderTest, SaveThenLoadGivesBackTheSky) {
    Run(ksc_Script_model_init);
    const double V = Get(ctl::num_vertices);
    // The test selects vertex 300 and later looks at entry 100, so the starting model must have
    // more vertices than that.
    ASSERT_GT(V, 300);
    for (double i = 0; i < V; i += 1) {
        // Each column gets a pattern that fits its range: colours below 2^24, which split into
        // three bytes and back without loss, and layers from 0 to 5, the only ones the reader
        // accepts.
        SetAt(ctl::vertex_color, i, std::fmod(i * 12345, 16777216));
        SetAt(ctl::vertex_group, i, std::fmod(i, 7));
        SetAt(ctl::vertex_layer, i, std::fmod(i, 6));
    }
    // More digits than the file keeps, so the rounding to six digits is really exercised.
    SetAt(ctl::vertex_x, 0, 0.1234567891);
    SetAt(ctl::selected_vertex, 0, 5);
    SetAt(ctl::selected_vertex, 1, 17);
    SetAt(ctl::selected_vertex, 2, 300);
    Set(ctl::num_selected_vertices, 3);
    for (double k = 0; k < 40; k += 1) WidgetSet(m_Palette, palette::color, std::fmod(k * 99991, 16777216), k);
    SetBackground(1971210);
    AddSketchLine({1.23456789, 2, 3, 4, 5, 6}, false);
    AddSketchLine({7, 8, 9, 10, 11, 12}, true);
    AddSketchLine({13, 14, 15, 16, 17, 18.5}, false);
    // Taken before the save; the differences a round trip must make are then applied to this copy
    // further down, and all else has to match exactly.
    SkyView expected = View();
    ASSERT_EQ(Save("round.welk"), 1);

    ClearSky();
    // None of these is in the file. They are set after the clearing and before the load, so
    // finding them unchanged shows that the load leaves them alone.
    SetAt(ctl::relevant_vertex, 0, 12);
    SetAt(ctl::relevant_vertex, 1, 13);
    Set(ctl::num_relevant_vertices, 2);
    Set(ctl::num_undo_layers, 3);
    Set(ctl::num_redo_layers, 1);
    Set(ctl::ask_if_save, 1);
    Set(ctl::undo_worthy, 1);
    ASSERT_EQ(Load("round.welk"), 1);

    // Only positions and sketch numbers can carry fractions here, so these columns are rounded as
    // the file rounds them; colours, groups and layers are whole and come back exactly.
    for (std::vector<double>* column : {&expected.mesh.vx, &expected.mesh.vy, &expected.mesh.vz}) {
        for (double& x : *column) x = SixDigits(x);
    }
    expected.mesh.relevant = {12, 13};
    // The erased second line was never written, so the third moves up to index 1 and both
    // remaining lines are unerased.
    expected.sketch = {{1.23457, 2, 3, 4, 5, 6}, {13, 14, 15, 16, 17, 18.5}};
    expected.sketchErased = {0, 0};
    expected.currentLayer = 5;  // vertex 5, the first selected
    EXPECT_EQ(View(), expected);
    EXPECT_EQ(Get(ctl::num_undo_layers), 3);
    EXPECT_EQ(Get(ctl::num_redo_layers), 1);
    EXPECT_EQ(Get(ctl::ask_if_save), 1);
    EXPECT_EQ(Get(ctl::undo_worthy), 1);

    // A smaller sky over a larger one: the tables keep their entries past the new counts.
    const double x100 = GetAt(ctl::vertex_x, 100);
    const double edge50 = app::Get2(m_Self, ctl::edge_v, 50, 1);
    ASSERT_EQ(LoadText(Joined(BaseValues())), 1);
    // The counts alone say how much of the tables belongs to the sky: 3 vertices now, while entry
    // 100 still holds the larger sky's position.
    EXPECT_EQ(Get(ctl::num_vertices), 3);
    EXPECT_EQ(GetAt(ctl::vertex_x, 100), x100);
    EXPECT_EQ(app::Get2(m_Self, ctl::edge_v, 50, 1), edge50);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ProjectReaderTest, TheCurrentLayerFollowsTheFirstSelectedVertex) {
    struct Case {
        const char* what;
        std::vector<std::string> selection;  // count and vertices
        double layer;
    };
    const Case cases[] = {
        {"no selection keeps the layer", {"0"}, 4},
        {"vertex 2 on layer 2", {"1", "2"}, 2},
        {"vertex 1 first, on layer 1", {"2", "1", "2"}, 1},
        {"vertex 0 on layer 0", {"2", "0", "2"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> values = BaseValues();
        // List entries 38 and 39 are the selection count and its one vertex. The replacement may
        // be shorter or longer, giving a file of 166 to 168 values, and the sections behind it
        // simply move.
        values.erase(values.begin() + 38, values.begin() + 40);
        values.insert(values.begin() + 38, c.selection.begin(), c.selection.end());
        // No vertex of the base file lies on layer 4, so a kept layer can be told from one that
        // was set. Selecting vertex 0 first must give layer 0, which keeps index 0 apart from an
        // empty selection.
        Set(ctl::current_layer, 4);
        ASSERT_EQ(LoadText(Joined(values)), 1);
        EXPECT_EQ(Get(ctl::current_layer), c.layer);
    }
}

// The picker shows the loaded colour of the entry that the last-used mouse button has chosen.
TEST_F(ProjectReaderTest, ThePickerShowsTheLastUsedButtonsEntry) {
    std::vector<std::string> values = BaseValues();
    // Entry k is values 40 + 3k (blue) to 42 + 3k (red) of the list.
    values[40 + 3 * 3 + 1] = "255";  // entry 3: pure green
    // The base list has 3 as this entry's red; it must go to leave the green pure.
    values[40 + 3 * 3 + 2] = "0";
    for (int k = 0; k < 3; ++k) values[40 + 3 * 7 + k] = "64";  // entry 7: grey 64
    // The left button points at entry 3 and the right at entry 7, and `last` decides between them:
    // 0 for left, 1 for right.
    WidgetSet(m_Palette, palette::current_color_l, 3);
    WidgetSet(m_Palette, palette::current_color_r, 7);
    struct Case {
        double last;
        std::array<double, 3> picker;  // hue, value, saturation
    };
    // Hue, value and saturation run to 255. Pure green is a third of the way round the hue circle,
    // 255 / 3 = 85, at full value and saturation. Grey 64 has no saturation, its hue comes out as
    // 0 and its value is 64.
    for (const Case& c : {Case{0, {85, 255, 255}}, Case{1, {0, 64, 0}}}) {
        SCOPED_TRACE(c.last);
        WidgetSet(m_Palette, palette::last, c.last);
        ASSERT_EQ(LoadText(Joined(values)), 1);
        const SkyView view = View();
        EXPECT_EQ(view.palette[3], 255 * 256);
        EXPECT_EQ(view.palette[7], 64 + 64 * 256 + 64 * 65536);
        EXPECT_EQ(view.picker, c.picker);
    }
}

// Files the editor's error solving repairs, and vertices that share a position, load as they are.
TEST_F(ProjectReaderTest, OddButReadableFilesLoadAsTheyAre) {
    // With a single triangle the only real neighbour number is 0, so 1 and 99 point at nothing,
    // yet both are kept as written. The reader refuses links only when they are not whole or lie
    // below -1. A value left over behind the last sketch line is ignored.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a link to the triangle count", With(BaseValues(), 35, "1")},
        {"a link far past the triangles", With(BaseValues(), 36, "99")},
        {"a triangle with a corner twice", With(BaseValues(), 34, "0")},
        {"two vertices at one position", With(With(With(BaseValues(), 12, "1"), 13, "2"), 14, "3")},
        {"values after the last sketch line", [] { auto v = BaseValues(); v.push_back("12"); return v; }()},
    };
    for (const auto& [what, values] : cases) {
        SCOPED_TRACE(what);
        ASSERT_EQ(LoadText(Joined(values)), 1);
        const SkyView view = View();
        EXPECT_EQ(view.mesh.V(), 3u);
        // The expected numbers are taken from the list itself, so the same checks serve every
        // case, changed or not. The third link is -1 in all of them.
        EXPECT_EQ(view.mesh.corners[0][2], std::stod(values[34]));
        EXPECT_EQ(view.mesh.links[0], (std::array<double, 3>{std::stod(values[35]), std::stod(values[36]), -1}));
        EXPECT_EQ(view.mesh.vx[1], std::stod(values[12]));
    }
    EXPECT_TRUE(Messages().empty());
}

// Every refused file is reported in one message naming the file and the fault, and changes
// nothing: not the sky, the palette, the picker, the sketch, the layer nor the undo counters.
TEST_F(ProjectReaderTest, ABadFileIsRefusedAndChangesNothing) {
    // The list is kept whole, and each case derives its text from a copy with one fault, so the
    // fault named in the message can only be that one.
    const std::vector<std::string> base = BaseValues();
    struct Case {
        const char* what;
        std::string text;
        std::string fault;
    };
    // A value ends where the number does, not at the next blank: "0x10" reads as 0 for value 5,
    // and value 6 fails at the x. Likewise the zero byte behind the 7 is blamed on value 22.
    // Counts are compared with what is left: 167 values less the 4 read leave 163, too few for 30
    // vertices. The array limit is tested before that, since 67110 edges would lack values too.
    // Faults are reported in file order, so the last case names value 6, although its text also
    // ends too early.
    const Case cases[] = {
        {"an empty file", "", "The file ends before value 1."},
        {"a file ending in the palette", Joined(Cut(base, 100)), "The file ends before value 101."},
        {"a sketch line cut short", Joined(Cut(base, 166)),
         "The number of sketch lines (value 161) is 1, but only 5 values follow."},
        {"a word for a position", Joined(With(base, 4, "abc")), "Value 5 is not a number."},
        {"a hexadecimal number", Joined(With(base, 4, "0x10")), "Value 6 is not a number."},
        {"nan for an edge end", Joined(With(base, 29, "nan")), "Value 30 is not a number."},
        {"inf for the sketch count", Joined(With(base, 160, "inf")), "Value 161 is not a number."},
        {"a number too large", Joined(With(base, 4, "1e999")), "Value 5 is too large."},
        {"a zero byte", Joined(With(base, 20, std::string("7\0", 2))), "Value 22 is not a number."},
        {"a negative count", Joined(With(base, 3, "-1")), "The number of vertices (value 4) is -1, which is negative."},
        {"a count that is not whole", Joined(With(base, 28, "1.5")),
         "The number of edges (value 29) is 1.5, which is not a whole number."},
        {"a count beyond the values left", Joined(With(base, 3, "30")),
         "The number of vertices (value 4) is 30, but only 163 values follow."},
        {"a selection beyond the values left", Joined(With(base, 38, "200")),
         "The number of selected vertices (value 39) is 200, but only 128 values follow."},
        {"edge rows past the packed index", Joined(With(base, 28, "67110")),
         "The number of edges (value 29) is 67110, more than the 67109 an array can hold."},
        {"triangle rows past the packed index", Joined(With(base, 31, "1e6")),
         "The number of triangles (value 32) is 1000000, more than the 67109 an array can hold."},
        {"an edge end that is not whole", Joined(With(base, 29, "0.5")),
         "End 1 of edge 0 (value 30) is 0.5, which is not a vertex number from 0 to 2."},
        {"an edge end past the vertices", Joined(With(base, 30, "3")),
         "End 2 of edge 0 (value 31) is 3, which is not a vertex number from 0 to 2."},
        {"a negative edge end", Joined(With(base, 29, "-1")),
         "End 1 of edge 0 (value 30) is -1, which is not a vertex number from 0 to 2."},
        {"a corner past the vertices", Joined(With(base, 34, "3")),
         "Corner 3 of triangle 0 (value 35) is 3, which is not a vertex number from 0 to 2."},
        {"a link that is not whole", Joined(With(base, 35, "0.5")),
         "Neighbour 1 of triangle 0 (value 36) is 0.5, which is not a whole number."},
        {"a link below -1", Joined(With(base, 37, "-2")), "Neighbour 3 of triangle 0 (value 38) is -2, which is below -1."},
        {"a layer that is not whole", Joined(With(base, 11, "1.5")),
         "The layer of vertex 0 (value 12) is 1.5, which is not a whole number from 0 to 5."},
        {"a layer above 5", Joined(With(base, 19, "6")),
         "The layer of vertex 1 (value 20) is 6, which is not a whole number from 0 to 5."},
        {"a negative layer", Joined(With(base, 27, "-1")),
         "The layer of vertex 2 (value 28) is -1, which is not a whole number from 0 to 5."},
        {"a selected vertex past the vertices", Joined(With(base, 39, "3")),
         "Selected vertex 0 (value 40) is 3, which is not a vertex number from 0 to 2."},
        {"a selected vertex that is not whole", Joined(With(base, 39, "1.5")),
         "Selected vertex 0 (value 40) is 1.5, which is not a vertex number from 0 to 2."},
        {"an edge without vertices", "0 0 0 0 1 0 0 ", "End 1 of edge 0 (value 6) is 0, but the file has no vertices."},
    };

    // The sky before: the base file loaded, then a picker, layer and undo state of its own.
    ASSERT_EQ(LoadText(Joined(base)), 1);
    // The state is moved away from what the base file leaves behind; its layer would be 2, for
    // example. A refused load that still set the layer, picker or counters would then differ from
    // the snapshot.
    WidgetSet(m_Rainbow, picker::hue, 17);
    Set(ctl::current_layer, 3);
    Set(ctl::num_undo_layers, 6);
    Set(ctl::num_redo_layers, 2);
    const SkyView before = View();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record runs on from set-up, so it is emptied to let the comparison below demand
        // exactly one message for this file.
        Messages().clear();
        EXPECT_EQ(LoadText(c.text, "bad#1.welk"), 0);
        // The file name has a # of its own. It appears as \# in the message, while the bare #
        // parts the path from the fault.
        EXPECT_EQ(Messages(), std::vector<std::string>{"Could not load the sky from " + m_Save + "/bad\\#1.welk#" + c.fault});
        // Each case is compared with the same snapshot, so a text that failed halfway must not
        // have touched the sky: the file has to be checked in full before anything is set.
        EXPECT_EQ(View(), before);
        EXPECT_EQ(Get(ctl::num_undo_layers), 6);
        EXPECT_EQ(Get(ctl::num_redo_layers), 2);
    }

    std::filesystem::create_directories(m_Save + "/folder.welk");
    // A file that does not exist and a folder bearing the file's name fail for different reasons
    // but give the same message.
    for (const char* name : {"missing.welk", "folder.welk"}) {
        SCOPED_TRACE(name);
        Messages().clear();
        EXPECT_EQ(Load(name), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Could not load the sky from " + m_Save + "/" + name +
                                                       "#The file cannot be read."});
        EXPECT_EQ(View(), before);
    }
}

// A file the user picked in the open dialog is read where it lies.
TEST_F(ProjectReaderTest, APickedFileIsReadWhereItLies) {
    const std::string path = m_Other + "/dusk.welk";
    WriteDisk(path, Joined(BaseValues()));
    // The path lies outside the save area and the bundle. Marking it stands in for the open
    // dialog's answer and has to come before the load.
    LoadSave_MarkPickedForOpen(path.c_str());
    ASSERT_EQ(Load(path), 1);
    EXPECT_EQ(View().mesh.V(), 3u);
}

}  // namespace KW_LOCAL
}  // namespace
