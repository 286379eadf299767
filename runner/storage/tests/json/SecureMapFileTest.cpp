// ds_map_secure_save and ds_map_secure_load: a map comes back equal on this machine; a
// changed header or a missing file loads as -1.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/tests/support/TempFolder.h"
#include "storage/DSFunctions.h"
#include "storage/LoadSave.h"
#include "storage/tests/json/JSONTestSupport.h"

namespace {
namespace KW_LOCAL {

// Gives each test its own data folder by pointing XDG_DATA_HOME at a temporary one, so saved files
// can be read and altered directly on disk.
class SecureMapFile : public JSONTest {
protected:
    void SetUp() override {
        JSONTest::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        // The text is copied because setenv may invalidate the pointer that getenv gave. An unset
        // and an empty variable are both kept as empty text, and TearDown unsets the variable for
        // both.
        oldDataHome_ = old != nullptr ? old : "";
        setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1);
        LoadSave_SetGameName("Secure");
        // The areas are reset after the variable and the game name are in place, and again in
        // TearDown once the variable is back, so that no folder from the other setting carries
        // over.
        LoadSave_ResetAreas();
    }
    void TearDown() override {
        if (oldDataHome_.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
        LoadSave_ResetAreas();
        JSONTest::TearDown();
    }
    // The game name set in SetUp is the folder under the data home in which "s.dat" lands.
    std::string FilePath() const { return dir_.Path("Secure/s.dat"); }
    std::string FileText() const {
        std::ifstream in(FilePath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int32_t Load() { return static_cast<int32_t>(Call(F_DsMapSecureLoad, {S("s.dat")}).real); }

    kwtest::TempFolder dir_{"secure_map_"};
    std::string oldDataHome_;
};

TEST_F(SecureMapFile, AMapComesBackEqualAsANewMap) {
    const int32_t map = Decode(R"({"name": "ada", "score": 42.5})");
    ASSERT_GE(map, 0);
    EXPECT_EQ(Call(F_DsMapSecureSave, {R(map), S("s.dat")}).real, 0.0);
    const std::string file = FileText();
    // The file is a header of 80 lowercase hex digits followed by the encoded map, so it must be
    // longer than the header alone.
    ASSERT_GT(file.size(), 80u);
    EXPECT_EQ(file.substr(0, 80).find_first_not_of("0123456789abcdef"), std::string::npos) << file;
    EXPECT_EQ(file.find('\n'), std::string::npos);
    const int32_t loaded = Load();
    ASSERT_GE(loaded, 0);
    // The first map is still alive, so loading has to make a new one rather than hand back the old
    // handle.
    EXPECT_NE(loaded, map);
    EXPECT_TRUE(SameJSON(Encode(loaded), Encode(map)));
    // Every file of this machine carries the same header.
    Call(F_DsMapSecureSave, {R(Decode("{}")), S("other.dat")});
    std::ifstream other(dir_.Path("Secure/other.dat"), std::ios::binary);
    // The buffer starts as zero bytes, so a short or failed read cannot match the hex digits of
    // the header.
    std::string otherHeader(80, '\0');
    other.read(otherHeader.data(), 80);
    EXPECT_EQ(otherHeader, file.substr(0, 80));
}

TEST_F(SecureMapFile, ANamelessHandleStoresAnEmptyObject) {
    // No map 999 exists, and saving it still writes a loadable file. The three characters of "{ }"
    // become "eyB9" and the closing zero byte becomes "AA==".
    Call(F_DsMapSecureSave, {R(999), S("s.dat")});
    // "{ }" and its zero byte in base64.
    EXPECT_EQ(FileText().substr(80), "eyB9AA==");
    const int32_t loaded = Load();
    ASSERT_GE(loaded, 0);
    EXPECT_TRUE(SameJSON(Encode(loaded), "{}"));
}

TEST_F(SecureMapFile, AChangedHeaderOrAMissingFileLoadsAsMinusOne) {
    // Nothing has been saved yet, so this is the missing file.
    EXPECT_EQ(Load(), -1);
    Call(F_DsMapSecureSave, {R(Decode(R"({"a": 1})")), S("s.dat")});
    std::string file = FileText();
    // The first and the last header digit are tried, so a comparison that skipped either end would
    // be noticed.
    for (const size_t at : {size_t{0}, size_t{79}}) {
        std::string changed = file;
        // The replacement is another valid hex digit and the body stays as it was, so it is the
        // differing value that gets the file refused, not its form.
        changed[at] = changed[at] == '0' ? '1' : '0';
        std::ofstream(FilePath(), std::ios::binary) << changed;
        EXPECT_EQ(Load(), -1) << at;
    }
    // Forty characters are half a header, so the file ends before there is a body to read.
    std::ofstream(FilePath(), std::ios::binary) << file.substr(0, 40);
    EXPECT_EQ(Load(), -1);
    // Each refusal is told by the -1 alone, with no error raised.
    EXPECT_TRUE(Errors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
