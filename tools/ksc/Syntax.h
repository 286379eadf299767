// The tree the parser makes of a KSC text: expressions and statements, each with its line.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace ksc {

struct Expr;
struct Stmt;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;

enum class ExprKind {
    Number,  // number
    String,  // text
    Name,    // text: the name
    Member,  // base.text
    Index,   // base[operands[0]] or base[operands[0], operands[1]]; base a Name or Member (any
             // base with the object model, which reads an element of the base's value)
    Call,    // text(operands...)
    Unary,   // text operands[0]: "-", "+", "!", "~", "typeof"
    Binary,  // operands[0] text operands[1]; logical ones are "&&", "||", "^^"
    // The object model's forms:
    Object,  // {keys[0]: operands[0], ...}
    Array,   // [operands...]
    New,     // new base(operands...)
    Invoke,  // base(operands...): a function value called; a Member or Index base is its this
};

struct Expr {
    ExprKind kind = ExprKind::Number;
    int line = 0;
    double number = 0;
    std::string text;
    ExprPtr base;
    std::vector<ExprPtr> operands;
    std::vector<std::string> keys;  // an Object's property names, one per operand
    int depth = 1;  // the longest path down the tree
};

enum class StmtKind {
    Block,     // body
    Var,       // vars
    Assign,    // target text value: text "=", "+=" ...; "++" and "--" have no value
    Call,      // value (a Call expression)
    If,        // value then [otherwise]
    While,     // value then
    DoUntil,   // then value
    Repeat,    // value then
    For,       // init value step then (each but then may be missing)
    ForIn,     // for (text in value) then; for (var text in value) then with vars holding text
    Switch,    // value cases
    With,      // value then
    Break,
    Continue,
    Return,    // [value]
    Exit,
    Try,       // then [text: the catch variable, otherwise: the catch block] [finally]
    Throw,     // value
};

struct Case {
    int line;
    ExprPtr value;  // null for default
    std::vector<StmtPtr> body;
};

struct Declaration {
    std::string name;
    ExprPtr value;  // may be null
};

struct Stmt {
    StmtKind kind = StmtKind::Block;
    int line = 0;
    std::string text;
    ExprPtr target, value;
    StmtPtr then, otherwise, init, step, finally;
    std::vector<StmtPtr> body;
    std::vector<Declaration> vars;
    std::vector<Case> cases;
};

}  // namespace ksc
