// The "Sound.." family: its names in order with their argument counts and flags.
#include <gtest/gtest.h>

#include "AudioFixture.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

// Fills an emptied function table with this family alone, then looks up chosen rows by index. A
// name inserted or dropped in the middle shifts the later rows, so a wrong order shows even where
// the total still fits.
TEST(SoundFamily, RegistersItsNamesInOrderWithTheirArgumentCounts) {
    Function_FreeAll();
    InitSoundFunctions();
    // Stops here on a wrong total, since the rows below are read by fixed index up to 134, the
    // last of 135.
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
                           Entry{130, "audio_debug", 1, 0}, Entry{131, "audio_get_recorder_count", 0, 0},
                           Entry{134, "audio_stop_recording", 1, 0}}) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        // No row expects these starting values, so a lookup that fills nothing in fails the checks
        // instead of passing by chance.
        int argc = -2, flag = -1;
        Function_GetInfo(e.index, &name, &handler, &argc, &flag);
        EXPECT_STREQ(name, e.name) << e.index;
        EXPECT_EQ(argc, e.argc) << e.name;
        EXPECT_EQ(flag, e.flag) << e.name;
    }
    // Leaves the shared table empty, so these entries don't carry over into a later test of the
    // same process.
    Function_FreeAll();
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
