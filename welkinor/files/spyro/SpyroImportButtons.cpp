// The Spyro import buttons, and what every caller of the imports does around them.
//
// oSpyroImport (placed in the room) and oSpyroImport1 and oSpyroImport2 (never placed) are
// toolbar buttons of the common kind: a 32 × 32 hit rectangle from their position, the pointer
// gate of oController's mouse_over_tools, the background sButBg1 showing the hover and the held
// look, the icon over it. They act on a left press in their pre-draw event and only draw in
// their draw event. The action, with oController as self: the open dialog; for a chosen file
// that exists, directory becomes its folder; the import (oSpyroImport by the variant test, the
// others always with their game's import, after keeping the folder in nubiform.ini); and, when
// the sky replaced the mesh, the mesh completed (oSpyroImport also makes default_layer the
// current layer), undo_worthy cleared, one undo snapshot taken and nothing left to redo. A file
// refused by the variant test or by the import changes nothing but the folder.
#include <cmath>
#include <cstring>
#include <string>

#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/files/spyro/SpyroImport.h"
#include "welkinor/files/spyro/SpyroNames.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/SpyroSkyFile.h"
#include "welkinor/mesh/MeshScripts.h"

// --- what every caller of the imports does ----------------------------------------------------

bool SpyroSky_ImportByType(CInstance* self, CInstance* other, const std::string& path) {
    using namespace app;
    CompiledLocal argument, call;
    DynValue_SetString(&argument, path.c_str());
    DynValue* argv[] = {&argument};
    const double variant = Compiled_Real(ksc_Script_spyro_sky_get_type(self, other, &call, 1, argv));
    if (Compiled_EqualReal(variant, 1)) return IsTrue(ksc_Script_load_spyro1_sky(self, other, &call, 1, argv));
    if (Compiled_EqualReal(variant, 2)) return IsTrue(ksc_Script_load_spyro2_sky(self, other, &call, 1, argv));
    SpyroRefuseFile(self, other);
    return false;
}

void SpyroSky_RelinkAfterImport(CInstance* self, CInstance* other) {
    using namespace app;
    CompiledLocal call;
    Set(self, ctl::num_selected_vertices, 0);
    CallScript(ksc_Script_triangles_update_neighbors_and_edges, self, other, &call);
}

void SpyroSky_RebuildAfterImport(CInstance* self, CInstance* other) {
    using namespace app;
    Set(self, ctl::current_layer, Get(self, ctl::default_layer));
    SpyroSky_RelinkAfterImport(self, other);
}

// --- the buttons ---------------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {
using namespace app;

constexpr double mb_left = 1;
// sButBg1, the buttons' background (37 × 37, origin 2, 2): the held look is drawn about the
// rectangle's far corner, 32 pixels on.
constexpr double sButBg1 = 52;
constexpr double kButtonSize = 32;

enum class Loader { ByType, Spyro1, Spyro2 };

struct ImportButton {
    const char* description;
    const char* filter;
    const char* caption;
    Loader loader;
};

constexpr ImportButton kSpyroImport{"Import Spyro sky", "Spyro sky(.sky)|*.sky", "Load Spyro sky from file. (Sky.sky)",
                                    Loader::ByType};
constexpr ImportButton kSpyroImport1{"Import Spyro 1 sky", "Spyro 1 sky(.sky)|*.sky",
                                     "Load Spyro 1 sky from file. (Sky.sky)", Loader::Spyro1};
constexpr ImportButton kSpyroImport2{"Import Spyro 2 or 3 sky", "Spyro 2 or 3 sky(.sky)|*.sky",
                                     "Load Spyro 2 or 3 sky from file. (Sky.sky)", Loader::Spyro2};

// A script of another part of the application, called through its entry in the code table of
// the link in force, found by its name.
void CallLinkedScript(const char* name, CInstance* self, CInstance* other, double a, double b) {
    const CompiledLinkInfo& link = Compiled_GetLink();
    for (int32_t i = 0; link.codeTable && i < link.codeEntryCount; ++i) {
        const CompiledCodeEntry& entry = link.codeTable[i];
        if (entry.script && entry.name && std::strcmp(entry.name, name) == 0) {
            CompiledLocal call;
            CallScript(entry.script, self, other, &call, a, b);
            return;
        }
    }
    Runtime_Error("%s is not in the code table", name);
}

// description = text; image_speed = 0; tool_pos_lock(0, 0): kept at its distance from the left
// and top edges of the view.
void Create(CInstance* self, CInstance* other, const ImportButton& button, StackTraceEntry& trace) {
    trace.line = 1;
    DynValue_SetString(Var(self, spyro::description), button.description);
    trace.line = 2;
    const DynValue still = DynValue_Real(0);
    Compiled_SetVar(self, spyrobv::image_speed, &still);
    trace.line = 3;
    CallLinkedScript("ksc_Script_tool_pos_lock", self, other, 0, 0);
}

// The pointer within the rectangle from (x, y) to (x + 32, y + 32), borders included, while
// oController's mouse_over_tools lets the toolbar take the mouse.
bool Hover(CInstance* self, CInstance* other) {
    CompiledLocal call;
    const double x = BuiltinReal(self, spyrobv::x);
    const double y = BuiltinReal(self, spyrobv::y);
    const bool inside = IsTrue(CallReal(self, other, &call, spyrofn::point_in_rectangle, BuiltinReal(self, bv::mouse_x),
                                        BuiltinReal(self, bv::mouse_y), x, y, x + kButtonSize, y + kButtonSize));
    return inside && std::trunc(GetOf(obj::oController, spyro::mouse_over_tools)) > 0;
}

// path = get_open_filename_ext(filter, "sky.sky", directory, caption); the chosen file when it
// is a text, not empty, and exists; else "".
std::string ChooseFile(CInstance* self, CInstance* other, const ImportButton& button) {
    CompiledLocal filter, name, caption, path, call;
    DynValue_SetString(&filter, button.filter);
    DynValue_SetString(&name, "sky.sky");
    DynValue_SetString(&caption, button.caption);
    path = *CallValues(self, other, &call, spyrofn::get_open_filename_ext, static_cast<DynValue*>(&filter),
                       static_cast<DynValue*>(&name), Var(self, spyro::directory), static_cast<DynValue*>(&caption));
    if (!IsTrue(CallValues(self, other, &call, spyrofn::is_string, static_cast<DynValue*>(&path)))) return "";
    if (Compiled_EqualReal(Compiled_Real(CallValues(self, other, &call, spyrofn::string_length,
                                                    static_cast<DynValue*>(&path))),
                           0)) {
        return "";
    }
    if (!IsTrue(CallValues(self, other, &call, spyrofn::file_exists, static_cast<DynValue*>(&path)))) return "";
    return DynValue_GetText(&path);
}

// ini_open("nubiform.ini"); ini_write_string("General", "directory", directory); ini_close()
void KeepFolder(CInstance* self, CInstance* other) {
    CompiledLocal file, section, key, call;
    DynValue_SetString(&file, "nubiform.ini");
    DynValue_SetString(&section, "General");
    DynValue_SetString(&key, "directory");
    CallValues(self, other, &call, spyrofn::ini_open, static_cast<DynValue*>(&file));
    CallValues(self, other, &call, spyrofn::ini_write_string, static_cast<DynValue*>(&section),
               static_cast<DynValue*>(&key), Var(self, spyro::directory));
    Call(self, other, &call, spyrofn::ini_close);
}

// The import, with the controller as self.
void Import(CInstance* self, CInstance* other, const ImportButton& button, StackTraceEntry& trace) {
    CompiledLocal call;
    trace.line = 5;
    const std::string path = ChooseFile(self, other, button);
    if (path.empty()) return;
    trace.line = 8;
    CompiledLocal pathValue;
    DynValue_SetString(&pathValue, path.c_str());
    DynValue_Assign(Var(self, spyro::directory), CallValues(self, other, &call, spyrofn::filename_path,
                                                            static_cast<DynValue*>(&pathValue)));
    trace.line = 10;
    bool imported = false;
    DynValue* argv[] = {&pathValue};
    switch (button.loader) {
        case Loader::ByType:
            imported = SpyroSky_ImportByType(self, other, path);
            break;
        case Loader::Spyro1:
            KeepFolder(self, other);
            imported = IsTrue(ksc_Script_load_spyro1_sky(self, other, &call, 1, argv));
            break;
        case Loader::Spyro2:
            KeepFolder(self, other);
            imported = IsTrue(ksc_Script_load_spyro2_sky(self, other, &call, 1, argv));
            break;
    }
    if (!imported) return;
    trace.line = 20;
    if (button.loader == Loader::ByType) {
        SpyroSky_RebuildAfterImport(self, other);
    } else {
        SpyroSky_RelinkAfterImport(self, other);
    }
    trace.line = 24;
    Set(self, ctl::undo_worthy, 0);
    CallScript(ksc_Script_undo_add_layer, self, other, &call);
    Set(self, ctl::num_redo_layers, 0);
}

// The pre-draw event: the import on a left press over the button.
void PreDraw(CInstance* self, CInstance* other, const ImportButton& button, StackTraceEntry& trace) {
    CompiledLocal call;
    trace.line = 1;
    if (!Hover(self, other)) return;
    if (!IsTrue(CallReal(self, other, &call, spyrofn::mouse_check_button_pressed, mb_left))) return;
    trace.line = 3;
    With(self, other, obj::oController,
         [&](CInstance* controller, CInstance* button_) { Import(controller, button_, button, trace); });
}

// The draw event: the background (frame 1 while hovered; turned half a turn and darkened while
// held), then the icon.
void Draw(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    CompiledLocal call;
    trace.line = 1;
    const double hover = Hover(self, other) ? 1 : 0;
    trace.line = 2;
    const double pressed = hover * CallReal(self, other, &call, spyrofn::mouse_check_button, mb_left);
    trace.line = 3;
    const double x = BuiltinReal(self, spyrobv::x);
    const double y = BuiltinReal(self, spyrobv::y);
    Call(self, other, &call, spyrofn::draw_sprite_ext, sButBg1, hover, x + kButtonSize * pressed,
         y + kButtonSize * pressed, 1 - 2 * pressed, 1 - 2 * pressed, 0, 16777215 - 4210752 * pressed, 1);
    trace.line = 4;
    Call(self, other, &call, spyrofn::draw_self);
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oSpyroImport_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSpyroImport_Create_0", 1);
    KW_LOCAL::Create(self, other, KW_LOCAL::kSpyroImport, trace);
}
void ksc_Object_oSpyroImport_Draw_76(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSpyroImport_Draw_76", 1);
    KW_LOCAL::PreDraw(self, other, KW_LOCAL::kSpyroImport, trace);
}
void ksc_Object_oSpyroImport_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSpyroImport_Draw_0", 1);
    KW_LOCAL::Draw(self, other, trace);
}

void ksc_Object_oSpyroImport1_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSpyroImport1_Create_0", 1);
    KW_LOCAL::Create(self, other, KW_LOCAL::kSpyroImport1, trace);
}
void ksc_Object_oSpyroImport1_Draw_76(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSpyroImport1_Draw_76", 1);
    KW_LOCAL::PreDraw(self, other, KW_LOCAL::kSpyroImport1, trace);
}
void ksc_Object_oSpyroImport1_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSpyroImport1_Draw_0", 1);
    KW_LOCAL::Draw(self, other, trace);
}

void ksc_Object_oSpyroImport2_Create_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSpyroImport2_Create_0", 1);
    KW_LOCAL::Create(self, other, KW_LOCAL::kSpyroImport2, trace);
}
void ksc_Object_oSpyroImport2_Draw_76(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSpyroImport2_Draw_76", 1);
    KW_LOCAL::PreDraw(self, other, KW_LOCAL::kSpyroImport2, trace);
}
void ksc_Object_oSpyroImport2_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oSpyroImport2_Draw_0", 1);
    KW_LOCAL::Draw(self, other, trace);
}
