// Audio groups: the AGRP chunk's list of names, and each group's own file
// ("audiogroup<n>.dat") holding an AUDO chunk whose offsets count from the
// start of that file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>


#include "core/tests/support/TempFolder.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/tests/TestReader.h"

namespace {
namespace KW_LOCAL {

using namespace kwdata;
using kwdata_test::BuildOrFail;
using kwdata_test::TestReader;

// The index AddAudioGroup returns is the group's position in the AGRP list.
TEST(AudioGroups, AgrpListsTheGroupNamesInOrder) {
  DataFileWriter w;
  EXPECT_EQ(w.AddAudioGroup("audiogroup_default"), 0);
  EXPECT_EQ(w.AddAudioGroup("music"), 1);
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const std::vector<uint32_t> entries = r.List(r.Body("AGRP"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(r.TextAt(entries[0]), "audiogroup_default");
  EXPECT_EQ(r.TextAt(entries[1]), "music");
}

TEST(AudioGroups, WithoutGroupsAgrpHasNoBody) {
  DataFileWriter w;
  std::vector<uint8_t> file = BuildOrFail(w);
  EXPECT_EQ(TestReader(file).Length("AGRP"), 0u);
}

// Waves are numbered from 0 within their group. Adding to group 0, or to a group that does not
// exist, answers -1 and must leave the group's own entries alone.
TEST(AudioGroups, AGroupFileHoldsItsEntriesAtOffsetsFromItsStart) {
  DataFileWriter w;
  w.AddAudioGroup("audiogroup_default");
  const int32_t group = w.AddAudioGroup("sfx");
  EXPECT_EQ(w.AddGroupWave(group, {1, 2, 3}), 0);
  EXPECT_EQ(w.AddGroupWave(group, {4, 5, 6, 7, 8}), 1);
  EXPECT_EQ(w.AddGroupWave(0, {9}), -1) << "group 0's entries go in the data file";
  EXPECT_EQ(w.AddGroupWave(5, {9}), -1);

  std::vector<uint8_t> file;
  ASSERT_TRUE(w.BuildAudioGroupFile(group, file));
  TestReader r(file);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "FORM");
  EXPECT_EQ(r.U32(4), file.size() - 8);
  ASSERT_EQ(r.Tags(), std::vector<std::string>{"AUDO"});
  // The FORM header and the AUDO header take 8 bytes each, so the body starts at 16.
  EXPECT_EQ(r.Body("AUDO"), 16u);
  const std::vector<uint32_t> entries = r.List(16);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(r.U32(entries[0]), 3u);
  // An entry is a 4-byte length followed by the data, so offset 6 is the third data byte.
  EXPECT_EQ(r.U8(entries[0] + 6), 3);
  EXPECT_EQ(r.U32(entries[1]), 5u);
  EXPECT_EQ(r.U8(entries[1] + 4 + 4), 8);
  // The second entry spans 9 bytes: 4 for its length and 5 of data.
  EXPECT_TRUE(r.Inside("AUDO", entries[1], 9));

  // Group 0 has no file of its own, and index 2 is past the two groups added here.
  EXPECT_FALSE(w.BuildAudioGroupFile(0, file));
  EXPECT_FALSE(w.BuildAudioGroupFile(2, file));
}

// Group 1 has no waves and still gets a file, while group 0 gets none. The file on disk must equal
// what BuildAudioGroupFile gives for the same group.
TEST(AudioGroups, GroupFilesAreWrittenByName) {
  DataFileWriter w;
  w.AddAudioGroup("audiogroup_default");
  w.AddAudioGroup("one");
  // The inner call adds the third group and returns 2, so this wave ends up in audiogroup2.dat.
  w.AddGroupWave(w.AddAudioGroup("two"), {42});
  const kwtest::TempFolder folder("kw_agrp_");
  ASSERT_TRUE(w.WriteAudioGroupFiles(folder.Path()));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("audiogroup0.dat")));
  EXPECT_TRUE(std::filesystem::exists(folder.Path("audiogroup1.dat")));
  std::ifstream in(folder.Path("audiogroup2.dat"), std::ios::binary);
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> expected;
  ASSERT_TRUE(w.BuildAudioGroupFile(2, expected));
  EXPECT_EQ(bytes, expected);
}

}  // namespace KW_LOCAL
}  // namespace
