// Stored layers: reading the room entry's layer list, damaged lists, copies with the room.
#include <cstring>
#include <vector>

#include "game/tests/layers/LayerFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using spine_test::GameTest;

// Answers size queries from fixed numbers, so the expected scales can be worked out by hand. Index
// 3 is 32 by 16, index 4 has a zero width but still reports success, and any other index reports
// failure.
struct BackgroundSizes : ISpriteHooks {
    bool BackgroundSize(int32_t index, int32_t* width, int32_t* height) override {
        if (index == 3) {
            *width = 32, *height = 16;
            return true;
        }
        if (index == 4) {
            *width = 0, *height = 16;
            return true;
        }
        return false;
    }
};

class LayerStored : public layer_test::LayerTest {
protected:
    void SetUp() override {
        // The base set-up runs first: it prepares the game and installs the layer hooks. The sizes
        // are a member because the hook keeps being used after this method returns, while rooms
        // load in the test body.
        LayerTest::SetUp();
        Hooks_SetSprites(&sizes_);
    }
    BackgroundSizes sizes_;
};

kwdata::RoomLayer BackgroundLayer(int32_t id, int32_t depth, int32_t index, bool stretch) {
    kwdata::RoomLayer l;
    l.id = id;
    l.type = kLayerBackground;
    l.depth = depth;
    l.background.visible = true;
    l.background.background = index;
    l.background.x = 5;
    l.background.y = -6;
    // Only tileX is set; tileY keeps the writer's default, so a reader that swapped the two flags
    // would be noticed.
    l.background.tileX = false;
    l.background.speedX = 2;
    l.background.speedY = -1;
    l.background.stretch = stretch;
    // The top byte is the alpha and the low 24 bits the blend colour: 0x80123456 is read back as
    // alpha 128/255 and blend 0x123456.
    l.colour = 0x80123456;
    return l;
}

using layer_test::InstanceLayer;
using layer_test::TileLayer;

// Gathers a room's stored layers in list order. A room without a list gives an empty vector, so
// callers check the size before indexing. The pointers are borrowed from the room.
std::vector<const ::RoomLayer*> Layers(const CGameRoom* room) {
    std::vector<const ::RoomLayer*> out;
    const RoomLayerList* list = Layer_StoredList(room);
    for (const ::RoomLayer* l = list ? list->first : nullptr; l; l = l->next) out.push_back(l);
    return out;
}

TEST_F(LayerStored, RecordsOfEachTypeAreRead) {
    DataFileWriter w;
    w.AddObject(Object("o", {}));
    Room r;
    r.recordVersion = 2;
    r.width = 320;
    r.height = 240;
    r.instances = {Inst(0, 100001), Inst(0, 100002)};
    // Layer 11 names 100002 before 100001, which shows that the stored order is kept and not
    // sorted by id.
    r.layers = {BackgroundLayer(10, 4, 3, true), InstanceLayer(11, -1, {100002, 100001}), TileLayer(12, 0, 2, 0),
                BackgroundLayer(13, 1, 4, true), TileLayer(14, 2, 0, 0)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    const auto layers = Layers(Room_Data(0));
    ASSERT_EQ(layers.size(), 5u);

    EXPECT_EQ(layers[0]->id, 10);
    EXPECT_EQ(layers[0]->type, LAYER_TYPE_BACKGROUND);
    // The loaded depth is 100 times the stored one plus 100: 4 becomes 500, and -1 on the next
    // layer becomes 0.
    EXPECT_EQ(layers[0]->depth, 500);
    ASSERT_EQ(layers[0]->count, 1);
    const ::RoomBackground* b = layers[0]->first->background;
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->visible);
    EXPECT_FALSE(b->foreground);
    EXPECT_EQ(b->index, 3);
    EXPECT_FLOAT_EQ(b->x, 5);
    EXPECT_FLOAT_EQ(b->y, -6);
    EXPECT_FALSE(b->tileX);
    EXPECT_TRUE(b->tileY);
    EXPECT_FLOAT_EQ(b->speedX, 2);
    EXPECT_FLOAT_EQ(b->speedY, -1);
    EXPECT_EQ(b->blend, 0x123456);
    EXPECT_FLOAT_EQ(b->alpha, 128.0f / 255.0f);
    // Stretched over the room: 320 / 32 and 240 / 16.
    EXPECT_FLOAT_EQ(b->scaleX, 10.0f);
    EXPECT_FLOAT_EQ(b->scaleY, 15.0f);

    EXPECT_EQ(layers[1]->depth, 0);
    ASSERT_EQ(layers[1]->count, 2);
    EXPECT_EQ(layers[1]->first->kind, LAYER_ELEMENT_INSTANCE);
    EXPECT_EQ(layers[1]->first->instanceId, 100002);
    EXPECT_EQ(layers[1]->last->instanceId, 100001);

    ASSERT_EQ(layers[2]->count, 1);
    ASSERT_NE(layers[2]->first->tiles, nullptr);
    EXPECT_EQ(layers[2]->first->tiles->count, 2);

    // A background of width 0 is not stretched.
    EXPECT_FLOAT_EQ(layers[3]->first->background->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(layers[3]->first->background->scaleY, 1.0f);
    // An empty tile list makes no element.
    EXPECT_EQ(layers[4]->count, 0);

    EXPECT_EQ(Layer_OfInstance(Room_Data(0), 100001), 11);
    EXPECT_EQ(Layer_OfInstance(Room_Data(0), 100009), -1);
}

TEST_F(LayerStored, CopiesKeepTheLayersAndOwnTheirTiles) {
    DataFileWriter w;
    Room r;
    r.recordVersion = 2;
    r.layers = {BackgroundLayer(1, 0, -1, false), InstanceLayer(2, 3, {100007}), TileLayer(3, 5, 3, 10000100)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    const int32_t copy = Room_Duplicate(0);
    ASSERT_GE(copy, 0);
    const auto source = Layers(Room_Data(0));
    const auto layers = Layers(Room_Data(copy));
    ASSERT_EQ(layers.size(), 3u);
    for (size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(layers[i]->id, source[i]->id);
        EXPECT_EQ(layers[i]->type, source[i]->type);
        EXPECT_EQ(layers[i]->depth, source[i]->depth);
        EXPECT_EQ(layers[i]->count, source[i]->count);
    }
    // A different address shows that the copy has its own background record instead of sharing the
    // source's.
    EXPECT_NE(layers[0]->first->background, source[0]->first->background);
    EXPECT_EQ(layers[0]->first->background->blend, 0x123456);
    EXPECT_EQ(layers[1]->first->instanceId, 100007);
    const RoomLayerTileList* tiles = layers[2]->first->tiles;
    ASSERT_EQ(tiles->count, 3);
    EXPECT_TRUE(tiles->owned);
    EXPECT_NE(tiles->records[0], source[2]->first->tiles->records[0]);
    // The last tile, id 10000102, must have the same bytes at another address.
    EXPECT_EQ(std::memcmp(tiles->records[2], source[2]->first->tiles->records[2], ROOM_TILE_RECORD_SIZE), 0);
    EXPECT_EQ(Layer_OfInstance(Room_Data(copy), 100007), 2);
}

// Hand-made layer lists: everything the list announces must lie inside the data.
struct Damaged {
    const char* name;
    std::vector<uint32_t> words;
    bool ok;
};

TEST(LayerStoredDamage, ListsReachingOutsideTheDataAreRefused) {
    // Each list is 32-bit words: a layer count, then the byte offset of each layer record. Offset
    // 8 is the third word, where a record starts with id, type and depth. In "tile record
    // outside", the word after the depth is 24, the byte offset of the tile list; there stand a
    // count of 1 and the tile's offset 7000, far past the 32 bytes of data. A tile list offset of
    // 0 means no tiles and is accepted, while a layer record offset of 0 is refused.
    const Damaged cases[] = {
        {"empty list", {0}, true},
        {"count past the end", {3, 8}, false},
        {"record offset 0", {1, 0}, false},
        {"record outside", {1, 4000}, false},
        {"layer header cut short", {1, 8, 7, 2}, false},
        {"background record cut short", {1, 8, 7, 1, 0, 1, 0, 3}, false},
        {"instance count past the end", {1, 8, 7, 2, 0, 5, 100001}, false},
        {"instance layer", {1, 8, 7, 2, 0, 1, 100001}, true},
        {"tile list outside", {1, 8, 7, 3, 0, 9000}, false},
        {"tile list offset 0", {1, 8, 7, 3, 0, 0}, true},
        {"tile record outside", {1, 8, 7, 3, 0, 24, 1, 7000}, false},
        {"unknown type", {1, 8, 7, 9, 0}, true},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        // The view takes a non-const base pointer and the cases are const, so each run works on
        // its own copy, which must outlive the load.
        std::vector<uint32_t> words = c.words;
        DataFileView view;
        view.base = reinterpret_cast<uint8_t*>(words.data());
        view.size = words.size() * 4;
        CGameRoom room;
        EXPECT_EQ(Layer_LoadStored(&room, view, 0), c.ok);
        // Freed after refused lists too: a failed load has to leave the room in a state that can
        // be freed, ending with a null list.
        Layer_FreeStored(&room);
        EXPECT_EQ(room.m_pStoredLayers, nullptr);
    }
}

}  // namespace KW_LOCAL
}  // namespace
