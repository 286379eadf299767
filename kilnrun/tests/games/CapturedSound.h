// What a game's sound sounds like: the runner's mixed output, captured sample by sample by
// OpenAL Soft's wave-file writer (one mono channel of 16-bit samples at 44100 Hz, without
// dithering or limiting, so that what the sources were handed arrives unchanged), the sounds the
// games play, and the measures the tests take of a capture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace games {

constexpr int32_t kCaptureRate = 44100;

// The OpenAL Soft configuration that writes the mix into the WAV file `capture`, and the
// environment that makes a run use it (its file `config`).
std::string CaptureConfig(const std::string& capture);
std::vector<std::string> CaptureEnvironment(const std::string& config);

// The samples of a WAV file of 16-bit or 32-bit float samples, from -1 to 1, the channels of a
// frame averaged; `rate` its sample rate. Empty when it cannot be read.
std::vector<double> ReadCapture(const std::string& path, int32_t* rate = nullptr);

// A 16-bit PCM WAV image of the samples, in one channel at `rate`.
std::vector<uint8_t> WavImage(const std::vector<int16_t>& samples, int32_t rate);
// A 16-bit PCM WAV image of a square wave of `amplitude` (0 to 1) and a period of 100 samples
// (441 Hz at 44100 Hz), lasting `seconds`, in one channel.
std::vector<uint8_t> SquareWav(double seconds, double amplitude);

// An Ogg Vorbis image of a sine of 441 Hz at `amplitude`, lasting `seconds`, every channel alike.
std::vector<uint8_t> SineOgg(double seconds, int32_t channels, double amplitude);
// The image decoded with libvorbisfile, from -1 to 1, the channels of a frame averaged.
std::vector<double> DecodeOgg(const std::vector<uint8_t>& image);

// The first sample at or after `from` whose size is above `level`; npos when none is.
size_t FirstAbove(const std::vector<double>& samples, double level, size_t from = 0);
// The largest size of the samples [from, to) (to clipped to the end); 0 when there are none.
double Loudest(const std::vector<double>& samples, size_t from, size_t to);

// Where the model (a list of samples) lines up best with the capture, searched from `around`
// - `reach` to `around` + `reach` by the squared difference over the model's first `span` samples.
size_t BestAlignment(const std::vector<double>& capture, const std::vector<double>& model, size_t around,
                     size_t reach, size_t span);

}  // namespace games
