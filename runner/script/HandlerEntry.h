// The interpreter's side of a script exception: the try statement that takes it and what its
// handler starts with. A try records the stack depth its block starts at (where "@@try_hook@@"
// ran); a throw it catches releases, by the value rules, whatever the block left above that
// depth (the operands of a half-evaluated expression, a switch value, the records of with blocks
// it was inside, whose self and other come back), and its handler starts there with the thrown
// value. The entries are known from the analysis of the code (script/CodeAnalysis.h); a handler
// whose entry the bytecode check did not follow (its targets were not constants) is followed
// now, and a try whose depth does not agree with the stack takes no exception.
#pragma once
#include <cstdint>

struct VMFrame;

// Finds the innermost frame whose innermost try (of the first call level, from the current one
// down, that has one) can take the pending exception; ends the call levels above that try's
// level and the levels of the frames inside it, moves the frame to the handler and marks the
// exception pending for it. False, changing nothing, when no frame has such a try.
bool VM_DispatchToHandler();

// The handler frame takes the pending exception: the entries above its try's depth are released
// and the thrown value (its own copy) goes on top. Answers the new stack pointer.
uint8_t* VM_EnterHandler(VMFrame* frame);

// A run of the debug loop that an error stopped (the debugger's silent mode lets such a run end
// instead of the process): releases what each of its call levels holds beneath the instruction
// it was executing, as a throw that leaves the levels does (the instruction that failed let go
// of its own operands), and ends the called levels, their locals, try records and arguments
// with them. The frame is left at its own level, whose locals are its runner's to release.
void VM_ReleaseStoppedRun(VMFrame* frame);
