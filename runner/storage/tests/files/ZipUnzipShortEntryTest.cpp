// zip_unzip of archives whose entries claim more data than they hold: such an entry is read as
// far as its data goes, refused, and leaves no file; the whole archive takes memory by what it
// holds, not by what its directory claims; sound entries beside it are extracted.
#include <cstdint>
#include <string>
#include <vector>

#include "core/tests/support/HeapWatch.h"
#include "storage/FileFunctions.h"
#include "storage/tests/files/FileAreaFixture.h"
#include "storage/tests/files/StoredArchive.h"

namespace {

class ZipUnzipShortEntry : public FileAreaTest {
protected:
    double Unzip(const std::string& archive, const std::string& folder) {
        static const BuiltinHandler handler = [] {
            InitFileFunctions();
            int index = -1;
            BuiltinHandler found = nullptr;
            if (Code_Function_Find("zip_unzip", &index)) Function_GetInfo(index, nullptr, &found, nullptr, nullptr);
            return found;
        }();
        if (handler == nullptr) {
            ADD_FAILURE() << "zip_unzip is not registered";
            return -1;
        }
        return CallReal(handler, {archive, folder});
    }
};

constexpr uint32_t kMiB = 1024 * 1024;

TEST_F(ZipUnzipShortEntry, EntriesThatEndBeforeTheirSizeAreRefusedAndTakeNoMemoryForIt) {
    // Twenty one-byte entries, each claiming 250 MiB, around one sound entry.
    std::vector<kwtest::StoredEntry> entries;
    for (int i = 0; i < 20; ++i) entries.push_back({"big" + std::to_string(i) + ".bin", "x", 250 * kMiB});
    entries.insert(entries.begin() + 10, kwtest::StoredEntry{"sound.txt", "all of it", 9});
    WriteDisk(m_Save + "/hostile.zip", kwtest::StoredArchive(entries));

    double count = 0;
    const int64_t peak = kwtest::HeapPeakOf([&] { count = Unzip("hostile.zip", "out"); });
    EXPECT_EQ(count, 21.0);
    EXPECT_LT(peak, 4 * static_cast<int64_t>(kMiB));
    EXPECT_EQ(ReadDisk(m_Save + "/out/sound.txt"), "all of it");
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(OnDisk(m_Save + "/out/big" + std::to_string(i) + ".bin")) << i;
    EXPECT_NE(Log().find("read underflow detected"), std::string::npos);
    EXPECT_NE(Log().find("big0.bin"), std::string::npos);
}

TEST_F(ZipUnzipShortEntry, AnEntryCutShortByOneByteIsRefused) {
    // The last entry of the archive: its data runs into the central directory, then ends.
    WriteDisk(m_Save + "/cut.zip", kwtest::StoredArchive({{"whole.txt", "12345", 5}, {"cut.txt", "1234", 5}}));
    EXPECT_EQ(Unzip("cut.zip", "out"), 2.0);
    EXPECT_EQ(ReadDisk(m_Save + "/out/whole.txt"), "12345");
    EXPECT_FALSE(OnDisk(m_Save + "/out/cut.txt"));
}

}  // namespace
