// The tests' own temporary folder: fresh, under the system's temporary folder, gone with all it
// holds when the object goes, unless a kept run was asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "core/tests/support/TempFolder.h"

namespace {
namespace KW_LOCAL {
namespace fs = std::filesystem;
using kwtest::TempFolder;

// Sets an environment variable (or clears it, for nullopt) until the object goes.
class ScopedVariable {
public:
    // The old value is copied into a string before Set runs, because the pointer getenv returns
    // may stop being valid once the variable is changed. The name is kept only as a pointer, so it
    // must outlive the object; the callers here pass string literals.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : m_Name(name) {
        if (const char* old = std::getenv(name)) m_Old = old;
        Set(value);
    }
    // A variable that was absent before is unset again rather than left as an empty string,
    // because m_Old is then still nullopt.
    ~ScopedVariable() { Set(m_Old); }

private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            setenv(m_Name, value->c_str(), 1);
        else
            unsetenv(m_Name);
    }
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(TempFolder, IsAFreshEmptyFolderNamedByItsPrefixUnderTheTemporaryFolder) {
    TempFolder parent("kw_tempfolder_parent_");
    // Declared after the parent, which is therefore made under the outer TMPDIR. Destruction runs
    // backwards: b and a go first, then the variable is restored, and the parent goes last.
    ScopedVariable tmpdir("TMPDIR", parent.Path());
    TempFolder a("kw_tempfolder_"), b("kw_tempfolder_");
    for (const TempFolder* folder : {&a, &b}) {
        const fs::path path = folder->Path();
        EXPECT_EQ(path.parent_path(), fs::path(parent.Path()));
        // With a start position of 0, rfind can match only at the beginning, so a result of 0
        // means the name starts with the prefix.
        EXPECT_EQ(path.filename().string().rfind("kw_tempfolder_", 0), 0u) << path;
        // The 14-character prefix is followed by six more characters, 20 in all; the X's only
        // supply the length.
        EXPECT_EQ(path.filename().string().size(), std::string("kw_tempfolder_XXXXXX").size()) << path;
        EXPECT_TRUE(fs::is_directory(path));
        EXPECT_TRUE(fs::is_empty(path));
        // Exactly mode 0700: the owner may do everything, while group and others have no access.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_EQ(a.Path("sub/file.txt"), a.Path() + "/sub/file.txt");
}

TEST(TempFolder, GoesWithEverythingInItButNotWhatItLinksTo) {
    TempFolder outside("kw_tempfolder_outside_");
    std::ofstream(outside.Path("mine.txt")) << "not the folder's";
    std::string path;
    {
        TempFolder folder("kw_tempfolder_");
        path = folder.Path();
        fs::create_directories(folder.Path("a/b/c"));
        std::ofstream(folder.Path("a/b/c/deep.txt")) << "deep";
        std::ofstream(folder.Path("top.txt")) << "top";
        // The link sits inside the folder but leads to a directory outside it. A removal that
        // followed links would delete mine.txt as well.
        fs::create_directory_symlink(outside.Path(), folder.Path("a/link"));
    }
    EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(outside.Path("mine.txt")));
}

TEST(TempFolder, AFolderThatCannotBeMadeFailsTheTestThatAskedForIt) {
    TempFolder parent("kw_tempfolder_parent_");
    // "absent" is never created, so making a folder below it has to fail. The parent must still be
    // empty afterwards, which also shows that the missing level was not created along the way.
    ScopedVariable tmpdir("TMPDIR", parent.Path("absent"));
    EXPECT_THROW(TempFolder("kw_tempfolder_"), std::system_error);
    EXPECT_TRUE(fs::is_empty(parent.Path()));
}

struct KeepCase {
    TempFolder::Keep keep;
    bool keepAsked;
    bool kept;
};

class TempFolderKeeping : public ::testing::TestWithParam<KeepCase> {};

TEST_P(TempFolderKeeping, IsKeptOnlyWhenAskedAndAllowed) {
    const KeepCase c = GetParam();
    TempFolder parent("kw_tempfolder_parent_");
    ScopedVariable tmpdir("TMPDIR", parent.Path());
    // The nullopt case clears the variable, so a value set in the environment of the test run
    // cannot change the outcome.
    ScopedVariable keep("KW_KEEP_TEST_FILES", c.keepAsked ? std::optional<std::string>("1") : std::nullopt);
    std::string path;
    {
        TempFolder folder("kw_tempfolder_", c.keep);
        path = folder.Path();
        std::ofstream(folder.Path("log.txt")) << "kept for looking at";
    }
    EXPECT_EQ(fs::exists(path + "/log.txt"), c.kept);
}

// Only the last case keeps the folder: Never wins even when the variable is set, and WhenAsked
// without the variable still removes it.
INSTANTIATE_TEST_SUITE_P(Cases, TempFolderKeeping,
                         ::testing::Values(KeepCase{TempFolder::Keep::Never, false, false},
                                           KeepCase{TempFolder::Keep::Never, true, false},
                                           KeepCase{TempFolder::Keep::WhenAsked, false, false},
                                           KeepCase{TempFolder::Keep::WhenAsked, true, true}));

}  // namespace KW_LOCAL
}  // namespace
