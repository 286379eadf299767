// SDL's game-controller and joystick support, shared by the gamepad and joystick layers.
#pragma once

// Starts it once per process (controller hot-plug then arrives with the window messages);
// false when the platform has none.
bool OSControllers_Start();
bool OSControllers_Started();
