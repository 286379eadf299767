/*
 * Builds a closed sphere of radius 100 directly in the controller's mesh tables, for tests that
 * need a large or regular mesh. Vertices go in first, pole to pole, because the triangle loop
 * works out their indices from that order alone. Links and edges are left to the script called
 * last, which needs the finished vertex and triangle counts.
 */
#include "welkinor/edit/tests/ClosedSky.h"

#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

// bands must be at least 2, since a single band makes no ring for the pole fan to use.
void ClosedSky_Build(CInstance* self, int bands, int columns) {
    using namespace ctl;
    using app::Set;
    using app::Set2;
    double v = 0;
    auto vertex = [&](double x, double y, double z) {
        Set(self, vertex_x, v, x);
        Set(self, vertex_y, v, y);
        Set(self, vertex_z, v, z);
        Set(self, vertex_color, v, 16777215);
        Set(self, vertex_group, v, 0);
        Set(self, vertex_layer, v, 0);
        v += 1;
    };
    vertex(0, 0, 100);
    for (int r = 1; r < bands; ++r) {
        const double latitude = (-90 + 180.0 * r / bands) * M_PI / 180;
        for (int c = 0; c < columns; ++c) {
            const double longitude = 360.0 * c / columns * M_PI / 180;
            vertex(100 * std::cos(latitude) * std::cos(longitude), -100 * std::cos(latitude) * std::sin(longitude),
                   -100 * std::sin(latitude));
        }
    }
    vertex(0, 0, -100);
    Set(self, num_vertices, v);

    double t = 0;
    auto triangle = [&](double a, double b, double c) {
        Set2(self, triangle_v, t, 0, a);
        Set2(self, triangle_v, t, 1, b);
        Set2(self, triangle_v, t, 2, c);
        t += 1;
    };
    const double south = v - 1;
    for (int r = 0; r < bands; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int c1 = (c + 1) % columns;
            // Ring r starts at vertex (r - 1) * columns + 1, after the pole; with 10 columns, band
            // 1 joins the rings starting at 1 and 11.
            const double above = (r - 1) * columns + 1, below = r * columns + 1;
            if (r == 0) {
                triangle(0, 1 + c, 1 + c1);
            } else if (r == bands - 1) {
                // The ring corners run backwards here so that this fan winds like the cells above
                // it.
                triangle(south, above + c1, above + c);
            } else {
                triangle(above + c, below + c, above + c1);
                triangle(below + c, below + c1, above + c1);
            }
        }
    }
    Set(self, num_triangles, t);
    // Zeroed so that no edge or selection of an earlier model survives into the new one.
    Set(self, num_edges, 0);
    Set(self, num_relevant_vertices, 0);
    Set(self, num_selected_vertices, 0);
    CompiledLocal result;
    ksc_Script_triangles_update_neighbors_and_edges(self, self, &result, 0, nullptr);
}
