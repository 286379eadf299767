// Tests of one built-in family's start-up routine: a global object and an Object prototype
// stand in for the rest of the start-up, then the routine builds the family on them. The
// family's prototype reference is cleared afterwards.
#pragma once
#include "core/ObjectBase.h"
#include "script/WellKnownObjects.h"
#include "script/tests/ScriptObjectFixture.h"

template <void (*Init)(), ZUObjectBase** Prototype>
class FamilyStartupTest : public ScriptObjectTest {
protected:
    void SetUp() override {
        ScriptObjectTest::SetUp();
        g_pGlobalObject = Ordinary();
        g_JSObjectPrototype = Ordinary();
        Init();
    }
    void TearDown() override {
        *Prototype = nullptr;
        ScriptObjectTest::TearDown();
    }
};
