'use strict';
// Two places to run a case: Node itself (its answer), and the model: a realm of its own whose
// built-ins follow the object model's rules, in which an interpreter evaluates the case's text
// with the model's operators. Both render the answer as the game's harness does.

const vm = require('vm');
const M = require('./model');
const RULES = require('./rules');
const { parseStatements, parseExpression } = require('./syntax');

// A run-time error of the runner: it ends the game (the answer is "F:" and its message).
class Fatal extends Error {}
// A case the generator cannot answer by the Parts (its text names why); never written.
class Unsettled extends Error {}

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
`;

function nodeRealm(scripts) {
    const context = vm.createContext({});
    let text = NODE_PRELUDE;
    for (const [name, body] of Object.entries(scripts)) text += `function ${name}() {\n${scriptSource(body)}\n}\n`;
    vm.runInContext(text, context);
    return {
        run(setup, expr) {
            const code = `(function () { try { ${setup}\n return __render(${expr}); } catch (e) { return __thrown(e); } })()`;
            return vm.runInContext(code, context, { timeout: 10000 });
        },
    };
}

module.exports = { nodeRealm, Fatal, Unsettled, scriptSource, RULES, M, parseStatements, parseExpression };
