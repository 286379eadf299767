// What a user does to the editor in a random editing session, one action at a time, and its
// text form: one action a line, so that a failing session prints its actions in a form a
// regression test replays.
//
//   click oButFill                 a left click on a toolbar widget (by its object's name)
//   hold oButBrushBig 4            the left button held on a widget for that many frames
//   stroke L Shift 300,200 320,215 a press with the left (L), right (R) or middle (M) button at
//                                  the first point, a frame at each further point, the release;
//                                  the modifiers ("-", "Shift", "Ctrl" or "Shift+Ctrl") held
//                                  from before the press to after the release
//   wheel up 400,300               one notch of the wheel with the pointer there ("up"/"down")
//   keys Ctrl+Z                    keys pressed together in one frame and released in the next
//                                  (Ctrl, Shift, Delete, Num+, Num-, letters, digits)
//   menu select 2                  a row of the selection menu (or "camera") chosen as a user
//                                  does: press on its button, drag onto the row, release
//   save 1, load 1                 the save or load button, the file dialog answering with the
//                                  session's file number 1
//   undoredo 3                     Ctrl+Z three times, then Ctrl+Y three times
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct EditingAction {
    enum class Kind { Click, Hold, Stroke, Wheel, Keys, Menu, Save, Load, UndoRedo };
    Kind kind = Kind::Keys;
    // Click and Hold: the widget's object; Menu: "select" or "camera".
    std::string object;
    // Hold: frames; Wheel: 1 up, -1 down; Menu: the row; Save and Load: the file; UndoRedo: steps.
    int32_t count = 0;
    // Stroke: 1 left, 2 right, 3 middle.
    int32_t button = 1;
    // Stroke: the modifiers held; Keys: the keys tapped together (virtual-key codes).
    std::vector<int32_t> keys;
    // Stroke: the pointer's path; Wheel: the pointer.
    std::vector<std::pair<int32_t, int32_t>> points;

    bool operator==(const EditingAction&) const = default;
};

inline constexpr int32_t kKeyShift = 16, kKeyCtrl = 17, kKeyDelete = 46, kKeyNumPlus = 107, kKeyNumMinus = 109;

std::string EditingAction_Text(const EditingAction& action);
// The actions of a text, one a line (blank lines skipped); a line that is no action fails the
// whole text and names itself in `error`.
std::vector<EditingAction> EditingAction_Parse(const std::string& text, std::string* error);
// The whole list, one action a line.
std::string EditingAction_ListText(const std::vector<EditingAction>& actions);
