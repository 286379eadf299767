// Members the model names but does not implement (RegExp, the URI functions, "bind", the
// locale conversions, most of Date) all run this one routine.
#include "script/Exceptions.h"
#include "script/ObjectModelInit.h"
#include "script/ScriptObject.h"

void JS_Unimplemented(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    if (result) JS_SetUnset(result);
    JS_ThrowReferenceError("unimplemented function");
}
