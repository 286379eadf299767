#include "script/tests/ScriptObjectFixture.h"

#include "core/Variables.h"
#include "script/PropertyAccess.h"

void ScriptObjectTest::SetUp() {
    ZUObjectBase_FreePool();
    ObjectRegistry_Init();
    g_ObjectBaseHooks = ObjectBaseHooks{};
    g_ObjectBaseHooks.getProperty = JS_GetProperty;
    Code_Variable_Init(0, 0);
    g_pGlobalObject = nullptr;
}

void ScriptObjectTest::TearDown() {
    for (int32_t i = 0; i < g_ObjectRegistry.capacity; ++i)
        if (g_ObjectRegistry.entries[i]) ZUObjectBase_Release(g_ObjectRegistry.entries[i]);
    ZUObjectBase_FreePool();
    ObjectRegistry_Init();
    Code_Variable_FreeAll();
    g_ObjectBaseHooks = ObjectBaseHooks{};
}

ZUObjectBase* ScriptObjectTest::Ordinary(ZUObjectBase* prototype, const char* cls) {
    ZUObjectBase* o = ZUObjectBase_NewEmpty(2);
    if (prototype) {
        o->SetObjectProperty("[[Prototype]]", prototype, 0);
    } else {
        o->SetNullProperty("[[Prototype]]", 0);
    }
    o->SetStringProperty("[[Class]]", cls, 0);
    o->SetBoolProperty("[[Extensible]]", true, 0);
    o->AddInternalMethod("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_GetOwnPropertyOrdinary), 0);
    o->AddInternalMethod("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_DefineOwnProperty), 0);
    o->AddInternalMethod("[[Delete]]", reinterpret_cast<void*>(&JS_Delete), 0);
    return o;
}

ZUObjectBase* ScriptObjectTest::NativeFunction(JSNativeRoutine routine) {
    ZUObjectBase* f = Ordinary(nullptr, "Function");
    f->AddInternalMethod("[[Call_Cpp]]", reinterpret_cast<void*>(routine), 0);
    return f;
}

DynValue ScriptObjectTest::Accessor(ZUObjectBase* getter, ZUObjectBase* setter, uint32_t attributes) {
    ZUObjectBase* holder = JS_NewAccessorHolder();
    JS_SetAccessorFunction(holder, ACCESSOR_GETTER_SLOT, getter);
    JS_SetAccessorFunction(holder, ACCESSOR_SETTER_SLOT, setter);
    return JS_ObjectValue(holder, attributes);
}

DynValue ScriptObjectTest::Stored(ZUObjectBase* object, const char* name) {
    DynValue v = JS_Unset();
    if (DynValue* e = JS_OwnEntry(object, name)) JS_CopyProperty(&v, e);
    return v;
}

std::string ScriptObjectTest::Text(const DynValue& v) {
    const char* t = DynValue_GetText(&v);
    return t ? t : "";
}
