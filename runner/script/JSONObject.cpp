/*
 * Gives scripts a global JSON object whose two methods go through a json-c tree. Parsing turns the
 * argument into text, has json-c build the tree, then copies it out: a top-level object is rebuilt
 * member by member with an explicit stack instead of recursion, and a scalar goes through
 * JSON_ToValue. Stringifying walks an object's enumerable properties, hands each value to
 * JSON_FromValue and prints the tree. Each call drops its tree before returning, and parse
 * failures become script exceptions.
 */
#include "script/JSONObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <json-c/json.h>

#include "core/ObjectBase.h"
#include "script/BuiltinSupport.h"
#include "script/Exceptions.h"
#include "script/ObjectCreation.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/PropertyIterator.h"
#include "storage/JSON.h"

namespace {
namespace KW_LOCAL {

// json-c counts the scalar inside the innermost object as a level of its own.
constexpr int kTokenerDepth = JS_JSON_NESTING_LIMIT + 1;

// An object being filled from a parsed JSON object.
struct Frame {
    // A plain pointer that holds no reference: the object lives through the result or the parent's
    // property it was stored in.
    ZUObjectBase* object;
    json_object_iterator member;
    json_object_iterator end;
};

// An empty JSON object gives begin equal to end, so its frame is popped at once and the new object
// stays empty.
Frame NewFrame(json_object* json, DynValue* holder) {
    JS_NewObject(holder);
    return Frame{JS_ObjectOf(holder), json_object_iter_begin(json), json_object_iter_end(json)};
}

// A parsed value at the top of the text: an object as an object, a scalar as its value, an
// array or null as the real 0.
void TopLevelValue(json_object* json, DynValue* result) {
    switch (json_object_get_type(json)) {
    case json_type_object: JS_ObjectFromJSON(json, result); break;
    case json_type_array:
    case json_type_null: JS_SetResultReal(result, 0); break;
    default:
        DynValue_Free(result);
        DynValue_SetUndefinedRaw(result);
        JSON_ToValue(json, result);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void JS_ObjectFromJSON(json_object* json, DynValue* result) {
    using namespace KW_LOCAL;
    std::vector<Frame> stack;
    stack.push_back(NewFrame(json, result));
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (json_object_iter_equal(&frame.member, &frame.end)) {
            stack.pop_back();
            continue;
        }
        const char* name = json_object_iter_peek_name(&frame.member);
        json_object* child = json_object_iter_peek_value(&frame.member);
        // Advanced before any push, so the parent resumes at its next member once the nested frame
        // is popped; name and child stay valid because the tree owns them.
        json_object_iter_next(&frame.member);
        ZUObjectBase* object = frame.object;
        // Arrays and nulls keep this real 0, as they do at the top level.
        DynValue value = DynValue_Real(0);
        switch (json_object_get_type(child)) {
        case json_type_object: {
            // The frame reference ends here: the push may move the stack.
            const Frame nested = NewFrame(child, &value);
            stack.push_back(nested);
            break;
        }
        case json_type_array:
        case json_type_null: break;
        default: JSON_ToValue(child, &value);
        }
        // A nested object is attached while still empty and filled on later turns: for
        // {"a":{"b":1}}, "a" is set on the root first, then "b" on the nested object.
        object->SetValueProperty(name, &value, JS_ATTRIBUTE_BITS);
        DynValue_Free(&value);
    }
}

void JS_JSONParse(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    std::string text;
    const int32_t status = JS_ToText(JS_Argument(argc, args, 0), &text);
    // The conversion has already raised its own exception, which a second throw would replace.
    if (status == JS_STATUS_THROWN) return;
    if (status != JS_STATUS_DONE) {
        JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
        return;
    }
    json_tokener* tokener = json_tokener_new_ex(KW_LOCAL::kTokenerDepth);
    if (!tokener) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    // The terminating NUL goes to the tokenizer too, so that a number at the very end of
    // the text is known to be complete.
    const int length = static_cast<int>(text.size());
    json_object* json = json_tokener_parse_ex(tokener, text.c_str(), length + 1);
    // The error code decides, not the pointer: the text "null" parses successfully to a null json.
    const bool failed = json_tokener_get_error(tokener) != json_tokener_success;
    // Capped because the tokenizer was also given the NUL. For {"a":1} x the end is 8, short of
    // the size 9, so position 8 is reported; a text cut off early ends at its size and gets the
    // general message.
    const size_t end = std::min(json_tokener_get_parse_end(tokener), text.size());
    json_tokener_free(tokener);
    if (end < text.size() || failed) {
        json_object_put(json);
        if (end < text.size()) {
            char message[96];
            std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %d of input",
                          static_cast<int>(end));
            JS_ThrowSyntaxError(message);
        } else {
            JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        }
        return;
    }
    KW_LOCAL::TopLevelValue(json, result);
    json_object_put(json);
}

void JS_JSONStringify(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    const DynValue* value = JS_Argument(argc, args, 0);
    ZUObjectBase* object = JS_ObjectOf(value);
    json_object* json;
    if (object) {
        json = json_object_new_object();
        PropertyIterator iterator;
        PropertyIterator_Init(&iterator, object, PROP_ENUMERABLE);
        JSValueHolder name;
        while (PropertyIterator_Next(&iterator, &name.value)) {
            const char* key = DynValue_GetText(&name.value);
            JSValueHolder stored;
            JS_GetProperty(object, &stored.value, key ? key : "");
            // The tree takes ownership of the added value, so only the root is put below.
            json_object_object_add(json, key ? key : "", JSON_FromValue(&stored.value));
        }
    } else {
        json = JSON_FromValue(value);
    }
    // The printed text belongs to the json object, so it has to be handed over before the put.
    JS_SetResultText(result, json ? json_object_to_json_string(json) : "null");
    json_object_put(json);
}

void JS_InitJSON() {
    DynValue made = JS_Unset();
    JS_NewObject(&made);
    ZUObjectBase* json = JS_ObjectOf(&made);
    // PROP_ENUMERABLE is left out, so a walk over enumerable properties passes both methods by.
    JS_AddMethod(json, "parse", JS_JSONParse, 0, PROP_CONFIGURABLE | PROP_WRITABLE);
    JS_AddMethod(json, "stringify", JS_JSONStringify, 0, PROP_CONFIGURABLE | PROP_WRITABLE);
    JS_BindGlobal("JSON", json);
}
