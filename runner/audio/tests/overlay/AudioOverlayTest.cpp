// The audio engine's two debug views as the debug overlay draws them: the source list (one line
// per playing source, nothing without one) and a sync group's heading and buffer count, laid
// out as the overlay's own outlined text at the same places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "OverlayFixture.h"
#include "audio/AudioBufferSounds.h"
#include "audio/AudioDebugOverlay.h"
#include "audio/AudioEngine.h"
#include "audio/AudioPlay.h"
#include "audio/AudioSound.h"
#include "audio/AudioSwitches.h"
#include "audio/AudioSyncGroups.h"
#include "audio/AudioVoice.h"
#include "core/IBuffer.h"
#include "game/GameHeader.h"
#include "graphics/DebugOverlayText.h"
#include "platform/audio/AudioDevice.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

// Checks drawn pixels rather than strings. Drawn runs a drawing callback and yields the pixels of
// a rectangle, which the tests either search for colour or compare with a reference drawn into the
// same rectangle. The fixture runs the audio engine on a loopback device, so a sound can be
// playing while the view is drawn. Text is placed from y 100 downwards, and the sampled strips
// start one pixel higher to take in the outline.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class AudioOverlay : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        AudioDevice_UseLoopback(44100);
        std::string error;
        ASSERT_TRUE(AudioDevice_Open(&error)) << error;
        g_GameOptions.newAudio = true;
        Audio_Init(nullptr);
        ASSERT_TRUE(Audio_IsRunning());
    }
    // Undoes SetUp in reverse. The engine quits before its device closes, and the buffers go only
    // after the engine that plays from them.
    void TearDown() override {
        Audio_Quit();
        g_GameOptions.newAudio = false;
        AudioDevice_Close();
        AudioDevice_UseLoopback(0);
        Buffer_DeleteAll();
        OverlayTest::TearDown();
    }
    static bool AllBlack(const std::vector<uint32_t>& pixels) {
        // The mask drops the alpha byte, so 0xFF000000 and 0 both count as black.
        return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFFu) == 0; });
    }
    int32_t LineHeight() const { return DebugOverlay_LineHeight(); }
};

TEST_F(AudioOverlay, TheSourceListDrawsALinePerPlayingSourceAndNothingWithoutOne) {
    EXPECT_TRUE(AllBlack(Drawn(0, 0, kGameWidth, kGameHeight, [] { Audio_DrawDebugOverlay(); })));

    // 88200 bytes are 44100 samples of 16 bits, one second at this rate on a single channel.
    const int32_t buffer = Buffer_CreateByType(88200, BUFFER_FIXED, 1);
    std::memset(Buffer_Get(buffer)->m_pData, 0x40, 88200);
    const int32_t sound = Audio_CreateBufferSound(buffer, AUDIO_FORMAT_S16, 44100, 0, 0, 0);
    ASSERT_GE(sound, 100000);
    ASSERT_GE(Audio_PlaySoundBasic(sound, 1.0f, true), 400001);
    // With a line height of 16 this covers rows 99 to 116, and the check for emptiness below
    // starts at row 117, so the two strips neither overlap nor leave a gap.
    const std::vector<uint32_t> line = Drawn(0, 99, kGameWidth, LineHeight() + 2, [] { Audio_DrawDebugOverlay(); });
    EXPECT_FALSE(AllBlack(line));
    // The first box of the queue is white.
    EXPECT_TRUE(std::any_of(line.begin(), line.end(), [](uint32_t p) { return (p & 0xFFFFFFu) == 0xFFFFFFu; }));
    EXPECT_TRUE(AllBlack(Drawn(0, 100 + LineHeight() + 1, kGameWidth, 40, [] { Audio_DrawDebugOverlay(); })));
}

TEST_F(AudioOverlay, TheSyncViewShowsItsGroupsHeadingAndBufferCount) {
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(group, 0);
    // No group chosen: nothing.
    EXPECT_TRUE(AllBlack(Drawn(0, 0, kGameWidth, kGameHeight, [] { Audio_DebugOverlayHook(); })));
    Audio_SetSyncGroupDebug(group);
    EXPECT_EQ(Flags(), 0x20);

    const int32_t lineHeight = LineHeight();
    // Each strip starts one pixel above its text: with a line height of 16 the count is printed at
    // y 132 and sampled from 131.
    const int32_t heading = 99, count = 100 + 2 * lineHeight - 1;
    auto region = [&](int32_t y, auto draw) { return Drawn(0, y, kGameWidth, lineHeight + 2, draw); };
    EXPECT_EQ(region(heading, [] { Audio_DebugOverlayHook(); }), region(heading, [] {
                  DebugOverlay_PrintOutlined(10, 100, kBlack, kWhite, "Audio Sync Debug %d, %d channels, %d fails", 0, 0, 0);
              }));
    EXPECT_EQ(region(count, [] { Audio_DebugOverlayHook(); }),
              region(count, [lineHeight] {
                  DebugOverlay_PrintOutlined(10, static_cast<float>(100 + 2 * lineHeight), kBlack, kWhite,
                                             "%d buffers queued", 0);
              }));
    // Choosing -1 deselects the group, which must also take the 0x20 flag away again.
    Audio_SetSyncGroupDebug(-1);
    EXPECT_EQ(Flags(), 0);
}

}  // namespace KW_LOCAL
}  // namespace
