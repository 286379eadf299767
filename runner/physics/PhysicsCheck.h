// Checks made before a value reaches the library, which aborts on a failed check where the
// runner goes on: a failure is reported as a failed library check (a run-time error naming the
// expression when the assert handler is on, else nothing) and the caller changes nothing.
#pragma once
#include <box2d/box2d.h>

#include <cmath>
#include <vector>

// Reports the failed check; answers the condition.
bool Physics_Check(bool condition, const char* expression);

inline bool Physics_Finite(float v) { return std::isfinite(v); }
inline bool Physics_Finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Whether the library makes a polygon of the points: after welding points closer than half the
// linear slop, the convex hull must keep three points and enclose a real area.
bool Physics_PolygonAccepted(const std::vector<b2Vec2>& points);
