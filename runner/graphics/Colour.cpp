/*
 * Converts packed colours by shifting and masking, blends them, and takes them to and from hue,
 * saturation and value in floating point. Blends go channel by channel through Blend and
 * BlendChannel, which wrap out-of-range results. The HSV conversions work on fractions 0..1 and
 * return to bytes through ClampByte and TruncByte, which limit them instead. The functions share
 * no state, and the caller supplies the three-byte buffers they fill.
 */
#include "graphics/Colour.h"

#include <cmath>

namespace {
namespace KW_LOCAL {

// trunc(scaled), limited to 0..255.
uint32_t TruncByte(double scaled) {
    // The test is negated so that a NaN also gives 0; casting one to an integer would be
    // undefined.
    if (!(scaled > 0.0)) return 0;
    if (scaled >= 255.0) return 255;
    return static_cast<uint32_t>(scaled);
}

// Rounds to nearest with halves up: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, which
// TruncByte limits to 255.
uint32_t ClampByte(double x) { return TruncByte(x * 255.0 + 0.5); }

// One channel of a blend, rounded to nearest with halves to even and cut to 8 bits.
uint32_t BlendChannel(uint32_t a, uint32_t b, double oneMinusT, double t) {
    const double mixed = static_cast<double>(a) * oneMinusT + static_cast<double>(b) * t;
    if (!std::isfinite(mixed)) return 0;
    const double rounded = std::nearbyint(mixed);
    // Keeps the value inside the int64_t range, since the cast below is undefined beyond it.
    if (rounded > 9.0e18 || rounded < -9.0e18) return 0;
    // Wraps instead of limiting: a = 200, b = 250, t = 2 mixes to 300, which leaves 44.
    return static_cast<uint32_t>(static_cast<int64_t>(rounded)) & 0xFFu;
}

uint32_t Blend(uint32_t a, uint32_t b, double oneMinusT, double t) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        result |= BlendChannel((a >> shift) & 0xFFu, (b >> shift) & 0xFFu, oneMinusT, t) << shift;
    }
    return result;
}

}  // namespace KW_LOCAL
}  // namespace

uint32_t Colour_AlphaToByte(double alpha) {
    if (!(alpha > 0.0)) return 0;  // also a NaN
    if (alpha > 1.0) alpha = 1.0;
    // Truncates, so 0.5 gives 127 where ClampByte would give 128.
    return static_cast<uint32_t>(alpha * 255.0);
}

uint32_t Colour_ToDevice(uint32_t colour, uint32_t alphaByte) {
    return ((alphaByte & 0xFFu) << 24) | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

uint32_t Colour_SetAlphaByte(uint32_t colour, uint32_t alphaByte) {
    return ((alphaByte & 0xFFu) << 24) | (colour & 0xFFFFFFu);
}

uint32_t Colour_WithAlpha(uint32_t colour, double alpha) { return Colour_ToDevice(colour, Colour_AlphaToByte(alpha)); }

uint32_t Colour_FromRGB(int32_t red, int32_t green, int32_t blue) {
    // Inputs outside 0..255 wrap: 256 becomes 0 and -1 becomes 255.
    return (static_cast<uint32_t>(red) & 0xFFu) | ((static_cast<uint32_t>(green) & 0xFFu) << 8) |
           ((static_cast<uint32_t>(blue) & 0xFFu) << 16);
}

uint32_t Colour_Merge(uint32_t a, uint32_t b, double t) { return KW_LOCAL::Blend(a, b, 1.0 - t, t); }

uint32_t Colour_Lerp(uint32_t a, uint32_t b, double t) {
    const float oneMinusT = static_cast<float>(1.0 - t);
    return KW_LOCAL::Blend(a, b, static_cast<double>(oneMinusT), t);
}

uint8_t* Colour_PackRGB(uint8_t* buffer, uint8_t x, uint8_t y, uint8_t z) {
    buffer[0] = x;
    buffer[1] = y;
    buffer[2] = z;
    return buffer;
}

uint8_t* Colour_PackBGR(uint8_t* buffer, uint8_t x, uint8_t y, uint8_t z) {
    buffer[2] = x;
    buffer[1] = y;
    buffer[0] = z;
    return buffer;
}

uint32_t Colour_Unpack24(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) * 65536u + static_cast<uint32_t>(bytes[1]) * 256u + bytes[2];
}

uint8_t* Colour_RGBToHSV(uint8_t* buffer, uint32_t value24) {
    using namespace KW_LOCAL;
    const float r = static_cast<float>(static_cast<double>((value24 >> 16) & 0xFFu) / 255.0);
    const float g = static_cast<float>(static_cast<double>((value24 >> 8) & 0xFFu) / 255.0);
    const float b = static_cast<float>(static_cast<double>(value24 & 0xFFu) / 255.0);
    const float v = std::fmax(r, std::fmax(g, b));
    const float lowest = std::fmin(r, std::fmin(g, b));
    const float d = v - lowest;
    float s = 0.0f, h = 0.0f;
    // Black skips the division by v, and greys (s = 0) skip the divisions by d; both keep hue 0.
    if (v != 0.0f) {
        s = d / v;
        if (s != 0.0f) {
            // The equality is exact because v is a copy of one of the three channels.
            if (r == v) {
                h = 60.0f * (g - b) / d;
            } else if (g == v) {
                h = 60.0f * (b - r) / d + 120.0f;
            } else {
                h = 60.0f * (r - g) / d + 240.0f;
            }
            // Magenta (r = b = 1, g = 0) gives -60 above, which becomes 300 here and is stored as
            // byte 213.
            if (h < 0.0f) h += 360.0f;
        }
    }
    buffer[0] = static_cast<uint8_t>(TruncByte(static_cast<double>(h) * 255.0 / 360.0 + 0.5));
    buffer[1] = static_cast<uint8_t>(ClampByte(s));
    buffer[2] = static_cast<uint8_t>(ClampByte(v));
    return buffer;
}

void Colour_GetHSV(uint32_t colour, uint8_t* hue, uint8_t* saturation, uint8_t* value) {
    const uint32_t red = colour & 0xFFu, green = (colour >> 8) & 0xFFu, blue = (colour >> 16) & 0xFFu;
    uint8_t hsv[3];
    // Red and blue trade places, since Colour_RGBToHSV expects red in the high byte.
    Colour_RGBToHSV(hsv, (red << 16) | (green << 8) | blue);
    if (hue != nullptr) *hue = hsv[0];
    if (saturation != nullptr) *saturation = hsv[1];
    if (value != nullptr) *value = hsv[2];
}

uint8_t* Colour_HSVToRGB(uint8_t* destination, const uint8_t* source) {
    using namespace KW_LOCAL;
    const double s = source[1] / 255.0, v = source[2] / 255.0;
    double red = v, green = v, blue = v;
    if (s != 0.0) {
        double h = source[0] * 360.0 / 255.0;
        // Hue byte 255 is exactly 360 degrees. Left alone it would be sector 6 and, at full
        // saturation, come out magenta through the default case instead of red.
        if (h == 360.0) h = 0.0;
        h /= 60.0;
        const int sector = static_cast<int>(h);
        const double f = h - sector;
        const double p = (1.0 - s) * v, q = (1.0 - s * f) * v, t = (1.0 - s * (1.0 - f)) * v;
        switch (sector) {
            case 0: red = v; green = t; blue = p; break;
            case 1: red = q; green = v; blue = p; break;
            case 2: red = p; green = v; blue = t; break;
            case 3: red = p; green = q; blue = v; break;
            case 4: red = t; green = p; blue = v; break;
            default: red = v; green = p; blue = q; break;
        }
    }
    // All source bytes have been read by now, so source and destination may be the same buffer.
    destination[0] = static_cast<uint8_t>(ClampByte(blue));
    destination[1] = static_cast<uint8_t>(ClampByte(green));
    destination[2] = static_cast<uint8_t>(ClampByte(red));
    return destination;
}

uint32_t Colour_FromHSV(uint8_t hue, uint8_t saturation, uint8_t value) {
    const uint8_t source[3] = {hue, saturation, value};
    uint8_t bgr[3];
    Colour_HSVToRGB(bgr, source);
    return static_cast<uint32_t>(bgr[0]) * 65536u + static_cast<uint32_t>(bgr[1]) * 256u + bgr[2];
}
