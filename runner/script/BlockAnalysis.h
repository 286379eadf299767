// The analysis of a code block as the interpreter runs it (script/CodeAnalysis.h), made when
// first asked and kept with the block while the code is unchanged. A throw asks it what its try's
// block left on the stack (script/HandlerEntry.h), and a level's end what it leaves beneath its
// result (script/LevelEndRelease.h).
#pragma once

class VMCodeAnalysis;
class VMBuffer;

// The block's analysis, debugger break words read as the words they cover; null when the block
// cannot be followed.
VMCodeAnalysis* VM_AnalysisOf(VMBuffer* buffer);
