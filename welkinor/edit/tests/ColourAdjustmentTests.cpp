// apply_color_transformation: the eleven sliders, the targets (current layer, selection), the
// preview that always starts from the saved colours, and saved colours that are missing.
#include <map>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/tests/EditFixture.h"

namespace {
namespace KW_LOCAL {

double Rgb(int red, int green, int blue) { return red + green * 256 + blue * 65536; }

using namespace app::obj;

class ColourAdjustment : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        for (int32_t slider = oHueSlider; slider <= oBlueMSlider; ++slider) m_Slider[slider] = AddInstance(slider);
        // Two triangles; vertices 0-3 in layer 0, vertex 4 in layer 1.
        Build({{60, 0}, {60, 40}, {75, 20}, {45, 20}, {50, 60}}, {{0, 1, 2}, {1, 0, 3}});
        app::Set(m_Self, ctl::vertex_layer, 4, 1);
        Neutral();
    }
    void Neutral() {
        for (auto& [object, instance] : m_Slider) app::Set(instance, widget::value, 0.5);
    }
    void Slide(int32_t slider, double value) { app::Set(m_Slider.at(slider), widget::value, value); }
    // Every vertex takes the colour; the tool is entered (the colours saved).
    void Paint(double colour) {
        for (double v = 0; v < Get(ctl::num_vertices); v += 1) app::Set(m_Self, ctl::vertex_color, v, colour);
        Enter();
    }
    void Enter() {
        for (double v = 0; v < Get(ctl::num_vertices); v += 1) {
            app::Set(m_Self, ctl::vertcolor, v, app::Get(m_Self, ctl::vertex_color, v));
        }
    }
    double ColourOf(double v) { return app::Get(m_Self, ctl::vertex_color, v); }
    std::vector<double> Colours() { return Mesh().color; }

    std::map<int32_t, CInstance*> m_Slider;
};

TEST_F(ColourAdjustment, EachSliderOnOneColour) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, double>> sliders;
        double from, to;
    };
    const Case cases[] = {
        {"neutral: the truncated round trip", {}, Rgb(200, 100, 50), Rgb(200, 99, 49)},
        {"neutral: primaries unchanged", {}, Rgb(0, 0, 255), Rgb(0, 0, 255)},
        {"neutral: greys unchanged", {}, Rgb(77, 77, 77), Rgb(77, 77, 77)},
        {"hue at 0", {{oHueSlider, 0}}, Rgb(255, 0, 0), Rgb(0, 255, 255)},
        {"hue at 1", {{oHueSlider, 1}}, Rgb(255, 0, 0), Rgb(0, 255, 255)},
        {"contrast at 1", {{oContrastSlider, 1}}, Rgb(200, 100, 50), Rgb(0, 0, 0)},
        {"contrast at 0", {{oContrastSlider, 0}}, Rgb(200, 100, 50), Rgb(127, 127, 127)},
        {"linear lightness at 0", {{oValueSlider, 0}, {oHueSlider, 0.2}, {oRedSlider, 0.9}}, Rgb(200, 100, 50), 0},
        {"linear lightness at 1", {{oValueSlider, 1}, {oSaturationSlider, 0}, {oBlueMSlider, 0.1}}, Rgb(200, 100, 50),
         Rgb(255, 255, 255)},
        {"red add at 1", {{oRedSlider, 1}}, Rgb(200, 100, 50), Rgb(255, 99, 49)},
        {"red add at 0", {{oRedSlider, 0}}, Rgb(200, 100, 50), Rgb(0, 100, 50)},
        {"red multiply at 1", {{oRedMSlider, 1}}, Rgb(200, 100, 50), Rgb(255, 99, 49)},
        {"blue multiply at 0", {{oBlueMSlider, 0}}, Rgb(0, 0, 255), Rgb(0, 0, 0)},
        {"lightness at 1", {{oLightSlider, 1}}, Rgb(0, 0, 0), Rgb(255, 255, 255)},
        {"saturation at 1", {{oSaturationSlider, 1}}, Rgb(255, 255, 255), Rgb(255, 255, 255)},
        {"saturation at 0", {{oSaturationSlider, 0}}, Rgb(255, 0, 0), Rgb(127, 127, 127)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Neutral();
        for (const auto& [slider, value] : c.sliders) Slide(slider, value);
        Paint(c.from);
        Run(ksc_Script_apply_color_transformation);
        EXPECT_EQ(ColourOf(0), c.to);
        EXPECT_EQ(ColourOf(4), c.from) << "another layer";
        EXPECT_TRUE(AllFaults().empty());
    }
    // c holds the colour after the channel steps of the last target.
    Neutral();
    Slide(oRedSlider, 1);
    Paint(Rgb(200, 100, 50));
    Run(ksc_Script_apply_color_transformation);
    EXPECT_EQ(Get(ctl::c), Rgb(255, 100, 50));
}

TEST_F(ColourAdjustment, OnlyCurrentLayerTargetsChangeAndTheSelectionNarrowsThem) {
    Paint(Rgb(10, 200, 30));
    Slide(oValueSlider, 0);  // every target turns black
    Run(ksc_Script_apply_color_transformation);
    EXPECT_EQ(Colours(), (std::vector<double>{0, 0, 0, 0, Rgb(10, 200, 30)}));

    Paint(Rgb(10, 200, 30));
    Select({3, 4, 1});
    Run(ksc_Script_apply_color_transformation);
    EXPECT_EQ(Colours(), (std::vector<double>{Rgb(10, 200, 30), 0, Rgb(10, 200, 30), 0, Rgb(10, 200, 30)}));

    // In layer 1 the other vertices are the targets.
    Select({});
    Set(ctl::current_layer, 1);
    Paint(Rgb(10, 200, 30));
    Run(ksc_Script_apply_color_transformation);
    EXPECT_EQ(Colours(), (std::vector<double>{Rgb(10, 200, 30), Rgb(10, 200, 30), Rgb(10, 200, 30), Rgb(10, 200, 30), 0}));
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(ColourAdjustment, EveryCallStartsFromTheSavedColours) {
    const std::vector<double> start = {Rgb(200, 100, 50), Rgb(1, 0, 5), Rgb(100, 150, 200), Rgb(9, 9, 9), Rgb(255, 0, 0)};
    for (size_t v = 0; v < start.size(); ++v) app::Set(m_Self, ctl::vertex_color, static_cast<double>(v), start[v]);
    Enter();
    Slide(oHueSlider, 0.3);
    Slide(oGreenSlider, 0.8);
    Slide(oContrastSlider, 0.6);
    Run(ksc_Script_apply_color_transformation);
    const std::vector<double> once = Colours();
    EXPECT_NE(once, start);
    Run(ksc_Script_apply_color_transformation);
    EXPECT_EQ(Colours(), once);
    // Back at neutral the preview shows the saved colours' round trip, not a second shift.
    Neutral();
    Run(ksc_Script_apply_color_transformation);
    EXPECT_EQ(Colours(), (std::vector<double>{Rgb(200, 99, 49), Rgb(0, 0, 5), Rgb(100, 150, 199), Rgb(9, 9, 9),
                                              Rgb(255, 0, 0)}));
}

TEST_F(ColourAdjustment, MissingSavedColoursAndTargetsThatNameNoVertex) {
    Paint(Rgb(200, 100, 50));
    // A vertex made after the tool was entered has no saved colour: it starts from its own.
    const double added = AddDomeVertex(55, 10);
    app::Set(m_Self, ctl::vertex_color, added, Rgb(0, 0, 255));
    Slide(oBlueMSlider, 0);
    Run(ksc_Script_apply_color_transformation);
    EXPECT_EQ(ColourOf(added), 0);
    EXPECT_EQ(static_cast<int>(ColourOf(0)) / 65536, 0);  // the saved (200, 100, 50) without its blue

    // Selection entries past the vertices, or negative, are skipped; nothing is written there.
    Neutral();
    Paint(Rgb(200, 100, 50));
    Select({-1, 0, 6, 40});
    Run(ksc_Script_apply_color_transformation);
    EXPECT_EQ(ColourOf(0), Rgb(200, 99, 49));
    EXPECT_EQ(ColourOf(1), Rgb(200, 100, 50));
    EXPECT_EQ(app::Var(m_Self, ctl::vertex_color)->arr->rows[0].length, 6);

    // Never entered: every colour counts as saved as it is.
    Select({});
    DynValue_SetUndefined(app::Var(m_Self, ctl::vertcolor));
    Slide(oValueSlider, 1);
    Run(ksc_Script_apply_color_transformation);
    const double white = Rgb(255, 255, 255);
    EXPECT_EQ(Colours(), (std::vector<double>{white, white, white, white, Rgb(200, 100, 50), white}));
    EXPECT_EQ(m_Guard->MainText(), "");
}

// A sky of more than 32,000 vertices keeps its saved colours in more than one row of vertcolor:
// a vertex numbered 32,000 or above starts from its saved colour too, so a preview dropped back
// to neutral shows the saved colour's round trip, not the earlier preview's black.
TEST_F(ColourAdjustment, SavedColoursPastTheFirstRowAreTheStart) {
    constexpr double kVertices = 32005;
    for (double v = 5; v < kVertices; v += 1) app::Set(m_Self, ctl::vertex_layer, v, 0);
    Set(ctl::num_vertices, kVertices);
    Paint(Rgb(200, 100, 50));
    Select({31999, 32000, 32004});
    Slide(oValueSlider, 0);
    Run(ksc_Script_apply_color_transformation);
    for (const double v : {31999, 32000, 32004}) EXPECT_EQ(ColourOf(v), 0) << v;
    Neutral();
    Run(ksc_Script_apply_color_transformation);
    for (const double v : {31999, 32000, 32004}) EXPECT_EQ(ColourOf(v), Rgb(200, 99, 49)) << v;
    EXPECT_EQ(ColourOf(32001), Rgb(200, 100, 50));
    EXPECT_EQ(m_Guard->MainText(), "");
}

TEST_F(ColourAdjustment, ASliderCallingItChangesTheController) {
    Paint(Rgb(200, 100, 50));
    Slide(oRedSlider, 0);
    CompiledLocal result;
    CInstance* slider = m_Slider.at(oRedSlider);
    ksc_Script_apply_color_transformation(slider, slider, &result, 0, nullptr);
    EXPECT_EQ(ColourOf(0), Rgb(0, 100, 50));
    EXPECT_EQ(app::Get(slider, widget::value), 0);
}

}  // namespace KW_LOCAL
}  // namespace
