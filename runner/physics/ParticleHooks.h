// The particle engine's side of the runner's frame: reset at each run's start, the shape
// textures after the graphics start, the step of the automatically updated systems, the depth
// queries and drawing of the room draw, and the shutdown.
#pragma once

// Installs the particle hooks (the program's start-up).
void Particle_InstallHooks();
