// A started game whose one instance logs every asynchronous event it gets with the contents of
// async_load, and the network seam bound, so that the step's asynchronous group delivers the
// request list.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "game/BuiltinVariables.h"
#include "game/tests/loop/GameFixture.h"
#include "net/AsyncRequest.h"
#include "net/NetworkHooks.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"

namespace async_test {

// "key=value" pairs sorted by key, strings quoted; "none" without a map.
inline std::string MapText(int32_t handle) {
    CDS_HashMap* map = DSMap_Get(handle);
    if (map == nullptr) return "none";
    std::vector<std::string> pairs;
    for (MapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->key)) {
        std::string value;
        if (const char* text = DynValue_GetText(&e->value)) {
            value = "\"" + std::string(text) + "\"";
        } else {
            char number[32];
            std::snprintf(number, sizeof number, "%g", DynValue_ToReal(&e->value));
            value = number;
        }
        const char* key = DynValue_GetText(&e->key);
        pairs.push_back(std::string(key != nullptr ? key : "?") + "=" + value);
    }
    std::sort(pairs.begin(), pairs.end());
    std::string text;
    for (const std::string& p : pairs) text += (text.empty() ? "" : " ") + p;
    return text;
}

class AsyncGameTest : public spine_test::GameTest {
protected:
    // One instance (100001) with the asynchronous events of the kinds given and the other
    // events listed; the game started, the log of its start dropped.
    void StartWithEvents(std::initializer_list<uint32_t> asyncKinds,
                         std::initializer_list<std::pair<uint32_t, uint32_t>> otherEvents = {}) {
        std::vector<std::pair<uint32_t, uint32_t>> events;
        for (uint32_t kind : asyncKinds) events.push_back({kwdata::kEventOther, kind});
        for (auto e : otherEvents) events.push_back(e);
        kwdata::GameObject listener;
        listener.name = "listener";
        for (auto [type, subtype] : events)
            listener.events.push_back(kwdata::ObjectEvent{type, subtype, {spine_test::CODE_EVENT}});
        kwdata::DataFileWriter w;
        w.Header().optionBits = optionBits_;
        w.AddObject(listener);
        kwdata::Room r;
        r.name = "room";
        r.instances = {Inst(0, 100001)};
        w.AddRoom(r);
        ASSERT_TRUE(LoadGame(w));
        ASSERT_TRUE(Start());
        TakeLog();
        spine_test::OnEvent() = [this](CInstance*, int32_t type, int32_t number) {
            if (type == kwdata::kEventOther && number >= 60)
                events_.push_back(std::to_string(number) + " " + MapText(g_AsyncLoadMap));
            if (onAsync_) onAsync_(number);
        };
    }
    void SetUp() override {
        GameTest::SetUp();
        AsyncRequest_FreeAll();
        Network_InstallHooks();
        events_.clear();
    }
    void TearDown() override {
        AsyncRequest_FreeAll();
        GameTest::TearDown();
        DS_FreeAllTables();
    }
    std::vector<std::string> TakeEvents() {
        std::vector<std::string> e = events_;
        events_.clear();
        return e;
    }

    std::vector<std::string> events_;
    std::function<void(int32_t kind)> onAsync_;
    uint64_t optionBits_ = 0;  // the header's
};

}  // namespace async_test
