// Whether a dome point is a point at all: the dome pointer writes (0, 0, 0) for a pointer whose
// ray misses the dome, so a point counts once one of its coordinates lies farther than the
// epsilon from 0 (each compared in double precision, the first such coordinate settling it).
#pragma once
#include "core/CompiledCode.h"

namespace app {

inline bool DomePointPresent(double x, double y, double z) {
    return Compiled_NotEqualReal(x, 0) || Compiled_NotEqualReal(y, 0) || Compiled_NotEqualReal(z, 0);
}

}  // namespace app
