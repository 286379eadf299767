// The transform state: the world matrix taken in, its normal matrix, and points and normals
// carried through them.
#include <cmath>

#include "welkinor/models/ModelNames.h"
#include "welkinor/models/ModelScripts.h"
#include "welkinor/models/tests/ModelTestGame.h"

namespace {
namespace KW_LOCAL {

using Matrix = std::array<double, 16>;
using Vec = std::vector<double>;

// Each test drives the compiled tr3d scripts and reads the two globals back. SetWorld changes only
// what matrix_get answers: the globals follow when Update runs, and Init must come first because
// the other scripts index the arrays it sets up.
class TransformState : public ModelTestGame {
protected:
    void Init() { Run(ksc_Script_tr3d_init, {}); }
    void Update() { Run(ksc_Script_tr3d_matrix_update, {}); }
    Vec Point(double x, double y, double z) { return RunArray(ksc_Script_tr3d_transform_point, {x, y, z}); }
    Vec Normal(double x, double y, double z, double flag) {
        return RunArray(ksc_Script_tr3d_transform_normal, {x, y, z, flag});
    }
    // The array record a global holds now.
    const SharedArray* Record(const CompiledNameRef& global) {
        // The address is only compared, not read through: the same pointer after an Update means
        // the script kept the array, a different one that it stored another.
        return Compiled_GlobalSlot(Compiled_RefSlot(global))->arr;
    }
};

// The default tolerance is the largest error of a value written to seven decimals, such as
// 0.6324555 for 0.63245553. The size assertion leaves only this function, so it guards the
// indexing below while the calling test carries on.
void ExpectNear(const Vec& got, const Vec& want, double tolerance = 5e-8) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

Matrix Scale(double x, double y, double z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }

TEST_F(TransformState, InitGivesTheIdentitiesAndResetsThem) {
    Init();
    EXPECT_EQ(WorldGlobal(), (Vec{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(NormalGlobal(), (Vec{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(Point(1, 2, 3), (Vec{1, 2, 3}));
    EXPECT_EQ(Normal(0, 0, 2, 1), (Vec{0, 0, 1}));
    SetWorld(Scale(3, 3, 3));
    Update();
    // No Update follows, so the point must be carried by the identity although matrix_get still
    // answers the scale of 3.
    Init();
    EXPECT_EQ(Point(1, 2, 3), (Vec{1, 2, 3}));
    EXPECT_TRUE(TakeErrors().empty());
}

// World matrices in the row-vector form: a point is (x, y, z, 1) times the matrix.
TEST_F(TransformState, PointsAndNormalsFollowTheWorldMatrix) {
    struct Case {
        const char* what;
        Matrix world;
        Vec point, pointOut;
        Vec normal;
        double flag;
        Vec normalOut;
    };
    // With x scaled by 2 the normal matrix has the diagonal 0.5, 1, 1, so (1, 1, 0) becomes (0.5,
    // 1, 0) of length 1.118. Divided by that it is (0.447, 0.894, 0); multiplied by the input's
    // length 1.414 as well, it is (0.632, 1.265, 0). The zero normal has no length to divide by
    // and must stay zero.
    const Case cases[] = {
        {"translation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}, {1, 2, 3}, {11, 22, 33},
         {0, 0.6, 0.8}, 1, {0, 0.6, 0.8}},
        {"quarter turn carrying x to y", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0}, {0, 1, 0},
         {1, 0, 0}, 1, {0, 1, 0}},
        {"x scaled by 2, unit normal", Scale(2, 1, 1), {1, 1, 1}, {2, 1, 1}, {1, 1, 0}, 1,
         {0.4472136, 0.8944272, 0}},
        {"x scaled by 2, input length kept", Scale(2, 1, 1), {0, 0, 0}, {0, 0, 0}, {1, 1, 0}, 0,
         {0.6324555, 1.2649111, 0}},
        {"a flag of exactly 0.5 keeps the length too", Scale(2, 1, 1), {0, 0, 0}, {0, 0, 0}, {1, 1, 0}, 0.5,
         {0.6324555, 1.2649111, 0}},
        {"zero normal", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1}, {0, 0, 0}, {5, 5, 5}, {0, 0, 0}, 1,
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Init();
        SetWorld(c.world);
        Update();
        ExpectNear(Point(c.point[0], c.point[1], c.point[2]), c.pointOut);
        ExpectNear(Normal(c.normal[0], c.normal[1], c.normal[2], c.flag), c.normalOut);
    }
    SetWorld(Scale(2, 1, 1));
    // Init leaves matrix_get's answer alone, so the Update still sees the scale. 0.5 is exact in
    // binary, which allows a tolerance of 0.
    Init();
    Update();
    ExpectNear(NormalGlobal(), {0.5, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
    EXPECT_TRUE(TakeErrors().empty());
}

// A 3 x 3 block whose determinant is within the epsilon of 0 leaves normals unrotated; a
// uniform scale s counts as singular up to about s = 0.000464.
TEST_F(TransformState, SingularBlocksGiveTheIdentityNormalMatrix) {
    // The determinant is the cube of the scale: 0.000463 gives 9.93e-11 and 0.000466 gives
    // 1.012e-10, so these two cases enclose a threshold near 1e-10.
    const struct {
        double scale;
        bool singular;
    } cases[] = {{0.0004, true}, {0.000463, true}, {0.000466, false}, {0.01, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        Init();
        SetWorld(Scale(c.scale, c.scale, c.scale));
        Update();
        const Vec n = NormalGlobal();
        ASSERT_EQ(n.size(), 9u);
        // matrix_get answers 32-bit floats, so the expected reciprocal starts from the rounded
        // scale. The tolerance grows with it: 1e-4 for a diagonal of 100.
        const double s = static_cast<float>(c.scale);
        const double diagonal = c.singular ? 1 : 1 / s;
        ExpectNear(n, {diagonal, 0, 0, 0, diagonal, 0, 0, 0, diagonal}, diagonal * 1e-6);
        EXPECT_EQ(WorldGlobal()[0], s);
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// Only the translation and the 3 x 3 block are compared, after rounding to single precision;
// an update that sees no change keeps both array records.
TEST_F(TransformState, UpdateTakesInOnlyAChangedMatrix) {
    Init();
    const SharedArray* world = Record(mdl::transformed_model_matrix);
    const SharedArray* normal = Record(mdl::transformed_model_normal_matrix);
    Update();
    EXPECT_EQ(Record(mdl::transformed_model_matrix), world);
    EXPECT_EQ(Record(mdl::transformed_model_normal_matrix), normal);

    Matrix m = Identity();
    // These form the fourth column, which in the row-vector form yields only w and leaves a
    // point's x, y and z alone.
    for (size_t element : {3u, 7u, 11u, 15u}) m[element] = 5;
    SetWorld(m);
    Update();
    EXPECT_EQ(Record(mdl::transformed_model_matrix), world) << "a change outside the compared elements";

    m = Identity();
    m[12] = 1e-11;  // below the epsilon
    SetWorld(m);
    Update();
    EXPECT_EQ(Record(mdl::transformed_model_matrix), world);

    m[12] = 1e-9;
    SetWorld(m);
    Update();
    EXPECT_NE(Record(mdl::transformed_model_matrix), world);
    EXPECT_EQ(WorldGlobal()[12], static_cast<float>(1e-9));
    // A translation does not alter the normal matrix's values, yet its array is replaced along
    // with the world's.
    EXPECT_NE(Record(mdl::transformed_model_normal_matrix), normal);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(TransformState, WithoutInitEveryUseReportsTheMissingArray) {
    for (CompiledScriptFunction script :
         {ksc_Script_tr3d_matrix_update, ksc_Script_tr3d_transform_point, ksc_Script_tr3d_transform_normal}) {
        Run(script, {1, 0, 0, 1});
        const std::vector<std::string> errors = TakeErrors();
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), "trying to index variable that is not an array");
    }
}

}  // namespace KW_LOCAL
}  // namespace
