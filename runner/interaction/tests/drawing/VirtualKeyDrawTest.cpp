// Virtual keys on a started device, drawn through the program's start-up binding: a key covers
// its rectangle in white once shown (one row lower, as all the overlay's drawing), and nothing
// is drawn while it is hidden.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "Graphics2DFixture.h"
#include "TestValue.h"
#include "game/Input.h"
#include "interaction/InteractionHandlers.h"
#include "kilnrun/KilnRun.h"
#include "core/tests/support/BuiltinCall.h"

namespace {
namespace KW_LOCAL {

using interaction_test::Value;

class VirtualKeyDraw : public Graphics2DTest {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        g_InputHooks = InputHooks();
        KilnRun_InstallGraphics();
        IO_SetRecordOptions(nullptr, false, false);
        IO_Init();
    }
    void TearDown() override {
        IO_Shutdown();
        g_InputHooks = InputHooks();
        Graphics2DTest::TearDown();
    }
    static double Call(void (*handler)(DynValue*, CInstance*, CInstance*, int, DynValue*), std::vector<Value> args) {
        Value result;
        kwtest::CallHandler(handler, &result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result.Real();
    }
    // The lit pixels of a frame cleared to black in which only the virtual keys were drawn.
    std::set<std::pair<int32_t, int32_t>> KeysDrawn() {
        BeginFrame(0xFF000000u);
        IO_DrawVirtualKeys();
        const auto lit = PixelsNot(0xFF000000u);
        return {lit.begin(), lit.end()};
    }
};

TEST_F(VirtualKeyDraw, AShownKeyFillsItsRectangleInWhite) {
    const double handle = Call(F_VirtualKeyAdd, {Value(8.0), Value(4.0), Value(10.0), Value(6.0), Value(65.0)});
    ASSERT_EQ(handle, 1.0);
    EXPECT_TRUE(KeysDrawn().empty());

    Call(F_VirtualKeyShow, {Value(handle)});
    // The 10 x 6 rectangle, one row lower by the overlay's view.
    std::set<std::pair<int32_t, int32_t>> expected;
    for (int32_t y = 5; y < 11; ++y)
        for (int32_t x = 8; x < 18; ++x) expected.emplace(x, y);
    EXPECT_EQ(KeysDrawn(), expected);
    EXPECT_EQ(Pixel(8, 5), 0xFFFFFFFFu);

    Call(F_VirtualKeyHide, {Value(handle)});
    EXPECT_TRUE(KeysDrawn().empty());
}

}  // namespace KW_LOCAL
}  // namespace
