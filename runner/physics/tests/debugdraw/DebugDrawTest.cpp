// Debug drawing on a 64 x 48 screen at 10 pixels per metre: the library's shapes and joints as
// the flags choose them, its colours, and one body's outline and joint marks.
#include <algorithm>

#include "Graphics2DFixture.h"
#include "graphics/Primitives2D.h"
#include "physics/PhysicsDebugRender.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

// Draws a physics world, or one body of it, and checks the result by reading pixels back from the
// screen. Each drawing test adds bodies to the world made in SetUp, begins a frame cleared to this
// black, draws, and then looks for lit pixels in chosen rectangles. A pixel is lit when it differs
// from this colour, so the helpers need a frame begun with it. Draw colours hold red in the low
// byte while pixels read back hold it above green and blue, so 0x0000FF comes back as 0xFFFF0000.
constexpr uint32_t kBlack = 0xFF000000u;

class DebugDraw : public Graphics2DTest {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is checked here.
    // The world then stays null, which TearDown can still delete.
    void SetUp() override {
        Graphics2DTest::SetUp();
        if (HasFatalFailure()) return;
        m_World = new CPhysicsWorld(0.1f, 60);
    }
    void TearDown() override {
        delete m_World;
        Graphics2DTest::TearDown();
    }
    // A static box of the half size (metres) about the position.
    b2Body* StaticBox(float x, float y, float half) {
        // A b2BodyDef is static unless told otherwise, so the fixture can have density 0.
        b2BodyDef def;
        def.position = {x, y};
        b2Body* body = m_World->World()->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(half, half);
        body->CreateFixture(&box, 0.0f);
        return body;
    }
    // The pixels lit in the rectangle [x1, x2) x [y1, y2).
    std::vector<std::pair<int32_t, int32_t>> LitIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        std::vector<std::pair<int32_t, int32_t>> lit;
        for (auto [x, y] : PixelsNot(kBlack))
            if (x >= x1 && x < x2 && y >= y1 && y < y2) lit.push_back({x, y});
        return lit;
    }
    // Counts both end pixels, hence the + 1: columns 10 to 19 span 10. An empty list spans 0.
    static int32_t Span(const std::vector<std::pair<int32_t, int32_t>>& pixels, bool xs) {
        if (pixels.empty()) return 0;
        auto [low, high] = std::minmax_element(pixels.begin(), pixels.end(), [xs](auto a, auto b) {
            return xs ? a.first < b.first : a.second < b.second;
        });
        return (xs ? high->first - low->first : high->second - low->second) + 1;
    }

    CPhysicsWorld* m_World = nullptr;
};

TEST_F(DebugDraw, TheFlagsChooseShapesAndJoints) {
    // In pixels the boxes cover x 10 to 20 and 40 to 50 about y = 24. The window from 24 to 36
    // therefore lies in the gap, where only the joint's line can light anything.
    b2Body* a = StaticBox(1.5f, 2.4f, 0.5f);
    b2Body* b = StaticBox(4.5f, 2.4f, 0.5f);
    b2DistanceJointDef def;
    def.Initialize(a, b, a->GetPosition(), b->GetPosition());
    ASSERT_NE(PhysicsJoint_Create(m_World, &def, JOINT_DISTANCE), nullptr);

    struct Case {
        int32_t flags;
        bool shapes, joint;
    };
    // Flag 1 draws shapes and flag 2 joints. Flag 16 alone lights nothing in these windows, and
    // 256 + 2 gives the joint without the shapes.
    for (const Case& c : {Case{16, false, false}, Case{1, true, false}, Case{1 + 2 + 16, true, true},
                          Case{256 + 2, false, true}}) {
        SCOPED_TRACE(c.flags);
        BeginFrame(kBlack);
        m_World->DrawDebug(c.flags);
        const auto boxA = LitIn(0, 0, 22, 48);
        const auto between = LitIn(24, 18, 36, 30);
        EXPECT_EQ(!between.empty(), c.joint);
        if (!c.shapes) {
            EXPECT_EQ(boxA.empty(), !c.joint) << "only the joint's line reaches into the box";
            End_Frame(false);
            continue;
        }
        // A one-metre box spans 10 pixels, drawn in the static bodies' colour (0.5, 0.9, 0.5).
        std::vector<std::pair<int32_t, int32_t>> filled;
        for (auto p : boxA)
            if (Pixel(p.first, p.second) == 0xFF80E680u) filled.push_back(p);
        EXPECT_EQ(Span(filled, true), 10);
        EXPECT_EQ(Span(filled, false), 10);
        // The joint's line runs over part of the box in another colour, so the full 10 x 10 count
        // holds only without it.
        if (!c.joint) {
            EXPECT_EQ(filled.size(), 100u);
        }
        End_Frame(false);
    }
    EXPECT_EQ(m_World->World()->GetJointCount(), 1);
}

TEST_F(DebugDraw, LibraryColoursBecomeDrawColours) {
    struct Case {
        b2Color colour;
        uint32_t expected;
    };
    // Halves become 80 and quarters 40, with red in the low byte. Red 2.0 is held at FF, while
    // green -0.5 gives 80, the same byte as 0.5.
    for (const Case& c : {Case{{0.5f, 0.25f, 0.0f}, 0x004080u}, Case{{1.0f, 0.999f, 0.5f}, 0x80FFFFu},
                          Case{{2.0f, -0.5f, 0.0f}, 0x0080FFu}}) {
        EXPECT_EQ(PhysicsDebug_Colour(c.colour), c.expected) << c.colour.r << " " << c.colour.g << " " << c.colour.b;
    }
    EXPECT_EQ(PhysicsDebug_LibraryFlags(1 + 2 + 4 + 8 + 16 + 32 + 64 + 256),
              b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_centerOfMassBit | b2Draw::e_aabbBit | b2Draw::e_pairBit);
}

TEST_F(DebugDraw, ABodyDrawsItsOutlinesAndJointMarksInTheDrawColour) {
    b2Body* body = StaticBox(3.0f, 2.0f, 0.5f);
    b2CircleShape circle;
    circle.m_radius = 0.3f;
    // At its own centre the circle would light pixels around x = 45. Drawn about the body at (30,
    // 20), its 3 pixel radius falls inside the box's outline.
    circle.m_p = {1.5f, 0.0f};  // drawn about the body's position all the same
    body->CreateFixture(&circle, 0.0f);
    CPhysicsObject object(m_World, body, -1, 0, 0);
    BeginFrame(kBlack);
    GR_SetColour(0x0000FF);
    // The drawing takes pixels per metre, the reciprocal of the scale: 1 / 0.1 = 10.
    object.DrawDebug(PhysicsDebug_Reciprocal(m_World->Scale()));
    const auto lit = LitIn(0, 0, 64, 48);
    ASSERT_FALSE(lit.empty());
    for (auto [x, y] : lit) EXPECT_EQ(Pixel(x, y), 0xFFFF0000u) << x << "," << y;
    EXPECT_TRUE(LitIn(29, 19, 31, 21).empty()) << "outlines only";
    EXPECT_TRUE(LitIn(40, 0, 64, 48).empty()) << "nothing about the circle's own centre";
    // The box is 10 pixels wide, and the limit leaves two for how the lines' ends are rasterised.
    EXPECT_LE(Span(lit, true), 12);
}

}  // namespace KW_LOCAL
}  // namespace
