// The shape tests of instances: box edges, instances without a shape, the ellipse and segment
// rules, masks with holes, two instances, a widget stretched by its yscale, and the skeleton seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CollisionSprites.h"
#include "core/tests/testgame/TestWorld.h"
#include "sprites/InstanceCollision.h"
#include "sprites/tests/ErrorCapture.h"

namespace {
namespace KW_LOCAL {

// A ring: solid border, clear 4 × 4 hole in the middle.
const Picture kRing = {"########", "########", "##....##", "##....##", "##....##", "##....##", "########", "########"};

class InstanceCollision : public ::testing::Test {
protected:
    void SetUp() override {
        Sprite_InstallInstanceHooks();
        world.AddObject(0, "obj");
    }
    void TearDown() override {
        Collision_ResetSkeletonHooks();
        Sprite_DeleteAll();
    }
    CInstance* Make(float x, float y, int32_t sprite) {
        CInstance* in = world.Make(0, x, y);
        in->SetSpriteIndex(sprite);
        return in;
    }

    TestWorld world{0};
    ErrorCapture errors;
};

TEST_F(InstanceCollision, PointsHitTheBoxFromLeftUpToButNotIncludingRightPlusOne) {
    CInstance* in = Make(10, 10, TableSprite(SolidPicture(10), false));  // box 10..19 on both axes
    struct Case {
        float x, y;
        bool hit;
    };
    for (const Case& c : {Case{10.0f, 15, true}, Case{19.99f, 15, true}, Case{20.0f, 15, false}, Case{9.99f, 15, false},
                          Case{15, 10.0f, true}, Case{15, 19.99f, true}, Case{15, 20.0f, false}, Case{15, 9.99f, false}}) {
        EXPECT_EQ(in->CollidesPoint(c.x, c.y, false), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(in->CollidesPoint(c.x, c.y, true), c.hit) << c.x << "," << c.y << " precise";
    }
}

TEST_F(InstanceCollision, RectanglesEllipsesAndSegmentsAgainstTheBox) {
    CInstance* in = Make(10, 10, TableSprite(SolidPicture(10), false));
    EXPECT_FALSE(in->CollidesRectangle(20, 12, 25, 14, false)) << "only along the column right + 1";
    EXPECT_TRUE(in->CollidesRectangle(5, 12, 10, 14, false)) << "xmax equal to left";
    EXPECT_TRUE(in->CollidesRectangle(25, 30, 12, 12, false)) << "corners in any order";
    // The segment lies at y 0 where x is 10 and at y -20 where x is 20: above the box.
    EXPECT_FALSE(in->CollidesLine(0, 20, 30, -40, false));
    EXPECT_FALSE(in->CollidesLine(30, -40, 0, 20, false));
    EXPECT_TRUE(in->CollidesLine(0, 0, 30, 30, false));
    EXPECT_TRUE(in->CollidesLine(30, 30, 0, 0, false));
    // An ellipse whose rectangle rounds to no width is that rectangle.
    EXPECT_TRUE(in->CollidesEllipse(15.2f, 0, 14.9f, 40, false));
    EXPECT_FALSE(in->CollidesEllipse(20.2f, 0, 20.4f, 40, false));
    // Beside a corner, its centre beside both the box's columns and rows: the ellipse over
    // (0, 0)-(11, 11) leaves the corner (10, 10) out; the one over (0, 0)-(12, 12) holds it.
    EXPECT_FALSE(in->CollidesEllipse(0, 0, 11, 11, false));
    EXPECT_TRUE(in->CollidesEllipse(0, 0, 12, 12, false));
    // A centre across the box's columns meets it at box level.
    EXPECT_TRUE(in->CollidesEllipse(14, 0, 16, 12, false));
}

TEST_F(InstanceCollision, AnInstanceWithoutSpriteOrMaskHasNoPointsButItsPixelMeetsShapes) {
    CInstance* in = Make(5, 5, -1);
    in->m_MaskIndex = -1;
    in->m_BBoxDirty = 1;
    for (float x : {4.5f, 5.0f, 5.5f}) EXPECT_FALSE(in->CollidesPoint(x, 5.5f, false)) << x;
    for (bool precise : {false, true}) {
        EXPECT_TRUE(in->CollidesRectangle(4, 4, 6, 6, precise)) << precise;
        EXPECT_FALSE(in->CollidesRectangle(6, 4, 8, 6, precise)) << precise;
    }
    EXPECT_TRUE(in->CollidesEllipse(3, 3, 7, 7, false));
    EXPECT_TRUE(in->CollidesLine(0, 5, 10, 5, false));
}

TEST_F(InstanceCollision, PreciseTestsSeeTheHoleOfTheMask) {
    CInstance* in = Make(100, 100, TableSprite(kRing, true));  // hole 102..105
    EXPECT_TRUE(in->CollidesPoint(103, 103, false));
    EXPECT_FALSE(in->CollidesPoint(103, 103, true));
    EXPECT_TRUE(in->CollidesPoint(101, 103, true));
    EXPECT_FALSE(in->CollidesRectangle(102, 102, 105, 105, true));
    EXPECT_TRUE(in->CollidesRectangle(102, 102, 106, 105, true));
    EXPECT_FALSE(in->CollidesLine(102.6f, 102.6f, 104.4f, 104.4f, true)) << "inside the hole";
    EXPECT_TRUE(in->CollidesLine(103, 103, 103.4f, 120, true)) << "out through the bottom";
    EXPECT_FALSE(in->CollidesEllipse(102, 102, 105, 105, true));
    in->m_MarkedDestroyed = 1;
    EXPECT_FALSE(in->CollidesPoint(101, 103, false));
    EXPECT_FALSE(in->CollidesRectangle(0, 0, 200, 200, false));
}

TEST_F(InstanceCollision, TwoInstancesMeetByBoxesUnlessAMaskIsPrecise) {
    const int32_t block = TableSprite(SolidPicture(4), false);
    const int32_t ring = TableSprite(kRing, true);
    CInstance* a = Make(0, 0, block);
    CInstance* b = Make(2, 2, block);
    EXPECT_TRUE(Collision_Instance(a, b, true));
    EXPECT_FALSE(Collision_Instance(a, a, false)) << "never with itself";
    // A block inside the ring's hole: the boxes overlap, the masks do not.
    CInstance* r = Make(-2, -2, ring);
    CInstance* inHole = Make(1, 1, TableSprite(SolidPicture(2), false));
    EXPECT_TRUE(Collision_Instance(r, inHole, false));
    EXPECT_FALSE(Collision_Instance(r, inHole, true));
    EXPECT_FALSE(Collision_Instance(inHole, r, true));
    b->m_MarkedDestroyed = 1;
    EXPECT_FALSE(Collision_Instance(a, b, false));
    // Without frames a sprite gives no shape.
    CInstance* empty = Make(0, 0, TableSprite(SolidPicture(4), false));
    Sprite_Get(empty->m_SpriteIndex)->m_FrameCount = 0;
    EXPECT_FALSE(Collision_Instance(a, empty, false));
    EXPECT_FALSE(empty->CollidesPoint(1, 1, false));
}

TEST_F(InstanceCollision, AWidgetStretchedByItsYScaleIsHitOverItsWholeHeight) {
    CInstance* widget = Make(50, 40, TableSprite(SolidPicture(8), false));
    widget->SetImageYScale(3.0f);  // box 50..57 × 40..63
    EXPECT_TRUE(widget->CollidesPoint(51, 63.5f, true));
    EXPECT_FALSE(widget->CollidesPoint(51, 64.0f, true));
    widget->SetImageXScale(0.5f);  // box 50..53
    EXPECT_TRUE(widget->CollidesPoint(53.9f, 50, true));
    EXPECT_FALSE(widget->CollidesPoint(54.0f, 50, true));
}

// ---- the skeleton seam ----------------------------------------------------------------------------

char g_FakeSkeleton;
struct SeamCall {
    std::string what;
    float a = 0, b = 0;
};
std::vector<SeamCall>& Calls() {
    static std::vector<SeamCall> calls;
    return calls;
}

TEST_F(InstanceCollision, AnInstanceWithASkeletonStateTakesItsBoundsAndTestsThroughTheSeam) {
    g_InstanceHooks.newSkeleton = [](int32_t) { return reinterpret_cast<CSkeletonInstance*>(&g_FakeSkeleton); };
    g_InstanceHooks.deleteSkeleton = [](CSkeletonInstance*) {};
    const int32_t sprite = TableSprite(SolidPicture(4), true);
    Sprite_Get(sprite)->m_Kind = SPRITE_KIND_SKELETAL;
    CInstance* in = Make(0, 0, sprite);
    ASSERT_NE(in->GetSkeletonInstance(), nullptr);

    // Until the skeleton code installs its entries, each one says it is missing.
    EXPECT_FALSE(in->CollidesPoint(2, 2, true));
    ASSERT_FALSE(ErrorCapture::Messages().empty());
    EXPECT_EQ(ErrorCapture::Messages()[0], "CSkeletonInstance::GetBoundingBox is not available: skeletal-animation sprites are not built");

    Calls().clear();
    g_SkeletonCollisionHooks.getBoundingBox = [](CSkeletonInstance*, int32_t, float, float, float, float, float,
                                                 SpriteRect* box) {
        *box = {20, 30, 40, 50};
        return true;
    };
    g_SkeletonCollisionHooks.collidePoint = [](CSkeletonInstance*, int32_t, float, float, float, float, float, float px,
                                               float py) {
        Calls().push_back({"point", px, py});
        return true;
    };
    EXPECT_TRUE(in->CollidesPoint(25.4f, 31.6f, true));
    EXPECT_EQ(in->m_BBoxLeft, 20);
    EXPECT_EQ(in->m_BBoxBottom, 50);
    EXPECT_TRUE(in->m_PreciseCollision);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_FLOAT_EQ(Calls()[0].a, 25.4f) << "the point goes unrounded";
    EXPECT_FALSE(in->CollidesPoint(2, 2, true)) << "outside the skeleton's bounds";
}

}  // namespace KW_LOCAL
}  // namespace
