// The entries a call level holds on the value stack, told from the analysis of its code
// (script/CodeAnalysis.h), and their release by the value rules. A throw releases what the
// levels it leaves hold and what its try's block left; a level that ends releases what it
// leaves beneath its result (script/LevelEndRelease.h).
#pragma once
#include <cstdint>
#include <vector>

#include "script/CodeAnalysis.h"

struct VMFrame;

// An entry by its distance from the stack block's end, which stays when the block grows.
struct VMStackEntry {
    int32_t fromEnd;
    int32_t size;
    VMEntryClass cls;
};

// An entry with the depth beneath it as the analysis counts it.
struct VMLevelEntry {
    VMStackEntry entry;
    int32_t depthBeneath;
};

// The entries of the shape as they lie from `top` up to `bottom` (the level's call record), the
// top first, with records of with blocks by their real size. False when the stack does not stand
// as the shape has it.
bool VM_ShapeEntries(VMFrame* frame, const VMCodeAnalysis& analysis, int32_t shape, uint8_t* top, uint8_t* bottom,
                     std::vector<VMLevelEntry>* out);

// Releases the entries, the top first: values and strings go (each left undefined or null);
// leaving a with block's record frees its instance array and gives self and other back as its
// block found them.
void VM_ReleaseStackEntries(VMFrame* frame, const std::vector<VMStackEntry>& entries);
