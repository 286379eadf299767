// break, continue, return and exit: leaving the open blocks between the statement and where it
// goes, innermost first.
#include "tools/ksc/CompileError.h"
#include "tools/ksc/Generator.h"

namespace ksc {
namespace {
namespace KW_LOCAL {

// The local that holds a returned value while the blocks are left.
const char* const kReturnLocal = "__ksc_return";

}  // namespace KW_LOCAL
}  // namespace

void Generator::Leave(size_t keep, bool pop) {
    // A copy: running a finally block's copy opens blocks of its own.
    const std::vector<Open> crossed(open_.begin() + static_cast<std::ptrdiff_t>(keep), open_.end());
    for (size_t i = crossed.size(); i-- > 0;) {
        const Open& o = crossed[i];
        const bool finishes = o.tryStatement && o.tryStatement->finally;
        switch (o.kind) {
        case Open::Loop:
            if (!o.iterator.empty()) ReleaseIterator(o.iterator);
            break;
        case Open::Switch:
            if (pop) Emit("popz.v");
            break;
        case Open::Repeat:
            if (pop) Emit("popz.i");
            break;
        case Open::With: Emit("popenv"); break;
        case Open::TryBlock:
            CallHelper("@@try_unhook@@");
            if (finishes) InlineFinally(keep + i);
            break;
        case Open::CatchBlock:
            if (finishes) CallHelper("@@try_unhook@@");
            CallHelper("@@finish_catch@@");
            if (finishes) InlineFinally(keep + i);
            break;
        case Open::FinallyBlock:
            // What it was throwing again is dropped.
            CallHelper("@@finish_catch@@");
            break;
        }
    }
}

// A copy of the try's finally block, inside the blocks around the try.
void Generator::InlineFinally(size_t at) {
    const Stmt& finally = *open_[at].tryStatement->finally;
    const std::vector<Open> saved = open_;
    open_.resize(at);
    Statement(finally);
    open_ = saved;
}

void Generator::Break(const Stmt& s) {
    for (size_t k = open_.size(); k-- > 0;) {
        const Open::Kind kind = open_[k].kind;
        if (kind != Open::Loop && kind != Open::Repeat && kind != Open::Switch && kind != Open::With) continue;
        Leave(k + 1, true);
        if (kind == Open::With) Emit("popenv");
        Emit("b " + open_[k].breakLabel);
        return;
    }
    throw CompileError(s.line, "break outside a loop, switch or with");
}

void Generator::Continue(const Stmt& s) {
    for (size_t k = open_.size(); k-- > 0;) {
        const Open::Kind kind = open_[k].kind;
        if (kind != Open::Loop && kind != Open::Repeat && kind != Open::With) continue;
        Leave(k + 1, true);
        Emit("b " + open_[k].continueLabel);
        return;
    }
    throw CompileError(s.line, "continue outside a loop or with");
}

// The value goes straight to "ret" when the blocks it leaves keep nothing on the stack. A block
// that keeps something beneath it (a switch's value, a repeat's counter, a with block's record,
// which only its popenv may take from under) or a finally block's copy that runs above it makes
// it wait in a local while the blocks are left: nothing may be left beneath a "ret", whose level
// ends without looking at what lies there.
void Generator::Return(const Stmt& s) {
    using namespace KW_LOCAL;
    if (!s.value) return Exit();
    bool keep = false;
    for (const Open& o : open_)
        keep = keep || o.kind == Open::Switch || o.kind == Open::Repeat || o.kind == Open::With ||
               (o.tryStatement && o.tryStatement->finally);
    Value(*s.value);
    if (!keep) {
        Leave(0, false);
        Emit("ret.v");
        return;
    }
    DeclareLocal(kReturnLocal);
    Emit(std::string("pop.v.v $") + kReturnLocal + "$ [-7]");
    Leave(0, true);
    Emit(std::string("push.v $") + kReturnLocal + "$ [-7]");
    Emit("ret.v");
}

void Generator::Exit() {
    Leave(0, true);
    Emit("exit.i");
}

}  // namespace ksc
