/*
 * Helpers that built-in constructors and methods call on their way in and out: arguments and self
 * are read and converted to text, results are written over what the result value held, and a
 * constructor is joined to its prototype and the global object. Missing arguments and unset values
 * are both read as one shared undefined.
 */
#include "script/BuiltinSupport.h"

#include <cstring>

#include "core/ObjectBase.h"
#include "script/Conversions.h"
#include "script/FunctionCalls.h"
#include "script/ModelBuilding.h"
#include "script/ObjectCreation.h"
#include "script/WellKnownObjects.h"

namespace {
namespace KW_LOCAL {

// JS_Argument hands out this value's address, so callers must not release or change it.
const DynValue kUndefined = DynValue_Undefined();

}  // namespace KW_LOCAL
}  // namespace

const DynValue* JS_Argument(int32_t argc, const DynValue* args, int32_t i) {
    using namespace KW_LOCAL;
    // With argc 1, index 1 gives undefined; a null args does so for every index.
    return args && i >= 0 && i < argc ? &args[i] : &kUndefined;
}

int32_t JS_ToText(const DynValue* value, std::string* text) {
    using namespace KW_LOCAL;
    if (value->Kind() == VALUE_UNSET) value = &kUndefined;
    DynValue out = JS_Unset();
    // The text is assigned only when the conversion is done, so on another status the caller's
    // string is unchanged. The temporary is released either way.
    const int32_t status = JS_ToString(&out, value);
    if (status == JS_STATUS_DONE) {
        const char* t = DynValue_GetText(&out);
        text->assign(t ? t : "");
    }
    DynValue_Free(&out);
    return status;
}

int32_t JS_SelfToText(ZUObjectBase* self, std::string* text) {
    if (!self) return JS_STATUS_CANNOT;
    const DynValue value = JS_ObjectValue(self);
    return JS_ToText(&value, text);
}

void JS_SetResultReal(DynValue* result, double d) {
    if (!result) return;
    // Releases what the result held before it is overwritten, so the result must already be a
    // valid value, not raw memory.
    DynValue_Free(result);
    *result = DynValue_Real(d);
}

void JS_SetResultBool(DynValue* result, bool b) {
    if (!result) return;
    DynValue_Free(result);
    *result = JS_BoolValue(b);
}

void JS_SetResultText(DynValue* result, const char* text) {
    if (result) DynValue_SetString(result, text);
}

DynValue* JS_PrimitiveValueOf(ZUObjectBase* object) {
    return object ? JS_OwnEntry(object, "[[PrimitiveValue]]") : nullptr;
}

bool JS_HasClass(ZUObjectBase* object, const char* cls) {
    return object && std::strcmp(JS_ClassOf(object), cls) == 0;
}

ZUObjectBase* JS_MakeConstructor(JSNativeRoutine call, JSNativeRoutine construct, int32_t length,
                                 ZUObjectBase* prototype, uint32_t slotAttributes, uint32_t constructorAttributes) {
    ZUObjectBase* constructor = JS_MakeNativeFunction(call, length, false);
    // The call routine came with the function object; the construct routine is kept apart as an
    // internal method, cast to a plain pointer.
    constructor->AddInternalMethod("[[Construct]]", reinterpret_cast<void*>(construct), 0);
    // The attribute sets go in the reverse of this function's parameter order: the one for
    // "constructor" first, then the one for the prototype slot.
    JS_LinkPrototype(constructor, prototype, constructorAttributes, slotAttributes);
    return constructor;
}

void JS_BindGlobal(const char* name, ZUObjectBase* object) {
    if (ZUObjectBase* global = JS_GlobalScopeObject()) global->SetObjectProperty(name, object, 0);
}
