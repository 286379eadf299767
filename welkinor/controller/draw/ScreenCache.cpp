// Section 10, the screen cache and the layer statistics, run every frame whatever the tool:
// every vertex, from the last down to the first (so the first store grows each cache array to
// its full length at once), projected as convert_3d projects it (the camera read once for the
// pass) into vertex_x2d, vertex_y2d and vertex_d2d; and per layer from min_layer to max_layer the number of its vertices and the
// mean red, green and blue of their colours, kept with their fractions (0 for an empty layer).
//
// The counts and sums are added up in the pass and stored into the layer arrays when it ends
// (LayerSums), leaving in them what adding into them vertex by vertex leaves.
//
// A vertex whose layer has no element among those the reset sets to 0 (a loaded file can give
// a vertex any layer, even a negative one) is left out of the statistics: counting it would
// need a negative index, or add to sums that nothing resets, so they would grow frame by frame.
//
// This file also joins the names of the dome's drawing sections to the link record.
#include <optional>
#include <vector>

#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DomeDrawNames.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/VertexScreenPoint.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"
#include "welkinor/link/LinkRecord.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

CompiledNameRef* const kVariables[] = {&ctl::layer_red, &ctl::layer_green, &ctl::layer_blue, nullptr};
CompiledNameRef* const kFunctions[] = {
    &dome::colour_get_red,
    &dome::colour_get_green,
    &dome::colour_get_blue,
    &dome::make_colour_rgb,
    &dome::d3d_primitive_begin,
    &dome::d3d_vertex_colour,
    &dome::d3d_primitive_end,
    &dome::d3d_set_hidden,
    &dome::d3d_set_zwriteenable,
    &dome::d3d_transform_add_translation,
    &dome::d3d_transform_add_rotation_x,
    &dome::d3d_transform_add_rotation_z,
    &dome::d3d_model_draw,
    nullptr,
};
CompiledNameRef* const* Variables() { return kVariables; }
CompiledNameRef* const* Functions() { return kFunctions; }
const WelkinorLinkModule kDomeDrawNames(Variables, Functions);

// The elements of the per-layer arrays that the reset covered, lowest and highest (none while
// `last` is below `first`).
struct LayerElements {
    int32_t first = 0;
    int32_t last = -1;
    void Add(int32_t element) {
        if (last < first) {
            first = last = element;
            return;
        }
        if (element < first) first = element;
        if (element > last) last = element;
    }
    bool Holds(int32_t element) const { return element >= first && element <= last; }
};

// The counts and colour sums of the layers the reset covered, added up in the pass in the
// order the pass takes the vertices and stored once it is done: each layer's elements end
// holding what adding into them vertex by vertex would leave, as the reset left them at 0.
// Kept where every element the reset covered is one the arrays hold (none below 0).
class LayerSums {
public:
    static bool Serves(const LayerElements& reset) {
        return reset.last >= reset.first && reset.first >= 0 && reset.last - reset.first < (1 << 20);
    }
    explicit LayerSums(const LayerElements& reset) : m_First(reset.first) {
        m_Sums.assign(static_cast<size_t>(reset.last - reset.first + 1), Sums{});
    }
    void AddVertex(int32_t layer) { At(layer).count += 1; }
    void AddRed(int32_t layer, double red) { At(layer).red += red; }
    void AddGreen(int32_t layer, double green) { At(layer).green += green; }
    void AddBlue(int32_t layer, double blue) { At(layer).blue += blue; }
    // The sums stored at the lines that add them up, for each layer a vertex was added to.
    void Store(DrawFrame& f) const {
        using namespace app;
        using namespace ctl;
        for (size_t k = 0; k < m_Sums.size(); ++k) {
            const Sums& s = m_Sums[k];
            if (!s.counted) continue;
            const double layer = static_cast<double>(m_First) + static_cast<double>(k);
            f.trace.line = 300;
            Set(f.self, layer_vertices, layer, s.count);
            f.trace.line = 301;
            Set(f.self, layer_red, layer, s.red);
            f.trace.line = 302;
            Set(f.self, layer_green, layer, s.green);
            f.trace.line = 303;
            Set(f.self, layer_blue, layer, s.blue);
        }
    }

private:
    struct Sums {
        double count = 0, red = 0, green = 0, blue = 0;
        bool counted = false;
    };
    Sums& At(int32_t layer) {
        Sums& s = m_Sums[static_cast<size_t>(layer - m_First)];
        s.counted = true;
        return s;
    }
    int32_t m_First;
    std::vector<Sums> m_Sums;
};

}  // namespace KW_LOCAL
}  // namespace

void Section10_ScreenCache(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    CInstance* other = f.other;

    // The reset: every layer's count and colour sums to 0.
    KW_LOCAL::LayerElements reset;
    f.trace.line = 285;
    for (double i = Get(self, min_layer); Compare(i, Get(self, max_layer)) <= 0; i += 1) {
        f.trace.line = 286;
        Set(self, layer_vertices, i, 0);
        f.trace.line = 287;
        Set(self, layer_red, i, 0);
        f.trace.line = 288;
        Set(self, layer_green, i, 0);
        f.trace.line = 289;
        Set(self, layer_blue, i, 0);
        reset.Add(ToIndex(i));
        f.trace.line = 285;
    }

    // Every vertex projected, and counted into its layer.
    std::optional<KW_LOCAL::LayerSums> sums;
    if (KW_LOCAL::LayerSums::Serves(reset)) sums.emplace(reset);
    VertexScreenPoints points(f);
    f.trace.line = 292;
    for (double i = Get(self, num_vertices) - 1; Compiled_GreaterEqualReal(i, 0); i -= 1) {
        points.Cache(i, 293);
        f.trace.line = 298;
        const double layer = Get(self, vertex_layer, i);
        f.trace.line = 299;
        const double colour = Get(self, vertex_color, i);
        f.trace.line = 292;
        if (!reset.Holds(ToIndex(layer))) continue;
        if (sums) {
            const int32_t element = ToIndex(layer);
            f.trace.line = 300;
            sums->AddVertex(element);
            f.trace.line = 301;
            sums->AddRed(element, CallReal(self, other, &f.call, dome::colour_get_red, colour));
            f.trace.line = 302;
            sums->AddGreen(element, CallReal(self, other, &f.call, dome::colour_get_green, colour));
            f.trace.line = 303;
            sums->AddBlue(element, CallReal(self, other, &f.call, dome::colour_get_blue, colour));
            f.trace.line = 292;
            continue;
        }
        f.trace.line = 300;
        Set(self, layer_vertices, layer, Get(self, layer_vertices, layer) + 1);
        f.trace.line = 301;
        Set(self, layer_red, layer, Get(self, layer_red, layer) + CallReal(self, other, &f.call, dome::colour_get_red, colour));
        f.trace.line = 302;
        Set(self, layer_green, layer,
            Get(self, layer_green, layer) + CallReal(self, other, &f.call, dome::colour_get_green, colour));
        f.trace.line = 303;
        Set(self, layer_blue, layer,
            Get(self, layer_blue, layer) + CallReal(self, other, &f.call, dome::colour_get_blue, colour));
        f.trace.line = 292;
    }
    if (sums) sums->Store(f);

    // The sums made means; an empty layer keeps 0, 0, 0.
    f.trace.line = 306;
    for (double i = Get(self, min_layer); Compare(i, Get(self, max_layer)) <= 0; i += 1) {
        f.trace.line = 307;
        const double count = Get(self, layer_vertices, i);
        if (Compiled_GreaterReal(count, 0)) {
            f.trace.line = 308;
            Set(self, layer_red, i, Get(self, layer_red, i) / count);
            f.trace.line = 309;
            Set(self, layer_green, i, Get(self, layer_green, i) / count);
            f.trace.line = 310;
            Set(self, layer_blue, i, Get(self, layer_blue, i) / count);
        }
        f.trace.line = 306;
    }
}
