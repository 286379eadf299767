// The container: FORM length, chunk order and lengths, chunk control and the
// low-level helpers for damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/tests/support/TempFolder.h"
#include "tools/datafile/DataFileBytes.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/tests/TestReader.h"

namespace {
namespace KW_LOCAL {

using namespace kwdata;
using kwdata_test::BuildOrFail;
using kwdata_test::TestReader;

// A writer with a little of everything, so every chunk has a body.
DataFileWriter SmallGame() {
  DataFileWriter w;
  w.Header().gameName = "Small";
  w.AddScriptWithCode("scr_hello");
  // The returned index ties the parts together: the event and the room instance below both refer
  // to the object through it.
  int32_t obj = w.AddObject(GameObject{.name = "oThing"});
  w.AddEventWithCode(obj, kEventCreate, 0);
  Room room;
  room.name = "rmStart";
  room.instances.push_back(RoomInstance{.x = 5, .y = 6, .object = obj});
  w.AddRoom(room);
  return w;
}

// The 8 bytes not counted are the FORM tag and the length field itself.
TEST(DataFileFraming, FormLengthIsFileSizeMinusEight) {
  std::vector<uint8_t> file = BuildOrFail(SmallGame());
  ASSERT_GE(file.size(), 8u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "FORM");
  TestReader r(file);
  EXPECT_EQ(r.U32(4), file.size() - 8);
}

// Walks the chunks and checks that each starts exactly where the one before it ended, beginning
// after the 8-byte FORM header. Ending at the file size proves there are no gaps and no stray
// bytes at the end.
TEST(DataFileFraming, ChunksFollowTheLoaderOrderAndFillTheFile) {
  std::vector<uint8_t> file = BuildOrFail(SmallGame());
  TestReader r(file);
  EXPECT_EQ(r.Tags(), StandardChunkOrder());
  uint32_t expected = 8;
  for (const auto& c : r.Chunks()) {
    EXPECT_EQ(c.offset, expected) << c.tag;
    EXPECT_EQ(c.length % 4, 0u) << c.tag << " body is not padded to 4 bytes";
    expected = c.body + c.length;
  }
  EXPECT_EQ(expected, file.size());
}

TEST(DataFileFraming, PlaceholderChunksAreEmpty) {
  std::vector<uint8_t> file = BuildOrFail(SmallGame());
  TestReader r(file);
  for (const char* tag : {"EXTN", "SOND", "AGRP", "DAFL", "AUDO"}) EXPECT_EQ(r.Length(tag), 0u) << tag;
}

// The layout is compared with an independent reading of the finished bytes, so a position recorded
// too early or shifted later would show up here.
TEST(DataFileFraming, LayoutReportsWhereChunksLanded) {
  DataFileLayout layout;
  std::vector<uint8_t> file = BuildOrFail(SmallGame(), &layout);
  TestReader r(file);
  ASSERT_EQ(layout.chunks.size(), r.Chunks().size());
  for (size_t i = 0; i < layout.chunks.size(); ++i) {
    EXPECT_EQ(layout.chunks[i].tag, r.Chunks()[i].tag);
    EXPECT_EQ(layout.chunks[i].offset, r.Chunks()[i].offset);
    EXPECT_EQ(layout.chunks[i].length, r.Chunks()[i].length);
  }
  ASSERT_NE(layout.Chunk("ROOM"), nullptr);
  EXPECT_EQ(layout.Chunk("ROOM")->bodyOffset, r.Body("ROOM"));
  // An unknown tag gives a null pointer, so callers have to check before using the result.
  EXPECT_EQ(layout.Chunk("NOPE"), nullptr);
}

TEST(DataFileFraming, EmptyWriterStillWritesEveryChunk) {
  DataFileWriter w;
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  EXPECT_EQ(r.Tags(), StandardChunkOrder());
  // Resource lists hold a count of 0.
  for (const char* tag : {"SPRT", "BGND", "PATH", "SCPT", "SHDR", "TMLN", "OBJT", "ROOM", "TPAG", "CODE", "TXTR"})
    EXPECT_EQ(r.U32(r.Body(tag)), 0u) << tag;
}

TEST(DataFileFraming, ChunkControl) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the setup lambdas capture nothing.
    void (*setup)(DataFileWriter&);
    std::vector<std::string> tags;
  };
  const std::vector<Case> cases = {
      {"omit", [](DataFileWriter& w) {
         // Omitting a chunk takes it out even though the order names it.
         w.SetChunkOrder({"GEN8", "OPTN", "CODE", "STRG"});
         w.OmitChunk("OPTN");
       },
       {"GEN8", "CODE", "STRG"}},
      {"custom after", [](DataFileWriter& w) {
         w.SetChunkOrder({"GEN8", "STRG"});
         // The last argument names the chunk that the new one is placed after.
         w.AddCustomChunk("ZZZZ", {1, 2, 3}, "GEN8");
       },
       {"GEN8", "ZZZZ", "STRG"}},
      {"custom at end", [](DataFileWriter& w) {
         // HELP has neither an anchor nor a place in the order, so it goes to the end. Its empty
         // body is accepted.
         w.SetChunkOrder({"GEN8", "STRG"});
         w.AddCustomChunk("HELP", {});
       },
       {"GEN8", "STRG", "HELP"}},
      {"custom placed by order", [](DataFileWriter& w) {
         // STAT is named in the order itself, which decides its place, here even ahead of GEN8.
         w.SetChunkOrder({"STAT", "GEN8", "STRG"});
         w.AddCustomChunk("STAT", {9, 9, 9, 9});
       },
       {"STAT", "GEN8", "STRG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFileWriter w;
    c.setup(w);
    std::vector<uint8_t> file = BuildOrFail(w);
    TestReader r(file);
    EXPECT_EQ(r.Tags(), c.tags);
    EXPECT_EQ(r.U32(4), file.size() - 8);
  }
}

// Bodies supplied by the caller keep their exact length, unlike the chunks the writer builds,
// which are padded to 4 bytes. SetChunkBody replaces what would have been an empty SOND.
TEST(DataFileFraming, CustomAndOverriddenBodiesAreWrittenAsGiven) {
  DataFileWriter w;
  w.AddCustomChunk("ODD1", {7, 8, 9}, "GEN8");
  w.SetChunkBody("SOND", {0, 0, 0, 0});
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  ASSERT_EQ(r.Length("ODD1"), 3u);  // not padded
  EXPECT_EQ(r.U8(r.Body("ODD1") + 2), 9);
  EXPECT_EQ(r.Length("SOND"), 4u);
  EXPECT_EQ(r.Tags()[1], "ODD1");
}

TEST(DataFileFraming, BadTagOrMissingBodyIsReported) {
  {
    DataFileWriter w;
    w.SetChunkOrder({"GEN8", "TOOLONG"});
    // The output starts with a byte in it, so finding it empty afterwards shows that a failed
    // build clears it.
    std::vector<uint8_t> out{1};
    std::string error;
    EXPECT_FALSE(w.Build(out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_NE(error.find("TOOLONG"), std::string::npos);
  }
  {
    DataFileWriter w;
    // QQQQ has a valid length of four letters, but nothing supplies a body for it. The error must
    // name the tag.
    w.SetChunkOrder({"GEN8", "QQQQ", "STRG"});
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(w.Build(out, &error));
    EXPECT_NE(error.find("QQQQ"), std::string::npos);
  }
}

TEST(DataFileBytes, PatchAndReadAreBoundsChecked) {
  Bytes file(12, 0);
  // Offset 8 is the last one where 4 bytes fit into 12. Values are stored low byte first, so 0xD4
  // comes at 8 and 0xA1 at 11.
  EXPECT_TRUE(PatchU32(file, 8, 0xA1B2C3D4));
  EXPECT_EQ(file[8], 0xD4);
  EXPECT_EQ(file[11], 0xA1);
  EXPECT_EQ(ReadU32(file, 8), 0xA1B2C3D4u);
  EXPECT_FALSE(PatchU32(file, 9, 1));
  // SIZE_MAX - 1 + 4 wraps to 2, so a check that adds before comparing would let this offset
  // through.
  EXPECT_FALSE(PatchU32(file, SIZE_MAX - 1, 1));
  EXPECT_FALSE(ReadU32(file, 10).has_value());
  EXPECT_TRUE(PatchU16(file, 10, 0x1234));
  EXPECT_EQ(ReadU16(file, 10), 0x1234);
  EXPECT_FALSE(PatchU16(file, 11, 1));
  // 1.0f has the bit pattern 0x3F800000, which the read below checks as an integer.
  EXPECT_TRUE(PatchF32(file, 0, 1.0f));
  EXPECT_EQ(ReadU32(file, 0), 0x3F800000u);
  EXPECT_FALSE(PatchU8(file, 12, 1));
  EXPECT_EQ(file.size(), 12u);
}

// Each part damages its own copy of one good file, so the effects do not add up, except in the
// truncation steps, which build on each other.
TEST(DataFileBytes, DamagingAFile) {
  std::vector<uint8_t> file = BuildOrFail(SmallGame());
  const size_t size = file.size();

  Bytes wrongLength = file;
  // The length is set one too low, and FixFormLength must bring back the very same bytes.
  EXPECT_TRUE(SetFormLength(wrongLength, static_cast<uint32_t>(size - 9)));
  EXPECT_EQ(FormLength(wrongLength), size - 9);
  EXPECT_TRUE(FixFormLength(wrongLength));
  EXPECT_EQ(wrongLength, file);

  Bytes cut = file;
  Truncate(cut, size - 5);
  EXPECT_EQ(cut.size(), size - 5);
  EXPECT_EQ(FormLength(cut), size - 8);  // left as it was
  // With the last argument true the FORM length is updated as well: (size - 6) - 8 = size - 14.
  Truncate(cut, size - 6, true);
  EXPECT_EQ(FormLength(cut), size - 14);
  // The last chunk no longer fits and is not listed.
  EXPECT_EQ(ListChunks(cut).size(), StandardChunkOrder().size() - 1);
  Truncate(cut, size + 100);  // never grows
  EXPECT_EQ(cut.size(), size - 6);

  Bytes extra = file;
  // The new chunk starts at the old end of the file, so its body begins 8 bytes later, after tag
  // and length. The FORM length is adjusted along with it, and the 5 bytes get no padding.
  EXPECT_TRUE(AppendChunk(extra, "ABCD", {1, 2, 3, 4, 5}));
  EXPECT_EQ(FormLength(extra), extra.size() - 8);
  auto found = FindChunk(extra, "ABCD");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->length, 5u);
  EXPECT_EQ(found->bodyOffset, size + 8);
  EXPECT_FALSE(AppendChunk(extra, "TOOLONG", {}));

  Bytes longChunk = file;
  auto room = FindChunk(longChunk, "ROOM");
  ASSERT_TRUE(room.has_value());
  // The offset passed is that of the chunk's header, not of its body. Chunks ahead of ROOM can
  // still be found, while those behind it are out of reach.
  EXPECT_TRUE(SetChunkLength(longChunk, room->offset, 0x7FFFFFFF));
  // The walk stops at the chunk that claims more than the file holds.
  EXPECT_FALSE(FindChunk(longChunk, "ROOM").has_value());
  EXPECT_FALSE(FindChunk(longChunk, "TPAG").has_value());
  EXPECT_TRUE(FindChunk(longChunk, "OBJT").has_value());

  // Three bytes cannot hold the 8-byte FORM header, so there is no length to fix and nothing to
  // list.
  Bytes tiny = {'F', 'O', 'R'};
  EXPECT_FALSE(FixFormLength(tiny));
  EXPECT_TRUE(ListChunks(tiny).empty());
}

TEST(DataFileBytes, WriteFileGoesThroughATemporaryName) {
  const kwtest::TempFolder dir("kw_datafile_");
  const std::string path = dir.Path("game.win");
  DataFileWriter w = SmallGame();
  std::string error;
  ASSERT_TRUE(w.WriteFile(path, &error)) << error;
  // The temporary file must be gone after a successful write, leaving just the final name.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Building the same writer again must give identical bytes, so this also relies on a build not
  // changing the writer.
  EXPECT_EQ(read, BuildOrFail(w));

  // The folder does not exist and is not created, so the write fails with a reason.
  EXPECT_FALSE(WriteBytesToFile(dir.Path("missing/x.win"), read, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace KW_LOCAL
}  // namespace
