// The path record: its polyline (straight or a smooth curve), lengths, positions along it and
// the editing operations, all in single precision.
#include <algorithm>
#include <cmath>

#include "game/DataFileView.h"
#include "sprites/Path.h"

namespace {
namespace KW_LOCAL {

// The single-precision pi the path code turns degrees with.
constexpr double PI_SINGLE = 3.1415927410125732;
// Control legs of 4 pixels or shorter are not divided further.
constexpr float SUBDIVIDE_LEG_SQUARED = 16.0f;

// The speed is averaged along with the position, so the points made on a smooth curve also change
// speed gradually between control points.
PathPoint Mid(const PathPoint& a, const PathPoint& b) {
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.speed + b.speed) / 2.0f};
}

// The middle of the quadratic curve (S, C, E): (S + 2C + E) / 4.
PathPoint CurveMiddle(const PathPoint& s, const PathPoint& c, const PathPoint& e) {
    // With S = 0, C = 10 and E = 0 this gives 5: the curve passes halfway between the control
    // point and the middle of its two ends.
    return {(s.x + 2.0f * c.x + e.x) / 4.0f, (s.y + 2.0f * c.y + e.y) / 4.0f,
            (s.speed + 2.0f * c.speed + e.speed) / 4.0f};
}

// Left squared so that Subdivide can compare it with SUBDIVIDE_LEG_SQUARED without taking a root.
float SquaredDistance(const PathPoint& a, const PathPoint& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace KW_LOCAL
}  // namespace

// ---- loading, copying -----------------------------------------------------------------------------

void PathResource::LoadFromChunk(const DataFileView& view, uint64_t offset) {
    // The name offset in the first four bytes is read by Path_Load. A stored kind other than
    // smooth loads as straight.
    m_Kind = view.I32(offset + 4) == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
    m_Closed = view.I32(offset + 8) != 0;
    m_Precision = view.I32(offset + 12);
    // Path_Load has already checked that this many points lie inside the file, so the count is not
    // checked again here.
    const uint32_t count = view.U32(offset + 16);
    m_Points.clear();
    m_Points.reserve(count);
    for (uint64_t i = 0, at = offset + 20; i < count; ++i, at += 12)
        m_Points.push_back({view.F32(at), view.F32(at + 4), view.F32(at + 8)});
    Recompute();
}

// Copies only the settings and control points; the polyline, lengths and time are rebuilt from
// them.
void PathResource::Assign(const PathResource& other) {
    if (&other == this) return;
    m_Kind = other.m_Kind;
    m_Closed = other.m_Closed;
    m_Precision = other.m_Precision;
    m_Points = other.m_Points;
    Recompute();
}

// Kind, closed flag and precision stay as they were. No Recompute is needed, as these are the
// values it gives for a path without points.
void PathResource::Clear() {
    m_Points.clear();
    m_Internal.clear();
    m_Length = 0.0f;
    m_Time = 0.0f;
}

// ---- editing ----------------------------------------------------------------------------------------

int32_t PathResource::AddPoint(float x, float y, float speed) {
    m_Points.push_back({x, y, speed});
    // An open straight path only grows by its new last segment: the same sums in the same
    // order as the full recompute, without walking every point again (the planners add
    // their points one at a time).
    if (m_Kind == PATH_KIND_STRAIGHT && !m_Closed && m_Internal.size() + 1 == m_Points.size()) {
        // The size test holds only if the polyline matched the control points one to one before
        // this point came: with three of each, the push makes four points, and 3 + 1 == 4.
        AddInternalPoint(m_Points.back());
        AccumulateSegment(m_Internal.size() - 1);
    } else {
        Recompute();
    }
    return static_cast<int32_t>(m_Points.size()) - 1;
}

void PathResource::InsertPoint(int32_t index, float x, float y, float speed) {
    // An index equal to the point count is allowed and appends; any other index outside the path
    // changes nothing.
    if (index < 0 || index > GetPointCount()) return;
    m_Points.insert(m_Points.begin() + index, PathPoint{x, y, speed});
    Recompute();
}

void PathResource::ChangePoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index >= GetPointCount()) return;
    m_Points[static_cast<size_t>(index)] = {x, y, speed};
    Recompute();
}

void PathResource::DeletePoint(int32_t index) {
    if (index < 0 || index >= GetPointCount()) return;
    m_Points.erase(m_Points.begin() + index);
    Recompute();
}

// Takes over only the other path's points. This path's own kind, closed flag and precision then
// shape the longer path.
void PathResource::Append(const PathResource* other) {
    if (other == nullptr || other->m_Points.empty()) return;
    // A copy first: the other path may be this one.
    const std::vector<PathPoint> added = other->m_Points;
    m_Points.insert(m_Points.end(), added.begin(), added.end());
    Recompute();
}

void PathResource::Reverse() {
    if (m_Points.size() < 2) return;
    std::reverse(m_Points.begin(), m_Points.end());
    Recompute();
}

void PathResource::Shift(float dx, float dy) {
    for (PathPoint& p : m_Points) {
        p.x += dx;
        p.y += dy;
    }
    Recompute();
}

// Reflects x about the middle of the control points' box, so the box stays where it is: x values
// 0, 4 and 10 have the centre 5 and become 10, 6 and 0.
void PathResource::Mirror() {
    float cx, cy;
    GetCentre(&cx, &cy);
    for (PathPoint& p : m_Points) p.x = cx - (p.x - cx);
    Recompute();
}

void PathResource::Flip() {
    float cx, cy;
    GetCentre(&cx, &cy);
    for (PathPoint& p : m_Points) p.y = cy - (p.y - cy);
    Recompute();
}

void PathResource::Rotate(float degrees) {
    float cx, cy;
    // The centre must be taken before the loop, since moving points moves it. It can also differ
    // after a turn, so two turns need not equal one turn by their sum.
    GetCentre(&cx, &cy);
    const float a = static_cast<float>(static_cast<double>(degrees) * KW_LOCAL::PI_SINGLE / 180.0);
    const float c = std::cos(a), s = std::sin(a);
    for (PathPoint& p : m_Points) {
        const float dx = p.x - cx, dy = p.y - cy;
        // At 90 degrees a point 10 to the right of the centre lands at 10 less in y, which is
        // upwards where y grows downwards.
        p.x = cx + dx * c + dy * s;
        p.y = cy + dy * c - dx * s;
    }
    Recompute();
}

// A factor of 1 leaves its axis alone, a negative one also mirrors it about the centre, and 0 puts
// all points on the centre line.
void PathResource::Rescale(float xscale, float yscale) {
    float cx, cy;
    GetCentre(&cx, &cy);
    for (PathPoint& p : m_Points) {
        p.x = cx + (p.x - cx) * xscale;
        p.y = cy + (p.y - cy) * yscale;
    }
    Recompute();
}

void PathResource::SetKind(int32_t kind) {
    m_Kind = kind == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
    Recompute();
}

void PathResource::SetClosed(bool closed) {
    m_Closed = closed;
    Recompute();
}

void PathResource::SetPrecision(int32_t precision) {
    // Only smooth paths use the precision. At 0 Subdivide emits nothing, so an open smooth path
    // becomes a line from its first to its last point.
    m_Precision = std::clamp(precision, 0, PATH_PRECISION_MAX);
    Recompute();
}

// ---- queries ----------------------------------------------------------------------------------------

void PathResource::GetCentre(float* x, float* y) const {
    // Measures the control points, not the curve. Without points the start values cancel out and
    // the centre is (0, 0).
    float xmin = 100000000.0f, xmax = -100000000.0f, ymin = 100000000.0f, ymax = -100000000.0f;
    for (const PathPoint& p : m_Points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    *x = (xmin + xmax) / 2.0f;
    *y = (ymin + ymax) / 2.0f;
}

void PathResource::GetPosition(float t, float* x, float* y, float* speed) const {
    *x = 0.0f;
    *y = 0.0f;
    *speed = 100.0f;
    if (m_Internal.empty()) return;
    const PathInternalPoint* at = nullptr;
    // Positions at or before the start give the first point, as does a path whose points all
    // coincide, where a fraction of the length means nothing.
    if (m_Internal.size() == 1 || m_Length == 0.0f || t <= 0.0f) {
        at = &m_Internal.front();
    } else if (t >= 1.0f) {
        at = &m_Internal.back();
    } else {
        // t is a fraction of the length, not of the point count. With lengths so far of 0, 30 and
        // 100, t = 0.5 gives 50, which lies in the second segment at (50 - 30) / 70, about 0.29 of
        // the way.
        const float along = m_Length * t;
        // The search stops at the last segment, so i + 1 is a valid index even if rounding puts
        // the distance at the very end.
        size_t i = 0;
        while (i + 2 < m_Internal.size() && along >= m_Internal[i + 1].length) ++i;
        const PathInternalPoint& a = m_Internal[i];
        const PathInternalPoint& b = m_Internal[i + 1];
        // Two equal points in a row make a segment of length 0, which the interpolation below
        // could not divide by.
        if (a.length == b.length) {
            at = &a;
        } else {
            const float f = (along - a.length) / (b.length - a.length);
            *x = a.x + (b.x - a.x) * f;
            *y = a.y + (b.y - a.y) * f;
            *speed = a.speed + (b.speed - a.speed) * f;
            return;
        }
    }
    *x = at->x;
    *y = at->y;
    *speed = at->speed;
}

// Runs the whole search for one coordinate; a caller that needs several values at the same t gets
// them from one GetPosition call.
float PathResource::GetX(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return x;
}

float PathResource::GetY(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return y;
}

float PathResource::GetSpeed(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return speed;
}

// ---- the polyline -----------------------------------------------------------------------------------

void PathResource::Recompute() {
    if (m_Kind == PATH_KIND_SMOOTH)
        ComputeSmooth();
    else
        ComputeStraight();
    // Must come last, as it measures the polyline just built. Each change to the points, kind,
    // closed flag or precision has to end here, or positions would still follow the old shape.
    ComputeLengths();
}

void PathResource::AddInternalPoint(const PathPoint& point) {
    m_Internal.push_back({point.x, point.y, point.speed, 0.0f});
}

void PathResource::ComputeStraight() {
    m_Internal.clear();
    for (const PathPoint& p : m_Points) AddInternalPoint(p);
    // The first point is repeated to make the closing segment: a closed triangle has four polyline
    // points.
    if (m_Closed && !m_Points.empty()) AddInternalPoint(m_Points.front());
}

void PathResource::ComputeSmooth() {
    using namespace KW_LOCAL;
    m_Internal.clear();
    const size_t n = m_Points.size();
    if (n < 1) return;
    if (!m_Closed) {
        // An open curve starts and ends exactly on its outer control points. Each inner point only
        // pulls the curve, which runs from the middle of the leg before it to the middle of the
        // leg after it.
        AddInternalPoint(m_Points.front());
        for (size_t i = 1; i + 1 < n; ++i)
            Subdivide(Mid(m_Points[i - 1], m_Points[i]), m_Points[i], Mid(m_Points[i], m_Points[i + 1]), m_Precision);
        if (n > 1) AddInternalPoint(m_Points.back());
        return;
    }
    // Goes round from point 1 and finishes with point 0, where i equals n: for three points the
    // order is 1, 2, 0. A closed smooth path therefore starts near the middle between points 0 and
    // 1, not at point 0.
    for (size_t i = 1; i <= n; ++i) {
        const PathPoint& before = m_Points[(i - 1) % n];
        const PathPoint& here = m_Points[i % n];
        const PathPoint& after = m_Points[(i + 1) % n];
        Subdivide(Mid(before, here), here, Mid(here, after), m_Precision);
    }
    // Nothing was emitted if the precision is 0, and then there is no first point to close with.
    if (!m_Internal.empty()) {
        const PathInternalPoint first = m_Internal.front();
        m_Internal.push_back(first);
    }
}

// Emits the midpoints of the quadratic curve (start, control, end) in order along it, never
// the ends themselves: at most 2^depth − 1 points, fewer where the control legs are short.
void PathResource::Subdivide(PathPoint start, PathPoint control, PathPoint end, int32_t depth) {
    using namespace KW_LOCAL;
    // The first half is done by recursion and the second by going round the loop, which keeps the
    // points in order. At depth 2 with long legs the quarter point comes from the recursion, then
    // the middle, then the three-quarter point from the second round.
    for (int32_t level = 0; level < depth; ++level) {
        const PathPoint middle = CurveMiddle(start, control, end);
        if (SquaredDistance(control, start) > SUBDIVIDE_LEG_SQUARED)
            Subdivide(start, Mid(start, control), middle, depth - level - 1);
        AddInternalPoint(middle);
        if (!(SquaredDistance(control, end) > SUBDIVIDE_LEG_SQUARED)) return;
        start = middle;
        control = Mid(control, end);
    }
}

// Adds the segment that ends at internal point i to the length and time, and stores the
// length so far in the point.
void PathResource::AccumulateSegment(size_t i) {
    if (i == 0) {
        m_Internal[0].length = 0.0f;
        return;
    }
    const PathInternalPoint& a = m_Internal[i - 1];
    PathInternalPoint& b = m_Internal[i];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float segment = std::sqrt(dx * dx + dy * dy);
    // m_Length must already hold the sum up to point i - 1, so segments have to be added in rising
    // order, each once.
    m_Length += segment;
    b.length = m_Length;
    // Speeds are percentages: 100 pixels between points of speed 100 and 50 average 75 and add
    // about 133.3.
    m_Time += segment / (((a.speed + b.speed) * 0.5f) / 100.0f);
}

void PathResource::ComputeLengths() {
    // AccumulateSegment only adds to these sums, so they have to start from 0.
    m_Length = 0.0f;
    m_Time = 0.0f;
    for (size_t i = 0; i < m_Internal.size(); ++i) AccumulateSegment(i);
}
