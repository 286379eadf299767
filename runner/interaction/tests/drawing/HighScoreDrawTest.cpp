// draw_highscore on a started device: ten rows a tenth of the height apart, the names from the
// left edge and the scores ending at the right one, in the default font.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "TextFixture.h"
#include "TestValue.h"
#include "graphics/VertexBatch.h"
#include "interaction/Families.h"
#include "interaction/HighScoreTable.h"

namespace {
namespace KW_LOCAL {

using interaction_test::CallBuiltin;
using interaction_test::Value;

class HighScoreDraw : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        // One block drawn from memory: the pending vertices can be read.
        Graphics_SetVertexBufferMethod(2);
        BeginFrame(0xFF000000u);
        Function_FreeAll();
        InitInteractionFunctions();
        HighScore_Clear();
    }
    void TearDown() override {
        Function_FreeAll();
        TextTest::TearDown();
    }
};

TEST_F(HighScoreDraw, RowsStepByATenthOfTheHeightWithScoresEndingAtTheRightEdge) {
    HighScore_SetEntry(1, "ab", 1234);
    CallBuiltin("draw_highscore", {Value(0.0), Value(0.0), Value(100.0), Value(95.0)}, nullptr, nullptr);
    const std::vector<BatchVertex24> v = PendingVertices<BatchVertex24>();
    ASSERT_FALSE(v.empty());
    ASSERT_EQ(v.size() % 6, 0u);
    // Per row (the quads' top edge, half a pixel above the text): the leftmost and rightmost edge.
    std::map<float, std::pair<float, float>> rows;
    for (size_t q = 0; q < v.size(); q += 6) {
        auto [it, fresh] = rows.try_emplace(v[q].y, v[q].x, v[q + 2].x);
        if (!fresh) {
            it->second.first = std::min(it->second.first, v[q].x);
            it->second.second = std::max(it->second.second, v[q + 2].x);
        }
    }
    ASSERT_EQ(rows.size(), 10u);
    float expectedTop = -0.5f;
    for (const auto& [top, edges] : rows) {
        EXPECT_FLOAT_EQ(top, expectedTop);
        EXPECT_FLOAT_EQ(edges.first, -0.5f) << top;
        EXPECT_FLOAT_EQ(edges.second, 100.5f) << top;
        expectedTop += 9.0f;
    }
}

}  // namespace KW_LOCAL
}  // namespace
