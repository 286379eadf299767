/*
 * Reads Ogg sounds in one go, either for their stream details or for all their samples. Both paths
 * open a temporary decoder through the helpers shared with the stream channels, which admit only
 * mono and stereo, and clear it before returning. Results go into the sound's fields or a new
 * OpenAL buffer, which the caller then owns.
 */
#include "audio/OggDecode.h"

#include <AL/al.h>

#include <algorithm>
#include <memory>
#include <new>

#include "audio/AudioLog.h"
#include "audio/AudioSound.h"
#include "audio/OggChannel.h"
#include "core/Console.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// The largest decoded sound: OpenAL takes the size as a signed 32-bit count.
constexpr int64_t kMaxDecodedBytes = int64_t{1} << 31;

}  // namespace KW_LOCAL
}  // namespace

void OggDecode_ResolvePath(AudioSound* sound) {
    // When the file is missing the path stays as it was, so callers test it for being empty.
    if (sound->fileName.empty() || !LoadSave_BundleFileExists(sound->fileName.c_str())) return;
    char path[4096];
    LoadSave_BundlePath(path, sizeof path, sound->fileName.c_str());
    sound->resolvedPath = path;
}

void OggDecode_ReadInfo(AudioSound* sound) {
    OggVorbis_File file{};
    // The decoder reads through a pointer to this, so it must live until ov_clear.
    OggMemorySource memory;
    if (sound->streamed) {
        if (sound->resolvedPath.empty()) OggDecode_ResolvePath(sound);
        if (sound->resolvedPath.empty()) {
            g_pMainConsole->Output("can't find file for %s at %s\n", sound->fileName.c_str(), sound->resolvedPath.c_str());
            return;
        }
        if (OggFile_Open(&file, sound->resolvedPath.c_str()) != 0) return;
    } else if (OggMemory_Open(&file, &memory, sound) != 0) {
        return;
    }
    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    sound->sampleRate = static_cast<int32_t>(info->rate);
    sound->channels = info->channels;
    // OV_EINVAL means the total is unknown, as for an unseekable stream; otherwise 441000 samples
    // at 44100 Hz give a length of 10 seconds.
    sound->totalSamples = total == OV_EINVAL ? 0 : total;
    sound->length = total == OV_EINVAL ? 0.0f : static_cast<float>(static_cast<double>(total) / static_cast<double>(info->rate));
    ov_clear(&file);
}

uint32_t DecompressOgg(AudioSound* sound) {
    if (sound->compressedData == nullptr || sound->compressedSize <= 0) return 0;
    Audio_Log("Decoding ogg %s ...\n", sound->fileName.c_str());
    OggVorbis_File file{};
    OggMemorySource memory;
    const int opened = OggMemory_Open(&file, &memory, sound);
    if (opened != 0) {
        Audio_Log("Error %d opening ogg stream for %s\n", opened, sound->fileName.c_str());
        return 0;
    }
    const vorbis_info* info = ov_info(&file, -1);
    // One 16-bit sample per channel, so 2 bytes for mono and 4 for stereo.
    const int32_t frameBytes = info->channels == 1 ? 2 : 4;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    // Worked out in 64 bits: 441000 stereo samples make 1764000 bytes.
    const int64_t expected = total < 0 ? -1 : static_cast<int64_t>(total) * frameBytes;
    if (expected < 0 || expected >= KW_LOCAL::kMaxDecodedBytes) {
        Audio_Log("ERROR: failed to allocate buffer of %lld bytes for sound %s\n",
                               static_cast<long long>(expected), sound->fileName.c_str());
        ov_clear(&file);
        return 0;
    }
    // The extra byte keeps the size above zero for an empty stream, and nothrow makes failure a
    // null pointer.
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[static_cast<size_t>(expected) + 1]);
    if (bytes == nullptr) {
        Audio_Log("ERROR: failed to allocate buffer of %d bytes for sound %s\n", static_cast<int>(expected),
                               sound->fileName.c_str());
        ov_clear(&file);
        return 0;
    }
    int64_t read = 0;
    while (read < expected) {
        int bitstream = 0;
        // ov_read may return far less than asked, hence the loop; the cap is 1 MiB a call.
        const int ask = static_cast<int>(std::min<int64_t>(expected - read, 1 << 20));
        const long n = ov_read(&file, bytes.get() + read, ask, 0, 2, 1, &bitstream);
        if (n < 0) {
            Audio_Log("ov_read error: %d\n", static_cast<int>(n));
            break;
        }
        if (n == 0) break;
        read += n;
    }
    if (read != expected)
        Audio_Log("Ogg unexpected decompressed size: %d (expected: %d)\n", static_cast<int>(read),
                               static_cast<int>(expected));
    // Only whole frames go to OpenAL: 10 stereo bytes would become 8.
    read -= read % frameBytes;
    ALuint buffer = 0;
    // Clears any older error, so the check below reports only these calls.
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, frameBytes == 2 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, bytes.get(), static_cast<ALsizei>(read),
                 static_cast<ALsizei>(info->rate));
    Audio_CheckALError("DecompressOgg: alBufferData");
    // Comes after the last use of info, which belongs to the decoder.
    ov_clear(&file);
    return buffer;
}
