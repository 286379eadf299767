// The key test behind keyboard_check, which compiled code also calls directly.
#pragma once
#include <cstdint>

// Key 0 (no key): true while no code 0-255 is held; key 1 (any key): true while one is;
// 2-255: that key is held; any other code: false.
bool Keyboard_CheckKey(int32_t key);
