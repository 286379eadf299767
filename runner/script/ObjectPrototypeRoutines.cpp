/*
 * Answers questions about an object and its prototype chain for scripts, each routine writing its
 * answer into result after freeing what was there or through DynValue_SetString. The two
 * own-property tests share one lookup, which leaves the property unset when nothing is found.
 */
#include "script/ObjectPrototypeRoutines.h"

#include <string>

#include "core/ObjectBase.h"
#include "script/Conversions.h"
#include "script/PropertyAccess.h"
#include "script/ScriptObject.h"

namespace {
namespace KW_LOCAL {

const DynValue kUndefined = DynValue_Undefined();

// A missing argument reads as the shared undefined value, so callers need no null check and must
// not free what they get.
const DynValue* FirstArgument(int32_t argc, const DynValue* args) { return argc > 0 && args ? &args[0] : &kUndefined; }

// The own property named by the first argument; false when the name cannot be made (the
// conversion has reported why, or an exception is pending).
bool OwnPropertyOfArgument(ZUObjectBase* self, int32_t argc, const DynValue* args, DynValue* property) {
    DynValue name = JS_Unset();
    const bool named = JS_ToString(&name, FirstArgument(argc, args)) == JS_STATUS_DONE && name.Kind() == VALUE_STRING;
    if (named) {
        const char* text = DynValue_GetText(&name);
        JS_GetOwnProperty(self, property, text ? text : "");
    }
    // The text belongs to name, so it is freed only after the lookup has used it.
    DynValue_Free(&name);
    return named;
}

void SetReal(DynValue* result, bool b) {
    DynValue_Free(result);
    *result = DynValue_Real(b ? 1.0 : 0.0);
}

}  // namespace KW_LOCAL
}  // namespace

void JS_ObjectToString(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    // An object of class "Array" gives "[object Array]".
    const std::string text = std::string("[object ") + JS_ClassOf(self) + "]";
    DynValue_SetString(result, text.c_str());
}

void JS_ObjectValueOf(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    DynValue_Free(result);
    *result = JS_ObjectValue(self);
}

void JS_ObjectHasOwnProperty(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    DynValue property = JS_Unset();
    // Only an unset value means absent, so a property holding undefined still counts as found.
    const bool found = KW_LOCAL::OwnPropertyOfArgument(self, argc, args, &property) && property.Kind() != VALUE_UNSET;
    DynValue_Free(&property);
    DynValue_Free(result);
    *result = JS_BoolValue(found);
}

void JS_ObjectPropertyIsEnumerable(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    DynValue property = JS_Unset();
    const bool enumerable = KW_LOCAL::OwnPropertyOfArgument(self, argc, args, &property) && property.Kind() != VALUE_UNSET &&
                            property.Kind() != VALUE_UNDEFINED && (property.flags & PROP_ENUMERABLE);
    DynValue_Free(&property);
    KW_LOCAL::SetReal(result, enumerable);
}

void JS_ObjectIsPrototypeOf(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    const DynValue* v = KW_LOCAL::FirstArgument(argc, args);
    bool found = false;
    if (v->kind == VALUE_OBJECT) {
        // Starting at the argument's prototype keeps an object from counting as its own prototype.
        ZUObjectBase* o = JS_PrototypeOf(v->obj);
        // The depth limit ends the walk on a cyclic chain, which then yields 0 unless self was
        // met.
        for (int32_t depth = 0; o && depth < 100000 && !found; ++depth, o = JS_PrototypeOf(o)) found = o == self;
    }
    KW_LOCAL::SetReal(result, found);
}
