// A path drawn as one untextured line strip in the draw colour.
#include <cmath>

#include "graphics/Primitives2D.h"
#include "sprites/Path.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t PRIMITIVE_LINE_STRIP = 3;
constexpr double NO_TEXTURE = -1.0;
// One position every four pixels of length.
constexpr float DRAW_STEPS_PER_PIXEL = 0.25f;
// More positions than this are not drawn: a strip that long covers every pixel anyway.
constexpr double DRAW_STEPS_MAX = 1000000.0;

}  // namespace KW_LOCAL
}  // namespace

void PathResource::Draw(float x, float y, bool absolute) const {
    using namespace KW_LOCAL;
    float dx = x, dy = y;
    if (!absolute) {
        dx = x - GetX(0.0f);
        dy = y - GetY(0.0f);
    }
    const double rounded = std::nearbyint(static_cast<double>(m_Length * DRAW_STEPS_PER_PIXEL));
    if (!(rounded >= 1.0)) return;
    const int32_t steps = static_cast<int32_t>(rounded < DRAW_STEPS_MAX ? rounded : DRAW_STEPS_MAX);
    GR_Primitive_Begin(PRIMITIVE_LINE_STRIP, NO_TEXTURE);
    for (int32_t i = 0; i <= steps; ++i) {
        float px, py, speed;
        GetPosition(static_cast<float>(i) / static_cast<float>(steps), &px, &py, &speed);
        GR_Primitive_Vertex(px + dx, py + dy);
    }
    GR_Primitive_End();
}
