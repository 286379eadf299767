// Extracting zip archives made by Python's zipfile into the save area.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"
#include "storage/FileFunctions.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {
namespace fs = std::filesystem;

// Packs real archives with python3, unpacks them with Command_ZipUnzip and reads the results back
// from disk. SetUp points the save area into a fresh temporary folder, so archive and output both
// lie below prefix. Tests then compare the returned count, the extracted files and the names
// written to the caller's buffer.
class ZipUnzip : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "data");
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        LoadSave_SetGameName("zipgame");
        LoadSave_ResetAreas();
        // Read last, once the environment, game name and areas are set. Tests append names
        // directly to it and also join it as a path, which agree only while it ends in a
        // separator.
        prefix = GetSavePrePend();
        fs::create_directories(prefix);
    }
    void TearDown() override {
        LoadSave_ResetAreas();
    }
    // Writes an archive with Python's zipfile; entries are name=text pairs.
    void MakeArchive(const std::string& path, const std::string& entries) {
        // Splitting at the first '=' only lets a text contain more of them; 'dir/=' gives the name
        // dir/ with an empty text, a folder entry.
        std::string script = "import zipfile,sys\n"
                             "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                             "for e in sys.argv[2:]:\n"
                             "    n, t = e.split('=', 1)\n"
                             "    z.writestr(n, t)\n"
                             "z.close()\n";
        fs::path py = root / "make.py";
        // The temporary stream closes at the end of this statement, so the script is completely on
        // disk before python3 starts.
        std::ofstream(py) << script;
        // The entries go to the shell as they are, so callers put quotes around each pair.
        std::string command = "python3 '" + py.string() + "' '" + path + "' " + entries;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static std::string Read(const fs::path& p) {
        // A file that is missing reads as an empty string, so comparing with a non-empty text also
        // proves that the file exists.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TestExitGuard guard;
    kwtest::TempFolder folder_{"kw_zip_"};
    // Built from folder_, so it has to stay declared after it.
    fs::path root{folder_.Path()};
    std::string prefix;
};

TEST_F(ZipUnzip, ExtractsEveryEntryAndCountsThem) {
    const std::string archive = prefix + "a.zip";
    MakeArchive(archive, "'a.txt=hello' 'dir/=' 'sub/B.txt=world'");
    // Room for whole names wherever the temporary folder is (TMPDIR may name a deep one).
    char names[4][1024] = {};
    // At most 2 names, each in a row of 1024 bytes, while the result still counts all 3 entries.
    EXPECT_EQ(Command_ZipUnzip(archive.c_str(), (prefix + "out").c_str(), 2, sizeof names[0], &names[0][0]), 3);
    EXPECT_EQ(Read(fs::path(prefix) / "out/a.txt"), "hello");
    EXPECT_EQ(Read(fs::path(prefix) / "out/sub/B.txt"), "world");
    // A folder entry (length 0) produces no file but still counts.
    EXPECT_FALSE(fs::is_regular_file(fs::path(prefix) / "out/dir"));
    EXPECT_EQ(std::string(names[0]), prefix + "out/a.txt");
    EXPECT_EQ(std::string(names[1]), prefix + "out/dir/");
    EXPECT_EQ(names[2][0], '\0');  // beyond the name limit
}

TEST_F(ZipUnzip, EntriesOutsideTheFolderAreRefused) {
    const std::string archive = prefix + "evil.zip";
    MakeArchive(archive, "'../x=evil' 'sub/../../y=evil' '/abs.txt=evil' 'ok.txt=fine'");
    // All four entries count, though only ok.txt is written. From out, sub/../../y goes down one
    // folder and up two, so it would land beside out. The zeros and null ask for no names.
    EXPECT_EQ(Command_ZipUnzip(archive.c_str(), (prefix + "out").c_str(), 0, 0, nullptr), 4);
    EXPECT_EQ(Read(fs::path(prefix) / "out/ok.txt"), "fine");
    EXPECT_FALSE(fs::exists(fs::path(prefix) / "x"));
    EXPECT_FALSE(fs::exists(fs::path(prefix) / "y"));
    EXPECT_FALSE(fs::exists(root / "x"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    EXPECT_FALSE(fs::exists(fs::path(prefix) / "out/abs.txt"));
}

TEST_F(ZipUnzip, AnArchiveThatCannotBeOpenedGivesZero) {
    const std::string archive = prefix + "missing.zip";
    EXPECT_EQ(Command_ZipUnzip(archive.c_str(), (prefix + "out").c_str(), 0, 0, nullptr), 0);
    EXPECT_NE(guard.MainText().find("Unable to open " + archive + " for decompression"), std::string::npos);
    // This file exists but is no archive, and the answer is the same 0 as for a missing one.
    std::ofstream(prefix + "junk.zip") << "not a zip";
    EXPECT_EQ(Command_ZipUnzip((prefix + "junk.zip").c_str(), (prefix + "out").c_str(), 0, 0, nullptr), 0);
}

}  // namespace KW_LOCAL
}  // namespace
