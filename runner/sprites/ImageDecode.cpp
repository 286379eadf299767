// Recognising image data by its first bytes, and the largest image a decoder answers.
#include "sprites/ImageDecode.h"

// Each side is held to the pixel limit before the two are multiplied, so huge sizes are refused
// without forming a product that could overflow. Zero and negative sides are refused too.
bool ImageDecode_SizeAllowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= IMAGE_DECODE_MAX_PIXELS && height <= IMAGE_DECODE_MAX_PIXELS &&
           width * height <= IMAGE_DECODE_MAX_PIXELS;
}

ImageKind ImageDecode_Recognise(const void* data, int64_t length) {
    // Three bytes are enough to recognise a JPEG, so the four-byte check has to wait until after
    // that test.
    if (!data || length < 3) return ImageKind::Unknown;
    const auto* p = static_cast<const uint8_t*>(data);
    if (p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return ImageKind::JPEG;
    if (length < 4) return ImageKind::Unknown;
    // The digit 8 is shared by the GIF87a and GIF89a signatures, so both versions match.
    if (p[0] == 'G' && p[1] == 'I' && p[2] == 'F' && p[3] == '8') return ImageKind::GIF;
    // Only the first four of the eight PNG signature bytes are compared, so a match names the
    // format and does not prove the data is whole.
    if (p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G') return ImageKind::PNG;
    return ImageKind::Unknown;
}
