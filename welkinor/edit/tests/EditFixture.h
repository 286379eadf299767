// The editing tests' game: the mesh test game with the controller's editing variables set as
// its create event leaves them (empty history and clipboard, black paint at full opacity,
// camera distance 50), and helpers to compare meshes and run scripts from other instances.
#pragma once
#include "welkinor/AppScript.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/edit/UndoStore.h"
#include "welkinor/edit/tests/ClosedSky.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/topology/tests/TopologyFixture.h"

class EditTest : public TopologyTest {
protected:
    void SetUp() override {
        TopologyTest::SetUp();
        for (const CompiledNameRef* v : {&ctl::num_undo_layers, &ctl::num_redo_layers, &ctl::ask_if_save,
                                         &ctl::undo_worthy, &ctl::num_copy_vertices, &ctl::num_copy_edges,
                                         &ctl::num_copy_triangles, &ctl::brush_color1, &ctl::current_layer}) {
            Set(*v, 0);
        }
        Set(ctl::brush_opacity1, 1);
        Set(ctl::cam_dist, 50);
    }
    void TearDown() override {
        UndoStore_Free();
        TopologyTest::TearDown();
    }

    // The mesh tables without the per-frame screen positions, which no edit keeps.
    SkyMeshState Mesh() {
        SkyMeshState s;
        ReadMesh(&s);
        return s;
    }
    // The same into a state whose memory is reused, for a large mesh read after every step.
    void ReadMesh(SkyMeshState* into) {
        SkyMesh_ReadInto(m_Self, into);
        into->x2d.clear();
        into->y2d.clear();
        into->d2d.clear();
    }
    void Select(const std::vector<double>& vertices) {
        for (size_t i = 0; i < vertices.size(); ++i) app::Set(m_Self, ctl::selected_vertex, static_cast<double>(i), vertices[i]);
        Set(ctl::num_selected_vertices, static_cast<double>(vertices.size()));
    }
    // A snapshot recorded after an edit, as the editor's callers take it.
    void Record() {
        Run(ksc_Script_undo_add_layer);
        Set(ctl::num_redo_layers, 0);
    }
};

// The editing tests on a screen camera: at the centre looking along +x with z up and a 90°
// field of view on a 1024 × 768 view, so that a vertex (96, y, z) shows at the pixel
// (512 + 4y, 384 − 4z). Starts with an empty model.
class ScreenEditTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        DomeProjection_SetViewReaders(ReadW, ReadH);
        Run(ksc_Script_convert_3d_set_projection, {0, 0, 0, 10, 0, 0, 0, 0, 1, 90});
        ClearModel();
    }
    void TearDown() override {
        DomeProjection_SetViewReaders(nullptr, nullptr);
        EditTest::TearDown();
    }

    // A vertex that shows at the pixel (sx, sy), `depth` in front of the camera (negative:
    // behind it, where the picture is mirrored through the centre).
    double ScreenVertex(double sx, double sy, double color = 16777215, double depth = 96) {
        const double v = Get(ctl::num_vertices);
        const double scale = depth / 96;
        app::Set(m_Self, ctl::vertex_x, v, depth);
        app::Set(m_Self, ctl::vertex_y, v, (sx - 512) / 4 * scale);
        app::Set(m_Self, ctl::vertex_z, v, (384 - sy) / 4 * scale);
        app::Set(m_Self, ctl::vertex_color, v, color);
        app::Set(m_Self, ctl::vertex_group, v, 0);
        app::Set(m_Self, ctl::vertex_layer, v, 0);
        Set(ctl::num_vertices, v + 1);
        return v;
    }

private:
    static double ReadW(int32_t) { return 1024; }
    static double ReadH(int32_t) { return 768; }
};
