// json_encode and json_decode: a map as JSON text, and JSON text (or a number) as a new map.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/MemoryManager.h"
#include "storage/FileFunctions.h"
#include "storage/FileFunctionsArgs.h"
#include "storage/JSON.h"

namespace {
namespace KW_LOCAL {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A text that is not an object in braces becomes the "default" member of one: as it stands
// when it is in brackets, else as a string.
std::string WrappedText(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    size_t end = text.size();
    while (end > first && IsBlank(text[end - 1])) --end;
    if (first < end && text[first] == '{' && text[end - 1] == '}') return text;
    if (first < end && text[first] == '[' && text[end - 1] == ']') return "{ \"default\" : " + text + " }";
    return "{ \"default\" : \"" + text + "\" }";
}

// The text made from a number argument: its "default" member is the number with two decimals.
std::string NumberText(double number) {
    const char* form = "{ \"default\" : \"%.2f\" }";
    int length = std::snprintf(nullptr, 0, form, number);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, form, number);
    return text;
}

}  // namespace KW_LOCAL
}  // namespace

// json_encode(map): the map's JSON text; "" when the handle names no map.
void F_JsonEncode(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    char* text = nullptr;
    JSON_MapToText(FileArg_Int(argc, args, 0), &text);
    if (!result) {
        MEM_FREE(text);
        return;
    }
    if (text) DynValue_SetStringTakeBuffer(result, text, 1, static_cast<int32_t>(std::strlen(text)));
    else DynValue_SetString(result, "");
}

// json_decode(text): a new map of the text's members, or -1. A text that does not parse as it
// is gets one more wrapping as a string before giving up.
void F_JsonDecode(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    std::string text;
    if (argc >= 1 && args[0].Kind() == VALUE_STRING) {
        const char* given = DynValue_GetText(&args[0]);
        text = KW_LOCAL::WrappedText(given ? given : "");
    } else {
        text = KW_LOCAL::NumberText(FileArg_Real(argc, args, 0));
    }
    int32_t handle = JSON_TextToMap(text.c_str(), -1);
    if (handle < 0) handle = JSON_TextToMap(("{ \"default\" : \"" + text + "\" }").c_str(), -1);
    FileResult_Real(result, handle);
}
