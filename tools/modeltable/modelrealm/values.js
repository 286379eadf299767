'use strict';
// The model's values: classes, kinds and the conversions (ToPrimitive, ToNumber, ToString, ToInt32,
// ToObject), with the texts of numbers.

const M = require('../model');
const RULES = require('../rules');

module.exports = function values(K) {
    const { R, G, rule } = K;
    const errorPrototypes = new Set(K.ERRORS.map((n) => R[n].prototype));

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
        if (K.timeOf.has(o)) return 'Date';
        const c = nativeClass(o);
        return c === 'JSON' ? 'Object' : c;
    }
    const throwType = (m) => { throw new R.TypeError(m); };
    const throwRange = (m) => { throw new R.RangeError(m); };
    const throwReference = (m) => { throw new R.ReferenceError(m); };
    const throwSyntax = (m) => { throw new R.SyntaxError(m); };
    const callable = (v) => typeof v === 'function';
    const isArray = (o) => isObject(o) && classOf(o) === 'Array';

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

    const numberText = (x) => K.either(RULES.numberText, M.numberText(x), String(x));

    // Text to number; each of its rules is asked where it decides.
    const TEXT_RULES = { space: RULES.toNumberSpace, hex: RULES.toNumberHex, edition: RULES.toNumberEdition };
    const textToNumber = (s) => M.toNumberText(s, (which) => rule(TEXT_RULES[which]));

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

    const int32 = (v, failure) => { const n = toNumber(v, failure); return K.either(RULES.int32, M.toInt32(n), n | 0); };
    const uint32 = (v, failure) => { const n = toNumber(v, failure); return K.either(RULES.int32, M.toUint32(n), n >>> 0); };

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

    Object.assign(K, {
        isObject, classOf, throwType, throwRange, throwReference, throwSyntax, callable, isArray, toPrimitive,
        numberText, toNumber, toText, toBoolean, toInteger, int32, uint32, toObject, typeOf,
    });
};
