// GEN8 fields at their offsets for each format version, and the OPTN chunk.
#include <gtest/gtest.h>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/tests/TestReader.h"

namespace {
namespace KW_LOCAL {

using namespace kwdata;
using kwdata_test::BuildOrFail;
using kwdata_test::TestReader;

// Offsets are spelled out as numbers, so a field that is added, dropped or moved in the writer
// shows up as a mismatch.
TEST(GameHeaderChunk, CurrentFormatFields) {
  DataFileWriter w;
  GameHeader& h = w.Header();
  h.flags = 0;
  h.gameName = "Welk";
  h.configName = "Cfg";
  h.lastInstanceId = 100123;
  h.lastTileId = 10000456;
  h.gameId = 77;
  h.projectName = "Proj";
  h.versionMajor = 2;
  h.versionMinor = 3;
  h.versionRelease = 4;
  h.versionBuild = 5;
  h.windowWidth = 1024;
  h.windowHeight = 768;
  h.infoFlags = kInfoSoftwareVertexProcessing | kInfoShowCursor | kInfoResizable;
  h.displayName = "Display";
  h.optionBits = 0x0000000400000004ull;
  // The writer has no rooms, yet this order is written as given, without checking the indices.
  h.roomOrder = std::vector<int32_t>{2, 0, 1};
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t b = r.Body("GEN8");
  EXPECT_EQ(r.U8(b + 0), 0);
  EXPECT_EQ(r.U8(b + 1), 15);
  EXPECT_EQ(r.U16(b + 2), 0);
  EXPECT_EQ(r.TextAt(b + 4), "Welk");
  EXPECT_EQ(r.TextAt(b + 8), "Cfg");
  EXPECT_EQ(r.I32(b + 12), 100123);
  EXPECT_EQ(r.I32(b + 16), 10000456);
  EXPECT_EQ(r.I32(b + 20), 77);
  EXPECT_EQ(r.TextAt(b + 40), "Proj");
  EXPECT_EQ(r.U32(b + 44), 2u);
  EXPECT_EQ(r.U32(b + 56), 5u);
  EXPECT_EQ(r.I32(b + 60), 1024);
  EXPECT_EQ(r.I32(b + 64), 768);
  // 0x64 is the combination of the three info flags set above.
  EXPECT_EQ(r.U32(b + 68), 0x64u);
  EXPECT_EQ(r.TextAt(b + 100), "Display");
  EXPECT_EQ(r.U64(b + 112), 0x0000000400000004ull);
  EXPECT_EQ(r.U32(b + 128), 3u);
  EXPECT_EQ(r.I32(b + 132), 2);
  EXPECT_EQ(r.I32(b + 140), 1);
  // The room order ends the chunk: its count at 128 and three 4-byte entries give 128 + 4 + 12 =
  // 144.
  EXPECT_EQ(r.Length("GEN8"), 144u);
}

// Older versions have fewer fields ahead of the room order, so its count moves forward. From
// version 14 on it stays at 128.
TEST(GameHeaderChunk, RoomOrderPositionFollowsTheFormatVersion) {
  struct Case {
    uint8_t version;
    uint32_t countAt;
  };
  const Case cases[] = {{7, 36}, {8, 100}, {9, 100}, {10, 104}, {11, 112},
                        {12, 120}, {13, 124}, {14, 128}, {15, 128}, {16, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    DataFileWriter w;
    w.Header().formatVersion = c.version;
    w.Header().roomOrder = std::vector<int32_t>{4};
    std::vector<uint8_t> file = BuildOrFail(w);
    TestReader r(file);
    const uint32_t b = r.Body("GEN8");
    EXPECT_EQ(r.U8(b + 1), c.version);
    EXPECT_EQ(r.U32(b + c.countAt), 1u);
    EXPECT_EQ(r.I32(b + c.countAt + 4), 4);
    // The count and one entry take 8 bytes and nothing follows them, so version 7 ends at 36 + 8 =
    // 44.
    EXPECT_EQ(r.Length("GEN8"), c.countAt + 8);
  }
}

// With no order given, the rooms are listed by index. The empty room keeps index 1 but is left
// out, which gives 0 and 2. The second instance and the tile have no id of their own and are given
// one: the instance gets 100501, following the 100500 set by hand.
TEST(GameHeaderChunk, DefaultRoomOrderAndCountersComeFromTheRooms) {
  DataFileWriter w;
  Room a;
  a.name = "a";
  a.instances.push_back(RoomInstance{.id = 100500});
  a.instances.push_back(RoomInstance{});
  a.tiles.push_back(RoomTile{});
  w.AddRoom(a);
  w.AddEmptyRoom();
  Room c;
  c.name = "c";
  w.AddRoom(c);
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t b = r.Body("GEN8");
  EXPECT_EQ(r.U32(b + 128), 2u);
  EXPECT_EQ(r.I32(b + 132), 0);
  EXPECT_EQ(r.I32(b + 136), 2);
  EXPECT_EQ(r.I32(b + 12), 100501);    // last instance id used
  EXPECT_EQ(r.I32(b + 16), 10000001);  // last tile id used
}

TEST(OptionsChunk, CurrentLayout) {
  DataFileWriter w;
  GameOptions& o = w.Options();
  o.flags = kOptionShowCursor | kOptionAltEnter | kOptionUnsetVariableFails;
  o.scale = 90;
  o.windowColour = 0x123456;
  o.colourDepthCode = 1;
  o.resolutionCode = 2;
  o.frequencyCode = 3;
  o.value36 = 36;
  o.value40 = 40;
  o.text52 = "fifty-two";
  o.value56 = 1;
  o.constants = {{"VersionMajor", "2"}, {"Greeting", "hi"}};
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t b = r.Body("OPTN");
  // The chunk opens with a negative number, and the layout version comes after it.
  EXPECT_LT(r.I32(b + 0), 0);
  EXPECT_EQ(r.U32(b + 4), 2u);
  // 0x400210 is the combination of the three option flags set above.
  EXPECT_EQ(r.U32(b + 8), 0x400210u);
  EXPECT_EQ(r.I32(b + 16), 90);
  EXPECT_EQ(r.U32(b + 20), 0x123456u);
  EXPECT_EQ(r.I32(b + 24), 1);
  EXPECT_EQ(r.I32(b + 28), 2);
  EXPECT_EQ(r.I32(b + 32), 3);
  EXPECT_EQ(r.I32(b + 36), 36);
  EXPECT_EQ(r.I32(b + 40), 40);
  EXPECT_EQ(r.TextAt(b + 52), "fifty-two");
  EXPECT_EQ(r.U32(b + 56), 1u);
  ASSERT_EQ(r.U32(b + 60), 2u);
  EXPECT_EQ(r.TextAt(b + 64), "VersionMajor");
  EXPECT_EQ(r.TextAt(b + 68), "2");
  EXPECT_EQ(r.TextAt(b + 72), "Greeting");
  EXPECT_EQ(r.TextAt(b + 76), "hi");
  // Each constant is a pair of text references, 8 bytes in all, so two of them end at 64 + 16 =
  // 80.
  EXPECT_EQ(r.Length("OPTN"), 80u);
}

// A text that was never set is stored as 0 instead of a reference to an empty string. The layout
// version is taken from the options, here 3 in place of the default 2.
TEST(OptionsChunk, AbsentTextIsOffsetZero) {
  DataFileWriter w;
  w.Options().layoutVersion = 3;
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t b = r.Body("OPTN");
  EXPECT_EQ(r.U32(b + 4), 3u);
  EXPECT_EQ(r.U32(b + 52), 0u);
  EXPECT_EQ(r.U32(b + 60), 0u);
}

}  // namespace KW_LOCAL
}  // namespace
