'use strict';
// Node's side of a case (its answer, rendered as the game's harness renders one) and what it
// shares with the model's side (modelrealm.js): the errors that end a case, the clock, and the
// text of the scripts the cases call.

const vm = require('vm');

// A run-time error of the runner: it ends the game (the answer is "F:" and its message).
class Fatal extends Error {}
// A case the generator cannot answer by the model's rules (its text names why); listed, never run.
class Unsettled extends Error {}

// The time both realms' clocks read: a fixed instant with milliseconds, so that every run of the
// generator writes the same data.
const CLOCK = 1600000000123;

// The scripts the cases call through scriptref: their bodies are the same text in KSC and
// JavaScript, reading argument0 ... argument3 and this.
function scriptSource(body) {
    return 'var argument0 = arguments[0], argument1 = arguments[1], argument2 = arguments[2], ' +
        'argument3 = arguments[3];\n' + body;
}

// ---- Node ----

const NODE_PRELUDE = `
function __render(v) {
    var t = typeof v;
    if (t === "undefined") return "undefined";
    if (v === null) return "null";
    if (t === "boolean") return v ? "true" : "false";
    if (t === "number") return (v === 0 && 1 / v < 0) ? "n:-0" : "n:" + String(v);
    if (t === "string") return "s:" + v;
    if (t === "function") return "function";
    if (Array.isArray(v)) {
        var r = "[";
        for (var i = 0; i < v.length; i++) r += (i > 0 ? ", " : "") + (i in v ? __render(v[i]) : "hole");
        return r + "]";
    }
    var keys = Object.keys(v).sort();
    var r2 = "{";
    for (var j = 0; j < keys.length; j++) r2 += (j > 0 ? ", " : "") + keys[j] + ": " + __render(v[keys[j]]);
    return r2 + "}";
}
function __thrown(e) {
    if (typeof e === "object" && e !== null && e instanceof Error) return "E:" + e.name + ": " + e.message;
    return "E:" + __render(e);
}
function scriptref(f) { return function () { return f.apply(this, arguments); }; }
// The clock reads CLOCK: Date.now, new Date() and Date called as a function.
Date = (function (NativeDate) {
    function Date() {
        if (!new.target) return new NativeDate(${CLOCK}).toString();
        return Reflect.construct(NativeDate, arguments.length ? arguments : [${CLOCK}], new.target);
    }
    Object.defineProperty(Date, 'length', { value: 7 });
    Date.prototype = NativeDate.prototype;
    Date.UTC = NativeDate.UTC;
    Date.parse = NativeDate.parse;
    Date.now = function () { return ${CLOCK}; };
    return Date;
})(Date);
`;

// Each case runs in a context of its own: a case that stores into a built-in (Math.abs = 3, which
// the model refuses) must not change the next case's answer.
function nodeRealm(scripts) {
    let text = NODE_PRELUDE;
    for (const [name, body] of Object.entries(scripts)) text += `function ${name}() {\n${scriptSource(body)}\n}\n`;
    const prelude = new vm.Script(text);
    return {
        run(setup, expr) {
            const context = vm.createContext({});
            prelude.runInContext(context);
            const code = `(function () { try { ${setup}\n return __render(${expr}); } catch (e) { return __thrown(e); } })()`;
            return vm.runInContext(code, context, { timeout: 10000 });
        },
    };
}

module.exports = { nodeRealm, Fatal, Unsettled, CLOCK, scriptSource };
