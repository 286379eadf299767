// The global built-in variables of the current room: its record, its eight backgrounds and
// its eight views. Without a running room they read 0 and ignore writes.
#include <cstring>
#include <iterator>

#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "game/BuiltinVariables.h"
#include "game/GameStart.h"
#include "game/GlobalVariables.h"
#include "game/GlobalVariablesTable.h"

namespace builtin_globals {
namespace {
namespace KW_LOCAL {

double Value(const DynValue* v) { return BuiltIn_ValueToReal(v); }

// --- the room record ---

template <int32_t* RoomFields::*Field>
bool G_RoomInt(CInstance*, int32_t, DynValue* r) {
    RoomFields f;
    Room_CurrentFields(&f);
    return Real(r, f.*Field ? *(f.*Field) : 0);
}
template <int32_t* RoomFields::*Field>
bool S_RoomInt(CInstance*, int32_t, const DynValue* v) {
    RoomFields f;
    int32_t n = BuiltIn_Round(Value(v));
    if (Room_CurrentFields(&f) && f.*Field) *(f.*Field) = n;
    return true;
}
template <bool* RoomFields::*Field>
bool G_RoomFlag(CInstance*, int32_t, DynValue* r) {
    RoomFields f;
    Room_CurrentFields(&f);
    return Real(r, (f.*Field && *(f.*Field)) ? 1.0 : 0.0);
}
template <bool* RoomFields::*Field>
bool S_RoomFlag(CInstance*, int32_t, const DynValue* v) {
    RoomFields f;
    bool on = BuiltIn_FlagRule(Value(v));
    if (Room_CurrentFields(&f) && f.*Field) *(f.*Field) = on;
    return true;
}

bool G_RoomCaption(CInstance*, int32_t, DynValue* r) {
    RoomFields f;
    Room_CurrentFields(&f);
    return Text(r, (f.caption && *f.caption) ? *f.caption : "");
}
bool S_RoomCaption(CInstance*, int32_t, const DynValue* v) {
    RoomFields f;
    if (!Room_CurrentFields(&f) || !f.caption) return true;
    char* copy = nullptr;
    if (v->Kind() == VALUE_STRING) {
        const char* text = DynValue_GetText(v);
        copy = String_Duplicate(text ? text : "");
    }
    if (*f.caption) MEM_FREE(*f.caption);
    *f.caption = copy;
    return true;
}

bool S_RoomSpeed(CInstance*, int32_t, const DynValue* v) {
    int32_t speed = BuiltIn_Round(Value(v));
    if (speed < 1) {
        Runtime_NonFatalError("%s", ROOM_SPEED_ERROR_MESSAGE);
        return false;
    }
    RoomFields f;
    if (Room_CurrentFields(&f) && f.speed) *f.speed = speed;
    return true;
}

bool G_BackgroundColour(CInstance*, int32_t, DynValue* r) {
    RoomFields f;
    Room_CurrentFields(&f);
    return Real(r, f.colour ? static_cast<double>(static_cast<uint32_t>(*f.colour)) : 0.0);
}

// --- backgrounds (index clamped to 0 .. 7) ---

RoomBackgroundFields Background(int32_t index) {
    RoomFields f;
    Room_CurrentFields(&f);
    return f.backgrounds[BuiltIn_ClampIndex(index, ROOM_BACKGROUND_COUNT - 1)];
}
template <bool* RoomBackgroundFields::*Field>
bool G_BgFlag(CInstance*, int32_t index, DynValue* r) {
    RoomBackgroundFields b = Background(index);
    return Real(r, (b.*Field && *(b.*Field)) ? 1.0 : 0.0);
}
template <bool* RoomBackgroundFields::*Field>
bool S_BgFlag(CInstance*, int32_t index, const DynValue* v) {
    RoomBackgroundFields b = Background(index);
    bool on = BuiltIn_FlagRule(Value(v));
    if (b.*Field) *(b.*Field) = on;
    return true;
}
template <int32_t* RoomBackgroundFields::*Field>
bool G_BgInt(CInstance*, int32_t index, DynValue* r) {
    RoomBackgroundFields b = Background(index);
    return Real(r, b.*Field ? *(b.*Field) : 0);
}
template <int32_t* RoomBackgroundFields::*Field>
bool S_BgInt(CInstance*, int32_t index, const DynValue* v) {
    RoomBackgroundFields b = Background(index);
    int32_t n = BuiltIn_Round(Value(v));
    if (b.*Field) *(b.*Field) = n;
    return true;
}
template <float* RoomBackgroundFields::*Field>
bool G_BgFloat(CInstance*, int32_t index, DynValue* r) {
    RoomBackgroundFields b = Background(index);
    return Real(r, b.*Field ? *(b.*Field) : 0.0f);
}
template <float* RoomBackgroundFields::*Field>
bool S_BgFloat(CInstance*, int32_t index, const DynValue* v) {
    RoomBackgroundFields b = Background(index);
    float x = static_cast<float>(Value(v));
    if (b.*Field) *(b.*Field) = x;
    return true;
}
bool BackgroundSize(int32_t index, int32_t* w, int32_t* h) {
    *w = *h = 0;
    RoomBackgroundFields b = Background(index);
    if (!b.index || !g_GameStateHooks.backgroundSize) return false;
    if (!g_GameStateHooks.backgroundSize(*b.index, w, h)) {
        *w = *h = 0;
        return false;
    }
    return true;
}
bool G_BgWidth(CInstance*, int32_t index, DynValue* r) {
    int32_t w, h;
    BackgroundSize(index, &w, &h);
    return Real(r, w);
}
bool G_BgHeight(CInstance*, int32_t index, DynValue* r) {
    int32_t w, h;
    BackgroundSize(index, &w, &h);
    return Real(r, h);
}

// --- views (index clamped to 0 .. 7) ---

RoomViewFields View(int32_t index) { return Room_CurrentView(BuiltIn_ClampIndex(index, ROOM_VIEW_COUNT - 1)); }
bool G_ViewCurrent(CInstance*, int32_t, DynValue* r) {
    return Real(r, g_DeviceVariableHooks.viewCurrent ? g_DeviceVariableHooks.viewCurrent() : 0);
}
template <bool* RoomViewFields::*Field>
bool G_ViewFlag(CInstance*, int32_t index, DynValue* r) {
    RoomViewFields b = View(index);
    return Real(r, (b.*Field && *(b.*Field)) ? 1.0 : 0.0);
}
template <bool* RoomViewFields::*Field>
bool S_ViewFlag(CInstance*, int32_t index, const DynValue* v) {
    RoomViewFields b = View(index);
    bool on = BuiltIn_FlagRule(Value(v));
    if (b.*Field) *(b.*Field) = on;
    return true;
}
template <int32_t* RoomViewFields::*Field>
bool G_ViewInt(CInstance*, int32_t index, DynValue* r) {
    RoomViewFields b = View(index);
    return Real(r, b.*Field ? *(b.*Field) : 0);
}
template <int32_t* RoomViewFields::*Field>
bool S_ViewInt(CInstance*, int32_t index, const DynValue* v) {
    RoomViewFields b = View(index);
    int32_t n = BuiltIn_Round(Value(v));
    if (b.*Field) *(b.*Field) = n;
    return true;
}
template <float* RoomViewFields::*Field>
bool G_ViewFloat(CInstance*, int32_t index, DynValue* r) {
    RoomViewFields b = View(index);
    return Real(r, b.*Field ? *(b.*Field) : 0.0f);
}
template <float* RoomViewFields::*Field>
bool S_ViewFloat(CInstance*, int32_t index, const DynValue* v) {
    RoomViewFields b = View(index);
    float x = static_cast<float>(Value(v));
    if (b.*Field) *(b.*Field) = x;
    return true;
}

using RF = RoomFields;
using BF = RoomBackgroundFields;
using VF = RoomViewFields;

const GlobalRegistration kRoom[] = {
    {"room_width", G_RoomInt<&RF::width>, S_RoomInt<&RF::width>},
    {"room_height", G_RoomInt<&RF::height>, S_RoomInt<&RF::height>},
    {"room_caption", G_RoomCaption, S_RoomCaption},
    {"room_speed", G_RoomInt<&RF::speed>, S_RoomSpeed},
    {"room_persistent", G_RoomFlag<&RF::persistent>, S_RoomFlag<&RF::persistent>},
    {"background_color", G_BackgroundColour, S_RoomInt<&RF::colour>},
    {"background_showcolor", G_RoomFlag<&RF::showColour>, S_RoomFlag<&RF::showColour>},
    {"background_colour", G_BackgroundColour, S_RoomInt<&RF::colour>},
    {"background_showcolour", G_RoomFlag<&RF::showColour>, S_RoomFlag<&RF::showColour>},
    {"background_visible", G_BgFlag<&BF::visible>, S_BgFlag<&BF::visible>},
    {"background_foreground", G_BgFlag<&BF::foreground>, S_BgFlag<&BF::foreground>},
    {"background_index", G_BgInt<&BF::index>, S_BgInt<&BF::index>},
    {"background_x", G_BgFloat<&BF::x>, S_BgFloat<&BF::x>},
    {"background_y", G_BgFloat<&BF::y>, S_BgFloat<&BF::y>},
    {"background_width", G_BgWidth, nullptr},
    {"background_height", G_BgHeight, nullptr},
    {"background_htiled", G_BgFlag<&BF::htiled>, S_BgFlag<&BF::htiled>},
    {"background_vtiled", G_BgFlag<&BF::vtiled>, S_BgFlag<&BF::vtiled>},
    {"background_xscale", G_BgFloat<&BF::xscale>, S_BgFloat<&BF::xscale>},
    {"background_yscale", G_BgFloat<&BF::yscale>, S_BgFloat<&BF::yscale>},
    {"background_hspeed", G_BgFloat<&BF::hspeed>, S_BgFloat<&BF::hspeed>},
    {"background_vspeed", G_BgFloat<&BF::vspeed>, S_BgFloat<&BF::vspeed>},
    {"background_blend", G_BgInt<&BF::blend>, S_BgInt<&BF::blend>},
    {"background_alpha", G_BgFloat<&BF::alpha>, S_BgFloat<&BF::alpha>},
    {"view_enabled", G_RoomFlag<&RF::viewsEnabled>, S_RoomFlag<&RF::viewsEnabled>},
    {"view_current", G_ViewCurrent, nullptr},
    {"view_visible", G_ViewFlag<&VF::visible>, S_ViewFlag<&VF::visible>},
    {"view_xview", G_ViewFloat<&VF::xview>, S_ViewFloat<&VF::xview>},
    {"view_yview", G_ViewFloat<&VF::yview>, S_ViewFloat<&VF::yview>},
    {"view_wview", G_ViewFloat<&VF::wview>, S_ViewFloat<&VF::wview>},
    {"view_hview", G_ViewFloat<&VF::hview>, S_ViewFloat<&VF::hview>},
    {"view_xport", G_ViewInt<&VF::xport>, S_ViewInt<&VF::xport>},
    {"view_yport", G_ViewInt<&VF::yport>, S_ViewInt<&VF::yport>},
    {"view_wport", G_ViewInt<&VF::wport>, S_ViewInt<&VF::wport>},
    {"view_hport", G_ViewInt<&VF::hport>, S_ViewInt<&VF::hport>},
    {"view_angle", G_ViewFloat<&VF::angle>, S_ViewFloat<&VF::angle>},
    {"view_hborder", G_ViewInt<&VF::hborder>, S_ViewInt<&VF::hborder>},
    {"view_vborder", G_ViewInt<&VF::vborder>, S_ViewInt<&VF::vborder>},
    {"view_hspeed", G_ViewInt<&VF::hspeed>, S_ViewInt<&VF::hspeed>},
    {"view_vspeed", G_ViewInt<&VF::vspeed>, S_ViewInt<&VF::vspeed>},
    {"view_object", G_ViewInt<&VF::object>, S_ViewInt<&VF::object>},
    {"view_surface_id", G_ViewInt<&VF::surface>, S_ViewInt<&VF::surface>},
};

}  // namespace KW_LOCAL
}  // namespace

void RegisterRoomVariables() {
    for (const GlobalRegistration& r : KW_LOCAL::kRoom) Variable_BuiltIn_Add(r.name, r.getter, r.setter);
}

}  // namespace builtin_globals
