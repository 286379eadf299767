// load_spyro1_segmentation: one list of eleven numbers per sector of a Spyro 1 sky.
#include "welkinor/files/spyro/tests/SpyroGame.h"

namespace {
namespace KW_LOCAL {

// Runs the segmentation script on skies built in memory and checks what it returns along with its
// side effects: background, drawing calls, messages and the mesh count. RunText gives the number
// of an outer list whose elements are themselves list numbers, and Lists copies both levels into
// vectors so that one expectation covers the whole result. A refused file gives -1 instead of a
// list number, so that test never calls Lists.
class SectorReader : public SpyroTest {
protected:
    std::vector<std::vector<double>> Lists(double outer) {
        std::vector<std::vector<double>> lists;
        CompiledLocal call;
        const double n = app::CallReal(m_Self, m_Self, &call, spyrofn::ds_list_size, outer);
        for (double s = 0; s < n; ++s) {
            const double inner = app::CallReal(m_Self, m_Self, &call, spyrofn::ds_list_find_value, outer, s);
            std::vector<double> values;
            const double m = app::CallReal(m_Self, m_Self, &call, spyrofn::ds_list_size, inner);
            for (double k = 0; k < m; ++k) {
                values.push_back(app::CallReal(m_Self, m_Self, &call, spyrofn::ds_list_find_value, inner, k));
            }
            lists.push_back(values);
        }
        return lists;
    }
};

TEST_F(SectorReader, GivesEachSectorsPlacementWordsAndBoundsAsElevenNumbers) {
    Spyro1Sky sky;
    sky.red = 7;
    Spyro1Sector first;
    first.word0 = 11;
    // Above 2147483647, so a signed 32-bit read would give -294967296 and fail the comparison.
    first.word1 = 4000000000u;
    first.a = 3;
    first.b = -4;
    first.c = 5;
    first.vertices = {{0, 0, 0}, {2047, 100, 7}, {10, 2000, 1023}};
    first.colours = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    first.polygons = {{{0, 1, 2}, {0, 1, 1}}};
    // With no vertices the bounds keep their starting values, 99999999999 for the minima and
    // -99999999999 for the maxima.
    Spyro1Sector empty;
    empty.word0 = 21;
    empty.c = -9;
    empty.colours = {{1, 1, 1, 0}};
    Spyro1Sector one;
    one.a = -1;
    one.vertices = {{512, 256, 128}};
    sky.sectors = {first, empty, one};
    const double list = RunText(ksc_Script_load_spyro1_segmentation, PutFile("sectors.sky", SpyroSky_Bytes(sky)));
    // Each row is C, -A, -B, the two words, the three minima, then the three maxima. For the first
    // sector the largest X is 2047 + 5 = 2052, Y is 2000 - 3 = 1997 and Z is 1023 + 4 = 1027, each
    // divided by 10.24. The -0.0 entries compare equal to 0.
    EXPECT_EQ(Lists(list), (std::vector<std::vector<double>>{
                               {5, -3, 4, 11, 4000000000.0, 5 / 10.24, -3 / 10.24, 4 / 10.24, 2052 / 10.24, 1997 / 10.24,
                                1027 / 10.24},
                               {-9, -0.0, -0.0, 21, 0, 99999999999, 99999999999, 99999999999, -99999999999, -99999999999,
                                -99999999999},
                               {0, 1, -0.0, 0, 0, 50, 257 / 10.24, 12.5, 50, 257 / 10.24, 12.5},
                           }));
    EXPECT_EQ(Background(), 7);
    // The bar's right edge is 300 * s / 3 before sector s: 0, 100, 200.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"draw_set_colour 1.67772e+07", "draw_rectangle 0 0 300 300 0",
                                                 "draw_set_colour 0", "draw_rectangle 0 140 0 160 0",
                                                 "draw_rectangle 0 140 100 160 0", "draw_rectangle 0 140 200 160 0"}));
    // The mesh is not touched.
    EXPECT_EQ(SpyroTest::Get(ctl::num_vertices), 0);
}

TEST_F(SectorReader, AFileWithoutSectorsGivesAnEmptyListAfterTheWhiteSquare) {
    Spyro1Sky sky;
    const double list = RunText(ksc_Script_load_spyro1_segmentation, PutFile("none.sky", SpyroSky_Bytes(sky)));
    EXPECT_EQ(Lists(list), std::vector<std::vector<double>>{});
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"draw_set_colour 1.67772e+07", "draw_rectangle 0 0 300 300 0",
                                                 "draw_set_colour 0"}));
}

TEST_F(SectorReader, ADamagedFileIsRefusedBeforeAnythingIsMade) {
    Spyro1Sky sky;
    Spyro1Sector s;
    s.vertices = {{1, 1, 1}};
    s.colours = {{1, 1, 1, 0}};
    s.polygons = {{{0, 0, 0}, {0, 0, 0}}};
    // The first sector stays whole, so the empty drawing record below shows that the check covers
    // the later sectors before any drawing starts.
    sky.sectors = {s, s};
    SpyroFileBytes file = SpyroSky_Bytes(sky);
    file.resize(file.size() - 3);  // the last polygon cut short
    // Differs from the 0 that SetUp leaves, so the last check also notices a background that was
    // reset.
    SetBackground(5);
    EXPECT_EQ(RunText(ksc_Script_load_spyro1_segmentation, PutFile("cut.sky", file)), -1);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Invalid sky file"});
    EXPECT_EQ(Drawn(), std::vector<std::string>{});
    EXPECT_EQ(Background(), 5);
}

}  // namespace KW_LOCAL
}  // namespace
