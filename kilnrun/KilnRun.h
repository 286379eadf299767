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
// The resource chunks of the data file (texture pages, sprites, backgrounds) to the loader.
void KilnRun_InstallResources();
// Sprites and backgrounds: the step's and the instances' questions about them, drawing an
// instance's sprite, the sizes variables read, resource names for constants, bitmaps.
void KilnRun_InstallSprites();
// The game's own state that variables, the window and constants read: frame rates, the clock,
// the program path, options, the room's size and views, built-in variables of instances.
void KilnRun_InstallGame();
// Message boxes of the tables and the memory manager, and the message pump of awaited programs.
void KilnRun_InstallDialogs();
// The built-in families of the areas outside the spine.
void KilnRun_InstallFamilies();

// Installs everything, checks the seams (test and debug builds), then runs the process (every
// run until no restart is pending); answers the exit code.
int KilnRun_Main(int argc, const char* const* argv);
