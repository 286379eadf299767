// The object model's forms: its operators, the global object's names, literals, calls of
// function values and methods, new, typeof, instanceof, script references and for-in, laid out
// around the helper built-ins as Ksc.h describes.
#include <set>

#include "tools/ksc/CompileError.h"
#include "tools/ksc/Generator.h"

namespace ksc {
namespace {
namespace KW_LOCAL {

// The global object's own properties that a name reads (the global scope's), when no local of
// that name exists.
const std::set<std::string> kModelGlobals = {
    "undefined", "NaN",        "Infinity",       "isNaN",         "isFinite",      "parseInt",    "parseFloat",
    "decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent", "Function", "Object", "String",
    "Date",      "RegExp",     "Array",          "Math",          "Boolean",       "Error",       "EvalError",
    "RangeError", "ReferenceError", "SyntaxError", "TypeError",   "URIError",      "Number",      "JSON",
    "kw",        "resource"};

// The instructions whose object-model form is mode 1.
const std::set<std::string> kModelOperators = {"add.v.v", "sub.v.v", "mul.v.v", "div.v.v", "mod.v.v", "and.v.v",
                                               "or.v.v",  "xor.v.v", "shl.v.v", "shr.v.v", "neg.v.v"};

std::string Count(size_t n) { return "[" + std::to_string(n) + "]"; }

}  // namespace KW_LOCAL
}  // namespace

std::string Generator::ModelForm(const std::string& instruction) const {
    return model_ && KW_LOCAL::kModelOperators.count(instruction) ? instruction + " [0x100]" : instruction;
}

bool Generator::IsModelGlobal(const std::string& name) const { return KW_LOCAL::kModelGlobals.count(name) && !IsLocal(name); }

// A built-in variable, or a member of a scope the instruction names: an engine variable, whose
// index is an array index.
bool Generator::IsEngineVariable(const Expr& e) const {
    if (e.kind == ExprKind::Name)
        return !IsLocal(e.text) && names_.isBuiltinVariable && names_.isBuiltinVariable(e.text);
    return e.kind == ExprKind::Member && FixedScope(*e.base).has_value();
}

bool Generator::ModelValue(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Name:
        if (IsLocal(e.text)) return false;
        if (e.text == "this") {
            Emit("call.i @@This@@ [0]");
        } else if (e.text == "true" || e.text == "false") {
            Emit("push.b " + e.text);
            Emit("conv.b.v");
        } else if (IsModelGlobal(e.text)) {
            GlobalScope();
            Emit("push.v $" + e.text + "$ [-9]");
        } else {
            return false;
        }
        return true;
    case ExprKind::Object: ObjectLiteral(e); return true;
    case ExprKind::Array: ArrayLiteral(e); return true;
    case ExprKind::New: NewOf(e); return true;
    case ExprKind::Invoke: Invoke(*e.base, e.operands); return true;
    case ExprKind::Unary:
        if (e.text != "typeof") return false;
        Value(*e.operands[0]);
        Emit("call.i @@typeof@@ [1]");
        return true;
    case ExprKind::Binary:
        if (e.text == "instanceof") {
            // The value is argument 1, the constructor argument 0.
            Value(*e.operands[0]);
            Value(*e.operands[1]);
            Emit("call.i @@instanceof@@ [2]");
            return true;
        }
        if (e.text == ">>>") {
            Value(*e.operands[0]);
            Value(*e.operands[1]);
            Emit("shr.v.v [0x8100]");
            return true;
        }
        return false;
    default:
        return false;
    }
}

// {k0: v0, k1: v1}: the arguments (k0, v0, k1, v1) of @@NewObject@@, k0 on top.
void Generator::ObjectLiteral(const Expr& e) {
    if (e.operands.size() * 2 > 1000) throw CompileError(e.line, "too many properties in one object");
    for (size_t i = e.operands.size(); i-- > 0;) {
        Value(*e.operands[i]);
        StringConstant(e.keys[i]);
    }
    Emit("call.i @@NewObject@@ " + KW_LOCAL::Count(e.operands.size() * 2));
}

void Generator::ArrayLiteral(const Expr& e) {
    PushArguments(e.operands, e);
    Emit("call.i @@NewArray@@ " + KW_LOCAL::Count(e.operands.size()));
}

// The constructor is argument 0, its arguments follow.
void Generator::NewOf(const Expr& e) {
    PushArguments(e.operands, e);
    Value(*e.base);
    Emit("call.i @@new@@ " + KW_LOCAL::Count(e.operands.size() + 1));
}

// "call.v" takes the function on top, the this-value beneath it and the arguments beneath that.
// A method (a property or element of an object) has its object as this; any other function
// value the global scope.
void Generator::Invoke(const Expr& base, const std::vector<ExprPtr>& arguments) {
    PushArguments(arguments, base);
    const std::string call = "call.v " + std::to_string(arguments.size());
    if (base.kind == ExprKind::Member && !IsEngineVariable(base)) {
        Value(*base.base);
        Emit("dup.v 0");
        Emit("push.v $" + base.text + "$ [-9]");
    } else if (base.kind == ExprKind::Index && !IsEngineVariable(*base.base)) {
        if (base.operands.size() > 1) throw CompileError(base.line, "an element of an object takes one key");
        Value(*base.base);
        Emit("dup.v 0");
        Value(*base.operands[0]);
        // The key goes beneath the object's second copy (the swap form of "dup").
        Emit("dup.v 0x111");
        Emit("pushv.v [-10]");
    } else {
        GlobalScope();
        Value(base);
    }
    Emit(call);
}

// name(arguments) with the object model: a local or a global object's name holds a function
// value; scriptref(script) makes one of a script; any other name is a built-in or a script.
void Generator::CallNamed(const Expr& e) {
    if (e.text == "scriptref") return ScriptReference(e);
    if (IsLocal(e.text) || IsModelGlobal(e.text)) {
        Expr name;
        name.kind = ExprKind::Name;
        name.line = e.line;
        name.text = e.text;
        return Invoke(name, e.operands);
    }
    PushArguments(e.operands, e);
    Emit("call.i " + e.text + " " + KW_LOCAL::Count(e.operands.size()));
}

// @@script_ref@@ takes the script's id, its index from 100000.
void Generator::ScriptReference(const Expr& e) {
    const std::optional<double> index =
        e.operands.size() == 1 && e.operands[0]->kind == ExprKind::Name ? ConstantOf(*e.operands[0]) : std::nullopt;
    if (!index || *index < 0) throw CompileError(e.line, "scriptref takes the name of a script");
    Number(100000 + *index);
    Emit("call.i @@script_ref@@ [1]");
}

// The iterator lives in a local of its own from the start of the loop to its end; @@typeof@@
// tells undefined (no iterator, or no next name) from a name.
void Generator::ForIn(const Stmt& s) {
    if (!s.vars.empty()) DeclareLocal(s.text);
    Expr name;
    name.kind = ExprKind::Name;
    name.line = s.line;
    name.text = s.text;
    const Place variable = PlaceOf(name, true);
    if (variable.kind != Place::Variable || variable.scopeValue || variable.row)
        throw CompileError(s.line, "the for-in variable must be a plain variable");
    const std::string iterator = "__ksc_iterator_" + std::to_string(++labels_);
    const std::string top = NewLabel("forin_"), done = NewLabel("forindone_"), release = NewLabel("forinend_");
    DeclareLocal(iterator);
    const std::string local = "$" + iterator + "$ [-7]";
    const auto isUndefined = [&](const std::string& target) {
        Emit("call.i @@typeof@@ [1]");
        StringConstant("undefined");
        Emit("set.v.v [0x300]");
        Emit("bt " + target);
    };
    Value(*s.value);
    Emit("call.i @@ForInIterator@@ [1]");
    Emit("pop.v.v " + local);
    Emit("push.v " + local);
    isUndefined(release);
    Label(top);
    Emit("push.v " + local);
    Emit("call.i @@ForInIteratorGetNext@@ [1]");
    Emit("dup.v 0");
    isUndefined(done);
    Emit("pop.v.v " + Operand(variable));
    Open open{Open::Loop, release, top};
    open.iterator = iterator;
    Body(*s.then, open);
    Emit("b " + top);
    Label(done);
    Emit("popz.v");
    Label(release);
    ReleaseIterator(iterator);
}

// Deletes the iterator; the local takes the call's result in its place.
void Generator::ReleaseIterator(const std::string& local) {
    Emit("push.v $" + local + "$ [-7]");
    Emit("call.i @@ForInIteratorDelete@@ [1]");
    Emit("pop.v.v $" + local + "$ [-7]");
}

}  // namespace ksc
