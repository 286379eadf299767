// The "Sound.." family: its names in order with their argument counts, and the audio engine's
// built-ins of sync groups, the overlays and recording raising the error that names them.
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "core/tests/support/TestExit.h"

namespace audio_test {
namespace {

TEST(SoundFamily, RegistersItsNamesInOrderAndTheUnbuiltEngineBuiltInsNameThemselves) {
    Function_FreeAll();
    InitSoundFunctions();
    ASSERT_EQ(Function_Count(), 135);
    struct Entry {
        int index;
        const char* name;
        int argc;
        int flag;
    };
    for (const Entry& e : {Entry{0, "sound_play", 1, 0}, Entry{10, "sound_set_search_directory", 1, 0},
                           Entry{11, "sound_effect_set", 2, 1}, Entry{22, "sound_3d_set_sound_cone", 7, 1},
                           Entry{23, "cd_init", 0, 1}, Entry{40, "cd_close_door", 0, 1}, Entry{41, "MCI_command", 1, 1},
                           Entry{42, "audio_system", 0, 1}, Entry{65, "audio_play_music", 2, 0},
                           Entry{71, "audio_listener_position", 3, 1}, Entry{105, "audio_emitter_get_vz", 1, 1},
                           Entry{106, "audio_group_load", 1, 0}, Entry{112, "audio_group_set_gain", 3, 0},
                           Entry{113, "audio_create_buffer_sound", 6, 0}, Entry{119, "audio_destroy_stream", 1, 0},
                           Entry{120, "audio_create_sync_group", 1, 0}, Entry{122, "audio_play_in_sync_group", 4, 0},
                           Entry{134, "audio_stop_recording", 1, 0}}) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        int argc = -2, flag = -1;
        Function_GetInfo(e.index, &name, &handler, &argc, &flag);
        EXPECT_STREQ(name, e.name) << e.index;
        EXPECT_EQ(argc, e.argc) << e.name;
        EXPECT_EQ(flag, e.flag) << e.name;
    }
    for (int i = 120; i < 135; ++i) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        int argc = 0, flag = 0;
        Function_GetInfo(i, &name, &handler, &argc, &flag);
        ASSERT_EQ(std::string(name).compare(0, 6, "audio_"), 0) << name;
        loader_test::Reports().clear();
        RuntimeErrorReporter previous = Runtime_SetErrorReporter(loader_test::CaptureReport);
        TestExitGuard guard;
        std::vector<Value> zeros(static_cast<size_t>(argc), Value(0.0));
        DynValue* argv[16];
        for (int k = 0; k < argc; ++k) argv[k] = &zeros[static_cast<size_t>(k)];
        Value result;
        CatchExit([&] { Function_CallByIndex(nullptr, nullptr, &result, argc, i, argv); });
        Runtime_SetErrorReporter(previous);
        ASSERT_FALSE(loader_test::Reports().empty()) << name;
        EXPECT_EQ(loader_test::Reports()[0].message, std::string(name) + ": not available in this build");
    }
    Function_FreeAll();
}

}  // namespace
}  // namespace audio_test
