// What the game window needs of X11 itself, beside SDL: letting go of the pointer for another
// window, and its connection to the X server for a loop other than SDL's to wait on. Each call
// does nothing (or answers none) for a window that is not on X11.
#pragma once
#include <cstdint>

struct SDL_Window;

// Tells the window that the mouse buttons in `sdlButtons` (SDL's button mask) came up, as the X
// server tells it of a release, so that SDL stops holding the pointer for them and takes the
// next press of each as a press. Answers whether the release could be sent.
bool X11Window_SendButtonRelease(SDL_Window* window, uint32_t sdlButtons);
// Ends the X server's hold on the pointer for the window's connection: the hold that a button
// pressed in the window gives it until every button is up, and any grab of its own.
void X11Window_UngrabPointer(SDL_Window* window);
// The file descriptor of the window's connection to the X server; -1 when there is none.
int X11Window_ConnectionFd(SDL_Window* window);
// Whether events of the window's connection have been read from the server and wait in the
// library's queue (the descriptor then shows nothing to read).
bool X11Window_EventsQueued(SDL_Window* window);
