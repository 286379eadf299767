// Variables: where a name, member or array element lives, reading it, and the assignments.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "tools/ksc/CompileError.h"
#include "tools/ksc/Generator.h"

namespace ksc {
namespace {

const std::map<std::string, std::string> kCompound = {{"+=", "add"}, {"-=", "sub"}, {"*=", "mul"}, {"/=", "div"},
                                                      {"|=", "or"},  {"&=", "and"}, {"^=", "xor"}, {"++", "add"},
                                                      {"--", "sub"}};

// The lowest scope an instruction names itself (global); below it the scopes are special.
constexpr int kLowestFixedScope = -5;
constexpr int kHighestFixedScope = 32767;
constexpr int kMaxArgumentNumber = 15;

}  // namespace

Generator::Place Generator::PlaceOf(const Expr& e, bool storing) {
    Place p;
    switch (e.kind) {
    case ExprKind::Name:
        p.name = e.text;
        if (IsLocal(e.text)) {
            p.scope = -7;
        } else if (ConstantOf(e)) {
            throw CompileError(e.line, e.text + " is a constant, not a variable");
        }
        return p;
    case ExprKind::Member: {
        p.name = e.text;
        const auto scope = ConstantOf(*e.base);
        if (scope && *scope >= kLowestFixedScope && *scope <= kHighestFixedScope && *scope == std::floor(*scope))
            p.scope = static_cast<int>(*scope);
        else
            p.scopeValue = e.base.get();
        return p;
    }
    case ExprKind::Index:
        p = PlaceOf(*e.base, storing);
        p.row = e.operands[0].get();
        p.column = e.operands.size() > 1 ? e.operands[1].get() : nullptr;
        return p;
    default:
        throw CompileError(e.line, storing ? "only a variable can be assigned" : "not a variable");
    }
}

// The scope beneath, the array index on top (row * 32000 + column).
int Generator::PushReference(const Place& p) {
    int entries = 0;
    if (p.scopeValue) {
        Integer(*p.scopeValue);
        ++entries;
    }
    if (p.row) {
        Integer(*p.row);
        if (p.column) {
            Emit("push.i.e 32000");
            Emit("mul.i.i");
            Integer(*p.column);
            Emit("add.i.i");
        }
        ++entries;
    }
    return entries;
}

std::string Generator::Operand(const Place& p) const {
    const std::string variable = "$" + std::string(p.scopeValue ? "." : "") + p.name + (p.row ? "[]" : "") + "$";
    return p.scopeValue ? variable : variable + " [" + std::to_string(p.scope) + "]";
}

void Generator::Read(const Place& p) {
    PushReference(p);
    Emit("push.v " + Operand(p));
    // argumentN, and argument[n] with n a number, tell the code's argument count.
    int number = -1;
    if (p.name.size() > 8 && p.name.compare(0, 8, "argument") == 0 && !p.row &&
        p.name.find_first_not_of("0123456789", 8) == std::string::npos)
        number = std::atoi(p.name.c_str() + 8);
    if (p.name == "argument" && p.row && !p.column)
        if (auto n = ConstantOf(*p.row); n && *n >= 0 && *n <= kMaxArgumentNumber) number = static_cast<int>(*n);
    if (number >= 0 && number <= kMaxArgumentNumber && !p.scopeValue && p.scope == -1)
        argumentCount_ = std::max<uint16_t>(argumentCount_, static_cast<uint16_t>(number + 1));
}

void Generator::Assign(const Stmt& s) {
    const Place p = PlaceOf(*s.target, true);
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
    Emit(kCompound.at(s.text) + ".v.v");
    Emit((entries > 0 ? "pop.i.v " : "pop.v.v ") + Operand(p));
}

}  // namespace ksc
