// Expressions: values (16-byte variables), conditions (4-byte bools) and integers (indexes,
// scopes, with targets, repeat counts).
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/ksc/CompileError.h"
#include "tools/ksc/Generator.h"

namespace ksc {
namespace {
namespace KW_LOCAL {

// The names that are values of the language itself.
const std::map<std::string, double> kLiterals = {{"true", 1},  {"false", 0}, {"self", -1}, {"other", -2},
                                                 {"all", -3},  {"noone", -4}, {"global", -5}};

// Source operators on the left, instruction names on the right. Mind the crossing: "/" becomes
// div, while the word "div" becomes rem.
const std::map<std::string, std::string> kArithmetic = {
    {"*", "mul"}, {"/", "div"}, {"div", "rem"}, {"mod", "mod"}, {"+", "add"}, {"-", "sub"},
    {"&", "and"}, {"|", "or"},  {"^", "xor"},   {"<<", "shl"},  {">>", "shr"}};

// The comparison kinds of "set", and the object model's.
const std::map<std::string, int> kComparisons = {{"<", 1}, {"<=", 2}, {"==", 3}, {"!=", 4}, {">=", 5}, {">", 6}};
// The numbers carry on after those of kComparisons, so "<" is 1 without the object model and 7
// with it.
const std::map<std::string, int> kModelComparisons = {{"<", 7},   {">", 8},    {"<=", 9},   {">=", 10}, {"in", 11},
                                                      {"==", 12}, {"!=", 13}, {"===", 14}, {"!==", 15}};

constexpr size_t kMaxArguments = 1000;

// NaN fails the first test, as it equals nothing, and the infinities fail the range test. A true
// result therefore makes the cast to an integer of that range well defined.
bool IsInteger(double v, double low, double high) { return v == std::floor(v) && v >= low && v <= high; }

}  // namespace KW_LOCAL
}  // namespace

bool Generator::IsLocal(const std::string& name) const {
    for (const std::string& local : locals_)
        if (local == name) return true;
    return false;
}

// Declaring a name again changes nothing: it keeps its first place in the list.
void Generator::DeclareLocal(const std::string& name) {
    if (!IsLocal(name)) locals_.push_back(name);
}

// Gives the value of an expression known at compile time, or nullopt. Names are tried in a fixed
// order: a local hides everything, then come the language's literals, then built-in variables,
// which are never constants, and last the caller's own constants. Minus signs are folded through
// recursion, so -(-5) is 5.
std::optional<double> Generator::ConstantOf(const Expr& e) const {
    if (e.kind == ExprKind::Number) return e.number;
    if (e.kind == ExprKind::Unary && e.text == "-")
        if (auto v = ConstantOf(*e.operands[0])) return -*v;
    if (e.kind != ExprKind::Name || IsLocal(e.text)) return std::nullopt;
    // With the object model true and false are booleans, and the global object's names its own.
    if (model_ && (e.text == "true" || e.text == "false" || e.text == "this" || IsModelGlobal(e.text)))
        return std::nullopt;
    if (auto literal = KW_LOCAL::kLiterals.find(e.text); literal != KW_LOCAL::kLiterals.end()) return literal->second;
    if (names_.isBuiltinVariable && names_.isBuiltinVariable(e.text)) return std::nullopt;
    return names_.constant ? names_.constant(e.text) : std::nullopt;
}

void Generator::Number(double value) {
    if (KW_LOCAL::IsInteger(value, -32768, 32767) && !std::signbit(value)) {
        Emit("push.i.e " + std::to_string(static_cast<int>(value)));
        Emit("conv.i.v");
    } else if (KW_LOCAL::IsInteger(value, INT32_MIN, INT32_MAX) && !std::signbit(value)) {
        Emit("push.i " + std::to_string(static_cast<int32_t>(value)));
        Emit("conv.i.v");
    } else {
        // Seventeen significant digits are enough to read the same double back; the longest such
        // text, 24 characters, fits the buffer.
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        Emit(std::string("push.d ") + text);
        Emit("conv.d.v");
    }
}

// The assembly holds a string on one line between double quotes, and a ";" after an odd count
// of quotes would start a comment there: line ends, and the ";" of a text holding quotes, are
// made by chr and joined to the rest.
void Generator::StringConstant(const std::string& text) {
    const bool quoted = text.find('"') != std::string::npos;
    std::vector<std::string> pieces(1);
    for (const char c : text) {
        if (c == '\n' || c == '\r' || (c == ';' && quoted)) {
            pieces.push_back(std::string(1, c));
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    bool first = true;
    for (const std::string& piece : pieces) {
        // Skips the empty pieces around line ends, but an empty text, which is a single empty
        // piece, must still push one value. Since skipped pieces leave first set, a text of one
        // line end becomes a lone chr call with no add.
        if (piece.empty() && !(first && pieces.size() == 1)) continue;
        if (piece == "\n" || piece == "\r") {
            Number(piece == "\n" ? 10 : 13);
            Emit("call.i chr [1]");
        } else {
            Emit("push.s \"" + piece + "\"");
            Emit("conv.s.v");
        }
        if (!first) Emit(ModelForm("add.v.v"));
        first = false;
    }
}

// Leaves one 16-byte variable on the stack. Constants are folded before anything else, so -5 is
// one push rather than a push and a neg; next the object model may claim the expression, and the
// switch handles the rest.
void Generator::Value(const Expr& e) {
    if (auto constant = ConstantOf(e)) return Number(*constant);
    if (model_ && ModelValue(e)) return;
    switch (e.kind) {
    case ExprKind::String:
        return StringConstant(e.text);
    case ExprKind::Name:
    case ExprKind::Member:
    case ExprKind::Index:
        return Read(PlaceOf(e, false));
    case ExprKind::Call:
        return CallOf(e);
    case ExprKind::Unary:
        if (e.text == "!") break;
        Value(*e.operands[0]);
        if (e.text == "-") Emit(ModelForm("neg.v.v"));
        if (e.text == "~") Emit(model_ ? "not.v.v [0x200]" : "not.v.v");
        if (e.text == "+" && model_) Emit("neg.v.v [0x200]");
        return;
    // Operators outside kArithmetic go on to Condition. Condition in turn hands back to Value what
    // it does not know, so a new binary operator must be handled by one of the two.
    case ExprKind::Binary:
        if (KW_LOCAL::kArithmetic.count(e.text)) return Binary(e);
        break;
    default:
        throw CompileError(e.line, "this form needs the object model (header flag 0x8000)");
    }
    // Comparisons and logic give a bool, made a value.
    Condition(e);
    Emit("conv.b.v");
}

// The left operand is pushed first, so it lies below the right one; subtraction, division and
// shifts depend on this.
void Generator::Binary(const Expr& e) {
    Value(*e.operands[0]);
    Value(*e.operands[1]);
    Emit(ModelForm(KW_LOCAL::kArithmetic.at(e.text) + ".v.v"));
}

// Leaves one 4-byte bool on the stack. Comparisons, logic and "!" produce it directly; any other
// expression is computed as a value and converted.
void Generator::Condition(const Expr& e) {
    if (e.kind == ExprKind::Binary) {
        const std::map<std::string, int>& comparisons = model_ ? KW_LOCAL::kModelComparisons : KW_LOCAL::kComparisons;
        if (auto kind = comparisons.find(e.text); kind != comparisons.end()) {
            Value(*e.operands[0]);
            Value(*e.operands[1]);
            // The comparison kind sits in the second byte of the operand: "==" is 3 << 8 = 768
            // without the object model and 12 << 8 = 3072 with it.
            Emit("set.v.v [" + std::to_string(kind->second << 8) + "]");
            return;
        }
        if (e.text == "&&" || e.text == "||") return ShortCircuit(e);
        if (e.text == "^^") {
            // Unlike && and ||, this always runs both sides, since neither settles the answer
            // alone.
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
    Emit(model_ ? "conv.v.b [0x100]" : "conv.v.b");
}

// The right side runs only when the left one does not settle the answer.
void Generator::ShortCircuit(const Expr& e) {
    // The branch consumes the left bool, so the settled path has to push the answer again. For a
    // && b: a, bf to the false_ label, b, jump to the end; at false_, push 0. Either path leaves
    // exactly one bool.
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

// Leaves a 4-byte integer. A whole constant in range is pushed directly, negatives included: -5
// gives push.i.e and 40000 gives push.i. Others, such as 3.5, are built as a variable and
// converted at run time.
void Generator::Integer(const Expr& e) {
    using namespace KW_LOCAL;
    if (auto constant = ConstantOf(e); constant && IsInteger(*constant, INT32_MIN, INT32_MAX)) {
        const auto n = static_cast<int32_t>(*constant);
        Emit((n >= -32768 && n <= 32767 ? "push.i.e " : "push.i ") + std::to_string(n));
        return;
    }
    Value(e);
    Emit("conv.v.i");
}

// Argument 0 goes on last, on top.
void Generator::PushArguments(const std::vector<ExprPtr>& arguments, const Expr& at) {
    using namespace KW_LOCAL;
    if (arguments.size() > kMaxArguments)
        throw CompileError(at.line,
                           at.kind == ExprKind::Call ? "too many arguments for " + at.text : "too many arguments");
    // Walking backwards also means the last argument is evaluated first: f(a, b) computes b, then
    // a, which matters when arguments have side effects.
    for (auto a = arguments.rbegin(); a != arguments.rend(); ++a) Value(**a);
}

// The number in brackets tells the call how many arguments it has, so it must match what
// PushArguments pushed; both come from e.operands.
void Generator::CallOf(const Expr& e) {
    if (model_) return CallNamed(e);
    PushArguments(e.operands, e);
    Emit("call.i " + e.text + " [" + std::to_string(e.operands.size()) + "]");
}

}  // namespace ksc
