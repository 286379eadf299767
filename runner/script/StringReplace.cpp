// String.prototype.replace: the first occurrence of a text, replaced by a template or by what
// a function returns for it.
#include <string>

#include "core/ObjectBase.h"
#include "script/BuiltinSupport.h"
#include "script/FunctionCalls.h"
#include "script/StringObjects.h"
#include "script/StringPrototype.h"

namespace {
namespace KW_LOCAL {

// The match, its byte offset and the whole text, as the replacing function receives them;
// released after the call, whatever the function did with them.
struct ReplacerArguments {
    // The slots start unset so that the destructor never frees an uninitialised value.
    DynValue values[3] = {JS_Unset(), JS_Unset(), JS_Unset()};
    ReplacerArguments() = default;
    // Copying is barred because both copies would free the same values.
    ReplacerArguments(const ReplacerArguments&) = delete;
    ReplacerArguments& operator=(const ReplacerArguments&) = delete;
    ~ReplacerArguments() {
        for (DynValue& v : values) DynValue_Free(&v);
    }
};

}  // namespace KW_LOCAL
}  // namespace

std::string JS_ExpandReplaceTemplate(const std::string& replacement, const std::string& text, size_t matchAt,
                                     size_t matchLength) {
    std::string out;
    out.reserve(replacement.size());
    for (size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        // A "$" in last place has nothing after it to choose a case by and is copied as it is.
        if (c != '$' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        // Both characters are consumed, and inserted text is not scanned again: "$$&" gives "$&",
        // not the match. With text "abc" and a match of 1 byte at offset 1, "[$&]" gives "[b]".
        const char next = replacement[++i];
        switch (next) {
        case '$': out += '$'; break;
        case '&': out.append(text, matchAt, matchLength); break;
        case '`': out.append(text, 0, matchAt); break;
        // A match at the very end makes the offset equal to the text's size, which append accepts,
        // adding nothing.
        case '\'': out.append(text, matchAt + matchLength, std::string::npos); break;
        default:
            out += '$';
            out += next;
        }
    }
    return out;
}

void JS_StringReplace(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    std::string text, search;
    if (!JS_StringSelfText(self, &text) || !JS_StringArgumentText(argc, args, 0, &search)) return;
    // An empty search is found at 0, so the replacement goes in front of the text.
    const size_t at = text.find(search);
    // Without a match the second argument is neither converted nor called.
    if (at == std::string::npos) {
        JS_SetResultText(result, text.c_str());
        return;
    }
    std::string replacement;
    const DynValue* with = JS_Argument(argc, args, 1);
    if (with->Kind() == VALUE_OBJECT && with->obj && JS_IsCallableObject(with->obj)) {
        KW_LOCAL::ReplacerArguments arguments;
        DynValue_SetString(&arguments.values[0], search.c_str());
        arguments.values[1] = DynValue_Real(static_cast<double>(at));
        DynValue_SetString(&arguments.values[2], text.c_str());
        JSValueHolder returned;
        if (JS_Call(self, &returned.value, with->obj, 3, arguments.values) == JS_STATUS_THROWN) return;
        // What the function returns is inserted literally; only a replacement that is not callable
        // goes through the "$" template.
        if (!JS_StringArgumentText(1, &returned.value, 0, &replacement)) return;
    } else {
        std::string pattern;
        if (!JS_StringArgumentText(argc, args, 1, &pattern)) return;
        replacement = JS_ExpandReplaceTemplate(pattern, text, at, search.size());
    }
    JS_SetResultText(result, (text.substr(0, at) + replacement + text.substr(at + search.size())).c_str());
}
