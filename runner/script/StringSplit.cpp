// String.prototype.split by a text separator, on UTF-8 bytes, into a new Array.
#include <string>

#include "core/ObjectBase.h"
#include "script/BuiltinSupport.h"
#include "script/Conversions.h"
#include "script/ArrayObjects.h"
#include "script/StringObjects.h"
#include "script/StringPrototype.h"

namespace {
namespace KW_LOCAL {

// The elements of text at separator, at most limit of them (a negative limit: no limit).
std::vector<std::string> SplitText(const std::string& text, const std::string& separator, int32_t limit) {
    std::vector<std::string> elements;
    if (text.empty()) {
        // An empty text splits into nothing only where the separator matches it.
        if (!separator.empty()) elements.push_back(text);
        return elements;
    }
    const size_t size = text.size();
    const size_t r = separator.size();
    size_t p = 0;
    size_t q = 0;
    while (q != size) {
        const size_t e = q + r;
        if (e > size || e == p || text.compare(q, r, separator) != 0) {
            ++q;
            continue;
        }
        elements.push_back(text.substr(p, q - p));
        if (elements.size() == static_cast<size_t>(limit)) return elements;
        p = q = e;
    }
    elements.push_back(text.substr(p));
    return elements;
}

}  // namespace KW_LOCAL
}  // namespace

bool JS_StringSplitElements(ZUObjectBase* self, int32_t argc, DynValue* args, std::vector<std::string>* elements) {
    std::string text, separator;
    if (!JS_StringSelfText(self, &text)) return false;
    // Without a limit argument there is no limit; an undefined one is 0.
    int32_t limit = -1;
    if (argc >= 2) {
        DynValue n = DynValue_Real(0);
        if (JS_ToUint32(&n, &args[1]) == JS_STATUS_THROWN) return false;
        limit = static_cast<int32_t>(static_cast<uint32_t>(n.real));
    }
    if (!JS_StringArgumentText(argc, args, 0, &separator)) return false;
    elements->clear();
    if (limit == 0) return true;
    if (argc == 0) elements->push_back(text);
    else *elements = KW_LOCAL::SplitText(text, separator, limit);
    return true;
}

void JS_StringSplit(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    std::vector<std::string> elements;
    if (!JS_StringSplitElements(self, argc, args, &elements)) return;
    JS_NewArray(result, nullptr, nullptr, 0, nullptr);
    ZUObjectBase* array = JS_ObjectOf(result);
    if (!array) return;
    for (size_t i = 0; i < elements.size(); ++i) {
        JSValueHolder value;
        DynValue_SetString(&value.value, elements[i].c_str());
        JS_ArrayPut(array, &value.value, std::to_string(i).c_str());
    }
}
