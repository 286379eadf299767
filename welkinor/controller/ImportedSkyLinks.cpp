// After a Spyro sky import (whose loaders fill only vertices and triangles): the imported sky
// is edited in the default layer with nothing selected, and its triangles get their
// neighbour links and the edge list from triangles_update_neighbors_and_edges: one edge for
// each side without a partner yet, in triangle and side order, and two triangles that share a
// side, in either direction, linked both ways.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/StartupSteps.h"
#include "welkinor/mesh/MeshScripts.h"

void Controller_LinkImportedSky(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    using namespace app;
    using namespace ctl;
    CompiledLocal call;
    trace.line = 23;
    Set(self, current_layer, Get(self, default_layer));
    trace.line = 24;
    Set(self, num_selected_vertices, 0);
    trace.line = 25;
    CallScript(ksc_Script_triangles_update_neighbors_and_edges, self, other, &call);
}
