// Section 16, the sketch lines: while display_sketch is on, every sketch line not erased as one
// black, opaque line list drawn over the dome, with the depth test and depth writing off; depth
// writing is on again afterwards and the depth test stays off. With display_sketch off no
// render state changes; without sketch lines no list is begun.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DomeDrawNames.h"
#include "welkinor/controller/draw/DrawFrame.h"

void Section16_SketchLines(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 558;
    if (!IsTrue(Get(self, display_sketch))) return;
    f.trace.line = 559;
    Call(self, f.other, &f.call, dome::d3d_set_hidden, 0);
    f.trace.line = 561;
    Call(self, f.other, &f.call, dome::d3d_set_zwriteenable, 0);
    f.trace.line = 562;
    if (Compiled_GreaterReal(Get(self, num_sketchlines), 0)) {
        f.trace.line = 563;
        Call(self, f.other, &f.call, dome::d3d_primitive_begin, dome::pr_linelist);
        f.trace.line = 564;
        for (double i = 0; Lt(i, Get(self, num_sketchlines)); i += 1) {
            f.trace.line = 565;
            if (IsTrue(Get(self, sketch_erased, i))) {
                f.trace.line = 564;
                continue;
            }
            f.trace.line = 566;
            const double x1 = Get(self, sketch_x1, i), y1 = Get(self, sketch_y1, i), z1 = Get(self, sketch_z1, i);
            f.trace.line = 569;
            Call(self, f.other, &f.call, dome::d3d_vertex_colour, x1, y1, z1, 0, 1);
            f.trace.line = 570;
            const double x2 = Get(self, sketch_x2, i), y2 = Get(self, sketch_y2, i), z2 = Get(self, sketch_z2, i);
            f.trace.line = 573;
            Call(self, f.other, &f.call, dome::d3d_vertex_colour, x2, y2, z2, 0, 1);
            f.trace.line = 564;
        }
        f.trace.line = 576;
        Call(self, f.other, &f.call, dome::d3d_primitive_end);
    }
    f.trace.line = 578;
    Call(self, f.other, &f.call, dome::d3d_set_zwriteenable, 1);
    f.trace.line = 579;
    Call(self, f.other, &f.call, dome::d3d_set_hidden, 0);
}
