// The mapping of script names into the save and bundle areas.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "FileAreaFixture.h"

namespace {
namespace KW_LOCAL {

struct SaveCase {
    const char* label;
    const char* name;      // $-names are expanded
    const char* expected;  // "" when refused
    const char* log;       // the log line expected, "" for none
};

const SaveCase kSaveCases[] = {
    {"BareName", "a.txt", "$SAVE/a.txt", ""},
    {"RelativeFolder", "sub/b.txt", "$SAVE/sub/b.txt", ""},
    {"BackslashesAreSeparators", "sub\\c.txt", "$SAVE/sub/c.txt", ""},
    {"DotStepsResolved", "./sub/../d.txt", "$SAVE/d.txt", ""},
    {"FullNameUnderCurrentFolder", "$WORK/x/y.txt", "$SAVE/x/y.txt", ""},
    {"UnderWorkingDirectory", "$ROOT/wd/p.txt", "$SAVE/p.txt", ""},
    {"AlreadyInSaveArea", "$SAVE/q.txt", "$SAVE/q.txt", ""},
    {"OutsideEveryArea", "$OTHER/z.txt", "", "Error! not allowing save with filename '$OTHER/z.txt'\n"},
    {"DotDotEscape", "../other/z.txt", "", "Error! not allowing save with filename '$OTHER/z.txt'\n"},
    {"DotDotOutOfSaveArea", "$SAVE/../../other/z.txt", "", "Error! not allowing save with filename '$OTHER/z.txt'\n"},
    {"AbsoluteSystemName", "/etc/passwd", "", "Error! not allowing save with filename '/etc/passwd'\n"},
    {"SymlinkOutOfSaveArea", "$SAVE/link/f.txt", "", "Error! not allowing save with filename '$SAVE/link/f.txt'\n"},
    {"SymlinkReachedFromCurrentFolder", "link/f.txt", "", "Error! not allowing save with filename '$WORK/link/f.txt'\n"},
    {"PickedOutsideKeptAsIs", "$OTHER/Picked.txt", "$OTHER/Picked.txt", ""},
    {"PickedInsideCurrentFolderKeptAsIs", "$WORK/chosen.txt", "$WORK/chosen.txt", ""},
    {"PrefixEntryCoversItsFolder", "$ROOT/item12/f.dat", "$ROOT/item12/f.dat", ""},
    {"PrefixEntryStopsAtComponent", "$ROOT/item123/f.dat", "",
     "Error! not allowing save with filename '$ROOT/item123/f.dat'\n"},
};

class SaveMapping : public FileAreaTest, public testing::WithParamInterface<SaveCase> {
protected:
    void SetUp() override {
        FileAreaTest::SetUp();
        LoadSave_SetWorkingDirectory(Expand("$ROOT/wd/").c_str());
        ASSERT_EQ(symlink(m_Other.c_str(), (m_Save + "/link").c_str()), 0);
        // Names picked in dialogs; a whole name matches whatever the case of its ASCII letters.
        LoadSave_MarkPickedForSave(Expand("$OTHER/PICKED.TXT").c_str());
        LoadSave_MarkPickedForSave(Expand("$WORK/chosen.txt").c_str());
        LoadSave_AddToWhitelist(&g_SaveWhitelist, Expand("$ROOT/item12").c_str(), true);
        ClearLog();
    }
};

TEST_P(SaveMapping, MapsOrRefuses) {
    const SaveCase& c = GetParam();
    EXPECT_EQ(SaveMap(Expand(c.name)), Expand(c.expected));
    EXPECT_EQ(Log(), Expand(c.log));
}

INSTANTIATE_TEST_SUITE_P(Names, SaveMapping, testing::ValuesIn(kSaveCases),
                         [](const testing::TestParamInfo<SaveCase>& info) { return info.param.label; });

TEST_F(FileAreaTest, MappingAMappedNameGivesTheSameName) {
    // The save area lies inside the current folder here, so a second mapping that tested the
    // current folder first would move the name again.
    ASSERT_EQ(chdir(m_Root.c_str()), 0);
    const std::string once = SaveMap("notes/a.txt");
    EXPECT_EQ(once, m_Save + "/notes/a.txt");
    EXPECT_EQ(SaveMap(once), once);
}

// The program's folder inside the current folder (started from a folder above its own): a name
// under both keeps its path from the current folder, which is tested first. Inside the program's
// folder a name under the current folder keeps its path from there, and one beside the current
// folder in the program's folder keeps its path from the program's folder.
TEST_F(FileAreaTest, TheCurrentFolderPlacesANameBeforeTheProgramsFolder) {
    std::filesystem::create_directories(m_Work + "/prog/sub");
    LoadSave_SetWorkingDirectory(Expand("$WORK/prog/").c_str());
    EXPECT_EQ(SaveMap(Expand("$WORK/prog/autosave.welk")), m_Save + "/prog/autosave.welk");
    EXPECT_EQ(SaveMap(Expand("$WORK/prog/sub/c.txt")), m_Save + "/prog/sub/c.txt");
    EXPECT_EQ(SaveMap("notes/a.txt"), m_Save + "/notes/a.txt");
    ASSERT_EQ(chdir((m_Work + "/prog/sub").c_str()), 0);
    EXPECT_EQ(SaveMap("b.txt"), m_Save + "/b.txt");
    EXPECT_EQ(SaveMap(Expand("$WORK/prog/autosave.welk")), m_Save + "/autosave.welk");
    EXPECT_EQ(Log(), "");
}

TEST_F(FileAreaTest, NamesTooLongAreRefusedNotCut) {
    const std::string name(3000, 'n');
    EXPECT_EQ(SaveMap(name), "");
    EXPECT_NE(Log().find("Error! not allowing save with filename"), std::string::npos);
    char small[16];
    LoadSave_SavePath(small, sizeof(small), "a.txt");
    EXPECT_STREQ(small, "");
}

TEST_F(FileAreaTest, EmptyAndNullNamesMapToNothingSilently) {
    char out[64] = "x";
    LoadSave_SavePath(out, sizeof(out), nullptr);
    EXPECT_STREQ(out, "");
    LoadSave_SavePath(out, sizeof(out), "");
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Log(), "");
}

TEST_F(FileAreaTest, EmptyGameNameUsesAFallbackFolder) {
    LoadSave_SetGameName("");
    LoadSave_ResetAreas();
    const std::string prefix = GetSavePrePend();
    EXPECT_EQ(prefix, m_Root + "/data/KilnworksGame/");
    EXPECT_EQ(SaveMap("a.txt"), m_Root + "/data/KilnworksGame/a.txt");
    LoadSave_SetGameName("../evil");
    LoadSave_ResetAreas();
    EXPECT_EQ(std::string(GetSavePrePend()), m_Root + "/data/.._evil/");
    LoadSave_SetGameName("TestGame");
    LoadSave_ResetAreas();
}

TEST_F(FileAreaTest, BundleMapping) {
    LoadSave_MarkPickedForOpen(Expand("$OTHER/opened.dat").c_str());
    ASSERT_EQ(symlink(m_Other.c_str(), (m_Bundle + "/out").c_str()), 0);
    EXPECT_EQ(BundleMap("level.dat"), m_Bundle + "/level.dat");
    EXPECT_EQ(BundleMap(m_Bundle + "/level.dat"), m_Bundle + "/level.dat");
    EXPECT_EQ(BundleMap(m_Other + "/opened.dat"), m_Other + "/opened.dat");
    // Picked under the current folder: read where it is, not from the bundle folder.
    LoadSave_MarkPickedForOpen(Expand("$WORK/sky.welk").c_str());
    EXPECT_EQ(BundleMap(Expand("$WORK/sky.welk")), Expand("$WORK/sky.welk"));
    EXPECT_EQ(BundleMap(m_Other + "/secret.dat"), "");
    EXPECT_EQ(BundleMap("out/secret.dat"), "");
    EXPECT_EQ(BundleMap("../other/secret.dat"), "");
    ASSERT_EQ(chdir(m_Bundle.c_str()), 0);
    EXPECT_EQ(BundleMap("level.dat"), m_Bundle + "/level.dat");
    EXPECT_EQ(Log(), "");
}

TEST_F(FileAreaTest, WhitelistPrefixMatchesWholeComponentsOnly) {
    LoadSave_AddToWhitelist(&g_SaveWhitelist, "/games/item12", true);
    LoadSave_AddToWhitelist(&g_SaveWhitelist, "/games/Whole.sav", false);
    EXPECT_TRUE(LoadSave_IsWhitelistedPrefix(&g_SaveWhitelist, "/games/item12"));
    EXPECT_TRUE(LoadSave_IsWhitelistedPrefix(&g_SaveWhitelist, "/games/item12/a/b"));
    EXPECT_FALSE(LoadSave_IsWhitelistedPrefix(&g_SaveWhitelist, "/games/item123/a"));
    EXPECT_FALSE(LoadSave_IsWhitelistedPrefix(&g_SaveWhitelist, "/games/Whole.sav"));
    EXPECT_TRUE(LoadSave_IsWhitelisted(&g_SaveWhitelist, "/games/whole.SAV"));
    EXPECT_FALSE(LoadSave_IsWhitelisted(&g_SaveWhitelist, "/games/whole.sav2"));
}

}  // namespace KW_LOCAL
}  // namespace
