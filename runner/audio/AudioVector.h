// A position, velocity or direction of the audio engine's listener and emitters, in the
// script's units (handed to OpenAL unchanged).
#pragma once

struct AudioVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
