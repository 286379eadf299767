// The operating-system, display, GUI and application-surface queries, and the pause signal.
#include "BuiltinFixture.h"

#include <cstdlib>

#include "game/GameHeader.h"
#include "game/ReleaseMode.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RoomDraw.h"
#include "graphics/Surface.h"
#include "interaction/Language.h"
#include "interaction/PauseSignal.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

// Calls the system, display, GUI and application-surface built-ins by name and checks their
// answers against state that the tests set directly, such as environment variables, g_Display,
// g_RoomDraw and the window hooks. The fixture starts each test with a back buffer of 800 by 600
// and remembers the locale variables, then puts both back afterwards. Because this state is
// global, tests that point it at their own data or hooks also undo that themselves. The pause test
// differs in that it drives the state with a window message followed by platform steps.
class SystemQueries : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        RoomDraw_Reset();
        g_Display.backBufferWidth = 800;
        g_Display.backBufferHeight = 600;
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(v);
            // A string of one zero character marks a variable that was not set. An environment
            // value cannot contain that character, so the mark differs from a variable set to an
            // empty text.
            saved_.push_back({v, value != nullptr ? std::string(value) : std::string(1, '\0')});
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            // A variable that was not set has to be removed again; setting it to an empty text
            // would leave the environment different from before.
            if (value == std::string(1, '\0'))
                unsetenv(name);
            else
                setenv(name, value.c_str(), 1);
        }
        RoomDraw_Reset();
        g_Display = DisplayState{};
        Pause_Reset();
        // The base goes last, in reverse of SetUp, after the state set on top of it has been
        // undone.
        BuiltinTest::TearDown();
    }
    // The locale variables as they were before the test. The names are string literals, so the
    // pointers stay valid until TearDown.
    std::vector<std::pair<const char*, std::string>> saved_;
};

TEST_F(SystemQueries, LanguageAndRegionComeFromTheLocaleByPrimaryLanguage) {
    struct Case {
        const char* locale;
        const char* language;
        const char* region;
    };
    // The region is the part after the underscore, cut at a dot or an at sign, so en_GB.UTF-8@euro
    // gives GB. The language may come back as another code: sr answers hr and hsb answers dsb. A
    // language that is not known gives two dashes but keeps its region, as fa_IR shows.
    const Case cases[] = {
        {"da_DK.UTF-8", "da", "DK"}, {"cs_CZ", "cs", "CZ"},   {"en_GB.UTF-8@euro", "en", "GB"},
        {"km_KH.UTF-8", "kh", "KH"}, {"hsb_DE", "dsb", "DE"}, {"dsb_DE", "dsb", "DE"},
        {"nb_NO.UTF-8", "no", "NO"}, {"sr_RS", "hr", "RS"},   {"ca_ES", "ca", "ES"},
        {"fa_IR", "--", "IR"},       {"C", "--", ""},          {"POSIX", "--", ""},
        {"", "--", ""},              {"de", "de", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(Language_OfLocale(c.locale), c.language);
        EXPECT_EQ(Region_OfLocale(c.locale), c.region);
    }
    // Every code of the table answers for its own language id, first match winning.
    EXPECT_STREQ(Language_CodeOfPrimary(46), "dsb");
    // An id that has a code answers it, while 0 and 145 have none and answer the two dashes.
    EXPECT_STREQ(Language_CodeOfPrimary(3), "ca");
    EXPECT_STREQ(Language_CodeOfPrimary(0), "--");
    EXPECT_STREQ(Language_CodeOfPrimary(145), "--");
}

TEST_F(SystemQueries, TheUserLocaleIsTakenFromTheEnvironmentInPrecedence) {
    // Both variables that outrank LANG are cleared first, or a value from the machine running the
    // test would hide the one set here.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "da_DK.UTF-8", 1);
    EXPECT_EQ(Call("os_get_language").Text(), "da");
    EXPECT_EQ(Call("os_get_region").Text(), "DK");
    // LC_MESSAGES now wins although LANG still says da_DK.
    setenv("LC_MESSAGES", "cs_CZ.UTF-8", 1);
    EXPECT_EQ(Call("os_get_language").Text(), "cs");
    // LC_ALL outranks the other two. C names neither a language nor a region, so the answer does
    // not fall back to cs or da.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Call("os_get_language").Text(), "--");
    EXPECT_EQ(Call("os_get_region").Text(), "");
}

TEST_F(SystemQueries, GuiSizeFollowsTheScreenUntilSet) {
    EXPECT_EQ(Call("display_get_gui_width").Real(), 800);
    EXPECT_EQ(Call("display_get_gui_height").Real(), 600);
    EXPECT_EQ(Call("display_set_gui_size", {Value(1024.0), Value(768.0)}).Real(), 0);
    // Only the back buffer changes, so the answers below show that a size once set no longer
    // follows it.
    g_Display.backBufferWidth = 320;  // the window was resized
    EXPECT_EQ(Call("display_get_gui_width").Real(), 1024);
    EXPECT_EQ(Call("display_get_gui_height").Real(), 768);
    // A size of -1 by -1 gives up the set size, and the width follows the back buffer again, now
    // 320.
    Call("display_set_gui_size", {Value(-1.0), Value(-1.0)});
    EXPECT_EQ(Call("display_get_gui_width").Real(), 320);
}

TEST_F(SystemQueries, MaximiseTakesScalesAndOffsetsGivenAndSizeClearsIt) {
    Call("display_set_gui_size", {Value(1024.0), Value(768.0)});
    // Called without arguments, both scales become 1.
    Call("display_set_gui_maximise");
    EXPECT_TRUE(g_RoomDraw.guiMaximise);
    EXPECT_EQ(g_RoomDraw.guiMaxScaleX, 1.0f);
    EXPECT_EQ(g_RoomDraw.guiMaxScaleY, 1.0f);
    // Offsets not given place the layer as offsets of 0.
    EXPECT_EQ(g_RoomDraw.guiOffsetX, 0.0f);
    EXPECT_EQ(g_RoomDraw.guiOffsetY, 0.0f);
    // The 1024 set before no longer counts while maximised; the width is that of the back buffer.
    EXPECT_EQ(Call("display_get_gui_width").Real(), 800);
    // Three arguments fill the two scales and the horizontal offset; the vertical offset, not
    // given, is 0.
    Call("display_set_gui_maximise", {Value(2.0), Value(3.0), Value(10.0)});
    EXPECT_EQ(g_RoomDraw.guiMaxScaleX, 2.0f);
    EXPECT_EQ(g_RoomDraw.guiMaxScaleY, 3.0f);
    EXPECT_EQ(g_RoomDraw.guiOffsetX, 10.0f);
    EXPECT_EQ(g_RoomDraw.guiOffsetY, 0.0f);
    // Setting a size ends the maximised state and also returns the scales and offsets to their
    // defaults, so nothing of 2, 3 and 10 carries over.
    Call("display_set_gui_size", {Value(640.0), Value(480.0)});
    EXPECT_FALSE(g_RoomDraw.guiMaximise);
    EXPECT_EQ(g_RoomDraw.guiMaxScaleX, 1.0f);
    EXPECT_EQ(g_RoomDraw.guiOffsetX, 0.0f);
}

TEST_F(SystemQueries, SurfaceSwitchesAndItsSizeComingBack) {
    g_ApplicationSurfaceWidth = 400;
    g_ApplicationSurfaceHeight = 300;
    EXPECT_EQ(Call("application_surface_is_enabled").Real(), 1);
    Call("application_surface_enable", {Value(0.0)});
    EXPECT_EQ(Call("application_surface_is_enabled").Real(), 0);
    // Switching the surface off recorded its current size as the one to restore.
    EXPECT_EQ(g_RoomDraw.requestedWidth, 400);
    EXPECT_EQ(g_RoomDraw.requestedHeight, 300);
    // Switched on while off: the size of the first call stays the one to come back.
    g_ApplicationSurfaceWidth = 800;
    Call("application_surface_enable", {Value(1.0)});
    EXPECT_EQ(g_RoomDraw.requestedWidth, 400);
    // 0.2 counts as off and 0.7 as on, so the argument is not simply tested for being other than
    // zero.
    Call("application_surface_draw_enable", {Value(0.2)});
    EXPECT_FALSE(g_RoomDraw.surfaceDrawEnabled);
    Call("application_surface_draw_enable", {Value(0.7)});
    EXPECT_TRUE(g_RoomDraw.surfaceDrawEnabled);
    g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 0;
}

TEST_F(SystemQueries, PauseLastsTheOneStepAfterTheFocusIsLost) {
    Interaction_InstallHooks();
    Window_ResetState();
    EXPECT_EQ(Call("os_is_paused").Real(), 0);
    WindowMessage lost;
    lost.kind = WindowMessageKind::FocusLost;
    // The message alone does not pause; the next platform step makes the pause current, and the
    // step after that ends it.
    Window_Proc(lost);
    EXPECT_EQ(Call("os_is_paused").Real(), 0);  // this step
    Hooks_Input().PlatformStep();
    EXPECT_EQ(Call("os_is_paused").Real(), 1);
    EXPECT_EQ(Call("Zuna_OSPauseEvent").Real(), 1);
    Hooks_Input().PlatformStep();
    EXPECT_EQ(Call("os_is_paused").Real(), 0);
    // One more step must add nothing, as the log is compared whole and holds each of its two lines
    // once.
    Hooks_Input().PlatformStep();
    EXPECT_EQ(MainLog(), "Pause event has been registered for this frame\nPause event has been unregistered\n");
}

TEST_F(SystemQueries, ReleaseModeSwitchesTheGridChecksOff) {
    // The grid functions have to be registered here so that the calls below can find them by name.
    InitDSFunctions();
    const Value grid = Call("ds_grid_create", {Value(2.0), Value(2.0)});
    // Earlier output is dropped, because the check below expects the log to be entirely empty.
    guard_.ClearText();
    Call("ksc_release_mode", {Value(1.0)});
    EXPECT_FALSE(ReleaseMode_ChecksOn());
    // The grid is 2 by 2, so its indexes are 0 and 1 and [5,5] lies outside. With the checks off
    // the read prints nothing.
    Call("ds_grid_get", {grid, Value(5.0), Value(5.0)});
    EXPECT_EQ(OutputLog(), "");
    Call("ksc_release_mode", {Value(0.0)});
    EXPECT_TRUE(ReleaseMode_ChecksOn());
    Call("ds_grid_get", {grid, Value(5.0), Value(5.0)});
    EXPECT_NE(OutputLog().find("index out of bounds reading [5,5]"), std::string::npos) << OutputLog();
    Call("ds_grid_destroy", {grid});
}

TEST_F(SystemQueries, InfoMapHasFiveKeysPerAdapter) {
    // Each record gets just one text, so the test can tell which adapter a key was filled from.
    AdapterRecord adapters[2];
    std::snprintf(adapters[0].description, sizeof(adapters[0].description), "first card");
    std::snprintf(adapters[1].deviceName, sizeof(adapters[1].deviceName), "display 2");
    // This points the global at an array on the stack, so it must be cleared again before the test
    // returns.
    g_Display.adapters = adapters;
    g_Display.adapterCount = 2;
    const Value handle = Call("os_get_info");
    CDS_HashMap* map = DSMap_Get(static_cast<int32_t>(handle.Real()));
    ASSERT_NE(map, nullptr);
    // Two adapters with five keys each make 10.
    EXPECT_EQ(map->Size(), 10);
    const Value name("video_adapter_0_name"), device("video_adapter_1_device_name"),
        low("video_adapter_1_driver_version_low"), guid("video_adapter_0_device_identifier");
    ASSERT_NE(map->Find(&name), nullptr);
    EXPECT_STREQ(DynValue_GetText(&map->Find(&name)->value), "first card");
    EXPECT_STREQ(DynValue_GetText(&map->Find(&device)->value), "display 2");
    EXPECT_EQ(map->Find(&low)->value.real, 0.0);
    EXPECT_STREQ(DynValue_GetText(&map->Find(&guid)->value), "{00000000-0000-0000-0000-000000000000}");
    g_Display.adapters = nullptr;
    g_Display.adapterCount = 0;
    // With no adapter the call still makes a map, one without keys.
    const Value empty = Call("os_get_info");
    EXPECT_EQ(DSMap_Get(static_cast<int32_t>(empty.Real()))->Size(), 0);
}

TEST_F(SystemQueries, FixedAndMachineAnswers) {
    EXPECT_EQ(Call("code_is_compiled").Real(), 1);
    // No display was opened: the density is the standard one, and no window has the focus.
    EXPECT_EQ(Call("display_get_dpi_x").Real(), 96);
    EXPECT_EQ(Call("display_get_dpi_y").Real(), 96);
    EXPECT_EQ(Call("window_has_focus").Real(), 0);
    const double before = Call("get_timer").Real();
    // 2000 microseconds of sleep must show as at least 2000 in the difference, so the timer counts
    // in microseconds.
    usleep(2000);
    EXPECT_GE(Call("get_timer").Real() - before, 2000);
    EXPECT_EQ(Call("os_get_config").Text(), "");
    // The application surface keeps its aspect in a wider window: bars left and right.
    g_WindowState.screenWidth = 1000;
    g_WindowState.screenHeight = 400;
    // The surface is 400 by 200 in a window of 1000 by 400. The width would allow a scale of 2.5
    // but the height only 2, so it is drawn at 800 by 400. The 200 left over are split into bars
    // of 100, giving the edges 100, 0, 900 and 400.
    g_WindowHooks.getApplicationSurface = [](int32_t* w, int32_t* h) {
        *w = 400;
        *h = 200;
        return true;
    };
    const Value position = Call("application_get_position");
    // Cleared right after the call, before any assertion can end the test and leave the hook in
    // place.
    g_WindowHooks.getApplicationSurface = nullptr;
    ASSERT_EQ(position.Kind(), VALUE_ARRAY);
    double edges[4];
    for (int32_t i = 0; i < 4; ++i) {
        Value element;
        ASSERT_TRUE(DynValue_ReadElement(&element, const_cast<Value*>(&position), i));
        edges[i] = element.Real();
    }
    EXPECT_EQ(edges[0], 100);
    EXPECT_EQ(edges[1], 0);
    EXPECT_EQ(edges[2], 900);
    EXPECT_EQ(edges[3], 400);
}

// Connected when an interface other than the loopback is up, as the system's own interface
// table says.
TEST_F(SystemQueries, NetworkStateFollowsTheInterfaces) {
    bool up = false;
    // Prints the flags of every interface except lo, one per line, so the expected answer comes
    // from the machine itself and not from the code under test.
    FILE* list = popen("for f in /sys/class/net/*/flags; do [ \"$f\" = /sys/class/net/lo/flags ] || cat \"$f\"; done", "r");
    ASSERT_NE(list, nullptr);
    char line[64];
    while (std::fgets(line, sizeof(line), list) != nullptr) {
        // The files hold hexadecimal text such as 0x1003, and base 16 accepts the 0x in front. In
        // that value the bit 0x1 is set and 0x8 is not, so the interface counts.
        const unsigned long flags = std::strtoul(line, nullptr, 16);
        if ((flags & 0x1) != 0 && (flags & 0x8) == 0) up = true;  // up, not a loopback
    }
    pclose(list);
    EXPECT_EQ(Call("os_is_network_connected").Real(), up ? 1 : 0);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
