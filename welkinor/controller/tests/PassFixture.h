// The editor started for the vertex pass and the selection stages of the draw event: the 3-D
// displays that would draw under the overlay switched off, the pointer away from the toolbar,
// and a small mesh of the test's own in place of the starting dome.
//
// A full frame draws the vertices where the frame's own screen cache puts them, so a test that
// runs frames places each vertex on the dome along the pointer's ray through its screen point
// (Place). A test that needs exact screen points sets the cache itself (Screen) and calls the
// sections directly (Pass, Markers) between frames.
#pragma once
#include <vector>

#include "welkinor/AppScript.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/tests/EditorRun.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"

class PassFixture : public EditorRun {
protected:
    // The frame's locals after a direct run of sections.
    struct Locals {
        StackTraceEntry trace{"ksc_Object_oController_Draw_0", 1};
        DrawFrame f;
        explicit Locals(CInstance* self) : f(self, self, trace) {}
    };

    void StartEditor() {
        ASSERT_TRUE(Start()) << Log();
        for (const CompiledNameRef* toggle : {&ctl::display_faces, &ctl::display_edges, &ctl::display_sketch,
                                              &ctl::display_layers, &ctl::display_axis})
            SetVar(*toggle, 0);
        SetText(ctl::edit_mode, "layers");
        Mesh(0);
        MoveTo(512, 600);
        Frame(7);
        ASSERT_EQ(Var(ctl::mouse_over_tools), 0);
    }

    // n white vertices of group 0 in the current layer, all behind the camera (no screen point
    // in front of it), with no triangle, edge or selection.
    void Mesh(int n) {
        SetVar(ctl::num_vertices, n);
        SetVar(ctl::num_triangles, 0);
        SetVar(ctl::num_edges, 0);
        SetVar(ctl::num_selected_vertices, 0);
        for (int i = n - 1; i >= 0; --i) {
            Set(ctl::vertex_x, i, -100);
            Set(ctl::vertex_y, i, 0);
            Set(ctl::vertex_z, i, 0);
            Set(ctl::vertex_x2d, i, 0);
            Set(ctl::vertex_y2d, i, 0);
            Set(ctl::vertex_d2d, i, -100);
            Set(ctl::vertex_color, i, 16777215);
            Set(ctl::vertex_group, i, 0);
            Set(ctl::vertex_layer, i, Var(ctl::current_layer));
        }
    }

    // Vertex i on the dome where the pointer's ray through (x, y) meets it, and its screen cache
    // as the frame's projection gives it.
    void Place(int i, double x, double y) {
        CInstance* self = Controller();
        CompiledLocal call;
        app::CallScript(ksc_Script_convert_2d, self, self, &call, x, y);
        const double dx = app::GetGlobal(glb::x_3d), dy = app::GetGlobal(glb::y_3d), dz = app::GetGlobal(glb::z_3d);
        Set(ctl::vertex_x, i, Var(ctl::xfrom) + 50 * dx);
        Set(ctl::vertex_y, i, Var(ctl::yfrom) + 50 * dy);
        Set(ctl::vertex_z, i, Var(ctl::zfrom) + 50 * dz);
        app::CallScript(ksc_Script_convert_3d, self, self, &call, Var(ctl::vertex_x, i), Var(ctl::vertex_y, i),
                        Var(ctl::vertex_z, i));
        Set(ctl::vertex_x2d, i, app::GetGlobal(glb::x_2d));
        Set(ctl::vertex_y2d, i, app::GetGlobal(glb::y_2d));
        Set(ctl::vertex_d2d, i, app::GetGlobal(glb::d_2d));
    }

    // Vertex i's screen cache set directly.
    void Screen(int i, double x, double y, double depth = 50) {
        Set(ctl::vertex_x2d, i, x);
        Set(ctl::vertex_y2d, i, y);
        Set(ctl::vertex_d2d, i, depth);
    }

    // Sections 23 to 25, the vertex pass with its batch, run directly.
    static void Pass(DrawFrame& f) {
        Section23_OverlaySetup(f);
        Section24_VertexPass(f);
        Section25_OverlayEnd(f);
    }

    void Select(const std::vector<double>& vertices) {
        SetVar(ctl::num_selected_vertices, 0);
        for (double v : vertices) {
            Set(ctl::selected_vertex, Var(ctl::num_selected_vertices), v);
            SetVar(ctl::num_selected_vertices, Var(ctl::num_selected_vertices) + 1);
        }
    }
    std::vector<double> Selection() {
        std::vector<double> s;
        for (double k = 0; k < Var(ctl::num_selected_vertices); ++k) s.push_back(Var(ctl::selected_vertex, k));
        return s;
    }

    static void Set(const CompiledNameRef& array, double index, double x) { app::Set(Controller(), array, index, x); }
};
