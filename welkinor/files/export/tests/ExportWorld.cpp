#include "welkinor/files/export/tests/ExportWorld.h"

#include <algorithm>
#include <string>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"
#include "graphics/D3DFunctions.h"
#include "interaction/Families.h"
#include "sprites/DrawColourFunctions.h"
#include "sprites/GameFunctions.h"
#include "sprites/GraphicsFunctions.h"
#include "storage/BufferFunctions.h"
#include "storage/DSFunctions.h"
#include "storage/FileFunctions.h"
#include "storage/MathFunctions.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/link/LinkRecord.h"

namespace {

// The program's link record, without its data file.
CompiledLinkInfo* TestLink(CompiledLinkInfo* info) { return WelkinorLink_Fill(info, nullptr, 0); }

// The dialogs of the test: save dialogs answered from the queue, messages recorded, the rest
// answered as no user would.
class TestDialogs final : public IDialogs {
public:
    const char* Name() const override { return "export tests"; }
    void ShowMessage(const std::string&, const std::string& text) override {
        ExportWorld::Dialogs().messages.push_back(text);
    }
    bool AskQuestion(const std::string&, const std::string&) override { return false; }
    bool GetString(const std::string&, const std::string&, const std::string&, std::string*) override {
        return false;
    }
    bool OpenFile(const FileDialogRequest&, std::string*) override { return false; }
    bool SaveFile(const FileDialogRequest& request, std::string* chosen) override {
        DialogLog& log = ExportWorld::Dialogs();
        log.saveRequests.push_back(request);
        if (log.saveAnswers.empty()) return false;
        *chosen = log.saveAnswers.front();
        log.saveAnswers.pop_front();
        return !chosen->empty();
    }
    ErrorFormChoice ShowErrorForm(const std::string&, bool) override { return ErrorFormChoice::Ignore; }
    int32_t OpenModeless(const ModelessRequest&) override { return 0; }
    bool TakeModelessAnswer(int32_t, ModelessAnswer*) override { return false; }
    void CloseModeless(int32_t) override {}
};

template <double TestDate::*Field>
bool ReadDate(CInstance*, int32_t, DynValue* result) {
    DynValue_SetReal(result, ExportWorld::Date().*Field);
    return true;
}
bool ReadBackground(CInstance*, int32_t, DynValue* result) {
    DynValue_SetReal(result, ExportWorld::Background());
    return true;
}

template <double TestPointer::*Field>
bool ReadPointer(CInstance*, int32_t, DynValue* result) {
    DynValue_SetReal(result, ExportWorld::Pointer().*Field);
    return true;
}
template <float CInstance::*Field>
bool ReadPlace(CInstance* self, int32_t, DynValue* result) {
    DynValue_SetReal(result, self ? self->*Field : 0);
    return true;
}

void AddVariable(const char* name, BuiltinVariableGetter getter) {
    if (Variable_BuiltIn_Find(name) < 0) Variable_BuiltIn_Add(name, getter, nullptr);
}

void RegisterBuiltins() {
    int found = -1;
    if (!Code_Function_Find("string_replace", &found)) InitMathFunctions();
    if (!Code_Function_Find("filename_ext", &found)) InitFileFunctions();
    if (!Code_Function_Find("get_save_filename_ext", &found)) InitInteractionFunctions();
    if (!Code_Function_Find("event_perform", &found)) InitMiscFunctions();
    if (!Code_Function_Find("display_get_gui_width", &found)) InitSystemQueryFunctions();
    if (!Code_Function_Find("ds_grid_create", &found)) InitDSFunctions();
    if (!Code_Function_Find("buffer_create", &found)) InitBufferFunctions();
    if (!Code_Function_Find("surface_create", &found)) InitGraphicsFunctions();
    InitGameFunctions();
    InitColourFunctions();
    Init3DFunctions();
    AddVariable("background_color", ReadBackground);
    AddVariable("current_year", ReadDate<&TestDate::year>);
    AddVariable("current_month", ReadDate<&TestDate::month>);
    AddVariable("current_day", ReadDate<&TestDate::day>);
    AddVariable("current_hour", ReadDate<&TestDate::hour>);
    AddVariable("current_minute", ReadDate<&TestDate::minute>);
    AddVariable("current_second", ReadDate<&TestDate::second>);
    AddVariable("mouse_x", ReadPointer<&TestPointer::x>);
    AddVariable("mouse_y", ReadPointer<&TestPointer::y>);
    AddVariable("x", ReadPlace<&CInstance::m_X>);
    AddVariable("y", ReadPlace<&CInstance::m_Y>);
}

}  // namespace

DialogLog& ExportWorld::Dialogs() {
    static DialogLog log;
    return log;
}

TestDate& ExportWorld::Date() {
    static TestDate date;
    return date;
}

TestPointer& ExportWorld::Pointer() {
    static TestPointer pointer;
    return pointer;
}

double& ExportWorld::Background() {
    static double colour = 0;
    return colour;
}

bool ExportWorld::Start(std::string* fault) {
    RegisterBuiltins();
    Dialogs() = DialogLog{};
    Date() = TestDate{};
    Pointer() = TestPointer{};
    Background() = 0;
    Dialogs_Set(std::make_unique<TestDialogs>());
    g_MathEpsilon = 1e-10;

    m_SavedObjects = g_pObjectMap;
    m_Objects.Init(OBJECT_MAP_BUCKETS);
    g_pObjectMap = &m_Objects;

    // Load: take the link, bind the references by name, size the instances' slot arrays.
    m_SavedVariableCount = g_InstanceVariableCount;
    Compiled_SetLinkProvider(TestLink);
    Compiled_TakeLink();
    if (Code_BindReferences() != 0) {
        *fault = "unresolved built-ins:";
        for (int32_t i = 0; i < Code_UnresolvedFunctionCount(); ++i) *fault += std::string(" ") + Code_UnresolvedFunctionName(i);
        return false;
    }
    int32_t slots = 0;
    for (CompiledNameRef* const* r = WelkinorLink_VariableRefs(); *r; ++r) {
        if (Variable_BuiltIn_Find((*r)->name) >= 0) continue;
        slots = std::max(slots, (*r)->id - VARIABLE_ID_BASE + 1);
    }
    g_InstanceVariableCount = slots;
    m_SavedGlobal = g_pGlobalObject;
    g_pGlobalObject = ZUObjectBase_Alloc(slots, VALUE_UNSET);

    m_Controller = AddInstance(app::obj::oController, 100000, 0, 0);
    m_Button = AddInstance(app::obj::oButExport, 100001, 152, 8);
    m_SpyroButton = AddInstance(app::obj::oButExport2, 100002, 200, 8);
    return true;
}

void ExportWorld::Stop() {
    m_Instances.clear();
    if (g_pGlobalObject && g_pGlobalObject != m_SavedGlobal) ZUObjectBase_Release(g_pGlobalObject);
    g_pGlobalObject = m_SavedGlobal;
    g_InstanceVariableCount = m_SavedVariableCount;
    Compiled_SetLinkProvider(nullptr);
    m_Objects.Clear(HASH_DELETE_VALUE);
    m_Objects.Free();
    g_pObjectMap = m_SavedObjects;
    g_MathEpsilon = 1e-10;
    Dialogs_Set(Dialogs_CreateHeadless());
}

CInstance* ExportWorld::AddInstance(int32_t objectIndex, int32_t id, float x, float y) {
    auto* object = new CObjectDef(objectIndex);
    object->SetName(app::obj::kNames[objectIndex]);
    m_Objects.Insert(objectIndex, object);
    m_Instances.push_back(std::make_unique<CInstance>(x, y, id, objectIndex, true));
    return m_Instances.back().get();
}
