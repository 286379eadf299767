// The dome as the editor draws it: pixels of the application surface read back right after the
// controller's draw event (before the widgets and the GUI layer draw): the faces, where faces
// overlap, the edges over a face, the sketch lines, the layer rings and the axis cross.
#include "welkinor/controller/tests/EditorRun.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/MemoryManager.h"
#include "game/ErrorReport.h"
#include "graphics/ReadBack.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surface.h"
#include "graphics/View.h"
#include "welkinor/AppScript.h"
#include "welkinor/controller/ControllerScript.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kDraw0 = 104;  // ksc_Object_oController_Draw_0
constexpr double kBackground = 12632256;  // room0's colour, (192, 192, 192)
constexpr double kDegrees = 3.14159265358979323846 / 180;

struct Rgb {
    int r, g, b;
};
Rgb Channels(double pixel) {
    const auto p = static_cast<uint32_t>(pixel);
    return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF)};
}
bool Near(double pixel, double r, double g, double b) {
    const Rgb c = Channels(pixel);
    return std::abs(c.r - r) <= 1 && std::abs(c.g - g) <= 1 && std::abs(c.b - b) <= 1;
}

class DomePixelTest : public EditorRun {
protected:
    // The editor started, the camera at the dome's centre looking along x (up along z), the
    // pointer resting where no tool acts; every draw event leaves its picture and world matrix.
    void StartEditor() {
        AfterControllerEvent([this](int32_t entry) {
            if (entry == kDraw0) Capture();
        });
        ASSERT_TRUE(Start()) << Log();
        // The room's size: an earlier run in this process may have left the application surface
        // at the size its window grew to.
        Frame();
        Surface_Resize(g_ApplicationSurface, 1024, 768);
        ASSERT_EQ(app::BuiltinAt(Controller(), bv::view_wview, 0), 1024);
        ASSERT_EQ(app::BuiltinAt(Controller(), bv::view_hview, 0), 768);
        m_Cx = 512;
        m_Cy = 384;
        SetVar(ctl::cam_yaw, 0);
        SetVar(ctl::cam_pitch, 0);
        SetVar(ctl::cam_dist, 50);
        MoveTo(100, 700);
    }

    void Capture() {
        m_Width = Surface_GetWidth(g_ApplicationSurface);
        m_Height = Surface_GetHeight(g_ApplicationSurface);
        auto* block = static_cast<uint8_t*>(
            GR_TextureReadPixels(Surface_GetRecord(g_ApplicationSurface), 0, 0, m_Width, m_Height));
        m_Pixels.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height), -1);
        if (block != nullptr) {
            for (size_t i = 0; i < m_Pixels.size(); ++i) {
                const uint8_t* p = block + 4 * i;
                m_Pixels[i] = p[2] + p[1] * 256.0 + p[0] * 65536.0;
            }
            MEM_FREE(block);
        }
        m_World = GR_D3D_GetMatrix(MK_WORLD);
    }
    // The pixel the last draw event left at (x, y) as red + green × 256 + blue × 65536.
    double Pixel(double x, double y) const {
        const auto px = static_cast<int32_t>(std::lround(x)), py = static_cast<int32_t>(std::lround(y));
        if (px < 0 || py < 0 || px >= m_Width || py >= m_Height) return -1;
        return m_Pixels[static_cast<size_t>(py) * static_cast<size_t>(m_Width) + static_cast<size_t>(px)];
    }
    // The pixels of column x from row y - reach to row y + reach, and of row y likewise.
    std::vector<double> Column(double x, double y, int reach) const {
        std::vector<double> out;
        for (int k = -reach; k <= reach; ++k) out.push_back(Pixel(x, y + k));
        return out;
    }
    std::vector<double> Row(double x, double y, int reach) const {
        std::vector<double> out;
        for (int k = -reach; k <= reach; ++k) out.push_back(Pixel(x + k, y));
        return out;
    }

    // The distance in pixels of a unit offset one unit ahead, for a field of view (at cam_dist
    // 50 the zoom narrows the 70 degrees of cam_fov).
    double Focal(double fov) const { return m_Cy / std::tan(fov / 2 * kDegrees); }

    // A mesh of our own, seen from the centre along x: vertex v at (dx, dy) pixels from the
    // view's centre (right and down) at that depth.
    void PointAt(double v, double dx, double dy, double depth, double colour, double layer = 0) {
        CInstance* self = Controller();
        const double focal = Focal((1 - 0.99 * 50 / 500) * 70);
        app::Set(self, ctl::vertex_x, v, depth);
        app::Set(self, ctl::vertex_y, v, dx * depth / focal);
        app::Set(self, ctl::vertex_z, v, -dy * depth / focal);
        app::Set(self, ctl::vertex_color, v, colour);
        app::Set(self, ctl::vertex_layer, v, layer);
        app::Set(self, ctl::vertex_group, v, 0);
    }
    // A triangle over the view's centre (turned towards the camera) with corners v .. v + 2.
    void FaceAt(double t, double v, double depth, double colour) {
        PointAt(v, -200, 150, depth, colour);
        PointAt(v + 1, 0, -200, depth, colour);
        PointAt(v + 2, 200, 150, depth, colour);
        app::Set2(Controller(), ctl::triangle_v, t, 0, v);
        app::Set2(Controller(), ctl::triangle_v, t, 1, v + 1);
        app::Set2(Controller(), ctl::triangle_v, t, 2, v + 2);
    }
    void Counts(double vertices, double edges, double triangles) {
        SetVar(ctl::num_vertices, vertices);
        SetVar(ctl::num_edges, edges);
        SetVar(ctl::num_triangles, triangles);
        SetVar(ctl::num_selected_vertices, 0);
        SetVar(ctl::num_relevant_vertices, 0);
    }

    std::vector<double> m_Pixels;
    int32_t m_Width = 0, m_Height = 0;
    GfxMatrix m_World{};
    double m_Cx = 0, m_Cy = 0;  // the view's centre
};

TEST_F(DomePixelTest, FacesShowTheirCornersColours) {
    StartEditor();
    Frame(2);
    // A triangle of the starting dome wholly ahead, its middle away from the axis cross's lines.
    double t = 0, cx = 0, cy = 0;
    for (; t < Var(ctl::num_triangles); t += 1) {
        double sx = 0, sy = 0, ahead = 0;
        for (int k = 0; k < 3; ++k) {
            const double v = app::Get2(Controller(), ctl::triangle_v, t, k);
            sx += Var(ctl::vertex_x2d, v) / 3;
            sy += Var(ctl::vertex_y2d, v) / 3;
            ahead += Var(ctl::vertex_d2d, v) > 0;
        }
        cx = sx;
        cy = sy;
        if (ahead == 3 && std::abs(cx - m_Cx) > 20 && std::abs(cy - m_Cy) > 20 && std::abs(cx - m_Cx) < 300 &&
            std::abs(cy - m_Cy) < 250) {
            break;
        }
    }
    ASSERT_LT(t, Var(ctl::num_triangles));
    EXPECT_EQ(Pixel(cx, cy), 16777215);
    // The graphics make every vertex colour's red odd.
    for (int k = 0; k < 3; ++k) app::Set(Controller(), ctl::vertex_color, app::Get2(Controller(), ctl::triangle_v, t, k), 65280);
    Frame();
    EXPECT_EQ(Pixel(cx, cy), 65281);
    // Faces hidden: the background, but for the two colour picks.
    SetVar(ctl::display_faces, 0);
    Frame();
    EXPECT_EQ(Pixel(cx, cy), kBackground);
    for (const char* mode : {"pipette", "pipetteselect"}) {
        SetText(ctl::edit_mode, mode);
        Frame();
        EXPECT_EQ(Pixel(cx, cy), 65281) << mode;
    }
}

TEST_F(DomePixelTest, FromTheSecondFrameTheLaterOfOverlappingFacesShows) {
    StartEditor();
    // Triangle 0 red and nearer, triangle 1 blue and farther, over the same pixels.
    FaceAt(0, 0, 50, 255);
    FaceAt(1, 3, 100, 16711680);
    Counts(6, 0, 2);
    // With the depth test on, as the create event's start of 3-D mode leaves it for the first
    // frame (and a picture export for the next), the nearer face shows; from the next frame on
    // the edges have switched the test off, and the later face shows.
    GR_SetHiddenSurface(true);
    Frame();
    EXPECT_EQ(Pixel(m_Cx + 60, m_Cy + 60), 255);
    Frame();
    EXPECT_EQ(Pixel(m_Cx + 60, m_Cy + 60), 16711681);
}

TEST_F(DomePixelTest, EdgesOverARedFace) {
    StartEditor();
    // A red face; an edge across it from above the view's centre to below, 40 pixels right.
    FaceAt(0, 0, 100, 255);
    PointAt(3, 40, -100, 100, 255);
    PointAt(4, 40, 140, 100, 255);
    app::Set2(Controller(), ctl::edge_v, 0, 0, 3);
    app::Set2(Controller(), ctl::edge_v, 0, 1, 4);
    Counts(5, 1, 1);
    struct Case {
        double layers;
        Rgb edge;
    };
    const Case cases[] = {{1, {191, 64, 64}}, {0, {191, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        SetVar(ctl::display_layers, c.layers);
        app::Set(Controller(), ctl::vertex_layer, 3, 0);
        Frame(2);
        const double x = Var(ctl::vertex_x2d, 3);
        ASSERT_NEAR(x, m_Cx + 40, 1);
        int edge = 0;
        for (const double p : Row(x, m_Cy + 20, 12)) {
            if (p == 255) continue;
            ++edge;
            EXPECT_TRUE(Near(p, c.edge.r, c.edge.g, c.edge.b)) << Channels(p).r << ", " << Channels(p).g << ", " << Channels(p).b;
        }
        EXPECT_GE(edge, 1);
        // An edge whose first vertex lies in another layer is not drawn.
        app::Set(Controller(), ctl::vertex_layer, 3, 1);
        Frame();
        for (const double p : Row(x, m_Cy + 20, 12)) EXPECT_EQ(p, 255);
    }
}

TEST_F(DomePixelTest, SketchLinesAreBlackThroughTheDome) {
    StartEditor();
    FaceAt(0, 0, 100, 16777215);
    Counts(3, 0, 1);
    // A sketch line behind the face, 60 pixels above the view's centre.
    const double focal = Focal((1 - 0.99 * 50 / 500) * 70);
    const double depth = 150, up = 60 * depth / focal, side = 100 * depth / focal;
    CInstance* self = Controller();
    app::Set(self, ctl::sketch_x1, 0, depth);
    app::Set(self, ctl::sketch_y1, 0, -side);
    app::Set(self, ctl::sketch_z1, 0, up);
    app::Set(self, ctl::sketch_x2, 0, depth);
    app::Set(self, ctl::sketch_y2, 0, side);
    app::Set(self, ctl::sketch_z2, 0, up);
    app::Set(self, ctl::sketch_erased, 0, 0);
    SetVar(ctl::num_sketchlines, 1);
    Frame(2);
    const std::vector<double> column = Column(m_Cx + 60, m_Cy - 60, 8);
    EXPECT_NE(std::find(column.begin(), column.end(), 1), column.end());
    SetVar(ctl::display_sketch, 0);
    Frame();
    for (const double p : Column(m_Cx + 60, m_Cy - 60, 8)) EXPECT_EQ(p, 16777215);
}

TEST_F(DomePixelTest, LayerRingsInTheLayersMeanColours) {
    StartEditor();
    // From 400 away: vertex 0 alone in layer 5, green; layer 4 empty.
    SetVar(ctl::cam_dist, 400);
    SetVar(ctl::display_axis, 0);
    app::Set(Controller(), ctl::vertex_layer, 0, 5);
    app::Set(Controller(), ctl::vertex_color, 0, 65280);
    Frame(2);
    // Where a layer's ring (r = 100 + 10 × layer, in the plane r² / 400 from the centre) crosses
    // the column 100 pixels right of the view's centre, seen from the eye 300 from the centre.
    const double focal = Focal(70), x = m_Cx + 100;
    const auto ringRow = [&](double layer) {
        const double r = 100 + 10 * layer, d = r * r / 400;
        const double onScreen = std::sqrt(r * r - d * d) / (300 - d) * focal;
        return m_Cy - std::sqrt(onScreen * onScreen - 100 * 100);
    };
    bool green = false, black = false;
    for (const double p : Column(x, ringRow(5), 10)) {
        green = green || Near(p, 0, 255, 0);
        black = black || Near(p, 0, 0, 0);
    }
    EXPECT_TRUE(green);
    EXPECT_TRUE(black) << "the black band under it";
    // An empty layer's bands are black at alpha 0.3 (76 of 255), the narrow one over the wide.
    const double once = 192 * (1 - 76.0 / 255), twice = once * (1 - 76.0 / 255);
    bool sawOnce = false, sawTwice = false;
    for (const double p : Column(x, ringRow(4), 10)) {
        if (p == kBackground) continue;
        sawOnce = sawOnce || Near(p, once, once, once);
        sawTwice = sawTwice || Near(p, twice, twice, twice);
        EXPECT_TRUE(Near(p, once, once, once) || Near(p, twice, twice, twice)) << Channels(p).r;
    }
    EXPECT_TRUE(sawOnce);
    EXPECT_TRUE(sawTwice);
    // No ring's placing outlives it.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m_World.m[i][j], i == j ? 1 : 0) << i << ", " << j;
    }
}

TEST_F(DomePixelTest, AxisCrossDrawsOverTheDome) {
    StartEditor();
    // From 300 away (the eye 200 from the centre) the x axis's red circle, radius 100 about the
    // centre across the line of sight, crosses the column 150 pixels right of the view's centre.
    SetVar(ctl::cam_dist, 300);
    const double radius = 100.0 / 200 * Focal(70);
    const double x = m_Cx + 150, y = m_Cy - std::sqrt(radius * radius - 150 * 150);
    SetVar(ctl::display_layers, 0);
    const double settings[][2] = {{1, 1}, {0.5, 0}, {0, 0}};
    for (const auto& [axis, shown] : settings) {
        SetVar(ctl::display_axis, axis);
        Frame(2);
        bool red = false;
        for (const double p : Column(x, y, 12)) {
            const Rgb c = Channels(p);
            red = red || (c.r >= 250 && c.g <= 1 && c.b <= 1);
        }
        EXPECT_EQ(red, shown == 1) << axis;
    }
}

TEST_F(DomePixelTest, ErrorInTheFacesReportsItsLine) {
    StartEditor();
    Frame();
    // A triangle naming a vertex beyond the vertex arrays. (An earlier run in this process may
    // have ended with an error, after which no error is shown.)
    g_ErrorAborted = false;
    app::Set2(Controller(), ctl::triangle_v, 0, 0, 100000);
    Frame();
    ASSERT_TRUE(m_Exited);
    const std::string log = Log();
    EXPECT_NE(log.find("called from - ksc_Object_oController_Draw_0 (line 411)"), std::string::npos) << log;
}

}  // namespace KW_LOCAL
}  // namespace
