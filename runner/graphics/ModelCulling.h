// Which of a model's triangles a draw can show. A model drawn many times with only a small part
// of it in view (a strip of the picture, a corner of the room) would otherwise send every
// triangle at every draw, and a software renderer pays for each one's corners.
//
// The triangles are kept in runs of consecutive triangles, each with a sphere around its
// corners. A draw takes the clip volume of the device's transforms as planes in the model's own
// space, tests the runs against them and then the triangles of the runs that cross a plane, and
// gathers the triangles that may reach the viewport in their order. A triangle is left out only
// when its three corners lie beyond the same face of the volume, by half a pixel more than the
// viewport's edge and by room for the renderer's own rounding; such a triangle lights no pixel,
// so what is drawn is pixel for pixel what the whole list draws, in the same order.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/VertexBatch.h"
#include "platform/gfx/GfxTypes.h"

// The runs of a triangle list (three vertices a triangle).
struct TriangleRuns {
    struct Sphere {
        double x = 0, y = 0, z = 0, radius = 0;
    };
    std::vector<Sphere> spheres;  // one a run of kTriangleRun triangles, the last run shorter
    size_t triangles = 0;         // the triangles the runs were made for
};
constexpr size_t kTriangleRun = 32;

// Makes the runs of the list.
void TriangleRuns_Build(TriangleRuns* runs, const std::vector<BatchVertex36>& triangles);

// The clip volume of a world x view x projection (row vectors, as the device keeps them) and
// a viewport of that many pixels: six planes, each a linear form of model space that is above 0
// only beyond a face of the volume.
struct ClipVolume {
    double plane[6][4] = {};
    // The renderer's rounding of a corner's clip coordinates: at most `rounding` times
    // |x| + |y| + |z| + 1 of the corner.
    double rounding = 0;
};
ClipVolume ClipVolume_Make(const GfxMatrix& worldViewProjection, uint32_t viewportWidth, uint32_t viewportHeight);

// Gathers into `shown` the triangles of the list that may reach the viewport, in their order,
// and answers true; answers false when no triangle is left out (the list itself is what to
// draw; `shown` then holds nothing of use). The runs must be those of the list.
bool ModelCulling_Gather(const ClipVolume& volume, const TriangleRuns& runs, const std::vector<BatchVertex36>& triangles,
                         std::vector<BatchVertex36>* shown);
