// Binary files by slot.
#include "FileAreaFixture.h"

namespace {
namespace KW_LOCAL {

using BinaryFiles = FileAreaTest;

TEST_F(BinaryFiles, WriteReadSeekAndSize) {
    double f = CallReal(F_FileBinOpen, {"data/bytes.bin", 1});
    ASSERT_EQ(f, 1);
    // Only the low byte is stored, so 256 + 7 goes to disk as 7.
    for (int b : {1, 2, 255, 256 + 7}) CallReal(F_FileBinWriteByte, {f, b});
    EXPECT_EQ(CallReal(F_FileBinSize, {f}), 4);
    EXPECT_EQ(CallReal(F_FileBinPosition, {f}), 4);
    CallReal(F_FileBinClose, {f});
    EXPECT_EQ(ReadDisk(m_Save + "/data/bytes.bin"), std::string("\x01\x02\xff\x07", 4));

    f = CallReal(F_FileBinOpen, {"data/bytes.bin", 0});
    // Positions count from 0, so seeking to 2 makes 255 the next byte read, and the read after it
    // takes the last one.
    CallReal(F_FileBinSeek, {f, 2});
    EXPECT_EQ(CallReal(F_FileBinReadByte, {f}), 255);
    EXPECT_EQ(CallReal(F_FileBinReadByte, {f}), 7);
    EXPECT_TRUE(Errors().empty());
    // Past the end the result is 0, which a stored byte could be as well; only the reported error
    // tells them apart.
    EXPECT_EQ(CallReal(F_FileBinReadByte, {f}), 0);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Error reading byte.");
    CallReal(F_FileBinWriteByte, {f, 9});  // mode 0: nothing, no message
    EXPECT_EQ(Errors().size(), 1u);
    CallReal(F_FileBinClose, {f});
    EXPECT_EQ(ReadDisk(m_Save + "/data/bytes.bin").size(), 4u);
}

TEST_F(BinaryFiles, ReadWriteModeOverwritesFromTheStartAndBundleFilesLandInTheSaveArea) {
    WriteDisk(m_Bundle + "/level.bin", "ABCD");
    LoadSave_SetWorkingDirectory((m_Bundle + "/").c_str());  // the data file's folder
    // Mode 2 reads and writes. The file exists only in the bundle, yet the changed copy ends up in
    // the save area with the bytes that weren't written still in it.
    const double f = CallReal(F_FileBinOpen, {"level.bin", 2});
    EXPECT_EQ(CallReal(F_FileBinReadByte, {f}), 'A');
    // Reading 'A' moved the shared position to 1, so this replaces the 'B'.
    CallReal(F_FileBinWriteByte, {f, 'x'});
    CallReal(F_FileBinClose, {f});
    EXPECT_EQ(ReadDisk(m_Save + "/level.bin"), "AxCD");
    EXPECT_EQ(ReadDisk(m_Bundle + "/level.bin"), "ABCD");
}

TEST_F(BinaryFiles, RewriteEmptiesTheFile) {
    WriteDisk(m_Save + "/r.bin", "0123456789");
    const double f = CallReal(F_FileBinOpen, {"r.bin", 2});
    // Drops all ten bytes and leaves the next write at the start, so "z" is the entire file.
    CallReal(F_FileBinRewrite, {f});
    CallReal(F_FileBinWriteByte, {f, 'z'});
    CallReal(F_FileBinClose, {f});
    EXPECT_EQ(ReadDisk(m_Save + "/r.bin"), "z");
}

TEST_F(BinaryFiles, UnopenedSlotsAreReported) {
    // No file is open under any of these numbers. Rewrite and close have messages of their own,
    // while seek and read share one.
    CallReal(F_FileBinRewrite, {4});
    CallReal(F_FileBinClose, {0});
    CallReal(F_FileBinSeek, {32, 1});
    CallReal(F_FileBinReadByte, {-1});
    const std::vector<std::string> expected = {"Trying to rewrite unopened file.", "Trying to close unopened file.",
                                               "File is not opened.", "File is not opened."};
    EXPECT_EQ(Errors(), expected);
}

TEST_F(BinaryFiles, MissingFileForReadingIsLogged) {
    // A failed open returns -1 and writes its message to the log, which is why Log is searched
    // here.
    EXPECT_EQ(CallReal(F_FileBinOpen, {"absent.bin", 0}), -1);
    EXPECT_NE(Log().find("Error opening binary file absent.bin\n"), std::string::npos);
}

}  // namespace KW_LOCAL
}  // namespace
