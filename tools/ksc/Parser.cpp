/*
 * Turns a token list into a tree of statements by recursive descent. The statement loop runs up to
 * the End token, and a statement's first token picks the method that reads it. Expressions pass
 * from the loosest operators down to the tightest, then through prefix operators to a primary
 * value and its suffixes. The methods share one forward-moving cursor and one nesting counter, so
 * each must leave the cursor just after what it read. The first fault throws CompileError and ends
 * the parse, with no recovery.
 */
#include "tools/ksc/Parser.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/ksc/CompileError.h"

namespace ksc {
namespace {
namespace KW_LOCAL {

// Deeper nesting is refused rather than followed down the native stack (by the parser, the
// generator and the tree's destruction).
constexpr int kMaxNesting = 200;
// Bounds the tree's depth, which the nesting count can't do: "a + b + c + ..." is read by a loop
// and so adds no nesting, yet each operator puts the tree so far one level deeper.
constexpr int kMaxExpressionDepth = 1000;

// TakeName and Primary refuse these as names, and a bare "return" ends before them ("not"
// excepted). The comparison is case-sensitive.
const std::set<std::string> kKeywords = {
    "var", "if", "then", "else", "while", "do", "until", "repeat", "for", "switch", "case", "default", "with", "break",
    "continue", "return", "exit", "try", "catch", "finally", "throw", "begin", "end", "not", "and", "or", "xor", "div",
    "mod", "new", "typeof", "instanceof", "in"};

// "=" is also an equality operator inside expressions. The two don't clash because Simple reads
// its target with Postfix, which stops before any binary operator: "a = b = c" assigns the result
// of b == c to a.
const std::set<std::string> kAssignments = {"=", ":=", "+=", "-=", "*=", "/=", "|=", "&=", "^="};

std::string Describe(const Token& t) {
    switch (t.kind) {
    case TokenKind::End: return "the end of the text";
    case TokenKind::String: return "a string";
    case TokenKind::Number: return t.text;
    default: return "'" + t.text + "'";
    }
}

class Parser {
public:
    Parser(const std::vector<Token>& tokens, bool objectModel) : t_(tokens), objectModel_(objectModel) {}

    std::vector<StmtPtr> Run() {
        std::vector<StmtPtr> statements;
        while (Peek().kind != TokenKind::End) statements.push_back(Statement());
        return statements;
    }

private:
    // Counts the nesting of statements and expressions while one is being read.
    struct Nested {
        // Statement, Expression, Unary and NewExpression each hold one of these while they run. A
        // parenthesis costs two levels, one for Expression and one for Unary: in a top-level "x =
        // (...)", 98 nested parentheses reach 199 and the 99th fails at 201.
        explicit Nested(Parser* p) : p_(p) {
            if (++p_->depth_ > kMaxNesting) throw CompileError(p_->Peek().line, "the text is nested too deeply");
        }
        // Doesn't run when the constructor throws, so the count then stays one too high; the
        // exception ends the parse anyway.
        ~Nested() { --p_->depth_; }
        Parser* p_;
    };

    // A look past the end gives the last token again, so lookahead needs no bounds check by the
    // caller.
    const Token& Peek(size_t ahead = 0) const { return t_[std::min(at_ + ahead, t_.size() - 1)]; }
    // The last token is returned but not passed, so End can be met again and again. The reference
    // points into the token vector and stays valid when the cursor moves on.
    const Token& Take() { return t_[at_ < t_.size() - 1 ? at_++ : at_]; }
    // The kind is compared as well as the text, so a string whose content is "(" isn't taken for
    // the operator.
    bool IsOp(const char* op, size_t ahead = 0) const {
        return Peek(ahead).kind == TokenKind::Operator && Peek(ahead).text == op;
    }
    bool IsWord(const char* word) const { return Peek().kind == TokenKind::Name && Peek().text == word; }
    // The comma expression takes the token and yields true; when the test fails, the cursor stays
    // where it was.
    bool TakeOp(const char* op) { return IsOp(op) && (Take(), true); }
    bool TakeWord(const char* word) { return IsWord(word) && (Take(), true); }
    [[noreturn]] void Fail(const std::string& what) const { throw CompileError(Peek().line, what); }
    void Expect(const char* op, const char* where) {
        if (!TakeOp(op)) Fail(std::string("expected '") + op + "' " + where + ", found " + Describe(Peek()));
    }
    std::string TakeName(const char* what) {
        if (Peek().kind != TokenKind::Name || kKeywords.count(Peek().text))
            Fail(std::string("expected ") + what + ", found " + Describe(Peek()));
        return Take().text;
    }
    // A form of the object model, refused in a game without it.
    void RequireModel(const char* what) const {
        // Call it before taking the form's first token, since Fail reports the line of the token
        // at the cursor.
        if (!objectModel_) Fail(std::string(what) + " needs the object model (header flag 0x8000)");
    }

    static StmtPtr Make(StmtKind kind, int line) {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = line;
        return s;
    }
    static ExprPtr MakeExpr(ExprKind kind, int line, std::string text = "") {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = line;
        e->text = std::move(text);
        return e;
    }
    // A node whose parts are all in place: how deep its tree goes, a long chain of operators
    // counting as deep.
    static ExprPtr Finished(ExprPtr e) {
        // The parts carry their own depth already, so one look at the direct children is enough.
        // Call this after base and operands are filled in; a part added later wouldn't be counted.
        // An empty array literal gets depth 1.
        int deepest = e->base ? Depth(*e->base) : 0;
        for (const ExprPtr& o : e->operands) deepest = std::max(deepest, Depth(*o));
        e->depth = deepest + 1;
        if (e->depth > kMaxExpressionDepth)
            throw CompileError(e->line, "the expression is too long or nested too deeply");
        return e;
    }
    static int Depth(const Expr& e) { return e.depth; }

    StmtPtr Statement() {
        Nested nested(this);
        StmtPtr s = StatementProper();
        // The ";" is optional and belongs to the statement before it. That is why "if a b(); else
        // c();" works: the then part takes its ";" and If finds "else" next.
        TakeOp(";");
        return s;
    }

    StmtPtr StatementProper() {
        const int line = Peek().line;
        // An empty statement becomes an empty block. The ";" is left in place for Statement to
        // take.
        if (IsOp(";")) return Make(StmtKind::Block, line);
        if (TakeOp("{")) return Block(line, "}");
        if (TakeWord("begin")) return Block(line, "end");
        if (Peek().kind == TokenKind::Name) {
            const std::string word = Peek().text;
            if (word == "var") return Var();
            if (word == "if") return If();
            if (word == "while" || word == "with" || word == "repeat") return Loop(word);
            if (word == "do") return DoUntil();
            if (word == "for") return For();
            if (word == "switch") return Switch();
            if (word == "try") return Try();
            if (word == "break" || word == "continue" || word == "exit") {
                Take();
                const StmtKind kind = word == "break" ? StmtKind::Break
                                      : word == "continue" ? StmtKind::Continue
                                                           : StmtKind::Exit;
                return Make(kind, line);
            }
            if (word == "return") return Return();
            if (word == "throw") {
                Take();
                StmtPtr s = Make(StmtKind::Throw, line);
                s->value = Expression();
                return s;
            }
            if (kKeywords.count(word) && word != "not") Fail("'" + word + "' cannot start a statement");
        }
        return Simple();
    }

    // The opening "{" or "begin" is already taken, and line is where it stood. The closers don't
    // mix: in a block opened by "{", an "end" reaches StatementProper and is refused as a keyword.
    StmtPtr Block(int line, const char* close) {
        StmtPtr s = Make(StmtKind::Block, line);
        while (!(close[0] == '}' ? IsOp("}") : IsWord(close))) {
            // Tested before each statement so that the message names the line where the block was
            // opened, rather than complaining of a missing value at the end of the text.
            if (Peek().kind == TokenKind::End)
                Fail("the block of line " + std::to_string(line) + " is never closed");
            s->body.push_back(Statement());
        }
        Take();
        return s;
    }

    StmtPtr Var() {
        StmtPtr s = Make(StmtKind::Var, Take().line);
        do {
            Declaration d{TakeName("a local variable's name"), nullptr};
            // Without an initialiser the value stays null: "var a = 1, b" gives a with a value and
            // b with none.
            if (TakeOp("=") || TakeOp(":=")) d.value = Expression();
            s->vars.push_back(std::move(d));
        } while (TakeOp(","));
        return s;
    }

    StmtPtr If() {
        StmtPtr s = Make(StmtKind::If, Take().line);
        s->value = Expression();
        TakeWord("then");
        s->then = Statement();
        // An else goes to the innermost open if, as that one looks for it first.
        if (TakeWord("else")) s->otherwise = Statement();
        return s;
    }

    // while c [do] s; with t [do] s; repeat n s.
    StmtPtr Loop(const std::string& word) {
        const StmtKind kind = word == "while" ? StmtKind::While : word == "with" ? StmtKind::With : StmtKind::Repeat;
        StmtPtr s = Make(kind, Take().line);
        s->value = Expression();
        // After "while" and "with" a "do" is mere filler. After "repeat" it isn't skipped, so
        // there it opens a do-until loop as the body.
        if (kind != StmtKind::Repeat) TakeWord("do");
        s->then = Statement();
        return s;
    }

    StmtPtr DoUntil() {
        StmtPtr s = Make(StmtKind::DoUntil, Take().line);
        s->then = Statement();
        if (!TakeWord("until")) Fail("expected 'until' after the body of the do loop, found " + Describe(Peek()));
        s->value = Expression();
        return s;
    }

    StmtPtr For() {
        StmtPtr s = Make(StmtKind::For, Take().line);
        Expect("(", "after 'for'");
        const bool declared = IsWord("var");
        // Looks ahead without taking anything: the name and "in" stand at 0 and 1, or at 1 and 2
        // after "var". ForIn therefore starts with the cursor still on "var" or on the name.
        if (Peek(declared ? 1 : 0).kind == TokenKind::Name && !kKeywords.count(Peek(declared ? 1 : 0).text) &&
            Peek(declared ? 2 : 1).kind == TokenKind::Name && Peek(declared ? 2 : 1).text == "in")
            return ForIn(std::move(s), declared);
        // Var and Simple are called directly, not through Statement, which would take the ";" that
        // the next line expects. Each of the three parts may be empty and then stays null.
        if (!IsOp(";")) s->init = IsWord("var") ? Var() : Simple();
        Expect(";", "after the start of the for loop");
        if (!IsOp(";")) s->value = Expression();
        Expect(";", "after the condition of the for loop");
        if (!IsOp(")")) s->step = Simple();
        Expect(")", "after the step of the for loop");
        s->then = Statement();
        return s;
    }

    // for ([var] name in value) s, after its "(".
    StmtPtr ForIn(StmtPtr s, bool declared) {
        RequireModel("for-in");
        // The node For made is reused, which keeps the line of the "for".
        s->kind = StmtKind::ForIn;
        if (declared) Take();
        s->text = TakeName("the for-in variable's name");
        // With "var" the name is recorded twice: as the loop's variable in text and as a
        // declaration without a value.
        if (declared) s->vars.push_back(Declaration{s->text, nullptr});
        // This is the "in", which For has already checked.
        Take();
        s->value = Expression();
        Expect(")", "after the object of the for-in loop");
        s->then = Statement();
        return s;
    }

    StmtPtr Switch() {
        StmtPtr s = Make(StmtKind::Switch, Take().line);
        s->value = Expression();
        Expect("{", "to open the switch's cases");
        while (!TakeOp("}")) {
            const int line = Peek().line;
            if (TakeWord("case")) {
                s->cases.push_back(Case{line, Expression(), {}});
                Expect(":", "after the case's value");
            } else if (TakeWord("default")) {
                // A null value is what marks the default case for the generator.
                s->cases.push_back(Case{line, nullptr, {}});
                Expect(":", "after 'default'");
            } else if (Peek().kind == TokenKind::End) {
                Fail("the switch of line " + std::to_string(s->line) + " is never closed");
            } else if (s->cases.empty()) {
                Fail("a statement before the switch's first case");
            } else {
                // Statements go to the latest case, so in "case 1: case 2: f()" the first case has
                // an empty body and f() belongs to the second.
                s->cases.back().body.push_back(Statement());
            }
        }
        return s;
    }

    StmtPtr Try() {
        StmtPtr s = Make(StmtKind::Try, Take().line);
        s->then = Statement();
        if (TakeWord("catch")) {
            // Both "catch (e)" and "catch e" are read; the ")" is demanded only if the "(" was
            // there.
            const bool parenthesised = TakeOp("(");
            s->text = TakeName("the catch variable's name");
            if (parenthesised) Expect(")", "after the catch variable");
            s->otherwise = Statement();
        }
        if (TakeWord("finally")) s->finally = Statement();
        // The catch body is kept in otherwise and the finally body in finally; at least one must
        // be present.
        if (!s->otherwise && !s->finally) Fail("a try without catch or finally");
        return s;
    }

    // The value, when there is one, starts on the line of "return".
    StmtPtr Return() {
        const Token& word = Take();
        StmtPtr s = Make(StmtKind::Return, word.line);
        const Token& next = Peek();
        // A value must start on the same line: "return" followed by "x = 1" on the next line is a
        // return without a value and then an assignment. Keywords end it too, as in "if a return
        // else f()", but "not" doesn't because it begins a value.
        const bool ends = next.kind == TokenKind::End || next.line != word.line || IsOp(";") || IsOp("}") ||
                          (next.kind == TokenKind::Name && kKeywords.count(next.text) && next.text != "not");
        if (!ends) s->value = Expression();
        return s;
    }

    // An assignment, an increment or decrement, or a call.
    StmtPtr Simple() {
        const int line = Peek().line;
        if (IsOp("++") || IsOp("--")) {
            // "++i" and "i++" give the same node, with the operator in text and no value.
            StmtPtr s = Make(StmtKind::Assign, line);
            s->text = Take().text;
            s->target = Postfix();
            CheckTarget(*s->target);
            return s;
        }
        ExprPtr target = Postfix();
        if (Peek().kind == TokenKind::Operator && (kAssignments.count(Peek().text) || IsOp("++") || IsOp("--"))) {
            StmtPtr s = Make(StmtKind::Assign, line);
            s->text = Take().text;
            if (s->text == ":=") s->text = "=";
            // Must come before the move on the next line, which leaves target empty.
            CheckTarget(*target);
            s->target = std::move(target);
            if (s->text != "++" && s->text != "--") s->value = Expression();
            return s;
        }
        // A value on its own, such as "a" or "a.b", is refused here, on the line where the
        // statement starts.
        if (target->kind != ExprKind::Call && target->kind != ExprKind::Invoke && target->kind != ExprKind::New)
            throw CompileError(line, "an expression that is not a statement");
        StmtPtr s = Make(StmtKind::Call, line);
        s->value = std::move(target);
        return s;
    }

    static void CheckTarget(const Expr& e) {
        if (e.kind != ExprKind::Name && e.kind != ExprKind::Member && e.kind != ExprKind::Index)
            throw CompileError(e.line, "only a variable can be assigned");
    }

    // Operators by precedence, lowest first; each level's spellings and the operator they stand for.
    struct Level {
        // Each pair holds the spelling in the text and the operator stored in the tree, so "and"
        // and "&&" give equal nodes and later steps see one form.
        std::vector<std::pair<const char*, const char*>> spellings;
    };
    // The position in the list is the precedence, so moving a line changes how texts are read.
    // Comparisons stand before "|", "^" and "&" and thus bind looser: "a & 1 == 0" is (a & 1) ==
    // 0.
    static const std::vector<Level>& Levels() {
        static const std::vector<Level> levels = {
            {{{"||", "||"}, {"or", "||"}}},
            {{{"^^", "^^"}, {"xor", "^^"}}},
            {{{"&&", "&&"}, {"and", "&&"}}},
            {{{"<", "<"}, {"<=", "<="}, {"==", "=="}, {"=", "=="}, {"!=", "!="}, {"<>", "!="}, {">=", ">="},
              {">", ">"}, {"===", "==="}, {"!==", "!=="}, {"in", "in"}, {"instanceof", "instanceof"}}},
            {{{"|", "|"}}},
            {{{"^", "^"}}},
            {{{"&", "&"}}},
            {{{"<<", "<<"}, {">>", ">>"}, {">>>", ">>>"}}},
            {{{"+", "+"}, {"-", "-"}}},
            {{{"*", "*"}, {"/", "/"}, {"div", "div"}, {"mod", "mod"}, {"%", "mod"}}},
        };
        return levels;
    }

    // The entry for a whole expression, and the point where nesting is counted; each call goes
    // down through the ten operator levels before it reaches Unary.
    ExprPtr Expression() {
        Nested nested(this);
        return BinaryLevel(0);
    }

    // Left-associative operators of one level over the levels above it.
    ExprPtr BinaryLevel(size_t level) {
        if (level == Levels().size()) return Unary();
        ExprPtr left = BinaryLevel(level + 1);
        for (;;) {
            const char* op = nullptr;
            const Token& t = Peek();
            // Names are let in for word operators such as "div"; strings are kept out, so the
            // string "and" after a value isn't an operator.
            if (t.kind == TokenKind::Operator || t.kind == TokenKind::Name)
                for (const auto& [spelling, meaning] : Levels()[level].spellings)
                    if (t.text == spelling) op = meaning;
            if (!op) return left;
            // Compares the stored operator, not the spelling, and does so before the token is
            // taken, for the right line in the message.
            if (std::string(op) == "===" || std::string(op) == "!==" || std::string(op) == "in" ||
                std::string(op) == "instanceof" || std::string(op) == ">>>")
                RequireModel(("'" + std::string(op) + "'").c_str());
            const int line = Take().line;
            ExprPtr e = MakeExpr(ExprKind::Binary, line, op);
            e->operands.push_back(std::move(left));
            e->operands.push_back(BinaryLevel(level + 1));
            left = Finished(std::move(e));
        }
    }

    // Prefix operators bind tighter than the binary ones and looser than suffixes: "not a == b" is
    // (!a) == b, and "-a.b" negates a.b. Calling itself lets them stack, as in "!!a".
    ExprPtr Unary() {
        Nested nested(this);
        const Token& t = Peek();
        if (IsWord("typeof")) RequireModel("typeof");
        if (IsOp("-") || IsOp("+") || IsOp("!") || IsOp("~") || IsWord("not") || IsWord("typeof")) {
            const int line = Take().line;
            // t still refers to the operator after Take, since only the cursor moved.
            ExprPtr e = MakeExpr(ExprKind::Unary, line, t.text == "not" ? "!" : t.text);
            e->operands.push_back(Unary());
            return Finished(std::move(e));
        }
        return Postfix();
    }

    ExprPtr Postfix() { return Suffixes(Primary(), true); }

    // The members, indexes and (when calls is set) calls that follow a value.
    ExprPtr Suffixes(ExprPtr e, bool calls) {
        for (;;) {
            const int line = Peek().line;
            if (TakeOp(".")) {
                // Any name may follow, the language's words too ("o.default").
                if (Peek().kind != TokenKind::Name)
                    Fail("expected a variable's name after '.', found " + Describe(Peek()));
                ExprPtr m = MakeExpr(ExprKind::Member, line, Take().text);
                m->base = std::move(e);
                e = Finished(std::move(m));
            } else if (TakeOp("[")) {
                // Without the object model "a[0][1]" is refused, as its base is itself an index,
                // while "a[0, 1]" is accepted. An index takes at most two values.
                if (!objectModel_ && e->kind != ExprKind::Name && e->kind != ExprKind::Member)
                    throw CompileError(line, "only a variable can be indexed");
                ExprPtr index = MakeExpr(ExprKind::Index, line);
                index->operands.push_back(Expression());
                if (TakeOp(",")) index->operands.push_back(Expression());
                Expect("]", "after the array index");
                index->base = std::move(e);
                e = Finished(std::move(index));
            } else if (IsOp("(") && calls) {
                // Primary has already taken the "(" after a plain name, so this is reached for
                // calls of other values, such as "o.f(1)" or "f(1)(2)".
                if (!objectModel_) throw CompileError(line, "only a built-in or script can be called");
                Take();
                ExprPtr call = MakeExpr(ExprKind::Invoke, line);
                call->base = std::move(e);
                Arguments(call.get());
                e = Finished(std::move(call));
            } else {
                return e;
            }
        }
    }

    // The arguments after "(" up to ")".
    void Arguments(Expr* call) {
        if (TakeOp(")")) return;
        do call->operands.push_back(Expression());
        while (TakeOp(","));
        Expect(")", "after the arguments");
    }

    // {name: value, "name": value, 12: value} after its "{" (a comma may end the list).
    ExprPtr ObjectLiteral(int line) {
        ExprPtr e = MakeExpr(ExprKind::Object, line);
        while (!TakeOp("}")) {
            const Token& key = Peek();
            if (key.kind == TokenKind::Name || key.kind == TokenKind::String) {
                // Keywords are accepted as keys, as in {default: 1}.
                e->keys.push_back(Take().text);
            } else if (key.kind == TokenKind::Number && key.number == std::floor(key.number) && key.number >= 0 &&
                       key.number < 4294967296.0) {
                // Only whole numbers from 0 up to but not including 4294967296 get here, so the
                // cast loses nothing: 12 becomes the key "12", while 1.5 is refused.
                e->keys.push_back(std::to_string(static_cast<uint64_t>(Take().number)));
            } else {
                Fail("expected a property's name, found " + Describe(key));
            }
            Expect(":", "after the property's name");
            e->operands.push_back(Expression());
            if (!TakeOp(",")) {
                Expect("}", "after the object's properties");
                break;
            }
        }
        return Finished(std::move(e));
    }

    // Unlike an object literal, the list can't end with a comma: in "[1, 2,]" the "]" is met where
    // a value is expected.
    ExprPtr ArrayLiteral(int line) {
        ExprPtr e = MakeExpr(ExprKind::Array, line);
        if (!TakeOp("]")) {
            do e->operands.push_back(Expression());
            while (TakeOp(","));
            Expect("]", "after the array's elements");
        }
        return Finished(std::move(e));
    }

    // new C(arguments), C a value with its members and indexes but no calls; "new C" has none.
    ExprPtr NewExpression(int line) {
        // Counted here because "new new new ..." recurses through Primary alone and would bypass
        // the counts in Expression and Unary.
        Nested nested(this);
        ExprPtr e = MakeExpr(ExprKind::New, line);
        // In "new a.b(1).c" this reads a.b and stops at the "(", whose arguments then go to the
        // new; the ".c" is read by the Suffixes call in Postfix, with the new object as its base.
        e->base = Suffixes(Primary(false), false);
        if (TakeOp("(")) Arguments(e.get());
        return Finished(std::move(e));
    }

    // A name followed by "(" is a call unless calls is false (the constructor of a new).
    ExprPtr Primary(bool calls = true) {
        const Token& t = Peek();
        if (t.kind == TokenKind::Number) {
            ExprPtr e = MakeExpr(ExprKind::Number, t.line, t.text);
            e->number = Take().number;
            return e;
        }
        if (t.kind == TokenKind::String) return MakeExpr(ExprKind::String, t.line, Take().text);
        if (TakeOp("(")) {
            // No node records the parentheses; the grouping lives in the shape of the tree.
            ExprPtr e = Expression();
            Expect(")", "to close the parenthesis");
            return e;
        }
        // Applies only where a value is expected: a "{" at the start of a statement has already
        // been taken as a block.
        if (objectModel_ && IsOp("{")) return ObjectLiteral(Take().line);
        if (objectModel_ && IsOp("[")) return ArrayLiteral(Take().line);
        if (IsWord("new")) {
            RequireModel("new");
            return NewExpression(Take().line);
        }
        if (t.kind == TokenKind::Name && !kKeywords.count(t.text)) {
            const Token& name = Take();
            // With calls unset the "(" isn't even looked at, so it stays for NewExpression.
            if (!calls || !TakeOp("(")) return MakeExpr(ExprKind::Name, name.line, name.text);
            ExprPtr call = MakeExpr(ExprKind::Call, name.line, name.text);
            Arguments(call.get());
            return Finished(std::move(call));
        }
        Fail("expected a value, found " + Describe(t));
    }

    // Not a copy: the tokens must outlive the parser. There must be at least one, and the last
    // must be of kind End, since the loops in Run, Block and Switch rely on meeting it.
    const std::vector<Token>& t_;
    const bool objectModel_;
    size_t at_ = 0;
    // The number of Nested guards alive.
    int depth_ = 0;
};

}  // namespace KW_LOCAL
}  // namespace

std::vector<StmtPtr> Parse(const std::vector<Token>& tokens, bool objectModel) {
    return KW_LOCAL::Parser(tokens, objectModel).Run();
}

}  // namespace ksc
