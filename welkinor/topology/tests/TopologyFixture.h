// Small meshes on the dome for the topology tests: vertices at given latitudes and longitudes,
// triangles made by vertices_create_triangle (so that they face in and are linked), and free
// edges appended as they are.
#pragma once
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

using Corners = std::array<double, 3>;

class TopologyTest : public SkyModelGame {
protected:
    void Build(const std::vector<std::pair<double, double>>& vertices, const std::vector<Corners>& triangles,
               const std::vector<std::pair<double, double>>& freeEdges = {}) {
        ClearModel();
        for (const auto& [latitude, longitude] : vertices) AddDomeVertex(latitude, longitude);
        for (const Corners& c : triangles) Run(ksc_Script_vertices_create_triangle, {c[0], c[1], c[2]});
        for (const auto& [a, b] : freeEdges) {
            const double e = Get(ctl::num_edges);
            app::Set2(m_Self, ctl::edge_v, e, 0, a);
            app::Set2(m_Self, ctl::edge_v, e, 1, b);
            Set(ctl::num_edges, e + 1);
        }
    }
    void StartingDome() {
        Run(ksc_Script_model_init);
        Project();
    }
    double EdgeOf(double a, double b) { return RunReal(ksc_Script_vertices_get_line, {a, b}); }
    // Puts the mouse's dome point on the sphere of radius 100 in the direction of (x, y, z).
    void MouseAt(double x, double y, double z) {
        const double l = std::sqrt(x * x + y * y + z * z);
        Set(ctl::mouse_x3d, l > 0 ? 100 * x / l : 0);
        Set(ctl::mouse_y3d, l > 0 ? 100 * y / l : 0);
        Set(ctl::mouse_z3d, l > 0 ? 100 * z / l : 0);
    }
    void MouseExactly(double x, double y, double z) {
        Set(ctl::mouse_x3d, x);
        Set(ctl::mouse_y3d, y);
        Set(ctl::mouse_z3d, z);
    }
    void MouseMisses() {
        Set(ctl::mouse_x3d, 0);
        Set(ctl::mouse_y3d, 0);
        Set(ctl::mouse_z3d, 0);
    }
    // Every invariant, every side shared by two triangles linked.
    std::vector<std::string> AllFaults() {
        InvariantOptions options;
        options.requireSharedSidesLinked = true;
        return Faults(options);
    }
    static bool SameCorners(Corners a, Corners b) {
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    }
};
