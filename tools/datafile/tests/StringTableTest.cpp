// STRG: one record per text (u32 byte length, bytes, 0), the list pointing at
// the length words, every other reference at the first character.
#include <gtest/gtest.h>

#include <set>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/tests/TestReader.h"

namespace {
namespace KW_LOCAL {

using namespace kwdata;
using kwdata_test::BuildOrFail;
using kwdata_test::TestReader;

// Every text in the STRG list, in list order.
std::vector<std::string> TableTexts(const TestReader& r) {
  std::vector<std::string> texts;
  for (uint32_t entry : r.List(r.Body("STRG"))) {
    // These are expectations and not assertions, so a misplaced record is reported and the walk
    // goes on to show the remaining ones.
    EXPECT_TRUE(r.Inside("STRG", entry, 4)) << entry;
    EXPECT_EQ(entry % 4, 0u) << "record at " << entry << " not 4-byte aligned";
    // List entries point at the length word, while Text wants the first character, which lies 4
    // bytes further on.
    texts.push_back(r.Text(entry + 4));
  }
  return texts;
}

TEST(StringTable, ListEntriesPointAtTheLengthWord) {
  DataFileWriter w;
  w.AddString("abc");
  w.AddString("");
  w.AddString("h\xC3\xA9llo");  // UTF-8: 6 bytes
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  std::vector<uint32_t> list = r.List(r.Body("STRG"));
  std::vector<std::string> texts = TableTexts(r);
  // The build adds texts of its own, such as the names in the header, so the count is a lower
  // bound. The added texts come first, in the order they were given, and the empty one keeps its
  // record.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "abc");
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[2], "h\xC3\xA9llo");
  EXPECT_EQ(r.U32(list[2]), 6u);  // byte length, not characters
  // The terminator follows 4 length bytes and 6 text bytes, and the length does not count it.
  EXPECT_EQ(r.U8(list[2] + 4 + 6), 0);
}

TEST(StringTable, EqualTextsShareOneRecord) {
  DataFileWriter w;
  w.Header().gameName = "same";
  w.Header().projectName = "same";
  w.Header().displayName = "same";
  w.AddString("same");
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  std::vector<std::string> texts = TableTexts(r);
  // A set drops duplicates, so equal sizes mean that no text is in the table twice.
  std::set<std::string> unique(texts.begin(), texts.end());
  EXPECT_EQ(unique.size(), texts.size());
  const uint32_t gen8 = r.Body("GEN8");
  // The three header names hold the same offset, so they share one record and not just equal
  // contents.
  EXPECT_EQ(r.U32(gen8 + 4), r.U32(gen8 + 40));
  EXPECT_EQ(r.U32(gen8 + 4), r.U32(gen8 + 100));
}

TEST(StringTable, ResourceReferencesPointAtTheFirstCharacterInsideSTRG) {
  DataFileWriter w;
  w.Header().gameName = "The Game";
  w.AddScriptWithCode("scr_one");
  w.AddObject(GameObject{.name = "oOne"});
  DataFileLayout layout;
  std::vector<uint8_t> file = BuildOrFail(w, &layout);
  TestReader r(file);

  struct Ref {
    const char* what;
    uint32_t at;
    const char* text;
  };
  const uint32_t script = r.List(r.Body("SCPT"))[0];
  const uint32_t object = r.List(r.Body("OBJT"))[0];
  const uint32_t code = r.List(r.Body("CODE"))[0];
  const std::vector<Ref> refs = {
      {"game name", r.Body("GEN8") + 4, "The Game"},
      {"config name", r.Body("GEN8") + 8, "Default"},
      {"script name", script, "scr_one"},
      {"object name", object, "oOne"},
      {"code name", code, "ksc_Script_scr_one"},
  };
  // Five references from different chunks go through the same checks: the offset lies in the STRG
  // body, the text reads back, and the layout reports the same offset.
  for (const Ref& ref : refs) {
    SCOPED_TRACE(ref.what);
    uint32_t target = r.U32(ref.at);
    EXPECT_TRUE(r.Inside("STRG", target, 1));
    EXPECT_EQ(r.Text(target), ref.text);
    EXPECT_EQ(layout.Text(ref.text), target);
    // The same text is listed in the table: the entry is 4 bytes before it.
    std::vector<uint32_t> list = r.List(r.Body("STRG"));
    EXPECT_NE(std::find(list.begin(), list.end(), target - 4), list.end());
  }
}

TEST(StringTable, TextsReferencedAfterTheTableAreRejected) {
  DataFileWriter w;
  w.AddObject(GameObject{.name = "late"});
  // With STRG ahead of OBJT the table is finished before the object's name is needed. The build
  // has to fail and name the text that came too late.
  w.SetChunkOrder({"GEN8", "STRG", "OBJT"});
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(w.Build(out, &error));
  EXPECT_NE(error.find("late"), std::string::npos);
}

TEST(StringTable, OmittedTableIsReported) {
  DataFileWriter w;
  // Other chunks refer to texts in STRG, so a file cannot do without it and leaving it out is an
  // error.
  w.OmitChunk("STRG");
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(w.Build(out, &error));
  EXPECT_NE(error.find("STRG"), std::string::npos);
}

}  // namespace KW_LOCAL
}  // namespace
