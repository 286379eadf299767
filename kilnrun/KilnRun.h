// The program's start-up, shared by kilnrun and the welkinor program: every hook and service
// entry whose other side is part of this build is bound here, one function per area, before
// the process runs its games. Each entry installed here is listed in kilnrun/Seams.cpp, which
// the start-up check (test and debug builds) and the seam test read.
#pragma once

// Every area below, in this order.
void KilnRun_InstallSubsystems();
// The graphics device (start, frame, stop), the graphics services, and what room drawing, the
// window, the input, the error report and the variables read of the device.
void KilnRun_InstallGraphics();
// The resource chunks of the data file (texture pages, sprites, backgrounds, paths, fonts,
// shaders) to the loader.
void KilnRun_InstallResources();
// Adds the fonts to the resource chunks' loaders (chaining the reset, free and after-walk steps
// already there), binds sprite fonts to the sprite table and fonts to the named constants.
struct ResourceChunkLoaders;
void KilnRun_InstallFonts(ResourceChunkLoaders* loaders);
// Adds the shaders to the resource chunks' loaders (chaining the reset and free steps already
// there; the vertex buffers and formats are freed with them), and binds the shader-compilation
// report, shaders to the named constants and vertex buffers to the buffer built-ins.
void KilnRun_InstallShaders(ResourceChunkLoaders* loaders);
// Sprites and backgrounds: the step's and the instances' questions about them (collisions,
// mouse events, paths), drawing an
// instance's sprite, the sizes variables read, resource names for constants, bitmaps.
void KilnRun_InstallSprites();
// The game's own state that variables, the window and constants read: frame rates, the clock,
// the program path, options, the room's size and views, built-in variables of instances.
void KilnRun_InstallGame();
// Message boxes of the tables and the memory manager, and the message pump of awaited programs.
void KilnRun_InstallDialogs();
// The physics world: the step's seam (rooms' worlds), the instances' bodies, the physics
// variables and the fixture map's release at shutdown.
void KilnRun_InstallPhysics();
// The built-in families of the areas outside the spine, and the hooks those areas give the game
// (platform queries, gamepads and joysticks, high scores, the network).
void KilnRun_InstallFamilies();
// The script object model: inherited property lookups of the object base, accessor calls of the
// scope chain, the data structures' values as roots of the script-object collection, the
// conversions of objects the core makes, the function objects of scripts and built-ins,
// script_execute of function values, instances' built-in variable accessors and the resource
// object.
void KilnRun_InstallScript();

// The particle engine: its reset, shape textures, step, drawing by depth and shutdown.
void KilnRun_InstallParticles();
// The sound systems (the audio seam, sounds by name).
void KilnRun_InstallAudio();

// Installs everything, checks the seams (test and debug builds), then runs the process (every
// run until no restart is pending); answers the exit code.
int KilnRun_Main(int argc, const char* const* argv);
