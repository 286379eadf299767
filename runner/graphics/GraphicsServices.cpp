/*
 * Holds the one table of graphics hooks, built on first use, and calls its profiler pair around a
 * scope's life, skipping a hook that is null.
 */
#include "graphics/GraphicsServices.h"

GraphicsServices& Graphics_Services() {
    static GraphicsServices services;
    return services;
}

GraphicsProfileScope::GraphicsProfileScope(int32_t step) {
    if (Graphics_Services().profilerBegin != nullptr) Graphics_Services().profilerBegin(step);
}

GraphicsProfileScope::~GraphicsProfileScope() {
    if (Graphics_Services().profilerEnd != nullptr) Graphics_Services().profilerEnd();
}
