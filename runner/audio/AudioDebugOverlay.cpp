/*
 * Draws two audio diagnostics as text and boxes, asking OpenAL for the values at the moment of
 * drawing. The setters overwrite the overlay's one flags word, so turning on one view turns off
 * the other, and the sync group to show is kept beside them. The overlay reaches the drawing
 * functions through hooks, which Audio_InstallDebugOverlay must fill first. Both views draw buffer
 * queues the same way and end by clearing OpenAL's error state.
 */
#include "audio/AudioDebugOverlay.h"

#include <AL/al.h>

#include <algorithm>

#include "audio/AudioSound.h"
#include "audio/AudioSources.h"
#include "audio/AudioSyncGroups.h"
#include "audio/OggDecode.h"
#include "audio/OggSyncGroup.h"
#include "graphics/DebugOverlay.h"
#include "graphics/DebugOverlayText.h"

namespace {
namespace KW_LOCAL {

// Text colours in the order the text routines take (red in the low byte).
constexpr uint32_t kTextWhite = 0xFFFFFFFFu;
constexpr uint32_t kTextBlack = 0xFF000000u;
constexpr uint32_t kTextBlue = 0xFFFF0000u;
constexpr uint32_t kTextGreen = 0xFF00FF00u;
constexpr uint32_t kTextRed = 0xFF0000FFu;
constexpr uint32_t kTextCyan = 0xFFFFFF00u;
constexpr uint32_t kTextMagenta = 0xFFFF00FFu;
// Box colours in device order (red in the third byte).
constexpr uint32_t kBoxWhite = 0xFFFFFFFFu;
// The same number as kTextRed: boxes and text read the bytes in opposite orders, so a colour from
// one set must not be used for the other.
constexpr uint32_t kBoxBlue = 0xFF0000FFu;
constexpr float kTop = 100.0f;
constexpr float kLeft = 10.0f;
constexpr float kBoxWidth = 100.0f;
// Leaves a gap of 5 between boxes that are 100 wide.
constexpr float kBoxStep = 105.0f;
constexpr float kSilentGain = 0.01f;

int32_t g_DebugGroup = -1;

ALint SourceInt(ALuint source, ALenum what) {
    // OpenAL leaves the value alone when a query fails, so a bad source or property reads as 0.
    ALint value = 0;
    alGetSourcei(source, what, &value);
    return value;
}

// A row of white boxes, one per queued buffer, the first marked where the source plays.
void DrawQueue(float x, float y, int32_t queued, double marker) {
    const float height = static_cast<float>(DebugOverlay_LineHeight());
    for (int32_t b = 0; b < queued; ++b) {
        DebugOverlay_FillRect(x + kBoxStep * b, y, kBoxWidth, height, kBoxWhite);
        // Drawn after its box, which would otherwise cover it.
        if (b == 0) DebugOverlay_FillRect(x + static_cast<float>(marker), y, 1.0f, height, kBoxBlue);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void Audio_SetDebug(bool show) { *DebugOverlay_Hooks().flags() = show ? kOverlayAudio : 0; }

void Audio_SetSyncGroupDebug(int32_t group) {
    *DebugOverlay_Hooks().flags() = group == -1 ? 0 : kOverlayAudioSyncGroups;
    KW_LOCAL::g_DebugGroup = group;
}

int32_t Audio_SyncGroupDebugGroup() { return KW_LOCAL::g_DebugGroup; }

void Audio_DrawDebugOverlay() {
    using namespace KW_LOCAL;
    // Columns are as wide as a run of capital Ms, so they line up from row to row whatever the
    // values are.
    const float w3 = static_cast<float>(DebugOverlay_TextWidth("MMM", 3));
    const float w5 = static_cast<float>(DebugOverlay_TextWidth("MMMMM", 5));
    const float w8 = static_cast<float>(DebugOverlay_TextWidth("MMMMMMMM", 8));
    const float lineHeight = static_cast<float>(DebugOverlay_LineHeight());
    float y = kTop;
    for (int32_t i = 0; i < Audio_SourceCount(); ++i) {
        const ALuint source = Audio_Source(i);
        if (SourceInt(source, AL_SOURCE_STATE) != AL_PLAYING) continue;
        const ALint queued = SourceInt(source, AL_BUFFERS_QUEUED);
        const ALint processed = SourceInt(source, AL_BUFFERS_PROCESSED);
        const ALint buffer = SourceInt(source, AL_BUFFER);
        const ALint offset = SourceInt(source, AL_SAMPLE_OFFSET);
        // These stay 0 if the queries fail, and a size of 0 puts the marker at 0 below instead of
        // dividing by it.
        ALint size = 0, bits = 0, channels = 0;
        alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
        alGetBufferi(static_cast<ALuint>(buffer), AL_BITS, &bits);
        alGetBufferi(static_cast<ALuint>(buffer), AL_CHANNELS, &channels);
        float gain = 0.0f;
        alGetSourcef(source, AL_GAIN, &gain);
        float x = kLeft;
        DebugOverlay_PrintOutlined(x, y, kTextBlack, kTextWhite, "%d", static_cast<int>(source));
        x = w8 + kLeft;
        DebugOverlay_PrintOutlined(x, y, kTextBlack, kTextWhite, "%d", buffer);
        x += w8;
        DebugOverlay_PrintOutlined(x, y, kTextBlack, kTextWhite, "%d", processed);
        x += w3;
        DebugOverlay_PrintOutlined(x, y, kTextBlack, kTextWhite, "%d", queued);
        x += w3;
        // Shown as a whole number with 65536 for full gain: 0.5 prints as 32768.
        DebugOverlay_PrintOutlined(x, y, kTextBlack, kTextWhite, "%d", static_cast<int>(gain * 65536.0f));
        x += w5;
        DebugOverlay_PrintOutlined(x, y, kTextBlack, kTextWhite, "%08x", static_cast<unsigned>(offset));
        x += w8;
        // Turns the offset from sample frames into bytes, then into a share of the box: at frame
        // 8192 of a 65536-byte buffer of 16-bit stereo, 8192 * 2 * 2 / 65536 is half, so the
        // marker is at 50.
        const double marker = size > 0 ? static_cast<double>(offset) * kBoxWidth * (bits / 8) * channels / size : 0.0;
        DrawQueue(x, y, queued, marker);
        // The numbers come after DrawQueue, so that they lie on top of the white boxes.
        for (int32_t b = 0; b < queued; ++b)
            DebugOverlay_PrintOutlined(x + kBoxStep * b + 40.0f, y, kTextBlack, kTextBlue, "%d", b);
        // Drops errors raised by these queries, so that the next error check elsewhere does not
        // report them as its own.
        alGetError();
        y += lineHeight;
    }
}

void Audio_DebugOverlayHook() {
    using namespace KW_LOCAL;
    // The group is looked up anew at each draw, so one that has gone since it was chosen draws
    // nothing.
    COggThread* group = Audio_GetSyncGroup(g_DebugGroup);
    if (group == nullptr) return;
    const float lineHeight = static_cast<float>(DebugOverlay_LineHeight());
    DebugOverlay_PrintOutlined(kLeft, kTop, kTextBlack, kTextWhite, "Audio Sync Debug %d, %d channels, %d fails",
                               g_DebugGroup, group->Added(), group->Fails());
    float y = kTop + 2 * lineHeight;
    const ALuint source = group->Source();
    const ALint queued = SourceInt(source, AL_BUFFERS_QUEUED);
    const AudioSound* first = group->MemberSound(0);
    const int32_t firstChannels = first != nullptr ? first->channels : 1;
    // The same sum as in the source list, but with 2 bytes a sample and 65536 bytes a box fixed:
    // frame 8192 in stereo again gives 50.
    const double marker = SourceInt(source, AL_SAMPLE_OFFSET) * kBoxWidth * 2.0 * firstChannels / 65536.0;
    DrawQueue(kLeft, y, queued, marker);
    DebugOverlay_PrintOutlined(kLeft, y, kTextBlack, kTextWhite, "%d buffers queued", queued);
    y += 2 * lineHeight;
    // One source plays the whole group, so its state is read once and holds for every member's
    // row.
    const ALint state = SourceInt(source, AL_SOURCE_STATE);
    // The smaller of the two counts keeps the index within the capacity.
    for (int32_t i = 0; i < std::min(group->Added(), group->Capacity()); ++i) {
        AudioSound* sound = group->MemberSound(i);
        // A rate of 0 is taken as information not read yet; it is read here, before the channels
        // and rate are used below.
        if (sound != nullptr && sound->sampleRate == 0) OggDecode_ReadInfo(sound);
        const int32_t channels = sound != nullptr ? sound->channels : 1;
        const int32_t rate = sound != nullptr ? sound->sampleRate : 44100;
        // Gain picks the colour only while the source plays, green above 0.01 and blue otherwise;
        // the other states override it below.
        uint32_t colour = sound != nullptr && sound->gain > kSilentGain ? kTextGreen : kTextBlue;
        if (state == AL_INITIAL) colour = kTextCyan;
        else if (state == AL_PAUSED) colour = kTextRed;
        else if (state == AL_STOPPED) colour = kTextMagenta;
        const bool shown = state == AL_PLAYING || state == AL_PAUSED || state == AL_STOPPED;
        const long long total = group->MemberTotal(i);
        // The last figure printed is the place within the member's own length: 250 mixed of a
        // total of 100 gives 50. A total of 0 prints 0, since the remainder would divide by it.
        const long long mixed = group->MixedSamples();
        DebugOverlay_PrintOutlined(kLeft, y, kTextBlack, colour,
                                   "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", i,
                                   sound != nullptr ? sound->fileName.c_str() : "NULL", shown ? total : 0LL, channels,
                                   rate, total, total > 0 ? mixed % total : 0LL);
        y += lineHeight;
    }
    alGetError();
}

void Audio_InstallDebugOverlay() {
    DebugOverlay_Hooks().drawAudio = Audio_DrawDebugOverlay;
    DebugOverlay_Hooks().drawAudioSyncGroups = Audio_DebugOverlayHook;
}
