/*
 * Builds the dome's triangle model and manages the surfaces that an image export renders into. An
 * export creates its surfaces first, so that a failure there returns before a model exists, then
 * builds the model, pastes finished views into the larger surface and saves that one. The model
 * and, after a successful creation, both surfaces belong to the caller, who must free them.
 */
#include "welkinor/files/export/DomeDrawModel.h"

#include <cstdint>
#include <map>
#include <vector>

#include "graphics/ReadBack.h"
#include "welkinor/AppScript.h"
#include "welkinor/files/export/ExportNames.h"
#include "welkinor/files/export/ExportText.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace app {

namespace {
namespace KW_LOCAL {

constexpr double pr_trianglelist = 4;

// d3d_model_vertex_texture_colour(model, x × k, y × k, z × k, 0, 0, colour, 1) of a vertex.
void AddVertex(CInstance* self, CInstance* other, double model, double v, double k) {
    CompiledLocal call;
    // Only the position is scaled. With the cube export's k of 1024 × 0.5 / 100 = 5.12, a vertex
    // at x = 10 goes in at 51.2.
    Call(self, other, &call, xp::fn::d3d_model_vertex_texture_colour, model, Get(self, ctl::vertex_x, v) * k,
         Get(self, ctl::vertex_y, v) * k, Get(self, ctl::vertex_z, v) * k, 0, 0, Get(self, ctl::vertex_color, v),
         1);
}

}  // namespace KW_LOCAL
}  // namespace

double DomeDrawModel_Build(CInstance* self, CInstance* other, double k) {
    using namespace KW_LOCAL;
    CompiledLocal call;
    const double model = CallReal(self, other, &call, xp::fn::d3d_model_create);
    Call(self, other, &call, xp::fn::d3d_model_primitive_begin, model, pr_trianglelist);

    // layertri[L, n]: the n-th triangle of layer L (numlayertris[L] of them), in index order.
    const double minLayer = Get(self, ctl::min_layer);
    const double maxLayer = Get(self, ctl::max_layer);
    std::map<int32_t, std::vector<double>> layertri;
    // Each layer from min_layer up to and including max_layer gets a list, which stays empty if no
    // triangle falls in it.
    for (double L = minLayer; !Gt(L, maxLayer); L += 1) layertri[ToIndex(L)].clear();
    const double T = Get(self, ctl::num_triangles);
    for (double t = 0; Lt(t, T); t += 1) {
        const double L = Get(self, ctl::vertex_layer, Get2(self, ctl::triangle_v, t, 0));
        layertri[ToIndex(L)].push_back(t);
    }

    // With layers 0 to 2 and triangles 0 to 3 in layers 1, 0, 2, 1, the order added is 2, 0, 3, 1.
    // Triangles filed under a layer outside the range are not added.
    for (double L = maxLayer; Ge(L, minLayer); L -= 1) {
        for (double t : layertri[ToIndex(L)]) {
            AddVertex(self, other, model, Get2(self, ctl::triangle_v, t, 0), k);
            AddVertex(self, other, model, Get2(self, ctl::triangle_v, t, 1), k);
            AddVertex(self, other, model, Get2(self, ctl::triangle_v, t, 2), k);
        }
    }
    Call(self, other, &call, xp::fn::d3d_model_primitive_end, model);
    return model;
}

bool DomeSurfaces_Create(CInstance* self, CInstance* other, const std::string& name, DomeSurface* first,
                         DomeSurface* second, bool culling) {
    CompiledLocal call;
    first->id = CallReal(self, other, &call, xp::fn::surface_create, first->width, first->height);
    second->id = CallReal(self, other, &call, xp::fn::surface_create, second->width, second->height);
    // A negative id marks a failed surface; 0 counts as a valid one.
    if (first->id >= 0 && second->id >= 0) return true;

    // If both failed, the message gives the size of the first.
    const DomeSurface* failed = first->id < 0 ? first : second;
    for (const DomeSurface* made : {first, second}) {
        // Frees whichever surface exists, since the caller gets false and returns without cleaning
        // up.
        if (made->id >= 0) Call(self, other, &call, xp::fn::surface_free, made->id);
    }
    Call(self, other, &call, xp::fn::d3d_set_zwriteenable, 1);
    if (culling) Call(self, other, &call, xp::fn::d3d_set_culling, 1);
    Call(self, other, &call, xp::fn::d3d_set_hidden, 1);
    std::string reason = "No surface of ";
    AppendWhole(&reason, failed->width);
    reason += " x ";
    AppendWhole(&reason, failed->height);
    reason += " pixels could be made to draw the image in.";
    ExportFile_ReportFailure(self, other, name, reason);
    return false;
}

void DomeSurfaces_Paste(CInstance* self, CInstance* other, const DomeSurface& into, const DomeSurface& from, double x,
                        double y) {
    CompiledLocal call;
    Call(self, other, &call, xp::fn::surface_set_target, into.id);
    // The view spans the destination's own size, so one unit is one pixel and x, y are destination
    // pixels: the cube view in column 2, row 1 lands at (2048, 1024).
    Call(self, other, &call, xp::fn::d3d_set_projection_ortho, 0, 0, into.width, into.height, 0);
    Call(self, other, &call, xp::fn::draw_surface, from.id, x, y);
    Call(self, other, &call, xp::fn::surface_reset_target);
}

void DomeSurfaces_Save(CInstance* self, CInstance* other, double surface, const std::string& name) {
    // A failed write is only reported, so the caller still goes on to free its surfaces and
    // restore the drawing state.
    if (!Surface_Save(ToIndex(surface), name.c_str())) {
        ExportFile_ReportFailure(self, other, name, "The image could not be written.");
    }
}

}  // namespace app
