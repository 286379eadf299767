// Whether a number kept across frames (a selection entry, a fill pick) still names a vertex of
// the mesh. One that does not (the mesh shrank behind it) is passed over by whoever reads it:
// a read past the vertex arrays would end the program, and a triangle on it would corrupt the
// mesh.
#pragma once
#include "welkinor/AppScript.h"
#include "welkinor/mesh/SkyModelNames.h"

inline bool NamesAVertex(CInstance* self, double v) {
    return app::ToIndex(v) >= 0 && app::Lt(v, app::Get(self, ctl::num_vertices));
}
