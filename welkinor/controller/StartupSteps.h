// The parts of the editor's start-up that the create event and the first begin step share out:
// the axis cross, the file named on the command line with the first undo snapshot, and the
// links and edges of an imported Spyro sky. Each stores its statement lines into the trace of
// the event it runs in.
#pragma once
#include "core/CompiledCode.h"

// Builds the axis-cross model into `axismodel`: three four-sided cones and three circles of
// radius 100 with their axis lines (z green, x red, y blue).
void Controller_BuildAxisModel(CInstance* self, CInstance* other, StackTraceEntry& trace);

// Opens the .welk project or the Spyro .sky file named by parameter 1 of the command line;
// false when a .sky file was refused ("Invalid sky file"), true otherwise.
bool Controller_OpenCommandLineFile(CInstance* self, CInstance* other, StackTraceEntry& trace);

// The end of the start-up, run in the first begin step, after every instance's create event:
// the command-line file, then (unless it was refused) the first undo snapshot and
// undo_worthy = 0.
void Controller_FinishStartup(CInstance* self, CInstance* other, StackTraceEntry& trace);

// After a Spyro import: current_layer = default_layer, an empty selection, and the triangles'
// neighbour links and the edge list rebuilt from the triangles.
void Controller_LinkImportedSky(CInstance* self, CInstance* other, StackTraceEntry& trace);
