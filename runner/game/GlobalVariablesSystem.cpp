// The global built-in variables of input, time, the event context, errors and the platform.
#include <ctime>

#include "core/RuntimeError.h"
#include "game/BuiltinVariables.h"
#include "game/ErrorReport.h"
#include "game/GlobalVariables.h"
#include "game/GlobalVariablesTable.h"
#include "game/Input.h"
#include "game/Objects.h"
#include "game/Timing.h"
#include "game/WindowProc.h"

namespace builtin_globals {
namespace {
namespace KW_LOCAL {

// Gives the number for the numeric setters of this group. The setters for keyboard_lastchar,
// keyboard_string and error_last look at the value's kind instead.
double Value(const DynValue* v) { return BuiltIn_ValueToReal(v); }

// --- input ---

bool G_MouseX(CInstance*, int32_t, DynValue* r) { return Real(r, Device_MouseX(0)); }
// Mouse variables in this group refer to device 0; the other devices have no variable here.
bool G_MouseY(CInstance*, int32_t, DynValue* r) { return Real(r, Device_MouseY(0)); }
bool G_MouseButton(CInstance*, int32_t, DynValue* r) { return Real(r, IO_MouseButton(0)); }
bool S_MouseButton(CInstance*, int32_t, const DynValue* v) {
    int32_t b = BuiltIn_Round(Value(v));
    // Only buttons 1 to 3 are passed on. Assigning 0 or 4 is silently ignored, so a script cannot
    // clear the current button this way.
    if (b >= 1 && b <= 3) IO_SetCurrentButton(b, 0);
    return true;
}
bool G_MouseLastButton(CInstance*, int32_t, DynValue* r) { return Real(r, IO_GetLastButton(0)); }
bool S_MouseLastButton(CInstance*, int32_t, const DynValue* v) {
    int32_t b = BuiltIn_Round(Value(v));
    if (b >= 1 && b <= 3) IO_SetLastButton(b, 0);
    return true;
}
bool G_KeyboardKey(CInstance*, int32_t, DynValue* r) { return Real(r, IO_GetCurrentKey()); }
bool S_KeyboardKey(CInstance*, int32_t, const DynValue* v) {
    int32_t k = BuiltIn_Round(Value(v));
    // Unlike the mouse setters this accepts 0, so a script can reset the current key. Codes
    // outside 0 to 255 are dropped without an error.
    if (k >= 0 && k <= 255) IO_SetCurrentKey(k);
    return true;
}
bool G_KeyboardLastKey(CInstance*, int32_t, DynValue* r) { return Real(r, IO_GetLastKey()); }
bool S_KeyboardLastKey(CInstance*, int32_t, const DynValue* v) {
    // No range test here: the rounded code goes straight to IO_SetLastKey, which has to deal with
    // codes outside the key table.
    IO_SetLastKey(BuiltIn_Round(Value(v)));
    return true;
}
// Encodes the last typed UTF-16 unit as UTF-8. The unit has 16 bits, so three bytes are enough,
// and the fourth element of text stays 0 as the terminator.
bool G_KeyboardLastChar(CInstance*, int32_t, DynValue* r) {
    uint32_t c = IO_GetLastChar();
    char text[4] = {0, 0, 0, 0};
    // Code 0 also lands here and gives an empty string, because its only byte is the terminator.
    if (c < 0x80) {
        text[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes carry 5 and 6 bits: 0xE9 becomes C3 A9.
        text[0] = static_cast<char>(0xC0 | (c >> 6));
        text[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
        text[0] = static_cast<char>(0xE0 | (c >> 12));
        text[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text[2] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return Text(r, text);
}
bool S_KeyboardLastChar(CInstance*, int32_t, const DynValue* v) {
    const char* text = DynValue_GetText(v);
    // Takes the first byte of the string. An empty string stores 0, since that byte is its
    // terminator; a value of another kind leaves the last character as it was.
    if (v->Kind() == VALUE_STRING && text) IO_SetLastChar(static_cast<uint8_t>(text[0]));
    return true;
}
// The text lies in a buffer of the input module that is valid only until the next call, so it is
// handed to Text at once and not kept.
bool G_KeyboardString(CInstance*, int32_t, DynValue* r) { return Text(r, IO_GetKeyboardString()); }
bool S_KeyboardString(CInstance*, int32_t, const DynValue* v) {
    // A value that is not a string clears the typed text, whereas S_KeyboardLastChar ignores such
    // a value.
    const char* text = v->Kind() == VALUE_STRING ? DynValue_GetText(v) : nullptr;
    IO_SetKeyboardString(text ? text : "");
    return true;
}

// --- time ---

uint64_t Microseconds() {
    // An installed hook replaces the timer completely, so its result must be in microseconds too:
    // G_CurrentTime divides either one by 1000.
    return g_GameStateHooks.timeMicroseconds ? g_GameStateHooks.timeMicroseconds() : Timing_Time();
}

// Gives the local date and time. The hook is asked first; if it is absent or returns false, the
// system clock fills the structure and overwrites whatever the hook left in it.
struct tm BrokenDownNow() {
    struct tm out = {};
    if (g_GameStateHooks.currentTime && g_GameStateHooks.currentTime(&out)) return out;
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &out);
    return out;
}

bool G_Fps(CInstance*, int32_t, DynValue* r) { return Real(r, g_GameStateHooks.fps ? g_GameStateHooks.fps() : 0); }
bool G_FpsReal(CInstance*, int32_t, DynValue* r) {
    // Narrowed to float before it is returned, so the rate carries only single precision.
    return Real(r, g_GameStateHooks.fpsReal ? static_cast<float>(g_GameStateHooks.fpsReal()) : 0.0f);
}
// The integer division drops the part below a millisecond: 1999 microseconds read as 1.
bool G_CurrentTime(CInstance*, int32_t, DynValue* r) { return Real(r, static_cast<double>(Microseconds() / 1000)); }
using TmField = int tm::*;
// Add turns the C library's offsets into calendar numbers: a tm_year of 124 reads as 2024 and a
// tm_mon of 0 as month 1. Fields already in the wanted form pass 0.
template <TmField Field, int Add>
bool G_Date(CInstance*, int32_t, DynValue* r) {
    // The time is taken anew on each read, so a script reading the minute and then the second can
    // get them from either side of a minute change.
    struct tm now = BrokenDownNow();
    return Real(r, now.*Field + Add);
}

// --- event context, errors, surface and platform ---

bool G_EventType(CInstance*, int32_t, DynValue* r) { return Real(r, g_EventContext.type); }
bool G_EventNumber(CInstance*, int32_t, DynValue* r) { return Real(r, g_EventContext.number); }
bool G_EventObject(CInstance*, int32_t, DynValue* r) { return Real(r, g_EventContext.object); }
bool G_EventAction(CInstance*, int32_t, DynValue* r) { return Real(r, g_EventContext.action); }
bool G_SecureMode(CInstance*, int32_t, DynValue* r) { return Real(r, 0.0); }
bool G_ErrorOccurred(CInstance*, int32_t, DynValue* r) { return Real(r, g_ErrorOccurred ? 1.0 : 0.0); }
bool S_ErrorOccurred(CInstance*, int32_t, const DynValue* v) {
    // Compares with 0.5 directly instead of calling BuiltIn_FlagRule: 0.4 clears the flag and 0.5
    // sets it.
    g_ErrorOccurred = Value(v) >= 0.5;
    return true;
}
bool G_ErrorLast(CInstance*, int32_t, DynValue* r) {
    // Until a string has been stored as the last error there is nothing to share, so the result is
    // built from a null text.
    if (g_LastError.Kind() != VALUE_STRING) return Text(r, nullptr);
    // The old contents of r are released before it is reset to undefined; the other way round,
    // what it held would be lost before it could be released. Only then is the last error
    // assigned.
    DynValue_Free(r);
    DynValue_SetUndefinedRaw(r);
    DynValue_Assign(r, &g_LastError);
    return true;
}
// The assigned string's text record becomes the last error (one reference more); a value of
// another kind is a run-time error and leaves the last error as it is.
bool S_ErrorLast(CInstance*, int32_t, const DynValue* v) {
    if (v == nullptr || v->Kind() != VALUE_STRING) {
        Runtime_Error("error_last: a string value is expected");
        return false;
    }
    // Only the message changes here. error_occurred keeps its value, so a script that wants both
    // must set both.
    DynValue_Assign(&g_LastError, v);
    return true;
}
// Without a hook the reading is APPLICATION_SURFACE_UNSET, not 0, so a missing surface can be told
// apart by that constant.
bool G_ApplicationSurface(CInstance*, int32_t, DynValue* r) {
    return Real(r, g_DeviceVariableHooks.applicationSurface ? g_DeviceVariableHooks.applicationSurface()
                                                            : APPLICATION_SURFACE_UNSET);
}
bool G_OsType(CInstance*, int32_t, DynValue* r) { return Real(r, 0.0); }
// Shared by os_device and os_browser, which both read as a constant -1.
bool G_MinusOne(CInstance*, int32_t, DynValue* r) { return Real(r, -1.0); }
bool G_OsVersion(CInstance*, int32_t, DynValue* r) {
    return Real(r, g_GameStateHooks.osVersion ? g_GameStateHooks.osVersion() : -1);
}
bool G_BrowserWidth(CInstance*, int32_t, DynValue* r) {
    // Takes its value from the screen-width hook; without one it reads as 640, to match the 480 of
    // browser_height.
    return Real(r, g_DeviceVariableHooks.screenWidth ? g_DeviceVariableHooks.screenWidth() : 640);
}
bool G_BrowserHeight(CInstance*, int32_t, DynValue* r) {
    return Real(r, g_DeviceVariableHooks.screenHeight ? g_DeviceVariableHooks.screenHeight() : 480);
}

// Only the mouse position lacks a setter; the button, key and text rows can be assigned by
// scripts.
const GlobalRegistration kInput[] = {
    {"mouse_x", G_MouseX, nullptr},
    {"mouse_y", G_MouseY, nullptr},
    {"mouse_button", G_MouseButton, S_MouseButton},
    {"mouse_lastbutton", G_MouseLastButton, S_MouseLastButton},
    {"keyboard_key", G_KeyboardKey, S_KeyboardKey},
    {"keyboard_lastkey", G_KeyboardLastKey, S_KeyboardLastKey},
    {"keyboard_lastchar", G_KeyboardLastChar, S_KeyboardLastChar},
    {"keyboard_string", G_KeyboardString, S_KeyboardString},
};

// Only the two error rows have a setter. The date rows differ just in the tm field and offset
// given to G_Date, so a new one needs a row but no new function.
const GlobalRegistration kSystem[] = {
    {"fps", G_Fps, nullptr},
    {"fps_real", G_FpsReal, nullptr},
    {"current_time", G_CurrentTime, nullptr},
    {"current_year", G_Date<&tm::tm_year, 1900>, nullptr},
    {"current_month", G_Date<&tm::tm_mon, 1>, nullptr},
    {"current_day", G_Date<&tm::tm_mday, 0>, nullptr},
    {"current_weekday", G_Date<&tm::tm_wday, 0>, nullptr},
    {"current_hour", G_Date<&tm::tm_hour, 0>, nullptr},
    {"current_minute", G_Date<&tm::tm_min, 0>, nullptr},
    {"current_second", G_Date<&tm::tm_sec, 0>, nullptr},
    {"event_type", G_EventType, nullptr},
    {"event_number", G_EventNumber, nullptr},
    {"event_object", G_EventObject, nullptr},
    {"event_action", G_EventAction, nullptr},
    {"secure_mode", G_SecureMode, nullptr},
    {"error_occurred", G_ErrorOccurred, S_ErrorOccurred},
    {"error_last", G_ErrorLast, S_ErrorLast},
    {"application_surface", G_ApplicationSurface, nullptr},
    {"os_type", G_OsType, nullptr},
    {"os_device", G_MinusOne, nullptr},
    {"os_version", G_OsVersion, nullptr},
    {"os_browser", G_MinusOne, nullptr},
    {"browser_width", G_BrowserWidth, nullptr},
    {"browser_height", G_BrowserHeight, nullptr},
};

}  // namespace KW_LOCAL
}  // namespace

// Kept apart from the system group so that the caller can place each group at its own point in the
// fixed registration order.
void RegisterInputVariables() {
    for (const GlobalRegistration& r : KW_LOCAL::kInput) Variable_BuiltIn_Add(r.name, r.getter, r.setter);
}

// Adds the rows in table order, so moving a row changes the order in which its variable is
// registered.
void RegisterSystemVariables() {
    for (const GlobalRegistration& r : KW_LOCAL::kSystem) Variable_BuiltIn_Add(r.name, r.getter, r.setter);
}

}  // namespace builtin_globals
