// The export buttons: what a click asks, where the answer leads, the engine-model file, and the
// draw event's hover, held look and click. The image exports a click reaches are tested with
// the graphics device in ImageExportTests.cpp.
#include <sstream>

#include "platform/dialogs/DialogFilters.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/export/CodeEntryCall.h"
#include "welkinor/files/export/ExportNames.h"
#include "welkinor/files/export/ExportScripts.h"
#include "welkinor/files/export/tests/ExportGame.h"
#include "welkinor/files/spyro/SpyroNames.h"
#include "welkinor/link/LinkRecord.h"
#include "welkinor/link/UnbuiltCode.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/ui/WidgetNames.h"

namespace {
namespace KW_LOCAL {

constexpr const char* kFilter =
    "Wavefront(.obj)|*.obj|Kilnworks model(.d3d)|*.d3d|Stanford(.ply)|*.ply|Autodesk FBX(.fbx)|*.fbx|"
    "PNG panorama image(.png)|*.png|PNG cube map(.png)|*.PNG";
constexpr const char* kNothingExported =
    "\rThe name must end in .d3d, .ply, .fbx, .obj, .png (a panorama) or .PNG (a cube map).";

class ExportButtonTest : public ExportGame {
protected:
    void SetUp() override {
        ExportGame::SetUp();
        if (HasFatalFailure()) return;
        SetText(project::modelname, "untitled.welk");
        SetText(project::directory, m_Work + "/");
        Set(ctl::ask_if_save, 1);
        Set(ctl::num_undo_layers, 3);
    }

    void SetText(const CompiledNameRef& variable, const std::string& text) {
        DynValue_SetString(app::Var(m_Self, variable), text.c_str());
    }
    std::string Text(const CompiledNameRef& variable) {
        const DynValue* value = app::Var(m_Self, variable);
        return value->Kind() == VALUE_STRING ? DynValue_GetText(value) : "<not a text>";
    }

    // One click on the export button, the save dialog answering `answer` ("" cancels).
    void Click(const std::string& answer) {
        ExportWorld::Dialogs().saveAnswers = {answer};
        ExportButton_Click(m_World.exportButton(), m_World.exportButton());
    }
    static std::vector<FileDialogRequest>& Requests() { return ExportWorld::Dialogs().saveRequests; }
};

TEST_F(ExportButtonTest, TheDialogProposesTheProjectNameWithoutItsExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"untitled.welk", "untitled"}, {"dusk.welk", "dusk"}, {"sky.v2.welk", "sky.v2"},
        {"welk.welk", "welk"},         {"noextension", "noextension"},
    };
    for (const auto& [modelname, proposal] : cases) {
        SCOPED_TRACE(modelname);
        Requests().clear();
        SetText(project::modelname, modelname);
        Click("");
        ASSERT_EQ(Requests().size(), 1u);
        EXPECT_EQ(Requests()[0].filter, kFilter);
        EXPECT_EQ(Requests()[0].defaultName, proposal);
        EXPECT_EQ(Requests()[0].folder, m_Work + "/");
        EXPECT_EQ(Requests()[0].title, "Export sky as a 3d model");
        // Cancel changes nothing.
        EXPECT_EQ(Text(project::directory), m_Work + "/");
        EXPECT_EQ(Text(project::modelname), modelname);
    }
    EXPECT_EQ(Get(ctl::ask_if_save), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(std::filesystem::is_empty(m_Work));
    EXPECT_TRUE(std::filesystem::is_empty(m_Save));
}

// The save dialog adds the chosen entry's extension to a bare name: the entries stand for
// these six, the last in capitals, so "dusk" typed under the cube-map entry gives dusk.PNG.
TEST_F(ExportButtonTest, TheFilterEntriesStandForTheSixExtensions) {
    Click("");
    ASSERT_EQ(Requests().size(), 1u);
    const std::vector<DialogFilter> entries = DialogFilter_Parse(Requests()[0].filter);
    std::vector<std::string> extensions;
    for (const DialogFilter& entry : entries) extensions.push_back(DialogFilter_Extension(entry));
    EXPECT_EQ(extensions, (std::vector<std::string>{"obj", "d3d", "ply", "fbx", "png", "PNG"}));
    EXPECT_EQ(DialogFilter_AddExtension("dusk", extensions[5], DialogFilter_DefaultExtension(kFilter)),
              "dusk.PNG");
}

// The extension, compared exactly, chooses the export; any other writes nothing and says so.
// The folder moves to the answer's either way; the project's name, ask_if_save and the undo
// history stay.
TEST_F(ExportButtonTest, TheExtensionChoosesTheExport) {
    ExportSky_Starting(m_Self);
    struct Case {
        const char* file;
        const char* begins;  // null: nothing is written
    };
    const Case cases[] = {
        {"sky.obj", "# Nubiform OBJ File:\r\no Sky\r\nv "},
        {"sky.ply", "ply\r\nformat ascii 1.0\r\n"},
        {"sky.fbx", "; FBX 7.1.0 project file\r\n"},
        {"sky.d3d", "100\r\n2186\r\n"},
        {"sky.OBJ", nullptr},
        {"sky.Png", nullptr},
        {"sky.d3d.txt", nullptr},
        {"sky", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ExportWorld::Dialogs().messages.clear();
        SetText(project::directory, m_Work + "/");
        const std::string path = m_Other + "/" + c.file;
        Click(path);
        EXPECT_EQ(Text(project::directory), m_Other + "/");
        if (c.begins) {
            ASSERT_TRUE(OnDisk(path));
            EXPECT_EQ(ReadDisk(path).substr(0, std::string(c.begins).size()), c.begins);
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_FALSE(OnDisk(path));
            EXPECT_EQ(Messages(), std::vector<std::string>{"Nothing was exported to " + path + kNothingExported});
        }
    }
    EXPECT_EQ(Text(project::modelname), "untitled.welk");
    EXPECT_EQ(Get(ctl::ask_if_save), 1);
    EXPECT_EQ(Get(ctl::num_undo_layers), 3);
    // Nothing went to the save area or the current folder.
    EXPECT_TRUE(std::filesystem::is_empty(m_Save));
    EXPECT_TRUE(std::filesystem::is_empty(m_Work));
}

// A model record: its kind and ten values.
struct Record {
    int kind = -1;
    double v[10] = {};
};
std::vector<Record> Records(const std::string& file, int* count) {
    std::istringstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "100\r");
    std::getline(in, line);
    *count = std::stoi(line);
    std::vector<Record> records;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.back(), '\r');
        std::istringstream fields(line);
        Record r;
        fields >> r.kind;
        for (double& x : r.v) fields >> x;
        EXPECT_FALSE(fields.fail()) << line;
        records.push_back(r);
    }
    return records;
}

// ".d3d": one triangle list, three vertices a triangle in the order of triangle_v, at the dome
// positions as stored, texture (0, 0), the vertex colour and alpha 1.
TEST_F(ExportButtonTest, TheEngineModelHoldsEveryTriangleAsThreeVertices) {
    ExportSky_AddVertex(m_Self, 10.5, -20.25, 30, 255, 3);
    ExportSky_AddVertex(m_Self, 0, 100, 0, 65280, 0);
    ExportSky_AddVertex(m_Self, -1, -2, -3, 16711680, 0);
    ExportSky_AddTriangle(m_Self, 0, 1, 2);
    ExportSky_AddTriangle(m_Self, 2, 0, 1);
    const std::string path = m_Other + "/dusk.d3d";
    Click(path);
    int count = 0;
    const std::vector<Record> records = Records(ReadDisk(path), &count);
    ASSERT_EQ(count, 3 * 2 + 2);
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records[0].kind, 0);
    EXPECT_EQ(records[0].v[0], 4);
    const double positions[3][3] = {{10.5, -20.25, 30}, {0, 100, 0}, {-1, -2, -3}};
    const double colours[3] = {255, 65280, 16711680};
    const int order[6] = {0, 1, 2, 2, 0, 1};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        const Record& r = records[1 + n];
        const int v = order[n];
        EXPECT_EQ(r.kind, 5);
        const double expected[10] = {positions[v][0], positions[v][1], positions[v][2], 0, 0, colours[v], 1, 0, 0, 0};
        for (int k = 0; k < 10; ++k) EXPECT_EQ(r.v[k], expected[k]) << k;
    }
    EXPECT_EQ(records[7].kind, 1);

    ExportSky_Clear(m_Self);
    Click(path);
    const std::vector<Record> empty = Records(ReadDisk(path), &count);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[0].kind, 0);
    EXPECT_EQ(empty[1].kind, 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ExportButtonTest, AFailedWriteIsReportedByTheFileName) {
    for (const char* file : {"taken.d3d", "taken.obj", "taken.ply", "taken.fbx"}) {
        SCOPED_TRACE(file);
        const std::string path = m_Other + "/" + file;
        std::filesystem::create_directories(path);
        ExportWorld::Dialogs().messages.clear();
        Click(path);
        EXPECT_EQ(Messages(),
                  std::vector<std::string>{"Could not export the sky to " + path + "\rThe file could not be written."});
    }
}

// A new ds_list holding these values.
double NewList(CInstance* self, const std::vector<double>& values) {
    CompiledLocal call;
    const double list = app::CallReal(self, self, &call, spyrofn::ds_list_create);
    for (double v : values) app::Call(self, self, &call, spyrofn::ds_list_add, list, v);
    return list;
}

// oButExport2 asks for a Spyro sky file and hands the answer to export_sky_spyro, which writes
// the sectors a Spyro 1 import left in the controller's sector_list.
TEST_F(ExportButtonTest, TheSpyroButtonAsksForASkyFile) {
    ExportWorld::Dialogs().saveAnswers = {""};
    SpyroExportButton_Click(m_World.spyroButton(), m_World.spyroButton());
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].filter, ".sky");
    EXPECT_EQ(Requests()[0].defaultName, "skybox.sky");
    EXPECT_EQ(Requests()[0].folder, m_Work + "/");
    EXPECT_EQ(Requests()[0].title, "Export sky as Spyro skybox");
    EXPECT_EQ(Text(project::directory), m_Work + "/");

    if (app::CodeEntry_Script("ksc_Script_export_sky_spyro") == UnbuiltScriptFunction<57>) {
        GTEST_SKIP() << "export_sky_spyro is not built yet (code-table entry ksc_Script_export_sky_spyro)";
    }
    ExportSky_Starting(m_Self);
    std::vector<double> sectors;
    for (int i = 0; i < 41; ++i) sectors.push_back(NewList(m_Self, {double(i), double(-i), double(2 * i), 1000.0 + i, 7}));
    Set(spyro::sector_list, NewList(m_Self, sectors));
    const std::string path = m_Other + "/skybox.sky";
    ExportWorld::Dialogs().saveAnswers = {path};
    SpyroExportButton_Click(m_World.spyroButton(), m_World.spyroButton());
    EXPECT_EQ(Text(project::directory), m_Other + "/");
    EXPECT_TRUE(OnDisk(path));
    EXPECT_EQ(ReadDisk(path).size(), 3072u);
    EXPECT_TRUE(Messages().empty());
}

// --- the draw event -------------------------------------------------------------------------

// What the draw event drew and the left button's state it reads.
struct DrawLog {
    std::vector<std::vector<double>> backgrounds;  // draw_sprite_ext's arguments
    int selves = 0;                                // draw_self calls
    double held = 0, pressed = 0;
};
DrawLog& Drawn() {
    static DrawLog log;
    return log;
}
void RecordBackground(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    std::vector<double> values;
    for (int i = 0; i < argc; ++i) values.push_back(DynValue_ToReal(&args[i]));
    Drawn().backgrounds.push_back(values);
    DynValue_SetUndefined(result);
}
void RecordSelf(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    ++Drawn().selves;
    DynValue_SetUndefined(result);
}
void LeftHeld(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetReal(result, Drawn().held); }
void LeftPressed(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetReal(result, Drawn().pressed);
}

// Binds a reference to a test built-in for the life of the object.
class Rebind {
public:
    Rebind(CompiledNameRef& ref, const char* name, BuiltinHandler handler, int argc) : m_Ref(ref), m_Bound(ref.id) {
        int index = -1;
        if (!Code_Function_Find(name, &index)) {
            Function_Add(name, handler, argc, 0);
            Code_Function_Find(name, &index);
        }
        ref.id = index;
    }
    ~Rebind() { m_Ref.id = m_Bound; }

private:
    CompiledNameRef& m_Ref;
    int32_t m_Bound;
};

// Hover needs the pointer on the 32-pixel square (its borders included) and the pointer gate
// open; the held look turns the background half a turn over the same square, tinted grey; a
// click is a press while hovering, and only a click opens the dialog.
TEST_F(ExportButtonTest, TheDrawEventHoversHoldsAndClicks) {
    Rebind background(fn::draw_sprite_ext, "test_draw_sprite_ext", RecordBackground, 9);
    Rebind self(fn::draw_self, "test_draw_self", RecordSelf, 0);
    Rebind held(fn::mouse_check_button, "test_mouse_check_button", LeftHeld, 1);
    Rebind pressed(fn::mouse_check_button_pressed, "test_mouse_check_button_pressed", LeftPressed, 1);
    struct Case {
        const char* what;
        double mouseX, mouseY, gate, held, pressed;
        double hover, down;
        bool dialog;
    };
    // The button stands at (152, 8).
    const Case cases[] = {
        {"away", 100, 100, 1, 0, 0, 0, 0, false},
        {"hovered", 160, 20, 1, 0, 0, 1, 0, false},
        {"on the far corner", 184, 40, 1, 0, 0, 1, 0, false},
        {"one past it", 185, 40, 1, 0, 0, 0, 0, false},
        {"pressed", 152, 8, 1, 1, 1, 1, 1, true},
        {"held after the press", 170, 30, 1, 1, 0, 1, 1, false},
        {"held away", 100, 30, 1, 1, 1, 0, 0, false},
        {"gate shut", 170, 30, 0.9, 1, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drawn() = DrawLog{};
        Drawn().held = c.held;
        Drawn().pressed = c.pressed;
        ExportWorld::Pointer() = {c.mouseX, c.mouseY};
        Set(ctl::mouse_over_tools, c.gate);
        Requests().clear();
        ExportWorld::Dialogs().saveAnswers.clear();
        ksc_Object_oButExport_Draw_0(m_World.exportButton(), m_World.exportButton());
        EXPECT_EQ(Requests().size(), c.dialog ? 1u : 0u);
        const double D = c.down;
        EXPECT_EQ(Drawn().backgrounds, (std::vector<std::vector<double>>{
                                           {app::spr::sButBg1, c.hover, 152 + 32 * D, 8 + 32 * D, 1 - 2 * D, 1 - 2 * D, 0,
                                            16777215 - 4210752 * D, 1}}));
        EXPECT_EQ(Drawn().selves, 1);
    }
    // The Spyro button draws alike and asks its own question on a click.
    Drawn() = DrawLog{};
    Drawn().pressed = Drawn().held = 1;
    ExportWorld::Pointer() = {210, 20};
    Set(ctl::mouse_over_tools, 1);
    Requests().clear();
    ksc_Object_oButExport2_Draw_0(m_World.spyroButton(), m_World.spyroButton());
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].title, "Export sky as Spyro skybox");
    EXPECT_EQ(Drawn().backgrounds.size(), 1u);
}

}  // namespace KW_LOCAL
}  // namespace
