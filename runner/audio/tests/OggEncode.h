// Ogg Vorbis files for the tests, encoded with libvorbisenc: a sine of `frequency` Hz at
// `amplitude` (half scale unless given) lasting `seconds`, every channel alike.
#pragma once
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace audio_test {

// Builds the whole file in memory by feeding the sine to the encoder in chunks and collecting
// finished pages in `out`. The vector stays empty when libvorbisenc refuses the rate and channel
// count.
inline std::vector<uint8_t> OggVorbis(double seconds, int32_t rate = 44100, int32_t channels = 1, double frequency = 441.0,
                                      double amplitude = 0.5) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.3f) != 0) return out;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    // A page only points into the stream's own memory, so its bytes are copied out before the next
    // call on the stream.
    auto append = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    // Vorbis wants these three headers first and in this order; the flush below ends their page,
    // so that audio starts on a fresh one.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page) != 0) append();
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append();
            }
        }
    };
    // Half a second at 44100 Hz is 22050 samples: 21 chunks of 1024 and a last one of 546.
    const int64_t total = static_cast<int64_t>(seconds * rate);
    for (int64_t at = 0; at < total;) {
        const int n = static_cast<int>(std::min<int64_t>(1024, total - at));
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; ++i) {
            // The phase counts from the start of the file, not of the chunk, so the wave has no
            // jump where chunks meet.
            const float v = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(at + i) / rate));
            for (int c = 0; c < channels; ++c) buffer[c][i] = v;
        }
        vorbis_analysis_wrote(&dsp, n);
        at += n;
        drain();
    }
    // Zero samples mark the end of the stream; the encoder then releases the blocks it still
    // holds, which the last drain collects.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) append();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace audio_test
