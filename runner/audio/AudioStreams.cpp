/*
 * Creating a stream only finds its file and stores a record; nothing is decoded here. Destroying
 * one stops its voices, marks the record and frees it at once if nothing uses it, or else leaves
 * it to Audio_FreeDestroyedStreams, which repeats the same test later.
 */
#include "audio/AudioStreams.h"

#include <memory>

#include "audio/AudioSyncGroups.h"
#include "audio/AudioVoice.h"
#include "core/Console.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// A voice or a sync-group member still decodes the stream.
bool InUse(AudioSoundId id, const AudioSound* stream) {
    for (int32_t v = 0; v < Audio_VoiceCount(); ++v) {
        const AudioVoice* voice = Audio_Voice(v);
        // The id alone is not enough, since an ended voice may still carry it.
        if (voice->active && voice->soundId == id) return true;
    }
    return Audio_SyncGroupsUse(stream);
}

}  // namespace KW_LOCAL
}  // namespace

int32_t Audio_CreateStream(const char* name) {
    char path[4096];
    // The save area is asked first, so a saved file hides a bundled one of the same name.
    if (name != nullptr && LoadSave_SaveFileExists(name)) {
        LoadSave_SavePath(path, sizeof path, name);
    } else if (name != nullptr && LoadSave_BundleFileExists(name)) {
        LoadSave_BundlePath(path, sizeof path, name);
    } else {
        g_pMainConsole->Output("audio_create_stream : could not file file '%s'\n", name != nullptr ? name : "");
        return -1;
    }
    auto stream = std::make_unique<AudioSound>();
    stream->alBuffer = 0;
    stream->streamed = true;
    stream->compressed = true;
    stream->fileName = path;
    stream->resolvedPath = path;
    return Audio_AddRunTimeSound(Audio_Streams(), AUDIO_STREAM_BASE, std::move(stream), "stream");
}

int32_t Audio_DestroyStream(AudioSoundId id) {
    if (id < AUDIO_STREAM_BASE || id >= AUDIO_PLAY_HANDLE_BASE) {
        g_pMainConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    AudioSound* stream = Audio_GetSound(id);
    if (stream == nullptr) return -1;
    for (int32_t v = 0; v < Audio_VoiceCount(); ++v) {
        AudioVoice* voice = Audio_Voice(v);
        if (voice->soundId == id) AudioVoice_Stop(voice, true);
    }
    // A stream thread may still read the record until its channel has taken the stop.
    stream->destroyed = true;
    // Until it is freed, the marked record keeps its slot filled, so no new stream can take the id
    // while a voice still refers to it.
    if (!KW_LOCAL::InUse(id, stream)) Audio_Streams().Set(id - AUDIO_STREAM_BASE, nullptr);
    return 1;
}

void Audio_FreeDestroyedStreams() {
    AudioSoundTable& table = Audio_Streams();
    for (int32_t i = 0; i < table.Count(); ++i) {
        const AudioSound* stream = table.Get(i);
        // Emptying a slot does not move the others, so the loop can go on and other streams keep
        // their ids.
        if (stream != nullptr && stream->destroyed && !KW_LOCAL::InUse(AUDIO_STREAM_BASE + i, stream)) table.Set(i, nullptr);
    }
}
