// Live tiles of a room: adding, finding, layers by depth and sorting.
#include <gtest/gtest.h>

#include "game/Room.h"

namespace {
namespace KW_LOCAL {

// The id is left at 0, since AddTile hands out the ids.
RoomTile Tile(float x, float y, float depth, int32_t width = 16, int32_t height = 16) {
    RoomTile t{};
    t.x = x;
    t.y = y;
    t.depth = depth;
    t.width = width;
    t.height = height;
    t.scaleX = t.scaleY = 1.0f;
    t.visible = true;
    return t;
}

TEST(RoomTiles, AddGivesNextIdsAndGrowsByTen) {
    CGameRoom room;
    // The counter is global and carries over between tests, so it is set before any id is
    // compared.
    Room_SetLastTileId(10000000);
    EXPECT_EQ(room.AddTile(Tile(0, 0, 10)), 0);
    EXPECT_EQ(room.m_TileCapacity, 10);
    EXPECT_EQ(room.m_pTiles[0].id, 10000001);
    // Ten more tiles make eleven; the last one no longer fits in 10 and takes the capacity to 20.
    for (int i = 1; i < 11; ++i) room.AddTile(Tile(0, 0, 10));
    EXPECT_EQ(room.m_TileCapacity, 20);
    // Ids start at 10000001 for index 0, so 10000005 sits at index 4.
    EXPECT_EQ(room.FindTileIndex(10000005), 4);
    EXPECT_EQ(room.FindTileIndex(42), -1);
}

TEST(RoomTiles, DeletingTheOnlyLayerFreesTheArray) {
    CGameRoom room;
    room.AddTile(Tile(0, 0, 5));
    room.AddTile(Tile(0, 0, 5));
    // Removes both tiles. The array goes with the last one and the capacity starts over, so the
    // next tile gets a fresh block of 10.
    room.DeleteTileLayer(5);
    EXPECT_EQ(room.m_TileCount, 0);
    EXPECT_EQ(room.m_pTiles, nullptr);
    room.AddTile(Tile(0, 0, 5));
    EXPECT_EQ(room.m_TileCapacity, 10);
}

// With one tile the only valid index is 0; -1 and 1 are the nearest wrong ones on each side.
TEST(RoomTiles, DeleteOutsideTheRangeIsIgnored) {
    CGameRoom room;
    room.AddTile(Tile(0, 0, 5));
    room.DeleteTile(-1);
    room.DeleteTile(1);
    EXPECT_EQ(room.m_TileCount, 1);
}

TEST(RoomTiles, FindAtPicksTheNearestCentreAndKeepsTheFirstOnTies) {
    CGameRoom room;
    room.AddTile(Tile(0, 0, 1, 32, 32));   // centre 16,16
    room.AddTile(Tile(8, 8, 1, 32, 32));   // centre 24,24
    room.AddTile(Tile(0, 0, 2, 64, 64));   // other depth
    // The point lies in both tiles of depth 1. It is 6 away from centre 16,16 on each axis but 2
    // away from 24,24, so index 1 wins.
    EXPECT_EQ(room.FindTileAt(1, 22, 22), 1);
    EXPECT_EQ(room.FindTileAt(1, 10, 10), 0);
    EXPECT_EQ(room.FindTileAt(1, 20, 20), 0);  // equally far from both centres
    EXPECT_EQ(room.FindTileAt(2, 60, 60), 2);
    // The depth 2 tile covers this point, but the search is for depth 1, whose tiles reach no
    // further than 40.
    EXPECT_EQ(room.FindTileAt(1, 50, 50), -1);
    // The right and bottom edges are outside.
    EXPECT_EQ(room.FindTileAt(1, 40, 5), -1);
}

TEST(RoomTiles, LayerOperationsByDepth) {
    CGameRoom room;
    room.AddTile(Tile(0, 0, 1));
    room.AddTile(Tile(32, 0, 2));
    room.AddTile(Tile(64, 0, 1));
    room.HideTileLayer(1);
    EXPECT_FALSE(room.m_pTiles[0].visible);
    EXPECT_TRUE(room.m_pTiles[1].visible);
    room.ShowTileLayer(1);
    EXPECT_TRUE(room.m_pTiles[2].visible);
    // Moves the tiles of depth 1 alone: 64 + 3 = 67 for the third tile, while the one at depth 2
    // stays at 32.
    room.ShiftTileLayer(1, 3, 4);
    EXPECT_FLOAT_EQ(room.m_pTiles[2].x, 67);
    EXPECT_FLOAT_EQ(room.m_pTiles[1].x, 32);
    // After the shift the third tile covers x 67 to 83 and y 4 to 20, which contains 68,10. The
    // first covers x 3 to 19 and stays, so two tiles are left.
    room.DeleteTileLayerRegion(1, 68, 10);
    ASSERT_EQ(room.m_TileCount, 2);
    // Takes the old depth first and the new one second: the tile at depth 2, still at index 1,
    // moves to depth 1.
    room.SetTileLayerDepth(2, 1);
    EXPECT_FLOAT_EQ(room.m_pTiles[1].depth, 1);
}

// Depths 1, 5, 1, 5 become 5, 5, 1, 1. Tiles of equal depth keep the order in which they were
// added, giving ids 2, 4 and then 1, 3.
TEST(RoomTiles, SortIsStableLargestDepthFirst) {
    CGameRoom room;
    Room_SetLastTileId(0);
    room.AddTile(Tile(0, 0, 1));    // id 1
    room.AddTile(Tile(0, 0, 5));    // id 2
    room.AddTile(Tile(0, 0, 1));    // id 3
    room.AddTile(Tile(0, 0, 5));    // id 4
    room.SortTiles();
    std::vector<int32_t> ids;
    for (int i = 0; i < room.m_TileCount; ++i) ids.push_back(room.m_pTiles[i].id);
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 4, 1, 3}));
}

// Each call adds the speed once to a position starting at 0: two calls give 2 * 1.5 = 3 and 2 * -2
// = -4.
TEST(RoomTiles, ScrollingMovesBackgroundsBySpeed) {
    CGameRoom room;
    room.m_pBackgrounds[2]->speedX = 1.5f;
    room.m_pBackgrounds[2]->speedY = -2;
    Room_ScrollBackgrounds(&room);
    Room_ScrollBackgrounds(&room);
    EXPECT_FLOAT_EQ(room.m_pBackgrounds[2]->x, 3);
    EXPECT_FLOAT_EQ(room.m_pBackgrounds[2]->y, -4);
}

}  // namespace KW_LOCAL
}  // namespace
