/*
 * Runs every data-structure test from the same starting state and cleans up after it. Errors
 * reported while a test runs go through Record into one shared list, which Errors and ErrorCount
 * read. Values made by S and results of Call go into m_Owned, so a test can use them freely until
 * TearDown releases them.
 */
#include "storage/tests/ds/DSTestSupport.h"

#include "core/Random.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSValue.h"
#include "core/tests/support/BuiltinCall.h"

namespace {
namespace KW_LOCAL {

std::vector<ReportedError> g_Errors;
void Record(const char* message, bool fatal) { g_Errors.push_back({message, fatal}); }

}  // namespace KW_LOCAL
}  // namespace

void DSTest::SetUp() {
    m_Guard = std::make_unique<TestExitGuard>();
    KW_LOCAL::g_Errors.clear();
    DS_SetErrorReporter(KW_LOCAL::Record);
    DS_FreeAllTables();
    DS_SetPrecisionValue(1e-08);
    Random_Seed(0);
}

// Owned values go first, then the handle tables, while Record is still installed; an error
// reported by either step reaches g_Errors and not an empty reporter.
void DSTest::TearDown() {
    for (DynValue& v : m_Owned) DS_Release(&v);
    m_Owned.clear();
    DS_FreeAllTables();
    DS_SetErrorReporter(nullptr);
    m_Guard.reset();
}

DynValue DSTest::R(double d) { return DynValue_Real(d); }

DynValue DSTest::S(const char* text) {
    DynValue v;
    DynValue_InitString(&v, text);
    m_Owned.push_back(v);
    return v;
}

DynValue DSTest::I64(int64_t value) {
    DynValue v = DynValue_Undefined();
    DynValue_SetInt64(&v, value);
    return v;
}

DynValue DSTest::Bool(bool b) {
    DynValue v = DynValue_Undefined();
    DynValue_SetBool(&v, b);
    return v;
}

DynValue DSTest::Undef() { return DynValue_Undefined(); }

DynValue DSTest::Call(BuiltinHandler handler, std::initializer_list<DynValue> args) {
    std::vector<DynValue> copies(args.size());
    size_t i = 0;
    // The handler gets its own copies, released after the call, so it can't change or free the
    // caller's arguments.
    for (const DynValue& a : args) DS_CopyIntoRaw(&copies[i++], &a);
    DynValue result = DynValue_Undefined();
    kwtest::CallHandler(handler, &result, nullptr, nullptr, static_cast<int>(copies.size()), copies.data());
    for (DynValue& c : copies) DS_Release(&c);
    m_Owned.push_back(result);
    return result;
}

std::vector<ReportedError>& DSTest::Errors() { return KW_LOCAL::g_Errors; }

int DSTest::ErrorCount(const std::string& message) {
    int n = 0;
    for (const ReportedError& e : KW_LOCAL::g_Errors) n += e.message == message ? 1 : 0;
    return n;
}

std::string TextOf(const DynValue& v) {
    const char* t = DynValue_GetText(&v);
    return t ? t : "";
}
