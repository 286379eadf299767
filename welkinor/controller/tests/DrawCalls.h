// Records the calls one instance makes of chosen built-ins (the drawing built-ins of the
// controller's draw event, say), with their numeric arguments, and lets each call do its work.
// While a recorder lives, the built-ins' handlers are its own; it puts the runner's back when it
// goes. One recorder at a time.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/CompiledCode.h"

struct DrawCall {
    std::string name;
    std::vector<double> args;  // NaN for an argument that is not a number
};

class DrawCalls {
public:
    // Takes over the named built-ins (they must be registered: the runner has started).
    explicit DrawCalls(std::vector<std::string> names);
    ~DrawCalls();
    DrawCalls(const DrawCalls&) = delete;
    DrawCalls& operator=(const DrawCalls&) = delete;

    // Records the calls made with this instance as self from now on (null: none).
    void Watch(CInstance* self);
    // The calls recorded since the last Take.
    std::vector<DrawCall> Take();
};

// The calls in short, for comparing sequences: runs of calls of `counted` as "vN " (N calls),
// every other call as what `token` makes of it.
std::string DrawCalls_Outline(const std::vector<DrawCall>& calls, const std::string& counted,
                              const std::function<std::string(const DrawCall&)>& token);
