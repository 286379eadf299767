// File-system, file-name, parameter and environment built-ins, the folder helpers, the
// temporary folder and the family's registration.
#include <sys/stat.h>
#include <unistd.h>

#include "FileAreaFixture.h"
#include "storage/FileName.h"

namespace {
namespace KW_LOCAL {

using FileSystem = FileAreaTest;

// Runs the built-ins through the fixture's call helpers and then looks at the disk, because an
// answer alone does not show which area was touched. Lookups see both the save area and the
// bundle, while created, copied and renamed files land in the save area and the bundle keeps its
// own. Names, parameters, programs and the temporary folder are checked the same way. The
// registration test at the end runs without the fixture and works on the process-wide function
// table.
TEST_F(FileSystem, ExistsDeleteRenameCopy) {
    WriteDisk(m_Bundle + "/b.txt", "bundle");
    WriteDisk(m_Save + "/s.txt", "save");
    EXPECT_EQ(CallReal(F_FileExists, {"b.txt"}), 1);
    EXPECT_EQ(CallReal(F_FileExists, {"s.txt"}), 1);
    EXPECT_EQ(CallReal(F_FileExists, {"none.txt"}), 0);
    // The bundle copy can be seen but not deleted: the answer is 0 and the file stays.
    EXPECT_EQ(CallReal(F_FileDelete, {"b.txt"}), 0);
    EXPECT_TRUE(OnDisk(m_Bundle + "/b.txt"));

    // Copying answers 0 for success and -1 for a missing source, unlike delete and rename, where 1
    // is success. The folder "copies" is made on the way.
    EXPECT_EQ(CallReal(F_FileCopy, {"b.txt", "copies/c.txt"}), 0);
    EXPECT_EQ(ReadDisk(m_Save + "/copies/c.txt"), "bundle");
    EXPECT_EQ(CallReal(F_FileCopy, {"none.txt", "d.txt"}), -1);
    EXPECT_NE(Log().find("Unable to open source file none.txt\n"), std::string::npos);

    EXPECT_EQ(CallReal(F_FileRename, {"s.txt", "t.txt"}), 1);
    EXPECT_EQ(ReadDisk(m_Save + "/t.txt"), "save");
    // A target outside the areas is refused and the source stays in place, which the delete below
    // confirms by answering 1.
    EXPECT_EQ(CallReal(F_FileRename, {"t.txt", m_Other + "/t.txt"}), 0);
    EXPECT_FALSE(OnDisk(m_Other + "/t.txt"));
    EXPECT_EQ(CallReal(F_FileDelete, {"t.txt"}), 1);
    EXPECT_FALSE(OnDisk(m_Save + "/t.txt"));
}

TEST_F(FileSystem, DirectoryCreateExistsAndDestroy) {
    EXPECT_EQ(CallReal(F_DirectoryCreate, {"a/b/c"}), 1);
    EXPECT_TRUE(std::filesystem::is_directory(m_Save + "/a/b/c"));
    EXPECT_EQ(CallReal(F_DirectoryExists, {"a/b"}), 1);
    std::filesystem::create_directories(m_Bundle + "/assets");
    EXPECT_EQ(CallReal(F_DirectoryExists, {"assets"}), 1);
    EXPECT_EQ(CallReal(F_DirectoryExists, {"nothing"}), 0);

    // Read-only files and folders inside go too; a link inside goes, never what it points at.
    WriteDisk(m_Save + "/a/b/c/ro.txt", "x");
    // Removing a file needs write permission on its folder, so the folder made read-only below is
    // the harder case. That change has to wait until the file has been written into it.
    chmod((m_Save + "/a/b/c/ro.txt").c_str(), 0444);
    WriteDisk(m_Other + "/keep.txt", "keep");
    // If the destroy followed this link, keep.txt in the other folder would be lost.
    ASSERT_EQ(symlink(m_Other.c_str(), (m_Save + "/a/b/link").c_str()), 0);
    chmod((m_Save + "/a/b/c").c_str(), 0555);
    CallReal(F_DirectoryDestroy, {"a"});
    EXPECT_FALSE(OnDisk(m_Save + "/a"));
    EXPECT_EQ(ReadDisk(m_Other + "/keep.txt"), "keep");
}

TEST_F(FileSystem, DirectoryDestroyLeavesTheAreaAndEverythingOutsideAlone) {
    WriteDisk(m_Save + "/f.txt", "f");
    WriteDisk(m_Other + "/o.txt", "o");
    // Being picked for saving permits writing to a name, yet it must not permit destroying that
    // folder.
    LoadSave_MarkPickedForSave(m_Other.c_str());
    // These names stand for nothing, the area itself, or places above and beside the current
    // folder. The answers are ignored; what counts is that both files survive.
    for (const char* name : {"", ".", "/", "..", "../other"}) CallReal(F_DirectoryDestroy, {name});
    CallReal(F_DirectoryDestroy, {m_Other});
    CallReal(F_DirectoryDestroy, {m_Save});
    EXPECT_TRUE(OnDisk(m_Save + "/f.txt"));
    EXPECT_TRUE(OnDisk(m_Other + "/o.txt"));
}

TEST_F(FileSystem, FindListsEachNameOnceByAttributes) {
    WriteDisk(m_Save + "/one.sav", "");
    WriteDisk(m_Save + "/.hidden.sav", "");
    WriteDisk(m_Bundle + "/one.sav", "");
    WriteDisk(m_Bundle + "/two.sav", "");
    WriteDisk(m_Save + "/other.txt", "");
    std::filesystem::create_directories(m_Save + "/folder.sav");
    // Collects names until the empty one that ends a listing, then closes the search so that the
    // next pattern starts afresh.
    auto list = [](const char* pattern, int attributes) {
        std::vector<std::string> names;
        for (std::string n = CallText(F_FileFindFirst, {pattern, attributes}); !n.empty(); n = CallText(F_FileFindNext)) {
            names.push_back(n);
        }
        CallReal(F_FileFindClose);
        return names;
    };
    // one.sav lies in both areas but is listed once, and the names come in byte order. Mask 0
    // gives files, hidden ones included, but no folders; 0x10 adds folders to them, whereas 0x02
    // narrows the list to hidden entries.
    EXPECT_EQ(list("*.sav", 0), (std::vector<std::string>{".hidden.sav", "one.sav", "two.sav"}));
    EXPECT_EQ(list("*.sav", 0x10), (std::vector<std::string>{".hidden.sav", "folder.sav", "one.sav", "two.sav"}));
    EXPECT_EQ(list("*.sav", 0x02), (std::vector<std::string>{".hidden.sav"}));
    EXPECT_EQ(list("*.none", 0), std::vector<std::string>{});
    EXPECT_EQ(CallText(F_FileFindNext), "");
    // A folder answers 0x10, a plain file 0x20 (here from the bundle) and a missing name 0.
    EXPECT_EQ(CallReal(F_FileAttributes, {"folder.sav", 0}), 0x10);
    EXPECT_EQ(CallReal(F_FileAttributes, {"two.sav", 0}), 0x20);
    EXPECT_EQ(CallReal(F_FileAttributes, {"nothing", 0}), 0);
}

TEST_F(FileSystem, FileNameParts) {
    // Both kinds of slash separate folders. The extension starts at the last dot of the file part,
    // so "a.tar.gz" gives ".gz" and the dot in "dir.d" does not count.
    const struct {
        const char* name;
        const char* file;
        const char* drive;
        const char* ext;
    } cases[] = {
        {"C:\\games\\save.dat", "save.dat", "C:", ".dat"},
        {"/home/u/a.tar.gz", "a.tar.gz", "", ".gz"},
        {"dir.d/noext", "noext", "", ""},
        {"plain", "plain", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallText(F_FilenameName, {c.name}), c.file);
        EXPECT_EQ(CallText(F_FilenameDrive, {c.name}), c.drive);
        EXPECT_EQ(CallText(F_FilenameExt, {c.name}), c.ext);
    }
    EXPECT_EQ(CallText(F_FilenamePath, {"C:\\games\\save.dat"}), "C:\\games\\");
    EXPECT_EQ(CallText(F_FilenamePath, {"/home/u/a.txt"}), "/home/u/");
    EXPECT_EQ(CallText(F_FilenameDir, {"/home/u/a.txt"}), "/home/u");
    WriteDisk(m_Save + "/bare.txt", "");
    // A bare name has no folder of its own; if the file exists, the folder it was found in is
    // answered, otherwise "".
    EXPECT_EQ(CallText(F_FilenamePath, {"bare.txt"}), m_Save + "/");
    EXPECT_EQ(CallText(F_FilenameDir, {"bare.txt"}), m_Save);
    EXPECT_EQ(CallText(F_FilenamePath, {"unknown.txt"}), "");

    // An old extension is replaced together with its dot and none is added, so "dat" gives
    // "a/bdat". Only a name without extension gets a missing dot.
    EXPECT_EQ(CallText(F_FilenameChangeExt, {"a/b.txt", ".dat"}), "a/b.dat");
    EXPECT_EQ(CallText(F_FilenameChangeExt, {"a/b.txt", "dat"}), "a/bdat");
    EXPECT_EQ(CallText(F_FilenameChangeExt, {"noext", "dat"}), "noext.dat");
    EXPECT_EQ(CallText(F_FilenameChangeExt, {"noext", ".dat"}), "noext.dat");
}

TEST_F(FileSystem, FilenamePathOfANullNameIsFatal) {
    TestExitGuard guard;
    int code = CatchExit([] { CallText(F_FilenamePath, {3.0}); });
    EXPECT_EQ(code, 1);
}

TEST_F(FileSystem, ParametersAndEnvironment) {
    // The parameter list outlives a test, so it is emptied before and after. Indexes start at 0,
    // and those outside the list give "".
    Parameter_Clear();
    Parameter_Add("-game");
    Parameter_Add("data.win");
    EXPECT_EQ(CallReal(F_ParameterCount), 2);
    EXPECT_EQ(CallText(F_ParameterString, {1}), "data.win");
    EXPECT_EQ(CallText(F_ParameterString, {2}), "");
    EXPECT_EQ(CallText(F_ParameterString, {-1}), "");
    Parameter_Clear();
    setenv("KW_FILES_TEST_VAR", "value", 1);
    EXPECT_EQ(CallText(F_EnvironmentGetVariable, {"KW_FILES_TEST_VAR"}), "value");
    EXPECT_EQ(CallText(F_EnvironmentGetVariable, {"KW_FILES_TEST_UNSET"}), "");
}

TEST_F(FileSystem, ExecuteProgramWaitsWithoutAShell) {
    const std::string marker = m_Other + "/ran";
    // The quotes are removed before the program sees the name. The last argument, 1, makes the
    // call wait, so the marker can be checked at once.
    EXPECT_EQ(CallReal(F_ExecuteProgram, {"touch", "\"" + marker + "\"", 1}), 0);
    EXPECT_TRUE(OnDisk(marker));
    // A shell would split this at the semicolon and run the part in brackets; here it stays one
    // file name.
    EXPECT_EQ(CallReal(F_ExecuteProgram, {"touch", marker + ";$(id)", 1}), 0);
    EXPECT_TRUE(OnDisk(marker + ";$(id)")) << "arguments are never given to a shell";
    EXPECT_EQ(CallReal(F_ExecuteProgram, {"/no/such/program", "", 1}), -1);
    EXPECT_NE(Log().find("Cannot execute /no/such/program\n"), std::string::npos);
}

TEST_F(FileSystem, FolderHelpers) {
    // The caller owns the returned text and frees it with MEM_FREE. A file directly under the root
    // gives "", not "/".
    char* dir = FileName_GetDir("/a/b/c.txt");
    EXPECT_STREQ(dir, "/a/b");
    MEM_FREE(dir);
    dir = FileName_GetDir("/c.txt");
    EXPECT_STREQ(dir, "");
    MEM_FREE(dir);
    EXPECT_FALSE(Support_CreateDirectoryTree(""));
    EXPECT_FALSE(Support_CreateDirectoryTree("single"));
    EXPECT_TRUE(Support_CreateDirectoryTree((m_Other + "/x/y/").c_str()));
    EXPECT_TRUE(Support_DirectoryExists((m_Other + "/x/y").c_str()));
    EXPECT_TRUE(LoadSave_WriteFile("two/levels/f.bin", "ab", 2));
    EXPECT_EQ(ReadDisk(m_Save + "/two/levels/f.bin"), "ab");
    // With the usual limit of 255 bytes for a name, only 5 are left, so a temporary name made by
    // adding a longer ending to this one would not fit.
    const std::string longLeaf(250, 'L');  // the longest names still get written
    EXPECT_TRUE(LoadSave_WriteFile(longLeaf.c_str(), "c", 1));
    EXPECT_EQ(ReadDisk(m_Save + "/" + longLeaf), "c");
    int32_t size = -1;
    WriteDisk(m_Save + "/empty.bin", "");
    // An empty file still gives a block, holding a single zero byte, so null can be told from
    // empty. The size starts at -1 to show that 0 was really stored.
    uint8_t* block = LoadSave_ReadSaveFile("empty.bin", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(block[0], 0);
    MEM_FREE(block);
}

TEST_F(FileSystem, TemporaryFolderIsFreshAndRemoved) {
    setenv("TMPDIR", m_Other.c_str(), 1);
    // A folder that already has a name of this pattern must be neither taken over nor removed.
    std::filesystem::create_directories(m_Other + "/kw_ttt_1");
    Platform_InitTempDirectory();
    char* temp = Support_GetTempDirectory();
    const std::string folder = temp;
    MEM_FREE(temp);
    unsetenv("TMPDIR");
    ASSERT_EQ(folder.rfind(m_Other + "/kw_ttt_", 0), 0u);
    // "/kw_ttt_" is 8 characters long, so the number starts right behind it; the check above must
    // stop the test first if the prefix is different.
    const int n = std::stoi(folder.substr(m_Other.size() + 8));
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 100000);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    WriteDisk(folder + "/inner/f", "x");
    Platform_RemoveTempDirectory();
    EXPECT_FALSE(OnDisk(folder));
    EXPECT_TRUE(OnDisk(m_Other + "/kw_ttt_1"));
}

TEST(FileRegistration, RegistersTheFamilyInOrderAndMarksTheMissingHandlers) {
    // Positions are counted from the size of the table before the call, so earlier registrations
    // do not shift them.
    const int before = Function_Count();
    InitFileFunctions();
    ASSERT_EQ(Function_Count() - before, 72);
    auto nameAt = [&](int i) {
        const char* name = nullptr;
        Function_GetInfo(before + i, &name, nullptr, nullptr, nullptr);
        return std::string(name);
    };
    EXPECT_EQ(nameAt(0), "file_bin_open");
    EXPECT_EQ(nameAt(8), "file_text_open_from_string");
    EXPECT_EQ(nameAt(21), "file_open_read");
    EXPECT_EQ(nameAt(32), "file_exists");
    EXPECT_EQ(nameAt(53), "environment_get_variable");
    EXPECT_EQ(nameAt(54), "ini_open_from_string");
    EXPECT_EQ(nameAt(71), "zip_unzip");
    int argc = 0;
    Function_GetInfo(before + 68, nullptr, nullptr, &argc, nullptr);
    EXPECT_EQ(argc, 4);  // http_request

    BuiltinHandler handler = nullptr;
    Function_GetInfo(before + 66, nullptr, &handler, nullptr, nullptr);  // http_get
    TestExitGuard guard;
    // A function without a handler of its own still gets one that ends the program with code 1 and
    // logs its name.
    EXPECT_EQ(CatchExit([&] { handler(nullptr, nullptr, nullptr, 0, nullptr); }), 1);
    EXPECT_NE(guard.MainText().find("http_get"), std::string::npos);
}

}  // namespace KW_LOCAL
}  // namespace
