// Statements: the simple ones, if, the loops, switch and with.
#include "tools/ksc/CompileError.h"
#include "tools/ksc/Generator.h"

namespace ksc {

// Walks the tree and emits code in source order. A statement that leaves a value on the stack has
// to pop it before it ends, or code run in a loop would pile up values.
void Generator::Statement(const Stmt& s) {
    switch (s.kind) {
    case StmtKind::Block:
        for (const StmtPtr& inner : s.body) Statement(*inner);
        return;
    case StmtKind::Var:
        for (const Declaration& d : s.vars) {
            // The name is declared before its value is compiled; without a value nothing is
            // emitted here.
            DeclareLocal(d.name);
            if (!d.value) continue;
            Value(*d.value);
            Emit("pop.v.v $" + d.name + "$ [-7]");
        }
        return;
    case StmtKind::Assign: return Assign(s);
    case StmtKind::Call:
        Value(*s.value);
        // Discards the call's result, which nobody uses in a statement.
        Emit("popz.v");
        return;
    case StmtKind::If: return If(s);
    case StmtKind::While: return While(s);
    case StmtKind::DoUntil: return DoUntil(s);
    case StmtKind::For: return For(s);
    case StmtKind::ForIn: return ForIn(s);
    case StmtKind::Repeat: return Repeat(s);
    case StmtKind::Switch: return Switch(s);
    case StmtKind::With: return With(s);
    case StmtKind::Try: return Try(s);
    case StmtKind::Break: return Break(s);
    case StmtKind::Continue: return Continue(s);
    case StmtKind::Return: return Return(s);
    case StmtKind::Exit: return Exit();
    case StmtKind::Throw:
        Value(*s.value);
        Emit("call.i @@throw@@ [1]");
        Emit("popz.v");
        return;
    }
}

// While the body is compiled, its entry is the last one in open_, with the labels for leaving the
// construct and for its next round. Conditions and steps are compiled outside it.
void Generator::Body(const Stmt& s, Open open) {
    open_.push_back(std::move(open));
    Statement(s);
    open_.pop_back();
}

// The branch over the else part follows the then part whatever that ends with.
void Generator::If(const Stmt& s) {
    Condition(*s.value);
    const std::string end = NewLabel("endif_");
    if (!s.otherwise) {
        Emit("bf " + end);
        Statement(*s.then);
        Label(end);
        return;
    }
    const std::string otherwise = NewLabel("else_");
    Emit("bf " + otherwise);
    Statement(*s.then);
    Emit("b " + end);
    Label(otherwise);
    Statement(*s.otherwise);
    Label(end);
}

void Generator::While(const Stmt& s) {
    const std::string top = NewLabel("while_"), end = NewLabel("endwhile_");
    Label(top);
    Condition(*s.value);
    Emit("bf " + end);
    // The next round starts at the top, so continue tests the condition again.
    Body(*s.then, {Open::Loop, end, top});
    Emit("b " + top);
    Label(end);
}

void Generator::DoUntil(const Stmt& s) {
    const std::string top = NewLabel("do_"), next = NewLabel("until_"), end = NewLabel("enddo_");
    Label(top);
    Body(*s.then, {Open::Loop, end, next});
    Label(next);
    Condition(*s.value);
    // Branches back while the condition is false. A continue lands on the label before the
    // condition, so it is still tested.
    Emit("bf " + top);
    Label(end);
}

void Generator::For(const Stmt& s) {
    if (s.init) Statement(*s.init);
    const std::string top = NewLabel("for_"), next = NewLabel("step_"), end = NewLabel("endfor_");
    Label(top);
    if (s.value) {
        Condition(*s.value);
        Emit("bf " + end);
    }
    // continue goes to the step, not to the top, or the counter of a usual for loop would stand
    // still.
    Body(*s.then, {Open::Loop, end, next});
    Label(next);
    if (s.step) Statement(*s.step);
    Emit("b " + top);
    Label(end);
}

// The counter, an int32, stays on the stack from the start to the end of the loop.
void Generator::Repeat(const Stmt& s) {
    const std::string top = NewLabel("repeat_"), next = NewLabel("count_"), end = NewLabel("endrepeat_");
    Integer(*s.value);
    Emit("dup.i 0");
    Emit("push.e 0");
    Emit("set.i.i [0x200]");
    // Tests a copy of the count against 0 before the first round. The test at the bottom goes on
    // for any nonzero count, so a count of 0 would otherwise fall to -1 and keep looping.
    Emit("bt " + end);
    Label(top);
    Body(*s.then, {Open::Repeat, end, next});
    Label(next);
    Emit("push.e 1");
    Emit("sub.i.i");
    // The copy is used up by the test and the counter stays. For a count of 3 the values after
    // each round are 2, 1 and 0, and the 0 ends the loop after three rounds.
    Emit("dup.i 0");
    Emit("conv.i.b");
    Emit("bt " + top);
    Label(end);
    // The early exit, break and the normal end meet at the label above with the counter still on
    // the stack, so this one pop serves them all.
    Emit("popz.i");
}

// The value stays on the stack while the cases are tested and the bodies run; the end pops it.
void Generator::Switch(const Stmt& s) {
    Value(*s.value);
    const std::string end = NewLabel("endswitch_");
    // One label for each case, in order: labels[i] marks the body of cases[i].
    std::vector<std::string> labels;
    std::string otherwise = end;
    for (const Case& c : s.cases) {
        labels.push_back(NewLabel(c.value ? "case_" : "default_"));
        if (!c.value) {
            if (otherwise != end) throw CompileError(c.line, "a second default in one switch");
            // The default gets no test, just a label for the branch after the tests. With "case 1,
            // default, case 2", both 1 and 2 are tested before the default is taken.
            otherwise = labels.back();
            continue;
        }
        // Each comparison uses up a copy, which leaves the value for the next one.
        Emit("dup.v 0");
        Value(*c.value);
        // With the object model a case matches by strict equality.
        Emit(model_ ? "set.v.v [0xE00]" : "set.v.v [0x300]");
        Emit("bt " + labels.back());
    }
    Emit("b " + otherwise);
    open_.push_back({Open::Switch, end, ""});
    for (size_t i = 0; i < s.cases.size(); ++i) {
        Label(labels[i]);
        // No branch separates the bodies, so one without a break runs on into the next.
        for (const StmtPtr& inner : s.cases[i].body) Statement(*inner);
    }
    open_.pop_back();
    Label(end);
    Emit("popz.v");
}

// continue goes to the next instance; break leaves the block through the popenv of type 0xF0.
void Generator::With(const Stmt& s) {
    const std::string body = NewLabel("with_"), next = NewLabel("nextwith_"), end = NewLabel("endwith_");
    Integer(*s.value);
    // pushenv and popenv name each other's labels, next and body, and must stay paired around the
    // body.
    Emit("pushenv " + next);
    Label(body);
    Body(*s.then, {Open::With, end, next});
    Label(next);
    Emit("popenv " + body);
    Label(end);
}

}  // namespace ksc
