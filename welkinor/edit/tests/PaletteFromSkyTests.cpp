// palette_from_sky: the representatives of the sky's colours in the palette, sorted by
// saturation, the rest black, and the picker pointed at the entry of the button that picked
// last; the pass that stops at 41 representatives against the pass that goes on.
#include <algorithm>
#include <random>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/tests/EditFixture.h"

namespace {
namespace KW_LOCAL {

// Runs palette_from_sky on skies with known vertex colours and checks the 40 palette entries and
// the picker. SetUp adds the three widget instances, Sky writes the colours to the controller, and
// after the script Palette reads the entries back while ExpectPicker compares the widgets with one
// colour. Rgb packs red into the low byte, so Rgb(1, 2, 3) is 1 + 512 + 196608 = 197121. The last
// test calls both forms of Palette_Representatives directly, without the script.
double Rgb(int red, int green, int blue) { return red + green * 256 + blue * 65536; }

class PaletteFromSky : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        m_Palette = AddInstance(app::obj::oPalette);
        m_Rainbow = AddInstance(app::obj::oRainbow);
        m_Value = AddInstance(app::obj::oValue);
        app::Set(m_Palette, widget::num_colors, 40);
        app::Set(m_Palette, widget::current_color_l, 0);
        app::Set(m_Palette, widget::current_color_r, 1);
        // With last at 0 the picker follows current_color_l, here entry 0; with 1 it follows
        // current_color_r.
        app::Set(m_Palette, widget::last, 0);
        // A palette of something else before.
        for (double j = 0; j < 40; j += 1) app::Set(m_Palette, widget::color, j, Rgb(1, 2, 3));
    }
    // A sky of these vertex colours (their positions play no part).
    void Sky(const std::vector<double>& colours) {
        for (size_t v = 0; v < colours.size(); ++v) app::Set(m_Self, ctl::vertex_color, static_cast<double>(v), colours[v]);
        // The count bounds the sky: after a longer sky, old colours remain in the rows past it and
        // must not reach the palette.
        Set(ctl::num_vertices, static_cast<double>(colours.size()));
    }
    std::vector<double> Palette() {
        std::vector<double> out;
        for (double j = 0; j < 40; j += 1) out.push_back(app::Get(m_Palette, widget::color, j));
        return out;
    }
    // Asks the runtime's own colour functions, so the expected hue, saturation and value need no
    // second conversion written here.
    double Builtin(const CompiledNameRef& function, double colour) {
        CompiledLocal call;
        return app::CallReal(m_Self, m_Self, &call, function, colour);
    }
    // The picker shows the colour.
    void ExpectPicker(double colour) {
        EXPECT_EQ(app::Get(m_Rainbow, widget::hue), Builtin(fn::color_get_hue, colour));
        EXPECT_EQ(app::Get(m_Value, widget::value), Builtin(fn::color_get_value, colour));
        EXPECT_EQ(app::Get(m_Value, widget::saturation), Builtin(fn::color_get_saturation, colour));
    }

    CInstance* m_Palette = nullptr;
    CInstance* m_Rainbow = nullptr;
    CInstance* m_Value = nullptr;
};

TEST_F(PaletteFromSky, OneColourFillsTheFirstEntryAndNoneLeavesItBlack) {
    StartingDome();
    for (double v = 0; v < Get(ctl::num_vertices); v += 1) app::Set(m_Self, ctl::vertex_color, v, Rgb(30, 60, 200));
    const SkyMeshState dome = Mesh();
    Run(ksc_Script_palette_from_sky);
    std::vector<double> expected(40, 0);
    expected[0] = Rgb(30, 60, 200);
    EXPECT_EQ(Palette(), expected);
    ExpectPicker(Rgb(30, 60, 200));
    EXPECT_EQ(Mesh(), dome);
    EXPECT_TRUE(AllFaults().empty());

    // The palette still holds the blue of the first run, so an empty sky has to overwrite entry 0
    // as well.
    ClearModel();
    Run(ksc_Script_palette_from_sky);
    EXPECT_EQ(Palette(), std::vector<double>(40, 0));
    ExpectPicker(0);
}

TEST_F(PaletteFromSky, NearColoursShareTheEntryOfTheLowerIndexVertex) {
    // Both orders are tried to show that the index decides and not the brightness: 101 before 100
    // gives 101, and 100 before 101 gives 100. Red comes first because greys have saturation 0.
    for (const auto& [first, second] : std::vector<std::pair<double, double>>{{Rgb(101, 101, 101), Rgb(100, 100, 100)},
                                                                               {Rgb(100, 100, 100), Rgb(101, 101, 101)}}) {
        Sky({Rgb(255, 0, 0), first, second, first});
        Run(ksc_Script_palette_from_sky);
        std::vector<double> expected(40, 0);
        expected[0] = Rgb(255, 0, 0);
        expected[1] = first;
        EXPECT_EQ(Palette(), expected);
    }
}

TEST_F(PaletteFromSky, FortyDistantColoursEachOnceMostSaturatedFirst) {
    std::vector<double> colours;
    for (int i = 0; i < 40; ++i) colours.push_back(Rgb(6 * i, 255 - 5 * i, (37 * i) % 256));
    std::vector<double> sky = colours;
    sky.insert(sky.end(), colours.rbegin(), colours.rend());  // each twice
    Sky(sky);
    Run(ksc_Script_palette_from_sky);
    std::vector<double> palette = Palette();
    for (size_t j = 1; j < palette.size(); ++j) {
        EXPECT_GE(Builtin(fn::color_get_saturation, palette[j - 1]), Builtin(fn::color_get_saturation, palette[j])) << j;
    }
    // Equal saturations may stand in either order, so the order is checked before this sort
    // destroys it. Sorting both lists by packed value then shows that none of the 40 merged and
    // that the second copies took no entry.
    std::sort(palette.begin(), palette.end());
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(palette, colours);
}

TEST_F(PaletteFromSky, ManyColoursGiveAtMostFortyAndThePickerFollowsTheLastButton) {
    std::mt19937 random(5);
    std::vector<double> sky;
    for (int v = 0; v < 500; ++v) sky.push_back(std::uniform_int_distribution<int>(0, 16777215)(random));
    Sky(sky);
    app::Set(m_Palette, widget::current_color_l, 7);
    app::Set(m_Palette, widget::current_color_r, 3);
    app::Set(m_Palette, widget::last, 1);
    Run(ksc_Script_palette_from_sky);
    const std::vector<double> palette = Palette();
    const std::vector<double> representatives = Palette_Representatives(m_Self, m_Self, false);
    // Has to hold before the subtraction from 40 below, which is unsigned and would wrap.
    ASSERT_LE(representatives.size(), 40u);
    // More than 20 also means that entries 3 and 7, read by the picker checks, are sky colours and
    // not the black fill.
    ASSERT_GT(representatives.size(), 20u);
    double most = 0;
    for (double c : representatives) most = std::max(most, Builtin(fn::color_get_saturation, c));
    EXPECT_EQ(Builtin(fn::color_get_saturation, palette[0]), most);
    for (size_t j = 0; j < representatives.size(); ++j) {
        EXPECT_NE(std::find(sky.begin(), sky.end(), palette[j]), sky.end()) << j;
    }
    EXPECT_EQ(std::vector<double>(palette.begin() + static_cast<long>(representatives.size()), palette.end()),
              std::vector<double>(40 - representatives.size(), 0));
    ExpectPicker(palette[3]);

    // The sky is unchanged, so the second run gives the same palette and only the button differs:
    // entry 7 through current_color_l instead of entry 3.
    app::Set(m_Palette, widget::last, 0);
    Run(ksc_Script_palette_from_sky);
    ExpectPicker(palette[7]);
}

TEST_F(PaletteFromSky, APassThatStopsAtFortyOneFindsWhatTheWholePassFinds) {
    std::mt19937 random(41);
    for (int trial = 0; trial < 12; ++trial) {
        // Skies of a few colours to thousands; spread over the cube or in a narrow range.
        const int size = std::uniform_int_distribution<int>(0, trial < 6 ? 60 : 1200)(random);
        // Trials 0, 3, 6 and 9 keep each channel within 0 to 39, where many colours lie close
        // together; the others use the full 0 to 255.
        const int spread = trial % 3 == 0 ? 40 : 256;
        std::uniform_int_distribution<int> channel(0, spread - 1);
        std::vector<double> sky;
        for (int v = 0; v < size; ++v) sky.push_back(Rgb(channel(random), channel(random), channel(random)));
        Sky(sky);
        const std::vector<double> whole = Palette_Representatives(m_Self, m_Self, false);
        // Comparing the vectors covers order too: stopping early must give the same
        // representatives in the same sequence, not just as many.
        EXPECT_EQ(Palette_Representatives(m_Self, m_Self, true), whole) << trial;
        EXPECT_LE(whole.size(), 40u);
    }
}

}  // namespace KW_LOCAL
}  // namespace
