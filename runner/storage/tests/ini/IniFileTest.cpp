// Ini files: parsing, lookups, writing back and the ini built-ins.
#include <cstdio>

#include "../files/FileAreaFixture.h"
#include "storage/IniFile.h"

namespace {
namespace KW_LOCAL {

// One lookup in one ini text. IniParse runs each row as a test of its own, and the label ends that
// test's name, so labels must be unique and hold only letters, digits and underscores.
struct ParseCase {
    const char* label;
    const char* text;
    const char* section;
    const char* key;
    const char* expected;  // null: no such key
};

// An empty value followed by a line break drops its key, while one at the very end of the text
// keeps the key with the value "". A row checks one key, so the text with "k=" and "j=2" appears
// twice: k is gone, yet j still reads 2. A line without "=" does not end a name, so "bad" and "k"
// on two lines make one key.
const ParseCase kParseCases[] = {
    {"LaterDuplicateKeyWins", "[s]\nk=1\nk=2\n", "s", "k", "2"},
    {"QuotedKeepsCommentCharacters", "[s]\nk=\"a # b ; c  \" ignored\n", "s", "k", "a # b ; c"},
    {"SingleQuotes", "[s]\nk='x;y'\n", "s", "k", "x;y"},
    {"UnquotedStopsAtComment", "[s]\nk=abc  # note\n", "s", "k", "abc"},
    {"UnquotedStopsAtSemicolon", "[s]\nk=abc;def\n", "s", "k", "abc"},
    {"NothingAfterEqualsDropsTheKey", "[s]\nk=\nj=2\n", "s", "k", nullptr},
    {"NextLineReadOnItsOwn", "[s]\nk=\nj=2\n", "s", "j", "2"},
    {"EmptyValueAtTheVeryEnd", "[s]\nk=", "s", "k", ""},
    {"LineWithoutEqualsJoinsTheNextKey", "[s]\nbad\nk=v\n", "s", "bad\nk", "v"},
    {"KeysBeforeTheFirstSectionIgnored", "k=v\n[s]\nj=w\n", "s", "k", nullptr},
    {"CommentLineEndingInLf", "[s]\n;c\nk=v\n", "s", "k", "v"},
    {"CommentLineEndingInCr", "[s]\r#c\rk=v\r", "s", "k", "v"},
    {"CrLfLines", "[s]\r\nk = v w \r\nj=1\r\n", "s", "k", "v w"},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[s]\nk=v", "s", "k", "v"},
    {"InnerSpacesInKey", "[s]\nmy key = v\n", "s", "my key", "v"},
    {"OnlyTheLastDuplicateSectionIsSearched", "[s]\nk=1\n[s]\nj=2\n", "s", "k", nullptr},
    {"SectionNameKeepsItsSpaces", "[ a b ]\nk=v\n", " a b ", "k", "v"},
    {"NamesAreCaseSensitive", "[s]\nK=v\n", "s", "k", nullptr},
    {"UnterminatedSectionEndsTheParse", "[s]\nk=v\n[broken\nj=w\n", "s", "k", "v"},
};

class IniParse : public testing::TestWithParam<ParseCase> {};

TEST_P(IniParse, FindsTheValue) {
    const ParseCase& c = GetParam();
    IniFile* ini = IniFile::FromText(c.text);
    IniKey* key = ini->FindKey(c.section, c.key);
    if (c.expected == nullptr) {
        EXPECT_EQ(key, nullptr);
    } else {
        ASSERT_NE(key, nullptr);
        EXPECT_STREQ(key->value, c.expected);
    }
    // The caller owns what FromText returns; the key is read before this, while its ini still
    // exists.
    delete ini;
}

INSTANTIATE_TEST_SUITE_P(Texts, IniParse, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return info.param.label; });

// A default stands in only for a missing key or section. A key that is there is read as far as its
// digits go: "-7x" gives -7, "word" gives 0 and not the default 5, and 99999999999 stops at
// INT32_MAX, 2147483647.
TEST(IniFileReads, IntegersAndDefaults) {
    IniFile* ini = IniFile::FromText("[DEFAULT]\na=42\nb=-7x\nc=word\nd=99999999999\n");
    EXPECT_EQ(ini->ReadInt("DEFAULT", "a", 0), 42);
    EXPECT_EQ(ini->ReadInt("DEFAULT", "b", 0), -7);
    EXPECT_EQ(ini->ReadInt("DEFAULT", "c", 5), 0);
    EXPECT_EQ(ini->ReadInt("DEFAULT", "d", 0), INT32_MAX);
    EXPECT_EQ(ini->ReadInt("DEFAULT", "missing", 5), 5);
    EXPECT_STREQ(ini->ReadString("Windows", "x", "def"), "def");
    delete ini;
}

using IniFiles = FileAreaTest;

// Sections and keys come out in the reverse of the order they were added: [b] before [a], and w,
// written last, before z. Closing returns the same text it saves.
TEST_F(IniFiles, WritingBackPutsNewestFirstQuotedWithCrLf) {
    WriteDisk(m_Save + "/settings.ini", "[a]\nx=1\ny=2\n[b]\nz=3\n");
    CallReal(F_IniOpen, {"settings.ini"});
    CallReal(F_IniWriteString, {"b", "w", "new"});
    const std::string expected = "[b]\r\nw=\"new\"\r\nz=\"3\"\r\n[a]\r\ny=\"2\"\r\nx=\"1\"\r\n";
    EXPECT_EQ(CallText(F_IniClose), expected);
    EXPECT_EQ(ReadDisk(m_Save + "/settings.ini"), expected);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(IniFiles, AFileWrittenByConfigParserReads) {
    const std::string path = m_Save + "/nubiform.ini";
    const std::string command =
        "python3 -c \"import configparser,sys\n"
        "c=configparser.ConfigParser()\n"
        "c['General']={'name':'Welkinor','count':'42','ratio':'0.25'}\n"
        "c['Paths']={'last folder':'/home/u/projects'}\n"
        "c.write(open(sys.argv[1],'w'))\" '" + path + "'";
    // A status other than 0 stops the test before the built-ins open a file that may not exist.
    // configparser writes "name = Welkinor", unquoted and with spaces around the equals sign, so
    // the reads also cover trimming.
    ASSERT_EQ(std::system(command.c_str()), 0);
    CallReal(F_IniOpen, {"nubiform.ini"});
    EXPECT_EQ(CallText(F_IniReadString, {"General", "name", ""}), "Welkinor");
    EXPECT_EQ(CallReal(F_IniReadReal, {"General", "count", 0}), 42);
    EXPECT_EQ(CallReal(F_IniReadReal, {"General", "ratio", 0}), 0.25);
    EXPECT_EQ(CallText(F_IniReadString, {"Paths", "last folder", ""}), "/home/u/projects");
    EXPECT_EQ(CallReal(F_IniSectionExists, {"Paths"}), 1);
    EXPECT_EQ(CallReal(F_IniKeyExists, {"General", "absent"}), 0);
    CallText(F_IniClose);
}

TEST_F(IniFiles, ReadsWithDefaults) {
    CallReal(F_IniOpenFromString, {"[s]\nn=abc\nr=2.5e1\nh=0x10\n"});
    EXPECT_EQ(CallReal(F_IniReadReal, {"s", "n", 9}), 0);
    EXPECT_EQ(CallReal(F_IniReadReal, {"s", "r", 9}), 25);
    EXPECT_EQ(CallReal(F_IniReadReal, {"s", "h", 9}), 0) << "decimal numbers only";
    EXPECT_EQ(CallReal(F_IniReadReal, {"s", "missing", 9}), 9);
    EXPECT_EQ(CallText(F_IniReadString, {"s", "missing", 12}), "12");
    EXPECT_EQ(CallText(F_IniReadString, {"s", "missing", "d"}), "d");
    CallReal(F_IniWriteReal, {"s", "w", 1.5});
    EXPECT_EQ(CallText(F_IniReadString, {"s", "w", ""}), "1.500000");
    EXPECT_EQ(CallText(F_IniClose).find("[s]\r\nw=\"1.500000\"\r\n"), 0u);
}

TEST_F(IniFiles, FlushCommandWritesAtOnce) {
    CallReal(F_IniOpen, {"flush.ini"});
    CallReal(F_IniWriteString, {"s", "k", "v"});
    EXPECT_FALSE(OnDisk(m_Save + "/flush.ini"));
    // This section, key and value together act as a command: the file appears at once, and its
    // text has no SYSTEM_COMMAND section.
    CallReal(F_IniWriteString, {"SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"});
    EXPECT_EQ(ReadDisk(m_Save + "/flush.ini"), "[s]\r\nk=\"v\"\r\n");
    CallText(F_IniClose);
}

TEST_F(IniFiles, FoldersAreMadeOnlyInTheSaveArea) {
    CallReal(F_IniOpen, {"sub/dir/o.ini"});
    CallReal(F_IniWriteString, {"s", "k", "v"});
    CallText(F_IniClose);
    EXPECT_TRUE(OnDisk(m_Save + "/sub/dir/o.ini"));
    EXPECT_FALSE(OnDisk(m_Work + "/sub"));

    // An absolute name leads outside the save area, where the missing folder "made" stays missing.
    CallReal(F_IniOpen, {m_Other + "/made/x.ini"});
    CallReal(F_IniWriteString, {"s", "k", "v"});
    CallText(F_IniClose);
    EXPECT_FALSE(OnDisk(m_Other + "/made"));
}

TEST_F(IniFiles, CloseWithoutChangesReturnsTheTextAndWritesNothing) {
    WriteDisk(m_Save + "/same.ini", "[s]\nk=v\n");
    CallReal(F_IniOpen, {"same.ini"});
    // With the file removed after opening, a close that saved unchanged data would bring it back.
    // The second close finds no ini open and returns "".
    std::remove((m_Save + "/same.ini").c_str());
    EXPECT_EQ(CallText(F_IniClose), "[s]\r\nk=\"v\"\r\n");
    EXPECT_FALSE(OnDisk(m_Save + "/same.ini"));
    EXPECT_EQ(CallText(F_IniClose), "");
}

TEST_F(IniFiles, DeletesMarkTheIniChanged) {
    WriteDisk(m_Save + "/d.ini", "[a]\nx=1\ny=2\n[b]\nz=3\n");
    CallReal(F_IniOpen, {"d.ini"});
    // No value is written here, so the deletes alone must make the close save the file.
    CallReal(F_IniKeyDelete, {"a", "x"});
    CallReal(F_IniSectionDelete, {"b"});
    CallReal(F_IniKeyDelete, {"a", "none"});
    CallText(F_IniClose);
    EXPECT_EQ(ReadDisk(m_Save + "/d.ini"), "[a]\r\ny=\"2\"\r\n");
}

TEST_F(IniFiles, BuiltInsWithoutAnIniReport) {
    CallText(F_IniReadString, {"s", "k", "d"});
    EXPECT_EQ(CallReal(F_IniReadReal, {"s", "k", 4}), 4);
    CallReal(F_IniWriteString, {"s", "k", "v"});
    CallReal(F_IniKeyDelete, {"s", "k"});
    CallReal(F_IniSectionDelete, {"s"});
    // One message for each of the five calls, in call order: two from the reads, one from the
    // write, which uses the reading text, and two from the deletes.
    const std::vector<std::string> expected = {
        "Trying to read from undefined INI file", "Trying to read from undefined INI file",
        "Trying to read from undefined INI file", "Trying to change undefined INI file",
        "Trying to change undefined INI file"};
    EXPECT_EQ(Errors(), expected);
}

}  // namespace KW_LOCAL
}  // namespace
