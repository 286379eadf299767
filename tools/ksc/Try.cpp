// try, catch and finally around the helper built-ins; the layout is described in Ksc.h.
#include "tools/ksc/Generator.h"

namespace ksc {

// The finally target is argument 1 and goes on first; the catch target, argument 0, on top.
void Generator::Hook(const std::string& catchTarget, const std::string& finallyTarget) {
    for (const std::string& target : {finallyTarget, catchTarget}) {
        Emit(target.empty() ? "push.e -1" : "push.i " + target);
        Emit("conv.i.v");
    }
    Emit("call.i @@try_hook@@ [2]");
    Emit("popz.v");
}

void Generator::Try(const Stmt& s) {
    const bool catches = s.otherwise != nullptr, finishes = s.finally != nullptr;
    const std::string caught = catches ? NewLabel("catch_") : "";
    const std::string finally = finishes ? NewLabel("finally_") : "";
    const std::string end = NewLabel("endtry_");
    Hook(caught, finally);
    Body(*s.then, {Open::TryBlock, "", "", &s});
    if (finishes) {
        // The finally block is entered with a value on the stack, as a dispatch enters it, and
        // unhooks the record itself.
        Emit("push.e 0");
        Emit("conv.i.v");
        Emit("b " + finally);
    } else {
        CallHelper("@@try_unhook@@");
        Emit("b " + end);
    }
    if (catches) {
        Label(caught);
        CallHelper("@@try_unhook@@");
        DeclareLocal(s.text);
        Emit("pop.v.v $" + s.text + "$ [-7]");
        // A throw in the catch block still runs the finally block.
        if (finishes) Hook("", finally);
        Body(*s.otherwise, {Open::CatchBlock, "", "", &s});
        CallHelper("@@finish_catch@@");
        if (finishes) {
            Emit("push.e 0");
            Emit("conv.i.v");
        }
    }
    if (finishes) {
        Label(finally);
        CallHelper("@@try_unhook@@");
        Emit("popz.v");
        Body(*s.finally, {Open::FinallyBlock});
        CallHelper("@@finish_finally@@");
    }
    Label(end);
}

}  // namespace ksc
