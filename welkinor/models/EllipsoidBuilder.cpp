// tr3d_model_ellipsoid(model, x1, y1, z1, x2, y2, z2, h, v, steps [, colour, alpha]): the
// ellipsoid inscribed in the box, as bands of latitude from the pole at z2 to the pole at z1,
// each divided into steps of longitude. A running count of two per step and band starts a new
// triangle list whenever it passes 5450; the pole bands write one triangle per step.
#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/models/ModelCalls.h"

namespace {
namespace KW_LOCAL {
using namespace app;
CompiledUnitStatic g_Scratch;
}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_tr3d_model_ellipsoid(CInstance* self, CInstance* other, DynValue* result, int argc,
                                          DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_tr3d_model_ellipsoid", 1);
    DynValue* scratch = &KW_LOCAL::g_Scratch.value;
    CompiledLocal model, colour, alpha;
    CompiledLocal upper, lower, upperNormal, lowerNormal, upper0, lower0, upperNormal0, lowerNormal0;
    const auto [x1, y1, z1, x2, y2, z2, h, v] = mdl::BeginBuilder(trace, self, other, scratch, argc, args, &model);
    trace.line = 3;
    const double steps = mdl::ClampSteps(Arg(argc, args, 9));
    trace.line = 4;
    // Latitude covers 180 degrees against 360 of longitude, so half as many bands keep the angular
    // steps alike: 8 steps give 4 bands, both 45 degrees wide. Odd counts round up, 7 steps giving
    // 4 bands.
    const double bands = mdl::Real(self, other, scratch, mdl::ceil, steps * 0.5);
    trace.line = 5;
    const mdl::VertexColour tint = mdl::KeepColour(argc, args, 10, &colour, &alpha);
    trace.line = 6;
    const double cx = (x2 + x1) / 2;
    const double cy = (y2 + y1) / 2;
    const double cz = (z2 + z1) / 2;
    trace.line = 7;
    const double rx = x2 - cx;
    const double ry = y2 - cy;
    const double rz = z2 - cz;
    trace.line = 8;
    // This is steps per degree, so dividing by it gives an angle: with 8 steps, (k + 1) / d is 45
    // for the first step.
    const double d = steps / 360;
    trace.line = 9;
    // Ring 0, the pole at z2.
    double vr = 0;
    // c scales a ring's x and y radii and s its height. At the pole the ring shrinks to a point at
    // cz + rz, which is z2.
    double c = 0;
    double s = 1;
    trace.line = 10;
    mdl::PrimitiveBegin(self, other, scratch, &model);
    double count = 0;
    trace.line = 11;
    for (double b = 0; Lt(b, bands); b += 1) {
        // The ring that closed the previous band opens this one, so the old values must be kept
        // before c, s and vr are replaced.
        const double vU = vr;
        const double cU = c;
        const double sU = s;
        const double latitude = ((b + 1) / bands) * 180 - 90;
        c = mdl::Real(self, other, scratch, mdl::dcos, latitude);
        // Latitude climbs from -90 to 90 while the negated sine falls from 1 to -1, so the bands
        // descend from z2: with 4 bands the first ends at -45, where s is about 0.707, and the
        // last at 90, where s = -1.
        s = -mdl::Real(self, other, scratch, mdl::dsin, latitude);
        vr = ((b + 1) / bands) * v;
        trace.line = 12;
        // Both rings start at longitude 0, where the sine is 0 and y is therefore cy. The first
        // step copies these values as its leading edge.
        mdl::TransformPoint(self, other, scratch, cx + cU * rx, cy, cz + sU * rz, &upper);
        mdl::TransformPoint(self, other, scratch, cx + c * rx, cy, cz + s * rz, &lower);
        mdl::TransformNormal(self, other, scratch, cU, 0, sU, &upperNormal);
        mdl::TransformNormal(self, other, scratch, c, 0, s, &lowerNormal);
        double u = h;
        trace.line = 13;
        // The count is tested before a band is written, so no band is divided between two lists.
        // At 100 steps each band adds 200, and the 28th brings the count to 5600 and opens a new
        // list.
        count = count + steps + steps;
        if (Gt(count, 5450)) {
            mdl::PrimitiveEnd(self, other, scratch, &model);
            mdl::PrimitiveBegin(self, other, scratch, &model);
            count = 0;
        }
        trace.line = 14;
        for (double k = 0; Lt(k, steps); k += 1) {
            // The trailing edge of the last step becomes the leading edge of this one, so the
            // copies must precede the transforms that overwrite it.
            DynValue_Assign(&upper0, &upper);
            DynValue_Assign(&lower0, &lower);
            DynValue_Assign(&upperNormal0, &upperNormal);
            DynValue_Assign(&lowerNormal0, &lowerNormal);
            const double u0 = u;
            const double longitude = (k + 1) / d;
            const double cl = mdl::Real(self, other, scratch, mdl::dcos, longitude);
            const double sl = -mdl::Real(self, other, scratch, mdl::dsin, longitude);
            mdl::TransformPoint(self, other, scratch, cx + (cl * cU) * rx, cy + (sl * cU) * ry, cz + sU * rz, &upper);
            mdl::TransformPoint(self, other, scratch, cx + (cl * c) * rx, cy + (sl * c) * ry, cz + s * rz, &lower);
            mdl::TransformNormal(self, other, scratch, cl * cU, sl * cU, sU, &upperNormal);
            mdl::TransformNormal(self, other, scratch, cl * c, sl * c, s, &lowerNormal);
            u = h - ((k + 1) / steps) * h;
            trace.line = 15;
            // In the first band the upper ring is the pole, where upper0 and upper are the same
            // point, so this triangle would have no area.
            if (std::fabs(b) > g_MathEpsilon) {
                mdl::Vertex(self, other, scratch, &model, &upper0, &upperNormal0, 1, u0, vU, tint);
                mdl::Vertex(self, other, scratch, &model, &upper, &upperNormal, 1, u, vU, tint);
                mdl::Vertex(self, other, scratch, &model, &lower, &lowerNormal, 1, u, vr, tint);
            }
            trace.line = 16;
            // In the last band the lower ring is the other pole and lower0 meets lower, so this
            // half is left out. With 8 steps the 4 bands write 8, 16, 16 and 8 triangles.
            if (std::fabs(b - (bands - 1)) > g_MathEpsilon) {
                mdl::Vertex(self, other, scratch, &model, &upper0, &upperNormal0, 1, u0, vU, tint);
                mdl::Vertex(self, other, scratch, &model, &lower, &lowerNormal, 1, u, vr, tint);
                mdl::Vertex(self, other, scratch, &model, &lower0, &lowerNormal0, 1, u0, vr, tint);
            }
            trace.line = 14;
        }
        trace.line = 11;
    }
    trace.line = 17;
    mdl::PrimitiveEnd(self, other, scratch, &model);
    return result;
}
