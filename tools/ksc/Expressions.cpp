// Expressions: values (16-byte variables), conditions (4-byte bools) and integers (indexes,
// scopes, with targets, repeat counts).
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/ksc/CompileError.h"
#include "tools/ksc/Generator.h"

namespace ksc {
namespace {

// The names that are values of the language itself.
const std::map<std::string, double> kLiterals = {{"true", 1},  {"false", 0}, {"self", -1}, {"other", -2},
                                                 {"all", -3},  {"noone", -4}, {"global", -5}};

const std::map<std::string, std::string> kArithmetic = {
    {"*", "mul"}, {"/", "div"}, {"div", "rem"}, {"mod", "mod"}, {"+", "add"}, {"-", "sub"},
    {"&", "and"}, {"|", "or"},  {"^", "xor"},   {"<<", "shl"},  {">>", "shr"}};

// The comparison kinds of "set".
const std::map<std::string, int> kComparisons = {{"<", 1}, {"<=", 2}, {"==", 3}, {"!=", 4}, {">=", 5}, {">", 6}};

constexpr size_t kMaxArguments = 1000;

bool IsInteger(double v, double low, double high) { return v == std::floor(v) && v >= low && v <= high; }

}  // namespace

bool Generator::IsLocal(const std::string& name) const {
    for (const std::string& local : locals_)
        if (local == name) return true;
    return false;
}

void Generator::DeclareLocal(const std::string& name) {
    if (!IsLocal(name)) locals_.push_back(name);
}

std::optional<double> Generator::ConstantOf(const Expr& e) const {
    if (e.kind == ExprKind::Number) return e.number;
    if (e.kind == ExprKind::Unary && e.text == "-")
        if (auto v = ConstantOf(*e.operands[0])) return -*v;
    if (e.kind != ExprKind::Name || IsLocal(e.text)) return std::nullopt;
    if (auto literal = kLiterals.find(e.text); literal != kLiterals.end()) return literal->second;
    if (names_.isBuiltinVariable && names_.isBuiltinVariable(e.text)) return std::nullopt;
    return names_.constant ? names_.constant(e.text) : std::nullopt;
}

void Generator::Number(double value) {
    if (IsInteger(value, -32768, 32767)) {
        Emit("push.i.e " + std::to_string(static_cast<int>(value)));
        Emit("conv.i.v");
    } else if (IsInteger(value, INT32_MIN, INT32_MAX)) {
        Emit("push.i " + std::to_string(static_cast<int32_t>(value)));
        Emit("conv.i.v");
    } else {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        Emit(std::string("push.d ") + text);
        Emit("conv.d.v");
    }
}

void Generator::Value(const Expr& e) {
    if (auto constant = ConstantOf(e)) return Number(*constant);
    switch (e.kind) {
    case ExprKind::String:
        Emit("push.s \"" + e.text + "\"");
        Emit("conv.s.v");
        return;
    case ExprKind::Name:
    case ExprKind::Member:
    case ExprKind::Index:
        return Read(PlaceOf(e, false));
    case ExprKind::Call:
        return CallOf(e);
    case ExprKind::Unary:
        if (e.text == "!") break;
        Value(*e.operands[0]);
        if (e.text == "-") Emit("neg.v.v");
        if (e.text == "~") Emit("not.v.v");
        return;
    case ExprKind::Binary:
        if (kArithmetic.count(e.text)) return Binary(e);
        break;
    default:
        break;
    }
    // Comparisons and logic give a bool, made a value.
    Condition(e);
    Emit("conv.b.v");
}

void Generator::Binary(const Expr& e) {
    Value(*e.operands[0]);
    Value(*e.operands[1]);
    Emit(kArithmetic.at(e.text) + ".v.v");
}

void Generator::Condition(const Expr& e) {
    if (e.kind == ExprKind::Binary) {
        if (auto kind = kComparisons.find(e.text); kind != kComparisons.end()) {
            Value(*e.operands[0]);
            Value(*e.operands[1]);
            Emit("set.v.v [0x" + std::to_string(kind->second) + "00]");
            return;
        }
        if (e.text == "&&" || e.text == "||") return ShortCircuit(e);
        if (e.text == "^^") {
            Condition(*e.operands[0]);
            Condition(*e.operands[1]);
            Emit("xor.b.b");
            return;
        }
    }
    if (e.kind == ExprKind::Unary && e.text == "!") {
        Condition(*e.operands[0]);
        Emit("not.b.b");
        return;
    }
    Value(e);
    Emit("conv.v.b");
}

// The right side runs only when the left one does not settle the answer.
void Generator::ShortCircuit(const Expr& e) {
    const bool isAnd = e.text == "&&";
    const std::string settled = NewLabel(isAnd ? "false_" : "true_"), done = NewLabel("logic_");
    Condition(*e.operands[0]);
    Emit(std::string(isAnd ? "bf " : "bt ") + settled);
    Condition(*e.operands[1]);
    Emit("b " + done);
    Label(settled);
    Emit(isAnd ? "push.e 0" : "push.e 1");
    Label(done);
}

void Generator::Integer(const Expr& e) {
    if (auto constant = ConstantOf(e); constant && IsInteger(*constant, INT32_MIN, INT32_MAX)) {
        const auto n = static_cast<int32_t>(*constant);
        Emit((n >= -32768 && n <= 32767 ? "push.i.e " : "push.i ") + std::to_string(n));
        return;
    }
    Value(e);
    Emit("conv.v.i");
}

// Argument 0 goes on last, on top.
void Generator::CallOf(const Expr& e) {
    if (e.operands.size() > kMaxArguments) throw CompileError(e.line, "too many arguments for " + e.text);
    for (auto a = e.operands.rbegin(); a != e.operands.rend(); ++a) Value(**a);
    Emit("call.i " + e.text + " [" + std::to_string(e.operands.size()) + "]");
}

}  // namespace ksc
