'use strict';
// The object model in JavaScript: a realm whose built-ins follow the model's rules where they differ
// from ECMA-262 5.1, and an interpreter that evaluates a case's text with the model's operators.
//
// Each rule (rules.js) is a switch. Where the model's way and the other way part, the code asks
// rule(name), which records that the case reached the rule and says whether it is in force. With
// a rule switched off the realm goes the other way at that point: ECMA-262's (Node's) for a rule
// of the model, the object model's own word for a rule by which the runner departs from it. The
// generator switches each reached rule off in turn and names only those whose absence changes
// the answer.
//
// The realm is built by family, one file each in modelrealm/: the values and conversions, the
// properties, then the built-ins (objects, functions, numbers, Math, strings, arrays, JSON,
// dates) and the interpreter.

const vm = require('vm');
const RULES = require('./rules');
const { Fatal, Unsettled, CLOCK } = require('./realm');

const PARTS = ['values', 'properties', 'objects', 'functions', 'numbers', 'math', 'strings', 'arrays', 'json',
    'dates', 'interpreter'].map((name) => require('./modelrealm/' + name));

// slotNames: the names the game declares as instance variables, in slot order: an object holds
// a property of such a name in that slot, and walks its slots before anything else.
// off: the rules switched off.
// parts: further parts, applied after the model's own (the generator's tests plant faulty rules
// with them).
function modelRealm(scripts, slotNames, off = new Set(), parts = []) {
    const context = vm.createContext({});
    const G = vm.runInContext('this', context);
    // The realm's own objects, taken before anything is changed.
    const R = vm.runInContext(`({Object, Function, Array, String, Number, Boolean, Math, JSON, Date, RegExp, Error,
        TypeError, RangeError, ReferenceError, SyntaxError, EvalError, URIError,
        toStr: Object.prototype.toString, fnToString: Function.prototype.toString,
        wrap: function (impl) { return function () { return impl(this, arguments); }; },
        wrapNative: function (impl) { return function () { 'use strict'; return impl(this, arguments); }; },
        makeObject: function () { return {}; }, makeArray: function () { return []; }})`, context);

    const K = {
        scripts, slotNames, G, R, CLOCK,
        // The rules the case being evaluated reached.
        reached: new Set(),
        // The time values of the model's Date objects.
        timeOf: new WeakMap(),
        ERRORS: ['Error', 'EvalError', 'RangeError', 'ReferenceError', 'SyntaxError', 'TypeError', 'URIError'],
    };
    K.rule = (name) => {
        if (name === undefined) throw new Error('a rule without a name');
        K.reached.add(name);
        return !off.has(name);
    };
    // The model's value where it is not the standard's and the rule is in force, else the standard's.
    K.either = (name, mine, standard) => (Object.is(mine, standard) || K.rule(name) ? mine : standard);
    K.arg = (args, i) => (i < args.length ? args[i] : undefined);
    // A native function of the model, stored with the attributes (6 unless given). It takes its
    // this as given (a script function, as in ECMA-262, takes the global object for none).
    K.method = (target, name, impl, length, attributes = 6) => {
        const f = R.wrapNative((self, args) => impl(self, Array.from(args)));
        Object.defineProperty(f, 'length', { value: length, writable: false, enumerable: false, configurable: false });
        Object.defineProperty(target, name, {
            value: f, writable: (attributes & 4) !== 0, enumerable: (attributes & 1) !== 0,
            configurable: (attributes & 2) !== 0,
        });
        K.nativeNames.set(f, name);
        return f;
    };
    K.nativeNames = new WeakMap();
    // A member the model names but does not implement; without the rule, the realm's own.
    K.unimplemented = (target, name) => {
        const native = target[name];
        K.method(target, name, (self, args) => {
            if (K.rule(RULES.unimplemented)) K.throwReference('unimplemented function');
            return Reflect.apply(native, self, args);
        }, 0);
    };

    for (const part of PARTS.concat(parts)) part(K);

    return {
        // The answer text and the rules the case reached.
        run(setup, expr) {
            K.reached = new Set();
            let answer;
            try {
                answer = K.render(K.evaluateCase(setup, expr));
            } catch (e) {
                if (e instanceof Unsettled) throw e;
                if (e instanceof Error && !(e instanceof Fatal) && !(e instanceof R.Error)) throw e;
                answer = K.thrown(e);
            }
            return { answer, reached: [...K.reached] };
        },
    };
}

module.exports = { modelRealm };
