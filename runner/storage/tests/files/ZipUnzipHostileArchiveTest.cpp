// zip_unzip of hostile archives: an entry that claims more data than it holds is read as far as
// its data goes, refused, and leaves no file, and the whole archive takes memory by what it
// holds, not by what its directory claims; an entry whose name names no file (empty, ".", or
// ending in a separator) is refused rather than written in place of its folder. Sound entries
// beside them are extracted.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/tests/support/HeapWatch.h"
#include "storage/FileFunctions.h"
#include "storage/tests/files/FileAreaFixture.h"
#include "storage/tests/files/StoredArchive.h"

namespace {
namespace KW_LOCAL {

class ZipUnzipHostileArchive : public FileAreaTest {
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

TEST_F(ZipUnzipHostileArchive, EntriesThatEndBeforeTheirSizeAreRefusedAndTakeNoMemoryForIt) {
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

TEST_F(ZipUnzipHostileArchive, AnEntryCutShortByOneByteIsRefused) {
    // The last entry of the archive: its data runs into the central directory, then ends.
    WriteDisk(m_Save + "/cut.zip", kwtest::StoredArchive({{"whole.txt", "12345", 5}, {"cut.txt", "1234", 5}}));
    EXPECT_EQ(Unzip("cut.zip", "out"), 2.0);
    EXPECT_EQ(ReadDisk(m_Save + "/out/whole.txt"), "12345");
    EXPECT_FALSE(OnDisk(m_Save + "/out/cut.txt"));
}

TEST_F(ZipUnzipHostileArchive, EntriesThatNameNoFileAreRefused) {
    WriteDisk(m_Save + "/nameless.zip", kwtest::StoredArchive({{"", "empty", 5},
                                                               {".", "dot", 3},
                                                               {"sub/", "slash", 5},
                                                               {"sub/.", "subdot", 6},
                                                               {"sub/ok.txt", "ok", 2}}));
    EXPECT_EQ(Unzip("nameless.zip", "out"), 5.0);
    EXPECT_TRUE(std::filesystem::is_directory(m_Save + "/out/sub"));
    EXPECT_EQ(ReadDisk(m_Save + "/out/sub/ok.txt"), "ok");
    std::vector<std::string> inSave;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Save))
        inSave.push_back(entry.path().lexically_relative(m_Save).string());
    std::sort(inSave.begin(), inSave.end());
    EXPECT_EQ(inSave, (std::vector<std::string>{"nameless.zip", "out", "out/sub", "out/sub/ok.txt"}));
    EXPECT_NE(Log().find("UNZIP: refusing entry that names no file: ''"), std::string::npos) << Log();
    EXPECT_NE(Log().find("UNZIP: refusing entry that names no file: 'sub/.'"), std::string::npos) << Log();
}

}  // namespace KW_LOCAL
}  // namespace
