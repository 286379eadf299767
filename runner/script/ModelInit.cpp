// The object model's start-up, run once per load of a game that asks for it.
#include "core/ObjectBase.h"
#include "script/Interpreter.h"
#include "script/ObjectModelInit.h"
#include "script/WellKnownObjects.h"

void JS_Init() {
    // Every load starts from empty references, so that a restart builds a fresh model and
    // nothing of it names the last run's objects; the scope chain starts at the global object.
    JS_ResetModelReferences();
    g_ScopeChainHead = g_pGlobalObject;

    JS_InitFunctionPrototype();
    JS_InitGlobalObject();
    JS_InitObject();
    JS_InitArray();
    JS_InitString();
    JS_InitMath();
    JS_InitBoolean();
    JS_InitErrors();
    JS_InitNumber();
    JS_InitDate();
    JS_InitRegExp();
    JS_InitJSON();
}
