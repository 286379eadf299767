// Objects built by hand as the object-making routines build them: an ordinary object has its
// prototype, class, extensibility and the ordinary property routines; a native function
// object has a "[[Call_Cpp]]" routine.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ObjectBase.h"
#include "script/ScriptObject.h"

class ScriptObjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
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
    // The text of a stored string property ("" when it is none).
    static std::string StoredText(ZUObjectBase* object, const char* name);
    // Every name a for-in over the object yields, in order.
    static std::vector<std::string> ForInNames(ZUObjectBase* object);
    static DynValue String(const char* text) {
        DynValue v = JS_Unset();
        DynValue_InitString(&v, text);
        return v;
    }
};

// Runs a JavaScript program under Node when it is installed; its output lines, or nullopt
// when there is no Node (the caller skips the cross-check).
std::optional<std::vector<std::string>> RunNode(const std::string& program);
// Runs the program under Node and expects its output lines; skips when there is no Node.
void ExpectNodeAgrees(const std::string& program, const std::vector<std::string>& expected);
// A JavaScript string literal of a UTF-8 text (every byte escaped as a code unit would not do:
// the text is passed as UTF-8 and decoded by Node).
std::string JsStringLiteral(const std::string& text);
