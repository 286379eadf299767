// The resource family's tests in a running game of the spine's fixture, with the game family's
// sprites and the resource family registered and its asset lookups installed; scripts of the
// compiled application can be given to a test. Built-ins are called through the registry.
#pragma once
#include <string>
#include <vector>

#include "core/Constants.h"
#include "game/Scripts.h"
#include "sprites/Background.h"
#include "sprites/resources/ResourceFunctions.h"
#include "sprites/tests/resources/ResourceCall.h"
#include "sprites/tests/game/GameWorld.h"

class ResourceWorld : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        savedConstants_ = g_ConstantHooks;
        Background_DeleteAll();
        InitResourceFunctions();
        Resource_InstallAssetLookups();
    }
    void TearDown() override {
        g_ScriptObjectHooks = ScriptObjectHooks{};
        g_ConstantHooks = savedConstants_;
        Background_DeleteAll();
        GameWorld::TearDown();
    }

    // The built-in's text result; "<no text>" when it set none.
    static std::string CallText(const char* name, std::vector<DynValue> values) {
        DynValue result = DynValue_Undefined();
        CallResourceBuiltin(name, values, &result);
        std::string text = result.Kind() == VALUE_STRING ? DynValue_GetText(&result) : "<no text>";
        DynValue_Free(&result);
        return text;
    }
    static std::vector<DynValue> Reals(std::initializer_list<double> numbers) {
        std::vector<DynValue> values;
        for (double n : numbers) values.push_back(DynValue_Real(n));
        return values;
    }
    // The error messages reported since the last call, then forgotten.
    static std::vector<std::string> TakeMessages() {
        std::vector<std::string> out = Messages();
        loader_test::Reports().clear();
        return out;
    }

    ConstantHooks savedConstants_;
};
