'use strict';
// Texts: the String constructor and prototype, whose search, split and replace work on the UTF-8
// bytes the model keeps, and String.fromCharCode.

const M = require('../model');
const RULES = require('../rules');

module.exports = function strings(K) {
    const { R, rule, method, arg, classOf, callable, throwType, toText, toNumber, toInteger, uint32 } = K;
    const SP = R.String.prototype;
    const stringValueOf = SP.valueOf;
    const nativeSP = {};
    for (const k of Object.getOwnPropertyNames(String.prototype)) nativeSP[k] = String.prototype[k];
    const selfText = (self) => toText(self);

    K.stringValue = (o) => stringValueOf.call(o);
    K.constructors.set(R.String, (args) =>
        R.Object(args.length >= 1 ? toText(args[0], 'Could not convert argument to a string in new String') : ''));
    K.calledAsFunction.set(R.String, (args) => (args.length === 0 ? '' : toText(args[0])));

    // toString and valueOf want a String object; the String prototype's class is "[[String]]"
    // (without the rule it is the String object of the empty text).
    method(SP, 'toString', (self) => {
        if (typeof self === 'string') return self;
        if (self === SP) {
            if (rule(RULES.stringObject)) throwType('NoMessage');
            return '';
        }
        if (classOf(self) !== 'String') throwType('NoMessage');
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
        return K.either(RULES.charCodeAtOutside, unitAt(s, i), s.charCodeAt(i));
    }, 1);
    method(SP, 'concat', (self, args) => args.reduce((t, a) => t + toText(a), selfText(self)), 1);
    method(SP, 'indexOf', (self, args) => {
        const s = selfText(self), search = toText(arg(args, 0));
        const start = Math.min(Math.max(args.length >= 2 ? toInteger(args[1]) : 0, 0), s.length);
        return nativeSP.indexOf.call(s, search, start);
    }, 1);
    method(SP, 'lastIndexOf', (self, args) => {
        const s = selfText(self), search = toText(arg(args, 0));
        let start = s.length;
        if (args.length >= 2) {
            // ToInteger of the position (ECMA-262 searches from the end when it is NaN).
            const n = toNumber(args[1]);
            start = Number.isNaN(n) && !rule(RULES.lastIndexOf) ? s.length : toInteger(n);
        }
        start = Math.min(Math.max(start, 0), s.length - search.length);
        for (let k = start; k >= 0; k--) if (s.startsWith(search, k)) return k;
        return -1;
    }, 1);
    const compareBytes = (a, b) => {
        const x = M.utf8(a), y = M.utf8(b);
        for (let i = 0; i < Math.min(x.length, y.length); i++) if (x[i] !== y[i]) return x[i] < y[i] ? -1 : 1;
        return x.length === y.length ? 0 : x.length < y.length ? -1 : 1;
    };
    method(SP, 'localeCompare', (self, args) => {
        const a = selfText(self), b = toText(arg(args, 0));
        return K.either(RULES.localeCompare, compareBytes(a, b), nativeSP.localeCompare.call(a, b));
    }, 1);
    for (const n of ['match', 'search', 'toLocaleLowerCase', 'toLocaleUpperCase']) K.unimplemented(SP, n);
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
    // Each code point by its simple case mapping.
    const caseMap = (which) => (self) => {
        const s = selfText(self);
        let out = '';
        for (const cp of M.codePoints(M.utf8(s))) out += String.fromCodePoint(M.simpleCase(cp, which) > 0x10ffff ? cp : M.simpleCase(cp, which));
        return K.either(RULES.simpleCase, M.fromUtf8(M.utf8(out)), (which === 'upper' ? nativeSP.toUpperCase : nativeSP.toLowerCase).call(s));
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
        return K.either(RULES.trim, cps.slice(a, b).join(''), nativeSP.trim.call(s));
    }, 0);
    // The first match of the text, found and spliced by bytes; a replacement function is given the
    // byte offset of the match (the offset in UTF-16 units without the rule).
    method(SP, 'replace', (self, args) => {
        const S = M.utf8(selfText(self)), Ttext = toText(arg(args, 0)), T = M.utf8(Ttext);
        let at = -1;
        for (let i = 0; i + T.length <= S.length; i++) if (T.every((b, k) => S[i + k] === b)) { at = i; break; }
        if (at < 0) return selfText(self);
        let replacement;
        const before = S.slice(0, at), after = S.slice(at + T.length);
        const fn = arg(args, 1);
        if (callable(fn)) {
            const offset = K.either(RULES.replaceBytes, at, M.fromUtf8(before).length);
            replacement = M.utf8(toText(Reflect.apply(fn, self, [Ttext, offset, selfText(self)])));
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
    // split by bytes: an empty separator splits every byte. An undefined separator reads as the
    // text "undefined" and an undefined limit as 0.
    method(SP, 'split', (self, args) => {
        const text = selfText(self), S = M.utf8(text);
        let limit = -1;
        if (args.length >= 2 && !(args[1] === undefined && !rule(RULES.splitUndefined))) limit = M.toInt32(uint32(args[1]));
        const separator = toText(arg(args, 0));
        if (limit === 0) return K.storedArray([]);
        if (args.length === 0) return K.storedArray([text]);
        if (args[0] === undefined && text.includes('undefined') && !rule(RULES.splitUndefined)) return K.storedArray([text]);
        const R_ = M.utf8(separator);
        const parts = [];
        const push = (bytes) => parts.push(M.fromUtf8(bytes));
        const matchAt = (q) => q + R_.length <= S.length && R_.every((b, k) => S[q + k] === b);
        if (S.length === 0) {
            if (!matchAt(0)) push(S);
        } else {
            let p = 0, q = 0;
            while (q !== S.length && parts.length !== limit) {
                if (!matchAt(q) || q + R_.length === p) { q++; continue; }
                const e = q + R_.length;
                if (e === p) { q++; continue; }
                push(S.slice(p, q));
                p = q = e;
            }
            if (parts.length !== limit) push(S.slice(p));
        }
        const native = nativeSP.split.call(text, separator, limit < 0 ? undefined : limit);
        const same = native.length === parts.length && native.every((t, i) => t === parts[i]);
        return K.storedArray(same || rule(RULES.splitBytes) ? parts : native);
    }, 2);
    // A unit 0 is left out; a high surrogate not followed by a low one in the next argument is
    // dropped (both kept without their rules).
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
                if (low !== undefined && rule(RULES.fromCharCode)) continue;
            }
            if (u === 0 && rule(RULES.noZeroCharacter)) continue;
            out += String.fromCharCode(u);
        }
        return out;
    }, 1, 0);

    K.compareBytes = compareBytes;
};
