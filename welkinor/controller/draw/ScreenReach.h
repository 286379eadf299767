// Whether a shape drawn on the screen lies out of reach of the pointer, told from its bounding
// box: the tools that measure the pointer's distance from every edge or triangle in the frame
// skip the measure of one that cannot come within the reach.
#pragma once
#include <algorithm>
#include <cmath>

// True when the points (xs[i], ys[i]), i < n, all lie farther than `reach` from (px, py) along
// one axis, by more than the single-precision measures of a distance can err (a pixel and a
// thousandth of the largest coordinate involved): no segment between them measures within the
// reach. False when a coordinate is no finite number.
bool ScreenReach_Beyond(double px, double py, const double* xs, const double* ys, int n, double reach);

// The distance along the farther axis from (px, py) to the bounding box of the points: no
// segment between them lies nearer.
inline double ScreenReach_AxisGap(double px, double py, const double* xs, const double* ys, int n) {
    double left = xs[0], right = xs[0], top = ys[0], bottom = ys[0];
    for (int i = 1; i < n; ++i) {
        left = std::min(left, xs[i]), right = std::max(right, xs[i]);
        top = std::min(top, ys[i]), bottom = std::max(bottom, ys[i]);
    }
    return std::max({left - px, px - right, top - py, py - bottom, 0.0});
}

inline bool ScreenReach_Beyond(double px, double py, const double* xs, const double* ys, int n, double reach) {
    double largest = std::max({std::fabs(px), std::fabs(py), std::fabs(reach)});
    for (int i = 0; i < n; ++i) largest = std::max({largest, std::fabs(xs[i]), std::fabs(ys[i])});
    if (!std::isfinite(largest)) return false;
    return ScreenReach_AxisGap(px, py, xs, ys, n) > reach + 1 + largest * 1e-3;
}
