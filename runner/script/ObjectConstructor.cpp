/*
 * Implements the script-visible Object constructor: calling it, constructing with it, and the
 * functions that inspect, define and restrict an object's properties. Most of the routines take
 * their object through ObjectArgument, work on its property entries and place the answer in
 * result; on failure they raise a script exception and return, so result alone does not tell
 * success. Listing names goes through OwnNames, which the key, seal, freeze and test routines
 * share. JS_InitObject builds the prototype and the constructor and publishes both through
 * globals; it has to run before JS_NewObject can link ordinary objects to that prototype.
 */
#include "script/ObjectConstructor.h"

#include <string>
#include <vector>

#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "script/ArrayObjects.h"
#include "script/Conversions.h"
#include "script/ElementStore.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/ModelBuilding.h"
#include "script/ObjectCreation.h"
#include "script/ObjectModelInit.h"
#include "script/ObjectPrototypeRoutines.h"
#include "script/PropertyAccess.h"
#include "script/PropertyDescriptor.h"
#include "script/PropertyIterator.h"
#include "script/WellKnownObjects.h"

namespace {
namespace KW_LOCAL {

const DynValue kUndefined = DynValue_Undefined();

const DynValue* Argument(int32_t argc, const DynValue* args, int32_t i) {
    return args && i < argc ? &args[i] : &kUndefined;
}

// The object of the first argument; null (TypeError "NoMessage" raised) when there is none.
ZUObjectBase* ObjectArgument(int32_t argc, const DynValue* args) {
    ZUObjectBase* o = argc >= 1 && args ? JS_ObjectOf(&args[0]) : nullptr;
    if (!o) JS_ThrowTypeError("NoMessage");
    return o;
}

// Releases what result held before overwriting it, because the plain assignment would drop the old
// value without releasing it.
void SetObjectResult(DynValue* result, ZUObjectBase* object) {
    DynValue_Free(result);
    *result = JS_ObjectValue(object);
}

void SetBoolResult(DynValue* result, bool b) {
    DynValue_Free(result);
    *result = JS_BoolValue(b);
}

// The names a walk of the object's own properties yields (mask 0: all but the internal ones).
std::vector<std::string> OwnNames(ZUObjectBase* object, uint32_t mask) {
    // The names are copied out before the caller acts on them, so callers may redefine properties
    // while going through the list without disturbing a walk in progress. A name without text is
    // kept as an empty string.
    std::vector<std::string> names;
    PropertyIterator it;
    PropertyIterator_Init(&it, object, mask);
    DynValue name = JS_Unset();
    while (PropertyIterator_Next(&it, &name)) {
        const char* text = DynValue_GetText(&name);
        names.emplace_back(text ? text : "");
    }
    DynValue_Free(&name);
    return names;
}

// Defines every enumerable own property of the properties value on the object, each read as a
// descriptor: all descriptors are read before anything is defined; a definition that fails
// stops the rest (those made stay). False with TypeError "NoMessage" raised on a failure.
bool DefineProperties(ZUObjectBase* object, const DynValue* properties) {
    DynValue source = JS_Unset();
    if (F_JS_ToObject(&source, properties) != JS_STATUS_DONE || !JS_ObjectOf(&source)) {
        DynValue_Free(&source);
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    ZUObjectBase* from = JS_ObjectOf(&source);
    DynValue_Free(&source);
    bool ok = true;
    {
        // Two passes keep a bad descriptor from leaving half the work done. With properties a and
        // b where b is no valid descriptor, the first pass stops at b and a is not defined either;
        // if both read well and only the definition of b is refused, a stays defined.
        PendingDefinitionList pending(PendingDefinitionList::FREE_ALL);
        for (const std::string& name : OwnNames(from, PROP_ENUMERABLE)) {
            DynValue value = JS_Unset();
            JS_GetValue(from, &value, name.c_str());
            // A name that was listed but reads as unset is passed over without an error.
            if (value.Kind() == VALUE_UNSET) continue;
            DynValue descriptor = JS_Unset();
            uint32_t fields = 0;
            const int32_t status = JS_ToPropertyDescriptor(&descriptor, &value, &fields);
            DynValue_Free(&value);
            if (status != JS_STATUS_DONE) {
                DynValue_Free(&descriptor);
                ok = false;
                break;
            }
            // Completion needs the target object and the name as well as the fields reported by
            // the conversion, so it runs here, before the descriptor is queued.
            JS_CompleteDescriptor(object, name.c_str(), &descriptor, fields);
            pending.Add(name.c_str(), &descriptor);
            DynValue_Free(&descriptor);
        }
        // After a failed read the loop starts from null, so nothing is defined and control falls
        // through to the TypeError.
        for (PendingDefinition* d = ok ? pending.Head() : nullptr; d; d = d->next) {
            const char* name = DynValue_GetText(&d->name);
            const int32_t done = JS_DefineProperty(object, name ? name : "", &d->descriptor, true);
            // The status alone is not enough: an exception may be pending although the call did
            // not answer JS_DEFINE_THROW, and going on would define more properties under it.
            if (done == JS_DEFINE_THROW || g_JSException.pendingFlag) {
                ok = false;
                break;
            }
        }
    }
    if (!ok) JS_ThrowTypeError("NoMessage");
    return ok;
}

// Clears the given attribute bits of every own property, then makes the object
// non-extensible; false (TypeError raised) when a redefinition is refused.
bool Restrict(ZUObjectBase* object, uint32_t clearedBits) {
    // Mask 0 brings in the non-enumerable properties too, unlike the test in AllRestricted.
    for (const std::string& name : OwnNames(object, 0)) {
        DynValue property = JS_Unset();
        JS_GetOwnPropertyStored(object, &property, name.c_str());
        if (property.Kind() == VALUE_UNSET) continue;
        // Works on the stored property with its present value, so redefining it changes attributes
        // alone. Freezing clears the configurable and writable bits, and an enumerable property
        // stays enumerable.
        property.flags &= ~clearedBits;
        const int32_t done = JS_DefineOwnProperty(object, name.c_str(), &property, true);
        DynValue_Free(&property);
        if (done == JS_DEFINE_THROW) {
            JS_ThrowTypeError("NoMessage");
            return false;
        }
    }
    // Comes last, so a refused redefinition leaves the object extensible, with the properties
    // handled before it already restricted.
    JS_SetExtensible(object, false);
    return true;
}

// A missing or undefined entry counts as not extensible. JS_ObjectIsExtensible tests for the
// missing entry itself, as this answer cannot tell it from a stored false.
bool Extensible(ZUObjectBase* object) {
    const DynValue* v = JS_OwnEntry(object, "[[Extensible]]");
    return v && v->Kind() != VALUE_UNDEFINED && v->real != 0.0;
}

// isSealed and isFrozen look at the enumerable own properties only.
bool AllRestricted(ZUObjectBase* object, bool frozen) {
    for (const std::string& name : OwnNames(object, PROP_ENUMERABLE)) {
        DynValue property = JS_Unset();
        JS_GetOwnPropertyStored(object, &property, name.c_str());
        const bool configurable = (property.flags & PROP_CONFIGURABLE) != 0;
        // The writable bit matters for data properties alone; an accessor passes the frozen test
        // once it is not configurable.
        const bool writableData = JS_IsDataValue(&property) && (property.flags & PROP_WRITABLE);
        DynValue_Free(&property);
        if (configurable || (frozen && writableData)) return false;
    }
    // With no enumerable properties the loop decides nothing and extensibility alone gives the
    // answer: an empty object is sealed and frozen as soon as it is non-extensible.
    return !Extensible(object);
}

// Serves both getOwnPropertyNames (mask 0) and keys (PROP_ENUMERABLE). The array gets its full
// length up front and name i goes to index i, in the order of the walk. If the array cannot be
// made, result keeps its old value.
void NamesAsArray(DynValue* result, ZUObjectBase* object, uint32_t mask) {
    const std::vector<std::string> names = OwnNames(object, mask);
    DynValue made = JS_Unset();
    if (!JS_NewArrayOfLength(&made, static_cast<int64_t>(names.size()))) return;
    ZUObjectBase* store = ElementStore_Of(JS_ObjectOf(&made));
    for (size_t i = 0; i < names.size(); ++i) {
        DynValue text = JS_Unset();
        DynValue_InitString(&text, names[i].c_str());
        text.flags = JS_ATTRIBUTE_BITS;
        ElementStore_Set(store, static_cast<int64_t>(i), &text, JS_ATTRIBUTE_BITS);
        DynValue_Free(&text);
    }
    // The finished array moves into result, so made is not freed here; a release would take the
    // array away from the caller's value.
    DynValue_Free(result);
    *result = made;
}

}  // namespace KW_LOCAL
}  // namespace

void JS_ObjectCalled(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args) {
    const uint32_t kind = KW_LOCAL::Argument(argc, args, 0)->kind;
    // Object(), Object(undefined) and Object(null) give a fresh object instead of a conversion
    // error; other values go through the conversion, and a result that is no object raises the
    // TypeError.
    if (argc < 1 || kind == VALUE_UNDEFINED || kind == VALUE_NULL) {
        JS_NewObject(result);
        return;
    }
    JS_ToObjectBuiltin(result, self, other, argc, args);
    if (!JS_ObjectOf(result)) JS_ThrowTypeError("NoMessage");
}

void JS_ObjectConstruct(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    const DynValue* v = KW_LOCAL::Argument(argc, args, 0);
    // A primitive is wrapped in a new object, and an existing object is handed back itself, so new
    // Object(o) is o. No argument, undefined, null and the remaining kinds fall through to a new
    // ordinary object.
    switch (argc < 1 ? VALUE_UNSET : v->Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        DynValue wrapper = JS_Unset();
        if (JS_ToObject(&wrapper, v) != JS_STATUS_DONE || !JS_ObjectOf(&wrapper)) {
            DynValue_Free(&wrapper);
            JS_ThrowTypeError("Could not convert argument to new Object");
            return;
        }
        // The wrapper takes over the place of the old value and is not freed on this path, while
        // the failure path above releases it and leaves result alone.
        DynValue_Free(result);
        *result = wrapper;
        return;
    }
    case VALUE_OBJECT:
        if (v->obj) {
            KW_LOCAL::SetObjectResult(result, v->obj);
            return;
        }
        break;
    default:
        break;
    }
    JS_NewObject(result);
}

void JS_ObjectToLocaleString(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    DynValue toString = JS_Unset();
    // The method is looked up by name on each call, so an object with a toString of its own gets
    // that one called. Without a self the value stays unset and ends in the TypeError below.
    if (self) JS_GetValue(self, &toString, "toString");
    if (toString.Kind() != VALUE_OBJECT || !toString.obj || !JS_IsCallableObject(toString.obj)) {
        DynValue_Free(&toString);
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_Call(self, result, toString.obj, 0, nullptr);
}

void JS_ObjectGetPrototypeOf(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    ZUObjectBase* o = KW_LOCAL::ObjectArgument(argc, args);
    if (!o) return;
    // Undefined is set first as the answer for an object that has no own [[Prototype]] entry.
    DynValue_Free(result);
    *result = DynValue_Undefined();
    if (const DynValue* prototype = JS_OwnEntry(o, "[[Prototype]]")) {
        JS_CopyProperty(result, prototype);
        // The copy comes from a property entry; its attribute bits are cleared so that the result
        // is a plain value.
        result->flags = 0;
    }
}

void JS_ObjectGetOwnPropertyDescriptor(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc,
                                       DynValue* args) {
    ZUObjectBase* o = KW_LOCAL::ObjectArgument(argc, args);
    if (!o) return;
    DynValue name = JS_Unset();
    const int32_t status = JS_ToString(&name, KW_LOCAL::Argument(argc, args, 1));
    // The conversion has already raised an exception here, so no second one is raised over it; the
    // other failures get the TypeError below.
    if (status == JS_STATUS_THROWN) return;
    if (status != JS_STATUS_DONE || name.Kind() != VALUE_STRING) {
        DynValue_Free(&name);
        JS_ThrowTypeError("Could not convert property name to a string");
        return;
    }
    DynValue property = JS_Unset();
    const char* text = DynValue_GetText(&name);
    JS_GetOwnPropertyStored(o, &property, text ? text : "");
    DynValue_Free(&name);
    JS_FromPropertyDescriptor(result, &property);
    DynValue_Free(&property);
}

void JS_ObjectGetOwnPropertyNames(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    if (ZUObjectBase* o = KW_LOCAL::ObjectArgument(argc, args)) KW_LOCAL::NamesAsArray(result, o, 0);
}

void JS_ObjectKeys(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    if (ZUObjectBase* o = KW_LOCAL::ObjectArgument(argc, args)) KW_LOCAL::NamesAsArray(result, o, PROP_ENUMERABLE);
}

void JS_ObjectCreate(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    const DynValue* prototype = KW_LOCAL::Argument(argc, args, 0);
    const bool isNull = argc >= 1 && prototype->Kind() == VALUE_NULL;
    if (!isNull && !(argc >= 1 && JS_ObjectOf(prototype))) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // JS_NewObject links the Object prototype, and the [[Prototype]] entry is then overwritten
    // with the requested one.
    JS_NewObject(result);
    ZUObjectBase* made = JS_ObjectOf(result);
    if (isNull) {
        made->SetNullProperty("[[Prototype]]", 0);
    } else {
        made->SetObjectProperty("[[Prototype]]", prototype->obj, 0);
    }
    // DefineProperties raises its own TypeError, so its answer is not tested; result already holds
    // the new object by then.
    if (argc >= 2) KW_LOCAL::DefineProperties(made, &args[1]);
}

void JS_ObjectDefineProperty(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    ZUObjectBase* o = ObjectArgument(argc, args);
    if (!o) return;
    DynValue name = JS_Unset();
    const int32_t status = JS_ToString(&name, Argument(argc, args, 1));
    if (status == JS_STATUS_THROWN) return;
    DynValue descriptor = JS_Unset();
    uint32_t fields = 0;
    // The descriptor is converted only once the name is known to be a string, and a failure of
    // either step skips the definition. Both values start unset and are released together below,
    // whichever step failed.
    bool ok = status == JS_STATUS_DONE && name.Kind() == VALUE_STRING &&
              JS_ToPropertyDescriptor(&descriptor, Argument(argc, args, 2), &fields) == JS_STATUS_DONE;
    if (ok) {
        const char* text = DynValue_GetText(&name);
        JS_CompleteDescriptor(o, text ? text : "", &descriptor, fields);
        ok = JS_DefineProperty(o, text ? text : "", &descriptor, true) != JS_DEFINE_THROW &&
             !g_JSException.pendingFlag;
    }
    DynValue_Free(&name);
    DynValue_Free(&descriptor);
    if (!ok) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // The result is the object that was passed in, not a copy, so script code can chain on it.
    SetObjectResult(result, o);
}

void JS_ObjectDefineProperties(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    ZUObjectBase* o = ObjectArgument(argc, args);
    if (o && DefineProperties(o, Argument(argc, args, 1))) SetObjectResult(result, o);
}

void JS_ObjectSeal(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    ZUObjectBase* o = ObjectArgument(argc, args);
    // Sealing clears the configurable bit alone, so writable properties can still change their
    // values; freezing clears the writable bit as well.
    if (o && Restrict(o, PROP_CONFIGURABLE)) SetObjectResult(result, o);
}

void JS_ObjectFreeze(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    ZUObjectBase* o = ObjectArgument(argc, args);
    if (o && Restrict(o, PROP_CONFIGURABLE | PROP_WRITABLE)) SetObjectResult(result, o);
}

void JS_ObjectPreventExtensions(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    ZUObjectBase* o = KW_LOCAL::ObjectArgument(argc, args);
    if (!o) return;
    // Leaves the attributes of existing properties as they are; it blocks additions and nothing
    // else.
    JS_SetExtensible(o, false);
    KW_LOCAL::SetObjectResult(result, o);
}

void JS_ObjectIsSealed(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    if (ZUObjectBase* o = ObjectArgument(argc, args)) SetBoolResult(result, AllRestricted(o, false));
}

void JS_ObjectIsFrozen(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    if (ZUObjectBase* o = ObjectArgument(argc, args)) SetBoolResult(result, AllRestricted(o, true));
}

void JS_ObjectIsExtensible(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    ZUObjectBase* o = ObjectArgument(argc, args);
    if (!o) return;
    // An object without the entry is reported as a runtime error and result is left unchanged,
    // instead of passing for non-extensible.
    if (!JS_OwnEntry(o, "[[Extensible]]")) {
        Runtime_Error("Object is missing [[Extensible]] this should not happen");
        return;
    }
    SetBoolResult(result, Extensible(o));
}

void JS_InitObject() {
    ZUObjectBase* prototype = ZUObjectBase_NewEmpty(JS_ObjectSlotCount());
    // The Object prototype ends the prototype chain, hence the null link.
    prototype->SetNullProperty("[[Prototype]]", JS_METHOD_ATTRIBUTES);
    prototype->SetStringProperty("[[Class]]", "Object", 0);
    prototype->SetBoolProperty("[[Extensible]]", true, 0);
    prototype->AddInternalMethod("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_GetOwnPropertyOrdinary), 0);
    prototype->AddInternalMethod("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_DefineOwnProperty), 0);
    prototype->AddInternalMethod("[[Delete]]", reinterpret_cast<void*>(&JS_Delete), 0);
    JS_AddMethod(prototype, "toString", JS_ObjectToString, 0);
    JS_AddMethod(prototype, "toLocaleString", JS_ObjectToLocaleString, 0);
    JS_AddMethod(prototype, "valueOf", JS_ObjectValueOf, 0);
    JS_AddMethod(prototype, "hasOwnProperty", JS_ObjectHasOwnProperty, 0);
    JS_AddMethod(prototype, "isPrototypeOf", JS_ObjectIsPrototypeOf, 0);
    JS_AddMethod(prototype, "propertyIsEnumerable", JS_ObjectPropertyIsEnumerable, 0);
    // JS_NewObject reads this global for each object it makes, so it is set before anything below
    // may need an ordinary object. The function prototype, when it already exists, is linked to it
    // afterwards.
    g_JSObjectPrototype = prototype;
    if (g_JSFunctionPrototype) g_JSFunctionPrototype->SetObjectProperty("[[Prototype]]", prototype, 0);

    ZUObjectBase* constructor = JS_MakeNativeFunction(JS_ObjectCalled, 1, false);
    // The function is made as one that cannot be constructed, so [[Construct]] is added by hand.
    // Calling Object and using new on it thereby run different routines, and JS_New looks for this
    // own entry.
    constructor->AddInternalMethod("[[Construct]]", reinterpret_cast<void*>(&JS_ObjectConstruct), 0);
    struct Member {
        const char* name;
        JSNativeRoutine routine;
        int32_t length;
    };
    // The last number is the count of arguments the routine reads: defineProperty takes object,
    // name and descriptor, hence 3. Another constructor function needs just a row here.
    const Member members[] = {
        {"getPrototypeOf", JS_ObjectGetPrototypeOf, 1},
        {"getOwnPropertyDescriptor", JS_ObjectGetOwnPropertyDescriptor, 2},
        {"getOwnPropertyNames", JS_ObjectGetOwnPropertyNames, 1},
        {"create", JS_ObjectCreate, 2},
        {"defineProperty", JS_ObjectDefineProperty, 3},
        {"defineProperties", JS_ObjectDefineProperties, 2},
        {"seal", JS_ObjectSeal, 1},
        {"freeze", JS_ObjectFreeze, 1},
        {"preventExtensions", JS_ObjectPreventExtensions, 1},
        {"isSealed", JS_ObjectIsSealed, 1},
        {"isFrozen", JS_ObjectIsFrozen, 1},
        {"isExtensible", JS_ObjectIsExtensible, 1},
        {"keys", JS_ObjectKeys, 1},
    };
    for (const Member& m : members) JS_AddMethod(constructor, m.name, m.routine, m.length);
    JS_LinkConstructor(constructor, prototype, "Object", JS_METHOD_ATTRIBUTES, JS_METHOD_ATTRIBUTES);
    g_JSObjectConstructor = constructor;
}
