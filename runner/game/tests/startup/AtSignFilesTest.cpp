// Relocation of "@"-named files in the bundle folder beside the executable.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/tests/support/TempFolder.h"
#include "game/Startup.h"

namespace {
namespace KW_LOCAL {

// Fills a temporary folder with files, runs RelocateAtSignFiles on it and checks both the returned
// number of moved files and what is on disk. An "@" in a name separates folders, so
// save@world@data becomes save/world/data. Names or targets that do not fit are left in place with
// their contents.
class AtSignFiles : public ::testing::Test {
protected:
    void Make(const std::string& name, const std::string& text) { std::ofstream(dir_.Path(name)) << text; }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_.Path(name));
        // A marker text tells a missing file from an empty one.
        if (!in) return "<absent>";
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const {
        struct stat st;
        // lstat looks at the link itself, so a symbolic link counts as present whatever it points
        // to.
        return ::lstat(dir_.Path(name).c_str(), &st) == 0;
    }
    kwtest::TempFolder dir_{"kw_atsign_"};
};

TEST_F(AtSignFiles, NameBecomesFoldersAndFile) {
    Make("save@world@data", "payload");
    Make("plain.txt", "plain");
    EXPECT_EQ(RelocateAtSignFiles(dir_.Path().c_str()), 1);
    EXPECT_EQ(Read("save/world/data"), "payload");
    EXPECT_FALSE(Exists("save@world@data"));
    EXPECT_EQ(Read("plain.txt"), "plain");
}

TEST_F(AtSignFiles, RefusedNamesStayWhereTheyAre) {
    // Refused are a leading dot, a part that is ".." or ".", and an empty part at the start, in
    // the middle or at the end.
    const char* names[] = {".hidden@x", "a@..@x", "a@@b", "@x", "x@", "a@.@b"};
    for (const char* name : names) Make(name, "keep");
    EXPECT_EQ(RelocateAtSignFiles(dir_.Path().c_str()), 0);
    for (const char* name : names) EXPECT_EQ(Read(name), "keep") << name;
    // "a@..@x" would come out as x in the folder itself if ".." were followed.
    EXPECT_FALSE(Exists("x"));
    EXPECT_FALSE(Exists("b"));
}

TEST_F(AtSignFiles, FoldersLinksAndExistingFilesAreLeftAlone) {
    ASSERT_EQ(::mkdir(dir_.Path("dir@x").c_str(), 0755), 0);
    Make("target", "t");
    ASSERT_EQ(::symlink(dir_.Path("target").c_str(), dir_.Path("link@x").c_str()), 0);
    // An existing file of the new name is never replaced.
    ASSERT_EQ(::mkdir(dir_.Path("save").c_str(), 0755), 0);
    Make("save/data", "old");
    Make("save@data", "new");
    // A file where a folder would have to be made.
    Make("file", "f");
    // Needs a folder named file, but a plain file has that name, so nothing moves.
    Make("file@x", "x");
    EXPECT_EQ(RelocateAtSignFiles(dir_.Path().c_str()), 0);
    EXPECT_TRUE(Exists("dir@x"));
    EXPECT_TRUE(Exists("link@x"));
    EXPECT_FALSE(Exists("link"));
    EXPECT_EQ(Read("save/data"), "old");
    EXPECT_EQ(Read("save@data"), "new");
    EXPECT_EQ(Read("file@x"), "x");
    EXPECT_EQ(Read("file"), "f");
}

TEST_F(AtSignFiles, NoFolderMeansNothingToDo) {
    EXPECT_EQ(RelocateAtSignFiles(nullptr), 0);
    EXPECT_EQ(RelocateAtSignFiles(""), 0);
    EXPECT_EQ(RelocateAtSignFiles(dir_.Path("absent").c_str()), 0);
}

}  // namespace KW_LOCAL
}  // namespace
