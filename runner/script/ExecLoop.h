// The dispatch loop bytecode runs through when no debugger server exists.
#pragma once

#include "core/DynValue.h"

struct VMFrame;

// Runs the frame's code from its pc, with its call levels, until the run's own level ends or
// an exception leaves the frame; the entry the run leaves above its bottom record becomes the
// result. The commonest instructions on plain numbers and whole locals run inline; every other
// instruction, and any of those whose quick conditions fail, runs through its handler.
void VM_ExecLoop(VMFrame* frame, DynValue* result);
