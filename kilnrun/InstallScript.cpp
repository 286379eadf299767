// The script object model's side of the object base, the scope chain and the collection:
// inherited lookups (an object's extensibility is read along its prototype chain), accessor
// calls of variables found in a scope, and the values of the data structures as roots.
#include "core/ObjectBase.h"
#include "core/ObjectGC.h"
#include "core/Variables.h"
#include "kilnrun/KilnRun.h"
#include "script/Accessors.h"
#include "script/PropertyAccess.h"
#include "storage/DSHandles.h"

void KilnRun_InstallScript() {
    g_ObjectBaseHooks.getProperty = JS_GetProperty;
    g_ScopeChainHooks.callGetter = JS_AccessorGetHolder;
    g_ScopeChainHooks.callSetter = JS_AccessorSetHolder;
    g_ObjectGCRoots.dataStructureValues = DS_ForEachValue;
}
