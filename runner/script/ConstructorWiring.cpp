/*
 * Makes native functions constructible and ties each constructor to its prototype in both
 * directions before registering it globally.
 */
#include "script/ConstructorWiring.h"

#include "core/ObjectBase.h"
#include "script/FunctionCalls.h"
#include "script/ObjectCreation.h"
#include "script/WellKnownObjects.h"

ZUObjectBase* JS_NewNativeConstructor(JSNativeRoutine callRoutine, JSNativeRoutine constructRoutine, int32_t length) {
    ZUObjectBase* constructor = JS_MakeNativeFunction(callRoutine, length, false);
    constructor->AddInternalMethod("[[Construct]]", reinterpret_cast<void*>(constructRoutine), 0);
    return constructor;
}

void JS_PublishConstructor(const char* globalName, ZUObjectBase* constructor, ZUObjectBase* prototype,
                           uint32_t slotAttributes, uint32_t constructorAttributes) {
    // The old slot value is released before it is overwritten; slot 0 must already exist.
    DynValue_Free(&constructor->m_pSlots[0]);
    constructor->m_pSlots[0] = JS_ObjectValue(prototype, slotAttributes);
    prototype->SetObjectProperty("constructor", constructor, constructorAttributes);
    // Without a global object, only the registration is skipped.
    if (ZUObjectBase* global = JS_GlobalScopeObject()) global->SetObjectProperty(globalName, constructor, 0);
}
