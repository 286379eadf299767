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

// Gives the number behind each numeric setter in this group. The setter then rounds it, applies
// the flag rule or narrows it to float, depending on the field it writes.
double Value(const DynValue* v) { return BuiltIn_ValueToReal(v); }

// Each variable reads or writes its one field of the running room, of one of its backgrounds
// or of one of its views, found afresh on every access.

// --- the room record ---

template <auto Field>
bool G_RoomInt(CInstance*, int32_t, DynValue* r) {
    // Field is a member pointer fixed at compile time, so this one body serves room_width,
    // room_height and the read side of room_speed.
    CGameRoom* room = Room_Current();
    return Real(r, room ? room->*Field : 0);
}
template <auto Field>
bool S_RoomInt(CInstance*, int32_t, const DynValue* v) {
    // The value is converted before the room is looked up, so a conversion takes place even when
    // there is no room to store it in.
    int32_t n = BuiltIn_Round(Value(v));
    if (CGameRoom* room = Room_Current()) room->*Field = n;
    // True is returned even if nothing was stored: an assignment without a room is not a failure.
    // S_RoomSpeed returns false for a speed it refuses.
    return true;
}
template <auto Field>
bool G_RoomFlag(CInstance*, int32_t, DynValue* r) {
    CGameRoom* room = Room_Current();
    // The test for a null room comes first and short-circuits, so the field is never read through
    // a null pointer.
    return Real(r, room && room->*Field ? 1.0 : 0.0);
}
template <auto Field>
bool S_RoomFlag(CInstance*, int32_t, const DynValue* v) {
    bool on = BuiltIn_FlagRule(Value(v));
    if (CGameRoom* room = Room_Current()) room->*Field = on;
    return true;
}

bool G_RoomCaption(CInstance*, int32_t, DynValue* r) {
    CGameRoom* room = Room_Current();
    // A room whose caption is null reads the same as no room at all: both give the empty string.
    return Text(r, room && room->m_pCaption ? room->m_pCaption : "");
}
// Replaces the caption the room owns. With no room it returns before any copy is made, so no
// allocation is left without an owner.
bool S_RoomCaption(CInstance*, int32_t, const DynValue* v) {
    CGameRoom* room = Room_Current();
    if (!room) return true;
    char* copy = nullptr;
    // Only a string supplies a new caption. Assigning a number such as 5 leaves copy null, which
    // drops the old caption and makes room_caption read as empty.
    if (v->Kind() == VALUE_STRING) {
        const char* text = DynValue_GetText(v);
        copy = String_Duplicate(text ? text : "");
    }
    // The copy already exists at this point, so the assigned text is still readable while it is
    // duplicated even if it shares memory with the old caption. The caption must be memory that
    // MEM_FREE can release, because each replacement frees it here.
    if (room->m_pCaption) MEM_FREE(room->m_pCaption);
    room->m_pCaption = copy;
    return true;
}

// Has its own setter because the speed has a lower bound of 1, which the plain integer setter does
// not check.
bool S_RoomSpeed(CInstance*, int32_t, const DynValue* v) {
    int32_t speed = BuiltIn_Round(Value(v));
    // The check comes before the room lookup, so 0 or -3 raises the error even without a room, and
    // a running room keeps its old speed.
    if (speed < 1) {
        Runtime_NonFatalError("%s", ROOM_SPEED_ERROR_MESSAGE);
        return false;
    }
    if (CGameRoom* room = Room_Current()) room->m_Speed = speed;
    return true;
}

bool G_BackgroundColour(CInstance*, int32_t, DynValue* r) {
    CGameRoom* room = Room_Current();
    // The cast through uint32_t keeps a colour with its top bit set from reading as negative: the
    // bits FFFFFFFF read as 4294967295, not -1.
    return Real(r, room ? static_cast<double>(static_cast<uint32_t>(room->m_Colour)) : 0.0);
}

// --- backgrounds (index clamped to 0 .. 7) ---

// The background of the running room, null when no room runs.
RoomBackground* Background(int32_t index) {
    CGameRoom* room = Room_Current();
    // An index out of range picks the nearest end and is no error: -1 gives background 0 and 9
    // gives background 7. Callers must still test the result for null.
    return room ? room->m_pBackgrounds[BuiltIn_ClampIndex(index, ROOM_BACKGROUND_COUNT - 1)] : nullptr;
}
template <auto Field>
bool G_BgFlag(CInstance*, int32_t index, DynValue* r) {
    RoomBackground* b = Background(index);
    return Real(r, b && b->*Field ? 1.0 : 0.0);
}
template <auto Field>
bool S_BgFlag(CInstance*, int32_t index, const DynValue* v) {
    // Uses the same flag rule as the room's own flags, so a given number means on or off alike for
    // both.
    bool on = BuiltIn_FlagRule(Value(v));
    if (RoomBackground* b = Background(index)) b->*Field = on;
    return true;
}
template <auto Field>
bool G_BgInt(CInstance*, int32_t index, DynValue* r) {
    RoomBackground* b = Background(index);
    return Real(r, b ? b->*Field : 0);
}
template <auto Field>
bool S_BgInt(CInstance*, int32_t index, const DynValue* v) {
    // Serves background_index and background_blend, which hold whole numbers. Positions, scales,
    // speeds and alpha go through S_BgFloat and keep their fractions.
    int32_t n = BuiltIn_Round(Value(v));
    if (RoomBackground* b = Background(index)) b->*Field = n;
    return true;
}
template <auto Field>
bool G_BgFloat(CInstance*, int32_t index, DynValue* r) {
    RoomBackground* b = Background(index);
    return Real(r, b ? b->*Field : 0.0f);
}
template <auto Field>
bool S_BgFloat(CInstance*, int32_t index, const DynValue* v) {
    // Narrowing to float loses precision, so a script that stores 0.1 reads back about
    // 0.1000000015. Comparing the result with the assigned number can therefore fail.
    float x = static_cast<float>(Value(v));
    if (RoomBackground* b = Background(index)) b->*Field = x;
    return true;
}
// Asks the hook for the size of the image the background shows. Both outputs are written on every
// path, and they are 0 whenever the result is false; the two getters below depend on that.
bool BackgroundSize(int32_t index, int32_t* w, int32_t* h) {
    *w = *h = 0;
    RoomBackground* b = Background(index);
    if (!b || !g_GameStateHooks.backgroundSize) return false;
    // The hook gets the background's image index, not its slot number. It may have written one of
    // the outputs before failing, so both are zeroed again.
    if (!g_GameStateHooks.backgroundSize(b->index, w, h)) {
        *w = *h = 0;
        return false;
    }
    return true;
}
bool G_BgWidth(CInstance*, int32_t index, DynValue* r) {
    int32_t w, h;
    // The result can be ignored, because a failure leaves 0 in w. The size is reported as the hook
    // gives it; background_xscale takes no part.
    BackgroundSize(index, &w, &h);
    return Real(r, w);
}
bool G_BgHeight(CInstance*, int32_t index, DynValue* r) {
    int32_t w, h;
    BackgroundSize(index, &w, &h);
    return Real(r, h);
}

// --- views (index clamped to 0 .. 7) ---

// The view of the running room, null when no room runs.
RoomView* View(int32_t index) {
    CGameRoom* room = Room_Current();
    // Clamps as Background does, but against the view count: view 8 reads view 7, and a negative
    // index reads view 0.
    return room ? room->m_pViews[BuiltIn_ClampIndex(index, ROOM_VIEW_COUNT - 1)] : nullptr;
}
bool G_ViewCurrent(CInstance*, int32_t, DynValue* r) {
    // Comes from the device hook, not from the room record, so neither the index nor the room
    // plays a part. It is 0 while no hook is installed.
    return Real(r, g_DeviceVariableHooks.viewCurrent ? g_DeviceVariableHooks.viewCurrent() : 0);
}
template <auto Field>
bool G_ViewFlag(CInstance*, int32_t index, DynValue* r) {
    RoomView* view = View(index);
    return Real(r, view && view->*Field ? 1.0 : 0.0);
}
template <auto Field>
bool S_ViewFlag(CInstance*, int32_t index, const DynValue* v) {
    bool on = BuiltIn_FlagRule(Value(v));
    if (RoomView* view = View(index)) view->*Field = on;
    return true;
}
template <auto Field>
bool G_ViewInt(CInstance*, int32_t index, DynValue* r) {
    RoomView* view = View(index);
    return Real(r, view ? view->*Field : 0);
}
template <auto Field>
bool S_ViewInt(CInstance*, int32_t index, const DynValue* v) {
    // Ports, borders, speeds, the followed object and the surface are whole numbers, so an
    // assigned fraction is rounded away here. The view rectangle and the angle use S_ViewFloat and
    // keep it.
    int32_t n = BuiltIn_Round(Value(v));
    if (RoomView* view = View(index)) view->*Field = n;
    return true;
}
template <auto Field>
bool G_ViewFloat(CInstance*, int32_t index, DynValue* r) {
    RoomView* view = View(index);
    // The fallback is a float like the other branch, and the result widens to double only when it
    // is passed to Real.
    return Real(r, view ? view->*Field : 0.0f);
}
template <auto Field>
bool S_ViewFloat(CInstance*, int32_t index, const DynValue* v) {
    float x = static_cast<float>(Value(v));
    if (RoomView* view = View(index)) view->*Field = x;
    return true;
}

using RF = CGameRoom;
using BF = RoomBackground;
using VF = RoomView;

// One row per variable: name, getter and setter, where a null setter marks a variable with no
// write function, such as background_width. The color and colour spellings share the same
// functions and fields, so a change to one pair must be made to the other.
const GlobalRegistration kRoom[] = {
    {"room_width", G_RoomInt<&RF::m_Width>, S_RoomInt<&RF::m_Width>},
    {"room_height", G_RoomInt<&RF::m_Height>, S_RoomInt<&RF::m_Height>},
    {"room_caption", G_RoomCaption, S_RoomCaption},
    {"room_speed", G_RoomInt<&RF::m_Speed>, S_RoomSpeed},
    {"room_persistent", G_RoomFlag<&RF::m_Persistent>, S_RoomFlag<&RF::m_Persistent>},
    {"background_color", G_BackgroundColour, S_RoomInt<&RF::m_Colour>},
    {"background_showcolor", G_RoomFlag<&RF::m_ShowColour>, S_RoomFlag<&RF::m_ShowColour>},
    {"background_colour", G_BackgroundColour, S_RoomInt<&RF::m_Colour>},
    {"background_showcolour", G_RoomFlag<&RF::m_ShowColour>, S_RoomFlag<&RF::m_ShowColour>},
    {"background_visible", G_BgFlag<&BF::visible>, S_BgFlag<&BF::visible>},
    {"background_foreground", G_BgFlag<&BF::foreground>, S_BgFlag<&BF::foreground>},
    {"background_index", G_BgInt<&BF::index>, S_BgInt<&BF::index>},
    {"background_x", G_BgFloat<&BF::x>, S_BgFloat<&BF::x>},
    {"background_y", G_BgFloat<&BF::y>, S_BgFloat<&BF::y>},
    {"background_width", G_BgWidth, nullptr},
    {"background_height", G_BgHeight, nullptr},
    {"background_htiled", G_BgFlag<&BF::tileX>, S_BgFlag<&BF::tileX>},
    {"background_vtiled", G_BgFlag<&BF::tileY>, S_BgFlag<&BF::tileY>},
    {"background_xscale", G_BgFloat<&BF::scaleX>, S_BgFloat<&BF::scaleX>},
    {"background_yscale", G_BgFloat<&BF::scaleY>, S_BgFloat<&BF::scaleY>},
    {"background_hspeed", G_BgFloat<&BF::speedX>, S_BgFloat<&BF::speedX>},
    {"background_vspeed", G_BgFloat<&BF::speedY>, S_BgFloat<&BF::speedY>},
    {"background_blend", G_BgInt<&BF::blend>, S_BgInt<&BF::blend>},
    {"background_alpha", G_BgFloat<&BF::alpha>, S_BgFloat<&BF::alpha>},
    {"view_enabled", G_RoomFlag<&RF::m_ViewsEnabled>, S_RoomFlag<&RF::m_ViewsEnabled>},
    {"view_current", G_ViewCurrent, nullptr},
    {"view_visible", G_ViewFlag<&VF::visible>, S_ViewFlag<&VF::visible>},
    {"view_xview", G_ViewFloat<&VF::viewX>, S_ViewFloat<&VF::viewX>},
    {"view_yview", G_ViewFloat<&VF::viewY>, S_ViewFloat<&VF::viewY>},
    {"view_wview", G_ViewFloat<&VF::viewWidth>, S_ViewFloat<&VF::viewWidth>},
    {"view_hview", G_ViewFloat<&VF::viewHeight>, S_ViewFloat<&VF::viewHeight>},
    {"view_xport", G_ViewInt<&VF::portX>, S_ViewInt<&VF::portX>},
    {"view_yport", G_ViewInt<&VF::portY>, S_ViewInt<&VF::portY>},
    {"view_wport", G_ViewInt<&VF::portWidth>, S_ViewInt<&VF::portWidth>},
    {"view_hport", G_ViewInt<&VF::portHeight>, S_ViewInt<&VF::portHeight>},
    {"view_angle", G_ViewFloat<&VF::angle>, S_ViewFloat<&VF::angle>},
    {"view_hborder", G_ViewInt<&VF::borderX>, S_ViewInt<&VF::borderX>},
    {"view_vborder", G_ViewInt<&VF::borderY>, S_ViewInt<&VF::borderY>},
    {"view_hspeed", G_ViewInt<&VF::speedX>, S_ViewInt<&VF::speedX>},
    {"view_vspeed", G_ViewInt<&VF::speedY>, S_ViewInt<&VF::speedY>},
    {"view_object", G_ViewInt<&VF::object>, S_ViewInt<&VF::object>},
    {"view_surface_id", G_ViewInt<&VF::surface>, S_ViewInt<&VF::surface>},
};

}  // namespace KW_LOCAL
}  // namespace

// Registers the rows from top to bottom, so the table's order is the registration order. Null
// setters are passed on as they are.
void RegisterRoomVariables() {
    for (const GlobalRegistration& r : KW_LOCAL::kRoom) Variable_BuiltIn_Add(r.name, r.getter, r.setter);
}

}  // namespace builtin_globals
