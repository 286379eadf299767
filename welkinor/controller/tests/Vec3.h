// Points and directions of the dome as the controller's tests compare them: three reals, the
// few vector operations the tests need, and a comparison within a tolerance per element.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>

using Vec = std::array<double, 3>;

inline Vec Minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec Times(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
inline Vec Unit(const Vec& a) { return Times(a, 1 / Length(a)); }
inline bool Finite(const Vec& a) { return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]); }


// Each element within the tolerance.
inline ::testing::AssertionResult Near(const Vec& actual, const Vec& expected, double tolerance) {
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(actual[k] - expected[k]) <= tolerance)) {
            return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                                 << ") is not within " << tolerance << " of (" << expected[0]
                                                 << ", " << expected[1] << ", " << expected[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}
