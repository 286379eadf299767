// Typed characters beyond ASCII on X11. SDL takes typed text from the X input method, which
// works in the process's locale; the runner keeps the C locale, in which the input method
// gives nothing beyond ASCII. For those characters the text is taken from the key event's
// keysym instead.
#pragma once
#include <cstdint>

// The Unicode character a keysym stands for, 0 when none (function keys, dead keys...).
uint32_t X11Text_KeysymToUnicode(uint32_t keysym);

// Writes the character as UTF-8 (1-4 bytes) and a terminator; answers the byte count, 0 for
// characters that are not valid (surrogates, above U+10FFFF).
int X11Text_EncodeUtf8(uint32_t character, char out[5]);

union SDL_Event;
// For an SDL window-system event that is an X key press: the text it types when that text is
// not ASCII (SDL reports ASCII itself), as UTF-8 into `out`; false otherwise. Key presses with
// Ctrl or Alt held type nothing.
bool X11Text_FromSystemEvent(const SDL_Event& event, char out[5]);
