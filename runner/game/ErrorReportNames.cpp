// Names of events, keys and event subtypes as the error report prints them.
#include <cstdio>

#include "core/ObjectDef.h"
#include "game/ErrorReport.h"

namespace {
namespace KW_LOCAL {
// Kept apart from the key and subtype buffers, because EventName formats their contents into this
// one and snprintf must not read from the buffer it writes.
char g_EventNameBuffer[512];
char g_KeyNameBuffer[64];

// An index without an object and an object without a name both give "<undefined>", so the result
// can go straight to a %s.
const char* ObjectNameOf(int32_t index) {
    CObjectDef* object = ObjectMap_Find(index);
    if (object == nullptr || object->m_pName == nullptr) return "<undefined>";
    return object->m_pName;
}

// The order matters: MouseEventName indexes this with the distance from the joystick's first
// subtype.
const char* const kJoystickDirections[4] = {"Left", "Right", "Up", "Down"};
// Shared by MouseEventName and OtherEventName for their numbered names, so a result from either is
// overwritten by the next numbered name from the other.
char g_SubtypeBuffer[64];
}  // namespace KW_LOCAL
}  // namespace

// Looks for a fixed name first, then tries the ranges whose names are computed from the code, and
// falls back to "<unknown>". The result is never null.
const char* KeyName(int32_t code) {
    using namespace KW_LOCAL;
    const char* fixed = nullptr;
    switch (code) {
        case 0: fixed = "<no key>"; break;
        case 1: fixed = "<any key>"; break;
        case 8: fixed = "<Backspace>"; break;
        case 9: fixed = "<Tab>"; break;
        case 13: fixed = "<Enter>"; break;
        case 16: fixed = "<Shift>"; break;
        case 17: fixed = "<Ctrl>"; break;
        case 18: fixed = "<Alt>"; break;
        case 27: fixed = "<Escape>"; break;
        case 32: fixed = "<Space>"; break;
        case 33: fixed = "<Page Up>"; break;
        case 34: fixed = "<Page Down>"; break;
        case 35: fixed = "<End>"; break;
        case 36: fixed = "<Home>"; break;
        case 37: fixed = "<Left>"; break;
        case 38: fixed = "<Up>"; break;
        case 39: fixed = "<Right>"; break;
        case 40: fixed = "<Down>"; break;
        case 45: fixed = "<Insert>"; break;
        case 46: fixed = "<Delete>"; break;
        case 106: fixed = "Keypad *"; break;
        case 107: fixed = "Keypad +"; break;
        case 109: fixed = "Keypad -"; break;
        case 110: fixed = "Keypad ."; break;
        case 111: fixed = "Keypad /"; break;
        default: break;
    }
    if (fixed != nullptr) {
        // Fixed names are copied as well, so every answer lives in the same buffer and has the
        // same short lifetime.
        std::snprintf(g_KeyNameBuffer, sizeof(g_KeyNameBuffer), "%s", fixed);
    } else if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) {
        // In these two ranges the code is the ASCII digit or capital letter itself: 48 gives
        // "0-key" and 65 gives "A-key".
        std::snprintf(g_KeyNameBuffer, sizeof(g_KeyNameBuffer), "%c-key", static_cast<char>(code));
    } else if (code >= 96 && code <= 105) {
        // 96 gives "Keypad-0" and 105 gives "Keypad-9". The codes just above are the operators in
        // the switch, except 108, which has no name and ends as "<unknown>".
        std::snprintf(g_KeyNameBuffer, sizeof(g_KeyNameBuffer), "Keypad-%d", code - 96);
    } else if (code >= 112 && code <= 123) {
        // 112 gives "F1" and 123 gives "F12".
        std::snprintf(g_KeyNameBuffer, sizeof(g_KeyNameBuffer), "F%d", code - 111);
    } else {
        std::snprintf(g_KeyNameBuffer, sizeof(g_KeyNameBuffer), "<unknown>");
    }
    return g_KeyNameBuffer;
}

// Plain names are returned as literals and stay valid; only the joystick names are formatted into
// the shared subtype buffer.
const char* MouseEventName(int32_t subtype) {
    using namespace KW_LOCAL;
    switch (subtype) {
        case 0: return "Left Button";
        case 1: return "Right Button";
        case 2: return "Middle Button";
        case 3: return "No Button";
        case 4: return "Left Pressed";
        case 5: return "Right Pressed";
        case 6: return "Middle Pressed";
        case 7: return "Left Released";
        case 8: return "Right Released";
        case 9: return "Middle Released";
        case 10: return "Mouse Enter";
        case 11: return "Mouse Leave";
        case 50: return "Glob Left Button";
        case 51: return "Glob Right Button";
        case 52: return "Glob Middle Button";
        case 53: return "Glob Left Pressed";
        case 54: return "Glob Right Pressed";
        case 55: return "Glob Middle Pressed";
        case 56: return "Glob Left Released";
        case 57: return "Glob Right Released";
        case 58: return "Glob Middle Released";
        case 60: return "Mouse Wheel Up";
        case 61: return "Mouse Wheel Down";
        default: break;
    }
    // The two joysticks: directions at 16-19 and 31-34, buttons 1-8 at 21-28 and 36-43.
    for (int stick = 1; stick <= 2; ++stick) {
        // Both sticks use the same layout from their own base: four directions, one unused number,
        // then eight buttons. Subtype 33 is 33 - 31 = 2 on stick 2, so it reads "Joystick 2 Up".
        int base = stick == 1 ? 16 : 31;
        if (subtype >= base && subtype < base + 4) {
            std::snprintf(g_SubtypeBuffer, sizeof(g_SubtypeBuffer), "Joystick %d %s", stick,
                          kJoystickDirections[subtype - base]);
            return g_SubtypeBuffer;
        }
        // Buttons start 5 above the base and count from 1, hence the 4 subtracted below: 21 - 16 -
        // 4 = 1 and 43 - 31 - 4 = 8. The skipped numbers 20 and 35 match neither test.
        if (subtype >= base + 5 && subtype < base + 13) {
            std::snprintf(g_SubtypeBuffer, sizeof(g_SubtypeBuffer), "Joystick %d Button %d", stick,
                          subtype - base - 4);
            return g_SubtypeBuffer;
        }
    }
    return "<unknown>";
}

// The switch settles the single subtypes first; the ranges after it do not overlap them or each
// other, so their order is free.
const char* OtherEventName(int32_t subtype) {
    using namespace KW_LOCAL;
    switch (subtype) {
        case 0: return "Outside Room";
        case 1: return "Intersect Boundary";
        case 2: return "Game Start";
        case 3: return "Game End";
        case 4: return "Room Start";
        case 5: return "Room End";
        case 6: return "No More Lives";
        case 7: return "Animation End";
        case 8: return "End Of Path";
        case 9: return "No More Health";
        case 30: return "Close Button";
        case 58: return "Animation Update";
        default: break;
    }
    // User events count from 0: subtype 10 gives "User Defined 0" and 25 gives "User Defined 15".
    if (subtype >= 10 && subtype <= 25) {
        std::snprintf(g_SubtypeBuffer, sizeof(g_SubtypeBuffer), "User Defined %d", subtype - 10);
        return g_SubtypeBuffer;
    }
    if (subtype >= 40 && subtype <= 47) {
        std::snprintf(g_SubtypeBuffer, sizeof(g_SubtypeBuffer), "Outside View %d", subtype - 40);
        return g_SubtypeBuffer;
    }
    // Views count from 0 to 7, so 50 gives view 0 and 57 gives view 7. Subtype 58 lies right
    // behind the range and has its own name in the switch.
    if (subtype >= 50 && subtype <= 57) {
        std::snprintf(g_SubtypeBuffer, sizeof(g_SubtypeBuffer), "Boundary View %d", subtype - 50);
        return g_SubtypeBuffer;
    }
    return "<unknown>";
}

// Every answer is a literal, so unlike the other subtype names it is never overwritten. Numbers
// without a case, such as 64 and 65, give "<unknown>".
const char* AsyncEventName(int32_t subtype) {
    switch (subtype) {
        case 60: return "Image Loaded";
        case 61: return "Sound Loaded";
        case 62: return "HTTP";
        case 63: return "Dialog";
        case 66: return "IAP";
        case 67: return "Cloud";
        case 68: return "Networking";
        case 69: return "Steam";
        case 70: return "Social";
        case 71: return "Push";
        case 72: return "Save-Load";
        case 73: return "Audio Recording";
        case 74: return "Audio Playback";
        case 75: return "System Event";
        default: return "<unknown>";
    }
}

// Picks the wording by type and lets the helper for that type turn the number into a name. Types
// such as create, destroy and draw ignore the number.
const char* EventName(int32_t type, int32_t number) {
    using namespace KW_LOCAL;
    char* out = g_EventNameBuffer;
    // Taken from the array, since sizeof on the pointer would give only the pointer's size. A long
    // object name is cut to fit the 512 bytes.
    const size_t size = sizeof(g_EventNameBuffer);
    switch (type) {
        case 0: std::snprintf(out, size, "Create Event"); break;
        case 1: std::snprintf(out, size, "Destroy Event"); break;
        case 2: std::snprintf(out, size, "Alarm Event for alarm %d", number); break;
        case 3: std::snprintf(out, size, " Step Event%d", number); break;
        case 4: std::snprintf(out, size, " Step Event%s", ObjectNameOf(number)); break;
        case 5: std::snprintf(out, size, "Keyboard Event for %s Key", KeyName(number)); break;
        case 6: std::snprintf(out, size, "Mouse Event for %s", MouseEventName(number)); break;
        case 7:
            // Type 7 holds two families split at 60: number 7 reads "Other Event: Animation End"
            // and 62 reads "Async Event: HTTP". The number 60 also exists among the mouse
            // subtypes, so the type has to be decided first.
            if (number < 60) {
                std::snprintf(out, size, "Other Event: %s", OtherEventName(number));
            } else {
                std::snprintf(out, size, "Async Event: %s", AsyncEventName(number));
            }
            break;
        case 8: std::snprintf(out, size, "Draw Event"); break;
        case 9: std::snprintf(out, size, "Key Press Event for %s Key", KeyName(number)); break;
        case 10: std::snprintf(out, size, "Key Release Event for %s Key", KeyName(number)); break;
        // The special shader and time-line types would land here too, but ErrorReport_BuildText
        // words those reports without calling EventName.
        default: std::snprintf(out, size, "<Unknown Event>"); break;
    }
    return out;
}
