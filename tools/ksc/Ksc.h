// KSC, the scripting language, compiled into bytecode assembly text (tools/bytecode/Assembler.h)
// laid out as a compiler lays it out, for tests and sample games.
//
// The language taken:
// - statements: `var a, b = 1`; `=` (also `:=`), `+= -= *= /= |= &= ^=`, `++`/`--` (prefix or
//   postfix, as statements); `if c s [else s]` (with an optional `then`); `while c s`;
//   `do s until c`; `repeat (n) s`; `for (init; c; step) s`; `switch (v) { case x: ... default: }`
//   with fall-through; `with (target) s`; `break`; `continue`; `return [value]` (a value must
//   start on the line of `return`); `exit`; `try s [catch (e) s] [finally s]`; `throw v`; calls of
//   built-ins and scripts; blocks in `{ }` or `begin end`; `;` between statements is optional.
// - expressions: numbers (`12`, `1.5`, `.5`, `$FF`, `0xFF`), strings in "" or '' (no escapes),
//   `true`, `false`; variables; `a[i]`, `a[i, j]`; `global.x`, `self.x`, `other.x`, `obj.x`,
//   `(expr).x`; `f(a, b)`; unary `- + ! not ~`; `* / div mod %`, `+ -`, `<< >>`, `& ^ |`,
//   comparisons `< <= == = != <> >= >`, then `&& and`, `^^ xor`, `|| or` (lowest), with
//   `&&` and `||` short-circuit. Comments `//` and `/* */`. Numbers may have an exponent (`1e21`,
//   `5e-324`); strings may hold the other quote and the escapes \\ \' \" \n \r \t \b \f \v \xHH
//   \uHHHH (a surrogate pair is one character), written as UTF-8.
// - with the object model (Names::objectModel, the games of header flag 0x8000) also: object
//   and array literals `{a: 1, "b c": 2, 3: x}`, `[1, 2]`; `e.name` and `e[key]` on any value
//   (a name that is a constant, `self` or `obj_a`, stays a scope; a number written out, `(5).x`,
//   is a value); calls of function values `f(x)`, `o.m(x)`, `o[k](x)`, `(e)(x)`; `new C(x)`;
//   `typeof e`; `e instanceof C`, `k in o`, `===`, `!==`, `>>>`; `this`; `scriptref(script)`,
//   the script as a function value; `for ([var] k in o) s`. Booleans are `true` and `false`;
//   the global object's names (`Math`, `JSON`, `NaN`, `undefined`, `parseInt` ...) read its
//   properties; `null` is the built-in variable of that name.
//
// Names, in this order: a `var` local of the code (declared earlier in the text) or a catch
// variable reads the local slot ([-7]); `self other all noone global` are the scopes -1 to -5;
// a built-in (engine) variable reads through self ([-1]); a resource or built-in constant is its
// number; anything else is an instance variable of self ([-1]). `argumentN` and `argument[n]`
// are built-in variables; the code's argument count is one more than the highest n used.
//
// Layout. Every value is a 16-byte variable on the stack (constants are pushed typed and
// converted); a condition is a 4-byte bool ("set.v.v", or "conv.v.b"). Arguments are pushed from
// the last to the first, so argument 0 is on top at the call. Labels are made unique per code.
// - if: cond, "bf else", then-part, "b end" (also when the then-part ends in ret, exit or a
//   branch), "else:", else-part, "end:".
// - && and ||: left, "bf/bt short", right, "b done", "short: push.e 0/1", "done:".
// - while and for: "top:" cond "bf end" body ["next:" step] "b top" "end:"; do-until: "top:"
//   body "next:" cond "bf top" "end:".
// - repeat: the count as an int32 stays on the stack for the whole loop: "dup.i 0",
//   "push.e 0", "set.i.i [<=]", "bt end", "top:" body "next:" "push.e 1", "sub.i.i", "dup.i 0",
//   "conv.i.b", "bt top", "end:" "popz.i".
// - switch: the value stays on the stack while the cases are tested ("dup.v 0", case value,
//   "set.v.v [==]", "bt case_k" for each, then "b default" or "b end"); the case bodies follow
//   in their order (falling through); "end:" "popz.v" pops it, on every path.
// - with: target as int32, "pushenv next", "body:" body, "next:" "popenv body", "end:".
// - break, continue, exit and return leave the blocks they cross, innermost first: a switch's
//   value "popz.v", a repeat's counter "popz.i", a with block "popenv" with type byte 0xF0 (a
//   break of the with block itself too, then "b end"), a try or catch block as below. A return
//   whose value would sit above what a switch, repeat or with block keeps on the stack (or above
//   an inlined finally block) keeps it in the local "__ksc_return" meanwhile, so that nothing
//   lies beneath the "ret". `return` without a value is "exit.i" (the caller gets 0).
// - strings: "push.s" of the text; a line end is "chr" of its code, and a ";" of a text that
//   holds a double quote a "push.s" of its own, joined to the rest by "add" (the assembly holds a
//   string on one line and starts a comment at a ";" outside quotes).
// - a[i, j] indexes row i * 32000 + j. `obj.x` with obj a constant from -5 up names the scope in
//   the instruction; any other scope is an int32 on the stack ("$.x$" in the text: the scope
//   from the stack, beneath an array index). A compound store pushes its scope and index once,
//   "dup.i" copies them for the read, and "pop.i.v" stores the value above them.
//
// The object model's layout. Its operators are the instructions' object-model forms: "add",
// "sub", "mul", "div", "mod", "and", "or", "xor", "shl", "shr" and "neg" with mode 1 ("add.v.v
// [0x100]"), ">>>" "shr.v.v [0x8100]", unary + "neg.v.v [0x200]", ~ "not.v.v [0x200]", a value
// as a condition "conv.v.b [0x100]", the comparisons "set.v.v" of kinds 7 (<), 8 (>), 9 (<=),
// 10 (>=), 11 (in), 12 (==), 13 (!=), 14 (===) and 15 (!==), a switch's cases kind 14; `div`
// stays "rem". true and false are "push.b" with "conv.b.v".
// - a property: the object's value, "push.v $name$ [-9]"; a global object's name reads the
//   global scope's ("call.i @@GlobalScope@@ [0]"); `this` is "call.i @@This@@ [0]".
//   A store: the value, the object, "pop.v.v $name$ [-9]"; a compound store: the object,
//   "dup.v 0", the read, the operand, the operator, "pop.i.v $name$ [-9]".
// - an element: the key, the object's value, "pushv.v [-10]"; a store: the value, the key, the
//   object, "popv.v.v [-10]"; compound: key, object, "dup.v 1", "pushv.v [-10]", operand,
//   operator, "popv.i.v [-10]". A built-in variable (`argument[1]`) and a member of a fixed
//   scope (`self.a[2]`) keep their array indexes.
// - a call of a function value: the arguments (the last first), the this-value, the function,
//   "call.v n". A method `o.m(x)` has o as this: o, "dup.v 0", "push.v $m$ [-9]"; `o[k](x)`:
//   o, "dup.v 0", k, "dup.v 0x111" (the swap form: k beneath the copy), "pushv.v [-10]"; any
//   other function (a local, a global object's name, `(e)`) has the global scope as this.
// - `new C(a, b)`: b, a, C, "call.i @@new@@ [3]"; `{k: v}`: v, "k", "call.i @@NewObject@@ [2]"
//   (the pairs from the last); `[a, b]`: b, a, "call.i @@NewArray@@ [2]"; `typeof e`: e,
//   "call.i @@typeof@@ [1]"; `v instanceof C`: v, C, "call.i @@instanceof@@ [2]";
//   `scriptref(s)`: the script's index + 100000, "call.i @@script_ref@@ [1]".
// - for-in: o, "call.i @@ForInIterator@@ [1]" into a local of its own; when that is undefined
//   (o null or undefined) the loop ends; "top:" the local, "call.i @@ForInIteratorGetNext@@
//   [1]", "dup.v 0", its typeof compared with "undefined" ("set.v.v [0x300]", "bt done"), the
//   name stored in the variable, the body, "b top"; "done:" "popz.v"; "end:" the local, "call.i
//   @@ForInIteratorDelete@@ [1]" and its result back into the local. break goes to "end:",
//   continue to "top:"; return and exit delete the iterator on their way out.
//
// try/catch/finally, with the helper built-ins. D is the stack depth where the try starts; a
// dispatch to one of the try's targets arrives with one thrown value above D.
//     push.i finally / push.e -1, conv.i.v       ; argument 1: finally target, or -1
//     push.i catch / push.e -1, conv.i.v         ; argument 0: catch target, or -1
//     call.i @@try_hook@@ [2], popz.v            ; record 1; depth D
//     <try block>
//     with finally: push.e 0, conv.i.v, b finally   (record 1 is unhooked at finally)
//     else: call.i @@try_unhook@@ [0], popz.v, b end
//   catch:                                       ; D + 16: the thrown value
//     call.i @@try_unhook@@ [0], popz.v          ; record 1 first: a throw in the catch block
//     pop.v.v $e$ [-7]                           ;   goes on outward; depth D
//     with finally: hook record 2 (catch -1, finally target), at depth D
//     <catch block>
//     call.i @@finish_catch@@ [0], popz.v
//     with finally: push.e 0, conv.i.v           ; falls into finally at D + 16
//   finally:                                     ; D + 16: a thrown value, or the 0 pushed
//     call.i @@try_unhook@@ [0], popz.v          ; record 1 or 2, whichever is still hooked
//     popz.v                                     ; D
//     <finally block>
//     call.i @@finish_finally@@ [0], popz.v      ; throws again what no catch took
//   end:                                         ; D
// Leaving a try block early (break, continue, return, exit) unhooks record 1 and runs a copy of
// the finally block; a catch block unhooks record 2 (when there is one), calls @@finish_catch@@
// and runs a copy of the finally block; a finally block calls @@finish_catch@@ (what it was
// throwing is dropped).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ksc {

// What the compiler asks of the game the code belongs to.
struct Names {
    // True for the engine's built-in variables (x, room, argument0, alarm ...).
    std::function<bool(const std::string&)> isBuiltinVariable{};
    // A resource's index or a built-in constant's value; nothing for any other name.
    std::function<std::optional<double>(const std::string&)> constant{};
    // The game has the script object model (header flag 0x8000): the language's object-model
    // forms are taken, and its operators are the object model's (see above).
    bool objectModel = false;
};

struct Compiled {
    std::string assembly;             // one instruction or label a line
    std::vector<std::string> locals;  // the code's locals in slot order (`var`s, catch variables)
    uint16_t argumentCount = 0;       // one more than the highest argument number used
};

// True with the code; false with "line N: what is wrong" in error.
bool Compile(const std::string& source, const Names& names, Compiled* out, std::string* error);

}  // namespace ksc
