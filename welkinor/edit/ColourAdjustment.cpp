// apply_color_transformation: recolours the targeted vertices from the colours saved when the
// colour tool was entered or last applied (vertcolor), by the eleven sliders' values. Each call
// starts again from the saved colours, so calling it while a slider moves previews the current
// settings and never accumulates.
//
// Targets are the selected vertices, or every vertex when none is selected, and of those only
// the vertices of the current layer. A target that names no vertex is skipped, and a vertex
// without a saved colour (one that came into being after the save) starts from its current
// colour: vertcolor is never read past its end.
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// A slider's value above 0.5 moves x towards the top of its range, below 0.5 towards 0.
double Towards(CInstance* self, CInstance* other, double x, double slider, double top) {
    CompiledLocal call;
    if (Compiled_LessReal(slider, 0.5)) return CallReal(self, other, &call, fn::lerp, 0, x, slider + slider);
    return CallReal(self, other, &call, fn::lerp, x, top, (slider + slider) - 1);
}

double Clamp(CInstance* self, CInstance* other, double x) {
    CompiledLocal call;
    return CallReal(self, other, &call, fn::median, 0, x, 255);
}

struct Sliders {
    double hue, sat, lin, light, con;
    double add[3];
    double mul[3];
};

Sliders ReadSliders() {
    Sliders s;
    s.hue = GetOf(obj::oHueSlider, widget::value);
    s.sat = GetOf(obj::oSaturationSlider, widget::value);
    s.lin = GetOf(obj::oValueSlider, widget::value);
    s.light = GetOf(obj::oLightSlider, widget::value);
    s.con = GetOf(obj::oContrastSlider, widget::value);
    s.add[0] = GetOf(obj::oRedSlider, widget::value);
    s.add[1] = GetOf(obj::oGreenSlider, widget::value);
    s.add[2] = GetOf(obj::oBlueSlider, widget::value);
    s.mul[0] = GetOf(obj::oRedMSlider, widget::value);
    s.mul[1] = GetOf(obj::oGreenMSlider, widget::value);
    s.mul[2] = GetOf(obj::oBlueMSlider, widget::value);
    return s;
}

// The new colour of vertex v from its saved colour s0.
void Transform(CInstance* self, CInstance* other, const Sliders& k, double v, double s0, StackTraceEntry& trace) {
    CompiledLocal hsl, call;
    const CompiledNameRef* const channelOf[3] = {&fn::color_get_red, &fn::color_get_green, &fn::color_get_blue};

    // Multiply, then add, per channel.
    trace.line = 20;
    double x[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = Clamp(self, other, (k.mul[i] + k.mul[i]) * CallReal(self, other, &call, *channelOf[i], s0));
    }
    trace.line = 24;
    for (int i = 0; i < 3; ++i) x[i] = Towards(self, other, x[i], k.add[i], 255);
    trace.line = 33;
    Set(self, c, CallReal(self, other, &call, fn::make_color_rgb, x[0], x[1], x[2]));

    // Saturation, lightness and contrast on hue, saturation and lightness.
    trace.line = 34;
    CallScript(ksc_Script_colour_to_hsl, self, other, &hsl, Get(self, c));
    const double h = At(&hsl, 0.0);
    double s = At(&hsl, 1.0);
    double l = At(&hsl, 2.0);
    trace.line = 38;
    s = Towards(self, other, s, k.sat, 255);
    trace.line = 42;
    l = Towards(self, other, l, k.light, 255);
    trace.line = 46;
    if (Compiled_LessReal(k.con, 0.5)) {
        l = CallReal(self, other, &call, fn::lerp, 127, l, k.con + k.con);
    } else {
        const double towards = CallReal(self, other, &call, fn::sign, l - 127.5) * 127 + 127;
        l = CallReal(self, other, &call, fn::lerp, l, towards, (k.con + k.con) - 1);
        s = CallReal(self, other, &call, fn::lerp, s, 255, (k.con + k.con) - 1);
    }
    trace.line = 53;
    Set(self, vertex_color, v,
        Compiled_Real(CallScript(ksc_Script_make_colour_hsl, self, other, &call, (k.hue - 0.5) * 255 + h, s, l)));

    // Linear lightness: a blend towards black or white.
    trace.line = 54;
    if (Compiled_LessReal(k.lin, 0.5)) {
        Set(self, vertex_color, v, CallReal(self, other, &call, fn::merge_color, 0, Get(self, vertex_color, v), k.lin + k.lin));
    } else {
        Set(self, vertex_color, v,
            CallReal(self, other, &call, fn::merge_color, Get(self, vertex_color, v), 16777215, (k.lin + k.lin) - 1));
    }

    // Contrast on the channels.
    trace.line = 58;
    const double contrast = k.con + k.con;
    double y[3];
    for (int i = 0; i < 3; ++i) {
        const double channel = CallReal(self, other, &call, *channelOf[i], Get(self, vertex_color, v));
        y[i] = Clamp(self, other, (channel - 127) * contrast + 127);
    }
    trace.line = 62;
    Set(self, vertex_color, v, CallReal(self, other, &call, fn::make_color_rgb, y[0], y[1], y[2]));
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_apply_color_transformation(CInstance* self, CInstance* other, DynValue* result, int argc,
                                                DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_apply_color_transformation", 1);
    trace.line = 1;
    With(self, other, obj::oController, [&](CInstance* self, CInstance* other) {
        trace.line = 2;
        const Sliders sliders = ReadSliders();
        trace.line = 13;
        const bool selection = Compiled_GreaterReal(Get(self, num_selected_vertices), 0);
        const CompiledNameRef& count = selection ? num_selected_vertices : num_vertices;
        for (double i = 0; Lt(i, Get(self, count)); i += 1) {
            trace.line = 15;
            const double v = selection ? Get(self, selected_vertex, i) : i;
            if (Compiled_LessReal(v, 0) || !Lt(v, Get(self, num_vertices))) continue;
            trace.line = 16;
            if (Ne(Get(self, vertex_layer, v), Get(self, current_layer))) continue;
            trace.line = 18;
            const double s0 = HasElement(Var(self, vertcolor), v) ? Get(self, vertcolor, v) : Get(self, vertex_color, v);
            Transform(self, other, sliders, v, s0, trace);
        }
    });
    return result;
}
