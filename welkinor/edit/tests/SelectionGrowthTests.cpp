// select_more, select_less and select_linked.
#include <set>

#include "welkinor/edit/tests/EditFixture.h"

namespace {
namespace KW_LOCAL {

class SelectionGrowthTest : public EditTest {
protected:
    std::vector<double> Selection() { return State().selected; }
    // Every vertex sharing a triangle with one of the given ones, and the given ones (computed
    // from the triangle table, independently of the scripts).
    std::vector<double> Ring(const std::vector<double>& vertices) {
        std::set<double> out(vertices.begin(), vertices.end());
        const std::set<double> from(vertices.begin(), vertices.end());
        for (const Corners& c : State().corners) {
            if (from.count(c[0]) || from.count(c[1]) || from.count(c[2])) out.insert(c.begin(), c.end());
        }
        return {out.begin(), out.end()};
    }
};

TEST_F(SelectionGrowthTest, OnTheStartingDomeOneRingAroundThePoleAndBack) {
    StartingDome();
    Select({0});
    Run(ksc_Script_select_more);
    std::vector<double> ring;
    for (double v = 0; v <= 28; ++v) ring.push_back(v);
    EXPECT_EQ(Selection(), ring);
    Run(ksc_Script_select_less);
    EXPECT_EQ(Selection(), (std::vector<double>{0}));
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(SelectionGrowthTest, TheSelectionComesOutAscendingWithoutRepeats) {
    StartingDome();
    Select({300, 40, 300, 41});
    Run(ksc_Script_select_more);
    EXPECT_EQ(Selection(), Ring({40, 41, 300}));

    // Vertices on no triangle neither spread nor lose their selection; an entry past the last
    // vertex (a selection kept across New) is dropped.
    ClearModel();
    for (int i = 0; i < 6; ++i) AddDomeVertex(10 * i, 0);
    for (CompiledScriptFunction script : {ksc_Script_select_more, ksc_Script_select_less}) {
        Select({5, 2, 5, 9});
        Run(script);
        EXPECT_EQ(Selection(), (std::vector<double>{2, 5}));
        EXPECT_TRUE(AllFaults().empty());
    }
}

TEST_F(SelectionGrowthTest, SelectLessKeepsOnlyVerticesWhoseTrianglesAreAllSelected) {
    StartingDome();
    // Two rings around the pole: select_less takes the outer ring away again.
    Select({0});
    Run(ksc_Script_select_more);
    Run(ksc_Script_select_more);
    const std::vector<double> twoRings = Selection();
    ASSERT_EQ(twoRings.size(), 57u);
    Run(ksc_Script_select_less);
    EXPECT_EQ(Selection(), Ring({0}));
    // A selection holding no whole triangle empties.
    Select({100, 200});
    Run(ksc_Script_select_less);
    EXPECT_TRUE(Selection().empty());
}

TEST_F(SelectionGrowthTest, AnEmptySelectionStaysEmpty) {
    StartingDome();
    for (CompiledScriptFunction script : {ksc_Script_select_more, ksc_Script_select_less, ksc_Script_select_linked}) {
        Select({});
        Run(script);
        EXPECT_TRUE(Selection().empty());
    }
}

TEST_F(SelectionGrowthTest, SelectLinkedStopsAfterThirtyRings) {
    // A sky of 40 bands of 8 columns: the pole and 30 of its 39 rings.
    ClosedSky_Build(m_Self, 40, 8);
    Select({0});
    Run(ksc_Script_select_linked);
    std::vector<double> expected;
    for (double v = 0; v <= 30 * 8; ++v) expected.push_back(v);
    EXPECT_EQ(Selection(), expected);
    EXPECT_TRUE(AllFaults().empty());
}

}  // namespace KW_LOCAL
}  // namespace
