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
//   `&&` and `||` short-circuit. Comments `//` and `/* */`.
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
// - a[i, j] indexes row i * 32000 + j. `obj.x` with obj a constant from -5 up names the scope in
//   the instruction; any other scope is an int32 on the stack ("$.x$" in the text: the scope
//   from the stack, beneath an array index). A compound store pushes its scope and index once,
//   "dup.i" copies them for the read, and "pop.i.v" stores the value above them.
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
};

struct Compiled {
    std::string assembly;             // one instruction or label a line
    std::vector<std::string> locals;  // the code's locals in slot order (`var`s, catch variables)
    uint16_t argumentCount = 0;       // one more than the highest argument number used
};

// True with the code; false with "line N: what is wrong" in error.
bool Compile(const std::string& source, const Names& names, Compiled* out, std::string* error);

}  // namespace ksc
