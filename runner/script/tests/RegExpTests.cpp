/*
 * Checks that RegExp is present in the global object and wired to its prototype, while calling it,
 * constructing with it or using its methods ends the run with an error. The single test looks at
 * the stored properties first, then runs a table of actions and expects the same exit and message
 * from each.
 */
#include <functional>
#include <string>

#include "core/tests/support/TestExit.h"
#include "script/FunctionCalls.h"
#include "script/ObjectModelInit.h"
#include "script/ObjectPrototypeRoutines.h"
#include "script/RegExpObjects.h"
#include "script/WellKnownObjects.h"
#include "script/tests/FamilyStartupFixture.h"

namespace {
namespace KW_LOCAL {

using RegExpTest = FamilyStartupTest<JS_InitRegExp, &g_JSRegExpPrototype>;

TEST_F(RegExpTest, TheNamesExistAndEveryUseIsUnimplemented) {
    ZUObjectBase* regExp = JS_ObjectOf(JS_OwnEntry(g_pGlobalObject, "RegExp"));
    ASSERT_NE(regExp, nullptr);
    ZUObjectBase* prototype = g_JSRegExpPrototype;
    EXPECT_EQ(JS_OwnEntry(g_pGlobalObject, "RegExp")->flags, 0u);
    EXPECT_EQ(JS_OwnEntry(regExp, "length")->real, 0);
    // Slot 0 of the function object holds its prototype object, and the flags checked next show
    // that it is not enumerable.
    EXPECT_EQ(JS_ObjectOf(&regExp->m_pSlots[0]), prototype);
    EXPECT_EQ(regExp->m_pSlots[0].flags, static_cast<uint32_t>(PROP_WRITABLE | PROP_CONFIGURABLE));
    EXPECT_EQ(JS_ObjectOf(JS_OwnEntry(prototype, "constructor")), regExp);
    EXPECT_EQ(JS_OwnEntry(prototype, "constructor")->flags, 0u);
    EXPECT_EQ(JS_PrototypeOf(prototype), g_JSObjectPrototype);

    DynValue text = JS_Unset();
    JS_ObjectToString(&text, prototype, prototype, 0, nullptr);
    EXPECT_EQ(Text(text), "[object RegExp]");
    DynValue_Free(&text);

    struct Use {
        const char* what;
        std::function<void()> action;
    };
    auto callMember = [prototype](const char* name) {
        // Both values are captured by copy, because the returned action runs after callMember has
        // returned.
        return [prototype, name] {
            DynValue result = JS_Unset();
            JS_Call(prototype, &result, JS_ObjectOf(JS_OwnEntry(prototype, name)), 0, nullptr);
        };
    };
    const Use uses[] = {
        {"RegExp called", [regExp] {
             DynValue result = JS_Unset();
             JS_Call(g_pGlobalObject, &result, regExp, 0, nullptr);
         }},
        {"RegExp constructed", [regExp] {
             // Construction goes straight to the native routine kept under "[[Construct]]". A
             // failed ASSERT_NE leaves only this lambda, not the whole test.
             auto construct = reinterpret_cast<JSNativeRoutine>(JS_OwnPointer(regExp, "[[Construct]]"));
             ASSERT_NE(construct, nullptr);
             DynValue out = JS_Unset();
             construct(&out, regExp, regExp, 0, nullptr);
         }},
        {"exec", callMember("exec")},
        {"test", callMember("test")},
        {"toString", callMember("toString")},
    };
    for (const Use& use : uses) {
        // Made anew for each action, so the text searched below comes from that action's own
        // guard.
        TestExitGuard guard;
        EXPECT_EQ(CatchExit(use.action), 1) << use.what;
        // No handler is active here, so the thrown ReferenceError ends up as the text of a fatal
        // exit.
        EXPECT_NE(guard.MainText().find("Unable to find a handler for exception ReferenceError: unimplemented function"),
                  std::string::npos)
            << use.what << ": " << guard.MainText();
    }
}

}  // namespace KW_LOCAL
}  // namespace
