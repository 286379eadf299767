// A project file of a closed sky just short of the editor's limit: a latitude-longitude sphere
// of radius 100 around the camera (a pole, rings of vertices, the other pole), triangles facing
// in and linked, one edge per side, the edge table a few rows short of the 67,109 it can hold.
#pragma once
#include <cstdint>
#include <string>

struct NearLimitSky {
    int64_t vertices = 0, edges = 0, triangles = 0;
    std::string project;  // the .welk file's text
};

// The sky of `bands` bands and `columns` columns: 2 × columns × (bands − 1) triangles and
// 3 × columns × (bands − 1) edges, then free edges from the north pole to the vertices of the
// rings below the first (no triangle's sides) up to `edges` edges in all. Its vertices are
// white, in group 0 and layer 0; nothing is selected; the palette is black and there are no
// sketch lines.
NearLimitSky NearLimitSky_Build(int bands, int columns, int64_t edges);

// 108 bands of 209 columns: 22,365 vertices and 44,726 triangles, with `room` edges short of
// the limit of 67,109 (the closed sky's own 67,089 edges leave 20).
NearLimitSky NearLimitSky_WithRoomFor(int64_t room);
