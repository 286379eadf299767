'use strict';
// The object model in JavaScript: a realm whose built-ins follow the Parts where they differ
// from ECMA-262 5.1, and an interpreter that evaluates a case's text with the model's operators.
// Each departure from what Node does notes its rule (rules.js) for the case being evaluated.

const vm = require('vm');
const M = require('./model');
const RULES = require('./rules');
const { Fatal, Unsettled, scriptSource } = require('./realm');
const { parseStatements, parseExpression } = require('./syntax');

// slotNames: the names the game declares as instance variables, in slot order: an object holds
// a property of such a name in that slot, and walks its slots before anything else.
function modelRealm(scripts, slotNames) {
    const context = vm.createContext({});
    const G = vm.runInContext('this', context);
    // The realm's own objects, taken before anything is changed.
    const R = vm.runInContext(`({Object, Function, Array, String, Number, Boolean, Math, JSON, Date, RegExp, Error,
        TypeError, RangeError, ReferenceError, SyntaxError, EvalError, URIError,
        toStr: Object.prototype.toString, fnToString: Function.prototype.toString,
        apply: Function.prototype.apply, call: Function.prototype.call,
        wrap: function (impl) { return function () { return impl(this, arguments); }; },
        makeObject: function () { return {}; }, makeArray: function () { return []; }})`, context);
    // The realm's own readers of wrapped values, kept before the prototypes are changed.
    const numberValueOf = R.Number.prototype.valueOf, stringValueOf = R.String.prototype.valueOf;
    const booleanValueOf = R.Boolean.prototype.valueOf;
    const ERRORS = ['Error', 'EvalError', 'RangeError', 'ReferenceError', 'SyntaxError', 'TypeError', 'URIError'];
    const errorPrototypes = new Set(ERRORS.map((n) => R[n].prototype));

    let noted = new Set();
    // The time values of the model's Date objects.
    const timeOf = new WeakMap();
    // Properties the model holds read-only where Node's are writable.
    const readOnly = new Map();
    const note = (rule) => noted.add(rule);

    // ---- classes, conversions ----

    const isObject = (v) => (typeof v === 'object' && v !== null) || typeof v === 'function';
    const nativeClass = (o) => R.toStr.call(o).slice(8, -1);
    function classOf(o) {
        if (o === R.Array.prototype) return '[[Array]]';
        if (o === R.String.prototype) return '[[String]]';
        if (o === R.Function.prototype) return '[[Function]]';
        if (o === R.Date.prototype) return 'Date';
        if (o === R.RegExp.prototype) return 'RegExp';
        if (errorPrototypes.has(o)) return 'Error';
        if (o === R.JSON || o === G) return 'Object';
        if (timeOf.has(o)) return 'Date';
        const c = nativeClass(o);
        return c === 'JSON' ? 'Object' : c;
    }
    const throwType = (m) => { throw new R.TypeError(m); };
    const throwRange = (m) => { throw new R.RangeError(m); };
    const throwReference = (m) => { throw new R.ReferenceError(m); };
    const throwSyntax = (m) => { throw new R.SyntaxError(m); };

    const callable = (v) => typeof v === 'function';

    // [[DefaultValue]]: "toString" first for the string hint (and a Date without a hint).
    function toPrimitive(v, hint) {
        if (!isObject(v)) return { ok: true, value: v };
        const order = hint === 'string' || (hint === undefined && classOf(v) === 'Date') ? ['toString', 'valueOf']
            : ['valueOf', 'toString'];
        for (const name of order) {
            const m = v[name];
            if (callable(m)) {
                const r = Reflect.apply(m, v, []);
                if (!isObject(r)) return { ok: true, value: r };
            }
        }
        return { ok: false };
    }

    function numberText(x) {
        const t = M.numberText(x);
        if (t !== String(x)) note(RULES.numberText);
        return t;
    }

    function textToNumber(s) {
        const model = M.toNumberText(s);
        const node = Number(s);
        if (!Object.is(model, node) && !(Number.isNaN(model) && Number.isNaN(node))) {
            const t = s.replace(/^[\s\u200b-\u200f\u2060\ufeff]+/, '');
            if (/^[+-]?0[xX]/.test(t.trim())) note(RULES.toNumberHex);
            else if (/^0[bBoO]/.test(t.trim())) note(RULES.toNumberEdition);
            else note(RULES.toNumberSpace);
        }
        return model;
    }

    // ToNumber; a value that has no primitive throws the caller's TypeError.
    function toNumber(v, failure = 'NoMessage') {
        if (typeof v === 'number') return v;
        if (typeof v === 'boolean') return v ? 1 : 0;
        if (v === null) return 0;
        if (v === undefined) return NaN;
        if (typeof v === 'string') return textToNumber(v);
        const p = toPrimitive(v, 'number');
        if (!p.ok) throwType(failure);
        return toNumber(p.value, failure);
    }

    function toText(v, failure = 'NoMessage') {
        if (typeof v === 'string') return v;
        if (typeof v === 'number') return v === 0 ? '0' : numberText(v);
        if (v === undefined) return 'undefined';
        if (v === null) return 'null';
        if (typeof v === 'boolean') return v ? 'true' : 'false';
        const p = toPrimitive(v, 'string');
        if (!p.ok) throwType(failure);
        return toText(p.value, failure);
    }

    const toBoolean = (v) => !!v;

    function toInteger(v) {
        const n = toNumber(v);
        if (Number.isNaN(n)) return 0;
        if (!Number.isFinite(n) || n === 0) return n;
        return Math.sign(n) * Math.floor(Math.abs(n));
    }

    function int32(v, failure) {
        const n = toNumber(v, failure);
        const r = M.toInt32(n);
        if (r !== (n | 0)) note(RULES.int32);
        return r;
    }
    function uint32(v, failure) {
        const n = toNumber(v, failure);
        const r = M.toUint32(n);
        if (r !== n >>> 0) note(RULES.int32);
        return r;
    }

    function toObject(v) {
        if (isObject(v)) return v;
        if (v === null || v === undefined) throwType('unable to convert to object');
        return R.Object(v);
    }

    const typeOf = (v) => {
        if (v === undefined) return 'undefined';
        if (v === null) return 'object';
        return typeof v;
    };

    // ---- defining the realm's functions ----

    // A native function of the model: not constructible unless marked.
    const constructible = new WeakSet();
    function method(target, name, impl, length, attributes = 6) {
        // The arguments as an array of this side (the realm's arrays have the model's methods).
        const f = R.wrap((self, args) => impl(self, Array.from(args)));
        Object.defineProperty(f, 'length', { value: length, writable: false, enumerable: false, configurable: false });
        Object.defineProperty(target, name, {
            value: f, writable: (attributes & 4) !== 0, enumerable: (attributes & 1) !== 0,
            configurable: (attributes & 2) !== 0,
        });
        return f;
    }
    function unimplemented(target, name) {
        method(target, name, () => { note(RULES.unimplemented); throwReference('unimplemented function'); }, 0);
    }
    const arg = (args, i) => (i < args.length ? args[i] : undefined);

    // ---- the global functions ----

    method(G, 'isNaN', (self, args) => Number.isNaN(toNumber(arg(args, 0))), 0);
    method(G, 'isFinite', (self, args) => Number.isFinite(toNumber(arg(args, 0))), 0);
    for (const n of ['decodeURI', 'decodeURIComponent', 'encodeURI', 'encodeURIComponent']) unimplemented(G, n);

    const PARSE_SPACE = [0x09, 0x0a, 0x0c, 0x0d, 0x20];
    function parseSpaceSkip(s) {
        let i = 0;
        while (i < s.length && PARSE_SPACE.includes(s.charCodeAt(i))) i++;
        if (s.slice(i) !== s.slice(i).replace(/^\s+/, '')) note(RULES.parseSpace);
        return s.slice(i);
    }
    method(G, 'parseInt', (self, args) => {
        if (args.length === 0) return NaN;
        let s = parseSpaceSkip(toText(args[0], 'parseInt expects a string as the first argument'));
        let sign = 1;
        if (s[0] === '-') sign = -1;
        if (s[0] === '-' || s[0] === '+') s = s.slice(1);
        let r = int32(arg(args, 1));
        if (r === 0) {
            r = 10;
            if (/^0[xX]/.test(s)) { r = 16; s = s.slice(2); }
        } else {
            if (r < 2 || r > 36) return NaN;
            if (r === 16 && /^0[xX]/.test(s)) s = s.slice(2);
        }
        const digit = (c) => {
            const d = parseInt(c, 36);
            return /^[0-9a-zA-Z]$/.test(c) && d < r ? d : -1;
        };
        if (s.length === 0 || digit(s[0]) < 0) return NaN;
        let v = 0;
        for (let i = 0; i < s.length && digit(s[i]) >= 0; i++) v = (Math.imul(v, r) + digit(s[i])) | 0;
        const result = (Math.imul(sign, v) | 0) + 0;
        const node = Reflect.apply(parseInt, undefined, args.map((a) => (typeof a === 'string' || typeof a === 'number' ? a : String(a))));
        if (!Object.is(result, node) && !(Number.isNaN(node) && Number.isNaN(result))) note(RULES.parseInt32);
        return result;
    }, 0);
    method(G, 'parseFloat', (self, args) => {
        if (args.length === 0) return NaN;
        const s = parseSpaceSkip(toText(args[0], 'parseFloat expects a string as the first argument'));
        const read = M.strtodPrefix(s);
        if (!read || !Number.isFinite(read.value)) {
            if (/^[+-]?Infinity/.test(s) || (read && !Number.isFinite(read.value))) note(RULES.parseFloatInfinity);
            return NaN;
        }
        return read.value;
    }, 0);

    // ---- Object (the constructor's members check their first argument) ----

    const ObjectCtor = R.Object;
    const requireObject = (args, allowNull) => {
        const o = arg(args, 0);
        if (args.length < 1 || !(isObject(o) || (allowNull && o === null))) {
            note(RULES.objectNoMessage);
            throwType('NoMessage');
        }
        return o;
    };
    // The own property names a walk yields: an array's elements (by index), then the property
    // list in bucket order. mask 1: the enumerable ones only.
    function ownNames(o, enumerableOnly) {
        const names = Reflect.ownKeys(o).filter((k) => typeof k === 'string');
        const isArray = classOf(o) === 'Array';
        const elements = isArray ? names.filter((k) => /^(0|[1-9]\d*)$/.test(k) && Number(k) < o.length) : [];
        const slots = slotNames.filter((k) => names.includes(k) && !elements.includes(k));
        const listed = names.filter((k) => !elements.includes(k) && !slots.includes(k));
        const all = slots.concat(elements, listOrder(o, listed));
        if (all.join(',') !== names.join(',')) note(RULES.objectOrder);
        return all.filter((k) => !enumerableOnly || Object.getOwnPropertyDescriptor(o, k).enumerable);
    }
    // The insertion order of an object's listed names is JavaScript's own order, except that
    // JavaScript puts integer names first; the model keeps them in the order they came.
    const insertion = new WeakMap();
    function listOrder(o, names) {
        const known = insertion.get(o);
        let seq = names;
        if (known) seq = known.filter((k) => names.includes(k)).concat(names.filter((k) => !known.includes(k)));
        else if (names.some((k) => /^\d+$/.test(k)) && names.some((k) => !/^\d+$/.test(k)))
            throw new Unsettled('the insertion order of integer names is not known');
        return M.listOrder(seq);
    }
    const remember = (o, name) => {
        const list = insertion.get(o) || [];
        if (!list.includes(name)) list.push(name);
        insertion.set(o, list);
    };

    method(ObjectCtor, 'keys', (self, args) => makeArray(ownNames(requireObject(args), true)), 1);
    method(ObjectCtor, 'getOwnPropertyNames', (self, args) => makeArray(ownNames(requireObject(args), false)), 1);
    method(ObjectCtor, 'getPrototypeOf', (self, args) => Object.getPrototypeOf(requireObject(args)), 1);
    method(ObjectCtor, 'preventExtensions', (self, args) => Object.preventExtensions(requireObject(args)), 1);
    method(ObjectCtor, 'isExtensible', (self, args) => Object.isExtensible(requireObject(args)), 1);
    const noArrays = (o) => {
        if (isArray(o) && o.length > 0) throw new Unsettled('freeze or seal of an array with elements');
        return o;
    };
    method(ObjectCtor, 'freeze', (self, args) => Object.freeze(noArrays(requireObject(args))), 1);
    method(ObjectCtor, 'seal', (self, args) => Object.seal(noArrays(requireObject(args))), 1);
    const sealedTest = (frozen) => (self, args) => {
        const o = requireObject(args);
        const names = ownNames(o, true);
        let answer = true;
        for (const k of names) {
            const d = Object.getOwnPropertyDescriptor(o, k);
            if (d.configurable) answer = false;
            if (frozen && 'value' in d && d.value !== undefined && d.writable) answer = false;
        }
        if (Object.isExtensible(o)) answer = false;
        if (answer !== (frozen ? Object.isFrozen(o) : Object.isSealed(o))) note(RULES.sealedEnumerable);
        return answer;
    };
    method(ObjectCtor, 'isSealed', sealedTest(false), 1);
    method(ObjectCtor, 'isFrozen', sealedTest(true), 1);
    // A descriptor as the model reads one: the fields it holds, and the whole property it
    // describes with every field it lacks false (or, for the value, undefined).
    function descriptorOf(d) {
        if (!isObject(d)) throwType('NoMessage');
        const out = {};
        for (const f of ['value', 'enumerable', 'configurable', 'writable', 'get', 'set']) if (f in d) out[f] = d[f];
        if ('value' in out || 'writable' in out) if ('get' in out || 'set' in out) throwType('NoMessage');
        for (const f of ['get', 'set']) if (f in out && out[f] !== undefined && !callable(out[f])) throwType('NoMessage');
        for (const f of ['enumerable', 'configurable', 'writable']) if (f in out) out[f] = toBoolean(out[f]);
        const accessor = 'get' in out || 'set' in out;
        const whole = { enumerable: !!out.enumerable, configurable: !!out.configurable };
        if (accessor) Object.assign(whole, { get: out.get, set: out.set });
        else Object.assign(whole, { value: out.value, writable: !!out.writable });
        return { given: out, whole, accessor };
    }
    // A definition: over an own data property the fields the descriptor lacks are the
    // property's own; a definition that turns a data property into an accessor, or the other way,
    // ends the game with the model's run-time error.
    function define(o, name, descriptor) {
        if (isArray(o) && /^\d*$/.test(name)) throw new Unsettled('a definition of an array\'s index');
        const current = Object.getOwnPropertyDescriptor(o, name);
        let d = descriptor.whole;
        if (current) {
            if (isAccessor(current) || descriptor.accessor) {
                if (!isAccessor(current) && current.value !== undefined) throw new Fatal('one of these is an accessor i guess??');
                throw new Unsettled('a definition over an accessor');
            }
            const g = descriptor.given;
            d = {};
            for (const f of ['value', 'writable', 'enumerable', 'configurable']) d[f] = f in g ? g[f] : current[f];
        }
        try {
            Object.defineProperty(o, name, d);
        } catch (e) {
            throwType('NoMessage');
        }
        remember(o, name);
    }
    method(ObjectCtor, 'defineProperty', (self, args) => {
        const o = requireObject(args);
        define(o, toText(arg(args, 1)), descriptorOf(arg(args, 2)));
        return o;
    }, 3);
    method(ObjectCtor, 'getOwnPropertyDescriptor', (self, args) => {
        const o = requireObject(args);
        const d = Object.getOwnPropertyDescriptor(o, toText(arg(args, 1), 'Could not convert property name to a string'));
        if (!d) return undefined;
        if (!isAccessor(d) && d.value === undefined) { note(RULES.undefinedIsAbsent); return undefined; }
        const out = makeObject();
        for (const k of Object.keys(d)) { out[k] = d[k]; remember(out, k); }
        return out;
    }, 2);
    method(ObjectCtor, 'create', (self, args) => {
        const p = requireObject(args, true);
        const o = Object.create(p);
        if (args.length > 1) defineAll(o, args[1]);
        return o;
    }, 2);
    function defineAll(o, props) {
        if (!isObject(props)) throwType('NoMessage');
        const pending = ownNames(props, true).map((k) => [k, descriptorOf(props[k])]);
        for (const [k, d] of pending) define(o, k, d);
    }
    method(ObjectCtor, 'defineProperties', (self, args) => {
        const o = requireObject(args);
        defineAll(o, arg(args, 1));
        return o;
    }, 2);

    const OP = R.Object.prototype;
    method(OP, 'toString', (self) => {
        if (self === G) note(RULES.globalThis);
        const c = self === undefined || self === null ? classOf(G) : classOf(toObject(self));
        const text = '[object ' + c + ']';
        if (text !== R.toStr.call(self)) note(RULES.objectClass);
        return text;
    }, 0);
    method(OP, 'propertyIsEnumerable', (self, args) => {
        const d = Object.getOwnPropertyDescriptor(toObject(self), toText(arg(args, 0)));
        note(RULES.numberedBools);
        return d && d.value !== undefined && d.enumerable ? 1 : 0;
    }, 0);
    method(OP, 'isPrototypeOf', (self, args) => {
        note(RULES.numberedBools);
        const v = arg(args, 0);
        if (!isObject(v)) return 0;
        for (let p = Object.getPrototypeOf(v); p; p = Object.getPrototypeOf(p)) if (p === self) return 1;
        return 0;
    }, 0);

    // ---- Function ----

    const FP = R.Function.prototype;
    method(FP, 'toString', (self) => {
        if (self === FP) note(RULES.functionPrototypeClass);
        if (classOf(self) !== 'Function') throwType('NoMessage');
        note(RULES.functionText);
        return 'function () {}';
    }, 0);
    unimplemented(FP, 'bind');
    // The this of apply and call: an object as it is, a primitive made an object, the global
    // scope object for null and undefined.
    const thisArgument = (t) => {
        if (isObject(t)) return t;
        if (t === undefined || t === null) { note(RULES.globalThis); return G; }
        return R.Object(t);
    };
    method(FP, 'apply', (self, args) => {
        if (!callable(self)) throwType('Using Function.prototype.apply on a non-callable object');
        const list = arg(args, 1);
        let values = [];
        if (isObject(list)) {
            for (let i = 0, n = lengthOf(list); i < n; i++) values.push(list[i]);
        } else if (list !== undefined && list !== null) {
            throwType('Second argument to Function.prototype.apply is not an object');
        }
        return call(self, thisArgument(arg(args, 0)), values);
    }, 1);
    method(FP, 'call', (self, args) => {
        if (!callable(self)) throwType('Using Function.prototype.call on a non-callable object');
        return call(self, thisArgument(arg(args, 0)), args.slice(1));
    }, 1);
    for (const n of ['toString', 'exec', 'test']) unimplemented(R.RegExp.prototype, n);

    // ---- Number ----

    const NP = R.Number.prototype;
    const numberValue = (self, message) => {
        if (classOf(self) !== 'Number') throwType(message);
        return numberValueOf.call(self);
    };
    const primitiveNumber = (self) => {
        if (typeof self === 'number') return self;
        try { return numberValueOf.call(self); } catch (e) { throw new Unsettled('no [[PrimitiveValue]]'); }
    };
    const nativeNP = {};
    for (const k of ['toString', 'toFixed', 'toExponential', 'toPrecision', 'toLocaleString', 'valueOf'])
        nativeNP[k] = NP[k];
    method(NP, 'toString', (self, args) => {
        const x = numberValue(typeof self === 'number' ? R.Object(self) : self,
            'Cannot use Number.prototype.toString on an object which is not of type Number.');
        if (args.length !== 1 || args[0] === undefined) {
            if (args.length > 1) note(RULES.radixOne);
            return toText(x);
        }
        const radix = M.toInt32(toInteger(args[0]));
        if (radix === 10) return toText(x);
        if (radix < 2 || radix > 36) throwRange('Number.prototype.toString radix must be between 2 and 36 inclusive.');
        return radixText(x, radix);
    }, 0);
    function radixText(x, radix) {
        if (Number.isNaN(x)) return 'NaN';
        if (!Number.isFinite(x)) return x > 0 ? 'Infinity' : '-Infinity';
        const digits = '0123456789abcdefghijklmnopqrstuvwxyz';
        const mag = Math.abs(x);
        let whole = Math.trunc(mag), fraction = mag - whole;
        let text = '';
        if (whole === 0) text = '0';
        while (whole > 0) {
            text = digits[Math.trunc(whole % radix)] + text;
            whole = Math.floor(whole / radix);
        }
        if (fraction !== 0) {
            if ((radix & (radix - 1)) !== 0) throw new Unsettled('a fraction in a radix that may not end');
            text += '.';
            while (fraction !== 0) {
                const t = fraction * radix;
                const d = Math.trunc(t);
                text += digits[d];
                fraction = t - d;
            }
        }
        const result = (x < 0 ? '-' : '') + text;
        if (result !== nativeNP.toString.call(x, radix)) note(RULES.radix);
        return result;
    }
    method(NP, 'toLocaleString', (self) => {
        const x = numberValue(typeof self === 'number' ? R.Object(self) : self, 'NoMessage');
        const t = toText(x);
        if (t !== nativeNP.toLocaleString.call(x)) note(RULES.localeNumber);
        return t;
    }, 0);
    method(NP, 'valueOf', (self) => numberValue(typeof self === 'number' ? R.Object(self) : self, 'NoMessage'), 0);
    const digitCount = (v, message) => {
        const d = toInteger(v);
        if (d < 0 || d > 20) {
            if (d > 20 && d <= 100) note(RULES.digitsRange);
            throwRange(message);
        }
        return d;
    };
    const compareNative = (mine, nativeCall, rule) => {
        if (mine.length > 255) throw new Unsettled('a number text longer than the 256-byte buffer');
        let native;
        try { native = nativeCall(); } catch (e) { native = e; }
        if (mine !== native) note(rule);
        return mine;
    };
    method(NP, 'toFixed', (self, args) => {
        const x = primitiveNumber(self);
        const d = digitCount(arg(args, 0), 'Number.prototype.toFixed fraction digits should be >= 1 and <= 20');
        let t;
        if (Number.isNaN(x)) t = 'NaN';
        else if (Math.abs(x) >= 1e21) {
            t = toText(x);
            if (x <= -1e21) note(RULES.toFixedLarge);
        } else t = M.printfF(x, d);
        return compareNative(t, () => nativeNP.toFixed.call(x, d), RULES.toFixed);
    }, 1);
    method(NP, 'toExponential', (self, args) => {
        const x = primitiveNumber(self);
        const given = args.length > 0 && args[0] !== undefined;
        const d = given ? digitCount(args[0], 'Number.prototype.toExponential fraction digits should be >= 1 and <= 20') : 5;
        if (!Number.isFinite(x) && !Number.isNaN(x)) throw new Unsettled('toExponential of an infinity');
        const t = Number.isNaN(x) ? 'NaN' : M.printfE(x, d);
        return compareNative(t, () => nativeNP.toExponential.call(x, given ? d : undefined), RULES.toExponential);
    }, 1);
    method(NP, 'toPrecision', (self, args) => {
        const x = primitiveNumber(self);
        if (args.length === 0 || args[0] === undefined) return Number.isNaN(x) ? 'NaN' : toText(x);
        const p = toInteger(args[0]);
        if (p < 1 || p > 20) {
            if (p > 20 && p <= 100) note(RULES.digitsRange);
            throwRange('Number.prototype.toPrecision fraction digits should be > 1 and <= 20');
        }
        if (!Number.isFinite(x) && !Number.isNaN(x)) throw new Unsettled('toPrecision of an infinity');
        let t;
        if (Number.isNaN(x)) t = 'NaN';
        else {
            t = M.printfG(x, p);
            if (p > t.length && !t.includes('.')) t = M.printfF(x, p - t.length);
        }
        return compareNative(t, () => nativeNP.toPrecision.call(x, p), RULES.toPrecision);
    }, 1);
    // Number called: ToNumber; constructed: a Number object.
    const NumberCtor = R.Number;

    // ---- Math ----

    const MathObject = R.Math;
    const nativeMath = {};
    for (const k of Object.getOwnPropertyNames(Math)) nativeMath[k] = Math[k];
    const one = (name, f) => {
        method(MathObject, name, (self, args) => {
            if (args.length === 0) { note(RULES.mathArguments); return NaN; }
            return f(toNumber(args[0]));
        }, 0, 0);
        readOnly.set(MathObject, (readOnly.get(MathObject) || []).concat(name));
    };
    for (const k of ['abs', 'acos', 'asin', 'atan', 'ceil', 'cos', 'exp', 'floor', 'log', 'sin', 'sqrt', 'tan'])
        one(k, (x) => nativeMath[k](x));
    one('round', (x) => {
        let r;
        if (Number.isNaN(x) || x >= 2147483647.5 || x < -2147483648.5) r = -2147483648;
        else {
            const f = Math.floor(x), diff = x - f;
            r = diff > 0.5 ? f + 1 : diff < 0.5 ? f : (f % 2 === 0 ? f : f + 1);
            if (r < -2147483648 || r > 2147483647) r = -2147483648;
            r += 0;
        }
        if (!Object.is(r, Math.round(x))) note(RULES.mathRound);
        return r;
    });
    method(MathObject, 'atan2', (self, args) => {
        if (args.length < 2) { note(RULES.mathArguments); return NaN; }
        return Math.atan2(toNumber(args[0]), toNumber(args[1]));
    }, 0, 0);
    method(MathObject, 'pow', (self, args) => {
        if (args.length < 2) { note(RULES.mathArguments); return NaN; }
        const y = toNumber(args[1]), x = toNumber(args[0]);
        const t32 = (v) => (Number.isFinite(v) && Math.abs(v) < 2 ** 31 ? Math.trunc(v) : NaN);
        let r;
        if (Number.isNaN(y)) r = NaN;
        else if (y === 0) r = 1;
        else if (Number.isNaN(x)) r = NaN;
        else if (!Number.isFinite(y)) r = Math.pow(x, y);
        else if (x === 0 || !Number.isFinite(x)) {
            const odd = y === t32(y) && Math.abs(t32(y) % 2) === 1;
            if (Number.isFinite(x)) r = y > 0 ? (odd ? x : 0) : (odd && Object.is(x, -0) ? -Infinity : Infinity);
            else r = y > 0 ? (x < 0 && odd ? -Infinity : Infinity) : (x < 0 && odd ? -0 : 0);
        } else if (x < 0 && y !== t32(y)) r = NaN;
        else r = Math.pow(x, y);
        if (!Object.is(r, Math.pow(x, y))) note(RULES.mathPow);
        return r;
    }, 0, 0);
    const extreme = (name, start, better) => method(MathObject, name, (self, args) => {
        let r = start;
        for (const a of args) {
            const v = toNumber(a);
            if (Number.isNaN(r)) continue;
            if (Number.isNaN(v) || better(v, r)) r = v;
        }
        if (!Object.is(r, nativeMath[name](...args.map((a) => (isObject(a) ? NaN : a))))) note(RULES.mathSignedZero);
        return r;
    }, 0, 0);
    extreme('max', -Infinity, (v, r) => v > r);
    extreme('min', Infinity, (v, r) => v < r);
    method(MathObject, 'random', () => Math.floor(Math.random() * 32768) / 32767, 0, 0);
    readOnly.set(MathObject, (readOnly.get(MathObject) || []).concat(['atan2', 'pow', 'max', 'min', 'random']));

    // ---- String ----

    const SP = R.String.prototype;
    const nativeSP = {};
    for (const k of Object.getOwnPropertyNames(String.prototype)) nativeSP[k] = String.prototype[k];
    const selfText = (self) => toText(self);
    method(SP, 'toString', (self) => {
        if (typeof self === 'string') return self;
        if (classOf(self) !== 'String') { if (self === SP) note(RULES.stringObject); throwType('NoMessage'); }
        return stringValueOf.call(self);
    }, 0);
    Object.defineProperty(SP, 'valueOf', { value: SP.toString, writable: true, configurable: true, enumerable: false });
    const unitAt = (s, i) => (i >= 0 && i < s.length ? s.charCodeAt(i) : 0);
    method(SP, 'charAt', (self, args) => {
        const u = unitAt(selfText(self), toInteger(arg(args, 0)));
        return u === 0 ? '' : String.fromCharCode(u);
    }, 1);
    method(SP, 'charCodeAt', (self, args) => {
        const s = selfText(self), i = toInteger(arg(args, 0));
        if (!(i >= 0 && i < s.length)) note(RULES.charCodeAtOutside);
        return unitAt(s, i);
    }, 1);
    method(SP, 'concat', (self, args) => args.reduce((t, a) => t + toText(a), selfText(self)), 1);
    method(SP, 'indexOf', (self, args) => {
        const s = selfText(self), search = toText(arg(args, 0));
        const start = Math.min(Math.max(args.length >= 2 ? toInteger(args[1]) : 0, 0), s.length);
        return nativeSP.indexOf.call(s, search, start);
    }, 1);
    method(SP, 'lastIndexOf', (self, args) => {
        const s = selfText(self), search = toText(arg(args, 0));
        let start = args.length >= 2 ? toInteger(args[1]) : s.length;
        start = Math.min(Math.max(start, 0), s.length - search.length);
        let found = -1;
        for (let k = start; k >= 0; k--) if (s.startsWith(search, k)) { found = k; break; }
        if (found !== nativeSP.lastIndexOf.apply(s, args.map((a) => (isObject(a) ? a : a)))) note(RULES.lastIndexOf);
        return found;
    }, 1);
    const compareBytes = (a, b) => {
        const x = M.utf8(a), y = M.utf8(b);
        for (let i = 0; i < Math.min(x.length, y.length); i++) if (x[i] !== y[i]) return x[i] < y[i] ? -1 : 1;
        return x.length === y.length ? 0 : x.length < y.length ? -1 : 1;
    };
    method(SP, 'localeCompare', (self, args) => {
        const r = compareBytes(selfText(self), toText(arg(args, 0)));
        if (r !== Math.sign(nativeSP.localeCompare.call(selfText(self), toText(arg(args, 0))))) note(RULES.localeCompare);
        return r;
    }, 1);
    for (const n of ['match', 'search', 'toLocaleLowerCase', 'toLocaleUpperCase']) unimplemented(SP, n);
    method(SP, 'slice', (self, args) => {
        const s = selfText(self), L = s.length;
        const pos = (v) => { let n = M.toInt32(v); if (n < 0) n = Math.max(L + n, 0); return Math.min(n, L); };
        const start = pos(toInteger(arg(args, 0))), end = pos(arg(args, 1) === undefined ? L : toInteger(args[1]));
        return end - start < 1 ? '' : s.slice(start, end);
    }, 2);
    method(SP, 'substring', (self, args) => {
        const s = selfText(self), L = s.length;
        const pos = (v) => Math.min(Math.max(M.toInt32(v), 0), L);
        const a = pos(toInteger(arg(args, 0))), b = pos(arg(args, 1) === undefined ? L : toInteger(args[1]));
        return s.slice(Math.min(a, b), Math.max(a, b));
    }, 2);
    const caseMap = (which) => (self) => {
        const s = selfText(self);
        let out = '';
        for (const cp of M.codePoints(M.utf8(s))) out += String.fromCodePoint(M.simpleCase(cp, which) > 0x10ffff ? cp : M.simpleCase(cp, which));
        const fixed = M.fromUtf8(M.utf8(out));
        if (fixed !== (which === 'upper' ? nativeSP.toUpperCase : nativeSP.toLowerCase).call(s)) note(RULES.simpleCase);
        return fixed;
    };
    method(SP, 'toLowerCase', caseMap('lower'), 0);
    method(SP, 'toUpperCase', caseMap('upper'), 0);
    const TRIM = [0x09, 0x0a, 0x0c, 0x0d, 0x20, 0xa0, 0x2028, 0x2029];
    method(SP, 'trim', (self) => {
        const s = selfText(self);
        const cps = Array.from(s);
        let a = 0, b = cps.length;
        while (a < b && TRIM.includes(cps[a].codePointAt(0))) a++;
        while (b > a && TRIM.includes(cps[b - 1].codePointAt(0))) b--;
        const t = cps.slice(a, b).join('');
        if (t !== nativeSP.trim.call(s)) note(RULES.trim);
        return t;
    }, 0);
    method(SP, 'replace', (self, args) => {
        const S = M.utf8(selfText(self)), Ttext = toText(arg(args, 0)), T = M.utf8(Ttext);
        let at = -1;
        for (let i = 0; i + T.length <= S.length; i++) if (T.every((b, k) => S[i + k] === b)) { at = i; break; }
        if (at < 0) return selfText(self);
        let replacement;
        const before = S.slice(0, at), after = S.slice(at + T.length);
        const fn = arg(args, 1);
        if (callable(fn)) {
            if (M.fromUtf8(before).length !== at) note(RULES.replaceBytes);
            replacement = M.utf8(toText(Reflect.apply(fn, self, [Ttext, at, selfText(self)])));
        } else {
            const tpl = M.utf8(toText(fn));
            replacement = [];
            for (let i = 0; i < tpl.length; i++) {
                if (tpl[i] !== 0x24 || i + 1 >= tpl.length) { replacement.push(tpl[i]); continue; }
                const c = tpl[++i];
                if (c === 0x24) replacement.push(0x24);
                else if (c === 0x26) replacement.push(...T);
                else if (c === 0x60) replacement.push(...before);
                else if (c === 0x27) replacement.push(...after);
                else replacement.push(0x24, c);
            }
        }
        return M.fromUtf8(before.concat(replacement, after));
    }, 1);
    method(SP, 'split', (self, args) => {
        const S = M.utf8(selfText(self));
        const A = makeArray([]);
        let limit = -1;
        if (args.length >= 2) {
            limit = M.toInt32(uint32(args[1]));
            if (args[1] === undefined) note(RULES.splitUndefined);
        }
        const R_ = M.utf8(toText(arg(args, 0)));
        if (args.length >= 1 && args[0] === undefined && Ttext(selfText(self)).includes('undefined')) note(RULES.splitUndefined);
        if (limit === 0) return A;
        const parts = [];
        const push = (bytes) => { parts.push(M.fromUtf8(bytes)); };
        if (args.length === 0) { push(S); return makeArray(parts, 6); }
        const matchAt = (q) => q + R_.length <= S.length && R_.every((b, k) => S[q + k] === b);
        if (S.length === 0) {
            if (!matchAt(0)) push(S);
            return makeArray(parts, 6);
        }
        let p = 0, q = 0;
        while (q !== S.length) {
            if (!matchAt(q) || q + R_.length === p) { q++; continue; }
            const e = q + R_.length;
            if (e === p) { q++; continue; }
            push(S.slice(p, q));
            if (parts.length === limit) return makeArray(parts, 6);
            p = q = e;
        }
        push(S.slice(p));
        const result = makeArray(parts, 6);
        const native = nativeSP.split.apply(selfText(self), args);
        if (native.join('\u0000') !== parts.join('\u0000') || native.length !== parts.length) note(RULES.splitBytes);
        return result;
    }, 2);
    const Ttext = (s) => s;
    method(R.String, 'fromCharCode', (self, args) => {
        const units = args.map((a) => {
            const n = toNumber(a);
            if (!Number.isFinite(n) || n === 0) return 0;
            return ((Math.trunc(n) % 65536) + 65536) % 65536;
        });
        let out = '';
        for (let i = 0; i < units.length; i++) {
            const u = units[i];
            if (u >= 0xd800 && u <= 0xdbff) {
                const low = units[i + 1];
                if (low !== undefined && low >= 0xdc00 && low <= 0xdfff) { out += String.fromCharCode(u, low); i++; continue; }
                if (low !== undefined) { note(RULES.fromCharCode); continue; }
            }
            if (u === 0) { note(RULES.noZeroCharacter); continue; }
            out += String.fromCharCode(u);
        }
        return out;
    }, 1, 0);

    // ---- Array ----

    const AP = R.Array.prototype;
    // An array of the values whose elements have the attributes (7: enumerable too).
    function makeArray(values, attributes = 7) {
        const a = R.makeArray();
        values.forEach((v, i) => {
            Object.defineProperty(a, String(i), { value: v, writable: true, configurable: true, enumerable: (attributes & 1) !== 0 });
        });
        if (attributes !== 7 && values.length > 0) note(RULES.arrayStoreAttributes);
        return a;
    }
    const isArray = (o) => isObject(o) && classOf(o) === 'Array';
    // An element stored as the model's element store does: not enumerable.
    function storeElement(a, i, v) {
        if (i >= a.length && !Object.isExtensible(a)) return;
        for (let k = a.length; k < i; k++) {
            if (k === i - 1 && i - 1 >= a.length) throw new Unsettled('the element just before one stored past the end');
            Object.defineProperty(a, String(k), { value: undefined, writable: true, configurable: true, enumerable: false });
        }
        const d = Object.getOwnPropertyDescriptor(a, String(i));
        if (d && !d.writable) return;
        if (!d && !Object.isExtensible(a)) return;
        if (d && !d.configurable) throw new Unsettled('a store into an element that is not configurable');
        if (d && d.enumerable) note(RULES.arrayStoreAttributes);
        Object.defineProperty(a, String(i), { value: v, writable: true, configurable: true, enumerable: false });
        note(RULES.arrayStoreAttributes);
    }
    const lengthOf = (o) => M.toUint32(toNumber(o.length));
    // A delete: an array's element below its length becomes undefined (it stays an element).
    const remove = (o, k) => {
        if (isArray(o) && k < o.length) {
            if (k in o) {
                const d = Object.getOwnPropertyDescriptor(o, String(k));
                if (!d.configurable) throw new Unsettled('a delete the element refuses');
                Object.defineProperty(o, String(k), { value: undefined });
            } else {
                Object.defineProperty(o, String(k), { value: undefined, writable: true, configurable: true, enumerable: false });
            }
            note(RULES.deleteUndefined);
            return;
        }
        if (!Reflect.deleteProperty(o, String(k))) throw new Unsettled('a delete the object refuses');
    };
    const setLength = (o, n) => putValue(o, 'length', n);
    method(AP, 'join', (self, args) => {
        if (args.length > 0 && args[0] === undefined) note(RULES.joinUndefined);
        return joinText(toObject(self), args.length === 0 ? ',' :
            toText(args[0], 'Array.join : toString on seperator caused exception'));
    }, 0);
    function joinText(o, sep) {
        const n = lengthOf(o);
        let text = '', afterHole = false, holes = false;
        for (let k = 0; k < n; k++) {
            if (k > 0 && !afterHole) text += sep;
            const present = k in o;
            const v = o[k];
            afterHole = !present;
            if (!present) { holes = true; continue; }
            if (v === undefined || v === null) continue;
            text += toText(v, 'Array.join : toString on element caused exception');
        }
        if (holes && n > 1) note(RULES.joinHoles);
        return text;
    }
    method(AP, 'toString', (self) => {
        const o = toObject(self);
        const join = o.join;
        if (callable(join)) return Reflect.apply(join, o, []);
        return OP.toString.call(o);
    }, 0);
    method(AP, 'concat', (self, args) => {
        const out = [];
        for (const item of [self].concat(args)) {
            if (isArray(item)) {
                for (let k = 0; k < item.length; k++) if (k in item) out.push(item[k]); else note(RULES.concatStrings);
            } else {
                if (typeof item !== 'string') note(RULES.concatStrings);
                out.push(toText(item, 'Array.concat : toString on element caused exception'));
            }
        }
        return makeArray(out, 6);
    }, 1);
    method(AP, 'push', (self, args) => {
        const o = toObject(self);
        let n = lengthOf(o);
        for (const v of args) {
            putValue(o, String(n), v);
            n++;
        }
        setLength(o, n);
        return n;
    }, 1);
    method(AP, 'pop', (self) => {
        const o = toObject(self);
        const n = lengthOf(o);
        if (n === 0) return undefined;
        const v = o[n - 1];
        remove(o, n - 1);
        setLength(o, n - 1);
        return v;
    }, 0);
    method(AP, 'shift', (self) => {
        const o = toObject(self);
        const n = lengthOf(o);
        if (n === 0) { setLength(o, 0); return undefined; }
        const first = o[0];
        for (let k = 1; k < n; k++) {
            if (k in o) putValue(o, String(k - 1), o[k]); else remove(o, k - 1);
        }
        remove(o, n - 1);
        setLength(o, n - 1);
        return first;
    }, 0);
    method(AP, 'reverse', (self) => {
        const o = toObject(self);
        const n = lengthOf(o);
        const put = (k, v) => putValue(o, String(k), v);
        for (let lower = 0; lower !== Math.floor(n / 2); lower++) {
            const upper = n - lower - 1;
            const a = o[lower], b = o[upper], hasA = lower in o, hasB = upper in o;
            if (hasA && hasB) { put(lower, b); put(upper, a); } else if (hasA) { put(upper, a); remove(o, lower); }
            else if (hasB) { put(lower, b); remove(o, upper); }
        }
        return o;
    }, 0);
    const int32Argument = (v) => {
        if (typeof v !== 'number' && v !== undefined) throw new Unsettled('an index argument that is not a number');
        return v === undefined ? 0 : M.toInt32(Math.trunc(v));
    };
    const clampPosition = (p, n) => (p < 0 ? Math.max(n + p, 0) : Math.min(p, n));
    method(AP, 'slice', (self, args) => {
        const o = toObject(self);
        const n = lengthOf(o);
        const start = clampPosition(int32Argument(arg(args, 0)), n);
        const end = clampPosition(args.length >= 2 ? int32Argument(args[1]) : n, n);
        const A = makeArray([]);
        let count = 0;
        for (let k = start; k < end; k++, count++) {
            if (k in o) Object.defineProperty(A, String(count), { value: o[k], writable: true, configurable: true, enumerable: false });
            else note(RULES.copiedLength);
        }
        return A;
    }, 2);
    method(AP, 'splice', (self, args) => {
        const o = toObject(self);
        const n = lengthOf(o);
        const start = clampPosition(int32Argument(arg(args, 0)), n);
        const count = Math.min(Math.max(int32Argument(arg(args, 1)), 0), n - start);
        const items = args.slice(2);
        const removed = R.makeArray();
        for (let k = 0; k < count; k++) {
            if (start + k in o)
                Object.defineProperty(removed, String(k), { value: o[start + k], writable: true, configurable: true, enumerable: false });
            else note(RULES.copiedLength);
        }
        const put = (k, v) => putValue(o, String(k), v);
        if (items.length < count) {
            for (let k = start; k < n - count; k++) {
                if (k + count in o) put(k + items.length, o[k + count]); else remove(o, k + items.length);
            }
            for (let k = n; k > n - count + items.length; k--) remove(o, k - 1);
        } else if (items.length > count) {
            for (let k = n - count; k > start; k--) {
                if (k + count - 1 in o) put(k + items.length - 1, o[k + count - 1]); else remove(o, k + items.length - 1);
            }
        }
        items.forEach((v, i) => put(start + i, v));
        setLength(o, n - count + items.length);
        return removed;
    }, 2);
    const direct = (self) => {
        if (!isArray(self)) throw new Unsettled('a direct array method on something else');
        return self;
    };
    method(AP, 'unshift', (self, args) => {
        const a = direct(self);
        const old = [];
        for (let k = 0; k < a.length; k++) old.push(Object.getOwnPropertyDescriptor(a, String(k)));
        const n = a.length;
        a.length = n + args.length;
        args.forEach((v, i) => Object.defineProperty(a, String(i), { value: v, writable: false, configurable: false, enumerable: false }));
        throw new Unsettled('unshift keeps the attributes its arguments had on the stack');
    }, 1);
    const fromIndex = (v, fallback) => {
        if (v === undefined) return fallback;
        if (typeof v !== 'number') throw new Unsettled('a fromIndex that is not a number');
        return Math.trunc(v);
    };
    method(AP, 'indexOf', (self, args) => {
        const a = direct(self);
        const from = args.length >= 2 ? fromIndex(args[1], 0) : 0;
        let r = -1;
        if (from >= 0) for (let k = from; k < a.length; k++) if (k in a && strictEquals(a[k], arg(args, 0))) { r = k; break; }
        if (r !== Array.prototype.indexOf.apply(a, args)) note(RULES.indexOfNegative);
        return r;
    }, 1);
    method(AP, 'lastIndexOf', (self, args) => {
        const a = direct(self);
        const from = args.length >= 2 ? fromIndex(args[1], a.length - 1) : a.length - 1;
        if (from >= a.length) throw new Unsettled('lastIndexOf from at or past the length');
        let r = -1;
        if (from >= 0) for (let k = from; k >= 0; k--) if (k in a && strictEquals(a[k], arg(args, 0))) { r = k; break; }
        if (r !== Array.prototype.lastIndexOf.apply(a, args)) note(RULES.indexOfNegative);
        return r;
    }, 1);
    const callbackMethod = (name, body) => method(AP, name, (self, args) => {
        const a = direct(self);
        const f = arg(args, 0);
        if (!callable(f)) throwType('Could not call comparison function from Array.prototype.' + name);
        const thisValue = isObject(arg(args, 1)) ? args[1] : undefined;
        if (thisValue === undefined) note(RULES.comparatorNoThis);
        const n = a.length;
        const call = (k) => Reflect.apply(f, thisValue, [a[k], k, a]);
        return body(a, n, call);
    }, 1);
    callbackMethod('every', (a, n, call) => { for (let k = 0; k < n; k++) if (k in a && !toBoolean(call(k))) return false; return true; });
    callbackMethod('some', (a, n, call) => { for (let k = 0; k < n; k++) if (k in a && toBoolean(call(k))) return true; return false; });
    callbackMethod('forEach', (a, n, call) => { for (let k = 0; k < n; k++) if (k in a) call(k); return undefined; });
    callbackMethod('map', (a, n, call) => {
        const out = R.makeArray();
        for (let k = 0; k < n; k++) if (k in a) Object.defineProperty(out, String(k), { value: call(k), writable: true, configurable: true, enumerable: false });
        out.length = n;
        return out;
    });
    callbackMethod('filter', (a, n, call) => {
        const kept = [];
        for (let k = 0; k < n; k++) if (k in a && toBoolean(call(k))) kept.push(a[k]);
        return makeArray(kept, 6);
    });
    const reduceMethod = (name, down) => method(AP, name, (self, args) => {
        const a = direct(self);
        const f = arg(args, 0);
        if (!callable(f)) throwType('Could not call comparison function from Array.prototype.' + name);
        note(RULES.comparatorNoThis);
        const n = a.length;
        if (n === 0 && args.length < 2) throw new Unsettled('reduce of an empty array without a start');
        let acc, k;
        if (args.length >= 2) { acc = args[1]; k = down ? n - 1 : 0; } else {
            acc = a[down ? n - 1 : 0];
            k = down ? n - 2 : 1;
            if (!((down ? n - 1 : 0) in a)) note(RULES.reduceHole);
        }
        for (; down ? k >= 0 : k < n; k += down ? -1 : 1) if (k in a) acc = Reflect.apply(f, undefined, [acc, a[k], k, a]);
        return acc;
    }, 1);
    reduceMethod('reduce', false);
    reduceMethod('reduceRight', true);
    method(AP, 'sort', (self, args) => {
        const a = direct(self);
        let compare;
        if (args.length === 0) {
            compare = (x, y, xHole, yHole) => {
                if (x === undefined && !xHole) return 1;
                if (y === undefined && !yHole) return -1;
                const tx = xHole ? '[[unknown]]' : toText(x), ty = yHole ? '[[unknown]]' : toText(y);
                return compareBytes(tx, ty);
            };
        } else {
            const f = args[0];
            if (f === undefined) note(RULES.sortUndefined);
            if (!callable(f)) throwType('Could not call comparison function from Array.prototype.sort');
            note(RULES.comparatorNoThis);
            // The sign of the result truncated toward zero; NaN compares equal.
            compare = (x, y) => Math.sign(Math.trunc(toNumber(Reflect.apply(f, undefined, [x, y])))) || 0;
        }
        const slots = [];
        for (let k = 0; k < a.length; k++) slots.push({ hole: !(k in a), value: a[k], d: Object.getOwnPropertyDescriptor(a, String(k)) });
        const swap = (i, j) => { const t = slots[i]; slots[i] = slots[j]; slots[j] = t; };
        const quick = (lo, hi) => {
            if (lo >= hi) return;
            swap(lo, Math.floor((lo + hi) / 2));
            let last = lo;
            for (let i = lo + 1; i <= hi; i++) {
                if (compare(slots[i].value, slots[lo].value, slots[i].hole, slots[lo].hole) < 0) swap(++last, i);
            }
            swap(lo, last);
            quick(lo, last - 1);
            quick(last + 1, hi);
        };
        const before = slots.map((s) => s.value);
        quick(0, slots.length - 1);
        slots.forEach((s, k) => {
            if (s.hole) Reflect.deleteProperty(a, String(k));
            else Object.defineProperty(a, String(k), { value: s.value, writable: s.d.writable, configurable: s.d.configurable, enumerable: s.d.enumerable });
        });
        const native = before.slice();
        try {
            native.sort(args.length === 0 ? undefined : (x, y) => toNumber(Reflect.apply(args[0], undefined, [x, y])));
        } catch (e) { /* the model's order stands */ }
        if (native.some((v, i) => !Object.is(v, slots[i].value))) note(RULES.sortQuick);
        return a;
    }, 1);
    method(R.Array, 'isArray', (self, args) => {
        if (arg(args, 0) === AP) note(RULES.arrayPrototypeClass);
        return isArray(arg(args, 0));
    }, 0, 0);

    // ---- Boolean, errors ----

    for (const name of ERRORS) {
        const P = R[name].prototype;
        method(P, 'toString', (self) => {
            if (!isObject(self) || classOf(self) !== 'Error') { note(RULES.errorToStringClass); throwType('NoMessage'); }
            const n = toText(self.name), m = toText(self.message);
            return n === '' ? m : m === '' ? n : n + ': ' + m;
        }, 0, 0);
    }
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

    // ---- JSON ----

    method(R.JSON, 'stringify', (self, args) => {
        const v = arg(args, 0);
        if (!isObject(v)) throw new Unsettled('stringify of a value that is not an object');
        const members = ownNames(v, true).map((k) => [M.utf8(k), jsonValue(Object.getOwnPropertyDescriptor(v, k))]);
        note(RULES.jsonText);
        return latin1ToText(M.jsoncObject(members));
    }, 0);
    function jsonValue(d) {
        if (!('value' in d)) throw new Unsettled('stringify of an accessor');
        const v = d.value;
        if (typeof v === 'number') return M.jsoncDouble(v);
        if (typeof v === 'string') return M.jsoncString(M.utf8(v));
        if (v === undefined) return '{ }';
        return 'null';
    }
    const latin1ToText = (s) => M.fromUtf8(Array.from(s, (c) => c.charCodeAt(0)));
    // json-c's answers for texts, asked once a text.
    const tokenized = new Map();
    method(R.JSON, 'parse', (self, args) => {
        const text = toText(arg(args, 0), 'Could not convert JSON.parse argument to string before parsing');
        if (!tokenized.has(text)) tokenized.set(text, M.jsoncTokenize([text], JSON_DEPTH)[0]);
        const [error, end] = tokenized.get(text);
        const length = M.utf8(text).length;
        if (end < length || error !== 0) {
            note(RULES.jsonErrors);
            throwSyntax(end < length ? `JSON.parse - unexpected non-whitespace character at pos ${end} of input`
                : 'JSON.parse - error parsing input data');
        }
        let parsed;
        try { parsed = JSON.parse(text); } catch (e) { throw new Unsettled('JSON text that json-c takes and JavaScript refuses'); }
        // json-c reads a number without a point or exponent as an integer: -0 is 0.
        jsonIntegerZero = /-0(?![.\deE])/.test(text);
        if (!isObject(parsed) || Array.isArray(parsed)) throw new Unsettled('JSON text whose top is no object');
        return fromJson(parsed);
    }, 0);
    let jsonIntegerZero = false;
    // The depth the model's tokenizer takes: objects 1000 deep with the scalar inside them.
    const JSON_DEPTH = 1001;
    function fromJson(j) {
        const o = makeObject();
        for (const k of Object.keys(j)) {
            let v = j[k];
            if (typeof v === 'boolean') { note(RULES.jsonParse); v = v ? 1 : 0; }
            else if (v === null || Array.isArray(v)) { note(RULES.jsonParse); v = 0; }
            else if (isObject(v)) v = fromJson(v);
            if (typeof v === 'number' && !Number.isSafeInteger(v) && Number.isInteger(v)) throw new Unsettled('a large JSON integer');
            if (Object.is(v, -0) && jsonIntegerZero) { note(RULES.jsonIntegers); v = 0; }
            o[k] = v;
            remember(o, k);
        }
        return o;
    }

    // ---- Date ----

    const DateCtor = R.Date;
    const DP = DateCtor.prototype;
    function makeDate(t) {
        const d = Object.create(DP);
        timeOf.set(d, t);
        return d;
    }
    for (const n of Object.getOwnPropertyNames(Date.prototype)) {
        if (n === 'constructor' || n === 'toISOString') continue;
        unimplemented(DP, n);
    }
    for (const s of Object.getOwnPropertySymbols(DP)) delete DP[s];
    method(DP, 'toISOString', (self) => {
        let t;
        if (timeOf.has(self)) t = timeOf.get(self);
        else if (isObject(self) && classOf(self) === 'Number') { t = numberValueOf.call(self); note(RULES.isoOfAnyValue); }
        else { note(RULES.isoOfAnyValue); throwRange('NoMessage'); }
        if (!(t >= 0 && t < 8.64e17)) throw new Unsettled('toISOString of NaN or of a time before 1970');
        const text = M.isoText(t);
        if (Math.abs(t) > 8.64e15) note(RULES.dateNoClip);
        else if (text !== new Date(t).toISOString()) note(RULES.dateIso);
        return text;
    }, 0);
    // A Date argument as the engine's built-ins read a real: a NaN or infinite number counts as 0.
    function argReal(v) {
        if (typeof v === 'number') {
            if (Number.isFinite(v)) return v;
            note(RULES.dateArguments);
            return 0;
        }
        if (typeof v === 'boolean') return v ? 1 : 0;
        if (typeof v === 'string' || isObject(v)) return toNumber(v);
        throw new Unsettled('a Date argument of a kind the engine reports');
    }
    function constructDate(args) {
        let t;
        if (args.length === 0) { t = Math.floor(Date.now() / 1000) * 1000; note(RULES.dateNow); }
        else if (args.length === 1) {
            t = typeof args[0] === 'string' ? M.dateParse(args[0]) : argReal(args[0]);
            if (typeof args[0] === 'string' && !Object.is(t, Date.parse(args[0]))) note(RULES.dateParse);
            if (typeof args[0] !== 'string' && !Object.is(t, new Date(t).getTime())) note(RULES.dateNoClip);
        } else {
            t = M.utcTime(args.map(argReal));
            note(RULES.dateUtc);
        }
        return makeDate(t);
    }
    method(DateCtor, 'UTC', (self, args) => {
        const t = M.utcTime(args.map(argReal));
        if (!Object.is(t, Date.UTC(...args))) note(RULES.dateUtc);
        return t;
    }, 7, 0);
    method(DateCtor, 'parse', (self, args) => {
        const s = toText(arg(args, 0));
        const t = M.dateParse(s);
        if (!Object.is(t, Date.parse(s))) note(RULES.dateParse);
        return t;
    }, 0, 0);
    method(DateCtor, 'now', () => { note(RULES.dateNow); return Math.floor(Date.now() / 1000) * 1000; }, 0, 0);

    // ---- construction and calls of the realm's constructors ----

    const constructors = new Map([
        [R.Object, (args) => (args.length >= 1 && isObject(args[0]) ? args[0] :
            args.length >= 1 && (typeof args[0] !== 'undefined' && args[0] !== null) ? R.Object(args[0]) : makeObject())],
        [R.String, (args) => R.Object(args.length >= 1 ? toText(args[0], 'Could not convert argument to a string in new String') : '')],
        [R.Number, (args) => R.Object(args.length >= 1 ? toNumber(args[0]) : 0)],
        [R.Boolean, (args) => R.Object(args.length >= 1 ? toBoolean(args[0]) : false)],
        [R.Date, (args) => constructDate(args)],
        [R.Array, (args) => {
            if (args.length === 1) {
                const n = M.toUint32(toNumber(args[0]));
                if (n > 100000) throw new Unsettled('a huge array');
                if (!(typeof args[0] === 'number' && Number.isInteger(args[0]))) note(RULES.arrayConstructorOne);
                const a = R.makeArray();
                a.length = n;
                return a;
            }
            return makeArray(args, 6);
        }],
        [R.Function, () => { throw new Unsettled('the Function constructor leaves its result untouched'); }],
        [R.RegExp, () => { note(RULES.unimplemented); throwReference('unimplemented function'); }],
    ]);
    for (const name of ERRORS) constructors.set(R[name], (args) => {
        if (args.length >= 1 && typeof args[0] !== 'string') throw new Unsettled('an error message that is not a text');
        const e = new R[name](args.length >= 1 ? args[0] : '');
        for (const k of ['message', 'name']) Object.defineProperty(e, k, { value: k === 'name' ? name : (args.length >= 1 ? args[0] : ''), writable: true, enumerable: false, configurable: false });
        return e;
    });
    const calledAsFunction = new Map([
        [R.String, (args) => (args.length === 0 ? '' : toText(args[0]))],
        [R.Number, (args) => (args.length === 0 ? 0 : toNumber(args[0], 'Could not convert to a number'))],
        [R.Boolean, (args) => (args.length === 0 ? false : toBoolean(args[0]))],
        [R.Object, (args) => (args.length === 0 || args[0] === undefined || args[0] === null ? makeObject() : toObject(args[0]))],
        [R.Array, (args) => constructors.get(R.Array)(args)],
        [R.Date, () => { note(RULES.dateUnimplemented); throwReference('unimplemented function'); }],
        [R.RegExp, () => { note(RULES.unimplemented); throwReference('unimplemented function'); }],
    ]);
    for (const name of ERRORS) calledAsFunction.set(R[name], constructors.get(R[name]));

    function makeObject() { return R.makeObject(); }

    // ---- scripts ----

    const scriptFunctions = new WeakSet();
    function scriptFunction(name) {
        const body = scripts[name];
        if (body === undefined) throw new Error('no script ' + name);
        const statements = parseStatements(scriptSource(body).replace(/arguments\[(\d)\]/g, '__argument$1'));
        const f = R.wrap((self, args) => runScript(statements, self, Array.from(args)));
        scriptFunctions.add(f);
        return f;
    }

    // ---- the interpreter ----

    function strictEquals(x, y) {
        if (typeof x === 'number' && typeof y === 'number') return x === y;
        return x === y;
    }
    function looseEquals(x, y) {
        const tx = typeOf(x), ty = typeOf(y);
        const kind = (v) => (v === null ? 'null' : isObject(v) ? 'object' : typeof v);
        if (kind(x) === kind(y)) return x === y;
        if ((x === null && y === undefined) || (x === undefined && y === null)) return true;
        if (typeof x === 'number' && typeof y === 'string') return looseEquals(x, toNumber(y));
        if (typeof x === 'string' && typeof y === 'number') return looseEquals(toNumber(x), y);
        if (typeof x === 'boolean') return looseEquals(toNumber(x), y);
        if (typeof y === 'boolean') return looseEquals(x, toNumber(y));
        if ((typeof x === 'number' || typeof x === 'string') && isObject(y)) {
            const p = toPrimitive(y, 'number');
            if (!p.ok) throwType('Failed to convert right-hand-side of == to a primitive.');
            return looseEquals(x, p.value);
        }
        if (isObject(x) && (typeof y === 'number' || typeof y === 'string')) {
            const p = toPrimitive(x, 'number');
            if (!p.ok) throwType('Failed to convert left-hand-side of == to a primitive.');
            return looseEquals(p.value, y);
        }
        void tx; void ty;
        return false;
    }
    // The abstract relational comparison: true, false or undefined.
    function less(x, y, leftFirst) {
        let px, py;
        const prim = (v) => {
            const p = toPrimitive(v, 'number');
            if (!p.ok) throwType('Comparison failed to convert left argument to primitive value.');
            return p.value;
        };
        if (leftFirst) { px = prim(x); py = prim(y); } else { py = prim(y); px = prim(x); }
        if (typeof px === 'string' && typeof py === 'string') {
            let r;
            if (px.startsWith(py)) r = false;
            else if (py.startsWith(px)) r = true;
            else {
                const a = Array.from(px), b = Array.from(py);
                let i = 0;
                while (a[i] === b[i]) i++;
                r = a[i].codePointAt(0) < b[i].codePointAt(0);
            }
            if (r !== px < py) note(RULES.codePointOrder);
            return r;
        }
        const nx = toNumber(px), ny = toNumber(py);
        if (Number.isNaN(nx) || Number.isNaN(ny)) return undefined;
        return nx < ny;
    }
    const add = (l, r) => {
        const pl = toPrimitive(l), pr = toPrimitive(r);
        if (!pl.ok) throwType('Could not convert left-hand-side of add operator to a primitive');
        if (!pr.ok) throwType('Could not convert right-hand-side of add operator to a primitive');
        if (typeof pl.value === 'string' || typeof pr.value === 'string') return toText(pl.value) + toText(pr.value);
        return toNumber(pl.value) + toNumber(pr.value);
    };
    const BINARY = {
        '+': add,
        '-': (l, r) => toNumber(l) - toNumber(r),
        '*': (l, r) => toNumber(l) * toNumber(r),
        '/': (l, r) => toNumber(l) / toNumber(r),
        '%': (l, r) => toNumber(l) % toNumber(r),
        '&': (l, r) => int32(l) & int32(r),
        '|': (l, r) => int32(l) | int32(r),
        '^': (l, r) => int32(l) ^ int32(r),
        '<<': (l, r) => int32(l) << (int32(r) & 31),
        '>>': (l, r) => int32(l) >> (int32(r) & 31),
        '>>>': (l, r) => uint32(l) >>> (uint32(r) & 31),
        '<': (l, r) => less(l, r, true) === true,
        '>': (l, r) => less(r, l, false) === true,
        '<=': (l, r) => less(r, l, false) === false,
        '>=': (l, r) => less(l, r, true) === false,
        '==': looseEquals,
        '!=': (l, r) => !looseEquals(l, r),
        '===': strictEquals,
        '!==': (l, r) => !strictEquals(l, r),
        in: (l, r) => {
            if (!isObject(r)) throwType('right-hand side of in operator must be an object');
            const name = toText(l);
            if (isArray(r) && /^\d*$/.test(name)) {
                const i = name === '' ? 0 : Number(name);
                const answer = i >= r.length || (i in r);
                if (answer !== name in r) note(name === '' ? RULES.emptyIndexName : RULES.arrayIndexOwn);
                return answer;
            }
            return name in r;
        },
        instanceof: (l, r) => {
            if (!isObject(r)) throwType("Trying to look for instances of something which isn't an object");
            if (!callable(r) || r === FP) throwType("Trying to find instances of something which isn't a function (2)");
            if (!isObject(r.prototype)) throwType('Left-hand side of instanceof is not an object');
            if (!isObject(l)) return false;
            for (let p = Object.getPrototypeOf(l); p; p = Object.getPrototypeOf(p)) if (p === r.prototype) return true;
            return false;
        },
    };

    function getMember(base, name) {
        if (base === undefined) throw new Unsettled('a member of undefined (its message names variable ids)');
        if (base === null) throwType('unable to convert to object');
        const o = isObject(base) ? base : R.Object(base);
        if (isArray(o) && name === '') {
            note(RULES.emptyIndexName);
            return o[0];
        }
        if (classOf(o) === 'String' && /^\d+$/.test(name) && String(Number(name)) === name) {
            const s = stringValueOf.call(o);
            if (Number(name) < s.length) return s[Number(name)];
        }
        return o[name];
    }
    function getElement(base, key) {
        if (base === undefined) throw new Unsettled('an element of undefined');
        if (base === null) throwType('unable to convert to object');
        const o = isObject(base) ? base : R.Object(base);
        if (isArray(o) && typeof key === 'number') {
            if (Number.isInteger(key) && key >= 0 && key < o.length) return o[key];
            return undefined;
        }
        // A text key is a property name; an index name (decimal digits only, or empty) reads
        // the element of its value.
        if (isArray(o) && typeof key === 'string' && /^\d*$/.test(key)) {
            const i = key === '' ? 0 : Number(key);
            const v = i < o.length ? o[i] : undefined;
            if (!Object.is(v, o[key])) note(RULES.arrayTextIndex);
            return v;
        }
        // An ordinary object's own lookup runs an accessor's getter with the object that holds it:
        // an inherited getter sees the prototype.
        const name = toText(key, 'could not convert array-style access key to a string');
        if (classOf(o) === 'String') return getMember(o, name);
        for (let p = o; p; p = Object.getPrototypeOf(p)) {
            const d = Object.getOwnPropertyDescriptor(p, name);
            if (!d) continue;
            if (!isAccessor(d)) return d.value;
            if (p !== o) note(RULES.elementGetterThis);
            return d.get ? Reflect.apply(d.get, p, []) : undefined;
        }
        return undefined;
    }
    // The own property as the object's [[GetOwnProperty]] gives it: an array reads an index name
    // as its element (a hole as none, an index at or past the length as undefined).
    function ownProperty(o, name) {
        if (isArray(o) && /^\d*$/.test(name)) {
            const i = name === '' ? 0 : Number(name);
            if (i < o.length) return Object.getOwnPropertyDescriptor(o, String(i)) || null;
            return { value: undefined, writable: true, enumerable: true, configurable: true };
        }
        return Object.getOwnPropertyDescriptor(o, name) || null;
    }
    function lookUp(o, name) {
        for (let p = o; p; p = Object.getPrototypeOf(p)) {
            const d = ownProperty(p, name);
            if (d) return d;
        }
        return null;
    }
    const isAccessor = (d) => d && ('get' in d || 'set' in d);
    // Whether a store may change the property: an own data property holding undefined, or none,
    // leaves it to an inherited data property, else to whether the object is extensible.
    function canPut(o, name) {
        const own = ownProperty(o, name);
        if (isAccessor(own)) return own.set !== undefined;
        if (!own || own.value === undefined) {
            const found = Object.getPrototypeOf(o) ? lookUp(o, name) : null;
            if (found && !isAccessor(found) && found.value !== undefined) return !!found.writable;
            return Object.isExtensible(o);
        }
        return !!own.writable;
    }
    function setArrayLength(a, value) {
        const n = M.toUint32(toNumber(value));
        const old = a.length;
        a.length = n;
        for (let k = old; k < n; k++) {
            Object.defineProperty(a, String(k), { value: undefined, writable: true, configurable: true, enumerable: false });
            note(RULES.arrayLengthGrows);
        }
    }
    // A new property (attributes 7), or a property holding undefined given a value: the model's
    // definition over a property holding undefined replaces it whatever its attributes.
    function defineNew(o, name, value) {
        const own = Object.getOwnPropertyDescriptor(o, name);
        if (!Object.isExtensible(o)) return;
        if (own && !own.configurable) {
            if (own.value === undefined && !isAccessor(own)) note(RULES.undefinedIsAbsent);
            throw new Unsettled('a definition over a property JavaScript cannot redefine');
        }
        Object.defineProperty(o, name, { value, writable: true, enumerable: true, configurable: true });
        remember(o, name);
    }
    // The store of o[key] = v and of the built-ins: the model's [[Put]] without its throw.
    function putValue(o, name, value) {
        if ((readOnly.get(o) || []).includes(name)) note(RULES.mathReadOnly);
        if (!canPut(o, name)) return;
        const index = isArray(o) && /^\d*$/.test(name);
        if (isArray(o) && name === 'length') return setArrayLength(o, value);
        const own = ownProperty(o, name);
        if (own && !isAccessor(own) && own.value !== undefined) {
            if (index) return storeElement(o, name === '' ? 0 : Number(name), value);
            Object.defineProperty(o, name, { value });
            return;
        }
        const found = lookUp(o, name);
        if (isAccessor(found)) {
            if (found.set) Reflect.apply(found.set, o, [value]);
            return;
        }
        if (index) return storeElement(o, name === '' ? 0 : Number(name), value);
        if (own && own.value === undefined && !own.writable) note(RULES.undefinedIsAbsent);
        defineNew(o, name, value);
    }
    // The store of o.name = v: a property the object holds in the slot of the name's variable
    // takes it when the put test passes and it is writable, keeping its attributes (its setter
    // when it holds an accessor); any other store is o["name"] = v, which runs an inherited
    // setter.
    function memberStore(o, name, value) {
        if ((readOnly.get(o) || []).includes(name)) note(RULES.mathReadOnly);
        if (isArray(o) && name === 'length') return setArrayLength(o, value);
        const own = Object.getOwnPropertyDescriptor(o, name);
        if (!own || !slotNames.includes(name)) {
            if (!own && isAccessor(lookUp(o, name))) note(RULES.memberStoreAssigns);
            return putValue(o, name, value);
        }
        if (isAccessor(own)) {
            if (own.set) Reflect.apply(own.set, o, [value]);
            return;
        }
        if (!canPut(o, name) || !own.writable) return;
        Object.defineProperty(o, name, { value });
    }
    function setProperty(base, name, value, member) {
        if (base === undefined) throw new Unsettled('a store into undefined');
        if (base === null) throwType('unable to convert to object');
        if (!isObject(base)) return;
        if (member) memberStore(base, name, value); else putValue(base, name, value);
    }
    const setElement = (base, key, value) =>
        setProperty(base, isArray(base) && typeof key === 'number' && Number.isInteger(key) && key >= 0 ? String(key) :
            toText(key, 'could not convert array-style access key to a string'), value, false);

    function call(fn, self, args) {
        if (!isObject(fn)) throwType('Invalid callv target #2');
        if (!callable(fn)) throwType('Invalid callv target #1');
        if (calledAsFunction.has(fn)) return calledAsFunction.get(fn)(args);
        return Reflect.apply(fn, self, args);
    }
    function construct(C, args) {
        if (!isObject(C)) throwType("Trying to construct something which isn't an object");
        if (constructors.has(C)) return constructors.get(C)(args);
        if (scriptFunctions.has(C)) {
            const o = makeObject();
            const p = C.prototype;
            Object.setPrototypeOf(o, isObject(p) ? p : null);
            const r = Reflect.apply(C, o, args);
            if (!isObject(p) || isObject(r)) note(RULES.scriptNew);
            return o;
        }
        throwType("Trying to construct something that isn't a function");
    }

    // A case's environment: its locals; the global object's names; the scripts through scriptref.
    function evaluate(e, env) {
        switch (e.type) {
        case 'Num': return e.value;
        case 'Str': return e.value;
        case 'Bool': return e.value;
        case 'Null': return null;
        case 'This': return env.self;
        case 'Name':
            if (env.locals.has(e.name)) return env.locals.get(e.name);
            if (e.name === 'undefined') return undefined;
            if (e.name in G) return G[e.name];
            throw new Error('unknown name ' + e.name);
        case 'ObjectLit': {
            const o = makeObject();
            e.keys.forEach((k, i) => {
                const v = evaluate(e.values[i], env);
                Object.defineProperty(o, k, { value: v, writable: true, enumerable: true, configurable: true });
                remember(o, k);
            });
            return o;
        }
        case 'ArrayLit': return makeArray(e.elements.map((x) => evaluate(x, env)));
        case 'Member': return getMember(evaluate(e.object, env), e.name);
        case 'Index': {
            const o = evaluate(e.object, env);
            return getElement(o, evaluate(e.key, env));
        }
        case 'Call': {
            if (e.callee.type === 'Name' && e.callee.name === 'scriptref') return scriptFunction(e.args[0].name);
            const args = e.args.map((a) => evaluate(a, env));
            if (e.callee.type === 'Member' || e.callee.type === 'Index') {
                const base = evaluate(e.callee.object, env);
                const fn = e.callee.type === 'Member' ? getMember(base, e.callee.name) : getElement(base, evaluate(e.callee.key, env));
                return call(fn, isObject(base) ? base : toObject(base), args);
            }
            return call(evaluate(e.callee, env), G, args);
        }
        case 'New': {
            const args = e.args.map((a) => evaluate(a, env));
            return construct(evaluate(e.callee, env), args);
        }
        case 'Unary': {
            const v = evaluate(e.arg, env);
            switch (e.op) {
            case '-': return -toNumber(v);
            case '+': return toNumber(v);
            case '!': return !toBoolean(v);
            case '~': return ~int32(v);
            case 'typeof': return typeOf(v);
            }
            break;
        }
        case 'Binary': {
            if (e.op === '&&' || e.op === '||') throw new Error('&& and || give booleans in KSC: keep them out of values');
            const l = evaluate(e.left, env), r = evaluate(e.right, env);
            return BINARY[e.op](l, r);
        }
        }
        throw new Error('cannot evaluate ' + e.type);
    }

    function store(target, value, env) {
        if (target.type === 'Name') {
            if (!env.locals.has(target.name)) throw new Error('assignment to ' + target.name);
            env.locals.set(target.name, value);
        } else if (target.type === 'Member') {
            setProperty(evaluate(target.object, env), target.name, value, true);
        } else if (target.type === 'Index') {
            const o = evaluate(target.object, env);
            setElement(o, evaluate(target.key, env), value);
        } else {
            throw new Error('cannot store into ' + target.type);
        }
    }

    class Return { constructor(value) { this.value = value; } }

    function execute(s, env) {
        switch (s.type) {
        case 'Block': for (const x of s.body) execute(x, env); return;
        case 'Var': for (const d of s.decls) env.locals.set(d.name, d.value ? evaluate(d.value, env) : env.locals.get(d.name)); return;
        case 'Expr': evaluate(s.expr, env); return;
        case 'Assign': {
            if (s.op === '=') {
                // KSC evaluates the value before the place's object.
                const v = evaluate(s.value, env);
                return store(s.target, v, env);
            }
            const current = evaluate(s.target, env);
            const v = BINARY[s.op[0]](current, evaluate(s.value, env));
            return store(s.target, v, env);
        }
        case 'If': if (toBoolean(evaluate(s.cond, env))) execute(s.then, env); else if (s.other) execute(s.other, env); return;
        case 'ForIn': {
            if (!env.locals.has(s.name)) env.locals.set(s.name, undefined);
            const o = evaluate(s.object, env);
            if (o === undefined || o === null) return;
            for (const name of forInNames(toObject(o))) {
                env.locals.set(s.name, name);
                execute(s.body, env);
            }
            return;
        }
        case 'Try':
            try { execute(s.block, env); } catch (e) {
                if (e instanceof Error || e instanceof Return) throw e;
                env.locals.set(s.param, e);
                execute(s.handler, env);
            }
            return;
        case 'Throw': throw evaluate(s.value, env);
        case 'Return': throw new Return(evaluate(s.value, env));
        }
        throw new Error('cannot execute ' + s.type);
    }

    // The names a for-in yields: each object's own enumerable names in the walk's order, then its
    // prototype's whose nearest holder along the first object's chain is that prototype.
    function forInNames(o) {
        const names = [];
        const nodeNames = [];
        for (const k in o) nodeNames.push(k);
        for (let p = o; p; p = Object.getPrototypeOf(p)) {
            for (const k of ownNames(p, false)) {
                if (!Object.getOwnPropertyDescriptor(p, k).enumerable) continue;
                if (p !== o && nearestHolder(o, k) !== p) continue;
                names.push(k);
            }
        }
        if (names.join(',') !== nodeNames.join(',')) note(RULES.objectOrder);
        return names;
    }
    function nearestHolder(o, k) {
        for (let p = o; p; p = Object.getPrototypeOf(p)) if (ownProperty(p, k)) return p;
        return null;
    }

    function runScript(statements, self, args) {
        const env = { locals: new Map(), self };
        for (let i = 0; i < 4; i++) env.locals.set('__argument' + i, args[i]);
        try {
            for (const s of statements) execute(s, env);
        } catch (e) {
            if (e instanceof Return) return e.value;
            throw e;
        }
        return undefined;
    }

    // ---- the harness's rendering ----

    function render(v) {
        const t = typeOf(v);
        if (t === 'undefined') return 'undefined';
        if (v === null) return 'null';
        if (t === 'boolean') return v ? 'true' : 'false';
        if (t === 'number') return Object.is(v, -0) ? 'n:-0' : 'n:' + toText(v);
        if (t === 'string') return 's:' + v;
        if (t === 'function') return 'function';
        if (isArray(v)) {
            const parts = [];
            for (let i = 0; i < v.length; i++) parts.push(i in v ? render(v[i]) : 'hole');
            return '[' + parts.join(', ') + ']';
        }
        const keys = ownNames(v, true).sort(compareBytes);
        return '{' + keys.map((k) => k + ': ' + render(getMember(v, k))).join(', ') + '}';
    }
    function thrown(e) {
        if (e instanceof Fatal) return 'F:' + e.message;
        if (isObject(e) && e instanceof R.Error) return 'E:' + toText(e.name) + ': ' + toText(e.message);
        return 'E:' + render(e);
    }

    return {
        // The answer text and the rules that made it differ from what Node's built-ins do.
        run(setup, expr) {
            noted = new Set();
            const env = { locals: new Map(), self: G };
            let answer;
            try {
                for (const s of parseStatements(setup)) execute(s, env);
                answer = render(evaluate(parseExpression(expr), env));
            } catch (e) {
                if (e instanceof Unsettled) throw e;
                if (e instanceof Error && !(e instanceof Fatal) && !(e instanceof R.Error)) throw e;
                answer = thrown(e);
            }
            return { answer, rules: [...noted] };
        },
    };
}

module.exports = { modelRealm };
