// The gradient tool of the draw event, in the editor started in the test process: a drag on the
// dome from S to E blends the brush colours over the vertices, linearly along S → E or, with
// Shift or Ctrl, outwards from S.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/tests/EditorRun.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kStep0 = 101;  // ksc_Object_oController_Step_0
constexpr int32_t kShift = 16;
constexpr int32_t kCtrl = 17;

using Point = std::array<double, 3>;

constexpr double Rgb(int red, int green, int blue) { return red + green * 256.0 + blue * 65536.0; }

// Per channel a × (1 − amount) + b × amount, the amount in single precision, rounded to the
// nearest whole number.
double Merge(double a, double b, double amount) {
    const double t = static_cast<float>(amount);
    const auto ia = static_cast<uint32_t>(a), ib = static_cast<uint32_t>(b);
    double merged = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double mix = ((ia >> shift) & 0xFF) * (1 - t) + ((ib >> shift) & 0xFF) * t;
        merged += static_cast<double>((static_cast<uint32_t>(std::nearbyint(mix)) & 0xFF) << shift);
    }
    return merged;
}

Point Minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const Point& a) { return std::sqrt(Dot(a, a)); }

// The brushes a gradient blends: the left button's colour and opacity, then the right's.
struct Brushes {
    double color1, opacity1, color2, opacity2;
};
constexpr Brushes kBrushes{Rgb(200, 10, 40), 0.9, Rgb(20, 100, 240), 0.3};

class GradientTest : public EditorRun {
protected:
    void StartGradient() {
        ASSERT_TRUE(Start()) << Log();
        MoveTo(512, 384);
        Frame(7);
        SetText(ctl::edit_mode, "gradient");
        // The palette and the opacity sliders set the brushes every frame; these hold them
        // for the draw event.
        AfterControllerEvent([](int32_t entry) {
            if (entry != kStep0) return;
            SetVar(ctl::brush_color1, kBrushes.color1);
            SetVar(ctl::brush_opacity1, kBrushes.opacity1);
            SetVar(ctl::brush_color2, kBrushes.color2);
            SetVar(ctl::brush_opacity2, kBrushes.opacity2);
        });
    }
    static Point DomePoint() { return {Var(ctl::mouse_x3d), Var(ctl::mouse_y3d), Var(ctl::mouse_z3d)}; }
    static Point GradientStart() {
        return {Var(ctl::gradient_startx), Var(ctl::gradient_starty), Var(ctl::gradient_startz)};
    }
    // Vertices at these points with these colours, on layer 0 (layer 1 for the odd ones).
    static void SetVertices(const std::vector<Point>& points, const std::vector<double>& colours) {
        CInstance* c = Controller();
        for (size_t i = 0; i < points.size(); ++i) {
            const double v = static_cast<double>(i);
            app::Set(c, ctl::vertex_x, v, points[i][0]);
            app::Set(c, ctl::vertex_y, v, points[i][1]);
            app::Set(c, ctl::vertex_z, v, points[i][2]);
            app::Set(c, ctl::vertex_color, v, colours[i]);
            app::Set(c, ctl::vertex_layer, v, static_cast<double>(i % 2));
        }
        SetVar(ctl::num_vertices, static_cast<double>(points.size()));
    }
    static std::vector<double> Colours() {
        std::vector<double> colours;
        for (double v = 0; v < Var(ctl::num_vertices); ++v) colours.push_back(Var(ctl::vertex_color, v));
        return colours;
    }
    // A drag with `button` from window point `from` to `to`, with these keys held at the release.
    void Drag(int32_t button, std::array<int32_t, 2> from, std::array<int32_t, 2> to,
              const std::vector<int32_t>& keys) {
        MoveTo(from[0], from[1]);
        ButtonDown(button);
        Frame();
        MoveTo(to[0], to[1]);
        Frame();
        for (int32_t key : keys) KeyDown(key);
        ButtonUp(button);
        Frame();
        for (int32_t key : keys) KeyUp(key);
        Frame();
    }
};

TEST_F(GradientTest, DragBlendsTheBrushesAlongItOrOutwardsFromItsStart) {
    StartGradient();
    MoveTo(600, 350);
    Frame();
    const Point e = DomePoint();
    MoveTo(420, 400);
    Frame();
    const Point s = DomePoint();
    const Point d = Minus(e, s);
    const double length = Length(d);
    // A unit vector across the drag.
    Point across{d[1] * s[2] - d[2] * s[1], d[2] * s[0] - d[0] * s[2], d[0] * s[1] - d[1] * s[0]};
    const double n = Length(across);
    for (double& c : across) c /= n;
    // Points at these fractions of the drag, some off to its side.
    const double along[] = {-0.5, 0, 0.2, 0.45, 0.7, 1, 1.6};
    const double aside[] = {0, 12, -7, 0, 30, -3, 0};
    std::vector<Point> points;
    std::vector<double> old;
    for (size_t i = 0; i < std::size(along); ++i) {
        Point p;
        for (int k = 0; k < 3; ++k) p[k] = s[k] + along[i] * d[k] + aside[i] * across[k];
        points.push_back(p);
        old.push_back(Rgb(static_cast<int>(30 * i), 255 - static_cast<int>(20 * i), 77));
    }

    struct Case {
        const char* name;
        int32_t button;
        std::vector<int32_t> keys;
    };
    const Case cases[] = {
        {"left, linear", 1, {}},
        {"right, linear", 2, {}},
        {"left, radial with Shift", 1, {kShift}},
        {"right, radial with Ctrl", 2, {kCtrl}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetVertices(points, old);
        SetVar(ctl::num_selected_vertices, 0);
        SetVar(ctl::num_redo_layers, 3);
        const double snapshots = Var(ctl::num_undo_layers);
        Drag(c.button, {420, 400}, {600, 350}, c.keys);
        const bool left = c.button == 1;
        const Brushes& b = kBrushes;
        const double startColour = left ? b.color1 : b.color2, endColour = left ? b.color2 : b.color1;
        const double startOpacity = left ? b.opacity1 : b.opacity2, endOpacity = left ? b.opacity2 : b.opacity1;
        std::vector<double> expected;
        for (size_t i = 0; i < points.size(); ++i) {
            const Point offset = Minus(points[i], s);
            double t = c.keys.empty() ? Dot(offset, d) / (length * length) : Length(offset) / length;
            t = std::fmin(1, std::fmax(0, t));
            const double opacity = startOpacity + (endOpacity - startOpacity) * t;
            expected.push_back(Merge(old[i], Merge(startColour, endColour, t), opacity));
        }
        EXPECT_EQ(Colours(), expected);
        EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + 1);
        EXPECT_EQ(Var(ctl::num_redo_layers), 0);
        EXPECT_EQ(GradientStart(), (Point{0, 0, 0}));
    }
}

TEST_F(GradientTest, OnlyTheSelectionIsBlendedWhateverItsLayer) {
    StartGradient();
    const std::vector<Point> points(5, Point{100, 0, 0});
    const std::vector<double> old{Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9), Rgb(10, 11, 12), Rgb(13, 14, 15)};
    SetVertices(points, old);
    SetVar(ctl::current_layer, 0);
    app::Set(Controller(), ctl::selected_vertex, 0.0, 3);
    app::Set(Controller(), ctl::selected_vertex, 1.0, 0);
    SetVar(ctl::num_selected_vertices, 2);
    Drag(1, {500, 384}, {530, 384}, {});
    const std::vector<double> colours = Colours();
    for (size_t v : {1u, 2u, 4u}) EXPECT_EQ(colours[v], old[v]) << v;
    for (size_t v : {0u, 3u}) EXPECT_NE(colours[v], old[v]) << v;
}

TEST_F(GradientTest, NoDragOrNoDomeAtTheReleaseChangesNothing) {
    StartGradient();
    // The camera outside the dome: the window's corner misses it.
    SetVar(ctl::cam_dist, 300);
    const std::vector<Point> points{{100, 0, 0}, {0, 100, 0}, {-60, 0, 80}};
    const std::vector<double> old{Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9)};
    struct Case {
        const char* name;
        int32_t button;
        std::array<int32_t, 2> from, to;
    };
    const Case cases[] = {
        {"left, released where pressed", 1, {512, 384}, {512, 384}},
        {"right, released where pressed", 2, {512, 384}, {512, 384}},
        {"left, released off the dome", 1, {512, 384}, {0, 0}},
        {"right, released off the dome", 2, {512, 384}, {0, 0}},
        // Pressed off the dome after the drag above: no start point is left to blend from.
        {"left, pressed off the dome", 1, {0, 0}, {560, 384}},
        {"right, pressed off the dome", 2, {0, 0}, {560, 384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetVertices(points, old);
        SetVar(ctl::num_selected_vertices, 0);
        const double snapshots = Var(ctl::num_undo_layers);
        Drag(c.button, c.from, c.to, {});
        EXPECT_EQ(Colours(), old);
        EXPECT_EQ(Var(ctl::num_undo_layers), snapshots);
        EXPECT_EQ(GradientStart(), (Point{0, 0, 0}));
    }
}

}  // namespace KW_LOCAL
}  // namespace
