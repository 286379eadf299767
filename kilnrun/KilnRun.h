// The plain runner's start: the graphics layer and the built-in families of the areas outside
// the spine are bound to start-up here, then the process runs its games.
#pragma once

// Binds the graphics device, its frame hooks and the drawing built-ins to start-up.
void KilnRun_InstallSubsystems();
// Binds the resource chunks (texture pages, sprites, backgrounds, paths) to the loader, and the
// sprite code to the step (collisions, mouse events, paths), the instance commands' collision
// tests and the room drawing.
void KilnRun_InstallResources();
// Adds the fonts to the resource chunks' loaders (chaining the reset, free and after-walk steps
// already there), binds sprite fonts to the sprite table and fonts to the named constants.
struct ResourceChunkLoaders;
void KilnRun_InstallFonts(ResourceChunkLoaders* loaders);
// Adds the shaders to the resource chunks' loaders (chaining the reset and free steps already
// there; the vertex buffers and formats are freed with them), and binds the shader-compilation
// report, shaders to the named constants and vertex buffers to the buffer built-ins.
void KilnRun_InstallShaders(ResourceChunkLoaders* loaders);
// Runs the process (every run until no restart is pending); answers the exit code.
int KilnRun_Main(int argc, const char* const* argv);
