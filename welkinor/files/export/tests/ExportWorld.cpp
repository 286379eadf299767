/*
 * Gives export scripts enough of the runner to work without the program's data file. Starting
 * registers the built-ins, resets the shared records, installs the recording dialogs, binds the
 * script references and then makes the instances. The dialog log, date, pointer and background
 * colour are process-wide statics: tests change them between calls and the registered getters read
 * them when a script asks. Stopping unbinds the game and puts headless dialogs back.
 */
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
namespace KW_LOCAL {

// The program's link record, without its data file.
CompiledLinkInfo* TestLink(CompiledLinkInfo* info) { return WelkinorLink_Fill(info, nullptr, 0); }

// The field is a template argument, so year and month get getters of their own from one body. The
// value is read at the call, so a date set after Start still counts.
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
    // Without an instance the place reads as 0.
    DynValue_SetReal(result, self ? self->*Field : 0);
    return true;
}

void AddVariable(const char* name, BuiltinVariableGetter getter) {
    // A name that is already registered keeps its getter, so a second Start adds no duplicate.
    if (Variable_BuiltIn_Find(name) < 0) Variable_BuiltIn_Add(name, getter, nullptr);
}

void RegisterBuiltins() {
    // One function of a family is looked up to tell whether that family is registered; the index
    // put in found is not used.
    int found = -1;
    if (!Code_Function_Find("string_replace", &found)) InitMathFunctions();
    if (!Code_Function_Find("filename_ext", &found)) InitFileFunctions();
    if (!Code_Function_Find("get_save_filename_ext", &found)) InitInteractionFunctions();
    if (!Code_Function_Find("event_perform", &found)) InitMiscFunctions();
    if (!Code_Function_Find("display_set_gui_size", &found)) InitZunaFunctions();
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

}  // namespace KW_LOCAL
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
    KW_LOCAL::RegisterBuiltins();
    // The records outlive an ExportWorld, so without this reset a test would see the messages and
    // date of the one before.
    Dialogs() = DialogLog{};
    Date() = TestDate{};
    Pointer() = TestPointer{};
    Background() = 0;
    Dialogs_Set(std::make_unique<RecordingDialogs>(&Dialogs()));
    g_MathEpsilon = 1e-10;

    // Instances are added after the binding has succeeded. On failure the reason is in fault and
    // the instance pointers keep their old values, null in a new world.
    if (!m_Binding.Bind(KW_LOCAL::TestLink, WelkinorLink_VariableRefs(), fault)) return false;
    m_Controller = m_Binding.AddInstance(app::obj::oController, 100000);
    m_Button = m_Binding.AddInstance(app::obj::oButExport, 100001, 152, 8);
    m_SpyroButton = m_Binding.AddInstance(app::obj::oButExport2, 100002, 200, 8);
    return true;
}

void ExportWorld::Stop() {
    m_Binding.Unbind();
    // The epsilon is global, so a change made during a test must not reach the next one.
    g_MathEpsilon = 1e-10;
    Dialogs_Set(Dialogs_CreateHeadless());
}
