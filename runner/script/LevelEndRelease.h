// What a call level leaves on the value stack when it ends. Code laid out as compilers lay it out
// can end a level with values still on the stack beneath its result: a switch's value under the
// value a "ret" inside the switch returns, say. The stack's entries carry no types, so the level's
// end asks the analysis of its code (script/CodeAnalysis.h) what lies there and releases exactly
// that by the value rules; where the analysis has no answer nothing is released. A level whose
// stack holds nothing but its result never asks.
#pragma once
#include <cstdint>

struct VMFrame;

// At a "ret" (the frame's current instruction) with the stack at sp, before the "ret" takes its
// entry: releases what lies beneath that entry.
void VM_ReleaseBeneathReturn(VMFrame* frame, uint8_t* sp);

// At an "exit" at offset `at`, or at the code's end (`at` the code's length), with the stack at
// sp: releases what the level holds, all but the value on top when the run takes it as its
// result (`keepResult`).
void VM_ReleaseLeftAtEnd(VMFrame* frame, uint8_t* sp, int32_t at, bool keepResult);
