// CBitmap32: gradient images.
#include <algorithm>
#include <cmath>
#include <vector>

#include "sprites/Bitmap32.h"

uint32_t Gradient_LerpColour(uint32_t a, uint32_t b, double t) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double from = static_cast<double>((a >> shift) & 0xff);
        const double to = static_cast<double>((b >> shift) & 0xff);
        double v = std::nearbyint(from * (1.0 - t) + to * t);
        v = std::clamp(v, 0.0, 255.0);
        result |= static_cast<uint32_t>(v) << shift;
    }
    return result;
}

namespace {
namespace KW_LOCAL {

// True when pixel (x, y) lies in ring i of the ellipse gradient. Rings shrink as i grows and
// share one centre, so a pixel in ring i lies in every earlier ring as well.
bool InEllipseRing(int32_t x, int32_t y, int32_t w, int32_t h, int32_t i) {
    if (x < i || x >= w - i || y < i || y >= h - i) return false;
    const double halfW = (w - 2.0 * i) * 0.5;
    const double halfH = (h - 2.0 * i) * 0.5;
    const double dx = (x - w * 0.5) / halfW;
    const double dy = (y - h * 0.5) / halfH;
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace KW_LOCAL
}  // namespace

void CBitmap32::PaintGradient(uint32_t colourA, uint32_t colourB, GradientKind kind) {
    const int32_t w = m_Width;
    const int32_t h = m_Height;
    const double f = std::min(w, h) * 0.5;
    auto put = [&](int32_t x, int32_t y, double t) {
        m_pPixels[static_cast<int64_t>(y) * w + x] = Bitmap32_PixelFromColour(Gradient_LerpColour(colourA, colourB, t));
    };

    switch (kind) {
        case GRADIENT_HORIZONTAL:
        case GRADIENT_VERTICAL:
        case GRADIENT_RECTANGLE:
        case GRADIENT_DOUBLE_HORIZONTAL:
        case GRADIENT_DOUBLE_VERTICAL:
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    double t = 0.0;
                    switch (kind) {
                        case GRADIENT_HORIZONTAL: t = static_cast<double>(x) / w; break;
                        case GRADIENT_VERTICAL: t = static_cast<double>(y) / h; break;
                        case GRADIENT_RECTANGLE: t = std::min({x, w - 1 - x, y, h - 1 - y}) / f; break;
                        case GRADIENT_DOUBLE_HORIZONTAL: t = std::min(x, w - 1 - x) / (w * 0.5); break;
                        default: t = std::min(y, h - 1 - y) / (h * 0.5); break;
                    }
                    put(x, y, t);
                }
            }
            break;
        case GRADIENT_ELLIPSE: {
            // Rings are painted from the outside in, each over the last: every pixel ends with
            // the colour of the innermost ring that holds it, or colour A when none does.
            const int32_t rings = static_cast<int32_t>(std::ceil(f));
            std::vector<BitmapPixel> ringColour(static_cast<size_t>(std::max(rings, 0)));
            for (int32_t i = 0; i < rings; ++i)
                ringColour[static_cast<size_t>(i)] = Bitmap32_PixelFromColour(Gradient_LerpColour(colourA, colourB, i / f));
            const BitmapPixel outside = Bitmap32_PixelFromColour(colourA);
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    int32_t lo = -1, hi = rings;  // ring lo holds the pixel (or none), ring hi does not
                    while (hi - lo > 1) {
                        int32_t mid = lo + (hi - lo) / 2;
                        if (KW_LOCAL::InEllipseRing(x, y, w, h, mid))
                            lo = mid;
                        else
                            hi = mid;
                    }
                    m_pPixels[static_cast<int64_t>(y) * w + x] = lo < 0 ? outside : ringColour[static_cast<size_t>(lo)];
                }
            }
            break;
        }
        default:
            std::fill_n(m_pPixels, static_cast<int64_t>(w) * h, 0xff000000u);
            break;
    }
}
