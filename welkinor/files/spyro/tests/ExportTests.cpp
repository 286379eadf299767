// export_sky_spyro: the file it writes, the sector list it needs, and the round trip through the
// sector reader and the Spyro 1 import.
#include <filesystem>
#include <functional>

#include "welkinor/files/spyro/tests/SpyroGame.h"

namespace {
namespace KW_LOCAL {

// Fixture that builds sector lists through the game's own list functions, runs the export script
// on them and looks at the result in the test's save folder.
class SpyroExport : public SpyroTest {
protected:
    double NewList(const std::vector<double>& values) {
        CompiledLocal call;
        // List handles are plain numbers, which is why a list of sectors can itself be made by
        // NewList from the handles of its sectors.
        const double list = app::CallReal(m_Self, m_Self, &call, spyrofn::ds_list_create);
        for (double v : values) app::Call(m_Self, m_Self, &call, spyrofn::ds_list_add, list, v);
        return list;
    }
    // A sector list of n sectors, sector i [C, −A, −B, word0, word1] = [i, −i, 2i, 1000 + i, 7].
    double SectorList(int n) {
        std::vector<double> sectors;
        for (int i = 0; i < n; ++i) sectors.push_back(NewList({double(i), double(-i), double(2 * i), 1000.0 + i, 7}));
        return NewList(sectors);
    }
    void Export(const std::string& name) {
        CompiledLocal argument, result;
        DynValue_SetString(&argument, name.c_str());
        DynValue* argv[] = {&argument};
        ksc_Script_export_sky_spyro(m_Self, m_Self, &result, 1, argv);
        // The script answers -1 whether or not it wrote a file, so the tests judge success by the
        // file and the shown messages.
        EXPECT_EQ(result.real, -1);
    }
    SpyroFileBytes Saved(const std::string& name) {
        const std::string text = m_Files.ReadDisk(m_Files.m_Save + "/" + name);
        return SpyroFileBytes(text.begin(), text.end());
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(m_Files.m_Save + "/" + name); }
};

TEST_F(SpyroExport, WritesFortyOneSectorsOfTheFixedTriangleByItsTables) {
    SetBackground(16 + 32 * 256 + 48 * 65536);
    Set(spyro::sector_list, SectorList(41));
    Export("out.sky");
    const SpyroFileBytes file = Saved("out.sky");
    // The header and 41 offsets take 12 + 4 × 41 = 176 bytes. Each sector takes 24 + 12 + 12 + 8 =
    // 56, so the sectors end at 176 + 2296 = 2472, and 600 more bytes make 3072.
    ASSERT_EQ(file.size(), 3072u);
    // The header word equals the offset at which the sectors end.
    EXPECT_EQ(SpyroPeek32(file, 0), 2472u);
    EXPECT_EQ((std::vector<int>{file[4], file[5], file[6], file[7]}), (std::vector<int>{16, 32, 48, 0}));
    EXPECT_EQ(SpyroPeek32(file, 8), 41u);
    for (int i = 0; i < 41; ++i) EXPECT_EQ(SpyroSky_SectorOffset(file, i), 176u + 56u * i);
    // Sector 3: words 1003 and 7, A = 3, B = -6, V = 3, C = 3, P = 1, K = 3, the marker, the
    // vertices (0, 0, 0), (255, 0, 0), (255, 0, 255), the colours and the polygon.
    const std::vector<uint8_t> sector3(file.begin() + 176 + 3 * 56, file.begin() + 176 + 4 * 56);
    // The list entry [3, -3, 6, 1003, 7] comes back with its second and third numbers negated, as
    // A = 3 and B = -6 (0xFFFA). The vertex word 0x1FE000FF holds x = 255 from bit 21 up and z =
    // 255 in its lowest bits. Both polygon words are 0x00801000, with 1 at bit 12 and 2 at bit 22,
    // because vertices and colours are alike numbered 0, 1, 2.
    EXPECT_EQ(sector3, (std::vector<uint8_t>{0xEB, 0x03, 0, 0, 7, 0, 0, 0, 3, 0, 0xFA, 0xFF, 3, 0, 3, 0, 1, 0, 3, 0,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xE0, 0x1F, 0xFF, 0, 0xE0, 0x1F,
                                             255, 255, 0, 48, 0, 255, 0, 48, 0, 0, 255, 48, 0, 0x10, 0x80, 0,
                                             0, 0x10, 0x80, 0}));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 2472, file.end()), std::vector<uint8_t>(600, 0));
    // The type test answers 1 because 41 lies within its 10 to 300 sectors, the offsets rise and
    // the first sector carries the 0xFFFFFFFF marker.
    EXPECT_EQ(RunText(ksc_Script_spyro_sky_get_type, "out.sky"), 1);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{});
}

TEST_F(SpyroExport, ASkyExportedFromItsSectorsReadsBackTheSame) {
    // 41 sectors with words, placements on both sides of the dome's centre and a colour.
    Spyro1Sky sky = SpyroSky_EqualSectors1(41);
    for (int s = 0; s < 41; ++s) {
        // A runs through -2 to 2 and B from 7 down to -33, so both signs and zero make the trip.
        sky.sectors[s].a = s % 5 - 2;
        sky.sectors[s].b = 7 - s;
    }
    const std::string source = PutFile("source.sky", SpyroSky_Bytes(sky));
    const double sectors = RunText(ksc_Script_load_spyro1_segmentation, source);
    EXPECT_EQ(Background(), 12 + 34 * 256 + 56 * 65536);
    Set(spyro::sector_list, sectors);
    Export("copy.sky");

    // The sector reader gives the same placements and words, and the background comes back.
    SetBackground(0);
    const double again = RunText(ksc_Script_load_spyro1_segmentation, "copy.sky");
    EXPECT_EQ(Background(), 12 + 34 * 256 + 56 * 65536);
    CompiledLocal call;
    for (double s = 0; s < 41; ++s) {
        const double before = app::CallReal(m_Self, m_Self, &call, spyrofn::ds_list_find_value, sectors, s);
        const double after = app::CallReal(m_Self, m_Self, &call, spyrofn::ds_list_find_value, again, s);
        // The five numbers are C, -A, -B and the two sector words.
        for (double k = 0; k < 5; ++k) {
            EXPECT_EQ(app::CallReal(m_Self, m_Self, &call, spyrofn::ds_list_find_value, after, k),
                      app::CallReal(m_Self, m_Self, &call, spyrofn::ds_list_find_value, before, k))
                << s << " " << k;
        }
    }

    // The import gives each sector's triangle at its placement, yellow, green and blue.
    ASSERT_EQ(RunText(ksc_Script_load_spyro1_sky, "copy.sky"), 1);
    const SkyMeshState m = State();
    // No vertices merge: sector s has its x sums at 32s and 32s + 255, and 255 is not a multiple
    // of 32, so no two sectors share an x. The two corners that do share one differ in z. An
    // assertion stops the test here, since the loop below indexes by these counts.
    ASSERT_EQ(m.V(), 123u);
    ASSERT_EQ(m.F(), 41u);
    for (int s = 0; s < 41; ++s) {
        SCOPED_TRACE(s);
        // For sector 3, c = 96, a = 1 and b = 4, so its first vertex is expected at (9.375,
        // -0.09765625, -0.390625). Its vertices start at row 9, and because a is positive its
        // corners are 9, 11, 10.
        const double c = 32 * s, a = s % 5 - 2, b = 7 - s;
        const double v = 3 * s;
        EXPECT_EQ((std::array<double, 3>{m.vx[v], m.vy[v], m.vz[v]}), (std::array<double, 3>{c / 10.24, -a / 10.24, -b / 10.24}));
        EXPECT_EQ((std::array<double, 3>{m.vx[v + 1], m.vy[v + 1], m.vz[v + 1]}),
                  (std::array<double, 3>{(255 + c) / 10.24, -a / 10.24, -b / 10.24}));
        EXPECT_EQ((std::array<double, 3>{m.vx[v + 2], m.vy[v + 2], m.vz[v + 2]}),
                  (std::array<double, 3>{(255 + c) / 10.24, -a / 10.24, (255 - b) / 10.24}));
        EXPECT_EQ((std::vector<double>{m.color[v], m.color[v + 1], m.color[v + 2]}),
                  (std::vector<double>{65535, 65280, 16711680}));
        // Its normal is (0, 1, 0): it faces the centre where −A is negative, and is turned.
        const std::array<double, 3> corners = a > 0 ? std::array<double, 3>{v, v + 2, v + 1} : std::array<double, 3>{v, v + 1, v + 2};
        // Where a is 0 the triangle's plane passes through the centre and the dot product is 0, so
        // the order read is kept.
        EXPECT_EQ(m.corners[s], corners);
    }
}

// Each case breaks one condition on the sector list and expects the same message and no file.
TEST_F(SpyroExport, WritesNothingWithoutFortyOneSectorsOfFiveNumbersAndSaysSo) {
    struct Case {
        const char* what;
        // A function rather than a value, so that each list is made only when its case runs.
        std::function<double()> list;
    };
    const Case cases[] = {
        {"no list (-1)", [] { return -1.0; }},
        {"a number that names no list", [] { return 9999.0; }},
        {"forty sectors", [&] { return SectorList(40); }},
        {"a sector that is no list",
         [&] {
             const double list = SectorList(41);
             CompiledLocal call;
             app::Call(m_Self, m_Self, &call, spyrofn::ds_list_add, list, 1);
             std::vector<double> sectors;
             for (double i = 0; i < 40; ++i) {
                 sectors.push_back(app::CallReal(m_Self, m_Self, &call, spyrofn::ds_list_find_value, list, i));
             }
             // Forty real sectors and this number make 41 entries, so the length is right and only
             // entry 20 can cause the refusal.
             sectors.insert(sectors.begin() + 20, 123456.0);
             return NewList(sectors);
         }},
        {"a sector of four numbers",
         [&] {
             std::vector<double> sectors;
             // Only the last sector is short, so a check that stopped early would miss it.
             for (int i = 0; i < 41; ++i) sectors.push_back(NewList(i == 40 ? std::vector<double>{1, 2, 3, 4} : std::vector<double>{1, 2, 3, 4, 5}));
             return NewList(sectors);
         }},
        {"a text among the numbers",
         [&] {
             std::vector<double> sectors;
             for (int i = 0; i < 41; ++i) sectors.push_back(NewList({1, 2, 3, 4, 5}));
             CompiledLocal call, text;
             const double odd = NewList({1, 2});
             DynValue_SetString(&text, "3");
             DynValue list = DynValue_Real(odd);
             // The text has to go in as a value of its own, between two calls that add numbers.
             // The list ends as 1, 2, "3", 4, 5, which has the right length but the wrong kind of
             // entry in the middle.
             app::CallValues(m_Self, m_Self, &call, spyrofn::ds_list_add, &list, static_cast<DynValue*>(&text));
             app::Call(m_Self, m_Self, &call, spyrofn::ds_list_add, odd, 4, 5);
             sectors[7] = odd;
             return NewList(sectors);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up across cases, so they are cleared to let the exact comparison below see
        // this case alone.
        ShownMessages().clear();
        Set(spyro::sector_list, c.list());
        Export("none.sky");
        EXPECT_FALSE(Exists("none.sky"));
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Could not export the Spyro sky to none.sky#The sector list "
                                                            "does not hold 41 sectors of five numbers."});
    }
}

TEST_F(SpyroExport, AFileThatCannotBeWrittenIsReported) {
    // A directory already stands under the file's name, so the write fails although the sector
    // list is valid.
    std::filesystem::create_directories(m_Files.m_Save + "/blocked#1.sky");
    Set(spyro::sector_list, SectorList(41));
    Export("blocked#1.sky");
    // The "#" in the name is expected escaped as "\#", so that it is shown as a character; the
    // bare one after the name breaks the line.
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Could not export the Spyro sky to blocked\\#1.sky#The file could "
                                                        "not be written."});
}

}  // namespace KW_LOCAL
}  // namespace
