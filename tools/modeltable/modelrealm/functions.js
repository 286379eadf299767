'use strict';
// Functions: the Function prototype (toString, apply, call), calls and construction of the realm's
// constructors and of script functions, Boolean, the error classes and RegExp, which the model
// names without implementing.

const RULES = require('../rules');
const { Unsettled, scriptSource } = require('../realm');
const { parseStatements } = require('../syntax');

module.exports = function functions(K) {
    const { R, G, rule, method, arg, isObject, callable, classOf, throwType, toText, toBoolean } = K;
    const FP = R.Function.prototype;
    const OP = R.Object.prototype;
    const booleanValueOf = R.Boolean.prototype.valueOf;

    // ---- script functions ----

    const scriptFunctions = new WeakSet();
    function scriptFunction(name) {
        const body = K.scripts[name];
        if (body === undefined) throw new Error('no script ' + name);
        const statements = parseStatements(scriptSource(body).replace(/arguments\[(\d)\]/g, '__argument$1'));
        const f = R.wrap((self, args) => K.runScript(statements, self, Array.from(args)));
        scriptFunctions.add(f);
        return f;
    }

    // ---- the Function prototype ----

    // The text Node gives a function: its scriptref wrapper's, or a native function's.
    function nodeFunctionText(f) {
        if (scriptFunctions.has(f)) return 'function () { return f.apply(this, arguments); }';
        if (K.nativeNames.has(f)) return `function ${K.nativeNames.get(f)}() { [native code] }`;
        return R.fnToString.call(f);
    }
    method(FP, 'toString', (self) => {
        if (self === FP ? rule(RULES.functionPrototypeClass) : classOf(self) !== 'Function') throwType('NoMessage');
        return rule(RULES.functionText) ? 'function () {}' : nodeFunctionText(self);
    }, 0);
    K.unimplemented(FP, 'bind');
    // The this of apply and call: an object as it is, a primitive made an object, the global
    // scope object for null and undefined (which a script function is given either way).
    const thisArgument = (t, fn) => {
        if (isObject(t)) return t;
        if (t === undefined || t === null) return scriptFunctions.has(fn) || rule(RULES.globalThis) ? G : t;
        return R.Object(t);
    };
    method(FP, 'apply', (self, args) => {
        if (!callable(self)) throwType('Using Function.prototype.apply on a non-callable object');
        const list = arg(args, 1);
        const values = [];
        if (isObject(list)) {
            for (let i = 0, n = K.lengthOf(list); i < n; i++) values.push(list[i]);
        } else if (list !== undefined && list !== null) {
            throwType('Second argument to Function.prototype.apply is not an object');
        }
        return call(self, thisArgument(arg(args, 0), self), values);
    }, 1);
    method(FP, 'call', (self, args) => {
        if (!callable(self)) throwType('Using Function.prototype.call on a non-callable object');
        return call(self, thisArgument(arg(args, 0), self), args.slice(1));
    }, 1);

    // ---- calls and construction ----

    // The realm's constructors: what new of each makes, and what a call of each gives.
    const constructors = new Map();
    const calledAsFunction = new Map();

    function call(fn, self, args) {
        if (!isObject(fn)) throwType('Invalid callv target #2');
        if (!callable(fn)) throwType('Invalid callv target #1');
        if (calledAsFunction.has(fn)) return calledAsFunction.get(fn)(args);
        return Reflect.apply(fn, self, args);
    }
    // new of a script function keeps the new object even when the script returns another, and
    // gives it a null prototype when the function's prototype is not an object.
    function construct(C, args) {
        if (!isObject(C)) throwType("Trying to construct something which isn't an object");
        if (constructors.has(C)) return constructors.get(C)(args);
        if (scriptFunctions.has(C)) {
            const o = K.makeObject();
            const p = C.prototype;
            Object.setPrototypeOf(o, isObject(p) ? p : rule(RULES.scriptNew) ? null : OP);
            const r = Reflect.apply(C, o, args);
            return isObject(r) && !rule(RULES.scriptNew) ? r : o;
        }
        throwType("Trying to construct something that isn't a function");
    }

    constructors.set(R.Object, (args) => (args.length >= 1 && isObject(args[0]) ? args[0] :
        args.length >= 1 && (typeof args[0] !== 'undefined' && args[0] !== null) ? R.Object(args[0]) : K.makeObject()));
    calledAsFunction.set(R.Object, (args) =>
        (args.length === 0 || args[0] === undefined || args[0] === null ? K.makeObject() : K.toObject(args[0])));
    constructors.set(R.Function, () => { throw new Unsettled('the Function constructor leaves its result untouched'); });

    // ---- Boolean ----

    constructors.set(R.Boolean, (args) => R.Object(args.length >= 1 ? toBoolean(args[0]) : false));
    calledAsFunction.set(R.Boolean, (args) => (args.length === 0 ? false : toBoolean(args[0])));
    method(R.Boolean.prototype, 'toString', (self) => {
        if (typeof self === 'boolean') return String(self);
        if (classOf(self) !== 'Boolean') throwType('Boolean.toString : object is not a Boolean');
        return String(booleanValueOf.call(self));
    }, 0, 0);
    method(R.Boolean.prototype, 'valueOf', (self) => {
        if (typeof self === 'boolean') return self;
        if (classOf(self) !== 'Boolean') throwType('Boolean.valueOf : object is not a Boolean');
        return booleanValueOf.call(self);
    }, 0, 0);

    // ---- errors ----

    for (const name of K.ERRORS) {
        method(R[name].prototype, 'toString', (self) => {
            if (!isObject(self) || (classOf(self) !== 'Error' && rule(RULES.errorToStringClass))) throwType('NoMessage');
            const n = self.name === undefined ? 'Error' : toText(self.name);
            const m = self.message === undefined ? '' : toText(self.message);
            return n === '' ? m : m === '' ? n : n + ': ' + m;
        }, 0, 0);
        // An error object holds its name and message as its own properties, neither enumerable nor
        // configurable, but writable (ECMA-262 gives it its message only, configurable).
        const make = (args) => {
            if (args.length >= 1 && typeof args[0] !== 'string') throw new Unsettled('an error message that is not a text');
            const e = new R[name](...args.slice(0, 1));
            if (!rule(RULES.errorAttributes)) return e;
            const writable = rule(RULES.errorWritable);
            for (const k of ['message', 'name'])
                Object.defineProperty(e, k, { value: k === 'name' ? name : (args.length >= 1 ? args[0] : ''), writable, enumerable: false, configurable: false });
            return e;
        };
        constructors.set(R[name], make);
        calledAsFunction.set(R[name], make);
    }

    // ---- RegExp: named, not implemented ----

    for (const n of ['toString', 'exec', 'test']) K.unimplemented(R.RegExp.prototype, n);
    const regExp = (args) => {
        if (rule(RULES.unimplemented)) K.throwReference('unimplemented function');
        return new R.RegExp(...args);
    };
    constructors.set(R.RegExp, regExp);
    calledAsFunction.set(R.RegExp, regExp);

    Object.assign(K, { scriptFunction, call, construct, constructors, calledAsFunction, scriptFunctions });
};
