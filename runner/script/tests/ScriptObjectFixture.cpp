/*
 * Resets the global script state around each test, builds objects and accessor values by hand, and
 * reads results back as plain C++ values. A second group of helpers writes a JavaScript program to
 * a temporary file, runs it under Node and compares its output line by line. Tests may drop the
 * objects they make, since TearDown releases whatever the object registry still holds.
 */
#include "script/tests/ScriptObjectFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "core/Variables.h"
#include "script/Exceptions.h"
#include "script/PropertyAccess.h"
#include "script/PropertyIterator.h"
#include "script/WellKnownObjects.h"

namespace {
namespace KW_LOCAL {

void ResetExceptionState() {
    // Freed before the assignment below overwrites it, or any storage the pending value owns would
    // be lost.
    DynValue_Free(&g_JSException.pending);
    g_JSException = JSExceptionState{DynValue_Undefined(), false, false, nullptr, 0};
}

}  // namespace KW_LOCAL
}  // namespace

void ScriptObjectTest::SetUp() {
    ZUObjectBase_FreePool();
    ObjectRegistry_Init();
    // The whole table is cleared before one hook is set, so no hook from an earlier test stays
    // installed.
    g_ObjectBaseHooks = ObjectBaseHooks{};
    g_ObjectBaseHooks.getProperty = JS_GetProperty;
    Code_Variable_Init(0, 0);
    g_pGlobalObject = nullptr;
    g_JSObjectPrototype = nullptr;
    g_JSFunctionPrototype = nullptr;
    KW_LOCAL::ResetExceptionState();
}

void ScriptObjectTest::TearDown() {
    // This has to come before the pool and the registry are reset, because the registry is the
    // only list of the objects still alive. Entries can be null, so each is tested up to the full
    // capacity.
    for (int32_t i = 0; i < g_ObjectRegistry.capacity; ++i)
        if (g_ObjectRegistry.entries[i]) ZUObjectBase_Release(g_ObjectRegistry.entries[i]);
    ZUObjectBase_FreePool();
    ObjectRegistry_Init();
    Code_Variable_FreeAll();
    g_ObjectBaseHooks = ObjectBaseHooks{};
    g_pGlobalObject = nullptr;
    g_JSObjectPrototype = nullptr;
    g_JSFunctionPrototype = nullptr;
    KW_LOCAL::ResetExceptionState();
}

ZUObjectBase* ScriptObjectTest::Ordinary(ZUObjectBase* prototype, const char* cls) {
    ZUObjectBase* o = ZUObjectBase_NewEmpty(2);
    if (prototype) {
        o->SetObjectProperty("[[Prototype]]", prototype, 0);
    } else {
        // A missing prototype is stored as an explicit null, so the property exists on every
        // object built here.
        o->SetNullProperty("[[Prototype]]", 0);
    }
    o->SetStringProperty("[[Class]]", cls, 0);
    o->SetBoolProperty("[[Extensible]]", true, 0);
    // The routines are stored as untyped pointers, so whoever fetches one must cast it back to its
    // exact function type before calling it.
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
    // The two functions live in slots of a holder object. The returned value only refers to that
    // holder and carries the attributes in its own flags.
    ZUObjectBase* holder = JS_NewAccessorHolder();
    JS_SetAccessorFunction(holder, ACCESSOR_GETTER_SLOT, getter);
    JS_SetAccessorFunction(holder, ACCESSOR_SETTER_SLOT, setter);
    return JS_ObjectValue(holder, attributes);
}

DynValue ScriptObjectTest::Stored(ZUObjectBase* object, const char* name) {
    DynValue v = JS_Unset();
    // With no entry the value stays unset, which a caller can tell apart from a stored undefined.
    // The caller frees the copy, as StoredText does.
    if (DynValue* e = JS_OwnEntry(object, name)) JS_CopyProperty(&v, e);
    return v;
}

std::string ScriptObjectTest::Text(const DynValue& v) {
    const char* t = DynValue_GetText(&v);
    return t ? t : "";
}

std::string ScriptObjectTest::StoredText(ZUObjectBase* object, const char* name) {
    DynValue v = Stored(object, name);
    const std::string text = v.Kind() == VALUE_STRING ? Text(v) : "";
    DynValue_Free(&v);
    return text;
}

std::optional<std::vector<std::string>> RunNode(const std::string& program) {
    if (std::system("node --version >/dev/null 2>&1") != 0) return std::nullopt;
    // mkstemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/kw_node_check_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return std::nullopt;
    close(fd);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Node opens it.
    std::ofstream(path) << program;
    std::vector<std::string> lines;
    if (FILE* pipe = popen((std::string("node ") + path).c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text(line);
            // A last line that has no line feed is kept as it is.
            if (!text.empty() && text.back() == '\n') text.pop_back();
            lines.push_back(text);
        }
        pclose(pipe);
    }
    std::remove(path);
    return lines;
}

std::string JsStringLiteral(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned, or bytes from 0x80 up could turn negative and be taken for control
    // characters. A line feed becomes \x0a, while the two bytes of a UTF-8 "é" pass through
    // unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void ExpectNodeAgrees(const std::string& program, const std::vector<std::string>& expected) {
    const auto node = RunNode(program);
    // The skip returns from this function only, so statements after the call in the test would
    // still run.
    if (!node) GTEST_SKIP() << "no Node for the cross-check";
    ASSERT_EQ(node->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ((*node)[i], expected[i]) << "Node, line " << i + 1;
}

std::vector<std::string> ScriptObjectTest::ForInNames(ZUObjectBase* object) {
    DynValue iterator = JS_Unset();
    PropertyIterator_NewForIn(&iterator, object);
    std::vector<std::string> names;
    DynValue name = JS_Unset();
    for (;;) {
        JS_ForInIteratorGetNext(&name, nullptr, nullptr, 1, &iterator);
        // The walk ends with undefined, so anything other than a string stops the loop.
        if (name.Kind() != VALUE_STRING) break;
        names.push_back(Text(name));
    }
    DynValue_Free(&name);
    JS_ForInIteratorDelete(nullptr, nullptr, nullptr, 1, &iterator);
    // Deleting must also reset the iterator variable to undefined.
    EXPECT_EQ(iterator.Kind(), VALUE_UNDEFINED);
    return names;
}
