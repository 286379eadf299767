// What the two image exports share: the model they draw the dome with, and the two surfaces
// they draw into.
#pragma once
#include <string>

#include "core/CompiledCode.h"

namespace app {

// A new engine model holding the controller's triangles as one triangle list, each vertex at
// its dome position times k with texture coordinates (0, 0), its colour and alpha 1 (x keeps
// its sign; the layer does not move a vertex). The layers are drawn lowest last so that they
// cover the higher ones: the model holds the triangles of layer max_layer first and those of
// min_layer last, each layer's in ascending index order. A triangle's layer is the layer of
// its first corner. Answers the model's index.
double DomeDrawModel_Build(CInstance* self, CInstance* other, double k);

// The two surfaces of an image export, made in this order (surface_create). When either cannot
// be made, the one that was made is freed, depth writes and the depth test (and, with
// `culling`, back-face culling) are switched on as a finished export leaves them, the failure is
// reported by the file's name, and the answer is false.
struct DomeSurface {
    double width, height;
    double id = -1;
};
bool DomeSurfaces_Create(CInstance* self, CInstance* other, const std::string& name, DomeSurface* first,
                         DomeSurface* second, bool culling);

// Draws one surface into another at (x, y), 1:1: surface_set_target(into);
// d3d_set_projection_ortho(0, 0, into's width, into's height, 0); draw_surface(from, x, y);
// surface_reset_target().
void DomeSurfaces_Paste(CInstance* self, CInstance* other, const DomeSurface& into, const DomeSurface& from, double x,
                        double y);

// Saves the surface as an 8-bit RGBA PNG under the name; a file that could not be written is
// reported by its name.
void DomeSurfaces_Save(CInstance* self, CInstance* other, double surface, const std::string& name);

}  // namespace app
