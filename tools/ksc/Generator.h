// The code generator: statements and expressions of the tree into assembly lines, in the layout
// Ksc.h describes.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/ksc/Ksc.h"
#include "tools/ksc/Syntax.h"

namespace ksc {

class Generator {
public:
    explicit Generator(const Names& names) : names_(names), model_(names.objectModel) {}

    void Statement(const Stmt& s);
    Compiled Result() const { return Compiled{text_, locals_, argumentCount_}; }

private:
    // A block that statements inside it may leave early, innermost last.
    struct Open {
        enum Kind { Loop, Repeat, Switch, With, TryBlock, CatchBlock, FinallyBlock } kind;
        std::string breakLabel{}, continueLabel{};  // where break and continue go ("" where they cannot)
        const Stmt* tryStatement = nullptr;     // TryBlock, CatchBlock: the try
        std::string iterator{};                 // Loop: the local holding a for-in's iterator
    };

    // Where a variable lives: its name, its scope (fixed in the instruction, or an expression
    // whose value goes on the stack) and its array indexes; or, with the object model, a
    // property or element of an object value.
    struct Place {
        enum Kind { Variable, Property, Element } kind = Variable;
        std::string name;
        int scope = -1;
        const Expr* scopeValue = nullptr;  // when set, the scope comes from the stack
        const Expr* row = nullptr;         // first index, or null
        const Expr* column = nullptr;      // second index, or null
        const Expr* object = nullptr;      // Property, Element: the object's value (null: the global scope)
        const Expr* key = nullptr;         // Element: the key's value
    };

    // Emission.
    void Emit(const std::string& instruction) { text_ += "    " + instruction + "\n"; }
    void Label(const std::string& label) { text_ += label + ":\n"; }
    std::string NewLabel(const char* what) { return what + std::to_string(++labels_); }
    void CallHelper(const char* name) {
        Emit(std::string("call.i ") + name + " [0]");
        Emit("popz.v");
    }

    // Expressions (Expressions.cpp).
    void Value(const Expr& e);      // one 16-byte value
    void Condition(const Expr& e);  // one 4-byte bool
    void Integer(const Expr& e);    // one 4-byte integer
    void Number(double value);
    void StringConstant(const std::string& text);
    void Binary(const Expr& e);
    void ShortCircuit(const Expr& e);
    void CallOf(const Expr& e);
    std::optional<double> ConstantOf(const Expr& e) const;
    bool IsLocal(const std::string& name) const;
    void DeclareLocal(const std::string& name);

    // The object model's forms (ObjectModel.cpp).
    std::string ModelForm(const std::string& instruction) const;  // the object model's form of an operator
    bool IsModelGlobal(const std::string& name) const;
    bool IsEngineVariable(const Expr& e) const;
    bool ModelValue(const Expr& e);  // true when it pushed the value of an object-model form
    void GlobalScope() { Emit("call.i @@GlobalScope@@ [0]"); }
    void ObjectLiteral(const Expr& e);
    void ArrayLiteral(const Expr& e);
    void NewOf(const Expr& e);
    void Invoke(const Expr& base, const std::vector<ExprPtr>& arguments);
    void CallNamed(const Expr& e);
    void ScriptReference(const Expr& e);
    void PushArguments(const std::vector<ExprPtr>& arguments, const Expr& at);
    void PushObject(const Place& p);
    void ForIn(const Stmt& s);
    void ReleaseIterator(const std::string& local);

    // Variables (Variables.cpp).
    std::optional<int> FixedScope(const Expr& e) const;
    Place PlaceOf(const Expr& e, bool storing);
    int PushReference(const Place& p);  // the scope and index entries; answers how many
    bool PacksInInt32(const Expr& row, const Expr& column) const;  // a constant 2-D index packs in int32
    std::string Operand(const Place& p) const;
    void Read(const Place& p);
    void Assign(const Stmt& s);

    // Statements (Statements.cpp, Try.cpp).
    void Body(const Stmt& s, Open open);
    void If(const Stmt& s);
    void While(const Stmt& s);
    void DoUntil(const Stmt& s);
    void For(const Stmt& s);
    void Repeat(const Stmt& s);
    void Switch(const Stmt& s);
    void With(const Stmt& s);
    void Try(const Stmt& s);
    void Hook(const std::string& catchTarget, const std::string& finallyTarget);

    // Leaving blocks early (Leaving.cpp).
    void Break(const Stmt& s);
    void Continue(const Stmt& s);
    void Return(const Stmt& s);
    void Exit();
    // Leaves the open blocks from the innermost down to (not including) the one at `keep`;
    // `pop` takes what switch and repeat keep on the stack.
    void Leave(size_t keep, bool pop);
    void InlineFinally(size_t at);

    const Names& names_;
    const bool model_;
    std::string text_;
    std::vector<std::string> locals_;
    uint16_t argumentCount_ = 0;
    int labels_ = 0;
    std::vector<Open> open_;
};

}  // namespace ksc
