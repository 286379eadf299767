// Text files by slot, the older one-file family and the slot tables.
#include "FileAreaFixture.h"

namespace {
namespace KW_LOCAL {

using TextFiles = FileAreaTest;

// Exercises text files through slot numbers: an open answers 1 to 31, or -1 on failure, and the
// other calls take that number. Written text gathers in memory and reaches the save area at the
// close, while reading prefers the save copy to the bundle copy. Trouble shows in different
// places, so tests check the answer, the log and the captured errors separately. The older family
// has one current file and takes no slot.
TEST_F(TextFiles, RealsAreWrittenWithThreeExponentDigitsAndReadBack) {
    const double slot = CallReal(F_FileTextOpenWrite, {"project.welk"});
    ASSERT_EQ(slot, 1);
    // A space follows each number. Six significant digits are kept, so 123456789 is stored as
    // 1.23457e+008 and reads back below as 123457000.
    CallReal(F_FileTextWriteReal, {slot, 1.0});
    CallReal(F_FileTextWriteReal, {slot, 0.5});
    CallReal(F_FileTextWriteReal, {slot, 123456789.0});
    CallReal(F_FileTextWriteln, {slot});
    EXPECT_FALSE(OnDisk(m_Save + "/project.welk")) << "nothing reaches the disk before the close";
    CallReal(F_FileTextClose, {slot});
    EXPECT_EQ(ReadDisk(m_Save + "/project.welk"), "1 0.5 1.23457e+008 \r\n");

    const double in = CallReal(F_FileTextOpenRead, {"project.welk"});
    ASSERT_EQ(in, 1);
    EXPECT_EQ(CallReal(F_FileTextReadReal, {in}), 1);
    EXPECT_EQ(CallReal(F_FileTextReadReal, {in}), 0.5);
    EXPECT_EQ(CallReal(F_FileTextReadReal, {in}), 123457000);
    EXPECT_EQ(CallReal(F_FileTextEoln, {in}), 0) << "the space after the last number stands before the line end";
    CallReal(F_FileTextClose, {in});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TextFiles, FormatOfRealsFollowsTheWindowsLibrary) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{1e-5, "1e-005"}, {1.5e300, "1.5e+300"}, {-2.5e-7, "-2.5e-007"}, {100000, "100000"}, {0, "0"}};
    // Exponents have at least three digits, so 1e-5 becomes "1e-005" while 300 stays as it is.
    // 100000 still fits into six digits and gets no exponent.
    for (const auto& c : cases) {
        char text[64];
        File_FormatRealG(text, sizeof(text), c.value);
        EXPECT_STREQ(text, c.text);
    }
}

// A missing file is an ordinary outcome: it gives -1 and a log line, but no reported error.
TEST_F(TextFiles, MissingFileIsLoggedAndAnswersMinusOne) {
    EXPECT_EQ(CallReal(F_FileTextOpenRead, {"nofile.txt"}), -1);
    EXPECT_NE(Log().find("ERROR!!! :: Failed to open file: nofile.txt\n"), std::string::npos);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TextFiles, TheThirtySecondOpenIsRefusedAndTheFamiliesCountApart) {
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(CallReal(F_FileTextOpenWrite, {"t" + std::to_string(i)}), i);
    EXPECT_EQ(CallReal(F_FileTextOpenWrite, {"t32"}), -1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Cannot open another file (maximum exceeded).");

    // Binary files have 31 slots of their own, so these opens succeed although the text slots are
    // all taken.
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(CallReal(F_FileBinOpen, {"b" + std::to_string(i), 1}), i);
    EXPECT_EQ(CallReal(F_FileBinOpen, {"b32", 1}), -1);
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[1], "Cannot open another file (maximum exceeded).");

    CallReal(F_FileTextClose, {5});
    EXPECT_EQ(CallReal(F_FileTextOpenWrite, {"again"}), 5) << "the lowest free slot is taken";
}

TEST_F(TextFiles, SaveCopyWinsOverBundleCopy) {
    WriteDisk(m_Save + "/both.txt", "save");
    WriteDisk(m_Bundle + "/both.txt", "bundle");
    WriteDisk(m_Bundle + "/only.txt", "bundle only");
    double f = CallReal(F_FileTextOpenRead, {"both.txt"});
    EXPECT_EQ(CallText(F_FileTextReadString, {f}), "save");
    // both.txt is left open here; File_CloseAll in TearDown closes it.
    f = CallReal(F_FileTextOpenRead, {"only.txt"});
    EXPECT_EQ(CallText(F_FileTextReadString, {f}), "bundle only");
}

// Reading tries the save mapping first, which refuses the name and logs it. The bundle mapping
// then accepts the picked name, so the open succeeds although a refusal is in the log.
TEST_F(TextFiles, NamePickedInAnOpenDialogIsReadThroughTheBundleWhitelist) {
    WriteDisk(m_Other + "/picked.txt", "hello");
    LoadSave_MarkPickedForOpen((m_Other + "/picked.txt").c_str());
    const double f = CallReal(F_FileTextOpenRead, {m_Other + "/picked.txt"});
    ASSERT_EQ(f, 1);
    EXPECT_EQ(CallText(F_FileTextReadString, {f}), "hello");
    EXPECT_NE(Log().find("Error! not allowing save with filename '" + m_Other + "/picked.txt'\n"), std::string::npos);
}

TEST_F(TextFiles, LinesStringsAndTheirTerminators) {
    WriteDisk(m_Save + "/lines.txt", "first line\r\nsecond\nlast");
    const double f = CallReal(F_FileTextOpenRead, {"lines.txt"});
    // Reading a string stops before the line end and leaves it there, so a second read gives ""
    // until readln takes the rest of the line. readln returns the terminator as it stands in the
    // file, "\r\n" or "\n", and no terminator for the last line.
    EXPECT_EQ(CallText(F_FileTextReadString, {f}), "first line");
    EXPECT_EQ(CallText(F_FileTextReadString, {f}), "") << "the terminator is not consumed";
    EXPECT_EQ(CallReal(F_FileTextEoln, {f}), 1);
    EXPECT_EQ(CallText(F_FileTextReadln, {f}), "\r\n");
    EXPECT_EQ(CallText(F_FileTextReadln, {f}), "second\n");
    EXPECT_EQ(CallText(F_FileTextReadln, {f}), "last");
    EXPECT_EQ(CallReal(F_FileTextEof, {f}), 1);
    EXPECT_EQ(CallText(F_FileTextReadln, {f}), "") << "at the end of data readln is empty";
}

TEST_F(TextFiles, NumbersAreReadWithTheDecimalGrammarOnly) {
    WriteDisk(m_Save + "/numbers.txt", "0x1A inf nan word 2.5");
    const double f = CallReal(F_FileTextOpenRead, {"numbers.txt"});
    // Reading takes the 0 and stops at the x. The second read finds no number, gives 0 and
    // consumes nothing, so the string read below still starts with "x1A".
    EXPECT_EQ(CallReal(F_FileTextReadReal, {f}), 0) << "0x1A reads as the 0 before the x";
    EXPECT_EQ(CallReal(F_FileTextReadReal, {f}), 0);
    EXPECT_EQ(CallText(F_FileTextReadString, {f}), "x1A inf nan word 2.5") << "non-numbers are not consumed";
}

// Without the skip the number would be sought at the mark's first byte, and the read would give 0.
TEST_F(TextFiles, AByteOrderMarkIsSkipped) {
    WriteDisk(m_Save + "/bom.txt", "\xEF\xBB\xBF" "42");
    const double f = CallReal(F_FileTextOpenRead, {"bom.txt"});
    EXPECT_EQ(CallReal(F_FileTextReadReal, {f}), 42);
}

TEST_F(TextFiles, OpenFromStringReadsTheText) {
    const double f = CallReal(F_FileTextOpenFromString, {"7 8\nnine"});
    ASSERT_EQ(f, 1);
    EXPECT_EQ(CallReal(F_FileTextReadReal, {f}), 7);
    EXPECT_EQ(CallReal(F_FileTextReadReal, {f}), 8);
    // The number reads stop right behind the 8, so only the line feed is left of that line.
    EXPECT_EQ(CallText(F_FileTextReadln, {f}), "\n");
    EXPECT_EQ(CallText(F_FileTextReadString, {f}), "nine");
    // A real in place of the text is refused with -1 and a log line.
    EXPECT_EQ(CallReal(F_FileTextOpenFromString, {3.0}), -1);
    EXPECT_NE(Log().find("ERROR!!! :: wrong type for filename\n"), std::string::npos);
}

// The bundle text is loaded as the starting content and the whole is written to the save area, so
// later reads find the longer copy there. The lone line feed becomes a pair.
TEST_F(TextFiles, AppendKeepsDataAndStartsFromABundleCopy) {
    WriteDisk(m_Bundle + "/log.txt", "old\r\n");
    double f = CallReal(F_FileTextOpenAppend, {"log.txt"});
    CallReal(F_FileTextWriteString, {f, "new\n"});
    CallReal(F_FileTextClose, {f});
    EXPECT_EQ(ReadDisk(m_Save + "/log.txt"), "old\r\nnew\r\n");
    EXPECT_EQ(ReadDisk(m_Bundle + "/log.txt"), "old\r\n") << "the bundle is never written";
}

TEST_F(TextFiles, SlotErrorsAreReported) {
    // 0 and 32 lie just outside the valid slots 1 to 31 and are reported like a slot that is not
    // open.
    CallReal(F_FileTextClose, {0});
    CallReal(F_FileTextClose, {32});
    CallResult r;
    CallInto(r, F_FileTextReadReal, {3});
    // A failed read sets no result at all, which differs from answering 0.
    EXPECT_TRUE(r.LeftAsGiven());
    CallReal(F_FileTextWriteln, {3});
    const double f = CallReal(F_FileTextOpenWrite, {"w.txt"});
    // The slot is open, but for writing, so reading from it is an error as well.
    CallReal(F_FileTextReadString, {f});
    const std::vector<std::string> expected = {
        "Trying to close text file that has not been opened.", "Trying to close text file that has not been opened.",
        "File is not opened for reading.", "File not opened for writing.", "File is not opened for reading."};
    EXPECT_EQ(Errors(), expected);
}

// The open still gives a slot, so a script can go on writing; the text is dropped at the close. A
// caller cannot tell from the slot number that the name was refused.
TEST_F(TextFiles, RefusedNameOpensButWritesNothing) {
    const double f = CallReal(F_FileTextOpenWrite, {m_Other + "/x.txt"});
    ASSERT_EQ(f, 1);
    CallReal(F_FileTextWriteString, {f, "data"});
    CallReal(F_FileTextClose, {f});
    EXPECT_FALSE(OnDisk(m_Other + "/x.txt"));
    EXPECT_NE(Log().find("Error! not allowing save with filename"), std::string::npos);
    EXPECT_TRUE(Errors().empty()) << "the refusal is logged once by the mapping";
}

TEST_F(TextFiles, AFailedWriteIsReportedAndLeavesNoTemporaryFile) {
    // The open and the write succeed because they only touch memory; the failure appears at the
    // close, where the error gives the full path.
    std::filesystem::create_directories(m_Save + "/taken");  // a folder where the file should go
    const double f = CallReal(F_FileTextOpenWrite, {"taken"});
    CallReal(F_FileTextWriteString, {f, "data"});
    CallReal(F_FileTextClose, {f});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Error writing file '" + m_Save + "/taken'.");
    EXPECT_NE(Log().find("Error! failed to write file"), std::string::npos);
    size_t entries = 0;
    // Counts whatever lies beside the folder, so a temporary file left by the failed write would
    // make this 1.
    for (const auto& e : std::filesystem::directory_iterator(m_Save)) entries += e.path().filename() != "taken";
    EXPECT_EQ(entries, 0u);
}

TEST_F(TextFiles, AWriteReplacesTheOldFileWhole) {
    WriteDisk(m_Save + "/r.txt", "a much longer old content");
    const double f = CallReal(F_FileTextOpenWrite, {"r.txt"});
    CallReal(F_FileTextWriteString, {f, "new"});
    CallReal(F_FileTextClose, {f});
    EXPECT_EQ(ReadDisk(m_Save + "/r.txt"), "new");
    // One entry in the save folder means that no helper file is left next to the new one. The new
    // text is shorter than the old, so writing over the old bytes in place would have left a tail.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Save), std::filesystem::directory_iterator()), 1);
}

TEST_F(TextFiles, FilesStillOpenAtExitAreWritten) {
    const double text = CallReal(F_FileTextOpenWrite, {"deep/er/text.txt"});
    CallReal(F_FileTextWriteString, {text, "kept"});
    const double bin = CallReal(F_FileBinOpen, {"bin.dat", 1});
    CallReal(F_FileBinWriteByte, {bin, 65});
    CallReal(F_FileOpenWrite, {"old.txt"});
    CallReal(F_FileWriteString, {"older"});
    // Covers a text slot, a binary slot and the older family's file in one call, making missing
    // folders on the way. TearDown calls it again, so a second run must cope with files that are
    // already closed.
    File_CloseAll();
    EXPECT_EQ(ReadDisk(m_Save + "/deep/er/text.txt"), "kept");
    EXPECT_EQ(ReadDisk(m_Save + "/bin.dat"), "A");
    EXPECT_EQ(ReadDisk(m_Save + "/old.txt"), "older");
}

TEST_F(TextFiles, OlderFamilyMapsItsNamesAndUsesTextModeLines) {
    CallReal(F_FileOpenWrite, {"legacy.txt"});
    CallReal(F_FileWriteString, {"a\nb"});
    // The older family writes a real ten characters wide with four decimals, so 1.5 becomes four
    // spaces and "1.5000".
    CallReal(F_FileWriteReal, {1.5});
    CallReal(F_FileWriteln);
    CallReal(F_FileClose);
    EXPECT_EQ(ReadDisk(m_Save + "/legacy.txt"), "a\r\nb    1.5000\r\n");
    EXPECT_FALSE(OnDisk(m_Work + "/legacy.txt"));

    CallReal(F_FileOpenRead, {"legacy.txt"});
    // Unlike the slot family, reading a string here also takes the line end, so the next read
    // starts on the second line.
    EXPECT_EQ(CallText(F_FileReadString), "a");
    EXPECT_EQ(CallText(F_FileReadString), "b    1.5000");
    EXPECT_EQ(CallReal(F_FileEof), 0) << "the end is seen only by a read that runs into it";
    EXPECT_EQ(CallText(F_FileReadln), "");
    EXPECT_EQ(CallReal(F_FileEof), 1);
    // The file is opened again without a close in between, and reading starts from the beginning.
    // readln gives the stored "\r\n" as a single "\n".
    CallReal(F_FileOpenRead, {"legacy.txt"});
    EXPECT_EQ(CallText(F_FileReadln), "a\n");
    EXPECT_EQ(CallText(F_FileReadString), "b    1.5000");
    CallReal(F_FileClose);

    CallReal(F_FileOpenWrite, {m_Other + "/escape.txt"});
    CallReal(F_FileWriteString, {"x"});
    CallReal(F_FileClose);
    EXPECT_FALSE(OnDisk(m_Other + "/escape.txt"));
    // After the close no file is current, so the read is reported. Only the last error is
    // compared, since earlier calls may have added others.
    CallReal(F_FileReadString);
    EXPECT_EQ(Errors().back(), "File not opened for reading.");
}

}  // namespace KW_LOCAL
}  // namespace
