// room0 started with a code table of empty events: which widgets the pointer gate and the
// tooltip find through the parent objects, what with-blocks on the parents visit, and whether
// the starting status line fits the window in font0.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "core/GlobalTables.h"
#include "core/WithLoop.h"
#include "game/InstanceCommands.h"
#include "tools/datafile/tests/TestReader.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/resources/tests/WelkinorGame.h"

namespace {
namespace KW_LOCAL {

class WelkinorRoom : public WelkinorGame {
protected:
    void SetUp() override {
        WelkinorGame::SetUp();
        ASSERT_TRUE(StartRoom()) << Log();
        m_Controller = InstanceMap_Find(100000);
        ASSERT_NE(m_Controller, nullptr);
    }
    // collision_point(x, y, object, false, true) run by the controller: the id found, or -4.
    int32_t FindAt(float x, float y, int32_t object) {
        CInstance* found = Command_CollisionPoint(m_Controller, x, y, object, false, true);
        return found ? found->m_ID : -4;
    }
    // The instances a with-block on the target visits, in order.
    std::vector<int32_t> Visit(int32_t target) {
        std::vector<int32_t> ids;
        CInstance* self = m_Controller;
        CInstance* other = m_Controller;
        WithIterator it;
        if (WithIterator_Begin(&it, &self, &other, target) > 0) {
            do {
                ids.push_back(self->m_ID);
            } while (WithIterator_Next(&it, &self));
        }
        WithIterator_End(&it, &self, &other);
        return ids;
    }

    CInstance* m_Controller = nullptr;
};

// oButPaint stands at (976, 200); its box, from sButBg1, runs from x - 2 to x + 34.
TEST_F(WelkinorRoom, ThePointerGateFindsAButtonTwoPixelsAroundIt) {
    const struct {
        float x, y;
        int32_t found;
    } cases[] = {
        {976 - 2, 200 + 16, 100007}, {976 + 34, 200 + 16, 100007}, {976 + 16, 200 - 2, 100007},
        {976 + 16, 200 + 34, 100007}, {976 - 3, 200 + 16, -4},      {976 + 16, 200 + 35, -4},
        {0, 0, -4},  // the controller has no shape and is never found
        {700, 400, -4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindAt(c.x, c.y, app::obj::oToolParent), c.found) << c.x << ", " << c.y;
    }
    // Through oPaintPar only the colour widgets count: the pipette next to the paint button.
    EXPECT_EQ(FindAt(936 + 16, 200 + 16, app::obj::oPaintPar), 100013);
    EXPECT_EQ(FindAt(976 + 16, 200 + 16, app::obj::oPaintPar), -4);
    EXPECT_EQ(FindAt(976 + 16, 200 + 16, app::obj::oButPaint), 100007);
}

TEST_F(WelkinorRoom, WithBlocksOnTheParentsVisitTheirDescendants) {
    const std::vector<int32_t> tools = Visit(app::obj::oToolParent);
    EXPECT_EQ(tools.size(), 63u);
    for (int32_t id : tools) EXPECT_NE(id, 100000) << "the controller is no tool";
    std::vector<int32_t> paint = Visit(app::obj::oPaintPar);
    std::sort(paint.begin(), paint.end());
    // oRainbow, oValue, oColor, oPalette, oButPipette, oOpacity1, oOpacity2, oButGradient,
    // oButBgColour, oButPaletteFromSky.
    EXPECT_EQ(paint, (std::vector<int32_t>{100001, 100002, 100003, 100012, 100013, 100014, 100015, 100027, 100061,
                                           100062}));
    EXPECT_EQ(Visit(app::obj::oController), std::vector<int32_t>{100000});
    EXPECT_TRUE(Visit(app::obj::oMenu).empty());
}

// The status line of the starting dome (366 vertices, 1092 edges and 728 triangles, all in
// layer 0; edit mode "paint"; no undo yet), measured with font0's advances, fits the
// 1024-pixel view from its left margin of 5.
TEST(WelkinorStatusLine, StartingLineFitsTheWindowInFontZero) {
    struct Bytes : WelkinorGame {
        using WelkinorGame::FileBytes;
    };
    const kwdata_test::TestReader r(Bytes::FileBytes());
    const uint32_t font = r.List(r.Body("FONT")).at(0);
    std::map<uint16_t, int16_t> advance;
    for (uint32_t glyph : r.List(font + 40)) advance[r.U16(glyph)] = r.I16(glyph + 10);
    const std::string line =
        "Current layer: 0|   Vertices: 366 - In layer: 366 - Selected: 0   |   Edges: 1092   |   Triangles: 728"
        "   |   Edit mode: paint   |   Undos: 0";
    int width = 0;
    for (char c : line) {
        ASSERT_TRUE(advance.count(static_cast<uint8_t>(c))) << "no glyph for '" << c << "'";
        width += advance[static_cast<uint8_t>(c)];
    }
    EXPECT_LE(width, 1019);
    EXPECT_GT(width, 500) << "a font this narrow would be hard to read";
}

}  // namespace KW_LOCAL
}  // namespace
