// What the layer tests share: the game fixture with the layer code's hooks installed, and the
// room layers they store.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "game/Layer.h"
#include "game/tests/loop/GameFixture.h"

namespace layer_test {

class LayerTest : public spine_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Layer_InstallHooks();
    }
};

inline kwdata::RoomLayer InstanceLayer(int32_t id, int32_t depth, std::vector<int32_t> ids) {
    kwdata::RoomLayer l;
    l.id = id;
    l.type = kwdata::kLayerInstances;
    l.depth = depth;
    l.instanceIds = std::move(ids);
    return l;
}

// `count` tiles, the i-th at (i, 2i) with the id firstId + i.
inline kwdata::RoomLayer TileLayer(int32_t id, int32_t depth, int32_t count, int32_t firstId) {
    kwdata::RoomLayer l;
    l.id = id;
    l.type = kwdata::kLayerTiles;
    l.depth = depth;
    for (int32_t i = 0; i < count; ++i) {
        kwdata::RoomTile t;
        t.x = i;
        t.y = 2 * i;
        t.id = firstId + i;
        t.depth = 70;
        t.colour = 0x40ABCDEF;
        l.tiles.push_back(t);
    }
    return l;
}

}  // namespace layer_test
