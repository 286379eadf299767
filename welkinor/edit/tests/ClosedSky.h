// A closed latitude-longitude sky of any size, laid out as the starting dome is: a pole, rings
// of `columns` vertices, the other pole; a fan at each pole and two triangles per cell
// between, 2 × columns × (bands − 1) triangles facing in, linked, with their edges.
#pragma once

class CInstance;

void ClosedSky_Build(CInstance* self, int bands, int columns);
