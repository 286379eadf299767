// The model library through the 3-D family as the program's start-up registers it: the
// editor's axis model, three closed cones under three world rotations. The world matrix lives
// in the graphics device's matrix store, so the tests start the graphics on a hidden window.
#include <gtest/gtest.h>

#include <cmath>

#include "GraphicsFixture.h"
#include "game/Startup.h"
#include "graphics/Model3D.h"
#include "kilnrun/KilnRun.h"
#include "welkinor/link/tests/LinkedApp.h"
#include "welkinor/models/ModelScripts.h"

namespace {
namespace KW_LOCAL {

class ThreeDFamily : public LinkedApp {
protected:
    static constexpr int32_t kWidth = 64, kHeight = 48;

    void SetUp() override {
        LinkedApp::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(TestWindow(), nullptr) << "no display for the graphics device";
        ResetGraphicsGlobals();
        ASSERT_TRUE(GR_D3D_Init(TestWindow(), kWidth, kHeight, 0));
    }
    void TearDown() override {
        Model_FreeAll();
        GR_Shutdown();
        ResetGraphicsGlobals();
        LinkedApp::TearDown();
    }
    void InstallBuiltins() override {
        KilnRun_InstallSubsystems();
        InitKSCFunctions();
    }
    // Calls a built-in by name with numbers; its result as a number.
    double Call(const char* name, std::vector<double> args) {
        int id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        std::vector<DynValue> values;
        for (double a : args) values.push_back(DynValue_Real(a));
        std::vector<DynValue*> argv;
        for (DynValue& v : values) argv.push_back(&v);
        CompiledLocal result;
        CatchExit([&] {
            Function_CallByIndex(m_Self, m_Self, &result, static_cast<int>(argv.size()), id, argv.data());
        });
        return result.Kind() == VALUE_REAL ? result.real : 0;
    }
};

TEST_F(ThreeDFamily, AxisModelBuildsUnderTheWorldRotations) {
    for (const char* name : {"matrix_get", "d3d_model_create", "d3d_transform_set_rotation_x",
                             "d3d_transform_set_rotation_y", "d3d_model_primitive_begin",
                             "d3d_model_vertex_normal_texture_color", "d3d_model_primitive_end"}) {
        int id = -1;
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
    }
    Run(ksc_Script_tr3d_init, {});
    const double model = Call("d3d_model_create", {});
    const std::pair<const char*, double> turns[] = {{nullptr, 0}, {"d3d_transform_set_rotation_y", -90},
                                                    {"d3d_transform_set_rotation_x", 90}};
    const double colours[] = {65280, 255, 16711680};
    // The axis each arrowhead's z goes to: z itself, then x, then y.
    const int axes[] = {2, 0, 1};
    size_t built = 0;
    for (size_t i = 0; i < 3; ++i) {
        if (turns[i].first) {
            Call(turns[i].first, {turns[i].second});
            Run(ksc_Script_tr3d_matrix_update, {});
        }
        // The arrowhead's axis goes where the rotation takes z.
        const std::vector<double> tip = RunArray(ksc_Script_tr3d_transform_point, {0, 0, 125});
        ASSERT_EQ(tip.size(), 3u);
        EXPECT_NEAR(std::fabs(tip[axes[i]]), 125, 1e-3) << i;
        Run(ksc_Script_tr3d_model_cone, {model, -2, -2, 120, 2, 2, 130, 0, 0, 1, 4, colours[i], 1});
        // The cone's vertices went into the model already turned, in the cone's colour.
        const Model3D* stored = Model_Get(static_cast<int64_t>(model));
        ASSERT_NE(stored, nullptr);
        size_t vertices = 0;
        for (; built < stored->commands.size(); ++built) {
            const ModelCommand& c = stored->commands[built];
            if (c.kind != MC_VERTEX_NORMAL_TEXTURE_COLOUR) continue;
            ++vertices;
            const float along = c.value[axes[i]].f;
            EXPECT_TRUE(along > 119.999f && along < 130.001f) << i << ": " << along;
            EXPECT_EQ(c.value[8].i, static_cast<int32_t>(colours[i])) << i;
        }
        EXPECT_GT(vertices, 0u) << i;
    }
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
