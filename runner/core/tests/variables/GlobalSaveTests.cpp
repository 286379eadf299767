// The global variables and the flag table in the saved-game stream.
#include <gtest/gtest.h>

#include "core/IBuffer.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"
#include "core/tests/support/TestExit.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

// Swaps in a global object with two unset slots and a fresh flag table, and puts the previous
// object back afterwards. TearDown releases whatever g_pGlobalObject points at by then, so a test
// may replace the object if it releases the old one itself.
class GlobalSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Saved = g_pGlobalObject;
        g_pGlobalObject = ZUObjectBase_Alloc(2, VALUE_UNSET);
        Variable_InitFlagTable();
    }
    void TearDown() override {
        ZUObjectBase_Release(g_pGlobalObject);
        g_pGlobalObject = m_Saved;
        Variable_BuiltIn_FreeAll();
    }
    ZUObjectBase* m_Saved = nullptr;
};

TEST_F(GlobalSaveTest, RoundTripRestoresSlotsAndFlags) {
    DynValue_SetReal(&g_pGlobalObject->m_pSlots[0], 4.5);
    DynValue_SetString(&g_pGlobalObject->m_pSlots[1], "name");
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    Global_SaveVariables(&buffer);

    // Both slots are overwritten so that the checks below can only pass on values that came from
    // the stream.
    DynValue_SetReal(&g_pGlobalObject->m_pSlots[0], 0);
    DynValue_SetReal(&g_pGlobalObject->m_pSlots[1], 0);
    Variable_BuiltIn_FreeAll();  // drops the flag table
    buffer.Seek(0, 0);
    Global_LoadVariables(&buffer);
    EXPECT_DOUBLE_EQ(g_pGlobalObject->m_pSlots[0].real, 4.5);
    EXPECT_STREQ(DynValue_GetText(&g_pGlobalObject->m_pSlots[1]), "name");
    // Loaded variables are enumerable, configurable and writable (the saved form has no attributes).
    EXPECT_EQ(g_pGlobalObject->m_pSlots[0].flags, 7u);
    EXPECT_EQ(g_pGlobalObject->m_pSlots[1].flags, 7u);
    // The table was dropped before loading, so its size of 10000 shows that the load built it
    // again.
    EXPECT_EQ(InstanceVariable_FlagTableSize(), 10000);
}

TEST_F(GlobalSaveTest, ADifferentGlobalCountIsReported) {
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    Global_SaveVariables(&buffer);
    ZUObjectBase_Release(g_pGlobalObject);
    // The stream was written with two globals and is now read into an object with three; the
    // loader exits with code 1 instead of filling only some of the slots.
    g_pGlobalObject = ZUObjectBase_Alloc(3, VALUE_UNSET);
    buffer.Seek(0, 0);
    TestExitGuard guard;
    EXPECT_EQ(CatchExit([&] { Global_LoadVariables(&buffer); }), 1);
    EXPECT_NE(guard.MainText().find("Save game format has changed"), std::string::npos);
}

TEST_F(GlobalSaveTest, AFlagTableSizeBeyondTheStreamIsNotBelieved) {
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    // The stream is put together by hand in the order the loader reads it: number of globals, the
    // value of each slot, then the size of the flag table.
    DynValue n = DynValue_Real(2);
    buffer.Write(BUFFER_S32, &n);                      // two globals
    DynValue_Save(&g_pGlobalObject->m_pSlots[0], &buffer);
    DynValue_Save(&g_pGlobalObject->m_pSlots[1], &buffer);
    DynValue huge = DynValue_Real(1000000000);
    buffer.Write(BUFFER_S32, &huge);                   // a flag table far larger than the stream
    buffer.Seek(0, 0);
    TestExitGuard guard;
    EXPECT_EQ(CatchExit([&] { Global_LoadVariables(&buffer); }), 1);
    EXPECT_EQ(InstanceVariable_FlagTableSize(), 10000);  // left as it was
}

}  // namespace KW_LOCAL
}  // namespace
