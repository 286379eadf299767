// Live layers: built at room start, instances attached and detached, torn down at room end.
#include <algorithm>
#include <vector>

#include "game/tests/layers/LayerFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;

using LayerLive = layer_test::LayerTest;
using layer_test::InstanceLayer;
using layer_test::TileLayer;

std::vector<int32_t> LiveIds() {
    std::vector<int32_t> ids;
    for (CLayer* l = Layer_First(); l; l = l->m_pNext) ids.push_back(l->m_ID);
    return ids;
}

// The instances on a live layer, in order.
std::vector<int32_t> OnLayer(int32_t id) {
    std::vector<int32_t> ids;
    CLayer* l = Layer_Find(id);
    for (CLayerElement* e = l ? l->m_pFirst : nullptr; e; e = e->next)
        if (e->kind == LAYER_ELEMENT_INSTANCE) ids.push_back(e->instanceId);
    return ids;
}

TEST_F(LayerLive, LayersAreOrderedByDepthAndEmptyOnesAreSkipped) {
    DataFileWriter w;
    w.AddObject(Object("o", {}));
    Room r;
    r.recordVersion = 2;
    r.instances = {Inst(0, 100001)};
    kwdata::RoomLayer empty = InstanceLayer(5, -10, {});
    r.layers = {InstanceLayer(1, 3, {100001}), TileLayer(2, 1, 1, 0), empty, TileLayer(3, 3, 1, 0),
                TileLayer(4, 0, 1, 0), TileLayer(6, 1, 1, 0)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    // Depths 400, 200, 400, 100, 200: equal depths keep their build order.
    EXPECT_EQ(LiveIds(), (std::vector<int32_t>{4, 2, 6, 1, 3}));
    EXPECT_EQ(Layer_Count(), 5);
    EXPECT_EQ(Layer_Find(1)->m_Depth, 400);
    EXPECT_EQ(Layer_Find(5), nullptr);
}

TEST_F(LayerLive, InstancesJoinTheirLayerOrTheFirstOne) {
    DataFileWriter w;
    w.AddObject(Object("o", {}));
    Room r;
    r.recordVersion = 2;
    r.instances = {Inst(0, 100001), Inst(0, 100002), Inst(0, 100003)};
    r.layers = {InstanceLayer(7, 5, {100001, 100003}), TileLayer(8, 2, 1, 0)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    CInstance* listed = InstanceMap_Find(100001);
    CInstance* unlisted = InstanceMap_Find(100002);
    ASSERT_TRUE(listed && unlisted);
    EXPECT_EQ(listed->m_LayerID, 7);
    EXPECT_TRUE(listed->m_OnLayer);
    // Not on any stored layer: the shallowest live layer takes it.
    EXPECT_EQ(unlisted->m_LayerID, 8);
    EXPECT_TRUE(unlisted->m_OnLayer);
    std::vector<int32_t> on7 = OnLayer(7);
    std::sort(on7.begin(), on7.end());
    EXPECT_EQ(on7, (std::vector<int32_t>{100001, 100003}));
    EXPECT_EQ(OnLayer(8), (std::vector<int32_t>{100002}));

    // Attaching twice changes nothing.
    Layer_AddInstance(listed);
    EXPECT_EQ(OnLayer(7).size(), 2u);

    // Detaching takes the element away; a second detach does nothing.
    Layer_RemoveInstance(listed);
    EXPECT_FALSE(listed->m_OnLayer);
    EXPECT_EQ(OnLayer(7), (std::vector<int32_t>{100003}));
    Layer_RemoveInstance(listed);
    EXPECT_EQ(OnLayer(7), (std::vector<int32_t>{100003}));

    // A layer id that names no live layer leaves the instance off every layer.
    listed->m_LayerID = 999;
    Layer_AddInstance(listed);
    EXPECT_FALSE(listed->m_OnLayer);
    EXPECT_EQ(listed->m_LayerID, 999);
    // Its flag alone is cleared when its layer is gone.
    listed->m_OnLayer = 1;
    Layer_RemoveInstance(listed);
    EXPECT_FALSE(listed->m_OnLayer);
}

TEST_F(LayerLive, RoomEndClearsEveryFlagIncludingInstancesMadeLater) {
    DataFileWriter w;
    w.AddObject(Object("o", {}));
    Room r;
    r.recordVersion = 2;
    r.instances = {Inst(0, 100001)};
    r.layers = {InstanceLayer(7, 5, {100001})};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    CInstance* made = Run_CurrentRoom()->AddInstance(4, 4, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->m_OnLayer);
    EXPECT_EQ(made->m_LayerID, 7);
    CInstance* first = InstanceMap_Find(100001);
    ASSERT_NE(first, nullptr);
    // Deleting an instance detaches it.
    Run_CurrentRoom()->DeleteInstance(first);
    EXPECT_EQ(OnLayer(7), (std::vector<int32_t>{made->m_ID}));

    Layer_FreeAll();
    EXPECT_EQ(Layer_First(), nullptr);
    EXPECT_EQ(Layer_Count(), 0);
    EXPECT_FALSE(made->m_OnLayer);
    // Built again, the layers come from the pools and the instance joins once more.
    Layer_BuildRoomLayers(Room_Data(0));
    EXPECT_EQ(OnLayer(7), (std::vector<int32_t>{made->m_ID}));
    EXPECT_TRUE(made->m_OnLayer);
}

TEST_F(LayerLive, TilesFollowTheirBlockWhenTheStoreGrows) {
    DataFileWriter w;
    Room r;
    r.recordVersion = 2;
    const int32_t first = Layer_TileStoreCapacity() - Layer_TileStoreCount() - 10;
    ASSERT_GT(first, 0);
    r.layers = {TileLayer(1, 0, first, 20000000), TileLayer(2, 1, 40, 30000000)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    const int32_t capacityBefore = Layer_TileStoreCapacity();
    ASSERT_TRUE(Start());
    EXPECT_GT(Layer_TileStoreCapacity(), capacityBefore);
    for (int32_t id : {1, 2}) {
        SCOPED_TRACE(id);
        CLayer* l = Layer_Find(id);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->m_Count, 1);
        const CLayerElement* e = l->m_pFirst;
        ASSERT_EQ(e->kind, LAYER_ELEMENT_TILES);
        const int32_t count = id == 1 ? first : 40;
        ASSERT_EQ(e->tileCount, count);
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(e->tiles[i].id, (id == 1 ? 20000000 : 30000000) + i);
            EXPECT_FLOAT_EQ(e->tiles[i].x, static_cast<float>(i));
        }
        EXPECT_FLOAT_EQ(e->tiles[0].depth, 70);
        EXPECT_EQ(e->tiles[0].blend, 0xABCDEF);
        EXPECT_FLOAT_EQ(e->tiles[0].alpha, 64.0f / 255.0f);
        EXPECT_TRUE(e->tiles[0].visible);
    }
}

}  // namespace KW_LOCAL
}  // namespace
