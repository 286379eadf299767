// A mesh script that reads outside a table ends the run with the runtime's out-of-bounds error,
// reported under the script's stack-trace entries and statement lines.
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

namespace {
namespace KW_LOCAL {

class MeshErrorTest : public SkyModelGame {
protected:
    void SetUp() override {
        SkyModelGame::SetUp();
        ClearModel();
        SkyMeshState s;
        s.vx = {0, 10, 0, 0};
        s.vy = {0, 0, 10, 0};
        s.vz = {90, 90, 90, 100};
        s.corners = {{0, 1, 2}};
        s.links = {{-1, -1, -1}};
        s.edges = {{0, 1}, {1, 2}, {2, 0}};
        Load(s);
    }
    // Runs the script and answers the exit code and the report.
    std::pair<int, std::string> Failing(CompiledScriptFunction script, std::initializer_list<double> args) {
        m_Guard->ClearText();
        const int code = CatchExit([&] { Run(script, args); });
        return {code, m_Guard->MainText()};
    }
};

TEST_F(MeshErrorTest, ReadingPastATableEndsTheRunWithTheScriptsLine) {
    struct Case {
        const char* name;
        CompiledScriptFunction script;
        std::initializer_list<double> args;
        const char* message;
        const char* calledFrom;
    };
    const Case cases[] = {
        {"edge row past the table", ksc_Script_edge_get_triangles, {5},
         "first index out of bounds request 5 maximum size is 3", "called from - ksc_Script_edge_get_triangles (line 1)"},
        {"vertex past the table", ksc_Script_vertices_create_triangle, {0, 1, 9},
         "second index out of bounds request 0,9 maximum size is 1",
         "called from - ksc_Script_vertices_create_triangle (line 13)"},
        {"a row the packed index cannot hold", ksc_Script_edge_get_triangles, {70000},
         "array index out of range [70000,0]", "called from - ksc_Script_edge_get_triangles (line 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [code, report] = Failing(c.script, c.args);
        EXPECT_EQ(code, 1);
        EXPECT_NE(report.find(c.message), std::string::npos) << report;
        EXPECT_NE(report.find(c.calledFrom), std::string::npos) << report;
    }
}

TEST_F(MeshErrorTest, AnErrorInACalledScriptNamesBothScripts) {
    // Two live triangles counted, one row stored: the scan of edge_get_triangles, called by
    // vertex_is_trapped, reads the missing row.
    Set(ctl::num_triangles, 2);
    const auto [code, report] = Failing(ksc_Script_vertex_is_trapped, {0});
    EXPECT_EQ(code, 1);
    const size_t inner = report.find("called from - ksc_Script_edge_get_triangles (line 6)");
    const size_t outer = report.find("called from - ksc_Script_vertex_is_trapped (line 6)");
    EXPECT_NE(inner, std::string::npos) << report;
    EXPECT_NE(outer, std::string::npos) << report;
    EXPECT_LT(inner, outer) << report;
}

}  // namespace KW_LOCAL
}  // namespace
