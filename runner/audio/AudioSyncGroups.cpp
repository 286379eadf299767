/*
 * Sync groups are COggThread objects kept in a list whose index is the number scripts use. A group
 * is created, given sounds that share one format, and then started; the control calls look the
 * group up and do nothing when it is missing. The list owns the groups, so emptying a slot
 * destroys its group.
 */
#include "audio/AudioSyncGroups.h"

#include <memory>
#include <vector>

#include "audio/AudioLog.h"
#include "audio/AudioSources.h"
#include "audio/AudioSwitches.h"
#include "audio/OggDecode.h"
#include "audio/OggSyncGroup.h"
#include "core/Console.h"

namespace {
namespace KW_LOCAL {

constexpr size_t kListGrowth = 8;
constexpr double kDefaultRate = 44100.0;

// Slots may be null, both after a group is destroyed and because the list grows by eight: the
// first group takes index 0 and leaves 1 to 7 empty.
std::vector<std::unique_ptr<COggThread>> g_SyncGroups;

// Where a member's stream information is needed before its thread has opened it.
void ReadInfo(AudioSound* sound) {
    // A sample rate of 0 means that the information has not been read yet.
    if (sound->sampleRate == 0) OggDecode_ReadInfo(sound);
}

}  // namespace KW_LOCAL
}  // namespace

COggThread* Audio_GetSyncGroup(int32_t group) {
    return group >= 0 && static_cast<size_t>(group) < KW_LOCAL::g_SyncGroups.size() ? KW_LOCAL::g_SyncGroups[static_cast<size_t>(group)].get()
                                                                          : nullptr;
}

// Counts empty slots too, so a caller walking the list has to expect null from Audio_GetSyncGroup.
int32_t Audio_SyncGroupListLength() { return static_cast<int32_t>(KW_LOCAL::g_SyncGroups.size()); }

int32_t Audio_CreateSyncGroup(bool loop) {
    using namespace KW_LOCAL;
    if (!Audio_IsRunning()) return -1;
    size_t index = 0;
    while (index < g_SyncGroups.size() && g_SyncGroups[index] != nullptr) ++index;
    if (index == g_SyncGroups.size()) g_SyncGroups.resize(g_SyncGroups.size() + kListGrowth);
    auto group = std::make_unique<COggThread>();
    // As many members as one stream thread has channels.
    const int32_t capacity = (Audio_SourceCount() + 3) / 4;
    // The capacity rounds up: 128 sources give 32 members, 5 give 2.
    const bool started = group->Start(static_cast<int32_t>(index), capacity, loop);
    Audio_CheckALError("Audio_CreateSyncGroup");
    // The slot is still null here, so a group that failed to start is dropped and its index stays
    // free.
    if (!started) return -1;
    g_SyncGroups[index] = std::move(group);
    return static_cast<int32_t>(index);
}

void Audio_DestroySyncGroup(int32_t group) {
    if (Audio_GetSyncGroup(group) == nullptr) return;
    // The slot is emptied, not erased, so the other groups keep their numbers.
    KW_LOCAL::g_SyncGroups[static_cast<size_t>(group)].reset();
}

int32_t Audio_AddToSyncGroup(COggThread* thread, AudioSound* sound) {
    // The path has to be known before the stream information is read from the file below.
    if (sound->streamed && sound->resolvedPath.empty()) OggDecode_ResolvePath(sound);
    // Every member is mixed at the first one's rate and channel count.
    if (AudioSound* first = thread->MemberSound(0)) {
        KW_LOCAL::ReadInfo(first);
        KW_LOCAL::ReadInfo(sound);
        // A 48000 mono sound, for example, cannot join a group whose first member is 44100 mono.
        if (sound->channels != first->channels || sound->sampleRate != first->sampleRate) {
            g_pMainConsole->Output("Error: sounds in a sync group must share their channels and sample rate\n");
            return -1;
        }
    }
    return thread->AddSound(sound);
}

void Audio_StartSyncGroup(int32_t group) {
    if (COggThread* thread = Audio_GetSyncGroup(group)) thread->StartPlaying();
}
void Audio_StopSyncGroup(int32_t group) {
    if (COggThread* thread = Audio_GetSyncGroup(group)) thread->StopPlaying();
}
void Audio_PauseSyncGroup(int32_t group) {
    if (COggThread* thread = Audio_GetSyncGroup(group)) thread->Pause();
}
void Audio_ResumeSyncGroup(int32_t group) {
    if (COggThread* thread = Audio_GetSyncGroup(group)) thread->Resume();
}

bool Audio_SyncGroupIsPlaying(int32_t group) {
    const COggThread* thread = Audio_GetSyncGroup(group);
    return thread != nullptr && thread->IsPlaying();
}

double Audio_SyncGroupGetTrackPos(int32_t group) {
    COggThread* thread = Audio_GetSyncGroup(group);
    if (thread == nullptr) return -1.0;
    double rate = KW_LOCAL::kDefaultRate;
    if (AudioSound* first = thread->MemberSound(0)) {
        KW_LOCAL::ReadInfo(first);
        rate = first->sampleRate;
    }
    // A rate still at 0 after reading would otherwise be divided by.
    if (rate <= 0.0) return -1.0;
    // With 88200 samples heard at 44100 a second, the answer is 2.0.
    return static_cast<double>(thread->HeardSamples()) / rate;
}

void Audio_UpdateSyncGroupGains() {
    for (std::unique_ptr<COggThread>& group : KW_LOCAL::g_SyncGroups)
        if (group) group->UpdateGains();
}

// Compares the record itself, because a destroyed stream can no longer be found by its id.
bool Audio_SyncGroupsUse(const AudioSound* sound) {
    for (std::unique_ptr<COggThread>& group : KW_LOCAL::g_SyncGroups)
        if (group && group->Uses(sound)) return true;
    return false;
}

void Audio_FreeSyncGroups() { KW_LOCAL::g_SyncGroups.clear(); }
