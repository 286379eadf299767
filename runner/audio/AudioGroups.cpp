/*
 * Keeps the table of audio groups and moves each group with its own file through unloaded,
 * loading, loaded and unloading. A load reads and binds the file on the calling thread, then a
 * loader thread prepares the sounds while progress and log lines pass back under the group's lock.
 * The frame step completes loads and unloads, so state changes stay off the loader thread. The
 * chunk must be read and the sounds distributed before a group can load, because a group with no
 * listed sounds is refused.
 */
#include "audio/AudioGroups.h"

#include <AL/al.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/AudioLog.h"
#include "audio/AudioSound.h"
#include "audio/AudioSwitches.h"
#include "audio/AudioSyncGroups.h"
#include "audio/AudioVoice.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/Thread.h"
#include "game/DataFile.h"
#include "game/DataFileView.h"
#include "net/AsyncRequest.h"
#include "storage/DSFunctions.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kAsyncAudioGroupLoad = 72;
// The file's header: container tag and length, chunk tag and length, the entry count.
constexpr int32_t kGroupFileHeader = 20;
// Two tags and two lengths of 4 bytes each come first, so the chunk's body starts at 16; the
// 4-byte entry count there brings the smallest header to 20.
constexpr uint32_t kChunkBody = 16;

// Indexed by AudioGroupState, so the order must match the enum and a new state needs a name here.
const char* const kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

// One group's record. It is held by pointer because the mutex cannot be moved and the loader
// thread keeps the record's address while the table grows.
struct AudioGroup {
    int32_t state = kAudioGroupUnloaded;
    int32_t index = 0;
    // Set by AudioGroups_Distribute and read by the loader without the lock, so it must not change
    // during a load.
    int32_t soundCount = 0;
    int32_t prepared = 0;   // the loader's, read by the main thread after it ended
    int32_t progress = 0;   // under the lock
    uint8_t* fileData = nullptr;  // memory-manager block while loaded
    std::string name;
    // Made at the group's first load and reused for later ones; null until then.
    std::unique_ptr<CThread> loader;
    std::mutex lock;
    std::string log;  // the loader's lines, under the lock
    std::vector<AudioSound*> sounds;

    void SetState(int32_t next) {
        if (next == state) return;
        state = next;
        g_pMainConsole->Output("Audio group %d -> %s\n", index, kStateNames[next]);
    }
    // The sounds are unbound before the block goes, as their wave data lies in it. Group 0 has no
    // block of its own, so for it only the unbinding happens.
    void FreeFile() {
        Audio_UnbindWaves(index);
        if (fileData != nullptr) MEM_FREE(fileData);
        fileData = nullptr;
    }
    // Swaps the text out under the lock and prints after releasing it, so the loader never waits
    // for the console.
    void FlushLog() {
        std::string text;
        {
            std::lock_guard<std::mutex> guard(lock);
            text.swap(log);
        }
        if (!text.empty()) g_pMainConsole->Output("%s", text.c_str());
    }
};

std::vector<std::unique_ptr<AudioGroup>> g_Groups;

AudioGroup* Group(int32_t index) {
    return index >= 0 && index < AudioGroup_Count() ? g_Groups[static_cast<size_t>(index)].get() : nullptr;
}

// Prepares the group's assets in table order, counting them.
void PrepareGroup(AudioGroup* group) {
    // Only this loop writes progress during a load; with 3 sounds it reads 33, 66 and 100. The
    // lock is taken after AudioSound_Prepare, because log lines captured during the preparation
    // use the same non-recursive mutex.
    for (int32_t i = 0; i < Audio_Assets().Count(); ++i) {
        AudioSound* sound = Audio_Assets().Get(i);
        if (sound == nullptr || sound->group != group->index) continue;
        AudioSound_Prepare(sound, group->index);
        ++group->prepared;
        std::lock_guard<std::mutex> guard(group->lock);
        group->progress = group->soundCount > 0 ? group->prepared * 100 / group->soundCount : 100;
    }
}

// Thread entry. The capture lives for the whole preparation and collects its log lines in the
// group, where FlushLog prints them later from the main thread.
int32_t LoaderThread(CThread* thread) {
    auto* group = static_cast<AudioGroup*>(thread->UserData());
    AudioLogCapture capture(&group->log, &group->lock);
    PrepareGroup(group);
    return 0;
}

// Needs an idle group: OpenAL refuses to delete a buffer still attached to a source. The handles
// go back to -1 so that no sound keeps a deleted buffer's number.
void FinishUnload(AudioGroup* group) {
    for (AudioSound* sound : group->sounds) {
        if (sound->alBuffer > 0) {
            const ALuint buffer = static_cast<ALuint>(sound->alBuffer);
            alDeleteBuffers(1, &buffer);
        }
        sound->alBuffer = -1;
    }
    group->FreeFile();
    group->SetState(kAudioGroupUnloaded);
}

void QueueLoadedEvent(int32_t index) {
    const int32_t map = DSMap_Create();
    DSMap_AddString(map, "type", "audiogroup_load");
    DSMap_AddInt(map, "group_id", index);
    AsyncEvent_Queue(map, kAsyncAudioGroupLoad);
}

}  // namespace KW_LOCAL
}  // namespace

bool AudioGroup_Load(const DataFileView& view, const DataChunk& chunk) {
    g_pMainConsole->Output("AudioGroup_Load()\n");
    // Joins any running loaders and drops the old table before new groups take its indices.
    AudioGroups_Free();
    uint32_t count;
    if (!ChunkListCount(view, chunk, &count))
        return DataFile_Fail("the AGRP chunk's list of %u groups runs past its chunk", count);
    for (uint32_t i = 0; i < count; ++i) {
        // Entry i follows the 4-byte count, so entry 2 lies 12 bytes into the chunk; the 64-bit
        // product cannot wrap for a large i.
        const uint32_t offset = view.U32(chunk.offset + 4 + 4 * static_cast<uint64_t>(i));
        uint32_t nameReference = 0;
        const char* name = nullptr;
        // A zero offset or zero name reference is accepted and gives a group with an empty name,
        // which keeps the later groups' indices in step with the file.
        if (offset != 0 && (!view.ReadU32(offset, &nameReference) ||
                            (nameReference != 0 && (name = view.Text(nameReference)) == nullptr)))
            return DataFile_Fail("the AGRP chunk's group %u lies outside the file", i);
        auto group = std::make_unique<KW_LOCAL::AudioGroup>();
        group->index = static_cast<int32_t>(i);
        group->name = name != nullptr ? name : "";
        KW_LOCAL::g_Groups.push_back(std::move(group));
    }
    return true;
}

// Lists and counts are cleared first, so a second call does not count sounds twice. The lists hold
// plain pointers owned by the asset table, and a sound whose group index is out of range lands in
// none.
void AudioGroups_Distribute() {
    using namespace KW_LOCAL;
    for (std::unique_ptr<AudioGroup>& group : g_Groups) {
        group->sounds.clear();
        group->soundCount = 0;
    }
    if (g_Groups.empty()) return;
    for (int32_t i = 0; i < Audio_Assets().Count(); ++i) {
        AudioSound* sound = Audio_Assets().Get(i);
        if (sound == nullptr) continue;
        if (AudioGroup* group = Group(sound->group)) {
            group->sounds.push_back(sound);
            ++group->soundCount;
        }
    }
}

int32_t AudioGroup_Count() { return static_cast<int32_t>(KW_LOCAL::g_Groups.size()); }

bool Audio_WAVs(const DataFileView& view, const DataChunk& chunk, int32_t group) {
    g_pMainConsole->Output("Audio_WAVs()\n");
    std::string damage;
    if (!Audio_BindWaves(view, chunk, group, AudioGroup_Count() > 0, &damage))
        return DataFile_Fail("%s", damage.c_str());
    return true;
}

void Audio_PrepareSounds() {
    if (Audio_IsOff() || !Audio_IsNewAudio()) return;
    AudioGroups_Distribute();
    const bool grouped = AudioGroup_Count() > 0;
    for (int32_t i = 0; i < Audio_Assets().Count(); ++i) {
        AudioSound* sound = Audio_Assets().Get(i);
        if (sound == nullptr) continue;
        // Without a group table every sound is in group 0, also a streamed one, which has no
        // sound data in the file (its group word would otherwise name a group that never loads).
        if (!grouped) sound->group = 0;
        AudioSound_Prepare(sound, 0);
    }
}

bool AudioGroup_LoadFile(int32_t index) {
    using namespace KW_LOCAL;
    AudioGroup* group = index > 0 ? Group(index) : nullptr;
    if (group == nullptr || group->soundCount == 0 || group->state != kAudioGroupUnloaded) return false;
    char name[64];
    std::snprintf(name, sizeof name, "audiogroup%d.dat", index);
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadBundleFile(name, &size);
    if (bytes == nullptr) {
        g_pMainConsole->Output("Failed to load %s\n", name);
        return false;
    }
    const DataFileView view{bytes, static_cast<uint64_t>(size)};
    // The chunk length sits at byte 12 and is read only when the whole header is there; a shorter
    // file gets length 0.
    const DataChunk chunk{kChunkBody, size >= kGroupFileHeader ? view.U32(12) : 0};
    std::string damage;
    // The size test must come first, since the tag comparison reads bytes 8 to 11. Binding comes
    // last because it touches the assets, and only a file that passed the other tests may do that.
    if (size < kGroupFileHeader || std::memcmp(bytes + 8, "AUDO", 4) != 0 || chunk.length == 0 ||
        !view.Has(chunk.offset, chunk.length) || !Audio_BindWaves(view, chunk, index, true, &damage)) {
        g_pMainConsole->Output("Format error loading %s\n", name);
        MEM_FREE(bytes);
        return false;
    }
    group->fileData = bytes;
    group->SetState(kAudioGroupLoading);
    // Reset before the thread starts, as the loader writes both from then on.
    group->prepared = 0;
    group->progress = 0;
    if (!group->loader) group->loader = std::make_unique<CThread>();
    group->loader->Join();
    if (!group->loader->Start(LoaderThread, group)) {
        // No thread to be had: the sounds are prepared here, and the load ends next frame.
        PrepareGroup(group);
    }
    return true;
}

// Only a loaded group qualifies, so data is never taken from under a running loader. The group
// stays unloading until AudioGroups_Update finds it idle.
bool AudioGroup_Unload(int32_t index) {
    KW_LOCAL::AudioGroup* group = index > 0 ? KW_LOCAL::Group(index) : nullptr;
    if (group == nullptr || group->state != kAudioGroupLoaded) return false;
    group->SetState(kAudioGroupUnloading);
    AudioGroup_StopAll(index);
    return true;
}

bool AudioGroup_IsLoaded(int32_t index) {
    if (index == 0) return true;
    const KW_LOCAL::AudioGroup* group = KW_LOCAL::Group(index);
    return group != nullptr && group->state == kAudioGroupLoaded;
}

int32_t AudioGroup_State(int32_t index) {
    const KW_LOCAL::AudioGroup* group = KW_LOCAL::Group(index);
    return group != nullptr ? group->state : kAudioGroupUnloaded;
}

int32_t AudioGroup_GetProgress(int32_t index) {
    if (index == 0) return 100;
    KW_LOCAL::AudioGroup* group = KW_LOCAL::Group(index);
    if (group == nullptr) return 0;
    if (group->state == kAudioGroupLoaded) return 100;
    if (group->state != kAudioGroupLoading || !group->loader) return 0;
    std::lock_guard<std::mutex> guard(group->lock);
    return group->progress;
}

// The pointer leads into the group's own string and ends with the group in AudioGroups_Free.
const char* AudioGroup_GetName(int32_t index) {
    const KW_LOCAL::AudioGroup* group = KW_LOCAL::Group(index);
    return group != nullptr ? group->name.c_str() : "<undefined>";
}

// Sets the gain on the sounds, not on voices, going by the asset table; it therefore also works
// for group 0 when there is no group table.
void AudioGroup_SetGain(int32_t index, float gain, int32_t milliseconds) {
    for (int32_t i = 0; i < Audio_Assets().Count(); ++i) {
        const AudioSound* sound = Audio_Assets().Get(i);
        if (sound != nullptr && sound->group == index) Audio_SetGain(i, gain, milliseconds);
    }
}

namespace {
namespace KW_LOCAL {

bool PlaysGroup(const AudioVoice* voice, int32_t index) {
    if (!voice->active) return false;
    const AudioSound* sound = Audio_GetSound(voice->soundId);
    return sound != nullptr && sound->group == index;
}

}  // namespace KW_LOCAL
}  // namespace

void AudioGroup_StopAll(int32_t index) {
    for (int32_t v = 0; v < Audio_VoiceCount(); ++v) {
        AudioVoice* voice = Audio_Voice(v);
        // A silent stop can leave the voice active for a while, which is why an unload waits for
        // AudioGroup_IsIdle.
        if (KW_LOCAL::PlaysGroup(voice, index)) AudioVoice_Stop(voice, false);
    }
}

bool AudioGroup_IsIdle(int32_t index) {
    using namespace KW_LOCAL;
    for (int32_t v = 0; v < Audio_VoiceCount(); ++v)
        if (PlaysGroup(Audio_Voice(v), index)) return false;
    // Sync-group members decode their sounds' data too.
    const AudioGroup* group = Group(index);
    if (group != nullptr)
        for (const AudioSound* sound : group->sounds)
            if (Audio_SyncGroupsUse(sound)) return false;
    return true;
}

void AudioGroups_Update() {
    using namespace KW_LOCAL;
    // Starts at 1 because group 0 is never loaded or unloaded on its own.
    for (size_t g = 1; g < g_Groups.size(); ++g) {
        AudioGroup* group = g_Groups[g].get();
        if (group->state == kAudioGroupUnloading) {
            if (AudioGroup_IsIdle(group->index)) FinishUnload(group);
        } else if (group->state == kAudioGroupLoading && group->loader && !group->loader->IsRunning()) {
            // Joined first so that the log is complete, and marked loaded before the event is
            // queued so that its handler already finds the group loaded. A load prepared without a
            // thread ends here too.
            group->loader->Join();
            group->FlushLog();
            group->SetState(kAudioGroupLoaded);
            QueueLoadedEvent(group->index);
        }
    }
}

void AudioGroups_Free() {
    using namespace KW_LOCAL;
    for (std::unique_ptr<AudioGroup>& group : g_Groups) {
        if (group->loader) group->loader->Join();
        group->FlushLog();
        group->FreeFile();
    }
    g_Groups.clear();
}
