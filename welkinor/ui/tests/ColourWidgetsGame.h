// The colour widgets in the toolbar's test game: their instances in room0 and the few moves the
// tests make with them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "welkinor/ui/tests/ToolbarGame.h"

namespace toolbar_test {

// Instances of room0 and their places.
inline constexpr int32_t kRainbow = 100001;  // (624, 16)
inline constexpr int32_t kValue = 100002;    // (632, 48)
inline constexpr int32_t kColor = 100003;    // (712, 56)
inline constexpr int32_t kPalette = 100012;  // (848, 48)
inline constexpr int32_t kOpacity1 = 100014;  // (792, 24)
inline constexpr int32_t kOpacity2 = 100015;  // (912, 24)
inline constexpr int32_t kTolerance = 100029;  // (864, 732)
inline constexpr int32_t kButHSV = 100030;     // (976, 160)
inline constexpr int32_t kHueSlider = 100031;  // (832, 24)
inline constexpr int32_t kHSVApply = 100035;   // (984, 48)
inline constexpr int32_t kButPaint = 100007;   // (976, 200)

// The eleven sliders of the colour-manipulation mode: instance, object and place.
struct ModeSlider {
    int32_t id;
    const char* object;
    const char* description;
    int32_t x, y;
};
inline const ModeSlider kModeSliders[] = {
    {100031, "oHueSlider", "Hue", 832, 24},
    {100032, "oSaturationSlider", "Saturation", 832, 56},
    {100033, "oValueSlider", "Linear lightness", 600, 120},
    {100034, "oContrastSlider", "Contrast", 760, 120},
    {100036, "oLightSlider", "Lightness", 832, 88},
    {100038, "oRedSlider", "Red value", 672, 24},
    {100039, "oGreenSlider", "Green value", 672, 56},
    {100040, "oBlueSlider", "Blue value", 672, 88},
    {100041, "oRedMSlider", "Red value multiply", 512, 24},
    {100042, "oBlueMSlider", "Blue value multiply", 512, 88},
    {100043, "oGreenMSlider", "Green value multiply", 512, 56},
};

class ColourWidgets : public OpenToolbar {
protected:
    // A palette cell's colour.
    double Cell(int32_t k) const { return Element(Instance(kPalette), "color", k); }
    // The picker: oRainbow's hue, oValue's saturation and value.
    double Hue() const { return Var(Instance(kRainbow), "hue"); }
    double Saturation() const { return Var(Instance(kValue), "saturation"); }
    double Value() const { return Var(Instance(kValue), "value"); }
    double Palette(const char* name) const { return Var(Instance(kPalette), name); }
    double Ctl(const char* name) const { return Var(Controller(), name); }

    // A left drag from one point to another: pressed, held there, released there.
    void Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        Step(Press(x0, y0));
        Step(Hold(x1, y1));
        Step(At(x1, y1));
    }

    // The frame's calls of one built-in by an instance.
    std::vector<DrawCall> Calls(int32_t id, const std::string& function) const {
        std::vector<DrawCall> calls;
        for (const DrawCall& c : DrawnBy(id))
            if (c.function == function) calls.push_back(c);
        return calls;
    }
};

}  // namespace toolbar_test
