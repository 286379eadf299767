// edge_collapse done step by step on a plain copy of the tables, refusing nothing and with the
// surviving vertex staying where it is: the triangles on the edge go when there are one or two,
// their outer neighbours are linked to each other, the second end becomes the first everywhere,
// the edge and the duplicate edges go, and the second end is destroyed. The tests hold the
// script to this result wherever the result passes the invariant checker.
#pragma once
#include <cstddef>

#include "welkinor/mesh/tests/SkyMeshState.h"

struct Collapsed {
    SkyMeshState state;
    double survivor;  // the surviving vertex's index afterwards
};

Collapsed CollapseCopy(SkyMeshState state, size_t edge);
