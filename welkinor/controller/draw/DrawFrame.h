// The controller's draw event, the editor's frame, as its 36 sections in their order (the
// event itself is DrawEvent.cpp). Each section is one function in a file named for what it
// does; every section gets the frame: the instance, the event's stack-trace entry (a section
// stores the line of each statement into it before the statement runs), a holder for results
// and the event's locals, which start undefined (reading 0) in every run.
//
// Lines   Section
//  3-8    1  zoom: the wheel changes cam_dist; the frame's field of view
// 10-18   2  orbit with the middle button
// 20-36   3  camera: look direction, position, look-at point, up and right vectors
// 39-40   4  the perspective projection and the dome projection's camera
// 42-61   5  whether the pointer counts as over the toolbar
// 68-150  6  the dome point under the pointer; the gradient's press (84-87) and release
//           (89-143) on a hit
// 152-155 7  the gradient's start point cleared
// 157-254 8  grab drag (move, rotate, scale)
// 258-282 9  move brush
// 285-310 10 screen cache and layer statistics
// 313-347 11 create tool
// 352-387 12 sketch tool
// 400-435 13 faces
// 440-519 14 pipette and select by colour
// 520-555 15 edges
// 558-579 16 sketch lines
// 584-608 17 layer rings
// 611-612 18 axis model
// 626     19 the 2-D projection of view 0
// 627-628 20 the pipette ends the event here
// 630-632 21 the Delete key
// 635-679 22 delete brush
// 681-694 23 the vertex markers' batch and the pass's locals
// 695-921 24 vertex pass
// 926     25 the vertex markers' batch ended
// 929-937 26 autofill
// 941-1069 27 removal of the vertices marked for deletion
// 1086-1101 28 grab start
// 1104-1204 29 selection commands
// 1209    30 select_menu cleared
// 1212-1258 31 selection markers
// 1262-1309 32 fill overlay
// 1317-1354 33 flip
// 1359-1414 34 collapse edge
// 1418-1471 35 beautify
// 1474    36 back-face culling on
#pragma once
#include "core/CompiledCode.h"

struct DrawFrame {
    DrawFrame(CInstance* self_, CInstance* other_, StackTraceEntry& trace_) : self(self_), other(other_), trace(trace_) {}
    DrawFrame(const DrawFrame&) = delete;
    DrawFrame& operator=(const DrawFrame&) = delete;

    CInstance* self;
    CInstance* other;
    StackTraceEntry& trace;
    // Holds the results of calls whose value a statement does not keep.
    CompiledLocal call;

    // The camera (sections 1 to 6): the field of view of this frame, the orbit's degrees per
    // pixel, the camera's offset from the dome centre along the look direction, the camera's
    // up and right vectors, and the distance to the dome along the pointer's ray.
    CompiledLocal zoom_fov, orbit_speed, cam_offset;
    CompiledLocal up_x, up_y, up_z, right_x, right_y, right_z;
    CompiledLocal ray_dist;

    // The vertex pass and the overlays (sections 22 to 35): the depth a vertex must pass, the
    // marker batch's vertex count and the markers' half-sizes, whether the brush acts on
    // vertices, the current vertex's brush test, the nearest picked distance, the deletion
    // marks, the autofill candidates, and the selection flags of the vertex removal.
    CompiledLocal pick_depth, batch_vertices, marker_size, marker_core_size;
    CompiledLocal brush_active, in_brush, brush_distance, nearest_distance;
    CompiledLocal delete_pending, vertex_destroyed;
    CompiledLocal autofill_vertex, num_autofill_vertices;
    CompiledLocal vert_selected;
    // The removal's index maps and counts (section 27).
    CompiledLocal vert_original_ind, vert_new_ind, triangle_destroyed, triangle_original_ind, triangle_new_ind;
    CompiledLocal vert_num_edges, vert_num_tris;
    // The edge tools (sections 33 to 35): the edge found under the pointer and its distance,
    // and whether the beautify brush runs for "beautify" itself.
    CompiledLocal best_edge, best_distance, is_beautify;
};

void Section1_Zoom(DrawFrame& f);
void Section2_Orbit(DrawFrame& f);
void Section3_Camera(DrawFrame& f);
void Section4_Projection(DrawFrame& f);
void Section5_ToolbarPointer(DrawFrame& f);
void Section6_DomePointer(DrawFrame& f);
// Inside section 6, on a hit, in this order.
void Section6_GradientPress(DrawFrame& f);
void Section6_GradientRelease(DrawFrame& f);
void Section7_GradientClear(DrawFrame& f);
void Section8_GrabDrag(DrawFrame& f);
void Section9_MoveBrush(DrawFrame& f);
void Section10_ScreenCache(DrawFrame& f);
void Section11_CreateTool(DrawFrame& f);
void Section12_Sketch(DrawFrame& f);
void Section13_Faces(DrawFrame& f);
void Section14_Pipette(DrawFrame& f);
void Section15_Edges(DrawFrame& f);
void Section16_SketchLines(DrawFrame& f);
void Section17_LayerRings(DrawFrame& f);
void Section18_AxisModel(DrawFrame& f);
void Section19_ScreenProjection(DrawFrame& f);
// True when the event ends here ("pipette").
bool Section20_PipetteStop(DrawFrame& f);
void Section21_DeleteKey(DrawFrame& f);
void Section22_DeleteBrush(DrawFrame& f);
void Section23_OverlaySetup(DrawFrame& f);
void Section24_VertexPass(DrawFrame& f);
void Section25_OverlayEnd(DrawFrame& f);
void Section26_Autofill(DrawFrame& f);
void Section27_VertexRemoval(DrawFrame& f);
void Section28_GrabStart(DrawFrame& f);
void Section29_SelectionCommands(DrawFrame& f);
void Section30_MenuReset(DrawFrame& f);
void Section31_SelectionMarkers(DrawFrame& f);
void Section32_FillOverlay(DrawFrame& f);
void Section33_Flip(DrawFrame& f);
void Section34_CollapseEdge(DrawFrame& f);
void Section35_Beautify(DrawFrame& f);
void Section36_EventEnd(DrawFrame& f);
