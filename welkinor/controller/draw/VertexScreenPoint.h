// A vertex's entries of the screen cache: convert_3d of its position into vertex_x2d,
// vertex_y2d and vertex_d2d, at lines `line` to `line` + 3 of the draw event.
//
// A pass over many vertices projects them through one VertexScreenPoints: it reads the camera
// at the first vertex and projects each one as convert_3d does, and when the pass ends it leaves
// the last projection in x_2d, y_2d and d_2d, where the last convert_3d call would have left it.
// Nothing between two vertices of such a pass moves the camera or reads those globals.
#pragma once
#include <optional>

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

class VertexScreenPoints {
public:
    explicit VertexScreenPoints(DrawFrame& f) : m_Frame(f) {}
    VertexScreenPoints(const VertexScreenPoints&) = delete;
    VertexScreenPoints& operator=(const VertexScreenPoints&) = delete;
    ~VertexScreenPoints() {
        if (m_Last) DomeProjection_Store(*m_Last);
    }

    void Cache(double v, int32_t line) {
        CInstance* self = m_Frame.self;
        m_Frame.trace.line = line;
        if (!m_Camera) m_Camera = DomeProjection_Camera();
        m_Last = DomeProjection_Project(*m_Camera, Get(self, ctl::vertex_x, v), Get(self, ctl::vertex_y, v),
                                        Get(self, ctl::vertex_z, v));
        m_Frame.trace.line = line + 1;
        Set(self, ctl::vertex_x2d, v, m_Last->x);
        m_Frame.trace.line = line + 2;
        Set(self, ctl::vertex_y2d, v, m_Last->y);
        m_Frame.trace.line = line + 3;
        Set(self, ctl::vertex_d2d, v, m_Last->d);
    }

private:
    DrawFrame& m_Frame;
    std::optional<DomeCamera> m_Camera;
    std::optional<DomeScreenPoint> m_Last;
};

}  // namespace app
