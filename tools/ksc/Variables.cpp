// Variables: where a name, member or array element lives, reading it, and the assignments.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "tools/ksc/CompileError.h"
#include "tools/ksc/Generator.h"

namespace ksc {
namespace {
namespace KW_LOCAL {

const std::map<std::string, std::string> kCompound = {{"+=", "add"}, {"-=", "sub"}, {"*=", "mul"}, {"/=", "div"},
                                                      {"|=", "or"},  {"&=", "and"}, {"^=", "xor"}, {"++", "add"},
                                                      {"--", "sub"}};

// The lowest scope an instruction names itself (global); below it the scopes are special.
constexpr int kLowestFixedScope = -5;
constexpr int kHighestFixedScope = 32767;
constexpr int kMaxArgumentNumber = 15;

}  // namespace KW_LOCAL
}  // namespace

// A constant that an instruction can name as its scope (global, self, other ... or an object).
// With the object model only a name is a scope: a number written out is a value ("(5).x").
std::optional<int> Generator::FixedScope(const Expr& e) const {
    if (model_ && e.kind != ExprKind::Name) return std::nullopt;
    const auto scope = ConstantOf(e);
    if (scope && *scope >= KW_LOCAL::kLowestFixedScope && *scope <= KW_LOCAL::kHighestFixedScope && *scope == std::floor(*scope))
        return static_cast<int>(*scope);
    return std::nullopt;
}

Generator::Place Generator::PlaceOf(const Expr& e, bool storing) {
    Place p;
    switch (e.kind) {
    case ExprKind::Name:
        p.name = e.text;
        if (IsLocal(e.text)) {
            p.scope = -7;
        } else if (model_ && IsModelGlobal(e.text)) {
            p.kind = Place::Property;  // of the global scope
        } else if (model_ && (e.text == "this" || e.text == "true" || e.text == "false")) {
            throw CompileError(e.line, e.text + " is a value, not a variable");
        } else if (ConstantOf(e)) {
            throw CompileError(e.line, e.text + " is a constant, not a variable");
        }
        return p;
    case ExprKind::Member: {
        p.name = e.text;
        if (const auto scope = FixedScope(*e.base)) {
            p.scope = *scope;
        } else if (model_) {
            p.kind = Place::Property;
            p.object = e.base.get();
        } else {
            p.scopeValue = e.base.get();
        }
        return p;
    }
    case ExprKind::Index:
        if (model_ && !IsEngineVariable(*e.base)) {
            if (e.operands.size() > 1) throw CompileError(e.line, "an element of an object takes one key");
            p.kind = Place::Element;
            p.object = e.base.get();
            p.key = e.operands[0].get();
            return p;
        }
        p = PlaceOf(*e.base, storing);
        p.row = e.operands[0].get();
        p.column = e.operands.size() > 1 ? e.operands[1].get() : nullptr;
        return p;
    default:
        throw CompileError(e.line, storing ? "only a variable can be assigned" : "not a variable");
    }
}

// The scope beneath, the array index on top (row * 32000 + column). Two constants whose packed
// index lies in the 32-bit range are packed in int32 arithmetic. Otherwise the row is widened to
// an int64 before it is scaled and the column added, and the sum converted back to an int32: a
// pair whose packed index leaves the range then arrives as the word for no index, which the
// runtime refuses as out of range, instead of wrapping onto another element.
int Generator::PushReference(const Place& p) {
    int entries = 0;
    if (p.scopeValue) {
        Integer(*p.scopeValue);
        ++entries;
    }
    if (p.row) {
        Integer(*p.row);
        if (p.column) {
            if (PacksInInt32(*p.row, *p.column)) {
                Emit("push.i.e 32000");
                Emit("mul.i.i");
                Integer(*p.column);
                Emit("add.i.i");
            } else {
                Emit("conv.i.l");
                Emit("push.i.e 32000");
                Emit("mul.i.l");
                Integer(*p.column);
                Emit("add.i.l");
                Emit("conv.l.i");
            }
        }
        ++entries;
    }
    return entries;
}

// True when the row and the column are whole constants in the int32 range whose packed index
// row * 32000 + column lies in it too (and is not the word for no index).
bool Generator::PacksInInt32(const Expr& row, const Expr& column) const {
    const std::optional<double> r = ConstantOf(row);
    const std::optional<double> c = ConstantOf(column);
    const auto whole = [](double v) { return v == std::floor(v) && v >= INT32_MIN && v <= INT32_MAX; };
    if (!r || !c || !whole(*r) || !whole(*c)) return false;
    const int64_t packed = static_cast<int64_t>(*r) * 32000 + static_cast<int64_t>(*c);
    return packed > INT32_MIN && packed <= INT32_MAX;
}

// The object value of a property or element: the base's value, or the global scope.
void Generator::PushObject(const Place& p) {
    if (p.kind == Place::Element) Value(*p.key);
    if (p.object) {
        Value(*p.object);
    } else {
        GlobalScope();
    }
}

std::string Generator::Operand(const Place& p) const {
    if (p.kind == Place::Property) return "$" + p.name + "$ [-9]";
    if (p.kind == Place::Element) return "[-10]";
    const std::string variable = "$" + std::string(p.scopeValue ? "." : "") + p.name + (p.row ? "[]" : "") + "$";
    return p.scopeValue ? variable : variable + " [" + std::to_string(p.scope) + "]";
}

void Generator::Read(const Place& p) {
    if (p.kind != Place::Variable) {
        PushObject(p);
        Emit((p.kind == Place::Element ? "pushv.v " : "push.v ") + Operand(p));
        return;
    }
    PushReference(p);
    Emit("push.v " + Operand(p));
    // argumentN, and argument[n] with n a number, tell the code's argument count.
    int number = -1;
    if (p.name.size() > 8 && p.name.compare(0, 8, "argument") == 0 && !p.row &&
        p.name.find_first_not_of("0123456789", 8) == std::string::npos)
        number = std::atoi(p.name.c_str() + 8);
    if (p.name == "argument" && p.row && !p.column)
        if (auto n = ConstantOf(*p.row); n && *n >= 0 && *n <= KW_LOCAL::kMaxArgumentNumber) number = static_cast<int>(*n);
    if (number >= 0 && number <= KW_LOCAL::kMaxArgumentNumber && !p.scopeValue && p.scope == -1)
        argumentCount_ = std::max<uint16_t>(argumentCount_, static_cast<uint16_t>(number + 1));
}

void Generator::Assign(const Stmt& s) {
    const Place p = PlaceOf(*s.target, true);
    if (p.kind != Place::Variable) {
        // The store takes the object (and key) from beneath the value, or from above it ("pop.i.v",
        // after a compound read of copies of them).
        const std::string store = p.kind == Place::Element ? "popv" : "pop";
        if (s.text == "=") {
            Value(*s.value);
            PushObject(p);
            Emit(store + ".v.v " + Operand(p));
            return;
        }
        PushObject(p);
        Emit(p.kind == Place::Element ? "dup.v 1" : "dup.v 0");
        Emit((p.kind == Place::Element ? "pushv.v " : "push.v ") + Operand(p));
        if (s.value) {
            Value(*s.value);
        } else {
            Number(1);
        }
        Emit(ModelForm(KW_LOCAL::kCompound.at(s.text) + ".v.v"));
        Emit(store + ".i.v " + Operand(p));
        return;
    }
    if (s.text == "=") {
        Value(*s.value);
        PushReference(p);
        Emit("pop.v.v " + Operand(p));
        return;
    }
    // The scope and index are worked out once; the read takes copies of them.
    const int entries = PushReference(p);
    if (entries > 0) Emit("dup.i " + std::to_string(entries - 1));
    Emit("push.v " + Operand(p));
    if (s.value) {
        Value(*s.value);
    } else {
        Number(1);
    }
    Emit(ModelForm(KW_LOCAL::kCompound.at(s.text) + ".v.v"));
    Emit((entries > 0 ? "pop.i.v " : "pop.v.v ") + Operand(p));
}

}  // namespace ksc
