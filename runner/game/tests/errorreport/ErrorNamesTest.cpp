// Names of keys, events and event subtypes in the report.
#include <gtest/gtest.h>

#include <string>

#include "game/ErrorReport.h"

namespace {
namespace KW_LOCAL {

// Checks the text that key codes, event type and number pairs, and mouse, other and async subtypes
// are turned into. Each test walks its own table of inputs and expected strings in one loop and
// prints the failing input beside the mismatch. The tests need no fixture and share no state, so a
// new case is just a new row. Many rows sit at the edges of a range or in a gap between ranges,
// where an off-by-one would give a wrong name.
TEST(ErrorNames, KeyNames) {
    struct Case {
        // Gaps count as much as names: 106 and 111 are keypad keys but 108 between them is not,
        // and 124 is one past F12 at 123. Negative and very large codes must also give <unknown>.
        int32_t code;
        const char* name;
    } cases[] = {
        {0, "<no key>"}, {1, "<any key>"}, {8, "<Backspace>"}, {13, "<Enter>"}, {18, "<Alt>"},
        {33, "<Page Up>"}, {46, "<Delete>"}, {48, "0-key"}, {57, "9-key"}, {65, "A-key"}, {90, "Z-key"},
        {96, "Keypad-0"}, {105, "Keypad-9"}, {106, "Keypad *"}, {108, "<unknown>"}, {111, "Keypad /"},
        {112, "F1"}, {113, "F2"}, {123, "F12"}, {124, "<unknown>"}, {2, "<unknown>"}, {-5, "<unknown>"},
        {1000, "<unknown>"},
    };
    for (const Case& c : cases) EXPECT_STREQ(KeyName(c.code), c.name) << c.code;
}

TEST(ErrorNames, EventNames) {
    struct Case {
        // What the number means depends on the type: an alarm index under 2, a key code under 9
        // and 10, a subtype under 7, where 30 reads "Other Event" but 75 reads "Async Event".
        int32_t type, number;
        // The comparison is exact, so the leading space and the missing space before the number in
        // " Step Event1" are part of the expected text.
        const char* name;
    } cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 1, " Step Event1"},
        {4, 999999, " Step Event<undefined>"},
        {5, 32, "Keyboard Event for <Space> Key"},
        {6, 60, "Mouse Event for Mouse Wheel Up"},
        {7, 30, "Other Event: Close Button"},
        {7, 59, "Other Event: <unknown>"},
        {7, 75, "Async Event: System Event"},
        {8, 0, "Draw Event"},
        {9, 65, "Key Press Event for A-key Key"},
        {10, 113, "Key Release Event for F2 Key"},
        {11, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases) EXPECT_STREQ(EventName(c.type, c.number), c.name) << c.type << " " << c.number;
}

TEST(ErrorNames, SubtypeNames) {
    struct Case {
        // Carrying the function in the row lets one loop cover three naming functions, which must
        // therefore share this signature.
        const char* (*name)(int32_t);
        int32_t subtype;
        const char* text;
    } cases[] = {
        {MouseEventName, 0, "Left Button"}, {MouseEventName, 11, "Mouse Leave"},
        {MouseEventName, 12, "<unknown>"}, {MouseEventName, 13, "<unknown>"},
        {MouseEventName, 16, "Joystick 1 Left"}, {MouseEventName, 19, "Joystick 1 Down"},
        {MouseEventName, 20, "<unknown>"}, {MouseEventName, 21, "Joystick 1 Button 1"},
        {MouseEventName, 28, "Joystick 1 Button 8"}, {MouseEventName, 29, "<unknown>"},
        {MouseEventName, 31, "Joystick 2 Left"}, {MouseEventName, 34, "Joystick 2 Down"},
        {MouseEventName, 36, "Joystick 2 Button 1"}, {MouseEventName, 43, "Joystick 2 Button 8"},
        {MouseEventName, 50, "Glob Left Button"}, {MouseEventName, 58, "Glob Middle Released"},
        {MouseEventName, 61, "Mouse Wheel Down"}, {MouseEventName, 62, "<unknown>"},
        {OtherEventName, 0, "Outside Room"}, {OtherEventName, 9, "No More Health"},
        {OtherEventName, 10, "User Defined 0"}, {OtherEventName, 25, "User Defined 15"},
        {OtherEventName, 26, "<unknown>"}, {OtherEventName, 40, "Outside View 0"},
        {OtherEventName, 47, "Outside View 7"}, {OtherEventName, 50, "Boundary View 0"},
        {OtherEventName, 57, "Boundary View 7"}, {OtherEventName, 58, "Animation Update"},
        {AsyncEventName, 60, "Image Loaded"}, {AsyncEventName, 64, "<unknown>"},
        {AsyncEventName, 72, "Save-Load"}, {AsyncEventName, 76, "<unknown>"},
    };
    // Only the subtype is printed on failure. 0, 50 and 58 occur for both mouse and other events,
    // so the expected string tells those rows apart.
    for (const Case& c : cases) EXPECT_STREQ(c.name(c.subtype), c.text) << c.subtype;
}

}  // namespace KW_LOCAL
}  // namespace
