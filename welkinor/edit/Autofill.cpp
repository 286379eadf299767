// autofill_vertices(list): fills a hole under the brush with at most one new triangle. The
// candidate is the first triple of listed vertices, in list order (i outermost), that is not a
// triangle already, holds no other listed vertex on screen, and neither overlaps nor crosses a
// triangle of the current layer under the brush (the brush triangles, collected once at the
// start of the call). Sharing a corner or a side with a brush triangle is no overlap. Answers 1
// when it created the triangle, 0 otherwise; a triangle the sky's tables could not hold is not
// made, and the user is told why.
//
// Whether a candidate is a triangle already only the triangles whose three corners are all
// listed can tell, so one scan per call keeps those and each candidate looks among them,
// instead of scanning the whole mesh with triangle_exists for each of up to n³ candidates.
#include <vector>

#include "welkinor/AppScript.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/edit/Predicates.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

struct Point2 {
    double x, y;
};

Point2 ScreenOf(CInstance* self, double v) { return {Get(self, vertex_x2d, v), Get(self, vertex_y2d, v)}; }

bool PointInTriangle(CInstance* self, CInstance* other, Point2 p, Point2 a, Point2 b, Point2 c) {
    CompiledLocal call;
    return IsTrue(CallReal(self, other, &call, fn::point_in_triangle, p.x, p.y, a.x, a.y, b.x, b.y, c.x, c.y));
}

// v is one of the three vertices.
bool IsOneOf(double v, double a, double b, double c) { return Eq(v, a) || Eq(v, b) || Eq(v, c); }

// A triangle of the mesh: its row and its corners.
struct Triangle {
    double t;
    double v[3];
};

Triangle TriangleAt(CInstance* self, double t) {
    return {t, {Get2(self, triangle_v, t, 0), Get2(self, triangle_v, t, 1), Get2(self, triangle_v, t, 2)}};
}

// The existing triangles of the current layer (by their first corner) wholly in front of the
// depth limit whose screen image meets the brush, in ascending order.
std::vector<Triangle> BrushTriangles(CInstance* self, CInstance* other, double depthLimit) {
    CompiledLocal call;
    const double mx = BuiltinReal(self, bv::mouse_x);
    const double my = BuiltinReal(self, bv::mouse_y);
    std::vector<Triangle> brush;
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        const Triangle tri = TriangleAt(self, t);
        if (Ne(Get(self, vertex_layer, tri.v[0]), Get(self, current_layer))) continue;
        if (!Gt(Get(self, vertex_d2d, tri.v[0]), depthLimit)) continue;
        if (!Gt(Get(self, vertex_d2d, tri.v[1]), depthLimit)) continue;
        if (!Gt(Get(self, vertex_d2d, tri.v[2]), depthLimit)) continue;
        const Point2 a = ScreenOf(self, tri.v[0]), b = ScreenOf(self, tri.v[1]), c = ScreenOf(self, tri.v[2]);
        if (!IsTrue(CallScript(ksc_Script_circle_triangle, self, other, &call, mx, my, Get(self, brush_radius), a.x,
                               a.y, b.x, b.y, c.x, c.y))) {
            continue;
        }
        brush.push_back(tri);
    }
    return brush;
}

// The triangles whose three corners are all among the listed vertices.
std::vector<Triangle> ListedTriangles(CInstance* self, const std::vector<double>& listed) {
    auto isListed = [&](double v) {
        for (double w : listed) {
            if (Eq(v, w)) return true;
        }
        return false;
    };
    std::vector<Triangle> kept;
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        const Triangle tri = TriangleAt(self, t);
        if (isListed(tri.v[0]) && isListed(tri.v[1]) && isListed(tri.v[2])) kept.push_back(tri);
    }
    return kept;
}

// triangle_exists over the kept triangles: every corner of one of them is one of a, b, c.
bool ExistsAmong(const std::vector<Triangle>& kept, double a, double b, double c) {
    for (const Triangle& tri : kept) {
        if (IsOneOf(tri.v[0], a, b, c) && IsOneOf(tri.v[1], a, b, c) && IsOneOf(tri.v[2], a, b, c)) return true;
    }
    return false;
}

struct Candidate {
    double v[3];
    Point2 p[3];
};

// The candidate overlaps or crosses the brush triangle: a corner of either lies inside the
// other (shared corners are not tested), or a side of each cross (sides with a common end are
// not tested).
bool Overlaps(CInstance* self, CInstance* other, const Candidate& k, const Triangle& tri) {
    CompiledLocal call;
    const Point2 q[3] = {ScreenOf(self, tri.v[0]), ScreenOf(self, tri.v[1]), ScreenOf(self, tri.v[2])};
    for (int m = 0; m < 3; ++m) {
        if (!IsOneOf(k.v[m], tri.v[0], tri.v[1], tri.v[2]) && PointInTriangle(self, other, k.p[m], q[0], q[1], q[2])) {
            return true;
        }
    }
    for (int m = 0; m < 3; ++m) {
        if (!IsOneOf(tri.v[m], k.v[0], k.v[1], k.v[2]) && PointInTriangle(self, other, q[m], k.p[0], k.p[1], k.p[2])) {
            return true;
        }
    }
    for (int s = 0; s < 3; ++s) {
        const double s1 = tri.v[s], s2 = tri.v[(s + 1) % 3];
        for (int m = 0; m < 3; ++m) {
            const double c1 = k.v[m], c2 = k.v[(m + 1) % 3];
            if (Eq(c1, s1) || Eq(c1, s2) || Eq(c2, s1) || Eq(c2, s2)) continue;
            const Point2 p1 = k.p[m], p2 = k.p[(m + 1) % 3], p3 = q[s], p4 = q[(s + 1) % 3];
            if (IsTrue(CallScript(ksc_Script_lines_intersect, self, other, &call, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y,
                                  p4.x, p4.y))) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace KW_LOCAL
}  // namespace

double Autofill_Vertices(CInstance* self, CInstance* other, DynValue* list, AutofillExistence existence) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CompiledLocal call;
    const double n = Compiled_Real(CallValues(self, other, &call, fn::array_length_1d, list));
    const double depthLimit = CallReal(self, other, &call, fn::max, Get(self, cam_dist) - 100 - 60, 0);
    std::vector<double> listed;
    for (double i = 0; Lt(i, n); i += 1) listed.push_back(At(list, i));

    const std::vector<Triangle> brush = BrushTriangles(self, other, depthLimit);
    std::vector<Triangle> kept;
    if (existence == AutofillExistence::ListedTriangles) kept = ListedTriangles(self, listed);

    const size_t count = listed.size();
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = 0; j < count; ++j) {
            for (size_t k = 0; k < count; ++k) {
                const double va = listed[i], vb = listed[j], vc = listed[k];
                if (!(Ne(va, vb) && Ne(vb, vc) && Ne(va, vc))) continue;
                const bool exists = existence == AutofillExistence::ListedTriangles
                                        ? ExistsAmong(kept, va, vb, vc)
                                        : IsTrue(CallScript(ksc_Script_triangle_exists, self, other, &call, va, vb, vc));
                if (exists) continue;
                const Candidate candidate = {{va, vb, vc}, {ScreenOf(self, va), ScreenOf(self, vb), ScreenOf(self, vc)}};
                bool ok = true;
                for (size_t m = 0; m < count && ok; ++m) {
                    if (m == i || m == j || m == k) continue;
                    if (PointInTriangle(self, other, ScreenOf(self, listed[m]), candidate.p[0], candidate.p[1], candidate.p[2])) {
                        ok = false;
                    }
                }
                for (size_t b = 0; b < brush.size() && ok; ++b) ok = !Overlaps(self, other, candidate, brush[b]);
                if (ok) {
                    double edges = 0;
                    if (!SkyMesh_TriangleFits(self, other, va, vb, vc, &edges)) {
                        SkyMesh_TellTooLarge(self, other, "No triangle was added", edges, 1);
                        return 0;
                    }
                    CallScript(ksc_Script_vertices_create_triangle, self, other, &call, va, vb, vc);
                    return 1;
                }
            }
        }
    }
    return 0;
}

DynValue* ksc_Script_autofill_vertices(CInstance* self, CInstance* other, DynValue* result, int argc,
                                       DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_autofill_vertices", 1);
    trace.line = 1;
    return ReturnReal(result, Autofill_Vertices(self, other, Compiled_Argument(argc, args, 0), AutofillExistence::ListedTriangles));
}
