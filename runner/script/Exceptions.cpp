#include "script/Exceptions.h"

#include <string>

#include "core/Builtins.h"
#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "script/Conversions.h"
#include "script/HandlerEntry.h"
#include "script/Interpreter.h"
#include "script/ObjectCreation.h"
#include "script/ScriptObject.h"
#include "script/WellKnownObjects.h"

JSExceptionState g_JSException = {DynValue_Undefined(), false, false, nullptr, 0};

namespace {
namespace KW_LOCAL {

std::string OwnText(ZUObjectBase* object, const char* name) {
    DynValue* v = JS_OwnEntry(object, name);
    const char* t = v && v->Kind() == VALUE_STRING ? DynValue_GetText(v) : nullptr;
    return t ? t : "";
}

// The exception's text for the report. An object without a text form of its own (no toString
// reachable) reads as "name: message" when it is an error, else as "[object <class>]".
std::string ExceptionText(const DynValue* value) {
    DynValue text = JS_Unset();
    std::string result;
    if (JS_ToString(&text, value) == JS_STATUS_DONE && text.Kind() == VALUE_STRING) {
        const char* t = DynValue_GetText(&text);
        result = t ? t : "";
    } else if (ZUObjectBase* o = JS_ObjectOf(value)) {
        const std::string cls = JS_ClassOf(o);
        result = cls == "Error" ? OwnText(o, "name") + ": " + OwnText(o, "message") : "[object " + cls + "]";
    }
    DynValue_Free(&text);
    return result;
}

void ThrowError(JSErrorClass errorClass, const char* message) {
    DynValue text = JS_Unset();
    DynValue_InitString(&text, message);
    DynValue error = JS_Unset();
    JS_MakeError(kJSErrorClassNames[errorClass], g_JSErrorPrototypes[errorClass], &error, nullptr, 1, &text);
    // Nothing is held across the throw: an uncaught one may end the run inside it.
    DynValue_Free(&text);
    JS_ThrowValue(&error);
}

template <JSErrorClass C>
void ErrorConstructor(DynValue* result, ZUObjectBase*, ZUObjectBase* other, int32_t argc, DynValue* args) {
    JS_MakeError(kJSErrorClassNames[C], g_JSErrorPrototypes[C], result, other, argc, args);
}

}  // namespace KW_LOCAL
}  // namespace

extern const JSErrorConstructor kJSErrorConstructors[] = {
    KW_LOCAL::ErrorConstructor<JS_ERROR>,           KW_LOCAL::ErrorConstructor<JS_EVAL_ERROR>,   KW_LOCAL::ErrorConstructor<JS_RANGE_ERROR>,
    KW_LOCAL::ErrorConstructor<JS_REFERENCE_ERROR>, KW_LOCAL::ErrorConstructor<JS_SYNTAX_ERROR>, KW_LOCAL::ErrorConstructor<JS_TYPE_ERROR>,
    KW_LOCAL::ErrorConstructor<JS_URI_ERROR>,
};
static_assert(std::size(kJSErrorConstructors) == JS_ERROR_CLASS_COUNT);

void JS_ThrowValue(const DynValue* value) {
    DynValue_Free(&g_JSException.pending);
    DynValue_SetUndefinedRaw(&g_JSException.pending);
    DynValue_Assign(&g_JSException.pending, value);
    g_JSException.throwFlag = true;
    JS_ThrowDispatch();
}

void JS_ThrowDispatch() {
    if (VM_DispatchToHandler()) return;
    g_JSException.pendingFlag = false;
    g_JSException.handlerFrame = nullptr;
    const std::string text = KW_LOCAL::ExceptionText(&g_JSException.pending);
    Runtime_Error("Unable to find a handler for exception %s", text.c_str());
}

void JS_MakeError(const char* name, ZUObjectBase* prototype, DynValue* out, ZUObjectBase*, int32_t argc,
                  DynValue* args) {
    const char* message = argc >= 1 && args ? Arg_GetString(args, 0) : nullptr;
    JS_NewObject(out);
    ZUObjectBase* error = JS_ObjectOf(out);
    if (!error) return;
    JS_SetStandardEntries(error, prototype, "Error");
    // Writable, as the standard has them: an error may be renamed, or named "" to print its
    // message alone.
    error->SetStringProperty("message", message ? message : "", PROP_WRITABLE);
    error->SetStringProperty("name", name, PROP_WRITABLE);
    JS_SetPrototypeSlot(error);
}

void JS_ThrowTypeError(const char* message) { KW_LOCAL::ThrowError(JS_TYPE_ERROR, message); }
void JS_ThrowSyntaxError(const char* message) { KW_LOCAL::ThrowError(JS_SYNTAX_ERROR, message); }
void JS_ThrowRangeError(const char* message) { KW_LOCAL::ThrowError(JS_RANGE_ERROR, message); }
void JS_ThrowReferenceError(const char* message) { KW_LOCAL::ThrowError(JS_REFERENCE_ERROR, message); }

void JS_TryHook(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    VMFrame* frame = g_pVMCurrentFrame;
    if (!frame || argc < 2) return;
    TryHandlerRecord*& innermost = VM_TryRecords(frame);
    int32_t position, stack;
    VM_HookPosition(frame, &position, &stack);
    innermost = new TryHandlerRecord{innermost, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), position, stack};
}

void JS_TryUnhook(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    VMFrame* frame = g_pVMCurrentFrame;
    if (!frame) return;
    TryHandlerRecord*& innermost = VM_TryRecords(frame);
    if (TryHandlerRecord* record = innermost) {
        innermost = record->next;
        delete record;
    }
}

void JS_Throw(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    const DynValue undefined = DynValue_Undefined();
    JS_ThrowValue(argc >= 1 && args ? &args[0] : &undefined);
}

void JS_FinishCatch(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    g_JSException.throwFlag = false;
    g_JSException.handlerFrame = nullptr;
}

void JS_FinishFinally(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    if (!g_JSException.throwFlag) return;
    JS_ThrowDispatch();
    DynValue_Free(result);
    DynValue_SetUndefinedRaw(result);
    DynValue_Assign(result, &g_JSException.pending);
}

void JS_TestFailed(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    const char* text = argc >= 1 && args ? Arg_GetString(args, 0) : nullptr;
    Runtime_Error("%s", text ? text : "");
}
