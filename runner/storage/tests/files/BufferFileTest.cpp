// Buffers saved to and loaded from files through the file areas.
#include "FileAreaFixture.h"
#include "core/RuntimeError.h"
#include "storage/Buffer.h"
#include "storage/BufferFunctions.h"

namespace {
namespace KW_LOCAL {

std::vector<std::string> g_BufferMessages;
// Keeps the non-fatal reports; fatal ones take the plain report (they end the run).
void CaptureBufferMessage(const char* message, bool fatal) {
    // Fatal errors are passed on rather than kept, so a test can't carry on after one.
    if (fatal)
        Runtime_DefaultReport(message, fatal);
    else
        g_BufferMessages.push_back(message);
}

class BufferFiles : public FileAreaTest {
protected:
    // The base fixture is set up first and torn down last. The reporter found here is kept in
    // m_Previous and put back by TearDown, so later tests don't write into g_BufferMessages.
    void SetUp() override {
        FileAreaTest::SetUp();
        g_BufferMessages.clear();
        m_Previous = Runtime_SetErrorReporter(CaptureBufferMessage);
    }
    void TearDown() override {
        Runtime_SetErrorReporter(m_Previous);
        Buffer_DeleteAll();
        FileAreaTest::TearDown();
    }
    static int32_t NewBuffer(int32_t size, int32_t type, const std::string& bytes = "") {
        int32_t handle = Buffer_CreateByType(size, type, 1);
        // Copies by the length of bytes, which must therefore not exceed size.
        std::memcpy(Buffer_Get(handle)->m_pData, bytes.data(), bytes.size());
        return handle;
    }
    static std::string Bytes(int32_t handle) {
        IBuffer* b = Buffer_Get(handle);
        // Takes m_Size bytes, not m_UsedSize, so bytes that were never filled count too.
        return std::string(reinterpret_cast<char*>(b->m_pData), size_t(b->m_Size));
    }
    RuntimeErrorReporter m_Previous = nullptr;
};

TEST_F(BufferFiles, SaveWritesTheWholeBufferOrARange) {
    const int32_t b = NewBuffer(10, BUFFER_FIXED, "0123456789");
    EXPECT_EQ(CallReal(F_BufferSave, {b, "sky/whole.bin"}), 0);
    EXPECT_EQ(ReadDisk(m_Save + "/sky/whole.bin"), "0123456789");
    // Ten bytes from offset 8 would pass the end of the buffer, so only the last two are saved.
    CallReal(F_BufferSaveExt, {b, "part.bin", 8, 10});
    EXPECT_EQ(ReadDisk(m_Save + "/part.bin"), "89");
    // A negative offset becomes 0 and the length stays 3, giving "012".
    CallReal(F_BufferSaveExt, {b, "neg.bin", -4, 3});
    EXPECT_EQ(ReadDisk(m_Save + "/neg.bin"), "012");
    // A path outside the save area returns 0 just as a successful save does and reports nothing;
    // that no file appears is the only sign.
    EXPECT_EQ(CallReal(F_BufferSave, {b, m_Other + "/out.bin"}), 0);
    EXPECT_FALSE(OnDisk(m_Other + "/out.bin"));
    EXPECT_TRUE(g_BufferMessages.empty());
}

TEST_F(BufferFiles, LoadMakesAGrowBufferOfTheFile) {
    WriteDisk(m_Bundle + "/five.bin", "abcde");
    const double handle = CallReal(F_BufferLoad, {"five.bin"});
    ASSERT_GE(handle, 0);
    IBuffer* b = Buffer_Get(static_cast<int32_t>(handle));
    EXPECT_EQ(b->m_Type, BUFFER_GROW);
    EXPECT_EQ(b->m_Size, 5);
    EXPECT_EQ(b->m_UsedSize, 5);
    EXPECT_EQ(b->m_Position, 0);
    EXPECT_EQ(Bytes(static_cast<int32_t>(handle)), "abcde");

    // All three failures return -1. A missing file and a web address share a message, while a
    // number in place of the name is reported as a wrong argument type.
    EXPECT_EQ(CallReal(F_BufferLoad, {"missing.bin"}), -1);
    EXPECT_EQ(CallReal(F_BufferLoad, {"https://example.com/five.bin"}), -1);
    EXPECT_EQ(CallReal(F_BufferLoad, {3}), -1);
    const std::vector<std::string> expected = {"Cannot load buffer file", "Cannot load buffer file",
                                               "Illegal argument type"};
    EXPECT_EQ(g_BufferMessages, expected);
}

TEST_F(BufferFiles, LoadIntoExistingBuffers) {
    WriteDisk(m_Save + "/five.bin", "abcde");
    const int32_t fixed = NewBuffer(3, BUFFER_FIXED, "xyz");
    // From offset 1 a fixed buffer of 3 has room for two bytes, so the rest of the file is
    // dropped.
    CallReal(F_BufferLoadExt, {fixed, "five.bin", 1});
    EXPECT_EQ(Bytes(fixed), "xab");
    const int32_t grow = NewBuffer(3, BUFFER_GROW, "xyz");
    // A grow buffer is enlarged instead: offset 1 plus five bytes makes 6.
    CallReal(F_BufferLoadExt, {grow, "five.bin", 1});
    EXPECT_EQ(Bytes(grow), "xabcde");
    const int32_t partial = NewBuffer(4, BUFFER_FIXED, "....");
    // The numbers are the offset in the file, the count and the offset in the buffer: two bytes
    // from 3, "de", land at 1.
    CallReal(F_BufferLoadPartial, {partial, "five.bin", 3, 2, 1});
    EXPECT_EQ(Bytes(partial), ".de.");
    // No buffer has the handle 99, so this only adds a message.
    CallReal(F_BufferLoadExt, {99, "five.bin", 0});
    EXPECT_EQ(g_BufferMessages, std::vector<std::string>{"Illegal Buffer Index"});
}

}  // namespace KW_LOCAL
}  // namespace
