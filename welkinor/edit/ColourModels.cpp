// The editor's colours (red + green × 256 + blue × 65536) to and from other colour models:
// hue, saturation and lightness on 0..255 scales (colour_to_hsl, make_colour_hsl), and the
// other hue-saturation-value scripts (colour_get_saturation2, colour_get_value2,
// make_colour_hsv2). A hue of 255 is a full turn: 0 red, 85 green, 170 blue.
#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/edit/ColourChannels.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// One channel (0..1) of a lightness-saturation pair p, q at the channel's position t on the hue
// circle.
double HueChannel(double p, double q, double t) {
    // The four cases join into one trapezoid over the circle: a rise from p to q in the first
    // sixth, q up to a half, a fall back to p by two thirds, then p. The tests rely on t lying in
    // 0..1 and on their order. With p = 0 and q = 1, t = 1/12 gives 0.5.
    if (Compiled_LessReal(6 * t - 1, 0)) return p + ((q - p) * 6) * t;
    if (Compiled_LessReal(2 * t - 1, 0)) return q;
    if (Compiled_LessReal(3 * t - 2, 0)) return p + ((q - p) * (0.666666666666667 - t)) * 6;
    return p;
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_colour_to_hsl(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_colour_to_hsl", 1);
    CompiledLocal hsl, call;
    trace.line = 1;
    const Channels channel = ChannelsOf(self, other, Arg(argc, args, 0));
    const double r = channel.red / 255;
    const double g = channel.green / 255;
    const double b = channel.blue / 255;
    trace.line = 4;
    const double mn = CallReal(self, other, &call, fn::min, r, g, b);
    const double mx = CallReal(self, other, &call, fn::max, r, g, b);
    const double l = (mn + mx) / 2;
    double h = 0;
    double s = 0;
    trace.line = 7;
    // Equal channels make a grey, whose hue and saturation stay 0. Skipping it also avoids
    // dividing by zero, as the spread is a divisor below.
    if (!Eq(mn, mx)) {
        trace.line = 11;
        // The divisor is the widest spread possible at this lightness, which keeps s within 0..1.
        // Channels 1, 0.5, 0.5 have l = 0.75 and s = 0.5 / 0.5 = 1.
        if (Compiled_LessReal(l, 0.5)) {
            s = (mx - mn) / (mx + mn);
        } else {
            s = (mx - mn) / (2 - mx - mn);
        }
        trace.line = 15;
        // The hue is counted in sixths of a turn from the largest channel, red winning ties. With
        // red largest and blue above green the quotient is negative, so 6 brings it back into the
        // circle: 255, 0, 255 gives -1, then 5, stored as 212.5.
        if (Eq(r, mx)) {
            h = (g - b) / (mx - mn);
            if (Lt(g, b)) h = h + 6;
        } else if (Eq(g, mx)) {
            h = 2 + (b - r) / (mx - mn);
        } else {
            h = 4 + (r - g) / (mx - mn);
        }
    }
    trace.line = 24;
    SetAt(&hsl, 0.0, h / 6 * 255);
    SetAt(&hsl, 1.0, s * 255);
    SetAt(&hsl, 2.0, l * 255);
    return Compiled_Return(result, &hsl);
}

DynValue* ksc_Script_make_colour_hsl(CInstance* self, CInstance* other, DynValue* result, int argc,
                                     DynValue** args) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_make_colour_hsl", 1);
    CompiledLocal call;
    trace.line = 1;
    // fmod keeps the sign of its dividend, so the two added turns let hues down to -510 wrap
    // properly. The colour tool can pass negative ones: -51 becomes 1.8, then 0.8.
    const double H = std::fmod(Arg(argc, args, 0) / 255 + 2, 1);
    const double S = CallReal(self, other, &call, fn::median, 0, Arg(argc, args, 1) / 255, 1);
    const double L = CallReal(self, other, &call, fn::median, 0, Arg(argc, args, 2) / 255, 1);
    trace.line = 4;
    // Without saturation the hue has no effect, and the lightness alone gives the grey.
    if (Compiled_EqualReal(S, 0)) {
        return ReturnReal(result, CallReal(self, other, &call, fn::make_color_hsv, 0, 0, L * 255));
    }
    trace.line = 7;
    double q;
    // q is the largest channel and p the smallest, with L as their mean. L = 0.25 and S = 0.5 give
    // q = 0.375 and p = 0.125, from which colour_to_hsl finds the same saturation again.
    if (Compiled_LessReal(L, 0.5)) {
        q = L * (1 + S);
    } else {
        q = (L + S) - L * S;
    }
    const double p = 2 * L - q;
    trace.line = 12;
    // Red and blue are read a third of a turn either side of green. The added turn keeps blue's
    // position from going negative when H is below a third.
    const double tR = std::fmod((H + 0.333333333333333) + 1, 1);
    const double tG = std::fmod(H + 1, 1);
    const double tB = std::fmod((H - 0.333333333333333) + 1, 1);
    trace.line = 15;
    const double R = HueChannel(p, q, tR);
    const double G = HueChannel(p, q, tG);
    const double B = HueChannel(p, q, tB);
    trace.line = 30;
    // The median of three values acts as a clamp, so rounding cannot push a channel outside
    // 0..255.
    const double red = CallReal(self, other, &call, fn::median, 0, R * 255, 255);
    const double green = CallReal(self, other, &call, fn::median, 0, G * 255, 255);
    const double blue = CallReal(self, other, &call, fn::median, 0, B * 255, 255);
    return ReturnReal(result, CallReal(self, other, &call, fn::make_color_rgb, red, green, blue));
}

DynValue* ksc_Script_colour_get_saturation2(CInstance* self, CInstance* other, DynValue* result, int argc,
                                            DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_colour_get_saturation2", 1);
    CompiledLocal call;
    trace.line = 1;
    const Channels c = ChannelsOf(self, other, Arg(argc, args, 0));
    const double largest = CallReal(self, other, &call, fn::max, c.red, c.green, c.blue);
    const double smallest = CallReal(self, other, &call, fn::min, c.red, c.green, c.blue);
    // The spread is not divided by the largest channel, so dark colours score low: 100, 50, 50
    // gives 50.
    return ReturnReal(result, largest - smallest);
}

DynValue* ksc_Script_colour_get_value2(CInstance* self, CInstance* other, DynValue* result, int argc,
                                       DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_colour_get_value2", 1);
    trace.line = 1;
    const Channels c = ChannelsOf(self, other, Arg(argc, args, 0));
    // This is the plain mean of the channels, unrounded: pure red gives 85.
    return ReturnReal(result, ((c.red + c.green) + c.blue) / 3);
}

DynValue* ksc_Script_make_colour_hsv2(CInstance* self, CInstance* other, DynValue* result, int argc,
                                      DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_make_colour_hsv2", 1);
    CompiledLocal call;
    trace.line = 1;
    // Saturation and value are fixed at 255, so the hue alone decides the colour.
    const double hsv = CallReal(self, other, &call, fn::make_color_hsv, Arg(argc, args, 0), 255, 255);
    trace.line = 2;
    const Channels c = ChannelsOf(self, other, hsv);
    return ReturnReal(result, CallReal(self, other, &call, fn::make_color_rgb, c.red, c.green, c.blue));
}
