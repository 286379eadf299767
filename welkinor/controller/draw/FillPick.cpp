// The fill tool's step of the vertex pass, the "fill" case of the left button (lines 869-909).
// Vertex i under the brush becomes the next pick, unless it is a pick already, or with two picks
// would only repeat a triangle they already have with it, or is trapped (every edge at it lies
// between two triangles). The third pick makes the triangle on the three, passed in pick order,
// and the picks are cut back to the one the next triangle grows from: the first pick, unless it
// is trapped or its side to the third now lies in two triangles (then the second); that one
// gives way to the third when it is trapped, and nothing is kept when the third is trapped too.
// A triangle that the sky's tables could not hold is refused with a message, and the picks are
// emptied.
// Every vertex that reaches the case marks the stroke for a snapshot at its release.
//
// The picks are vertex numbers kept from frame to frame. Should one of them no longer name a
// vertex (the mesh shrank under a held stroke), the picks are emptied before they are used, so
// that no triangle is ever made on a vertex that does not exist.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/FillPicks.h"
#include "welkinor/controller/draw/VertexPass.h"
#include "welkinor/link/LinkRecord.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/mesh/MeshScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

CompiledNameRef* const kVariables[] = {&ctl::fill_v, &fillguide::background_colour, nullptr};
CompiledNameRef* const kFunctions[] = {&fillguide::draw_line, &fillguide::draw_triangle,
                                       &fillguide::texture_set_repeat, &fillguide::draw_vertex_texture_colour,
                                       nullptr};
CompiledNameRef* const* Variables() { return kVariables; }
CompiledNameRef* const* Functions() { return kFunctions; }
const WelkinorLinkModule kFillNames(Variables, Functions);

double Pick(CInstance* self, double k) { return Get(self, fill_v, k); }

bool Trapped(DrawFrame& f, double v) {
    return IsTrue(CallScript(ksc_Script_vertex_is_trapped, f.self, f.other, &f.call, v));
}

// Empties the picks when one of them names no vertex of the mesh.
void DropPicksNamingNoVertex(CInstance* self) {
    for (double k = 0; Lt(k, Get(self, num_fill_v)); k += 1) {
        if (!FillPick_NamesAVertex(self, k)) {
            Set(self, num_fill_v, 0);
            return;
        }
    }
}

// fill_v[0] = fill_v[1]; fill_v[1] = fill_v[2]; from `line` on.
void DropFirstPick(DrawFrame& f, int32_t line) {
    f.trace.line = line;
    Set(f.self, fill_v, 0, Pick(f.self, 1));
    f.trace.line = line + 1;
    Set(f.self, fill_v, 1, Pick(f.self, 2));
}

// The triangle on the three picks, and the one pick kept for the next triangle.
void MakeTriangle(DrawFrame& f) {
    CInstance* self = f.self;
    CInstance* other = f.other;
    f.trace.line = 884;
    double edges = 0;
    if (!SkyMesh_TriangleFits(self, other, Pick(self, 0), Pick(self, 1), Pick(self, 2), &edges)) {
        SkyMesh_TellTooLarge(self, other, "No triangle was added", edges, 1);
        Set(self, num_fill_v, 0);
        return;
    }
    CallScript(ksc_Script_vertices_create_triangle, self, other, &f.call, Pick(self, 0), Pick(self, 1),
               Pick(self, 2));
    f.trace.line = 885;
    if (Trapped(f, Pick(self, 0))) {
        DropFirstPick(f, 886);
    } else {
        // The triangles on the side from the first pick to the third.
        f.trace.line = 889;
        CompiledLocal edge, triangles;
        CallScript(ksc_Script_vertices_get_line, self, other, &edge, Pick(self, 0), Pick(self, 2));
        DynValue* args[] = {&edge};
        ksc_Script_edge_get_triangles(self, other, &triangles, 1, args);
        const double sharing = Compiled_Real(CallValues(self, other, &f.call, fn::array_length_1d, &triangles));
        if (Compiled_EqualReal(sharing, 2)) {
            DropFirstPick(f, 890);
        } else {
            f.trace.line = 893;
            Set(self, fill_v, 1, Pick(self, 2));
        }
    }
    f.trace.line = 897;
    if (Trapped(f, Pick(self, 0))) {
        f.trace.line = 898;
        Set(self, fill_v, 0, Pick(self, 1));
    }
    f.trace.line = 900;
    Set(self, num_fill_v, 1);
    f.trace.line = 902;
    if (Trapped(f, Pick(self, 0))) {
        f.trace.line = 903;
        Set(self, num_fill_v, 0);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void VertexPass_FillPick(DrawFrame& f, double i) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = f.self;
    f.trace.line = 869;
    DropPicksNamingNoVertex(self);
    bool skip = false;
    const double count = Get(self, num_fill_v);
    if (Lt(VertexPass_Find(f, Var(self, fill_v), count, i, 870, 871), count)) {
        f.trace.line = 872;
        skip = true;
    }
    f.trace.line = 875;
    if (!skip && Compiled_EqualReal(Get(self, num_fill_v), 2)) {
        f.trace.line = 876;
        if (IsTrue(CallScript(ksc_Script_triangle_exists, self, f.other, &f.call, Pick(self, 0), Pick(self, 1), i))) {
            f.trace.line = 877;
            skip = true;
        }
    }
    f.trace.line = 879;
    if (!skip && !Trapped(f, i)) {
        f.trace.line = 881;
        Set(self, fill_v, Get(self, num_fill_v), i);
        f.trace.line = 882;
        Set(self, num_fill_v, Get(self, num_fill_v) + 1);
        f.trace.line = 883;
        if (Compiled_EqualReal(Get(self, num_fill_v), 3)) MakeTriangle(f);
    }
    f.trace.line = 908;
    Set(self, undo_worthy, 1);
    f.trace.line = 909;
}
