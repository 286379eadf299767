// JPEG decoding over libjpeg, from a block in memory. Errors raised inside the library come
// back to the decoder, which answers null; the process goes on.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>

#include "core/MemoryManager.h"
#include "sprites/Bitmap.h"
#include "sprites/ImageDecode.h"

namespace {
namespace KW_LOCAL {

struct JPEG_ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    void (*defaultEmit)(j_common_ptr, int);
    // Set when the pixel data ran out before the image did.
    bool incomplete;
};

// Warnings are shown as the library shows them; running out of pixel data marks the image
// incomplete.
void JPEG_EmitMessage(j_common_ptr cinfo, int level) {
    auto* errors = reinterpret_cast<JPEG_ErrorManager*>(cinfo->err);
    if (level < 0 && cinfo->err->msg_code == JWRN_HIT_MARKER) errors->incomplete = true;
    errors->defaultEmit(cinfo, level);
}

// Writes the library's message (to standard error, as the library does) and returns to the
// decoder instead of ending the process.
void JPEG_ErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    auto* errors = reinterpret_cast<JPEG_ErrorManager*>(cinfo->err);
    longjmp(errors->jump, 1);
}

void JPEG_InitSource(j_decompress_ptr) {}
void JPEG_TermSource(j_decompress_ptr) {}

// The whole block is in the buffer from the start. Asked for more, the source ends the data
// with an end-of-image marker; the library then reports missing pixel data as a warning,
// which fails the decode, while a file that only lacks its end marker still decodes.
boolean JPEG_FillInputBuffer(j_decompress_ptr cinfo) {
    static const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
    cinfo->src->next_input_byte = endOfImage;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

// Skips within the block; a skip past its end ends the data.
void JPEG_SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    if (static_cast<unsigned long>(count) > src->bytes_in_buffer) {
        src->next_input_byte += src->bytes_in_buffer;
        src->bytes_in_buffer = 0;
        return;
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

// A sequential Huffman-coded image spends at least one bit on every block of every component
// (in practice two: the DC difference and the end of the block). Progressive and arithmetic-coded
// images can code runs of blocks in a few bits, so only the declared size limit holds there.
bool DataCanHoldImage(const jpeg_decompress_struct& cinfo, size_t length) {
    if (cinfo.progressive_mode || cinfo.arith_code) return true;
    int64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
        blocks += int64_t{cinfo.comp_info[i].width_in_blocks} * cinfo.comp_info[i].height_in_blocks;
    return blocks / 8 <= static_cast<int64_t>(length);
}

struct JPEG_DecodeState {
    jpeg_decompress_struct cinfo;
    JPEG_ErrorManager errors;
    jpeg_source_mgr source;
    uint8_t* pixels = nullptr;
    int32_t width = -1;
    int32_t height = -1;
    bool created = false;
};

// Decodes into s.pixels; false on any failure. Errors from the library land at the setjmp.
bool ReadJPEG(JPEG_DecodeState& s, const uint8_t* data, size_t length) {
    s.cinfo.err = jpeg_std_error(&s.errors.pub);
    s.errors.pub.error_exit = JPEG_ErrorExit;
    s.errors.defaultEmit = s.errors.pub.emit_message;
    s.errors.pub.emit_message = JPEG_EmitMessage;
    s.errors.incomplete = false;
    if (setjmp(s.errors.jump)) {
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    s.created = true;

    s.source.next_input_byte = data;
    s.source.bytes_in_buffer = length;
    s.source.init_source = JPEG_InitSource;
    s.source.fill_input_buffer = JPEG_FillInputBuffer;
    s.source.skip_input_data = JPEG_SkipInputData;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = JPEG_TermSource;
    s.cinfo.src = &s.source;

    // Streams of tables alone are passed over until an image's header arrives.
    constexpr int MAX_TABLE_STREAMS = 1000;
    int header = JPEG_HEADER_TABLES_ONLY;
    for (int i = 0; i < MAX_TABLE_STREAMS && header == JPEG_HEADER_TABLES_ONLY; ++i)
        header = jpeg_read_header(&s.cinfo, FALSE);
    if (header != JPEG_HEADER_OK) return false;

    if (!ImageDecode_SizeAllowed(s.cinfo.image_width, s.cinfo.image_height) ||
        Bitmap_PixelBytes32(s.cinfo.image_width, s.cinfo.image_height) < 0)
        return false;
    if (!DataCanHoldImage(s.cinfo, length)) return false;
    jpeg_start_decompress(&s.cinfo);
    const uint32_t width = s.cinfo.output_width;
    const uint32_t height = s.cinfo.output_height;
    const int components = s.cinfo.output_components;
    if ((components != 1 && components != 3 && components != 4) || Bitmap_PixelBytes32(width, height) < 0) return false;

    s.pixels = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(width) * height * 4));
    s.width = static_cast<int32_t>(width);
    s.height = static_cast<int32_t>(height);
    // The scan-line buffer belongs to the library and goes with it.
    JSAMPARRAY line = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
                                                    width * static_cast<JDIMENSION>(components), 1);
    while (s.cinfo.output_scanline < height) {
        const JDIMENSION row = s.cinfo.output_scanline;
        if (jpeg_read_scanlines(&s.cinfo, line, 1) != 1) return false;
        const uint8_t* in = line[0];
        uint8_t* out = s.pixels + static_cast<size_t>(row) * width * 4;
        for (uint32_t x = 0; x < width; ++x, out += 4, in += components) {
            if (components == 1) {
                out[0] = out[1] = out[2] = in[0];
                out[3] = 255;
            } else {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = components == 4 ? in[3] : 255;
            }
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    return !s.errors.incomplete;
}

}  // namespace KW_LOCAL
}  // namespace

uint8_t* JPEG_Decode(const void* data, int64_t length, int32_t* width, int32_t* height) {
    if (width) *width = -1;
    if (height) *height = -1;
    if (!data || length <= 0) return nullptr;
    auto* state = new KW_LOCAL::JPEG_DecodeState();
    bool ok = KW_LOCAL::ReadJPEG(*state, static_cast<const uint8_t*>(data), static_cast<size_t>(length));
    if (state->created) jpeg_destroy_decompress(&state->cinfo);
    uint8_t* pixels = nullptr;
    if (ok) {
        pixels = state->pixels;
        if (width) *width = state->width;
        if (height) *height = state->height;
    } else {
        MEM_FREE(state->pixels);
    }
    delete state;
    return pixels;
}
