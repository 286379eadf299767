// The ring scripts, with the primitive built-ins recording what they are given.
#include <cmath>

#include "welkinor/link/tests/LinkedApp.h"
#include "welkinor/ui/RingDrawing.h"

namespace {
namespace KW_LOCAL {

struct Primitive {
    double kind = -1;
    std::vector<std::array<double, 4>> vertices;  // x, y, colour, alpha
    bool ended = false;
};

std::vector<Primitive>& Drawn() {
    static std::vector<Primitive> drawn;
    return drawn;
}

void Begin(DynValue*, CInstance*, CInstance*, int, DynValue* args) { Drawn().push_back({Arg_GetReal(args, 0), {}, false}); }
void VertexColour(DynValue*, CInstance*, CInstance*, int, DynValue* args) {
    if (Drawn().empty()) return;
    Drawn().back().vertices.push_back({Arg_GetReal(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3)});
}
void End(DynValue*, CInstance*, CInstance*, int, DynValue*) {
    if (!Drawn().empty()) Drawn().back().ended = true;
}

class RingDrawing : public LinkedApp {
protected:
    void InstallBuiltins() override {
        AddBuiltin("draw_primitive_begin", Begin, 1);
        AddBuiltin("draw_vertex_colour", VertexColour, 4);
        AddBuiltin("draw_primitive_end", End, 0);
    }
    void SetUp() override {
        LinkedApp::SetUp();
        Drawn().clear();
    }
    // Draws one ring centred on (100, 50) in colour 255 at alpha 0.5.
    Primitive Ring(CompiledScriptFunction script, double radius, double width, double segments) {
        Drawn().clear();
        Run(script, {100, 50, radius, width, 255, 0.5, segments});
        EXPECT_TRUE(TakeErrors().empty());
        EXPECT_EQ(Drawn().size(), 1u);
        return Drawn().empty() ? Primitive{} : Drawn().front();
    }
};

double Distance(const std::array<double, 4>& v) { return std::hypot(v[0] - 100, v[1] - 50); }

// Positions come from lengthdir_x and lengthdir_y, which work in single precision.
constexpr double kNear = 1e-5;

void ExpectSamePoint(const std::array<double, 4>& a, const std::array<double, 4>& b) {
    EXPECT_NEAR(a[0], b[0], kNear);
    EXPECT_NEAR(a[1], b[1], kNear);
}

TEST_F(RingDrawing, SolidRingIsAClosedStripOfInnerAndOuterPoints) {
    const Primitive p = Ring(ksc_Script_draw_circle_width_colour, 10, 2, 36);
    EXPECT_EQ(p.kind, 5);  // pr_trianglestrip
    EXPECT_TRUE(p.ended);
    ASSERT_EQ(p.vertices.size(), 74u);
    for (size_t i = 0; i < p.vertices.size(); ++i) {
        const auto& v = p.vertices[i];
        EXPECT_NEAR(Distance(v), i % 2 ? 11 : 9, kNear) << i;
        EXPECT_EQ(v[2], 255);
        EXPECT_EQ(v[3], 0.5);
        // Pair k lies at 10 k degrees, counterclockwise on the screen (y grows downwards).
        const double angle = std::atan2(-(v[1] - 50), v[0] - 100) * 180 / M_PI;
        const double want = std::fmod(static_cast<double>(i / 2) * 10, 360);
        EXPECT_NEAR(std::fmod(angle + 360, 360), want, 1e-4) << i;
    }
    EXPECT_EQ(p.vertices[0], (std::array<double, 4>{109, 50, 255, 0.5}));
    // The quarter points lie exactly on the axes; the pair at 360 degrees closes the ring.
    EXPECT_EQ(p.vertices[18][0], 100);
    EXPECT_EQ(p.vertices[18][1], 41);
    EXPECT_EQ(p.vertices[36][1], 50);
    EXPECT_EQ(p.vertices[54][0], 100);
    ExpectSamePoint(p.vertices[72], p.vertices[0]);
    ExpectSamePoint(p.vertices[73], p.vertices[1]);
}

// 37 dashes of 2 degrees, one every 10, the last over the first.
TEST_F(RingDrawing, DashedRingIsATriangleListOfShortDashes) {
    const Primitive p = Ring(ksc_Script_draw_circle_width_colour_stippled, 10, 2, 36);
    EXPECT_EQ(p.kind, 4);  // pr_trianglelist
    ASSERT_EQ(p.vertices.size(), 222u);
    const double want[6] = {9, 11, 11, 9, 11, 9};
    for (size_t i = 0; i < p.vertices.size(); ++i) EXPECT_NEAR(Distance(p.vertices[i]), want[i % 6], kNear) << i;
    const auto& dashEnd = p.vertices[2];
    EXPECT_NEAR(std::atan2(-(dashEnd[1] - 50), dashEnd[0] - 100) * 180 / M_PI, 2, 1e-4);
    for (size_t k = 0; k < 6; ++k) ExpectSamePoint(p.vertices[216 + k], p.vertices[k]);
}

TEST_F(RingDrawing, WidthsThatCollapseOrCrossTheCentre) {
    Primitive p = Ring(ksc_Script_draw_circle_width_colour, 10, 0, 36);
    for (size_t i = 0; i + 1 < p.vertices.size(); i += 2) ExpectSamePoint(p.vertices[i], p.vertices[i + 1]);
    p = Ring(ksc_Script_draw_circle_width_colour, 10, 30, 36);
    // inner = -5: the inner point of angle 0 lies left of the centre.
    EXPECT_EQ(p.vertices[0][0], 95);
    EXPECT_EQ(p.vertices[1][0], 125);
}

// Without a positive segment count the angle never reaches 360 (a negative count would turn
// it backwards for ever): such a ring draws nothing and the script returns.
TEST_F(RingDrawing, RingWithoutPositiveSegmentsDrawsNothing) {
    for (CompiledScriptFunction script :
         {ksc_Script_draw_circle_width_colour, ksc_Script_draw_circle_width_colour_stippled}) {
        for (double segments : {0.0, -36.0, -1e-300, 1e-12, std::nan("")}) {
            Drawn().clear();
            Run(script, {100, 50, 10, 2, 255, 1, segments});
            EXPECT_TRUE(Drawn().empty()) << segments;
            EXPECT_TRUE(TakeErrors().empty());
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace
