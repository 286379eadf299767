// The built-in the delete brush calls beyond the shared names: texture repetition for its
// screen-fixed fill. It joins the link record from DeleteBrush.cpp.
#pragma once
#include "core/CompiledCode.h"

namespace pass {
inline CompiledNameRef texture_set_repeat{"texture_set_repeat", 0};
}  // namespace pass
