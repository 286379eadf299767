// JSON text to script values, maps and lists. json-c parses the whole text first, with an
// explicit nesting limit, so a text that fails makes nothing; the parsed values then become
// maps and lists through a walk that keeps its own stack. An integer too long for 64 bits
// becomes the real its digits write, not the end of the range json-c would give.
#include <string>
#include <string_view>
#include <vector>

#include <json-c/json.h>

#include "storage/DSContainers.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"
#include "storage/JSON.h"

namespace {
namespace KW_LOCAL {

// json-c counts every value, a scalar inside the innermost array too, and refuses the level
// at its limit: room for the accepted nesting, json_decode's "default" wrapper and the scalar.
constexpr int kTokenerDepth = JSON_NESTING_LIMIT + 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordCharacter(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
size_t SkipDigits(std::string_view text, size_t at) {
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at;
}

// True when the digits, after an optional minus sign, write an integer outside the 64-bit range.
bool OutsideInt64(std::string_view number) {
    const bool negative = number.front() == '-';
    std::string_view digits = number.substr(negative ? 1 : 0);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    const std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
    return digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit);
}

// Where, in a text as json-c reads it, an integer outside the 64-bit range ends. json-c reads
// such an integer as the nearest end of the range (or of the unsigned one); a ".0" after its
// digits makes it read the number as a real, the number the digits write. A number with a
// fraction or an exponent is a real already, however long its digits: it is left as it is.
// Strings (in double or single quotes) and comments are passed over as json-c passes over them.
std::vector<size_t> LongIntegerEnds(std::string_view text) {
    std::vector<size_t> ends;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            for (++at; at < text.size() && text[at] != c; ++at)
                if (text[at] == '\\') ++at;
            ++at;
        } else if (c == '/' && text.substr(at, 2) == "/*") {
            const size_t close = text.find("*/", at + 2);
            at = close == std::string_view::npos ? text.size() : close + 2;
        } else if (c == '/' && text.substr(at, 2) == "//") {
            const size_t line = text.find('\n', at);
            at = line == std::string_view::npos ? text.size() : line + 1;
        } else if (IsDigit(c) || (c == '-' && at + 1 < text.size() && IsDigit(text[at + 1]))) {
            // A number as json-c reads it: digits, then a fraction and an exponent, either with
            // or without digits. Only one with neither, and with no other character carrying on
            // from its digits, is an integer; the digits of a fraction or an exponent are none.
            size_t end = SkipDigits(text, at + 1);
            bool integer = true;
            if (end < text.size() && text[end] == '.') {
                integer = false;
                end = SkipDigits(text, end + 1);
            }
            if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
                integer = false;
                ++end;
                if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
                end = SkipDigits(text, end);
            }
            const char next = end < text.size() ? text[end] : ' ';
            integer = integer && !IsWordCharacter(next) && next != '+' && next != '-';
            if (integer && OutsideInt64(text.substr(at, end - at))) ends.push_back(end);
            at = end;
        } else if (IsWordCharacter(c)) {
            while (at < text.size() && IsWordCharacter(text[at])) ++at;
        } else {
            ++at;
        }
    }
    return ends;
}

// The parsed text, or null when it does not parse or its top level is not an object. Integers
// outside the 64-bit range are read as reals from their digits.
json_object* ParseObject(const char* given) {
    std::string widened;
    const char* text = given;
    if (const std::vector<size_t> ends = LongIntegerEnds(given); !ends.empty()) {
        size_t from = 0;
        for (size_t end : ends) {
            widened.append(given + from, end - from).append(".0");
            from = end;
        }
        widened.append(given + from);
        text = widened.c_str();
    }
    json_tokener* tokener = json_tokener_new_ex(kTokenerDepth);
    if (!tokener) return nullptr;
    json_object* json = json_tokener_parse_ex(tokener, text, -1);
    if (json_tokener_get_error(tokener) != json_tokener_success) {
        json_object_put(json);
        json = nullptr;
    }
    json_tokener_free(tokener);
    if (json && !json_object_is_type(json, json_type_object)) {
        json_object_put(json);
        json = nullptr;
    }
    return json;
}

// An object being read into a map, or an array into a list.
struct Frame {
    json_object* source = nullptr;
    CDS_HashMap* map = nullptr;
    CDS_List* list = nullptr;
    // Set for a map this decode made: json-c gives each member name once, so its members
    // are appended without looking for an equal key.
    bool fresh = false;
    json_object_iterator member{};
    json_object_iterator end{};
    size_t index = 0;
    size_t length = 0;
};

Frame ObjectFrame(json_object* object, CDS_HashMap* map, bool fresh) {
    Frame frame;
    frame.source = object;
    frame.map = map;
    frame.fresh = fresh;
    frame.member = json_object_iter_begin(object);
    frame.end = json_object_iter_end(object);
    return frame;
}

Frame ArrayFrame(json_object* array, CDS_List* list) {
    Frame frame;
    frame.source = array;
    frame.list = list;
    frame.length = json_object_array_length(array);
    return frame;
}

// The frame's next value, with its member name when the frame reads an object; false at the
// end. Null members are passed over.
bool NextChild(Frame& frame, json_object** child, const char** name) {
    if (frame.list) {
        if (frame.index >= frame.length) return false;
        *child = json_object_array_get_idx(frame.source, frame.index++);
        return true;
    }
    while (!json_object_iter_equal(&frame.member, &frame.end)) {
        *name = json_object_iter_peek_name(&frame.member);
        *child = json_object_iter_peek_value(&frame.member);
        json_object_iter_next(&frame.member);
        if (json_object_get_type(*child) != json_type_null) return true;
    }
    return false;
}

// Appends to the list, or adds under the member name (false when the map has that key).
bool Store(const Frame& frame, const char* name, const DynValue* value) {
    if (frame.list) {
        frame.list->Add(value);
        return true;
    }
    DynValue key;
    DynValue_InitString(&key, name);
    if (frame.fresh) {
        DynValue copy;
        DS_CopyIntoRaw(&copy, value);
        frame.map->AppendOwned(&key, &copy);
        return true;
    }
    bool added = frame.map->Add(&key, value);
    DS_Release(&key);
    return added;
}

// Reads the object's members into the map: nested objects become new maps and arrays new
// lists (marked handles, made in the order they appear), a null array element the real 0,
// other values scalars.
void FillMap(json_object* object, CDS_HashMap* map, bool fresh) {
    std::vector<Frame> stack;
    stack.push_back(ObjectFrame(object, map, fresh));
    while (!stack.empty()) {
        json_object* child = nullptr;
        const char* name = nullptr;
        if (!NextChild(stack.back(), &child, &name)) {
            stack.pop_back();
            continue;
        }
        DynValue value = DynValue_Real(0.0);
        Frame nested;
        if (json_object_is_type(child, json_type_object)) {
            value = DynValue_Real(DSMap_Create());
            DS_SetMark(&value, KIND_TAG_MAP);
            nested = ObjectFrame(child, DSMap_Get(DS_HandleFromReal(value.real)), true);
        } else if (json_object_is_type(child, json_type_array)) {
            value = DynValue_Real(DSList_CreateEmpty());
            DS_SetMark(&value, KIND_TAG_LIST);
            nested = ArrayFrame(child, DSList_Get(DS_HandleFromReal(value.real)));
        } else if (child) {
            JSON_ToValue(child, &value);
        }
        bool stored = Store(stack.back(), name, &value);
        if (nested.source) {
            if (stored) stack.push_back(nested);
            else DS_DestroyNested(&value);
        }
        DS_Release(&value);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void JSON_ToValue(json_object* json, DynValue* result) {
    switch (json_object_get_type(json)) {
    case json_type_null:
        DynValue_SetUndefined(result);
        break;
    case json_type_boolean:
        DynValue_SetReal(result, json_object_get_boolean(json) ? 1.0 : 0.0);
        break;
    case json_type_double:
    case json_type_int:
        DynValue_SetReal(result, json_object_get_double(json));
        break;
    case json_type_string:
        DynValue_SetString(result, json_object_get_string(json));
        break;
    case json_type_object:
    case json_type_array:
        break;
    }
}

int32_t JSON_TextToMap(const char* text, int32_t handle) {
    using namespace KW_LOCAL;
    if (!text) return -1;
    CDS_HashMap* existing = nullptr;
    if (handle >= 0) {
        existing = DSMap_Get(handle);
        if (!existing) return -1;
    }
    json_object* json = ParseObject(text);
    if (!json) return -1;
    int32_t result = -1;
    if (existing) {
        FillMap(json, existing, false);
    } else {
        result = DSMap_Create();
        FillMap(json, DSMap_Get(result), true);
    }
    json_object_put(json);
    return result;
}
