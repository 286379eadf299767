// The Steam tests' fixture: a temporary bundle folder into which the test library is put as
// steam_api.so, the family registered (starting Steam), the step's network group, built-ins
// called by name, and the Steam events waiting on the asynchronous request list.
#pragma once
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "FakeSteam.h"
#include "TestValue.h"
#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"
#include "game/GameHeader.h"
#include "game/SubsystemHooks.h"
#include "net/AsyncRequest.h"
#include "net/NetworkHooks.h"
#include "net/steam/Steam.h"
#include "net/steam/SteamFamily.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/DSContainers.h"
#include "storage/DSFunctions.h"
#include "storage/LoadSave.h"
#include "core/tests/support/BuiltinCall.h"

namespace steam_test {
namespace fs = std::filesystem;
using interaction_test::Value;

inline std::vector<std::string>& Errors() {
    static std::vector<std::string> errors;
    return errors;
}

// How a result looks: "undefined", "real <n>", "int64 <n>" or "text <t>".
inline std::string Shown(const DynValue& v) {
    switch (v.Kind()) {
        case VALUE_UNDEFINED: return "undefined";
        case VALUE_REAL: {
            std::ostringstream out;
            out.precision(17);
            out << "real " << v.real;
            return out.str();
        }
        case VALUE_INT64: return "int64 " + std::to_string(v.i64);
        case VALUE_STRING: return std::string("text ") + DynValue_GetText(&v);
        default: return "kind " + std::to_string(v.Kind());
    }
}

// How a built-in that sets no result leaves it: as the call started it.
inline std::string NoResult() { return Shown(kwtest::StartingResult()); }

// A map as "key=value" pairs sorted by key: texts quoted, 64-bit integers as "#n", a nested list
// of maps as "[{...} {...}]".
inline std::string MapText(int32_t handle);

inline std::string ValueText(const DynValue& v) {
    if (v.Kind() == VALUE_STRING) return "\"" + std::string(DynValue_GetText(&v)) + "\"";
    if (v.Kind() == VALUE_INT64) return "#" + std::to_string(v.i64);
    if ((v.kind & KIND_TAG_LIST) != 0) {
        std::string text = "[";
        if (CDS_List* list = DSList_Get(static_cast<int32_t>(v.real))) {
            for (int32_t i = 0; i < list->Size(); ++i) {
                const DynValue* item = list->GetItem(i);
                text += (i > 0 ? " {" : "{") + MapText(static_cast<int32_t>(item->real)) + "}";
            }
        }
        return text + "]";
    }
    std::ostringstream out;
    out << DynValue_ToReal(&v);
    return out.str();
}

inline std::string MapText(int32_t handle) {
    CDS_HashMap* map = DSMap_Get(handle);
    if (map == nullptr) return "none";
    std::vector<std::string> pairs;
    for (MapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->key))
        pairs.push_back(std::string(DynValue_GetText(&e->key)) + "=" + ValueText(e->value));
    std::sort(pairs.begin(), pairs.end());
    std::string text;
    for (const std::string& p : pairs) text += (text.empty() ? "" : " ") + p;
    return text;
}

// A 64-bit integer argument.
inline Value Int64Value(int64_t n) {
    Value v;
    DynValue_SetInt64(&v, n);
    return v;
}

class SteamTest : public ::testing::Test {
protected:
    void SetUp() override {
        Steam_ResetState();
        *FakeSteam_Get() = FakeSteam{};
        Function_FreeAll();
        Errors().clear();
        previousReporter_ = Runtime_SetErrorReporter([](const char* message, bool) { Errors().push_back(message); });
        LoadSave_SetBundleFolder(dir_.c_str());
        LoadSave_ResetAreas();
        save_ = dir_ + "/save/";
        fs::create_directories(save_);
        LoadSave_SetSaveFolder(save_.c_str());
        GetSavePrePend();
        g_GameHeader.steamAppId = 7;
        Network_InstallHooks();
        AsyncRequest_FreeAll();
    }
    void TearDown() override {
        Steam_Shutdown();
        Steam_ResetState();
        Function_FreeAll();
        AsyncRequest_FreeAll();
        DS_FreeAllTables();
        LoadSave_ClearWhitelists();
        LoadSave_SetSaveFolder(nullptr);
        Runtime_SetErrorReporter(previousReporter_);
        g_GameHeader.steamAppId = 0;
        LoadSave_SetBundleFolder(nullptr);
        LoadSave_ResetAreas();
        Hooks_ResetAll();
    }

    // Puts a build of the test library into the bundle folder as steam_api.so.
    void Library(const char* build = FAKE_STEAM_FULL) {
        fs::copy_file(build, LibraryPath(), fs::copy_options::overwrite_existing);
    }
    std::string LibraryPath() const { return dir_ + "/steam_api.so"; }
    bool LibraryLoaded() const {
        void* handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) dlclose(handle);
        return handle != nullptr;
    }
    // Registers the family (starting Steam first); answers the log of it.
    std::string Start() {
        guard_.ClearText();
        InitSteamFunctions();
        return guard_.MainText();
    }
    // One step's network group (the network seam's poll).
    std::string Step() {
        guard_.ClearText();
        Hooks_Network().Poll();
        return guard_.MainText();
    }
    static std::string Call(const char* name, std::initializer_list<Value> arguments = {}) {
        int id = -1;
        if (!Code_Function_Find(name, &id)) return "not registered";
        std::vector<DynValue*> argv;
        for (const Value& a : arguments) argv.push_back(const_cast<Value*>(&a));
        Value result;
        CatchExit([&] { kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int>(argv.size()), id, argv.data()); });
        return Shown(result);
    }
    static FakeSteam& Fake() { return *FakeSteam_Get(); }
    // Steam up with the test library, its start-up's log and calls dropped.
    void StartSteam() {
        Library();
        Start();
        Calls();
    }
    // The finished records of the request list as the asynchronous step delivers them: "kind
    // map", each record removed.
    static std::vector<std::string> Events() {
        std::vector<std::string> events;
        for (;;) {
            HTTP_REQ_CONTEXT* request = AsyncRequest_Head();
            while (request != nullptr && request->state != ASYNC_STATE_DONE) request = request->next;
            if (request == nullptr) return events;
            AsyncRequest_Unlink(request);
            int32_t map = -1;
            const int32_t kind = request->completion(request, request->userData, &map);
            events.push_back(std::to_string(kind) + " " + MapText(map));
            if (request->cleanup != nullptr) request->cleanup(request);
            if (DSMap_Get(map) != nullptr) DSMap_Destroy(map);
            delete request;
        }
    }
    // The calls of the library since the last look.
    static std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        calls.swap(Fake().calls);
        return calls;
    }

    TestExitGuard guard_;
    RuntimeErrorReporter previousReporter_ = nullptr;
    kwtest::TempFolder folder_{"steam_unit_"};
    const std::string dir_ = folder_.Path();
    std::string save_;
};

}  // namespace steam_test
