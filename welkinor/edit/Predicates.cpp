// Segment crossing and triangle shape from side lengths.
#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/edit/Predicates.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// The position ua of the crossing along the first segment (0 at its start, 1 at its end), or
// 0 when the segments do not cross (parallel and collinear segments never do).
double CrossingAlongFirst(int argc, DynValue** args) {
    // The eight arguments are the end points in order: x1, y1, x2, y2 of the first segment, then
    // x3, y3, x4, y4 of the second.
    const double x1 = Arg(argc, args, 0), y1 = Arg(argc, args, 1), x2 = Arg(argc, args, 2), y2 = Arg(argc, args, 3);
    const double x3 = Arg(argc, args, 4), y3 = Arg(argc, args, 5), x4 = Arg(argc, args, 6), y4 = Arg(argc, args, 7);
    const double dx1 = x2 - x1, dy1 = y2 - y1;
    const double dx2 = x4 - x3, dy2 = y4 - y3;
    const double ex = x1 - x3, ey = y1 - y3;
    // Cross product of the two directions, which is 0 when they are parallel or a segment has no
    // length; the division below depends on the test for that.
    const double den = dy2 * dx1 - dx2 * dy1;
    double ua = 0;
    if (Compiled_GreaterReal(Math_Abs(den), 0)) {
        // For (0,0)-(4,0) and (1,-1)-(1,1), den is 8, ua is 2 / 8 = 0.25 and ub is 4 / 8 = 0.5, so
        // they cross at (1,0).
        ua = (dx2 * ey - dy2 * ex) / den;
        const double ub = (dx1 * ey - dy1 * ex) / den;
        // Both positions must lie in 0..1, ends included, or the lines meet outside one of the
        // segments.
        if (Compiled_LessReal(ua, 0) || Compiled_GreaterReal(ua - 1, 0) || Compiled_LessReal(ub, 0) ||
            Compiled_GreaterReal(ub - 1, 0)) {
            ua = 0;
        }
    }
    return ua;
}

// The three interior angles in degrees, each opposite the side of the same position.
void Angles(CInstance* self, CInstance* other, int argc, DynValue** args, double angle[3]) {
    CompiledLocal call;
    const double a = Arg(argc, args, 0), b = Arg(argc, args, 1), c = Arg(argc, args, 2);
    double cosine[3];
    // Law of cosines: sides 3, 4, 5 give cosines 0.8, 0.6 and 0, so the angle opposite the 5 is 90
    // degrees.
    cosine[0] = ((b * b + c * c) - a * a) / ((b + b) * c);
    cosine[1] = ((c * c + a * a) - b * b) / ((c + c) * a);
    cosine[2] = ((a * a + b * b) - c * c) / ((a + a) * b);
    for (int i = 0; i < 3; ++i) {
        // The median with 1 and -1 clamps the cosine to the domain of the arc cosine. Sides 1, 1,
        // 3, which close no triangle, give 1.5, 1.5 and -3.5, and so angles 0, 0 and 180.
        cosine[i] = CallReal(self, other, &call, fn::median, 1, -1, cosine[i]);
        angle[i] = CallReal(self, other, &call, fn::darccos, cosine[i]);
    }
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_lines_intersect(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_lines_intersect", 1);
    trace.line = 1;
    const double ua = KW_LOCAL::CrossingAlongFirst(argc, args);
    trace.line = 14;
    // A crossing at the first segment's start has ua 0 and answers 0, like no crossing; one at its
    // end answers 1.
    return ReturnReal(result, Compiled_GreaterReal(ua, 0) && Compiled_LessEqualReal(ua - 1, 0) ? 1 : 0);
}

// Answers the position itself, so a caller can find the point as start + ua * (end - start).
DynValue* ksc_Script_lines_intersect2(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_lines_intersect2", 1);
    trace.line = 1;
    return ReturnReal(result, KW_LOCAL::CrossingAlongFirst(argc, args));
}

DynValue* ksc_Script_triangle_side_area(CInstance* self, CInstance* other, DynValue* result, int argc,
                                        DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_triangle_side_area", 1);
    CompiledLocal call;
    trace.line = 1;
    const double a = Arg(argc, args, 0), b = Arg(argc, args, 1), c = Arg(argc, args, 2);
    // Heron's formula with s as half the perimeter: sides 3, 4, 5 give s = 6 and the root of 6 * 3
    // * 2 * 1 = 36, an area of 6. A flat triangle such as 1, 2, 3 gives 0.
    const double s = ((a + b) + c) / 2;
    trace.line = 3;
    return ReturnReal(result, CallReal(self, other, &call, fn::sqrt, ((s * (s - a)) * (s - b)) * (s - c)));
}

DynValue* ksc_Script_triangle_get_smallest_angle(CInstance* self, CInstance* other, DynValue* result, int argc,
                                                 DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_triangle_get_smallest_angle", 1);
    CompiledLocal call;
    trace.line = 1;
    double angle[3];
    KW_LOCAL::Angles(self, other, argc, args, angle);
    trace.line = 10;
    // The order of the sides does not matter here: 3, 4, 5 gives about 36.87 either way.
    return ReturnReal(result, CallReal(self, other, &call, fn::min, angle[0], angle[1], angle[2]));
}

DynValue* ksc_Script_triangle_get_largest_angle(CInstance* self, CInstance* other, DynValue* result, int argc,
                                                DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_triangle_get_largest_angle", 1);
    CompiledLocal call;
    trace.line = 1;
    double angle[3];
    KW_LOCAL::Angles(self, other, argc, args, angle);
    trace.line = 10;
    return ReturnReal(result, CallReal(self, other, &call, fn::max, angle[0], angle[1], angle[2]));
}
