// Script exceptions: the pending exception and the flags a throw sets, the try records of the
// interpreter's call levels, the routines compiled scripts express try, catch, finally and
// throw with, and the error objects of the seven error classes.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;
struct VMFrame;

struct JSExceptionState {
    DynValue pending;           // the thrown value
    bool throwFlag;             // set by a throw, cleared when a catch block takes it
    bool pendingFlag;           // set while a throw is being delivered to its handler frame
    VMFrame* handlerFrame;      // the frame that receives the exception, or null
    int32_t handlerStackPosition;  // the handler's try depth, as a distance from its stack block's end
};
extern JSExceptionState g_JSException;

// One try statement of a call level: the next outer record, the catch and finally targets
// (code positions, -1 for none), and where the hook ran: the instruction that called it and
// the stack pointer before that instruction took its operands (a distance from the stack
// block's end; -1 when no interpreter level ran it). The try's block starts beneath those
// operands.
struct TryHandlerRecord {
    TryHandlerRecord* next;
    int32_t catchTarget;
    int32_t finallyTarget;
    int32_t hookPosition;
    int32_t hookStack;
};

// Stores the value as the pending exception (strings and arrays share their records), sets
// the throw flag and looks for the handler.
void JS_ThrowValue(const DynValue* value);
// Finds the innermost frame with a usable try record, ending the call levels in between, and
// moves its resume position to the catch or finally target; without one the run-time error
// "Unable to find a handler for exception %s" is reported and the code goes on where it was.
void JS_ThrowDispatch();

// out: a new error object of the class (name and prototype), its message the text of the
// first argument ("" without one).
void JS_MakeError(const char* name, ZUObjectBase* prototype, DynValue* out, ZUObjectBase* other, int32_t argc,
                  DynValue* args);
// Throws a new error of the class with the text as its message; the exception is then pending
// (status 2) when a handler exists.
void JS_ThrowTypeError(const char* message);
void JS_ThrowSyntaxError(const char* message);
void JS_ThrowRangeError(const char* message);
void JS_ThrowReferenceError(const char* message);

// The call and [[Construct]] routine of each error class (JSErrorClass order).
using JSErrorConstructor = void (*)(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc,
                                    DynValue* args);
extern const JSErrorConstructor kJSErrorConstructors[];

// Built-ins of compiled scripts (result, self, other, count, arguments).
void JS_TryHook(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_TryUnhook(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_Throw(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_FinishCatch(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_FinishFinally(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// "$ERROR", "ERROR", "testFailed": report the run-time error whose message is the argument.
void JS_TestFailed(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
