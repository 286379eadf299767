// MP3 files for the tests, encoded with libmp3lame: a sine of 441 Hz at half scale lasting
// `seconds`, mono at `rate`, with the encoder's info frame at the front so that a decoder
// gives back exactly the samples encoded.
#pragma once
#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace mp3_test {

inline std::vector<uint8_t> Mp3Sine(double seconds, int32_t rate = 44100) {
    std::vector<uint8_t> out;
    lame_global_flags* lame = lame_init();
    if (lame == nullptr) return out;
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_brate(lame, 64);
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return out;
    }
    const size_t total = static_cast<size_t>(seconds * rate);
    std::vector<short> samples(total);
    for (size_t i = 0; i < total; ++i)
        samples[i] = static_cast<short>(16384.0 * std::sin(2.0 * M_PI * 441.0 * static_cast<double>(i) / rate));
    std::vector<unsigned char> chunk(total + total / 4 + 7200 + 16384);
    int n = lame_encode_buffer(lame, samples.data(), samples.data(), static_cast<int>(total), chunk.data(),
                               static_cast<int>(chunk.size()));
    if (n > 0) out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    n = lame_encode_flush(lame, chunk.data(), static_cast<int>(chunk.size()));
    if (n > 0) out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    // The first frame was a placeholder for the info frame, which is known only now.
    const size_t tag = lame_get_lametag_frame(lame, chunk.data(), chunk.size());
    if (tag > 0 && tag <= out.size()) std::copy(chunk.begin(), chunk.begin() + static_cast<long>(tag), out.begin());
    lame_close(lame);
    return out;
}

inline bool WriteMp3(const std::string& path, double seconds, int32_t rate = 44100) {
    const std::vector<uint8_t> bytes = Mp3Sine(seconds, rate);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && file.good();
}

}  // namespace mp3_test
