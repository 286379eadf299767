// The OBJ, PLY and FBX exports: their bytes for small skies, the number forms, where the file
// goes and failed writes, and an independent reader (assimp) on the starting sky.
#include <sstream>

#include "core/Builtins.h"
#include "welkinor/AppScript.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/files/export/ExportScripts.h"
#include "welkinor/files/export/ExportText.h"
#include "welkinor/files/export/tests/ExportGame.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

// 255 + 255 × 256 + 255 × 65536, so red, green and blue are 255 each: 1.000000 in OBJ and FBX, 255
// in PLY.
constexpr double kWhite = 16777215;

// Splits at CR LF pairs; a lone CR or LF stays inside its line. What follows the last pair is
// added even when empty, so "a\r\n" gives "a" and "", and a final break in a file shows as an
// empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// The number after the first line of assimp's summary that starts with the label; -1 without one.
long Count(const std::string& summary, const std::string& label) {
    std::istringstream in(summary);
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 matches at the start of the line alone, so a label further in is
        // passed over. strtol then skips the blanks after the label and stops at the first
        // character that is no digit.
        if (line.rfind(label, 0) == 0) return std::strtol(line.c_str() + label.size(), nullptr, 10);
    }
    return -1;
}

// Ten vertices at (i, 2i, 3i) and the triangle 4, 7, 9.
void AddTenVerticesAndATriangle(CInstance* self) {
    // Colour 0 and layer 0, so the coordinates are not scaled. With three different corners, an
    // exchanged or shifted index shows in the output.
    for (double i = 0; i < 10; ++i) ExportSky_AddVertex(self, i, 2 * i, 3 * i, 0);
    ExportSky_AddTriangle(self, 4, 7, 9);
}

using MeshExportTest = ExportGame;

// --- OBJ ---------------------------------------------------------------------------------------

TEST_F(MeshExportTest, ObjOfAnEmptySkyIsThreeLinesWithoutAFinalBreak) {
    EXPECT_EQ(Exported(ksc_Script_export_obj), "# Nubiform OBJ File:\r\no Sky\r\ns off");
}

// x is negated and the coordinates grow by a tenth per layer: in layer 3, -12.5 × 1.3 = -16.25 and
// 1 × 1.3 = 1.3. Negating x = 0 gives -0.000000, while -0.0000001 turns positive and rounds to
// 0.000000. Red 128 becomes 128 / 255 = 0.501961. Faces count from one after the first two corners
// change places: 0, 1, 2 becomes 1, 0, 2 and is written as 2 1 3.
TEST_F(MeshExportTest, ObjWritesVerticesWithTheirColoursAndSwapsTheFirstTwoCorners) {
    ExportSky_AddVertex(m_Self, 10, 20, 30, kWhite, 0);
    ExportSky_AddVertex(m_Self, 0, -12.5, 1, 128 + 255 * 65536, 3);
    ExportSky_AddVertex(m_Self, -0.0000001, 5, 0, 0, 0);
    ExportSky_AddTriangle(m_Self, 0, 1, 2);
    ExportSky_AddTriangle(m_Self, 2, 1, 0);
    EXPECT_EQ(Exported(ksc_Script_export_obj),
              "# Nubiform OBJ File:\r\n"
              "o Sky\r\n"
              "v -10.000000 20.000000 30.000000 1.000000 1.000000 1.000000\r\n"
              "v -0.000000 -16.250000 1.300000 0.501961 0.000000 1.000000\r\n"
              "v 0.000000 5.000000 0.000000 0.000000 0.000000 0.000000\r\n"
              "s off\r\n"
              "f 2 1 3\r\n"
              "f 2 3 1");

    // Without the clear the ten vertices would start at index 3 and the triangle would name the
    // wrong ones. Corners 4, 7, 9 become 7, 4, 9 and, counted from one, 8 5 10.
    ExportSky_Clear(m_Self);
    AddTenVerticesAndATriangle(m_Self);
    EXPECT_EQ(Lines(Exported(ksc_Script_export_obj)).back(), "f 8 5 10");
}

// Every vertex and triangle is written: the selection and the groups filter nothing.
TEST_F(MeshExportTest, TheSelectionAndGroupsChangeNoExport) {
    for (CompiledScriptFunction script : {ksc_Script_export_obj, ksc_Script_export_ply, ksc_Script_export_fbx}) {
        // Sets the selection count back to 0, so the plain text of the next script is not taken
        // with the forty vertices selected in the round before.
        ExportSky_Starting(m_Self);
        const std::string plain = Exported(script);
        for (double v = 0; v < 40; ++v) {
            app::Set(m_Self, ctl::selected_vertex, v, v);
            app::Set(m_Self, ctl::vertex_group, v, 3);
        }
        Set(ctl::num_selected_vertices, 40);
        Set(ctl::current_layer, 4);
        EXPECT_EQ(Exported(script), plain);
    }
}

// --- PLY ---------------------------------------------------------------------------------------

const char* const kPlyHeader[] = {
    "ply", "format ascii 1.0", "comment Created with Polygon Nubiform.", nullptr, "property float x",
    "property float y", "property float z", "property uchar red", "property uchar green", "property uchar blue",
    nullptr, "property list uchar uint vertex_indices", "end_header",
};

std::string PlyHeader(int vertices, int faces) {
    std::string text;
    for (const char* line : kPlyHeader) {
        if (line) {
            text += line;
        } else {
            // The two null entries of the table are the count lines, told apart by what the text
            // already holds: the first becomes the vertex count, the second the face count. Their
            // order in the table therefore matters.
            text += text.find("element vertex") == std::string::npos ? "element vertex " + std::to_string(vertices)
                                                                       : "element face " + std::to_string(faces);
        }
        text += "\r\n";
    }
    return text;
}

// PlyHeader puts a break after its last line too, so an empty PLY ends in CR LF, unlike an empty
// OBJ.
TEST_F(MeshExportTest, PlyOfAnEmptySkyIsItsThirteenHeaderLines) {
    EXPECT_EQ(Exported(ksc_Script_export_ply), PlyHeader(0, 0));
}

// Whole numbers appear without decimals and others with two. Layer 1 scales by 1.1, so 10, 20, 30
// becomes -11 22 33. Layer 5 scales by 1.5: -2.5 gives 3.75 after the change of sign, 0.125 gives
// 0.1875, written 0.19, and 7 gives 10.50. A negated zero is written as 0, but -0.004 keeps its
// sign as -0.00.
TEST_F(MeshExportTest, PlyWritesNumbersAsStringDoes) {
    struct Case {
        double x, y, z, colour, layer;
        const char* line;
    };
    const Case cases[] = {
        {10, 20, 30, 0, 0, "-10 20 30 0 0 0"},
        {10, 20, 30, 0, 1, "-11 22 33 0 0 0"},
        {0, 1.234, -0.004, kWhite, 0, "0 1.23 -0.00 255 255 255"},
        {-2.5, 0.125, 7, 1 + 2 * 256 + 3 * 65536, 5, "3.75 0.19 10.50 1 2 3"},
    };
    for (const Case& c : cases) ExportSky_AddVertex(m_Self, c.x, c.y, c.z, c.colour, c.layer);
    std::string expected = PlyHeader(4, 0);
    for (const Case& c : cases) expected += std::string(c.line) + "\r\n";
    EXPECT_EQ(Exported(ksc_Script_export_ply), expected);
}

TEST_F(MeshExportTest, PlyWritesFacesZeroBasedWithTheFirstTwoCornersSwapped) {
    AddTenVerticesAndATriangle(m_Self);
    ExportSky_AddTriangle(m_Self, 0, 1, 2);
    const std::vector<std::string> lines = Lines(Exported(ksc_Script_export_ply));
    ASSERT_EQ(lines.size(), 13u + 10 + 2 + 1);
    EXPECT_EQ(lines[10], "element face 2");
    // The leading 3 is the number of corners. Corners 4, 7, 9 are written as 7 4 9, without the
    // one that OBJ adds.
    EXPECT_EQ(lines[13 + 10], "3 7 4 9");
    EXPECT_EQ(lines[13 + 11], "3 1 0 2");
    EXPECT_EQ(lines.back(), "");
}

// --- FBX ---------------------------------------------------------------------------------------

// The whole file of an empty sky exported as "dusk.fbx" at 09:05:07 on 3 March 2021.
const char kEmptyFbx[] =
    "; FBX 7.1.0 project file\r\n"
    "; Created by Blender FBX Exporter\r\n"
    "; ----------------------------------------------------\r\n"
    "FBXHeaderExtension:  {\r\n"
    "\tFBXHeaderVersion: 1003\r\n"
    "\tFBXVersion: 6100\r\n"
    "\tCreationTimeStamp:  {\r\n"
    "\t\tYear: 2021\r\n"
    "\t\tMonth: 3\r\n"
    "\t\tDay: 3\r\n"
    "\t\tHour: 9\r\n"
    "\t\tMinute: 5\r\n"
    "\t\tSecond: 7\r\n"
    "\t\tMillisecond: 0\r\n"
    "\t}\r\n"
    "}\r\n"
    "Definitions:  {\r\n"
    "\tCount: 1\r\n"
    "\tObjectType: \"Model\" {\r\n"
    "\t\tCount: 1\r\n"
    "\t}\r\n"
    "}\r\n"
    "\r\n"
    "Objects:  {\r\n"
    "\tModel: \"Model::dusk.fbx\", \"Mesh\" {\r\n"
    "\t\tVertices: \r\n"
    "\t\tPolygonVertexIndex: \r\n"
    "\t\tLayerElementColor: 0 {\r\n"
    "\t\t\tVersion: 101\r\n"
    "\t\t\tName: \"Col\"\r\n"
    "\t\t\tMappingInformationType: \"ByPolygonVertex\"\r\n"
    "\t\t\tReferenceInformationType: \"IndexToDirect\"\r\n"
    "\t\t\tColors: \r\n"
    "\t\t\tColorIndex: \r\n"
    "\t\t}\r\n"
    "\t\tLayer: 0 {\r\n"
    "\t\t\tVersion: 100\r\n"
    "\t\t\tLayerElement:  {\r\n"
    "\t\t\t\tType: \"LayerElementColor\"\r\n"
    "\t\t\t\tTypedIndex: 0\r\n"
    "\t\t\t}\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "}\r\n"
    "\r\n"
    "Connections:  {\r\n"
    "\tConnect: \"OO\", \"Model::dusk.fbx\", \"Model::Scene\"\r\n"
    "}";

TEST_F(MeshExportTest, FbxOfAnEmptySkyIsTheWholeTemplate) {
    EXPECT_EQ(Exported(ksc_Script_export_fbx, "dusk.fbx"), kEmptyFbx);
    // Month and day are both 3 in the default date, so exchanged fields could go unseen there;
    // these six numbers all differ. Changing the date between two exports also shows that it is
    // read at the export.
    ExportWorld::Date() = {1999, 12, 31, 23, 59, 58};
    const std::vector<std::string> lines = Lines(Exported(ksc_Script_export_fbx, "dusk.fbx"));
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.begin() + 13),
              (std::vector<std::string>{"\t\tYear: 1999", "\t\tMonth: 12", "\t\tDay: 31", "\t\tHour: 23",
                                        "\t\tMinute: 59", "\t\tSecond: 58"}));
}

// Vertex 0 lies in layer 5, so 10, 20, 30 is scaled by 1.5 and x negated: -15, 30, 45. Colours are
// listed once per vertex with a fourth value of 1, and ColorIndex picks one for each corner.
TEST_F(MeshExportTest, FbxListsVerticesPolygonsAndColours) {
    ExportSky_AddVertex(m_Self, 10, 20, 30, 255, 5);
    ExportSky_AddVertex(m_Self, 0, -0.0000001, 1, kWhite, 0);
    ExportSky_AddVertex(m_Self, 1, 2, 3, 128 * 256, 0);
    ExportSky_AddVertex(m_Self, 4, 5, 6, 0, 0);
    ExportSky_AddTriangle(m_Self, 0, 1, 2);
    ExportSky_AddTriangle(m_Self, 2, 1, 3);
    const std::vector<std::string> lines = Lines(Exported(ksc_Script_export_fbx, "dusk.fbx"));
    // The lists stay on one line each, so the count is that of an empty sky and the fixed line
    // positions below hold.
    ASSERT_EQ(lines.size(), 48u);
    EXPECT_EQ(lines[25],
              "\t\tVertices: -15.000000,30.000000,45.000000,-0.000000,-0.000000,1.000000,"
              "-1.000000,2.000000,3.000000,-4.000000,5.000000,6.000000");
    // The last corner of a polygon is written as -(index + 1), which marks its end. Corners 0, 1,
    // 2 are first exchanged to 1, 0, 2 and come out as 1,0,-3; 2, 1, 3 becomes 1,2,-4.
    EXPECT_EQ(lines[26], "\t\tPolygonVertexIndex: 1,0,-3,1,2,-4");
    EXPECT_EQ(lines[32],
              "\t\t\tColors: 1.000000,0.000000,0.000000,1,1.000000,1.000000,1.000000,1,"
              "0.000000,0.501961,0.000000,1,0.000000,0.000000,0.000000,1");
    // The same corner order as the polygons, but with the plain index at the end: 2 and 3 where
    // the polygon list has -3 and -4.
    EXPECT_EQ(lines[33], "\t\t\tColorIndex: 1,0,2,1,2,3");

    ExportSky_Clear(m_Self);
    AddTenVerticesAndATriangle(m_Self);
    // Ends in vertex 0, where a mere minus sign could not mark the end: the corners come out as
    // 2,1,-1.
    ExportSky_AddTriangle(m_Self, 1, 2, 0);
    const std::vector<std::string> more = Lines(Exported(ksc_Script_export_fbx, "dusk.fbx"));
    EXPECT_EQ(more[26], "\t\tPolygonVertexIndex: 7,4,-10,2,1,-1");
    EXPECT_EQ(more[33], "\t\t\tColorIndex: 7,4,9,2,1,0");
}

// The model is named after the file without its folder; a '"', CR or LF of that name would break
// the quoted name or its line and becomes '_'.
TEST_F(MeshExportTest, FbxNamesTheModelAfterTheFile) {
    struct Case {
        std::string file;
        std::string model;
    };
    // Both kinds of slash end a folder. A replaced character gives one underscore, so CR LF
    // becomes two.
    const Case cases[] = {
        {"dusk.fbx", "dusk.fbx"},
        {"C:\\skies\\dusk.fbx", "dusk.fbx"},
        {"skies/night sky.fbx", "night sky.fbx"},
        {"say \"hi\".fbx", "say _hi_.fbx"},
        {"two\r\nlines\n.fbx", "two__lines_.fbx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ExportSky_Run(ksc_Script_export_fbx, m_Self, c.file);
        // Read through the save mapping, since these names hold folders, which Exported would join
        // to the save area unmapped.
        const std::vector<std::string> lines = Lines(ReadDisk(SaveMap(c.file)));
        // A break left in the name would add lines and change this count.
        ASSERT_EQ(lines.size(), 48u);
        EXPECT_EQ(lines[24], "\tModel: \"Model::" + c.model + "\", \"Mesh\" {");
        // The connection refers to the model by name, so both places must have the same cleaned
        // text.
        EXPECT_EQ(lines[46], "\tConnect: \"OO\", \"Model::" + c.model + "\", \"Model::Scene\"");
    }
    EXPECT_TRUE(Messages().empty());
}

// --- numbers, files and failures ---------------------------------------------------------------

// The exports form their numbers without calling `string` and `string_format`; they must agree
// with the built-ins.
TEST_F(MeshExportTest, NumberFormsAgreeWithTheBuiltins) {
    // Both zeros, halves that binary cannot hold exactly (0.005, 2.675), numbers that vanish at
    // six decimals, 1e19 beyond the signed 64-bit range, the infinities and NaN.
    const double values[] = {0, -0.0, 1, -1, 255, 0.5, 1.234, -0.004, 0.005, 2.675, 1e-7, -1e-7, 123456789.125,
                             9007199254740993.0, 1e19, -1e19, 1e300, 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0};
    int stringIndex = -1, formatIndex = -1;
    ASSERT_TRUE(Code_Function_Find("string", &stringIndex));
    ASSERT_TRUE(Code_Function_Find("string_format", &formatIndex));
    for (double x : values) {
        SCOPED_TRACE(x);
        CompiledLocal a, total, decimals, whole, fixed;
        DynValue_SetReal(&a, x);
        DynValue_SetReal(&total, 0);
        // AppendFixed must match string_format with a total width of 0 and six decimals.
        DynValue_SetReal(&decimals, 6);
        DynValue* one[] = {&a};
        Function_CallByIndex(nullptr, nullptr, &whole, 1, stringIndex, one);
        DynValue* three[] = {&a, &total, &decimals};
        Function_CallByIndex(nullptr, nullptr, &fixed, 3, formatIndex, three);
        std::string mine;
        app::AppendWhole(&mine, x);
        EXPECT_EQ(mine, DynValue_GetText(&whole));
        // The append functions add to the text they are given, so the first form has to go before
        // the second is made.
        mine.clear();
        app::AppendFixed(&mine, x);
        EXPECT_EQ(mine, DynValue_GetText(&fixed));
    }
}

// A name picked in the save dialog is written where the user picked it; other names where the
// save-area mapping puts them. An older file is replaced whole.
TEST_F(MeshExportTest, TheFileGoesWhereTheNameLeads) {
    // Longer than the 34 bytes an empty sky's OBJ takes, so a write that did not shorten the file
    // would leave x's behind, and the comparison at the end would fail.
    WriteDisk(m_Save + "/old.obj", std::string(500, 'x'));
    // Has to come before the export: the other folder lies outside the save area, and an unpicked
    // name there is refused, as the failure test shows.
    LoadSave_MarkPickedForSave((m_Other + "/picked.ply").c_str());
    // The bundle folder is the working directory from set-up, so a full path inside it leads to
    // the same relative place in the save area. The test does not create the folder "skies"
    // itself.
    const std::pair<std::string, std::string> cases[] = {
        {"old.obj", m_Save + "/old.obj"},
        {m_Bundle + "/in-working-folder.fbx", m_Save + "/in-working-folder.fbx"},
        {"skies/new-folder.obj", m_Save + "/skies/new-folder.obj"},
        {m_Other + "/picked.ply", m_Other + "/picked.ply"},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        // The last four characters, dot included, choose the script.
        const std::string ext = name.substr(name.size() - 4);
        ExportSky_Run(ext == ".obj" ? ksc_Script_export_obj : ext == ".ply" ? ksc_Script_export_ply
                                                                           : ksc_Script_export_fbx,
                      m_Self, name);
        ASSERT_TRUE(OnDisk(path));
        EXPECT_LT(ReadDisk(path).size(), 1500u);
    }
    EXPECT_EQ(ReadDisk(m_Save + "/old.obj"), "# Nubiform OBJ File:\r\no Sky\r\ns off");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MeshExportTest, AFailedWriteIsReportedByTheFileName) {
    // A folder that already has the file's name makes the write itself fail.
    std::filesystem::create_directories(m_Save + "/taken.out");
    struct Case {
        std::string name;
        std::string message;
    };
    // The first name is allowed but cannot be written; the second is refused because it was not
    // picked. The message repeats the name as passed, with its folder and '#' unchanged.
    const Case cases[] = {
        {"taken.out", "Could not export the sky to taken.out\rThe file could not be written."},
        {m_Other + "/not#picked.out",
         "Could not export the sky to " + m_Other + "/not#picked.out\rThe editor may not write there."},
    };
    for (CompiledScriptFunction script : {ksc_Script_export_obj, ksc_Script_export_ply, ksc_Script_export_fbx}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The log grows across runs, so without this the second case would find two messages.
            ExportWorld::Dialogs().messages.clear();
            ExportSky_Run(script, m_Self, c.name);
            EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        }
    }
    // A refused name must leave no file behind, not even an empty one.
    EXPECT_FALSE(OnDisk(m_Other + "/not#picked.out"));
}

// An independent reader takes the OBJ and the PLY of the starting sky whole.
TEST_F(MeshExportTest, AssimpReadsTheStartingSky) {
    ExportSky_Starting(m_Self);
    for (CompiledScriptFunction script : {ksc_Script_export_obj, ksc_Script_export_ply}) {
        const std::string name = script == ksc_Script_export_obj ? "start.obj" : "start.ply";
        SCOPED_TRACE(name);
        ExportSky_Run(script, m_Self, name);
        // The quotes keep a path with spaces in one piece, and 2>&1 brings assimp's own errors
        // into the output that a failed check prints. If assimp cannot be run, the labels are
        // absent and Count gives -1.
        const std::string command = "assimp info '" + m_Save + "/" + name + "' 2>&1";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[512];
        while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
        pclose(pipe);
        // Corners that share a vertex must still share it after reading: with a vertex for each
        // corner there would be 728 × 3 = 2184.
        EXPECT_EQ(Count(output, "Vertices:"), 366) << output;
        EXPECT_EQ(Count(output, "Faces:"), 728) << output;
    }
}

}  // namespace KW_LOCAL
}  // namespace
