// What the dome benchmarks share: the application's link taken and bound once, as the runner
// does at start, in a game without a window (a 1024 × 768 view), and the camera at the centre
// of the sky looking along x.
#pragma once

class CInstance;

// Links the application once; `registerMore`, when given, adds built-ins before the binding.
void DomeBench_LinkOnce(void (*registerMore)() = nullptr);
// The projection from the centre along x, z up, with the editor's field of view.
void DomeBench_LookFromCentre(CInstance* self);
