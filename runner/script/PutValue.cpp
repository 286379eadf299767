/*
 * Assigns a value to a property by taking the first case that applies: refusal when JS_CanPut says
 * no, an own data property redefined with its attributes kept, an accessor's setter, and last a
 * new property. The order matters, since an own data property has to win over an accessor further
 * up the chain.
 */
#include "script/PutValue.h"

#include <cstring>

#include "script/Accessors.h"
#include "script/ArrayObjects.h"
#include "script/Exceptions.h"
#include "script/PropertyAccess.h"
#include "script/ScriptObject.h"

namespace {
namespace KW_LOCAL {

// JS_DefineProperty reports a refusal through its result, so the exception is raised here.
void Define(ZUObjectBase* object, const char* name, const DynValue* desc, bool throwFlag) {
    if (JS_DefineProperty(object, name, desc, throwFlag) == JS_DEFINE_THROW) JS_ThrowTypeError("NoMessage");
}

// The property as stored, own or inherited: an accessor stays an accessor (no getter runs).
void FindStored(ZUObjectBase* object, const char* name, DynValue* out) {
    constexpr int32_t MAX_CHAIN_DEPTH = 100000;
    for (int32_t depth = 0; object && depth < MAX_CHAIN_DEPTH; ++depth, object = JS_PrototypeOf(object)) {
        JS_GetOwnPropertyStored(object, out, name);
        if (out->Kind() != VALUE_UNSET) return;
    }
}

}  // namespace KW_LOCAL
}  // namespace

void JS_PutValue(ZUObjectBase* object, const DynValue* value, const char* name, bool throwFlag) {
    using namespace KW_LOCAL;
    if (!object) return;
    if (!JS_CanPut(object, name)) {
        if (throwFlag) JS_ThrowTypeError("NoMessage");
        return;
    }
    DynValue own = JS_Unset();
    JS_GetOwnPropertyStored(object, &own, name);
    if (JS_IsDataValue(&own)) {
        // desc borrows value's contents without taking a reference, so it is not freed; its flags
        // are replaced because the property's attributes must come from own, not from value.
        DynValue desc = *value;
        desc.flags = own.flags & JS_ATTRIBUTE_BITS;
        DynValue_Free(&own);
        const char* cls = JS_ClassOf(object);
        if (std::strcmp(cls, "Array") == 0) {
            JS_ArrayPut(object, &desc, name);
        } else if (std::strcmp(cls, "Arguments") == 0) {
            JS_ArgumentsPut(object, &desc, name);
        } else {
            Define(object, name, &desc, throwFlag);
        }
        return;
    }
    // An own accessor is used as it is; an own undefined counts as absent, so the lookup goes on
    // into the prototypes.
    DynValue found = JS_Unset();
    if (JS_IsAccessorValue(&own)) {
        // found takes over own's reference, so freeing found releases it once.
        found = own;
    } else {
        DynValue_Free(&own);
        FindStored(JS_PrototypeOf(object), name, &found);
    }
    if (JS_IsAccessorValue(&found)) {
        JS_AccessorSet(object, value, &found);
        DynValue_Free(&found);
        return;
    }
    DynValue_Free(&found);
    DynValue desc = *value;
    desc.flags = JS_ATTRIBUTE_BITS;
    Define(object, name, &desc, throwFlag);
}
