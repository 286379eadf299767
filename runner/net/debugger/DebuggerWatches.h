// The debugger's watches: expressions it compiled to bytecode, patched with the ids of the
// variables and functions they name and the strings they push, then run in the context the
// game stopped in. An error inside a watch gives the text "Unable to evaluate" for that watch
// only and reports nothing.
#pragma once
#include <cstdint>

class IBuffer;
struct DebugRequest;

// Reads the watches of the request, evaluates them with the interpreter frame current now and
// writes u32 n, then per watch its tag and result. A request that ends before its last watch
// does answers the count 0.
void Debug_EvaluateWatches(IBuffer* reply, DebugRequest* request);
// Frees the instance that stands in for self and other when no frame is current.
void Debug_FreeWatchInstance();
