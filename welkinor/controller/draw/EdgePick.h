// The parts the edge tools (flip, collapse edge and the beautify brush, sections 33 to 35) share:
// which edges the pointer can pick, the nearest of them, and the highlight of an edge.
//
// An edge is a candidate when its first vertex lies in the current layer (the second's layer is
// not looked at) and both its ends lie deeper than pick_depth in this frame's screen cache; its
// distance is the pointer's screen distance from the edge drawn as a segment.
#pragma once
#include <cstdint>

#include "welkinor/controller/draw/DrawFrame.h"

// The pointer's place in the room (mouse_x, mouse_y), read once for a pass over the edges: no
// input arrives while the draw event runs.
struct EdgePickPointer {
    double x, y;
};
EdgePickPointer EdgePick_Pointer(DrawFrame& f);

// A pass over the edges in index order that measures each candidate's distance from the pointer.
// Only a distance below `limit` matters to the pass: a candidate whose segment lies, on either
// axis, farther than the limit from the pointer (by more than any rounding of the measure) is
// given the distance to its bounding box instead, without the measure. The measure leaves its
// nearest point in the controller's x0 and y0; Finish measures the pass's last candidate when it
// was one of those, so that they hold what the measure of every candidate would have left.
class EdgePickPass {
public:
    explicit EdgePickPass(DrawFrame& f);

    // True when edge e is a candidate, with its distance from the pointer in `distance` (or a
    // number above `limit` when that distance is too). The statements take the lines `line`
    // (its first vertex), `line` + 1 (the layer test), `line` + 3 to `line` + 9 (the screen cache
    // of its ends), `line` + 11 (the depth test) and `line` + 13 (the distance).
    bool Distance(double e, int32_t line, double limit, double& distance);
    // Measures the last candidate if it went unmeasured (at line `line`).
    void Finish(int32_t line);

private:
    // The script's measure of the pointer's distance from (x1, y1)-(x2, y2).
    double Measure(double x1, double y1, double x2, double y2);

    DrawFrame& m_F;
    EdgePickPointer m_Pointer;
    bool m_LastUnmeasured = false;
    double m_Last[4] = {};
};

// best_edge = the candidate nearest the pointer closer than brush_radius + 1 pixels, the lowest
// index among equally near ones, or -1; best_distance = its distance. The statements take the
// lines `line` to `line` + 21.
void EdgePick_Nearest(DrawFrame& f, int32_t line);

// Edge e drawn from this frame's screen cache as a black line 3 pixels wide with a white rim of
// one pixel, at the lines `line` and `line` + 1.
void EdgePick_Highlight(DrawFrame& f, double e, int32_t line);
