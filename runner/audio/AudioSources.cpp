#include "audio/AudioSources.h"

#include <AL/al.h>

#include <cstddef>
#include <vector>

#include "core/Console.h"

namespace {
namespace KW_LOCAL {

std::vector<ALuint> g_Sources;
int32_t g_ChannelCount = AUDIO_CHANNELS_BEFORE_START;

}  // namespace KW_LOCAL
}  // namespace

int32_t Audio_SourceCount() { return static_cast<int32_t>(KW_LOCAL::g_Sources.size()); }
int32_t Audio_ChannelCount() { return KW_LOCAL::g_ChannelCount; }

uint32_t Audio_Source(int32_t index) {
    if (index < 0 || index >= Audio_SourceCount()) return 0;
    return KW_LOCAL::g_Sources[static_cast<size_t>(index)];
}

void Audio_SetSourceGain(uint32_t source, float gain) { alSourcef(source, AL_GAIN, Audio_HeardGain(gain)); }

void AudioSources_SetChannelCount(int32_t n) { KW_LOCAL::g_ChannelCount = n; }

void AudioSources_Make(int32_t n) {
    using namespace KW_LOCAL;
    g_Sources.clear();
    g_Sources.reserve(static_cast<size_t>(n));
    alGetError();
    // One at a time: OpenAL makes all of a request or none, and a pool it cannot make whole
    // (OpenAL Soft has 256 sources) keeps the sources it could make.
    for (int32_t i = 0; i < n; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            g_pMainConsole->Output("Error creating audio sources %d\n", error);
            break;
        }
        g_Sources.push_back(source);
    }
}

void AudioSources_Delete() {
    using namespace KW_LOCAL;
    for (ALuint source : g_Sources) alSourcei(source, AL_BUFFER, 0);
    if (!g_Sources.empty()) alDeleteSources(static_cast<ALsizei>(g_Sources.size()), g_Sources.data());
    g_Sources.clear();
}
