// TPAG and TXTR, and the resources that draw from page entries: SPRT, BGND,
// FONT; with SHDR and PATH.
#include <gtest/gtest.h>
#include <png.h>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/PngEncode.h"
#include "tools/datafile/tests/TestReader.h"

namespace {
namespace KW_LOCAL {

using namespace kwdata;
using kwdata_test::BuildOrFail;
using kwdata_test::TestReader;

// Builds a writer that is meant to fail and hands back the message. If the build succeeds, the
// expectation here fails the calling test.
std::string BuildError(const DataFileWriter& w) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(w.Build(out, &error));
  return error;
}

// Decodes a PNG with libpng's simplified reader into RGBA bytes.
bool DecodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba) {
  // libpng requires a zeroed structure with its version set before reading begins.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  // The output format is chosen between the two read calls. The first call fills in the size and
  // the file's own format, and PNG_IMAGE_SIZE needs both the size and the final format: 2 x 2
  // pixels in RGBA give 16 bytes.
  image.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(image));
  // No background colour is given, row stride 0 means tightly packed rows, and there is no colour
  // map.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

TEST(TexturePages, EntriesAndPngPages) {
  DataFileWriter w;
  // The four alphas are 255, 128, 0 and 6. The third pixel is blue at alpha 0, so an encoder that
  // drops or premultiplies hidden colour would fail the comparison below.
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6};
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePngRGBA(2, 2, rgba, png));
  w.AddTexturePage(TexturePage{0, SolidPng(16, 16, 1, 2, 3, 4)});
  w.AddTexturePage(TexturePage{1, png});
  w.AddPageEntry(TexturePageEntry{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1});
  // Page -1 marks an entry that belongs to no page, and the build must accept it.
  w.AddPageEntry(TexturePageEntry{.sourceWidth = 16, .sourceHeight = 16, .page = -1});
  DataFileLayout layout;
  std::vector<uint8_t> file = BuildOrFail(w, &layout);
  TestReader r(file);

  std::vector<uint32_t> entries = r.List(r.Body("TPAG"));
  ASSERT_EQ(entries.size(), 2u);
  // The first entry's fields are 1 to 10 in order, so field i holds i + 1. The eleventh is the
  // page, which is 1 and breaks the pattern.
  for (int16_t i = 0; i < 11; ++i) EXPECT_EQ(r.I16(entries[0] + 2 * i), i + 1 == 11 ? 1 : i + 1) << i;
  EXPECT_EQ(r.I16(entries[1] + 4), 16);
  EXPECT_EQ(r.I16(entries[1] + 20), -1);
  EXPECT_EQ(layout.Entry("TPAG", 1), entries[1]);

  std::vector<uint32_t> pages = r.List(r.Body("TXTR"));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(r.U32(pages[0]), 0u);
  EXPECT_EQ(r.U32(pages[1]), 1u);
  for (size_t i = 0; i < 2; ++i) {
    // The page record stores where its PNG starts. That offset is absolute in the file, so the
    // 128-byte boundary is counted from the start of the file and not from the chunk.
    const uint32_t at = r.U32(pages[i] + 4);
    EXPECT_EQ(at % 128, 0u) << "page " << i << " not on a 128-byte boundary";
    EXPECT_EQ(layout.pngOffsets[i], at);
    EXPECT_TRUE(r.Inside("TXTR", at, 8));
    EXPECT_EQ(r.U8(at), 0x89);
    EXPECT_EQ(r.U8(at + 1), 'P');
  }
  int width = 0, height = 0;
  std::vector<uint8_t> decoded;
  const uint32_t second = r.U32(pages[1] + 4);
  // The size passed runs to the end of the file and so covers more than the image. That works
  // because a PNG marks its own end and the decoder stops there.
  ASSERT_TRUE(DecodePng(file.data() + second, file.size() - second, width, height, decoded));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(decoded, rgba);
  const uint32_t first = r.U32(pages[0] + 4);
  // The first image may be followed by padding, so the start of the second one serves as its upper
  // bound.
  ASSERT_TRUE(DecodePng(file.data() + first, second - first, width, height, decoded));
  EXPECT_EQ(width, 16);
  EXPECT_EQ(decoded[0], 1);
  EXPECT_EQ(decoded[3], 4);
}

TEST(TexturePages, PngEncoderRejectsBadSizes) {
  std::vector<uint8_t> png;
  std::string error;
  EXPECT_FALSE(EncodePngRGBA(0, 1, {}, png, &error));
  // Four RGBA pixels need 2 * 2 * 4 = 16 bytes, so 15 is one too few. A refused call leaves the
  // output empty, and SolidPng reports a bad size by returning no bytes.
  EXPECT_FALSE(EncodePngRGBA(2, 2, std::vector<uint8_t>(15), png, &error));
  EXPECT_TRUE(png.empty());
  EXPECT_TRUE(SolidPng(-1, 1, 0, 0, 0, 0).empty());
}

TEST(SpriteChunk, RecordFramesAndPackedMasks) {
  DataFileWriter w;
  int32_t e0 = w.AddPageEntry(TexturePageEntry{});
  int32_t e1 = w.AddPageEntry(TexturePageEntry{});
  Sprite s;
  s.name = "sprWall";
  s.width = 10;
  s.height = 2;
  s.bboxLeft = 1;
  s.bboxRight = 8;
  s.bboxBottom = 1;
  s.bboxTop = 0;
  s.transparent = false;
  s.smooth = true;
  s.preload = false;
  s.bboxMode = 2;
  s.precise = false;
  s.originX = 5;
  s.originY = -1;
  // The frames name page entries in reverse order with a gap between them, so the file must follow
  // this list and not the order of the entries.
  s.frames = {e1, -1, e0};
  // The mask comes in with one byte per pixel, 10 * 2 = 20, row after row: pixel (x, y) is at y *
  // 10 + x.
  std::vector<uint8_t> mask(20, 0);
  mask[0] = 1;   // (0,0): top bit of the first byte
  mask[9] = 1;   // (9,0): second byte, bit 6
  mask[17] = 1;  // (7,1): first byte of row 1, lowest bit
  s.masks = {mask};
  w.AddEmptySprite();
  w.AddSprite(s);
  DataFileLayout layout;
  std::vector<uint8_t> file = BuildOrFail(w, &layout);
  TestReader r(file);
  std::vector<uint32_t> list = r.List(r.Body("SPRT"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], 0u);
  const uint32_t e = list[1];
  EXPECT_EQ(e % 4, 0u);
  EXPECT_EQ(r.TextAt(e), "sprWall");
  // Fourteen words follow the name, in the order the fields were set above. The last one, at byte
  // 56, is the frame count 3.
  const int32_t fields[] = {10, 2, 1, 8, 1, 0, 0, 1, 0, 2, 0, 5, -1, 3};
  for (uint32_t i = 0; i < 14; ++i) EXPECT_EQ(r.I32(e + 4 + 4 * i), fields[i]) << "field at " << 4 + 4 * i;
  // Frames are written as the offsets of their TPAG entries and not as indices. Frame -1 becomes
  // 0.
  EXPECT_EQ(r.U32(e + 60), layout.Entry("TPAG", 1));
  EXPECT_EQ(r.U32(e + 64), 0u);
  EXPECT_EQ(r.U32(e + 68), layout.Entry("TPAG", 0));
  EXPECT_EQ(r.U32(e + 72), 1u);  // mask count
  // A row of 10 pixels takes (10 + 7) / 8 = 2 bytes, and a new row starts on a new byte. Pixel 9
  // is bit 9 % 8 = 1 from the top of the second byte, 0x40. Pixel (7,1) is the lowest bit of the
  // third byte, 0x01.
  const uint8_t packed[] = {0x80, 0x40, 0x01, 0x00};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(r.U8(e + 76 + i), packed[i]) << i;
}

TEST(SpriteChunk, SpecialSpriteAndErrors) {
  DataFileWriter w;
  Sprite s;
  s.name = "vec";
  s.specialKind = 1;
  s.specialData = {0xDE, 0xAD};
  w.AddSprite(s);
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t e = r.List(r.Body("SPRT"))[0];
  // In a special sprite the word at 56, where a plain sprite has its frame count, is -1. A reader
  // must test for it before it takes the word as a count. The kind follows at 64 and the raw data
  // at 72.
  EXPECT_EQ(r.I32(e + 56), -1);
  EXPECT_EQ(r.U32(e + 64), 1u);
  EXPECT_EQ(r.U8(e + 72), 0xDE);

  struct Case {
    const char* name;
    Sprite sprite;
    const char* message;
  };
  // A 3 x 3 mask needs 9 bytes and gets 8, frame 4 points into a writer without page entries, and
  // a width of -1 gives a mask no valid size. The third string is the part of the message that
  // tells the cases apart.
  const Case cases[] = {
      {"mask size", Sprite{.name = "m", .width = 3, .height = 3, .masks = {std::vector<uint8_t>(8)}}, "mask"},
      {"missing page entry", Sprite{.name = "p", .frames = {4}}, "entry 4"},
      {"negative size", Sprite{.name = "n", .width = -1, .masks = {{}}}, "negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFileWriter bad;
    bad.AddSprite(c.sprite);
    EXPECT_NE(BuildError(bad).find(c.message), std::string::npos);
  }
}

TEST(BackgroundChunk, Records) {
  DataFileWriter w;
  int32_t entry = w.AddPageEntry(TexturePageEntry{.fullWidth = 64, .fullHeight = 64});
  // The three flags are written as whole words after the name, and the page entry index turns into
  // an offset.
  w.AddBackground(Background{"bgSky", true, true, false, entry});
  w.AddEmptyBackground();
  w.AddBackground(Background{"bgNone", false, false, true, -1});
  DataFileLayout layout;
  std::vector<uint8_t> file = BuildOrFail(w, &layout);
  TestReader r(file);
  std::vector<uint32_t> list = r.List(r.Body("BGND"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(r.TextAt(list[0]), "bgSky");
  EXPECT_EQ(r.U32(list[0] + 4), 1u);
  EXPECT_EQ(r.U32(list[0] + 8), 1u);
  EXPECT_EQ(r.U32(list[0] + 12), 0u);
  EXPECT_EQ(r.U32(list[0] + 16), layout.Entry("TPAG", 0));
  // Following the offset to the page entry reaches its fullWidth at byte 16, which proves that the
  // reference lands at the start of the entry.
  EXPECT_EQ(r.I16(r.U32(list[0] + 16) + 16), 64);
  EXPECT_EQ(list[1], 0u);
  EXPECT_EQ(r.U32(list[2] + 16), 0u);

  // Entry 0 exists in the writer, but without the TPAG chunk it has no offset in the file, so the
  // background cannot refer to it.
  DataFileWriter noPages;
  noPages.AddPageEntry(TexturePageEntry{});
  noPages.AddBackground(Background{"b", false, false, true, 0});
  noPages.OmitChunk("TPAG");
  EXPECT_NE(BuildError(noPages).find("TPAG"), std::string::npos);
}

TEST(FontChunk, RecordSortedGlyphsAndCharacterTable) {
  DataFileWriter w;
  int32_t entry = w.AddPageEntry(TexturePageEntry{.sourceWidth = 128, .sourceHeight = 64});
  Font f;
  f.name = "fntMain";
  f.faceName = "Arial";
  f.size = 14;
  f.bold = true;
  f.first = 32;
  f.charset = 1;
  f.antialias = 2;
  f.last = 126;
  f.pageEntry = entry;
  f.scaleX = 2;
  // The glyphs are given as 'b' then 'a' and must come out sorted by character, as the checks on
  // g0 and g1 show.
  f.glyphs = {FontGlyph{'b', 10, 0, 6, 12, 7, 1, 0}, FontGlyph{'a', 0, 0, 5, 11, 6, 0, 0}};
  w.AddFont(f);
  w.AddEmptyFont();
  std::vector<uint16_t> table(256);
  // The table maps a byte to itself except for 200, so a shifted or default table would be
  // noticed.
  for (size_t i = 0; i < 256; ++i) table[i] = static_cast<uint16_t>(i == 200 ? 0x25AF : i);
  w.SetFontCharacterTable(table);
  DataFileLayout layout;
  std::vector<uint8_t> file = BuildOrFail(w, &layout);
  TestReader r(file);
  std::vector<uint32_t> list = r.List(r.Body("FONT"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], 0u);
  const uint32_t e = list[0];
  EXPECT_EQ(r.TextAt(e), "fntMain");
  EXPECT_EQ(r.TextAt(e + 4), "Arial");
  EXPECT_EQ(r.I32(e + 8), 14);
  EXPECT_EQ(r.U32(e + 12), 1u);
  EXPECT_EQ(r.U32(e + 16), 0u);
  // One word packs three settings: the first character in the low 16 bits, the charset in the next
  // 8 and antialias plus one in the top 8. The added one keeps a set value of 0 apart from "not
  // set", so antialias 2 is stored as 3 and the word is 0x03010020.
  EXPECT_EQ(r.U32(e + 20), 32u | (1u << 16) | (3u << 24));
  EXPECT_EQ(r.U32(e + 24), 126u);
  EXPECT_EQ(r.U32(e + 28), layout.Entry("TPAG", 0));
  EXPECT_EQ(r.F32(e + 32), 2.0f);
  EXPECT_EQ(r.F32(e + 36), 1.0f);
  ASSERT_EQ(r.U32(e + 40), 2u);
  const uint32_t g0 = r.U32(e + 44), g1 = r.U32(e + 48);
  EXPECT_EQ(r.U16(g0), 'a');
  EXPECT_EQ(r.I16(g0 + 6), 5);
  EXPECT_EQ(r.U16(g1), 'b');
  // A glyph record is 16 bytes: the character, then seven signed 16-bit fields in the order of the
  // initialiser.
  const int16_t g1fields[] = {10, 0, 6, 12, 7, 1, 0};
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(r.I16(g1 + 2 + 2 * i), g1fields[i]) << i;
  // The table is the chunk's last 512 bytes.
  const uint32_t tableAt = r.Body("FONT") + r.Length("FONT") - 512;
  EXPECT_EQ(r.U16(tableAt + 2 * 65), 65);
  EXPECT_EQ(r.U16(tableAt + 2 * 200), 0x25AF);
  // The table must not overlap the last glyph, which ends 16 bytes after g1.
  EXPECT_GE(tableAt, g1 + 16);
}

TEST(FontChunk, DefaultCharacterTableAndKeptSettings) {
  DataFileWriter w;
  w.AddFont(Font{.name = "f", .faceName = "F"});
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t tableAt = r.Body("FONT") + r.Length("FONT") - 512;
  // Without a table of its own the writer maps 0 to 127 to themselves and the upper half to a
  // question mark. The checks sit on both sides of that boundary and at the last entry.
  EXPECT_EQ(r.U16(tableAt + 2 * 127), 127);
  EXPECT_EQ(r.U16(tableAt + 2 * 128), '?');
  EXPECT_EQ(r.U16(tableAt + 2 * 255), '?');
  const uint32_t e = r.List(r.Body("FONT"))[0];
  EXPECT_EQ(r.U32(e + 20), 32u);  // charset and antialias bytes 0: keep the runner's values
  // A font without a page entry writes reference 0.
  EXPECT_EQ(r.U32(e + 28), 0u);
}

TEST(ShaderChunk, EntryWords) {
  DataFileWriter w;
  Shader s;
  s.name = "shader1";
  s.glslEsVertex = "es-v";
  s.glslEsFragment = "es-f";
  s.hlsl9Vertex = "hlsl-v";
  s.hlsl9Fragment = "hlsl-f";
  s.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
  // Blob 1 gets data and no size, so its size must come from the 5 bytes. Blob 2 gets a size and
  // no data, so it keeps the 7 with an offset of 0.
  s.blobs[1].data = {1, 2, 3, 4, 5};
  s.blobs[2].size = 7;
  w.AddShader(s);
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t e = r.List(r.Body("SHDR"))[0];
  EXPECT_EQ(r.TextAt(e), "shader1");
  // The top bit of the type word says that the extension block is present.
  EXPECT_EQ(r.U32(e + 4), 0x80000001u);
  EXPECT_EQ(r.TextAt(e + 8), "es-v");
  EXPECT_EQ(r.TextAt(e + 12), "es-f");
  EXPECT_EQ(r.U32(e + 16), 0u);
  EXPECT_EQ(r.U32(e + 20), 0u);
  EXPECT_EQ(r.TextAt(e + 24), "hlsl-v");
  EXPECT_EQ(r.TextAt(e + 28), "hlsl-f");
  EXPECT_EQ(r.U32(e + 32), 0u);
  EXPECT_EQ(r.U32(e + 36), 0u);
  ASSERT_EQ(r.U32(e + 40), 3u);
  EXPECT_EQ(r.TextAt(e + 44), "in_Position");
  EXPECT_EQ(r.TextAt(e + 52), "in_TextureCoord");
  // The attribute names start at e + 44 and take 4 bytes each, so three of them put the extension
  // block at 44 + 3 * 4 = 56. Its place moves with the attribute count.
  const uint32_t ext = e + 56;  // word 11 + n
  EXPECT_EQ(r.U32(ext), 2u);
  EXPECT_EQ(r.U32(ext + 4), 0u);  // blob 0: none
  // Blob k has its offset at ext + 4 + 8 * k and its size 4 bytes later, so blob 1 is at 12 and
  // 16, and blob 2 at 20 and 24.
  const uint32_t blob1 = r.U32(ext + 12);
  EXPECT_TRUE(r.Inside("SHDR", blob1, 5));
  EXPECT_EQ(r.U32(ext + 16), 5u);
  EXPECT_EQ(r.U8(blob1 + 4), 5);
  EXPECT_EQ(r.U32(ext + 20), 0u);
  EXPECT_EQ(r.U32(ext + 24), 7u);
  for (uint32_t word = 9; word <= 12; ++word) EXPECT_EQ(r.U32(ext + 4 * word), 0u) << word;

  DataFileWriter plain;
  Shader p;
  p.name = "p";
  // The given type already has the top bit set, but the extension is switched off. The writer must
  // clear the bit and store 3, or a reader would look for a block that is not there.
  p.type = 0x80000003;
  p.extension = false;
  plain.AddShader(p);
  std::vector<uint8_t> file2 = BuildOrFail(plain);
  TestReader r2(file2);
  const uint32_t e2 = r2.List(r2.Body("SHDR"))[0];
  EXPECT_EQ(r2.U32(e2 + 4), 3u);
  EXPECT_EQ(r2.U32(e2 + 40), 0u);
}

TEST(PathChunk, EntryAndPoints) {
  DataFileWriter w;
  w.AddEmptyPath();
  w.AddPath(Path{"pthLoop", 1, true, 8, {{0, 0, 100}, {10.5f, -2, 50}}});
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  std::vector<uint32_t> list = r.List(r.Body("PATH"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], 0u);
  const uint32_t e = list[1];
  EXPECT_EQ(r.TextAt(e), "pthLoop");
  EXPECT_EQ(r.I32(e + 4), 1);
  EXPECT_EQ(r.I32(e + 8), 1);
  EXPECT_EQ(r.I32(e + 12), 8);
  ASSERT_EQ(r.I32(e + 16), 2);
  // Points are inline records of three floats after the count. The second starts 12 bytes after
  // the first, and its values differ from the first point's, so a wrong stride shows up.
  EXPECT_EQ(r.F32(e + 20 + 12), 10.5f);
  EXPECT_EQ(r.F32(e + 20 + 16), -2.0f);
  EXPECT_EQ(r.F32(e + 20 + 20), 50.0f);
}

}  // namespace KW_LOCAL
}  // namespace
