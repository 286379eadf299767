'use strict';
// Math: its functions (which cannot be written, enumerated or deleted), round to a 32-bit integer,
// pow's odd-exponent test, and max and min with signed zeros.

const RULES = require('../rules');

module.exports = function math(K) {
    const { rule, method, toNumber } = K;
    const MathObject = K.R.Math;
    const nativeMath = {};
    for (const k of Object.getOwnPropertyNames(Math)) nativeMath[k] = Math[k];
    const functions = new Set();
    // Stored with attributes 0; the realm keeps them configurable so that a store can go as in
    // ECMA-262 where the rule is switched off (no case reads their attributes).
    const define = (name, impl) => {
        method(MathObject, name, impl, 0, 2);
        functions.add(name);
    };
    // The functions of one argument (NaN without one).
    const one = (name, f) => define(name, (self, args) => (args.length === 0 ? NaN : f(toNumber(args[0]))));
    for (const k of ['abs', 'acos', 'asin', 'atan', 'ceil', 'cos', 'exp', 'floor', 'log', 'sin', 'sqrt', 'tan'])
        one(k, (x) => nativeMath[k](x));
    // The nearest 32-bit integer, halves to even; NaN and numbers outside the range give -2^31.
    one('round', (x) => {
        let r;
        if (Number.isNaN(x) || x >= 2147483647.5 || x < -2147483648.5) r = -2147483648;
        else {
            const f = Math.floor(x), diff = x - f;
            r = diff > 0.5 ? f + 1 : diff < 0.5 ? f : (f % 2 === 0 ? f : f + 1);
            if (r < -2147483648 || r > 2147483647) r = -2147483648;
            r += 0;
        }
        return K.either(RULES.mathRound, r, Math.round(x));
    });
    define('atan2', (self, args) => (args.length < 2 ? NaN : Math.atan2(toNumber(args[0]), toNumber(args[1]))));
    // Whether the exponent is an odd integer is asked of its 32-bit truncation.
    define('pow', (self, args) => {
        if (args.length < 2) return NaN;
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
        return K.either(RULES.mathPow, r, Math.pow(x, y));
    });
    // max and min keep the first of +0 and -0 they see (ECMA-262 takes +0 as the larger).
    const extreme = (name, start, better) => define(name, (self, args) => {
        const values = args.map((a) => toNumber(a));
        const pick = (signedZero) => {
            let r = start;
            for (const v of values) {
                if (Number.isNaN(r)) continue;
                if (Number.isNaN(v) || better(v, r) || (signedZero && v === 0 && r === 0 && better(1 / v, 1 / r))) r = v;
            }
            return r;
        };
        return K.either(RULES.mathSignedZero, pick(false), pick(true));
    });
    extreme('max', -Infinity, (v, r) => v > r);
    extreme('min', Infinity, (v, r) => v < r);
    define('random', () => Math.floor(Math.random() * 32768) / 32767);

    // A store into one of Math's functions: refused (as Node does it, without the rule).
    K.isMathFunction = (o, name) => o === MathObject && functions.has(name);
    K.storeMathFunction = (o, name, value) => {
        if (rule(RULES.mathReadOnly)) return;
        Object.defineProperty(o, name, { value, writable: true, enumerable: false, configurable: true });
    };
};
