/*
 * Swaps the handlers of chosen built-ins in the runner's function table for one shared handler,
 * which notes the watched instance's calls and then forwards to the saved original. The saved
 * handlers, the watched instance and the calls sit in one static state, because a plain handler
 * function has no recorder object to reach.
 */
#include "welkinor/controller/tests/DrawCalls.h"

#include <cmath>
#include <map>
#include <utility>

#include "core/Builtins.h"

namespace {
namespace KW_LOCAL {

struct RecorderState {
    std::map<std::string, BuiltinHandler> originals;
    CInstance* watched = nullptr;
    std::vector<DrawCall> calls;
};
RecorderState& State() {
    static RecorderState state;
    return state;
}

void Recording(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args) {
    // One handler stands in for all the names, so the runner's current function tells which
    // built-in was called and which original to run.
    const std::string name = g_pCurrentFunction ? g_pCurrentFunction->name : "";
    RecorderState& state = State();
    if (self != nullptr && self == state.watched) {
        DrawCall call{name, {}};
        for (int i = 0; i < argc; ++i)
            call.args.push_back(args[i].Kind() == VALUE_REAL ? DynValue_ToReal(&args[i]) : std::nan(""));
        // Stored before the original runs, so a recorded call made from inside it comes later in
        // the list.
        state.calls.push_back(std::move(call));
    }
    const auto original = state.originals.find(name);
    if (original != state.originals.end() && original->second) original->second(result, self, other, argc, args);
}

}  // namespace KW_LOCAL
}  // namespace

DrawCalls::DrawCalls(std::vector<std::string> names) {
    using namespace KW_LOCAL;
    State() = RecorderState{};
    for (const std::string& name : names) {
        int id = -1;
        if (!Code_Function_Find(name.c_str(), &id)) continue;
        BuiltinFunctionEntry* entry = Function_GetEntry(id);
        // Must precede the swap, and names must be distinct: a repeat would save Recording as its
        // own original.
        State().originals[name] = entry->handler;
        entry->handler = Recording;
    }
}

DrawCalls::~DrawCalls() {
    using namespace KW_LOCAL;
    for (const auto& [name, handler] : State().originals) {
        int id = -1;
        if (Code_Function_Find(name.c_str(), &id)) Function_GetEntry(id)->handler = handler;
    }
    State() = RecorderState{};
}

void DrawCalls::Watch(CInstance* self) { KW_LOCAL::State().watched = self; }

// Empties the list but keeps the watched instance, so recording goes on.
std::vector<DrawCall> DrawCalls::Take() { return std::exchange(KW_LOCAL::State().calls, {}); }

std::string DrawCalls_Outline(const std::vector<DrawCall>& calls, const std::string& counted,
                              const std::function<std::string(const DrawCall&)>& token) {
    std::string out;
    int run = 0;
    const auto flush = [&] {
        if (run) out += "v" + std::to_string(run) + " ";
        run = 0;
    };
    for (const DrawCall& c : calls) {
        if (c.name == counted) {
            ++run;
            continue;
        }
        flush();
        out += token(c);
    }
    // Writes a run that ends the list: counted, counted, other, counted gives "v2 ", the token,
    // "v1 ".
    flush();
    return out;
}
