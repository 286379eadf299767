// room0 and font0 through the built-in families the editor's code calls. Each test runs once
// the start-up registers the family it names and is skipped until then.
#include <gtest/gtest.h>

#include "core/Builtins.h"
#include "core/CompiledCode.h"
#include "core/GlobalTables.h"
#include "game/Startup.h"
#include "kilnrun/KilnRun.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/resources/tests/WelkinorGame.h"

namespace {
namespace KW_LOCAL {

class WelkinorFamilies : public WelkinorGame {
protected:
    void SetUp() override {
        WelkinorGame::SetUp();
        // The families as the program's start-up registers them.
        KilnRun_InstallSubsystems();
        InitKSCFunctions();
        ASSERT_TRUE(StartRoom()) << Log();
        m_Controller = InstanceMap_Find(100000);
        ASSERT_NE(m_Controller, nullptr);
    }
    // Calls a built-in by name as the compiled code does; false when it is not registered.
    bool Call(const char* name, std::vector<DynValue> args, DynValue* result) {
        int id = -1;
        if (!Code_Function_Find(name, &id)) return false;
        std::vector<DynValue*> argv;
        for (DynValue& a : args) argv.push_back(&a);
        Function_CallByIndex(m_Controller, m_Controller, result, static_cast<int>(argv.size()), id, argv.data());
        return true;
    }
    static bool Registered(const char* name) {
        int id = -1;
        return Code_Function_Find(name, &id);
    }

    CInstance* m_Controller = nullptr;
};

DynValue Real(double x) { return DynValue_Real(x); }

TEST_F(WelkinorFamilies, CollisionPointFindsTheButtonThroughTheToolParent) {
    if (!Registered("collision_point")) GTEST_SKIP() << "waits for the collision family (collision_point)";
    const struct {
        double x, y, found;
    } cases[] = {{974, 216, 100007}, {1010, 216, 100007}, {973, 216, -4}, {0, 0, -4}};
    for (const auto& c : cases) {
        CompiledLocal result;
        ASSERT_TRUE(Call("collision_point", {Real(c.x), Real(c.y), Real(app::obj::oToolParent), Real(0), Real(1)},
                         &result));
        EXPECT_EQ(DynValue_ToReal(&result), c.found) << c.x << ", " << c.y;
    }
}

TEST_F(WelkinorFamilies, StartingStatusLineFitsTheWindowInFontZero) {
    if (!Registered("string_width") || !Registered("draw_set_font"))
        GTEST_SKIP() << "waits for the fonts and text drawing (draw_set_font, string_width)";
    CompiledLocal result, text;
    ASSERT_TRUE(Call("draw_set_font", {Real(0)}, &result));
    DynValue_SetString(&text,
                       "Current layer: 0|   Vertices: 366 - In layer: 366 - Selected: 0   |   Edges: 1092   |   "
                       "Triangles: 728   |   Edit mode: paint   |   Undos: 0");
    ASSERT_TRUE(Call("string_width", {text}, &result));
    EXPECT_LE(DynValue_ToReal(&result), 1019);
    EXPECT_GT(DynValue_ToReal(&result), 500);
}

}  // namespace KW_LOCAL
}  // namespace
