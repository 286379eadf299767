/*
 * Converts editing actions to one-line text and back. Writing goes through EditingAction_Text,
 * once per action for a list; reading splits the text into lines and gives each to ParseLine,
 * where the first word picks the kind and the kind decides how the remaining words fill the
 * action's fields. Both directions look names up in the same two tables, so a name changed there
 * changes what is written and what is accepted together. The parsing helpers return false on bad
 * input and may leave their output partly filled, so callers must drop it then.
 */
#include "welkinor/controller/tests/EditingActions.h"

#include <map>
#include <sstream>

namespace {
namespace KW_LOCAL {

using Kind = EditingAction::Kind;

// Each kind needs an entry: EditingAction_Text looks it up with at(), which throws for a missing
// one, and ParseLine could never produce that kind.
const std::map<Kind, std::string>& KindNames() {
    static const std::map<Kind, std::string> names = {
        {Kind::Click, "click"}, {Kind::Hold, "hold"}, {Kind::Stroke, "stroke"}, {Kind::Wheel, "wheel"},
        {Kind::Keys, "keys"},   {Kind::Menu, "menu"}, {Kind::Save, "save"},     {Kind::Load, "load"},
        {Kind::UndoRedo, "undoredo"}};
    return names;
}

const std::map<int32_t, std::string>& SpecialKeys() {
    static const std::map<int32_t, std::string> names = {{kKeyShift, "Shift"},
                                                         {kKeyCtrl, "Ctrl"},
                                                         {kKeyDelete, "Delete"},
                                                         {kKeyNumPlus, "Num+"},
                                                         {kKeyNumMinus, "Num-"}};
    return names;
}

// A key outside the table is written as the character with its code, so 90 gives "Z".
std::string KeyName(int32_t key) {
    const auto special = SpecialKeys().find(key);
    if (special != SpecialKeys().end()) return special->second;
    return std::string(1, static_cast<char>(key));
}

bool KeyCode(const std::string& name, int32_t* key) {
    for (const auto& [code, text] : SpecialKeys()) {
        if (text == name) {
            *key = code;
            return true;
        }
    }
    // Only capitals and digits pass, because their character codes equal their virtual-key codes;
    // "z" is refused.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        *key = name[0];
        return true;
    }
    return false;
}

// "Shift+Ctrl" and the like; "-" for none.
std::string KeysText(const std::vector<int32_t>& keys) {
    if (keys.empty()) return "-";
    std::string text;
    for (int32_t k : keys) text += (text.empty() ? "" : "+") + KeyName(k);
    return text;
}

// Reads what KeysText writes. In "Ctrl+Num++Z" the first plus ends "Ctrl", the second belongs to
// "Num+", the third separates it from "Z". A trailing separator, as in "Ctrl+", leaves an empty
// name, which KeyCode refuses.
bool ParseKeys(const std::string& text, std::vector<int32_t>* keys) {
    keys->clear();
    if (text == "-") return true;
    for (size_t i = 0;;) {
        size_t end = text.find('+', i);
        std::string name = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        if (name == "Num" && end != std::string::npos) {  // "Num+" holds a plus of its own
            name = "Num+";
            ++end;
        }
        int32_t key = 0;
        if (!KeyCode(name, &key)) return false;
        keys->push_back(key);
        // After a final "Num+" the adjusted end equals the text's size, which finishes the list
        // just as finding no further plus does.
        if (end == std::string::npos || end >= text.size()) return true;
        i = end + 1;
    }
}

bool ParsePoint(const std::string& text, std::pair<int32_t, int32_t>* point) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    try {
        size_t end = 0;
        point->first = std::stoi(text.substr(0, comma), &end);
        // stoi stops quietly at the first character that is no digit, so "30x,20" is caught only
        // by comparing where it stopped with the comma.
        if (end != comma) return false;
        point->second = std::stoi(text.substr(comma + 1), &end);
        // Here end counts from after the comma: for "300,200" it must be 7 - 3 - 1 = 3.
        return end == text.size() - comma - 1;
    } catch (...) {
        return false;
    }
}

bool ParseCount(const std::string& text, int32_t* count) {
    try {
        size_t end = 0;
        *count = std::stoi(text, &end);
        return end == text.size();
    } catch (...) {
        return false;
    }
}

// Expects a freshly constructed action, since stroke and wheel points are appended to those
// already there.
bool ParseLine(const std::string& line, EditingAction* a) {
    std::stringstream in(line);
    std::string word;
    in >> word;
    bool known = false;
    for (const auto& [kind, name] : KindNames()) {
        if (name == word) {
            a->kind = kind;
            known = true;
        }
    }
    // The kind still holds its default, Keys, at this point, so without this return an unknown
    // word would be read as a key action.
    if (!known) return false;
    std::vector<std::string> rest;
    while (in >> word) rest.push_back(word);
    switch (a->kind) {
        case Kind::Click:
            // A missing or surplus word leaves the object empty, which the next line reports as
            // failure.
            a->object = rest.size() == 1 ? rest[0] : "";
            return !a->object.empty();
        case Kind::Hold:
            if (rest.size() != 2) return false;
            a->object = rest[0];
            return ParseCount(rest[1], &a->count);
        case Kind::Stroke: {
            // A stroke needs at least its button, its keys ("-" if none) and the point of the
            // press.
            if (rest.size() < 3 || rest[0].size() != 1) return false;
            const std::string buttons = "LRM";
            const size_t b = buttons.find(rest[0][0]);
            if (b == std::string::npos) return false;
            // The position in "LRM" plus one: L is 1, R is 2, M is 3.
            a->button = static_cast<int32_t>(b) + 1;
            if (!ParseKeys(rest[1], &a->keys)) return false;
            for (size_t i = 2; i < rest.size(); ++i) {
                std::pair<int32_t, int32_t> p;
                if (!ParsePoint(rest[i], &p)) return false;
                a->points.push_back(p);
            }
            return true;
        }
        case Kind::Wheel: {
            if (rest.size() != 2 || (rest[0] != "up" && rest[0] != "down")) return false;
            a->count = rest[0] == "up" ? 1 : -1;
            std::pair<int32_t, int32_t> p;
            if (!ParsePoint(rest[1], &p)) return false;
            a->points.push_back(p);
            return true;
        }
        case Kind::Keys:
            return rest.size() == 1 && ParseKeys(rest[0], &a->keys);
        case Kind::Menu:
            if (rest.size() != 2 || (rest[0] != "select" && rest[0] != "camera")) return false;
            a->object = rest[0];
            return ParseCount(rest[1], &a->count);
        case Kind::Save:
        case Kind::Load:
        case Kind::UndoRedo:
            return rest.size() == 1 && ParseCount(rest[0], &a->count);
    }
    return false;
}

}  // namespace KW_LOCAL
}  // namespace

std::string EditingAction_Text(const EditingAction& a) {
    using namespace KW_LOCAL;
    std::string text = KindNames().at(a.kind);
    switch (a.kind) {
        case Kind::Click: return text + " " + a.object;
        case Kind::Hold: return text + " " + a.object + " " + std::to_string(a.count);
        case Kind::Stroke:
            // Reverses ParseLine's numbering: button 2 gives index 1, "R".
            text += std::string(" ") + "LRM"[(a.button - 1) % 3] + " " + KeysText(a.keys);
            for (const auto& [x, y] : a.points) text += " " + std::to_string(x) + "," + std::to_string(y);
            return text;
        case Kind::Wheel:
            // The action must hold a point, or at() throws.
            return text + (a.count > 0 ? " up " : " down ") + std::to_string(a.points.at(0).first) + "," +
                   std::to_string(a.points.at(0).second);
        case Kind::Keys: return text + " " + KeysText(a.keys);
        case Kind::Menu: return text + " " + a.object + " " + std::to_string(a.count);
        case Kind::Save:
        case Kind::Load:
        case Kind::UndoRedo: return text + " " + std::to_string(a.count);
    }
    return text;
}

std::vector<EditingAction> EditingAction_Parse(const std::string& text, std::string* error) {
    std::vector<EditingAction> actions;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // A new action for each line keeps one line's points out of the next.
        EditingAction a;
        if (!KW_LOCAL::ParseLine(line, &a)) {
            *error = "not an action: \"" + line + "\"";
            // One bad line discards the actions already read. Blank text also gives an empty list,
            // so callers tell the two apart by whether the error is empty.
            return {};
        }
        actions.push_back(a);
    }
    error->clear();
    return actions;
}

std::string EditingAction_ListText(const std::vector<EditingAction>& actions) {
    std::string text;
    for (const EditingAction& a : actions) text += EditingAction_Text(a) + "\n";
    return text;
}
