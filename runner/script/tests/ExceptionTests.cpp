/*
 * Exceptions are tested here without a running script. Error objects are made directly and their
 * properties inspected, then values of several kinds are thrown with no frame to catch them, which
 * ends the run with a report. TestExitGuard and CatchExit turn that ending into an exit code and a
 * text that can be compared. The throw state is global, so the tests also check which of its flags
 * are set or cleared afterwards.
 */
#include <string>

#include "core/tests/support/TestExit.h"
#include "script/Exceptions.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/WellKnownObjects.h"
#include "script/tests/ScriptObjectFixture.h"

namespace {
namespace KW_LOCAL {

using ExceptionTest = ScriptObjectTest;

// A text value freed when it goes out of scope (also when a report ends the run through it).
struct OwnedText {
    DynValue value;
    // The text is made here and released by the destructor, so a test action needs no clean-up
    // call after a throw that does not return.
    explicit OwnedText(const char* text) : value(ScriptObjectTest::String(text)) {}
    ~OwnedText() { DynValue_Free(&value); }
};

TEST_F(ExceptionTest, ErrorObjectsOfEveryClass) {
    ZUObjectBase* typeErrorPrototype = Ordinary();
    // Installed in the table as well as passed to JS_MakeError, because the class routines in the
    // loop below are compared with the table's entry.
    g_JSErrorPrototypes[JS_TYPE_ERROR] = typeErrorPrototype;
    DynValue message = String("x");
    DynValue error = JS_Unset();
    JS_MakeError("TypeError", typeErrorPrototype, &error, nullptr, 1, &message);
    ZUObjectBase* e = JS_ObjectOf(&error);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(JS_ClassOf(e), "Error");
    EXPECT_EQ(StoredText(e, "name"), "TypeError");
    EXPECT_EQ(StoredText(e, "message"), "x");
    // Writable, as the standard has it, so that a script may rename an error.
    EXPECT_EQ(JS_OwnEntry(e, "message")->flags, PROP_WRITABLE);
    EXPECT_EQ(JS_OwnEntry(e, "name")->flags, PROP_WRITABLE);
    EXPECT_EQ(JS_PrototypeOf(e), typeErrorPrototype);
    // Slot 0 of the new error holds another object, whose "constructor" leads back to the error.
    ZUObjectBase* slotObject = JS_ObjectOf(&e->m_pSlots[0]);
    ASSERT_NE(slotObject, nullptr);
    EXPECT_EQ(JS_ObjectOf(JS_OwnEntry(slotObject, "constructor")), e);

    // Each class's routine makes its own kind; without an argument the message is empty.
    for (int32_t c = 0; c < JS_ERROR_CLASS_COUNT; ++c) {
        DynValue made = JS_Unset();
        // An argument count of 0 goes with a null argument list, so the routine must not read a
        // message from it.
        kJSErrorConstructors[c](&made, nullptr, nullptr, 0, nullptr);
        ZUObjectBase* m = JS_ObjectOf(&made);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(StoredText(m, "name"), kJSErrorClassNames[c]);
        EXPECT_EQ(StoredText(m, "message"), "");
        EXPECT_EQ(JS_PrototypeOf(m), g_JSErrorPrototypes[c]);
    }
    // The prototype belongs to this test, while the table is global and would carry it into the
    // next one.
    g_JSErrorPrototypes[JS_TYPE_ERROR] = nullptr;
    DynValue_Free(&message);
}

TEST_F(ExceptionTest, AThrowOutsideAnyFrameFindsNoHandler) {
    struct Case {
        const char* what;
        // A plain function pointer accepts only lambdas that capture nothing, so each action
        // creates the value it throws.
        void (*action)();
        const char* report;
    } cases[] = {
        {"a text", [] {
             OwnedText boom("boom");
             JS_Throw(nullptr, nullptr, nullptr, 1, &boom.value);
         },
         "Unable to find a handler for exception boom"},
        {"a number", [] {
             // A thrown value need not be an error object; a number is reported by its text, here
             // 2.5.
             DynValue n = DynValue_Real(2.5);
             JS_ThrowValue(&n);
         },
         "Unable to find a handler for exception 2.5"},
        {"a range error", [] { JS_ThrowRangeError("r"); }, "Unable to find a handler for exception RangeError: r"},
        {"a reference error", [] { JS_ThrowReferenceError("q"); },
         "Unable to find a handler for exception ReferenceError: q"},
        {"a syntax error", [] { JS_ThrowSyntaxError("s"); }, "Unable to find a handler for exception SyntaxError: s"},
        {"an unimplemented member", [] { JS_Unimplemented(nullptr, nullptr, nullptr, 0, nullptr); },
         "Unable to find a handler for exception ReferenceError: unimplemented function"},
        {"$ERROR", [] {
             OwnedText text("failed here");
             // This report is the given text itself, without the sentence about a missing handler
             // that the other rows expect.
             JS_TestFailed(nullptr, nullptr, nullptr, 1, &text.value);
         },
         "failed here"},
    };
    TestExitGuard guard;
    for (const auto& c : cases) {
        // Each report is searched for in the collected text, so the previous one has to go first.
        guard.ClearText();
        EXPECT_EQ(CatchExit(c.action), 1) << c.what;
        EXPECT_NE(guard.MainText().find(c.report), std::string::npos) << c.what << ": " << guard.MainText();
        // Once an unhandled exception has been reported it must no longer count as pending, or the
        // next case would start with it.
        EXPECT_FALSE(g_JSException.pendingFlag) << c.what;
    }
}

TEST_F(ExceptionTest, TheThrowStateOutsideTheInterpreter) {
    // try records need a running frame: outside the interpreter the hooks do nothing.
    DynValue targets[] = {DynValue_Real(10), DynValue_Real(-1)};
    JS_TryHook(nullptr, nullptr, nullptr, 2, targets);
    JS_TryUnhook(nullptr, nullptr, nullptr, 0, nullptr);

    // A finally block reached without a throw gives nothing; finish_catch clears the flag.
    DynValue result = DynValue_Real(4);
    // The result is set to 4 beforehand, so finding 4 afterwards proves that nothing was written
    // to it.
    JS_FinishFinally(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 4);
    // Set by hand to stand for a throw that a catch block has just dealt with.
    g_JSException.throwFlag = true;
    JS_FinishCatch(nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_FALSE(g_JSException.throwFlag);
    // Still null, so the JS_TryHook call above recorded no handler.
    EXPECT_EQ(g_JSException.handlerFrame, nullptr);
}

TEST_F(ExceptionTest, AStrictDeleteOfANonConfigurablePropertyThrows) {
    ZUObjectBase* o = Ordinary();
    // Writable is the only attribute given, so the property is not configurable and cannot be
    // deleted.
    o->SetRealProperty("kept", 3, PROP_WRITABLE);
    DynValue out = JS_Unset();
    TestExitGuard guard;
    // The final true selects strict mode, in which the refused delete throws.
    EXPECT_EQ(CatchExit([&] { JS_Delete(o, &out, "kept", true); }), 1);
    EXPECT_NE(guard.MainText().find("Unable to find a handler for exception TypeError: Trying to delete a "
                                    "non-configurable variable in a strict mode script."),
              std::string::npos)
        << guard.MainText();
    // The error object stays in the global state after the run has ended, so its message can be
    // read apart from the report.
    ZUObjectBase* error = JS_ObjectOf(&g_JSException.pending);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(StoredText(error, "message"), "Trying to delete a non-configurable variable in a strict mode script.");
    // No catch block ran, so nothing has cleared this flag; JS_FinishCatch is what resets it.
    EXPECT_TRUE(g_JSException.throwFlag);
}

}  // namespace KW_LOCAL
}  // namespace
