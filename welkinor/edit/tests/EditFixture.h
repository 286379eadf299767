// The editing tests' game: the mesh test game with the controller's editing variables set as
// its create event leaves them (empty history and clipboard, black paint at full opacity,
// camera distance 50), and helpers to compare meshes and run scripts from other instances.
#pragma once
#include "welkinor/AppScript.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/edit/UndoStore.h"
#include "welkinor/edit/tests/ClosedSky.h"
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
        SkyMeshState s = State();
        s.x2d.clear();
        s.y2d.clear();
        s.d2d.clear();
        return s;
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
