// palette_from_sky: replaces the 40-colour palette with colours of the sky. The vertex colours
// of the whole mesh are grouped with a distance threshold (in RGB, channels 0..255) that widens
// by steps of 2√3 until at most 40 groups remain; each group is represented by its first colour
// in vertex order. The representatives go into the palette sorted by saturation, highest
// first, the rest of the palette turns black, and the colour picker is pointed at the entry of
// the button that picked last.
//
// A pass that reaches a 41st representative has failed whatever follows, so it stops there.
#include <vector>

#include "welkinor/AppScript.h"
#include "welkinor/edit/ColourChannels.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

constexpr double kPaletteSize = 40;

// One pass with threshold tol: the representatives in order, up to `limit` of them.
std::vector<double> ClusterPass(CInstance* self, CInstance* other, double tol, size_t limit) {
    CompiledLocal call;
    std::vector<double> representative;
    std::vector<Channels> channels;
    for (double i = 0; Lt(i, Get(self, num_vertices)) && representative.size() < limit; i += 1) {
        const double colour = Get(self, vertex_color, i);
        const Channels c = ChannelsOf(self, other, colour);
        bool found = false;
        for (size_t j = 0; j < representative.size() && !found; ++j) {
            const Channels& r = channels[j];
            found = Lt(CallReal(self, other, &call, fn::point_distance_3d, c.red, c.green, c.blue, r.red, r.green, r.blue), tol);
        }
        if (!found) {
            representative.push_back(colour);
            channels.push_back(c);
        }
    }
    return representative;
}

}  // namespace KW_LOCAL
}  // namespace

std::vector<double> Palette_Representatives(CInstance* self, CInstance* other, bool stopAtFortyOne) {
    using namespace app;
    using namespace KW_LOCAL;
    CompiledLocal call;
    const size_t limit = stopAtFortyOne ? static_cast<size_t>(kPaletteSize) + 1 : SIZE_MAX;
    double k = 0;
    for (;;) {
        k = k + 2;
        const double tol = CallReal(self, other, &call, fn::sqrt, k * k * 3);
        std::vector<double> representative = ClusterPass(self, other, tol, limit);
        if (Compiled_LessEqualReal(static_cast<double>(representative.size()), kPaletteSize)) return representative;
    }
}

DynValue* ksc_Script_palette_from_sky(CInstance* self, CInstance* other, DynValue* result, int argc,
                                      DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_palette_from_sky", 1);
    std::vector<double> representative;
    trace.line = 1;
    With(self, other, obj::oController, [&](CInstance* self, CInstance* other) {
        trace.line = 3;
        representative = Palette_Representatives(self, other, true);
    });

    trace.line = 30;
    With(self, other, obj::oPalette, [&](CInstance* self, CInstance* other) {
        CompiledLocal call;
        const double n = static_cast<double>(representative.size());
        trace.line = 31;
        const double g = CallReal(self, other, &call, fn::ds_grid_create, 7, n);
        for (double j = 0; Lt(j, n); j += 1) {
            trace.line = 33;
            const double colour = representative[static_cast<size_t>(j)];
            const Channels c = ChannelsOf(self, other, colour);
            const double column[7] = {colour,
                                      c.red,
                                      c.green,
                                      c.blue,
                                      CallReal(self, other, &call, fn::color_get_saturation, colour),
                                      CallReal(self, other, &call, fn::color_get_value, colour),
                                      CallReal(self, other, &call, fn::color_get_hue, colour)};
            for (int x = 0; x < 7; ++x) Call(self, other, &call, fn::ds_grid_set, g, x, j, column[x]);
        }
        trace.line = 42;
        const double sorts[6][2] = {{3, 1}, {1, 0}, {2, 0}, {6, 1}, {5, 0}, {4, 0}};
        for (const auto& sort : sorts) Call(self, other, &call, fn::ds_grid_sort, g, sort[0], sort[1]);
        trace.line = 48;
        for (double j = 0; Lt(j, n); j += 1) {
            Set(self, widget::color, j, CallReal(self, other, &call, fn::ds_grid_get, g, 0, j));
        }
        Call(self, other, &call, fn::ds_grid_destroy, g);
        trace.line = 52;
        for (double j = n; Lt(j, Get(self, widget::num_colors)); j += 1) Set(self, widget::color, j, 0);

        trace.line = 55;
        const double p = Compiled_EqualReal(Get(self, widget::last), 0) ? Get(self, widget::color, Get(self, widget::current_color_l))
                                                                        : Get(self, widget::color, Get(self, widget::current_color_r));
        trace.line = 59;
        SetOf(obj::oRainbow, widget::hue, CallReal(self, other, &call, fn::color_get_hue, p));
        SetOf(obj::oValue, widget::value, CallReal(self, other, &call, fn::color_get_value, p));
        SetOf(obj::oValue, widget::saturation, CallReal(self, other, &call, fn::color_get_saturation, p));
    });
    return result;
}
