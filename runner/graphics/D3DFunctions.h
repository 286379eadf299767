// The 3-D family of built-ins: 3-D mode and render-state switches, projections, the world
// transform and its stack, matrices and the frustum, 3-D primitives and shapes, lights,
// models, and the alpha-blend and flush built-ins registered with them.
#pragma once

// Registers the family's 95 names in their order. Registering twice adds nothing.
void Init3DFunctions();
