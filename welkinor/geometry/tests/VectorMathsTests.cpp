// Vector and matrix maths: cross products, angles, rotation matrices, planes and the 2-D
// distance tests, run as the controller runs them.
#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

namespace {
namespace KW_LOCAL {

// Adds matrix arguments to the base fixture's runners, which take plain numbers. RunOnMatrix
// builds the array and the argument list, runs the script with the same instance as self and
// other, and copies the resulting array into a vector.
class VectorMaths : public SkyModelGame {
protected:
    // Runs a script whose first argument is a matrix (a 16-element array) with numbers after it.
    std::vector<double> RunOnMatrix(CompiledScriptFunction script, const std::vector<double>& matrix,
                                    std::initializer_list<double> numbers) {
        CompiledLocal m, result;
        // Counts down to 0 with an unsigned index: the test compares before the decrement takes
        // effect, so the loop ends without wrapping, and an empty matrix writes nothing.
        for (size_t i = matrix.size(); i-- > 0;) app::SetAt(&m, static_cast<double>(i), matrix[i]);
        std::vector<DynValue> values;
        for (double n : numbers) values.push_back(DynValue_Real(n));
        // The pointers are taken only after values is complete, because a later push_back could
        // move its elements and leave them dangling.
        std::vector<DynValue*> argv{&m};
        for (DynValue& v : values) argv.push_back(&v);
        script(m_Self, m_Self, &result, static_cast<int>(argv.size()), argv.data());
        std::vector<double> out;
        EXPECT_EQ(result.Kind(), VALUE_ARRAY);
        // EXPECT_EQ lets the test go on after a failure, so this return keeps the loop below from
        // reading arr of a value that is not an array.
        if (result.Kind() != VALUE_ARRAY) return out;
        for (int32_t i = 0; i < result.arr->rows[0].length; ++i) out.push_back(result.arr->rows[0].items[i].real);
        return out;
    }
    // w is 0, as for a direction; the rotation matrices here have no translation, so it changes
    // nothing in x, y and z.
    std::vector<double> Rotate(const std::vector<double>& matrix, double x, double y, double z) {
        return RunOnMatrix(ksc_Script_matrix_multiply_vector, matrix, {x, y, z, 0});
    }
    static void ExpectNoNaN(const std::vector<double>& values, const char* what) {
        for (double v : values) EXPECT_FALSE(std::isnan(v)) << what;
    }
};

TEST_F(VectorMaths, CrossProducts) {
    Run(ksc_Script_cross_product, {1, 0, 0, 0, 1, 0});
    EXPECT_EQ(app::GetGlobal(glb::return_x), 0);
    EXPECT_EQ(app::GetGlobal(glb::return_y), 0);
    EXPECT_EQ(app::GetGlobal(glb::return_z), 1);
    EXPECT_EQ(RunArray(ksc_Script_cross_product2, {1, 0, 0, 0, 1, 0}), (std::vector<double>{0, 0, 1}));
    // Three different non-zero components catch a swapped index or sign that the unit axes could
    // miss.
    EXPECT_EQ(RunArray(ksc_Script_cross_product2, {1, 2, 3, 4, 5, 6}), (std::vector<double>{-3, 6, -3}));
}

TEST_F(VectorMaths, AngleBetweenVectors) {
    struct Case {
        std::vector<double> args;
        double expected;
        const char* what;
    };
    // The square case expects the rounded value exactly, so it pins the runner's precision and not
    // just the formula. The vectors of no length take the early return of 0.
    const Case cases[] = {
        {{1, 0, 0, 0, 2, 0}, 89.99999237060547, "square (single-precision steps)"},
        {{3, 4, 5, 3, 4, 5}, 0, "a vector and itself"},
        {{1, 0, 0, -2, 0, 0}, 180, "opposite"},
        {{0, 0, 1, 0, 0, -1e-3}, 180, "opposite, different lengths"},
        {{0, 0, 0, 1, 0, 0}, 0, "a vector of no length"},
        {{1, 0, 0, 0, 0, 0}, 0, "the other of no length"},
    };
    for (const Case& c : cases) {
        const auto& a = c.args;
        EXPECT_EQ(RunReal(ksc_Script_angle_between_vectors, {a[0], a[1], a[2], a[3], a[4], a[5]}), c.expected) << c.what;
    }
    EXPECT_NEAR(RunReal(ksc_Script_angle_between_vectors, {1, 0, 0, 1, 1, 0}), 45, 1e-4);
}

TEST_F(VectorMaths, NearlyOppositeVectorsRaiseNoError) {
    // Single precision can carry the distance of these unit vectors past 2.
    for (double tiny : {1e-9, 3e-8, 1e-7}) {
        // Without the clamp in the script, a cosine just below −1 would make darccos raise an
        // error and end the run. The −12345 checked below is what CatchExit gives when the body
        // finishes normally.
        const int exit = CatchExit([&] {
            const double angle = RunReal(ksc_Script_angle_between_vectors, {1, tiny, 0, -1, 0, tiny});
            EXPECT_NEAR(angle, 180, 0.1);
        });
        EXPECT_EQ(exit, -12345) << tiny << ": " << m_Guard->MainText();
    }
}

TEST_F(VectorMaths, AxisAngleMatrixAndRowVectorProduct) {
    const std::vector<double> m = RunArray(ksc_Script_axis_angle_to_matrix, {0, 0, 1, 90});
    EXPECT_EQ(m, (std::vector<double>{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // A vector along x picks out row 0, which fixes the direction of the turn: 90 degrees about z
    // gives −y. The next line checks that w passes through alone.
    EXPECT_EQ(RunOnMatrix(ksc_Script_matrix_multiply_vector, m, {1, 0, 0, 0}), (std::vector<double>{0, -1, 0, 0}));
    EXPECT_EQ(RunOnMatrix(ksc_Script_matrix_multiply_vector, m, {0, 0, 0, 1}), (std::vector<double>{0, 0, 0, 1}));
    // Angle 0 is the identity whatever the axis.
    const std::vector<double> identity = RunArray(ksc_Script_axis_angle_to_matrix, {0.6, 0.8, 0, 0});
    EXPECT_EQ(identity, (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST_F(VectorMaths, RotationFromVectorsTurnsAOntoB) {
    struct Case {
        double a[3], b[3];
        const char* what;
    };
    // The cases reach every branch after the length check. Square and general vectors use the
    // cross product, and parallel ones the identity. Opposite vectors need a substitute axis:
    // along x the script picks y, and along z or the diagonal it picks x.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, "square"},
        {{1, 2, 3}, {-2, 0.5, 1}, "general"},
        {{0, 0, 5}, {0, 0, 2}, "parallel"},
        {{1, 0, 0}, {-3, 0, 0}, "opposite along x"},
        {{0, 0, 1}, {0, 0, -1}, "opposite along z"},
        {{1, 1, 1}, {-2, -2, -2}, "opposite, diagonal"},
    };
    for (const Case& c : cases) {
        const std::vector<double> m =
            RunArray(ksc_Script_rotation_matrix_from_vectors, {c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]});
        ASSERT_EQ(m.size(), 16u) << c.what;
        ExpectNoNaN(m, c.what);
        // A rotation keeps lengths, so both vectors are scaled to 1 before comparing; only the
        // direction of b can be reached.
        const double la = std::sqrt(c.a[0] * c.a[0] + c.a[1] * c.a[1] + c.a[2] * c.a[2]);
        const double lb = std::sqrt(c.b[0] * c.b[0] + c.b[1] * c.b[1] + c.b[2] * c.b[2]);
        const std::vector<double> turned = Rotate(m, c.a[0] / la, c.a[1] / la, c.a[2] / la);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned[i], c.b[i] / lb, 1e-5) << c.what << " component " << i;
    }
    EXPECT_EQ(Rotate(RunArray(ksc_Script_rotation_matrix_from_vectors, {1, 0, 0, 0, 1, 0}), 1, 0, 0)[1], 1);
}

TEST_F(VectorMaths, RotationFromAVectorOfNoLengthIsTheIdentity) {
    for (const std::vector<double>& args : {std::vector<double>{0, 0, 0, 1, 2, 3}, std::vector<double>{1, 2, 3, 0, 0, 0},
                                            std::vector<double>{0, 0, 0, 0, 0, 0}}) {
        const std::vector<double> m =
            RunArray(ksc_Script_rotation_matrix_from_vectors, {args[0], args[1], args[2], args[3], args[4], args[5]});
        EXPECT_EQ(m, (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    }
}

TEST_F(VectorMaths, Transpose) {
    std::vector<double> m;
    // Each element holds its own index, so the expected list reads as the source position of every
    // element.
    for (int i = 0; i < 16; ++i) m.push_back(i);
    EXPECT_EQ(RunOnMatrix(ksc_Script_matrix_transpose, m, {}),
              (std::vector<double>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}));
}

TEST_F(VectorMaths, Planes) {
    // d is −5 here, so z goes from 5 to 0 while x and y stay. In the last case the plane is x = 1,
    // d = 1 − 5 = −4, and x goes from 5 to 1.
    EXPECT_EQ(RunArray(ksc_Script_project_to_plane, {0, 0, 0, 0, 0, 1, 3, 4, 5}), (std::vector<double>{3, 4, 0}));
    EXPECT_EQ(RunReal(ksc_Script_plane_point_distance, {0, 0, 0, 0, 0, 1, 3, 4, 5}), -5);
    EXPECT_EQ(RunReal(ksc_Script_plane_point_distance, {0, 0, 0, 0, 0, 1, 3, 4, -2}), 2);
    EXPECT_EQ(RunArray(ksc_Script_project_to_plane, {1, 1, 1, 1, 0, 0, 5, 6, 7}), (std::vector<double>{1, 6, 7}));
}

TEST_F(VectorMaths, PointLineDistance) {
    struct Case {
        std::vector<double> args;
        double distance, x0, y0;
    };
    // The last case depends on the epsilon check. Without it t would be 3e-11 / 1e-22 = 3e11, the
    // closest point would come out at x = 3, and the distance would be 4 instead of 5.
    const Case cases[] = {
        {{5, 5, 0, 0, 10, 0, 1}, 5, 5, 0},
        {{15, 0, 0, 0, 10, 0, 1}, 5, 10, 0},
        {{15, 0, 0, 0, 10, 0, 0}, 0, 15, 0},    // the infinite line
        {{-3, 4, 0, 0, 10, 0, 1}, 5, 0, 0},     // before the first end
        {{3, 4, 0, 0, 0, 0, 1}, 5, 0, 0},       // ends that coincide
        {{3, 4, 0, 0, 1e-11, 0, 0}, 5, 0, 0},   // ends within the epsilon
    };
    for (const Case& c : cases) {
        const auto& a = c.args;
        EXPECT_EQ(RunReal(ksc_Script_point_line_distance, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]}), c.distance);
        EXPECT_EQ(Get(ctl::x0), c.x0);
        EXPECT_EQ(Get(ctl::y0), c.y0);
    }
}

TEST_F(VectorMaths, CircleTriangle) {
    // Triangle (0, 0), (10, 0), (0, 10).
    struct Case {
        double cx, cy, r, expected;
        const char* what;
    };
    // From (8, 8) the nearest point of the long side is (5, 5), about 4.24 away, so radius 2
    // misses and 4.5 hits. Both other sides are 8 away and cannot cause the hit.
    const Case cases[] = {
        {2, 2, 0, 1, "centre inside, any radius"},
        {5, -3, 3, 0, "distance exactly r: strict test"},
        {5, -3, 3.5, 1, "side within reach"},
        {-3, 5, 3.5, 1, "third side within reach"},
        {8, 8, 2, 0, "beyond the long side"},
        {8, 8, 4.5, 1, "long side within reach"},
        {20, 20, 1, 0, "far away"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunReal(ksc_Script_circle_triangle, {c.cx, c.cy, c.r, 0, 0, 10, 0, 0, 10}), c.expected) << c.what;
    }
    // A hit inside leaves x0 and y0 as they were.
    Set(ctl::x0, 77);
    Set(ctl::y0, 88);
    // The marker values 77 and 88 survive only if the script returns before its first call of
    // point_line_distance.
    EXPECT_EQ(RunReal(ksc_Script_circle_triangle, {2, 2, 1, 0, 0, 10, 0, 0, 10}), 1);
    EXPECT_EQ(Get(ctl::x0), 77);
    EXPECT_EQ(Get(ctl::y0), 88);
}

}  // namespace KW_LOCAL
}  // namespace
