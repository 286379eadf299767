/*
 * Sets up a run whose mix OpenAL Soft writes to a WAV file, makes the sounds to play, and measures
 * what was captured. The text from CaptureConfig has to be saved to a file first, since
 * CaptureEnvironment takes that file's path; ReadCapture parses the WAV once the run has ended.
 * ReadCapture and DecodeOgg both average channels and divide 16-bit values by 32768, so a capture
 * and a decoded model can be subtracted sample by sample. FirstAbove gives a rough onset, which
 * BestAlignment then refines.
 */
#include "kilnrun/tests/games/CapturedSound.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "OggEncode.h"

namespace games {

namespace {
namespace KW_LOCAL {

// The cast keeps bytes from 0x80 up from being sign-extended, which would fill the upper bits of
// the ORs below. Nothing here checks bounds; callers do.
uint32_t Byte(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }
uint32_t U16(const std::string& bytes, size_t at) { return Byte(bytes, at) | Byte(bytes, at + 1) << 8; }
// Low byte first, as RIFF stores numbers: 44 AC 00 00 (hex) reads as 0xAC44, 44100.
uint32_t U32(const std::string& bytes, size_t at) { return U16(bytes, at) | U16(bytes, at + 2) << 16; }

// The Ogg image being decoded and the place read up to.
struct OggReader {
    // Not owned; the image must outlive the decoding.
    const std::vector<uint8_t>* image;
    size_t at = 0;
};

// Follows fread's contract for vorbisfile: it returns whole items read, and 0 at the end of the
// image means end of file. `at` never passes the image's size, so the subtraction cannot wrap.
size_t ReadOgg(void* into, size_t size, size_t count, void* source) {
    auto* reader = static_cast<OggReader*>(source);
    const size_t n = std::min(size * count, reader->image->size() - reader->at);
    std::memcpy(into, reader->image->data() + reader->at, n);
    reader->at += n;
    return size > 0 ? n / size : 0;
}

}  // namespace KW_LOCAL
}  // namespace

std::string CaptureConfig(const std::string& capture) {
    return "[general]\n"
           "channels = mono\n"
           "sample-type = int16\n"
           "frequency = " + std::to_string(kCaptureRate) + "\n"
           // A source started, stopped or changed is heard within 256 samples (5.8 ms).
           "period_size = 256\n"
           "dither = false\n"
           "output-limiter = false\n"
           "[wave]\n"
           "file = " + capture + "\n";
}

// Naming wave as the sole driver keeps OpenAL Soft from opening a real sound device.
std::vector<std::string> CaptureEnvironment(const std::string& config) {
    return {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + config};
}

// Walks the RIFF chunks up to the first "data". The "fmt " chunk must come before it: without one
// the frame size stays 0, no sample is read and `rate` is left untouched.
std::vector<double> ReadCapture(const std::string& path, int32_t* rate) {
    using namespace KW_LOCAL;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> samples;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return samples;
    uint32_t format = 0, bits = 0, channels = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t body = at + 8;
        size_t size = U32(bytes, at + 4);
        if (id == "fmt " && body + 16 <= bytes.size()) {
            format = U16(bytes, body);
            channels = U16(bytes, body + 2);
            if (rate != nullptr) *rate = static_cast<int32_t>(U32(bytes, body + 4));
            bits = U16(bytes, body + 14);
            if (format == 0xFFFE && body + 26 <= bytes.size()) format = U16(bytes, body + 24);  // the sub-format
        } else if (id == "data") {
            // A writer that did not close its file has not filled in the data's size.
            if (size == 0 || size == 0xFFFFFFFF || body + size > bytes.size()) size = bytes.size() - body;
            // A frame of 0 bytes would never advance `p`, hence the guard in the loop; an
            // incomplete last frame is dropped.
            const size_t step = bits / 8, frame = step * channels;
            for (size_t p = body; frame > 0 && p + frame <= body + size; p += frame) {
                double sum = 0;
                for (size_t c = 0; c < channels; ++c) {
                    const size_t q = p + c * step;
                    if (format == 1 && bits == 16) sum += static_cast<int16_t>(U16(bytes, q)) / 32768.0;
                    if (format == 3 && bits == 32) {
                        const uint32_t word = U32(bytes, q);
                        float f;
                        // Copies the bit pattern; a cast would convert the integer's value
                        // instead.
                        std::memcpy(&f, &word, 4);
                        sum += f;
                    }
                }
                samples.push_back(sum / channels);
            }
            break;
        }
        // Chunks are padded to an even length that their size leaves out: a body at 20 of size 5
        // puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    return samples;
}

std::vector<uint8_t> WavImage(const std::vector<int16_t>& samples, int32_t rate) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    // 36 is what follows the RIFF size field besides the samples: 4 bytes of "WAVE", 24 of the
    // format chunk, 8 of the data header. One second at 44100 Hz has 88200 data bytes and a RIFF
    // size of 88236.
    tag("RIFF"), u32(36 + dataBytes), tag("WAVE"), tag("fmt "), u32(16), u16(1), u16(1), u32(static_cast<uint32_t>(rate)),
        u32(static_cast<uint32_t>(rate) * 2), u16(2), u16(16), tag("data"), u32(dataBytes);
    for (int16_t sample : samples) u16(static_cast<uint16_t>(sample));
    return out;
}

std::vector<uint8_t> SquareWav(double seconds, double amplitude) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * kCaptureRate));
    // `amplitude` must not exceed 1, or the level leaves the 16-bit range. 0.5 becomes 16384,
    // which ReadCapture turns back into exactly 0.5.
    const auto level = static_cast<int16_t>(std::lround(amplitude * 32767));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = i % 100 < 50 ? level : static_cast<int16_t>(-level);
    return WavImage(samples, kCaptureRate);
}

std::vector<uint8_t> SineOgg(double seconds, int32_t channels, double amplitude) {
    return audio_test::OggVorbis(seconds, kCaptureRate, channels, 441.0, amplitude);
}

std::vector<double> DecodeOgg(const std::vector<uint8_t>& image) {
    KW_LOCAL::OggReader reader{&image};
    OggVorbis_File file;
    // With no seek, close or tell function, vorbisfile treats the image as a stream and reads it
    // once from front to back.
    const ov_callbacks callbacks = {KW_LOCAL::ReadOgg, nullptr, nullptr, nullptr};
    std::vector<double> samples;
    // A failed open leaves nothing for ov_clear to release.
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return samples;
    const int channels = ov_info(&file, -1)->channels;
    char chunk[4096];
    std::vector<int16_t> decoded;
    int bitstream = 0;
    // Asks for little-endian, 2-byte, signed samples, copied below as the host's int16_t. ov_read
    // returns bytes, 0 at the end and a negative number on an error; either ends the loop, keeping
    // what was decoded so far.
    for (long n; (n = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &bitstream)) > 0;) {
        const size_t count = static_cast<size_t>(n) / 2;
        decoded.resize(decoded.size() + count);
        std::memcpy(decoded.data() + decoded.size() - count, chunk, count * 2);
    }
    ov_clear(&file);
    // Samples are interleaved: a stereo frame of 16384 and 0 gives (0.5 + 0) / 2 = 0.25.
    for (size_t i = 0; i + channels <= decoded.size(); i += channels) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) sum += decoded[i + c] / 32768.0;
        samples.push_back(sum / channels);
    }
    return samples;
}

// The comparison is strict, and a `from` past the end gives npos, so check the result before using
// it as an index.
size_t FirstAbove(const std::vector<double>& samples, double level, size_t from) {
    for (size_t i = from; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > level) return i;
    return std::string::npos;
}

double Loudest(const std::vector<double>& samples, size_t from, size_t to) {
    double loudest = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) loudest = std::max(loudest, std::fabs(samples[i]));
    return loudest;
}

// Tries every offset in the range, cut off at 0: `around` 40 with `reach` 64 searches 0 to 104.
// Errors are sums, not means, so they compare fairly only while the capture holds `span` samples
// after each offset.
size_t BestAlignment(const std::vector<double>& capture, const std::vector<double>& model, size_t around,
                     size_t reach, size_t span) {
    size_t best = around;
    double bestError = std::numeric_limits<double>::infinity();
    for (size_t at = around > reach ? around - reach : 0; at <= around + reach; ++at) {
        double error = 0;
        for (size_t i = 0; i < std::min(span, model.size()) && at + i < capture.size(); ++i)
            error += (capture[at + i] - model[i]) * (capture[at + i] - model[i]);
        // Strictly less, so the earliest of equally good offsets wins.
        if (error < bestError) bestError = error, best = at;
    }
    return best;
}

}  // namespace games
