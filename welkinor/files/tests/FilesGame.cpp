/*
 * Runs the save, load and autosave scripts in a small bound game. SetUp binds the references and
 * creates four instances, then brings variables, palette and pickers to a known empty state
 * through ClearSky. Scripts run with the controller as both self and other, and the Get and Set
 * helpers reach its variables; the widget helpers reach those of the other instances. The
 * background colour and the recorded messages live outside the fixture, so SetUp resets them for
 * each test.
 */
#include "welkinor/files/tests/FilesGame.h"

#include <cmath>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/GlobalTables.h"
#include "core/Variables.h"
#include "interaction/Families.h"
#include "sprites/GraphicsFunctions.h"
#include "storage/FileFunctions.h"
#include "storage/LoadSave.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/UndoStore.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/FileScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

const CompiledCodeEntry kTestCode[] = {
    Compiled_Script("ksc_Script_save_sky", ksc_Script_save_sky),
    Compiled_Script("ksc_Script_load_sky", ksc_Script_load_sky),
    Compiled_Script("ksc_Script_scr_autosave", ksc_Script_scr_autosave),
};

// SetUp gives Bind the data of this same list that TestLink passes on, so it must stay one static
// list and not be rebuilt for each call.
const std::vector<CompiledNameRef*>& VariableRefs() {
    static const std::vector<CompiledNameRef*> refs =
        TestGame_Joined({SkyModel_VariableRefs(), Edit_VariableRefs(), Files_VariableRefs()});
    return refs;
}
const std::vector<CompiledNameRef*>& FunctionRefs() {
    static const std::vector<CompiledNameRef*> refs =
        TestGame_Joined({SkyModel_FunctionRefs(), Edit_FunctionRefs(), Files_FunctionRefs()});
    return refs;
}

CompiledLinkInfo* TestLink(CompiledLinkInfo* info) {
    return TestGame_FillLink(info, kTestCode, std::size(kTestCode), VariableRefs(), FunctionRefs());
}

// --- the built-ins of the test game ---------------------------------------------------------

bool ReadWorkingDirectory(CInstance*, int32_t, DynValue* result) {
    const char* folder = LoadSave_GetWorkingDirectory();
    // With no folder set the variable reads as an empty string.
    DynValue_SetString(result, folder ? folder : "");
    return true;
}

// The mesh tests' built-ins (show_message recording its texts), and the families of the file
// names, the dialogs and the window caption that the file buttons' names bind to.
void RegisterBuiltins() {
    // One name stands for each family of built-ins: the family is added only if that name isn't
    // found, so SetUp can call this before every test without adding a family twice.
    TestGame_RegisterBuiltins();
    int found = -1;
    if (!Code_Function_Find("filename_path", &found)) InitFileFunctions();
    if (!Code_Function_Find("show_question", &found)) InitInteractionFunctions();
    if (!Code_Function_Find("window_set_caption", &found)) InitGraphicsFunctions();
    TestGame_AddBackgroundColour();
    if (Variable_BuiltIn_Find("working_directory") < 0) {
        Variable_BuiltIn_Add("working_directory", ReadWorkingDirectory, nullptr);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void FilesGame::SetUp() {
    using namespace KW_LOCAL;
    FileAreaTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before its folders are used.
    if (HasFatalFailure()) return;
    LoadSave_SetWorkingDirectory((m_Bundle + "/").c_str());

    RegisterBuiltins();
    Messages().clear();
    TestGame_BackgroundColour() = 0;
    // The epsilon is a global; it's set here and again in TearDown so that a change made during
    // one test doesn't reach the next.
    g_MathEpsilon = 1e-10;

    std::string fault;
    // On failure this leaves SetUp before the instances exist. GoogleTest then skips the test body
    // but still calls TearDown.
    ASSERT_TRUE(m_Binding.Bind(TestLink, VariableRefs().data(), &fault)) << fault;
    m_Self = m_Binding.AddInstance(app::obj::oController, 100000);
    m_Palette = m_Binding.AddInstance(app::obj::oPalette, 100001);
    m_Rainbow = m_Binding.AddInstance(app::obj::oRainbow, 100002);
    m_Value = m_Binding.AddInstance(app::obj::oValue, 100003);
    for (const CompiledNameRef* v : {&ctl::num_undo_layers, &ctl::num_redo_layers, &ctl::ask_if_save,
                                     &ctl::undo_worthy, &ctl::last_autosave, &ctl::num_relevant_vertices}) {
        Set(*v, 0);
    }
    // Comes last because it writes through all four instances, which must have been added by then.
    ClearSky();
}

void FilesGame::TearDown() {
    UndoStore_Free();
    m_Binding.Unbind();
    g_MathEpsilon = 1e-10;

    // Checked after the undo store is freed and the game unbound, so errors recorded during those
    // steps fail the test too.
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    FileAreaTest::TearDown();
}

// Passes the name as the script's only argument. A result that isn't a real number fails the test
// and comes back as NAN, which equals nothing, so a caller's own comparison fails as well.
double FilesGame::RunWithName(CompiledScriptFunction script, const std::string& name) {
    CompiledLocal argument, result;
    DynValue_SetString(&argument, name.c_str());
    DynValue* argv[] = {&argument};
    script(m_Self, m_Self, &result, 1, argv);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    return result.Kind() == VALUE_REAL ? result.real : NAN;
}

double FilesGame::Save(const std::string& name) { return RunWithName(ksc_Script_save_sky, name); }
double FilesGame::Load(const std::string& name) { return RunWithName(ksc_Script_load_sky, name); }
void FilesGame::Autosave() { Run(ksc_Script_scr_autosave); }

void FilesGame::Run(CompiledScriptFunction script) {
    CompiledLocal result;
    script(m_Self, m_Self, &result, 0, nullptr);
}

double FilesGame::Get(const CompiledNameRef& variable) { return app::Get(m_Self, variable); }
void FilesGame::Set(const CompiledNameRef& variable, double value) { app::Set(m_Self, variable, value); }
double FilesGame::GetAt(const CompiledNameRef& variable, double index) { return app::Get(m_Self, variable, index); }
void FilesGame::SetAt(const CompiledNameRef& variable, double index, double value) {
    app::Set(m_Self, variable, index, value);
}

// A negative index means a plain variable; 0 already addresses the first element of an array.
double FilesGame::WidgetGet(CInstance* widget, const CompiledNameRef& variable, double index) {
    return index < 0 ? app::Get(widget, variable) : app::Get(widget, variable, index);
}
void FilesGame::WidgetSet(CInstance* widget, const CompiledNameRef& variable, double value, double index) {
    if (index < 0) {
        app::Set(widget, variable, value);
    } else {
        app::Set(widget, variable, index, value);
    }
}

// Only the count of sketch lines is reset. Their old array entries may stay, since View reads no
// further than the count and AddSketchLine overwrites from index 0.
void FilesGame::ClearSky() {
    SkyMesh_Write(m_Self, SkyMeshState{});
    Set(ctl::num_sketchlines, 0);
    Set(ctl::current_layer, 0);
    TestGame_BackgroundColour() = 0;
    for (double k = 0; k < 40; k += 1) WidgetSet(m_Palette, palette::color, 0, k);
    WidgetSet(m_Palette, palette::current_color_l, 0);
    WidgetSet(m_Palette, palette::current_color_r, 1);
    WidgetSet(m_Palette, palette::last, 0);
    WidgetSet(m_Rainbow, picker::hue, 0);
    WidgetSet(m_Value, picker::value, 0);
    WidgetSet(m_Value, picker::saturation, 0);
}

// The new line goes in at the current count, and the count is raised after its values are set:
// with two lines present it gets index 2, which is returned, and the count becomes 3. The ends are
// x1, y1, z1, x2, y2, z2.
double FilesGame::AddSketchLine(const std::array<double, 6>& ends, bool erased) {
    const double i = Get(ctl::num_sketchlines);
    const CompiledNameRef* columns[] = {&ctl::sketch_x1, &ctl::sketch_y1, &ctl::sketch_z1,
                                        &ctl::sketch_x2, &ctl::sketch_y2, &ctl::sketch_z2};
    for (size_t k = 0; k < 6; ++k) SetAt(*columns[k], i, ends[k]);
    SetAt(ctl::sketch_erased, i, erased ? 1 : 0);
    Set(ctl::num_sketchlines, i + 1);
    return i;
}

double FilesGame::Background() const { return TestGame_BackgroundColour(); }
void FilesGame::SetBackground(double colour) { TestGame_BackgroundColour() = colour; }

// Collects what a test compares before and after a script: mesh, background, the 40 palette
// colours that ClearSky also covers, pickers, sketch lines and current layer.
SkyView FilesGame::View() {
    SkyView v;
    v.mesh = SkyMesh_Read(m_Self);
    // These three are emptied so that two views differing only in them compare equal.
    v.mesh.x2d.clear();
    v.mesh.y2d.clear();
    v.mesh.d2d.clear();
    v.background = TestGame_BackgroundColour();
    for (double k = 0; k < 40; k += 1) v.palette.push_back(WidgetGet(m_Palette, palette::color, k));
    v.picker = {WidgetGet(m_Rainbow, picker::hue), WidgetGet(m_Value, picker::value),
                WidgetGet(m_Value, picker::saturation)};
    // Erased lines are kept in the view with their flag beside them, so sketch and sketchErased
    // have equal lengths.
    for (double i = 0; i < Get(ctl::num_sketchlines); i += 1) {
        v.sketch.push_back({GetAt(ctl::sketch_x1, i), GetAt(ctl::sketch_y1, i), GetAt(ctl::sketch_z1, i),
                            GetAt(ctl::sketch_x2, i), GetAt(ctl::sketch_y2, i), GetAt(ctl::sketch_z2, i)});
        v.sketchErased.push_back(GetAt(ctl::sketch_erased, i));
    }
    v.currentLayer = Get(ctl::current_layer);
    return v;
}

// Returns the shared list itself, not a copy, which is what lets SetUp clear it.
std::vector<std::string>& FilesGame::Messages() { return TestGame_ShownMessages(); }
