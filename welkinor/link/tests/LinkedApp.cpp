/*
 * Test fixture that loads the application's link without a data file and runs its scripts on a
 * bare instance. SetUp replaces the error reporter, the link provider, the global object and the
 * variable count, and TearDown puts them back or clears them. Errors raised in between collect in
 * one shared list, which a test empties through TakeErrors.
 */
#include "welkinor/link/tests/LinkedApp.h"

#include "core/Code.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "storage/MathFunctions.h"
#include "welkinor/link/LinkRecord.h"

namespace {
namespace KW_LOCAL {

std::vector<std::string>& Errors() {
    static std::vector<std::string> errors;
    return errors;
}

void Capture(const char* message, bool) { Errors().push_back(message ? message : ""); }

CompiledLinkInfo* Link(CompiledLinkInfo* info) { return WelkinorLink_Fill(info, nullptr, 0); }

}  // namespace KW_LOCAL
}  // namespace

void LinkedApp::AddBuiltin(const char* name, BuiltinHandler handler, int argc) {
    int id = -1;
    // A built-in that is already registered is kept, so repeated set-ups do not add it again.
    if (!Code_Function_Find(name, &id)) Function_Add(name, handler, argc, 0);
}

void LinkedApp::SetUp() {
    using namespace KW_LOCAL;
    m_Guard = std::make_unique<TestExitGuard>();
    Errors().clear();
    m_SavedReporter = Runtime_SetErrorReporter(Capture);
    // Built-ins are installed before Code_BindReferences, so the functions the scripts refer to
    // are there to be found.
    InstallBuiltins();
    int found = -1;
    if (!Code_Function_Find("sqrt", &found)) InitMathFunctions();
    g_MathEpsilon = 1e-10;

    // Saved before the link is taken, so that TearDown can restore the count from before this
    // test.
    m_SavedVariableCount = g_InstanceVariableCount;
    Compiled_SetLinkProvider(Link);
    Compiled_TakeLink();
    Code_BindReferences();
    const int32_t slots = Compiled_GetLink().instanceVariableCount;
    for (CompiledNameRef* const* r = WelkinorLink_VariableRefs(); *r; ++r) {
        // An id less VARIABLE_ID_BASE is a slot number. With 3 slots the valid ids run from the
        // base to the base plus 2; one outside would miss the slots allocated for the global
        // object below.
        ASSERT_GE((*r)->id, VARIABLE_ID_BASE) << (*r)->name;
        ASSERT_LT((*r)->id - VARIABLE_ID_BASE, slots) << (*r)->name;
    }
    m_SavedGlobal = g_pGlobalObject;
    g_pGlobalObject = ZUObjectBase_Alloc(slots, VALUE_UNSET);
    m_Self = new CInstance(0, 0, 100000, 0, false);
}

void LinkedApp::TearDown() {
    delete m_Self;
    m_Self = nullptr;
    // Only the object made by SetUp is released; the saved one belongs to whoever set it.
    if (g_pGlobalObject && g_pGlobalObject != m_SavedGlobal) ZUObjectBase_Release(g_pGlobalObject);
    g_pGlobalObject = m_SavedGlobal;
    g_InstanceVariableCount = m_SavedVariableCount;
    Compiled_SetLinkProvider(nullptr);
    // Taken again with no provider, so the application's link does not stay in force for the next
    // test.
    Compiled_TakeLink();
    g_MathEpsilon = 1e-10;
    Runtime_SetErrorReporter(m_SavedReporter);
    m_Guard.reset();
}

void LinkedApp::RunValues(CompiledScriptFunction script, const std::vector<DynValue>& args, DynValue* result) {
    // The script gets pointers to non-const values, so it works on a copy and the caller's
    // arguments stay as they were. The pointers are gathered once the copy is complete, as a
    // growing vector would move its elements.
    std::vector<DynValue> values = args;
    std::vector<DynValue*> argv;
    for (DynValue& v : values) argv.push_back(&v);
    CompiledLocal sink;
    // A run-time error ends the run: the script stops where it was raised.
    CatchExit([&] {
        script(m_Self, m_Self, result ? result : &sink, static_cast<int>(argv.size()), argv.empty() ? nullptr : argv.data());
    });
}

void LinkedApp::Run(CompiledScriptFunction script, std::initializer_list<double> args, DynValue* result) {
    std::vector<DynValue> values;
    for (double a : args) values.push_back(DynValue_Real(a));
    RunValues(script, values, result);
}

std::vector<double> LinkedApp::RunArray(CompiledScriptFunction script, std::initializer_list<double> args) {
    CompiledLocal result;
    Run(script, args, &result);
    // A script stopped by an error may leave no array; this records the failure, and ArrayNumbers
    // then returns an empty list.
    EXPECT_EQ(result.Kind(), VALUE_ARRAY);
    return ArrayNumbers(&result);
}

std::vector<std::string> LinkedApp::TakeErrors() {
    std::vector<std::string> errors = KW_LOCAL::Errors();
    KW_LOCAL::Errors().clear();
    return errors;
}

// Reads row 0 only, taking the real field of each item without looking at its kind. A value that
// is no array, or an array without rows, gives an empty list.
std::vector<double> ArrayNumbers(const DynValue* value) {
    std::vector<double> out;
    if (value->Kind() != VALUE_ARRAY || !value->arr || value->arr->rowCount < 1) return out;
    const ArrayRow& row = value->arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i) out.push_back(row.items[i].real);
    return out;
}
