// A vertex's entries of the screen cache: convert_3d of its position into vertex_x2d,
// vertex_y2d and vertex_d2d, at lines `line` to `line` + 3 of the draw event.
#pragma once
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"

namespace app {

inline void CacheVertexScreenPoint(DrawFrame& f, double v, int32_t line) {
    CInstance* self = f.self;
    f.trace.line = line;
    CallScript(ksc_Script_convert_3d, self, f.other, &f.call, Get(self, ctl::vertex_x, v), Get(self, ctl::vertex_y, v),
               Get(self, ctl::vertex_z, v));
    f.trace.line = line + 1;
    Set(self, ctl::vertex_x2d, v, GetGlobal(glb::x_2d));
    f.trace.line = line + 2;
    Set(self, ctl::vertex_y2d, v, GetGlobal(glb::y_2d));
    f.trace.line = line + 3;
    Set(self, ctl::vertex_d2d, v, GetGlobal(glb::d_2d));
}

}  // namespace app
