'use strict';
// Numbers: the Number constructor and prototype (toString with a radix, toFixed, toExponential,
// toPrecision, toLocaleString, valueOf), and the global parseInt and parseFloat.

const M = require('../model');
const RULES = require('../rules');
const { Unsettled } = require('../realm');

module.exports = function numbers(K) {
    const { R, G, rule, method, arg, classOf, throwType, throwRange, toText, toNumber, toInteger, int32 } = K;
    const NP = R.Number.prototype;
    const numberValueOf = NP.valueOf;
    const nativeNP = {};
    for (const k of ['toString', 'toFixed', 'toExponential', 'toPrecision', 'toLocaleString', 'valueOf']) nativeNP[k] = NP[k];

    const numberValue = (self, message) => {
        const o = typeof self === 'number' ? R.Object(self) : self;
        if (classOf(o) !== 'Number') throwType(message);
        return numberValueOf.call(o);
    };
    const primitiveNumber = (self) => {
        if (typeof self === 'number') return self;
        try { return numberValueOf.call(self); } catch (e) { throw new Unsettled('no [[PrimitiveValue]]'); }
    };

    // ---- Number.prototype ----

    method(NP, 'toString', (self, args) => {
        const x = numberValue(self, 'Cannot use Number.prototype.toString on an object which is not of type Number.');
        // A radix counts only as the one argument.
        if (args.length === 0 || args[0] === undefined || (args.length > 1 && rule(RULES.radixOne))) return toText(x);
        const radix = M.toInt32(toInteger(args[0]));
        if (radix === 10) return toText(x);
        if (radix < 2 || radix > 36) throwRange('Number.prototype.toString radix must be between 2 and 36 inclusive.');
        return radixText(x, radix);
    }, 0);
    // The digits of the integer part by repeated division, those of the fraction by repeated
    // multiplication.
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
        return K.either(RULES.radix, (x < 0 ? '-' : '') + text, nativeNP.toString.call(x, radix));
    }
    method(NP, 'toLocaleString', (self) => {
        const x = numberValue(self, 'NoMessage');
        return K.either(RULES.localeNumber, toText(x), nativeNP.toLocaleString.call(x));
    }, 0);
    method(NP, 'valueOf', (self) => numberValue(self, 'NoMessage'), 0);
    // A digit count from `least` to 20 (to 100, as Node takes, without the rule).
    const digitCount = (v, least, message) => {
        const d = toInteger(v);
        if (d < least || d > 20) {
            if (d > 20 && d <= 100 && !rule(RULES.digitsRange)) return d;
            throwRange(message);
        }
        return d;
    };
    // The model's text, or Node's (its answer or its error) without the rule.
    const orNative = (mine, nativeCall, name) => {
        if (mine.length > 255) throw new Unsettled('a number text longer than the 256-byte buffer');
        let native, failed = false;
        try { native = nativeCall(); } catch (e) { native = e; failed = true; }
        if (mine === native || rule(name)) return mine;
        if (failed) throw native;
        return native;
    };
    method(NP, 'toFixed', (self, args) => {
        const x = primitiveNumber(self);
        const d = digitCount(arg(args, 0), 0, 'Number.prototype.toFixed fraction digits should be >= 1 and <= 20');
        let t;
        if (Number.isNaN(x)) t = 'NaN';
        else if (Math.abs(x) >= 1e21) t = x <= -1e21 && !rule(RULES.toFixedLarge) ? M.printfF(x, d) : toText(x);
        else t = M.printfF(x, d);
        return orNative(t, () => nativeNP.toFixed.call(x, d), RULES.toFixed);
    }, 1);
    method(NP, 'toExponential', (self, args) => {
        const x = primitiveNumber(self);
        const given = args.length > 0 && args[0] !== undefined;
        const d = given ? digitCount(args[0], 0, 'Number.prototype.toExponential fraction digits should be >= 1 and <= 20') : 5;
        if (!Number.isFinite(x) && !Number.isNaN(x)) throw new Unsettled('toExponential of an infinity');
        const t = Number.isNaN(x) ? 'NaN' : M.printfE(x, d);
        return orNative(t, () => nativeNP.toExponential.call(x, given ? d : undefined), RULES.toExponential);
    }, 1);
    method(NP, 'toPrecision', (self, args) => {
        const x = primitiveNumber(self);
        if (args.length === 0 || args[0] === undefined) return Number.isNaN(x) ? 'NaN' : toText(x);
        const p = digitCount(args[0], 1, 'Number.prototype.toPrecision fraction digits should be > 1 and <= 20');
        if (!Number.isFinite(x) && !Number.isNaN(x)) throw new Unsettled('toPrecision of an infinity');
        let t;
        if (Number.isNaN(x)) t = 'NaN';
        else {
            t = M.printfG(x, p);
            if (p > t.length && !t.includes('.')) t = M.printfF(x, p - t.length);
        }
        return orNative(t, () => nativeNP.toPrecision.call(x, p), RULES.toPrecision);
    }, 1);

    // Number called: ToNumber; constructed: a Number object.
    K.constructors.set(R.Number, (args) => R.Object(args.length >= 1 ? toNumber(args[0]) : 0));
    K.calledAsFunction.set(R.Number, (args) => (args.length === 0 ? 0 : toNumber(args[0], 'Could not convert to a number')));

    // ---- parseInt, parseFloat ----

    // Leading white space: tab, line end, form feed, return and space only (ECMA-262's white
    // space and line ends without the rule).
    const PARSE_SPACE = [0x09, 0x0a, 0x0c, 0x0d, 0x20];
    function parseSpaceSkip(s) {
        let i = 0;
        while (i < s.length && PARSE_SPACE.includes(s.charCodeAt(i))) i++;
        return K.either(RULES.parseSpace, s.slice(i), s.replace(/^\s+/, ''));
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
        let v = 0, n = 0;
        for (; n < s.length && digit(s[n]) >= 0; n++) v = (Math.imul(v, r) + digit(s[n])) | 0;
        // 32-bit arithmetic, +0 for a negative zero; ECMA-262 reads the digits' whole value.
        return K.either(RULES.parseInt32, (Math.imul(sign, v) | 0) + 0, sign * parseInt(s.slice(0, n), r));
    }, 0);
    method(G, 'parseFloat', (self, args) => {
        if (args.length === 0) return NaN;
        const s = parseSpaceSkip(toText(args[0], 'parseFloat expects a string as the first argument'));
        const read = M.strtodPrefix(s);
        // Decimal numbers only: Infinity, and a number past the largest double, give NaN.
        if (!read) return /^[+-]?Infinity/.test(s) && !rule(RULES.parseFloatInfinity) ? (s[0] === '-' ? -Infinity : Infinity) : NaN;
        if (!Number.isFinite(read.value) && rule(RULES.parseFloatInfinity)) return NaN;
        return read.value;
    }, 0);

    K.numberValueOf = numberValueOf;
};
