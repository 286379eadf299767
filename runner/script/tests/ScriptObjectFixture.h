// Objects built by hand as the object-making routines build them: an ordinary object has its
// prototype, class, extensibility and the ordinary property routines; a native function
// object has a "[[Call_Cpp]]" routine.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ObjectBase.h"
#include "script/ScriptObject.h"

class ScriptObjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An ordinary object with "[[Prototype]]" (null when none given), "[[Class]]" and
    // "[[Extensible]]" 1.
    static ZUObjectBase* Ordinary(ZUObjectBase* prototype = nullptr, const char* cls = "Object");
    // A function object whose "[[Call_Cpp]]" is the routine.
    static ZUObjectBase* NativeFunction(JSNativeRoutine routine);
    // An accessor value (attributes given) over a new holder with these functions.
    static DynValue Accessor(ZUObjectBase* getter, ZUObjectBase* setter, uint32_t attributes);
    static DynValue Real(double d, uint32_t attributes) {
        DynValue v = DynValue_Real(d);
        v.flags = attributes;
        return v;
    }
    // A copy of the stored list entry, or unset.
    static DynValue Stored(ZUObjectBase* object, const char* name);
    static std::string Text(const DynValue& v);
};
