// Section 17, the layer rings: while display_layers is on, for each layer from min_layer to
// max_layer whose sphere (radius r = 100 at current_layer, 10 more or less per layer above or
// below it) lies within cam_dist, the sphere's outline as seen from cam_dist along the line of
// sight: a circle of radius sqrt(r² - d²) in the plane across the line of sight at
// d = r² / cam_dist from the centre, on the camera's side. Each ring is a black band with a
// narrower band in the layer's mean colour over it (3 and 1.5 wide for the current layer, 1.2
// and 0.6 for the others), at alpha 0.3 for a layer without vertices and 1 otherwise. The
// world transform that places a ring is set back to the identity after it.
//
// A layer ten or more below current_layer (only with current_layer beyond the layers) has no
// sphere (r of 0 or less): its ring is skipped, where the square root of a negative number
// would otherwise raise an error in the middle of the frame.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DomeDrawNames.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/ui/RingDrawing.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// draw_circle_width_colour(0, 0, radius, width, colour, alpha, 36): one band of the ring.
void Band(DrawFrame& f, double radius, double width, double colour, double alpha) {
    CallScript(ksc_Script_draw_circle_width_colour, f.self, f.other, &f.call, 0, 0, radius, width, colour, alpha, 36);
}

// make_colour_rgb(layer_red[i], layer_green[i], layer_blue[i])
double LayerColour(DrawFrame& f, double i) {
    CInstance* self = f.self;
    return CallReal(self, f.other, &f.call, dome::make_colour_rgb, Get(self, layer_red, i), Get(self, layer_green, i),
                    Get(self, layer_blue, i));
}

}  // namespace KW_LOCAL
}  // namespace

void Section17_LayerRings(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = f.self;
    f.trace.line = 584;
    if (!IsTrue(Get(self, display_layers))) return;
    f.trace.line = 585;
    for (double i = Get(self, min_layer); Compare(i, Get(self, max_layer)) <= 0; i += 1) {
        f.trace.line = 586;
        const double r = 100 * ((i - Get(self, current_layer)) * 0.1 + 1);
        f.trace.line = 587;
        if (Compare(Get(self, cam_dist), r) > 0) {
            f.trace.line = 588;
            const double ring_dist = r * r / Get(self, cam_dist);
            const double squared = r * r - ring_dist * ring_dist;
            if (r > 0 && squared >= 0) {
                f.trace.line = 589;
                Call(self, f.other, &f.call, dome::d3d_transform_add_translation, 0, 0, -ring_dist);
                f.trace.line = 590;
                Call(self, f.other, &f.call, dome::d3d_transform_add_rotation_x, Get(self, cam_pitch) + 90);
                f.trace.line = 591;
                Call(self, f.other, &f.call, dome::d3d_transform_add_rotation_z, Get(self, cam_yaw) + 90);
                f.trace.line = 593;
                double alpha = 1;
                if (Compiled_EqualReal(Get(self, layer_vertices, i), 0)) {
                    f.trace.line = 594;
                    alpha = 0.3;
                }
                f.trace.line = 597;
                const double ring_radius = CallReal(self, f.other, &f.call, fn::sqrt, squared);
                f.trace.line = 599;
                if (Eq(i, Get(self, current_layer))) {
                    f.trace.line = 600;
                    Band(f, ring_radius, 3, 0, alpha);
                    f.trace.line = 601;
                    Band(f, ring_radius, 1.5, LayerColour(f, i), alpha);
                } else {
                    f.trace.line = 603;
                    Band(f, ring_radius, 1.2, 0, alpha);
                    f.trace.line = 604;
                    Band(f, ring_radius, 0.6, LayerColour(f, i), alpha);
                }
                f.trace.line = 608;
                Call(self, f.other, &f.call, fn::d3d_transform_set_identity);
            }
        }
        f.trace.line = 585;
    }
}
