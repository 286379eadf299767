// Section 23, before the vertex pass: the vertex markers' 2-D triangle list is opened (with
// three empty vertices into the 3-D list beside it), culling goes off for the overlay, and the
// pass's locals are set: the markers' half-sizes 3 and 2, the batch count 12, the depth a
// vertex must pass, the deletion flag and the autofill count at 0, the nearest pick distance
// at the brush radius, and whether the brush acts on vertices at all (not in the tools that
// work on edges, lines or colours).
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/VertexPass.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// The tools in which no vertex is ever under the brush.
constexpr const char* kToolsWithoutVertexBrush[] = {"sketch", "create",   "beautify", "flip",
                                                    "collapse edge", "hsv", "gradient", "pipetteselect"};

}  // namespace KW_LOCAL
}  // namespace

void Section23_OverlaySetup(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    VertexPass_OpenBatch(f, 681);
    f.trace.line = 685;
    Call(self, f.other, &f.call, fn::d3d_set_culling, 0);
    f.trace.line = 686;
    Put(f.marker_size, 3);
    Put(f.marker_core_size, 2);
    f.trace.line = 687;
    Put(f.batch_vertices, 12);
    f.trace.line = 688;
    Put(f.pick_depth, CallReal(self, f.other, &f.call, fn::max, 0, Get(self, cam_dist) - 100 - 60));
    f.trace.line = 689;
    Put(f.destroy_pending, 0);
    f.trace.line = 690;
    Put(f.nearest_distance, Get(self, brush_radius));
    f.trace.line = 691;
    Put(f.num_autofill_vertices, 0);
    f.trace.line = 692;
    Put(f.brush_active, 1);
    f.trace.line = 693;
    for (const char* tool : KW_LOCAL::kToolsWithoutVertexBrush) {
        if (EditModeIs(self, tool)) {
            f.trace.line = 694;
            Put(f.brush_active, 0);
            break;
        }
    }
}
