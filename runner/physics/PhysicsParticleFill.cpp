#include "physics/PhysicsParticleFill.h"

#include <algorithm>
#include <cmath>

namespace {
namespace KW_LOCAL {

// The lines across [lower, upper): from the grid line at or below lower, a stride apart, summed
// in single precision. Where the stride is below half the float's resolution the sum would stay
// put; the next line is then the next float. False when there would be more than the limit.
bool Lines(float lower, float upper, float stride, std::vector<float>* lines) {
    lines->clear();
    for (float at = std::floor(lower / stride) * stride; at < upper;) {
        if (lines->size() == ParticleFill::kMaxLines) return false;
        lines->push_back(at);
        const float next = at + stride;
        at = next > at ? next : std::nextafter(at, HUGE_VALF);
    }
    return true;
}

// The part [from, to] of the row at height y where the shape's point test can succeed. The test
// runs in single precision: its rounding is allowed for, and slack more on either side, so that
// the span never leaves out a point the test takes. reach bounds the columns' magnitude. False
// when no point of the row can pass.
bool RowSpan(const b2Shape& shape, double y, double reach, double slack, double* from, double* to) {
    // Single-precision rounding: a few units in the last place of the numbers the test uses.
    constexpr double kRounding = 1.0 / (1 << 20);
    // What the test loses to numbers below the float's normal range, in lengths and products.
    constexpr double kTinyLength = 1e-22;
    constexpr double kTiny = 1e-30;
    *from = -HUGE_VAL;
    *to = HUGE_VAL;
    if (shape.GetType() == b2Shape::e_circle) {
        const auto& circle = static_cast<const b2CircleShape&>(shape);
        const double r = circle.m_radius * (1.0 + kRounding) + kTinyLength + slack;
        const double dy = y - circle.m_p.y;
        const double squared = r * r - dy * dy;
        if (squared < 0.0) return false;
        *from = circle.m_p.x - std::sqrt(squared);
        *to = circle.m_p.x + std::sqrt(squared);
        return true;
    }
    if (shape.GetType() != b2Shape::e_polygon) return true;
    // Inside every edge's half plane: n.x (x - v.x) + n.y (y - v.y) <= 0, as the test rounds it.
    const auto& polygon = static_cast<const b2PolygonShape&>(shape);
    for (int32 i = 0; i < polygon.m_count; ++i) {
        const b2Vec2 n = polygon.m_normals[i], v = polygon.m_vertices[i];
        const double across = n.y * (y - v.y);
        const double rounding = kRounding * (reach + std::fabs(v.x) + std::fabs(y - v.y)) + kTiny;
        if (n.x == 0.0f) {
            if (across > rounding) return false;
            continue;
        }
        const double bound = v.x + (rounding - across) / n.x;
        if (n.x > 0.0f) *to = std::min(*to, bound + slack);
        else *from = std::max(*from, bound - slack);
    }
    return *from <= *to;
}

}  // namespace KW_LOCAL
}  // namespace

bool ParticleFill::Plan(const b2Shape& shape, float stride) {
    using namespace KW_LOCAL;
    m_Spans.clear();
    m_Points = 0;
    b2AABB box;
    shape.ComputeAABB(&box, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)), 0);
    if (!Lines(box.lowerBound.x, box.upperBound.x, stride, &m_Columns) ||
        !Lines(box.lowerBound.y, box.upperBound.y, stride, &m_Rows))
        return false;
    if (m_Columns.empty()) m_Rows.clear();
    if (m_Rows.empty()) return true;
    const double reach = std::max(std::fabs(m_Columns.front()), std::fabs(m_Columns.back()));
    for (float y : m_Rows) {
        double from, to;
        std::pair<uint32_t, uint32_t> span(0, 0);
        if (RowSpan(shape, y, reach, stride, &from, &to)) {
            auto first = std::lower_bound(m_Columns.begin(), m_Columns.end(), from,
                                          [](float column, double at) { return column < at; });
            auto end = std::upper_bound(first, m_Columns.end(), to, [](double at, float column) { return at < column; });
            span = {static_cast<uint32_t>(first - m_Columns.begin()), static_cast<uint32_t>(end - m_Columns.begin())};
        }
        m_Spans.push_back(span);
        m_Points += span.second - span.first;
    }
    return true;
}
