// SCPT, CODE, VARI and FUNC: code records in both layouts, the variable and
// function records with their occurrence chains, and the local tables.
#include <gtest/gtest.h>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/tests/TestReader.h"

namespace {
namespace KW_LOCAL {

using namespace kwdata;
using kwdata_test::BuildOrFail;
using kwdata_test::TestReader;

// Bytecode of `words` 32-bit words, word i holding `fill + i`.
std::vector<uint8_t> Words(size_t words, uint32_t fill) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < words; ++i) {
    // Words are stored low byte first, as the reader's U32 expects. Words(3, 0xC0DE0000) gives 12
    // bytes whose last word is 0xC0DE0002.
    uint32_t v = fill + static_cast<uint32_t>(i);
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  return bytes;
}

// Builds a writer that is expected to fail and returns the reported message, so that callers can
// search it for the telling part.
std::string BuildError(const DataFileWriter& w) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(w.Build(out, &error));
  return error;
}

// AddScriptWithCode also creates the code entry, here number 0 with the prefixed name. An empty
// script keeps its place in the list as offset 0. The index 41 is written as given, although there
// is just one code entry.
TEST(ScriptChunk, EntriesHoldNameAndCodeIndex) {
  DataFileWriter w;
  w.AddScriptWithCode("first");
  w.AddEmptyScript();
  w.AddScript(Script{"third", 41});
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  std::vector<uint32_t> list = r.List(r.Body("SCPT"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(r.TextAt(list[0]), "first");
  EXPECT_EQ(r.I32(list[0] + 4), 0);
  EXPECT_EQ(list[1], 0u);
  EXPECT_EQ(r.TextAt(list[2]), "third");
  EXPECT_EQ(r.I32(list[2] + 4), 41);
  EXPECT_EQ(r.TextAt(r.List(r.Body("CODE"))[0]), "ksc_Script_first");
}

// In this format a record is 20 bytes of fields and the bytecode lies elsewhere in the chunk,
// reached through a relative offset. The three entries cover normal bytecode, none at all, and a
// length that is no multiple of 4.
TEST(CodeChunk, CurrentFormatRecords) {
  DataFileWriter w;
  CodeEntry a;
  a.name = "ksc_Script_a";
  a.bytecode = Words(3, 0xC0DE0000);
  a.localCount = 2;
  a.argumentCount = 5;
  a.entryOffset = 8;
  w.AddCode(a);
  w.AddCode("ksc_Script_empty");
  CodeEntry c;
  c.name = "odd";
  // The stored length must stay 5 and not be rounded up to whole words.
  c.bytecode = {1, 2, 3, 4, 5};
  w.AddCode(c);
  DataFileLayout layout;
  std::vector<uint8_t> file = BuildOrFail(w, &layout);
  TestReader r(file);
  std::vector<uint32_t> list = r.List(r.Body("CODE"));
  ASSERT_EQ(list.size(), 3u);
  struct Expect {
    const char* name;
    uint32_t length;
    uint16_t n1, n2;
    int32_t value;
  };
  const Expect expect[] = {{"ksc_Script_a", 12, 2, 5, 8}, {"ksc_Script_empty", 0, 0, 0, 0}, {"odd", 5, 0, 0, 0}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const uint32_t rec = list[i];
    EXPECT_EQ(layout.Entry("CODE", i), rec);
    EXPECT_EQ(r.TextAt(rec), expect[i].name);
    EXPECT_EQ(r.U32(rec + 4), expect[i].length);
    EXPECT_EQ(r.U16(rec + 8), expect[i].n1);
    EXPECT_EQ(r.U16(rec + 10), expect[i].n2);
    EXPECT_EQ(r.I32(rec + 16), expect[i].value);
    // The bytecode offset counts from the offset field itself.
    const uint32_t code = static_cast<uint32_t>(static_cast<int64_t>(rec + 12) + r.I32(rec + 12));
    EXPECT_TRUE(r.Inside("CODE", code, expect[i].length));
    if (i == 0) {
      // The layout gives the absolute position of the bytecode, which must agree with the one
      // worked out from the relative offset in the record.
      EXPECT_EQ(layout.bytecodeOffsets[0], code);
      EXPECT_EQ(r.U32(code), 0xC0DE0000u);
      EXPECT_EQ(r.U32(code + 8), 0xC0DE0002u);
    }
    if (i == 2) {
      EXPECT_EQ(r.U8(code + 4), 5);
    }
  }
  // An entry without bytecode is reported as 0 in the layout, even though its record still holds
  // an offset that points inside the chunk.
  EXPECT_EQ(layout.bytecodeOffsets[1], 0u);
}

// In version 14 the bytecode follows directly after the name and the length, with no relative
// offset and none of the local, argument or entry fields.
TEST(CodeChunk, OldFormatKeepsBytecodeInline) {
  DataFileWriter w;
  w.Header().formatVersion = 14;
  CodeEntry a;
  a.name = "x";
  a.bytecode = Words(2, 0x13000000);
  w.AddCode(a);
  CodeEntry b;
  b.name = "y";
  b.bytecode = {0xAA};
  w.AddCode(b);
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  std::vector<uint32_t> list = r.List(r.Body("CODE"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(r.TextAt(list[0]), "x");
  EXPECT_EQ(r.U32(list[0] + 4), 8u);
  EXPECT_EQ(r.U32(list[0] + 8), 0x13000000u);
  EXPECT_EQ(r.U32(list[0] + 12), 0x13000001u);
  // The first record takes 4 + 4 + 8 = 16 bytes, and the second starts right behind it.
  EXPECT_EQ(list[1], list[0] + 16);
  EXPECT_EQ(r.U32(list[1] + 4), 1u);
  EXPECT_EQ(r.U8(list[1] + 8), 0xAA);
}

// The chunk opens with three counts, 12 bytes in all, followed by 20-byte records. The first two
// counts are derived from the highest id in each scope, the third from the code entry with the
// most locals.
TEST(VariableChunk, CurrentFormatHeadAndRecords) {
  DataFileWriter w;
  CodeEntry code;
  code.name = "c";
  code.locals = {"i", "j", "k"};
  w.AddCode(code);
  w.AddVariable(VariableRef{"score", kScopeGlobal, 3, {}});
  w.AddVariable(VariableRef{"hp", kScopeInstance, 7, {}});
  // The built-in id is negative, so this variable does not raise the instance count, which still
  // comes from id 7.
  w.AddVariable(VariableRef{"x", kScopeInstance, kVariableIdBuiltin, {}});
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t b = r.Body("VARI");
  EXPECT_EQ(r.U32(b + 0), 4u);  // globals: id 3 + 1
  EXPECT_EQ(r.U32(b + 4), 8u);  // instances: id 7 + 1
  EXPECT_EQ(r.U32(b + 8), 3u);  // largest local list
  ASSERT_EQ(r.Length("VARI"), 12u + 3 * 20);
  struct Expect {
    const char* name;
    int32_t scope, id;
  };
  const Expect expect[] = {{"score", -5, 3}, {"hp", -1, 7}, {"x", -1, -6}};
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t rec = b + 12 + 20 * i;
    EXPECT_EQ(r.TextAt(rec), expect[i].name);
    EXPECT_EQ(r.I32(rec + 4), expect[i].scope);
    EXPECT_EQ(r.I32(rec + 8), expect[i].id);
    // Without occurrences, both the count and the position of the first one are 0.
    EXPECT_EQ(r.U32(rec + 12), 0u);
    EXPECT_EQ(r.U32(rec + 16), 0u);
  }
}

// Counts set by the caller replace the derived ones: id 99 alone would have given 100 globals, but
// 25 is written.
TEST(VariableChunk, GivenCountsWin) {
  DataFileWriter w;
  w.VariableTableCounts().globals = 25;
  w.VariableTableCounts().instances = 204;
  w.VariableTableCounts().locals = 0;
  w.AddVariable(VariableRef{"g", kScopeGlobal, 99, {}});
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t b = r.Body("VARI");
  EXPECT_EQ(r.U32(b), 25u);
  EXPECT_EQ(r.U32(b + 4), 204u);
  EXPECT_EQ(r.U32(b + 8), 0u);
}

// The occurrences of a variable form a linked list inside the bytecode. The record points to the
// first instruction, and the word after each instruction holds the distance to the next. Only the
// low bits of that word carry the distance, 28 of them in version 15 and 29 in version 14, so the
// chain must not disturb the bits above.
TEST(VariableChunk, OccurrenceChainKeepsTheTopBits) {
  for (uint8_t version : {uint8_t{15}, uint8_t{14}}) {
    SCOPED_TRACE(static_cast<int>(version));
    DataFileWriter w;
    w.Header().formatVersion = version;
    CodeEntry a;
    a.name = "a";
    a.bytecode = Words(8, 0xF0000000);  // every word has its top bits set
    w.AddCode(a);
    CodeEntry b;
    b.name = "b";
    b.bytecode = Words(4, 0xA0000000);
    w.AddCode(b);
    // An occurrence is a code entry index and a byte offset into its bytecode. The third one lies
    // in the other entry, so the chain has to cross from one bytecode block to the next.
    w.AddVariable(VariableRef{"v", kScopeInstance, 0, {{0, 0}, {0, 16}, {1, 4}}});
    DataFileLayout layout;
    std::vector<uint8_t> file = BuildOrFail(w, &layout);
    TestReader r(file);
    // Version 15 has a 12-byte head, and its records keep the occurrence count at offset 12.
    // Version 14 has no head and keeps the count at offset 4. In both, the first position follows
    // the count.
    const uint32_t rec = r.Body("VARI") + (version > 14 ? 12 : 0);
    const uint32_t countAt = rec + (version > 14 ? 12 : 4);
    EXPECT_EQ(r.U32(countAt), 3u);
    const uint32_t first = r.U32(countAt + 4);
    const uint32_t a0 = layout.bytecodeOffsets[0];
    const uint32_t b0 = layout.bytecodeOffsets[1];
    EXPECT_EQ(first, a0);
    const int bits = version > 14 ? 28 : 29;
    const uint32_t mask = (1u << bits) - 1;
    auto follow = [&](uint32_t at) {
      // Shifting up and back down sign-extends the distance, so a backward link would also be
      // followed correctly. With 28 bits, 0x0FFFFFF0 becomes -16.
      int32_t d = static_cast<int32_t>(r.U32(at + 4) << (32 - bits)) >> (32 - bits);
      return static_cast<uint32_t>(static_cast<int64_t>(at) + d);
    };
    const uint32_t second = follow(first);
    EXPECT_EQ(second, a0 + 16);
    const uint32_t third = follow(second);
    EXPECT_EQ(third, b0 + 4);
    // The instruction words and the top bits of the link words are untouched.
    EXPECT_EQ(r.U32(first), 0xF0000000u);
    EXPECT_EQ(r.U32(first + 4) & ~mask, 0xF0000001u & ~mask);
    // The third occurrence is at word 1 of the second entry, so its link replaces the low bits of
    // word 2, which held 0xA0000002.
    EXPECT_EQ(r.U32(third + 4) & ~mask, 0xA0000002u & ~mask);
    EXPECT_EQ(r.U32(third + 4) & mask, 0u);  // last link
  }
}

// FUNC starts with its count, then has 12-byte records of name, occurrence count and first
// position. The local tables follow at 4 + 2 * 12 = 28.
TEST(FunctionChunk, CurrentFormatRecordsChainsAndLocals) {
  DataFileWriter w;
  CodeEntry a;
  a.name = "ksc_Script_a";
  a.bytecode = Words(6, 0xD9000000);
  a.locals = {"i", "tmp"};
  w.AddCode(a);
  w.AddCode("ksc_Script_b");
  // The offsets are given in descending order on purpose. The chain keeps the given order, so it
  // starts at 16 and links back to 0.
  w.AddFunction(FunctionRef{"show_message", {{0, 16}, {0, 0}}});
  w.AddFunction(FunctionRef{"unused", {}});
  DataFileLayout layout;
  std::vector<uint8_t> file = BuildOrFail(w, &layout);
  TestReader r(file);
  const uint32_t b = r.Body("FUNC");
  ASSERT_EQ(r.U32(b), 2u);
  EXPECT_EQ(r.TextAt(b + 4), "show_message");
  EXPECT_EQ(r.U32(b + 8), 2u);
  const uint32_t first = r.U32(b + 12);
  EXPECT_EQ(first, layout.bytecodeOffsets[0] + 16);
  // FUNC links replace the whole word; the chain may run backwards.
  EXPECT_EQ(r.I32(first + 4), -16);
  EXPECT_EQ(r.TextAt(b + 16), "unused");
  EXPECT_EQ(r.U32(b + 20), 0u);
  EXPECT_EQ(r.U32(b + 24), 0u);
  // Local tables: one, for the entry that has locals.
  uint32_t at = b + 28;
  EXPECT_EQ(r.U32(at), 1u);
  // A table holds its number of locals and the name of its code entry, then an index and a name
  // for each local.
  EXPECT_EQ(r.U32(at + 4), 2u);
  EXPECT_EQ(r.TextAt(at + 8), "ksc_Script_a");
  EXPECT_EQ(r.U32(at + 12), 0u);
  EXPECT_EQ(r.TextAt(at + 16), "i");
  EXPECT_EQ(r.U32(at + 20), 1u);
  EXPECT_EQ(r.TextAt(at + 24), "tmp");
  // The local part takes 4 bytes for the table count, 8 for the table's head and 2 * 8 for the
  // locals, which makes 28.
  EXPECT_EQ(r.Length("FUNC"), 28u + 28);
}

// Version 14 begins straight with the first 12-byte record. The locals of the code entry appear
// nowhere in FUNC, and VARI has no body when there are no variables.
TEST(FunctionChunk, OldFormatHasNoCountAndNoLocals) {
  DataFileWriter w;
  w.Header().formatVersion = 14;
  CodeEntry a;
  a.name = "a";
  a.locals = {"ignored"};
  w.AddCode(a);
  w.AddFunction(FunctionRef{"f", {}});
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t b = r.Body("FUNC");
  EXPECT_EQ(r.Length("FUNC"), 12u);
  EXPECT_EQ(r.TextAt(b), "f");
  EXPECT_EQ(r.Length("VARI"), 0u);
}

TEST(FunctionChunk, BadOccurrencesAreReported) {
  struct Case {
    const char* name;
    Occurrence occurrence;
    const char* message;
  };
  // Each case has one occurrence against a 16-byte bytecode block. At offset 12 the instruction
  // fits, but its link word would start at 16. Near the 32-bit limit, 0xFFFFFFFC + 4 wraps to 0 in
  // 32-bit arithmetic and would look valid.
  const Case cases[] = {
      {"missing code entry", {5, 0}, "code entry 5"},
      {"operand beyond the bytecode", {0, 12}, "outside"},
      {"offset near the 32-bit limit", {0, 0xFFFFFFFC}, "outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFileWriter w;
    CodeEntry a;
    a.name = "a";
    a.bytecode = Words(4, 0);
    w.AddCode(a);
    w.AddFunction(FunctionRef{"f", {c.occurrence}});
    EXPECT_NE(BuildError(w).find(c.message), std::string::npos);
  }
  // With CODE left out there is no bytecode to hold the chain, so even an occurrence at offset 0
  // must be an error that names the chunk.
  DataFileWriter w;
  w.OmitChunk("CODE");
  w.AddFunction(FunctionRef{"f", {{0, 0}}});
  EXPECT_NE(BuildError(w).find("CODE"), std::string::npos);
}

}  // namespace KW_LOCAL
}  // namespace
