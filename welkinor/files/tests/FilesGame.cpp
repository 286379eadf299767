#include "welkinor/files/tests/FilesGame.h"

#include <algorithm>
#include <cmath>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"
#include "sprites/DrawColourFunctions.h"
#include "sprites/GameFunctions.h"
#include "storage/LoadSave.h"
#include "storage/DSFunctions.h"
#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/UndoStore.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/FileScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

std::vector<std::string>& FilesGame_Messages();

namespace {

const CompiledCodeEntry kTestCode[] = {
    Compiled_Script("ksc_Script_save_sky", ksc_Script_save_sky),
    Compiled_Script("ksc_Script_load_sky", ksc_Script_load_sky),
    Compiled_Script("ksc_Script_scr_autosave", ksc_Script_scr_autosave),
};

std::vector<CompiledNameRef*> Joined(std::initializer_list<CompiledNameRef* const*> lists) {
    std::vector<CompiledNameRef*> all;
    for (CompiledNameRef* const* list : lists) {
        for (CompiledNameRef* const* r = list; *r; ++r) all.push_back(*r);
    }
    all.push_back(nullptr);
    return all;
}
const std::vector<CompiledNameRef*>& VariableRefs() {
    static const std::vector<CompiledNameRef*> refs =
        Joined({SkyModel_VariableRefs(), Edit_VariableRefs(), Files_VariableRefs()});
    return refs;
}
const std::vector<CompiledNameRef*>& FunctionRefs() {
    static const std::vector<CompiledNameRef*> refs =
        Joined({SkyModel_FunctionRefs(), Edit_FunctionRefs(), Files_FunctionRefs()});
    return refs;
}

CompiledLinkInfo* TestLink(CompiledLinkInfo* info) {
    info->dataFile = nullptr;
    info->dataSize = 0;
    info->globalVariableCount = 0;
    info->instanceVariableCount = static_cast<int32_t>(VariableRefs().size()) - 1;
    info->codeEntryCount = static_cast<int32_t>(std::size(kTestCode));
    info->variableRefs = VariableRefs().data();
    info->functionRefs = FunctionRefs().data();
    info->codeTable = kTestCode;
    return info;
}

// --- the built-ins of the test game ---------------------------------------------------------

void RecordMessage(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* text = argc > 0 && args[0].Kind() == VALUE_STRING ? DynValue_GetText(&args[0]) : nullptr;
    FilesGame_Messages().push_back(text ? text : "<not a text>");
    DynValue_SetUndefined(result);
}

// Hue, saturation and value of a colour, each 0 to 255.
std::array<double, 3> HueSaturationValue(double colour) {
    const int32_t c = static_cast<int32_t>(colour);
    const double r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
    const double high = std::max({r, g, b}), low = std::min({r, g, b}), range = high - low;
    double hue = 0;
    if (range > 0) {
        if (high == r) hue = std::fmod((g - b) / range + 6, 6);
        else if (high == g) hue = (b - r) / range + 2;
        else hue = (r - g) / range + 4;
    }
    return {std::round(hue * 255 / 6), high > 0 ? std::round(range * 255 / high) : 0, high};
}
template <int Part>
void ColourPart(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, HueSaturationValue(argc > 0 ? DynValue_ToReal(&args[0]) : 0)[Part]);
}

double g_Background = 0;
bool ReadBackground(CInstance*, int32_t, DynValue* result) {
    DynValue_SetReal(result, g_Background);
    return true;
}
bool WriteBackground(CInstance*, int32_t, const DynValue* value) {
    g_Background = std::nearbyint(DynValue_ToReal(value));
    return true;
}
bool ReadWorkingDirectory(CInstance*, int32_t, DynValue* result) {
    const char* folder = LoadSave_GetWorkingDirectory();
    DynValue_SetString(result, folder ? folder : "");
    return true;
}

void RegisterBuiltins() {
    int found = -1;
    if (!Code_Function_Find("point_distance_3d", &found)) InitMathFunctions();
    if (!Code_Function_Find("ds_grid_create", &found)) InitDSFunctions();
    InitColourFunctions();
    InitGameFunctions();
    if (!Code_Function_Find("show_message", &found)) Function_Add("show_message", RecordMessage, 1, 0);
    if (!Code_Function_Find("color_get_hue", &found)) Function_Add("color_get_hue", ColourPart<0>, 1, 0);
    if (!Code_Function_Find("color_get_saturation", &found)) Function_Add("color_get_saturation", ColourPart<1>, 1, 0);
    if (!Code_Function_Find("color_get_value", &found)) Function_Add("color_get_value", ColourPart<2>, 1, 0);
    if (Variable_BuiltIn_Find("background_color") < 0) {
        Variable_BuiltIn_Add("background_color", ReadBackground, WriteBackground);
    }
    if (Variable_BuiltIn_Find("working_directory") < 0) {
        Variable_BuiltIn_Add("working_directory", ReadWorkingDirectory, nullptr);
    }
}

}  // namespace

std::vector<std::string>& FilesGame_Messages() {
    static std::vector<std::string> messages;
    return messages;
}

void FilesGame::SetUp() {
    FileAreaTest::SetUp();
    if (HasFatalFailure()) return;
    LoadSave_SetWorkingDirectory((m_Bundle + "/").c_str());

    RegisterBuiltins();
    Messages().clear();
    g_Background = 0;
    g_MathEpsilon = 1e-10;

    m_SavedObjects = g_pObjectMap;
    m_Objects.Init(OBJECT_MAP_BUCKETS);
    g_pObjectMap = &m_Objects;

    // Load: take the link, bind the references by name, size the instances' slot arrays.
    m_SavedVariableCount = g_InstanceVariableCount;
    Compiled_SetLinkProvider(TestLink);
    Compiled_TakeLink();
    ASSERT_EQ(Code_BindReferences(), 0);
    int32_t slots = 0;
    for (CompiledNameRef* const* r = VariableRefs().data(); *r; ++r) {
        if (Variable_BuiltIn_Find((*r)->name) >= 0) continue;
        ASSERT_GE((*r)->id, VARIABLE_ID_BASE) << (*r)->name;
        slots = std::max(slots, (*r)->id - VARIABLE_ID_BASE + 1);
    }
    g_InstanceVariableCount = slots;
    m_SavedGlobal = g_pGlobalObject;
    g_pGlobalObject = ZUObjectBase_Alloc(slots, VALUE_UNSET);

    m_Self = AddInstance(app::obj::oController, 100000);
    m_Palette = AddInstance(app::obj::oPalette, 100001);
    m_Rainbow = AddInstance(app::obj::oRainbow, 100002);
    m_Value = AddInstance(app::obj::oValue, 100003);
    for (const CompiledNameRef* v : {&ctl::num_undo_layers, &ctl::num_redo_layers, &ctl::ask_if_save,
                                     &ctl::undo_worthy, &ctl::last_autosave, &ctl::num_relevant_vertices}) {
        Set(*v, 0);
    }
    ClearSky();
}

void FilesGame::TearDown() {
    UndoStore_Free();
    m_Instances.clear();
    if (g_pGlobalObject && g_pGlobalObject != m_SavedGlobal) ZUObjectBase_Release(g_pGlobalObject);
    g_pGlobalObject = m_SavedGlobal;
    g_InstanceVariableCount = m_SavedVariableCount;
    Compiled_SetLinkProvider(nullptr);
    m_Objects.Clear(HASH_DELETE_VALUE);
    m_Objects.Free();
    g_pObjectMap = m_SavedObjects;
    g_MathEpsilon = 1e-10;

    EXPECT_EQ(Errors(), std::vector<std::string>{});
    FileAreaTest::TearDown();
}

CInstance* FilesGame::AddInstance(int32_t objectIndex, int32_t id) {
    auto* object = new CObjectDef(objectIndex);
    object->SetName(app::obj::kNames[objectIndex]);
    m_Objects.Insert(objectIndex, object);
    m_Instances.push_back(std::make_unique<CInstance>(0, 0, id, objectIndex, true));
    return m_Instances.back().get();
}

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

void FilesGame::ClearSky() {
    SkyMesh_Write(m_Self, SkyMeshState{});
    Set(ctl::num_sketchlines, 0);
    Set(ctl::current_layer, 0);
    g_Background = 0;
    for (double k = 0; k < 40; k += 1) WidgetSet(m_Palette, palette::color, 0, k);
    WidgetSet(m_Palette, palette::current_color_l, 0);
    WidgetSet(m_Palette, palette::current_color_r, 1);
    WidgetSet(m_Palette, palette::last, 0);
    WidgetSet(m_Rainbow, picker::hue, 0);
    WidgetSet(m_Value, picker::value, 0);
    WidgetSet(m_Value, picker::saturation, 0);
}

double FilesGame::AddSketchLine(const std::array<double, 6>& ends, bool erased) {
    const double i = Get(ctl::num_sketchlines);
    const CompiledNameRef* columns[] = {&ctl::sketch_x1, &ctl::sketch_y1, &ctl::sketch_z1,
                                        &ctl::sketch_x2, &ctl::sketch_y2, &ctl::sketch_z2};
    for (size_t k = 0; k < 6; ++k) SetAt(*columns[k], i, ends[k]);
    SetAt(ctl::sketch_erased, i, erased ? 1 : 0);
    Set(ctl::num_sketchlines, i + 1);
    return i;
}

double FilesGame::Background() const { return g_Background; }
void FilesGame::SetBackground(double colour) { g_Background = colour; }

SkyView FilesGame::View() {
    SkyView v;
    v.mesh = SkyMesh_Read(m_Self);
    v.mesh.x2d.clear();
    v.mesh.y2d.clear();
    v.mesh.d2d.clear();
    v.background = g_Background;
    for (double k = 0; k < 40; k += 1) v.palette.push_back(WidgetGet(m_Palette, palette::color, k));
    v.picker = {WidgetGet(m_Rainbow, picker::hue), WidgetGet(m_Value, picker::value),
                WidgetGet(m_Value, picker::saturation)};
    for (double i = 0; i < Get(ctl::num_sketchlines); i += 1) {
        v.sketch.push_back({GetAt(ctl::sketch_x1, i), GetAt(ctl::sketch_y1, i), GetAt(ctl::sketch_z1, i),
                            GetAt(ctl::sketch_x2, i), GetAt(ctl::sketch_y2, i), GetAt(ctl::sketch_z2, i)});
        v.sketchErased.push_back(GetAt(ctl::sketch_erased, i));
    }
    v.currentLayer = Get(ctl::current_layer);
    return v;
}

std::vector<std::string>& FilesGame::Messages() { return FilesGame_Messages(); }
