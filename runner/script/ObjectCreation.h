// Ordinary objects.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// out: a new ordinary object ("[[Prototype]]" the Object prototype, "[[Class]]" "Object",
// extensible, with the ordinary property routines). As [[Construct]] it ignores the rest.
void JS_NewObject(DynValue* out, ZUObjectBase* function = nullptr, ZUObjectBase* other = nullptr, int32_t argc = 0,
                  DynValue* args = nullptr);
