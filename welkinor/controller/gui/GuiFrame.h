// The controller's draw event of the GUI layer, drawn over everything else after the room, as
// its nine steps in their order (the event itself is GuiEvent.cpp). As in the frame's sections
// (draw/DrawFrame.h), each step is one function in a file named for what it does, gets the
// event's stack-trace entry for its statement lines and the event's locals, undefined (reading
// 0) in every run.
//
// Lines   Step
//  3-8    1 the dark band along the bottom of the view
// 10-11   2 the status line
// 15-16   3 text alignment left, draw colour black
// 18-76   4 the system cursor, the brush ring, the crosshair and the tool's icon
// 78-83   5 frames the pointer has rested, and its position kept for the next frame
// 84      6 back-face culling off
// 85-116  7 the pivot guides of "rotate" and "scale"
// 121-137 8 the tooltip of the widget under a resting pointer
// 142     9 back-face culling on
#pragma once
#include "core/CompiledCode.h"

struct GuiFrame {
    GuiFrame(CInstance* self_, CInstance* other_, StackTraceEntry& trace_) : self(self_), other(other_), trace(trace_) {}
    GuiFrame(const GuiFrame&) = delete;
    GuiFrame& operator=(const GuiFrame&) = delete;

    CInstance* self;
    CInstance* other;
    StackTraceEntry& trace;
    // Holds the results of calls whose value a statement does not keep.
    CompiledLocal call;

    // Step 4: whether the pointer is over a brush-size button.
    CompiledLocal over_brush_button;
    // Step 8: the widget under the pointer, its tooltip text, the tooltip's provisional
    // vertical position and its top and left edges.
    CompiledLocal widget, tooltip, tooltip_y, top, left;
};

void GuiStep1_StatusBand(GuiFrame& g);
void GuiStep2_StatusLine(GuiFrame& g);
void GuiStep3_TextDefaults(GuiFrame& g);
void GuiStep4_Pointer(GuiFrame& g);
void GuiStep5_PointerTiming(GuiFrame& g);
void GuiStep6_CullingOff(GuiFrame& g);
void GuiStep7_PivotGuides(GuiFrame& g);
void GuiStep8_Tooltip(GuiFrame& g);
void GuiStep9_CullingOn(GuiFrame& g);
