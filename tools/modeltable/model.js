'use strict';
// The object model's own rules, worked out in JavaScript: the texts, numbers and orders in which
// the script object model differs from ECMA-262 5.1 (and from Node), each as the model's own rule states it.
// Every function here is pure; the model's realm (modelrealm.js and modelrealm/) calls them.

// ---- Texts as the model keeps them: UTF-8 bytes (a surrogate alone takes three bytes) ----

// The bytes of a JavaScript string: each code point as UTF-8, a lone surrogate as the three
// bytes of its own value.
function utf8(s) {
    const out = [];
    for (let i = 0; i < s.length; i++) {
        let cp = s.charCodeAt(i);
        if (cp >= 0xd800 && cp <= 0xdbff && i + 1 < s.length) {
            const low = s.charCodeAt(i + 1);
            if (low >= 0xdc00 && low <= 0xdfff) {
                cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                i++;
            }
        }
        // A byte that was no part of a character comes back as itself (see fromUtf8).
        if (cp >= 0xf780 && cp <= 0xf7ff) out.push(cp - 0xf700);
        else pushCodePoint(out, cp);
    }
    return out;
}

function pushCodePoint(out, cp) {
    if (cp < 0x80) out.push(cp);
    else if (cp < 0x800) out.push(0xc0 | (cp >> 6), 0x80 | (cp & 63));
    else if (cp < 0x10000) out.push(0xe0 | (cp >> 12), 0x80 | ((cp >> 6) & 63), 0x80 | (cp & 63));
    else out.push(0xf0 | (cp >> 18), 0x80 | ((cp >> 12) & 63), 0x80 | ((cp >> 6) & 63), 0x80 | (cp & 63));
}

// The code points of UTF-8 bytes as the model's cursor reads them (continuation bytes are not
// checked; a truncated sequence takes what there is).
function codePoints(bytes) {
    const cps = [];
    for (let i = 0; i < bytes.length;) {
        const b = bytes[i];
        let n = 0, cp = b;
        if (b >= 0xf0) { n = 3; cp = b & 7; } else if (b >= 0xe0) { n = 2; cp = b & 15; } else if (b >= 0xc0) { n = 1; cp = b & 31; }
        i++;
        for (let k = 0; k < n; k++) cp = (cp << 6) | ((bytes[i++] || 0) & 63);
        cps.push(cp);
    }
    return cps;
}

// The JavaScript string of model bytes: each well-formed sequence (a surrogate's three bytes
// too) as its code point, each other byte as U+F700 + the byte (cases use no such character).
function fromUtf8(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length;) {
        const b = bytes[i];
        const n = b >= 0xf0 && b <= 0xf4 ? 4 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xc2 && b <= 0xdf ? 2 : b < 0x80 ? 1 : 0;
        let ok = n > 0 && i + n <= bytes.length;
        for (let k = 1; ok && k < n; k++) ok = (bytes[i + k] & 0xc0) === 0x80;
        const cp = ok ? codePoints(bytes.slice(i, i + n))[0] : 0;
        if (ok && cp >= [0, 0, 0x80, 0x800, 0x10000][n] && cp <= 0x10ffff) {
            s += String.fromCodePoint(cp);
            i += n;
        } else {
            s += String.fromCharCode(0xf700 + b);
            i++;
        }
    }
    return s;
}

// The form in which an answer stands in the data: printable ASCII and well-formed UTF-8 of
// non-surrogate code points as they are; backslash, line end, return and tab escaped; any
// other byte as \xHH.
function dataText(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length;) {
        const b = bytes[i];
        if (b === 0x5c) { s += '\\\\'; i++; continue; }
        if (b === 0x0a) { s += '\\n'; i++; continue; }
        if (b === 0x0d) { s += '\\r'; i++; continue; }
        if (b === 0x09) { s += '\\t'; i++; continue; }
        if (b >= 0x20 && b < 0x7f) { s += String.fromCharCode(b); i++; continue; }
        const n = b >= 0xf0 && b <= 0xf4 ? 4 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xc2 && b <= 0xdf ? 2 : 0;
        let ok = n > 0 && i + n <= bytes.length;
        for (let k = 1; ok && k < n; k++) ok = (bytes[i + k] & 0xc0) === 0x80;
        if (ok) {
            const cp = codePoints(bytes.slice(i, i + n))[0];
            ok = !(cp >= 0xd800 && cp <= 0xdfff) && cp <= 0x10ffff && cp >= [0, 0, 0x80, 0x800, 0x10000][n];
        }
        if (ok) {
            s += fromUtf8(bytes.slice(i, i + n));
            i += n;
        } else {
            s += '\\x' + b.toString(16).toUpperCase().padStart(2, '0');
            i++;
        }
    }
    return s;
}

// ---- Shortest number text (the model's shortest number-to-text conversion) ----

// The shortest digits of a finite non-zero double and the point position n: the value is
// 0.d1...dk × 10^n.
function shortestDigits(x) {
    const e = Math.abs(x).toExponential();  // shortest round-trip digits, as ECMA-262 asks
    const [mantissa, exponent] = e.split('e');
    const digits = mantissa.replace('.', '');
    return { digits, n: Number(exponent) + 1 };
}

// ToString of a number: exponent form when n ≤ −6 or n > k + 20 (the standard: n > 21).
function numberText(x) {
    if (Number.isNaN(x)) return 'NaN';
    if (x === Infinity) return 'Infinity';
    if (x === -Infinity) return '-Infinity';
    if (x === 0) return '0';
    const { digits, n } = shortestDigits(x);
    const k = digits.length;
    const sign = x < 0 ? '-' : '';
    if (n <= -6 || n > k + 20) {
        let s = digits[0];
        if (k > 1) s += '.' + digits.slice(1);
        return sign + s + 'e' + (n - 1 < 0 ? '-' + (1 - n) : '+' + (n - 1));
    }
    if (n >= 1) return sign + (k > n ? digits.slice(0, n) + '.' + digits.slice(n) : digits + '0'.repeat(n - k));
    return sign + '0.' + '0'.repeat(-n) + digits;
}

// ---- The C library's printf conversions, exactly (round half to even on the binary value) ----

// x = sign × m × 2^e with m a BigInt.
function decompose(x) {
    const buf = new DataView(new ArrayBuffer(8));
    buf.setFloat64(0, x);
    const hi = buf.getUint32(0), lo = buf.getUint32(4);
    const sign = hi >>> 31;
    const biased = (hi >>> 20) & 0x7ff;
    let m = (BigInt(hi & 0xfffff) << 32n) | BigInt(lo);
    let e;
    if (biased === 0) e = -1074;
    else { m |= 1n << 52n; e = biased - 1075; }
    return { sign, m, e };
}

// round(num / den) to an integer, halves to even.
function roundDiv(num, den) {
    const q = num / den, r = num % den;
    const twice = 2n * r;
    if (twice > den || (twice === den && (q & 1n) === 1n)) return q + 1n;
    return q;
}

// |x| × 10^p rounded to an integer.
function scaled(x, p) {
    const { m, e } = decompose(x);
    let num = m, den = 1n;
    if (e >= 0) num <<= BigInt(e); else den <<= BigInt(-e);
    if (p >= 0) num *= 10n ** BigInt(p); else den *= 10n ** BigInt(-p);
    return roundDiv(num, den);
}

function specialText(x) {
    if (Number.isNaN(x)) return (decompose(x).sign ? '-' : '') + 'nan';
    return x < 0 ? '-inf' : 'inf';
}

// "%.*f"
function printfF(x, p) {
    if (!Number.isFinite(x)) return specialText(x);
    const sign = decompose(x).sign ? '-' : '';
    const digits = scaled(x, p).toString().padStart(p + 1, '0');
    const whole = digits.slice(0, digits.length - p), fraction = digits.slice(digits.length - p);
    return sign + whole + (p > 0 ? '.' + fraction : '');
}

// The digits (p + 1 of them) and decimal exponent of "%.*e": the exponent of the exact value,
// one more when the rounding carries into a new digit.
function eParts(x, p) {
    if (x === 0) return { digits: '0'.repeat(p + 1), exp: 0 };
    const { m, e } = decompose(x);
    let num = m, den = 1n;
    if (e >= 0) num <<= BigInt(e); else den <<= BigInt(-e);
    let exp = Math.floor(Math.log10(Math.abs(x)));
    const power = (k) => (k >= 0 ? [10n ** BigInt(k), 1n] : [1n, 10n ** BigInt(-k)]);
    // 10^exp <= |x| < 10^(exp + 1), compared exactly.
    const atLeast = (k) => { const [a, b] = power(k); return num * b >= a * den; };
    while (!atLeast(exp)) exp--;
    while (atLeast(exp + 1)) exp++;
    let text = scaled(x, p - exp).toString();
    if (text.length > p + 1) {
        exp++;
        text = scaled(x, p - exp).toString();
    }
    return { digits: text, exp };
}

function exponentText(exp) {
    return (exp < 0 ? '-' : '+') + String(Math.abs(exp)).padStart(2, '0');
}

// "%.*e"
function printfE(x, p) {
    if (!Number.isFinite(x)) return specialText(x);
    const sign = decompose(x).sign ? '-' : '';
    const { digits, exp } = eParts(x, p);
    return sign + digits[0] + (p > 0 ? '.' + digits.slice(1) : '') + 'e' + exponentText(exp);
}

// "%.*g": %e or %f by the exponent, trailing zeros (and a bare point) removed.
function printfG(x, p) {
    if (!Number.isFinite(x)) return specialText(x);
    const P = p === 0 ? 1 : p;
    const { exp } = eParts(x, P - 1);
    let text = P > exp && exp >= -4 ? printfF(x, P - 1 - exp) : printfE(x, P - 1);
    const strip = (t) => (t.includes('.') ? t.replace(/0+$/, '').replace(/\.$/, '') : t);
    const at = text.indexOf('e');
    if (at < 0) return strip(text);
    return strip(text.slice(0, at)) + text.slice(at);
}

// ---- ToNumber of a text (the model's conversions) ----

// The Unicode Character Database the model's character table is made from: each code point's
// general category and simple case mappings.
const UNICODE = (() => {
    const fs = require('fs');
    const category = new Map(), upper = new Map(), lower = new Map();
    let first = null;
    for (const line of fs.readFileSync('/usr/share/unicode/UnicodeData.txt', 'utf8').split('\n')) {
        if (!line) continue;
        const f = line.split(';');
        const cp = parseInt(f[0], 16);
        if (f[1].endsWith('First>')) { first = cp; continue; }
        if (f[1].endsWith('Last>')) {
            for (let c = first; c <= cp; c++) category.set(c, f[2]);
            continue;
        }
        category.set(cp, f[2]);
        if (f[12]) upper.set(cp, parseInt(f[12], 16));
        if (f[13]) lower.set(cp, parseInt(f[13], 16));
    }
    return { category, upper, lower };
})();

const SPACE_CATEGORIES = new Set(['Mc', 'Zs', 'Zl', 'Zp', 'Cc', 'Cf', 'Cs', 'Co']);

// The white space of text-to-number reading.
function isNumberSpace(cp) {
    if ([0x20, 0x09, 0x0a, 0x0d, 0x0b, 0xa0, 0x0c, 0x2028].includes(cp)) return true;
    if (cp <= 0xa0) return false;
    return SPACE_CATEGORIES.has(UNICODE.category.get(cp) || 'Cn');
}

// The simple case mapping of a code point ("upper" or "lower"); the code point itself without one.
function simpleCase(cp, which) {
    const map = which === 'upper' ? UNICODE.upper : UNICODE.lower;
    return map.has(cp) ? map.get(cp) : cp;
}

// The longest prefix of the text (code points) that strtod reads as a decimal number, and its
// value; null when none.
function strtodPrefix(text) {
    const m = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?/.exec(text);
    if (!m) return null;
    return { length: m[0].length, value: Number(m[0].replace(/^\+/, '')) };
}

// The white space of ECMA-262's text-to-number reading (WhiteSpace and LineTerminator).
const isStandardSpace = (cp) => cp <= 0xffff && /^\s$/.test(String.fromCharCode(cp));

// ToNumber of a text. inForce(which) says whether the model's rule holds where it decides:
// 'space' (the model's white space), 'hex' (a 32-bit hexadecimal reading), 'edition' (no 0b or 0o
// form); without it the text reads as ECMA-262 reads it at that point.
function toNumberText(s, inForce = () => true) {
    const cps = codePoints(utf8(s));
    const space = (cp) => {
        const mine = isNumberSpace(cp), standard = isStandardSpace(cp);
        return mine === standard || inForce('space') ? mine : standard;
    };
    let i = 0;
    while (i < cps.length && space(cps[i])) i++;
    if (i === cps.length) return 0;
    const rest = cps.slice(i);
    const restText = String.fromCodePoint(...rest.map((c) => (c > 0x10ffff ? 0xfffd : c)));
    let value, used;
    const prefixed = (letters) => rest[0] === 0x30 && letters.includes(rest[1]);
    if (prefixed([0x78, 0x58])) {
        let v = 0, exact = 0n, n = 2;
        while (n < rest.length && /[0-9a-fA-F]/.test(String.fromCharCode(rest[n]))) {
            const d = parseInt(String.fromCharCode(rest[n]), 16);
            v = (Math.imul(v, 16) + d) | 0;
            exact = exact * 16n + BigInt(d);
            n++;
        }
        if (n === 2) return NaN;
        value = v === Number(exact) || inForce('hex') ? v : Number(exact);
        used = n;
    } else if (restText.startsWith('Infinity') || restText.startsWith('+Infinity') || restText.startsWith('-Infinity')) {
        value = restText[0] === '-' ? -Infinity : Infinity;
        used = restText[0] === 'I' ? 8 : 9;
    } else if (rest[0] === 0x2b || rest[0] === 0x2d || rest[0] === 0x2e || (rest[0] >= 0x30 && rest[0] <= 0x39)) {
        const read = strtodPrefix(restText);
        if (!read) return NaN;
        value = read.value;
        used = read.length;  // the prefix is ASCII: one code point a character
        // ECMA-262 since its 2015 edition also reads 0b and 0o texts.
        const radix = prefixed([0x62, 0x42]) ? 2 : prefixed([0x6f, 0x4f]) ? 8 : 0;
        if (radix) {
            let n = 2;
            while (n < rest.length && rest[n] >= 0x30 && rest[n] < 0x30 + radix) n++;
            let after = n;
            while (after < rest.length && space(rest[after])) after++;
            if (n > 2 && after === rest.length && !inForce('edition')) return parseInt(restText.slice(2, n), radix);
        }
    } else {
        return NaN;
    }
    for (let k = used; k < rest.length; k++) if (!space(rest[k])) return NaN;
    return value;
}

// ToInt32 and ToUint32: the integer toward zero as a 64-bit integer (magnitudes from 2^63 give
// 0), its low 32 bits.
function low32(n) {
    if (!Number.isFinite(n) || n === 0) return 0;
    const t = Math.trunc(n);
    if (Math.abs(t) >= 2 ** 63) return 0;
    return Number(BigInt.asUintN(32, BigInt(t)));
}
const toInt32 = (n) => { const u = low32(n); return u >= 2 ** 31 ? u - 2 ** 32 : u; };
const toUint32 = (n) => low32(n);

// ---- Property order (the model's property iteration) ----

const CRC_TABLE = (() => {
    const t = [];
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        t.push(c >>> 0);
    }
    return t;
})();

// The runner's CRC of a name: the register without the final inversion.
function nameCrc(name) {
    let crc = 0xffffffff;
    for (const b of utf8(name)) crc = (crc >>> 8) ^ CRC_TABLE[(crc ^ b) & 0xff];
    return crc >>> 0;
}

// The order of a property list: by bucket (the CRC's low six bits), the newest of a bucket
// first. names: in the order they were added.
function listOrder(names) {
    const buckets = Array.from({ length: 64 }, () => []);
    for (const name of names) buckets[nameCrc(name) & 63].unshift(name);
    return [].concat(...buckets);
}

// ---- Dates (the model's date arithmetic and Date prototype) ----

const MS_PER_DAY = 86400000;
const MONTH_STARTS = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334];
const fmod = (a, b) => a % b;  // the C library's fmod: the sign of the dividend
const daysInYear = (y) => (fmod(y, 4) !== 0 || (fmod(y, 100) === 0 && fmod(y, 400) !== 0) ? 365 : 366);
const dayFromYear = (y) =>
    365 * (y - 1970) + Math.floor((y - 1969) / 4) - Math.floor((y - 1901) / 100) + Math.floor((y - 1601) / 400);
const timeFromYear = (y) => MS_PER_DAY * dayFromYear(y);
function yearFromTime(t) {
    let y = 1970;
    if (timeFromYear(y) <= t) { while (timeFromYear(y + 1) <= t) y++; } else { while (timeFromYear(y) > t) y--; }
    return y;
}
const inLeapYear = (t) => (daysInYear(yearFromTime(t)) === 366 ? 1 : 0);
const dayWithinYear = (t) => Math.floor(t / MS_PER_DAY) - dayFromYear(yearFromTime(t));
function monthFromTime(t) {
    const d = dayWithinYear(t), leap = inLeapYear(t);
    const ends = [31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365];
    for (let m = 0; m < 12; m++) if (d < ends[m] + (m >= 1 ? leap : 0)) return m;
    return 11;
}
function dateFromTime(t) {
    const d = dayWithinYear(t), leap = inLeapYear(t), m = monthFromTime(t);
    if (m === 0) return d + 1;
    if (m === 1) return d - 30;
    return d - MONTH_STARTS[m] + 1 - leap;
}
function makeTime(h, m, s, ms) {
    if (![h, m, s, ms].every(Number.isFinite)) return NaN;
    return Math.floor(h) * 3600000 + Math.floor(m) * 60000 + Math.floor(s) * 1000 + Math.floor(ms);
}
function makeDay(y, m, dt) {
    if (![y, m, dt].every(Number.isFinite)) return NaN;
    const mm = Math.floor(m);
    const year = Math.floor(y) + Math.floor(mm / 12);
    const month = ((mm % 12) + 12) % 12;
    const leap = daysInYear(year) === 366 && month > 1 ? 1 : 0;
    return Math.floor((timeFromYear(year) + (MONTH_STARTS[month] + leap) * MS_PER_DAY) / MS_PER_DAY) + Math.floor(dt) - 1;
}
function makeDate(day, time) {
    if (!Number.isFinite(day) || !Number.isFinite(time)) return NaN;
    return day * MS_PER_DAY + time;
}
function timeClip(t) {
    if (!Number.isFinite(t) || Math.abs(t) > 8.64e15) return NaN;
    return Math.floor(t);
}
// Date.UTC and the Date constructor of two to seven arguments (already numbers).
function utcTime(args) {
    const get = (i, d) => (i < args.length ? args[i] : d);
    let year = get(0, 0);
    if (year >= 0 && year <= 99) year = 1900 + year;
    return timeClip(makeDate(makeDay(year, get(1, 0), get(2, 1)), makeTime(get(3, 0), get(4, 0), get(5, 0), get(6, 0))));
}
// Date.parse: as much of "YYYY-MM-DDTHH:mm:ss.sss±HH:mm" as the text matches.
function dateParse(text) {
    const fields = [
        ['year', 4], ['-'], ['month', 2], ['-'], ['day', 2], ['T'], ['hour', 2], [':'], ['minute', 2], [':'],
        ['second', 2], ['.'], ['ms', 3], ['sign'], ['oh', 2], [':'], ['om', 2]];
    const v = { year: 1970, month: 1, day: 1, hour: 0, minute: 0, second: 0, ms: 0, sign: 1, oh: 0, om: 0 };
    const cps = codePoints(utf8(text));
    let at = 0;
    outer: for (const [name, count] of fields) {
        if (count === undefined) {
            if (name === 'sign') {
                if (cps[at] === 0x2b || cps[at] === 0x2d) { v.sign = cps[at] === 0x2d ? -1 : 1; at++; continue; }
                break;
            }
            if (cps[at] !== name.charCodeAt(0)) break;
            at++;
            continue;
        }
        let n = 0;
        for (let k = 0; k < count; k++) {
            const c = cps[at + k];
            if (!(c >= 0x30 && c <= 0x39)) break outer;
            n = n * 10 + (c - 0x30);
        }
        v[name] = n;
        at += count;
    }
    const date = makeDay(v.year, v.month - 1, v.day), time = makeTime(v.hour, v.minute, v.second, v.ms);
    const t = makeDate(date, time);
    if (Number.isNaN(t)) return NaN;
    return t - v.sign * makeTime(v.oh, v.om, 0, 0);
}
// toISOString of a time value.
function isoText(t) {
    const ms = fmod(t, 1000), s = fmod(Math.floor(t / 1000), 60), mi = fmod(Math.floor(t / 60000), 60);
    const h = fmod(Math.floor(t / 3600000), 24);
    const pad = (n, w) => {
        const i = Math.trunc(n) | 0;
        return (i < 0 ? '-' : '') + String(Math.abs(i)).padStart(i < 0 ? w - 1 : w, '0');
    };
    return `${pad(yearFromTime(t), 4)}-${pad(monthFromTime(t) + 1, 2)}-${pad(dateFromTime(t), 2)}T${pad(h, 2)}:${pad(mi, 2)}:` +
        `${pad(s, 2)}.${pad(ms, 3)}Z`;
}

// ---- json-c's plain text (JSON_C_TO_STRING_SPACED) ----

function jsoncString(bytes) {
    let s = '"';
    for (const b of bytes) {
        switch (b) {
        case 0x08: s += '\\b'; break;
        case 0x0a: s += '\\n'; break;
        case 0x0d: s += '\\r'; break;
        case 0x09: s += '\\t'; break;
        case 0x0c: s += '\\f'; break;
        case 0x22: s += '\\"'; break;
        case 0x5c: s += '\\\\'; break;
        case 0x2f: s += '\\/'; break;
        default:
            if (b < 0x20) s += '\\u00' + b.toString(16).padStart(2, '0');
            else s += String.fromCharCode(b);  // a byte; fromLatin1 below keeps it one
        }
    }
    return s + '"';
}

// json-c's double: "%.17g", with ".0" when that looks like an integer; NaN and the infinities
// by name.
function jsoncDouble(x) {
    if (Number.isNaN(x)) return 'NaN';
    if (!Number.isFinite(x)) return x > 0 ? 'Infinity' : '-Infinity';
    let t = printfG(x, 17);
    if (!t.includes('.') && !t.includes('e')) t += '.0';
    return t;
}

// The text of a JSON object of (quoted name, member text) pairs, as a byte string.
function jsoncObject(members) {
    if (members.length === 0) return '{ }';
    return '{' + members.map(([name, text]) => ' ' + name + ': ' + text).join(',') + ' }';
}

// How json-c's tokenizer ends on each text at each of the depths: its error code (0 for none) and
// the byte offset where it stopped, a pair for each depth, as the library itself answers (through
// Python's ctypes: the generator's only use of the library).
function jsoncTokenize(texts, depths) {
    const script = `
import ctypes, json, sys
j = ctypes.CDLL("libjson-c.so.5")
j.json_tokener_new_ex.restype = ctypes.c_void_p
j.json_tokener_new_ex.argtypes = [ctypes.c_int]
j.json_tokener_parse_ex.restype = ctypes.c_void_p
j.json_tokener_parse_ex.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
j.json_tokener_get_error.argtypes = [ctypes.c_void_p]
j.json_tokener_get_parse_end.argtypes = [ctypes.c_void_p]
j.json_tokener_get_parse_end.restype = ctypes.c_size_t
j.json_tokener_free.argtypes = [ctypes.c_void_p]
j.json_object_put.argtypes = [ctypes.c_void_p]
def ends(b, depth):
    tok = j.json_tokener_new_ex(depth)
    o = j.json_tokener_parse_ex(tok, b, len(b) + 1)
    end = [j.json_tokener_get_error(tok), j.json_tokener_get_parse_end(tok)]
    if o: j.json_object_put(o)
    j.json_tokener_free(tok)
    return end
out = []
for t in json.load(sys.stdin):
    b = t.encode("utf-8", "surrogatepass")
    out.append([ends(b, depth) for depth in ${JSON.stringify(depths)}])
print(json.dumps(out))
`;
    const r = require('child_process').execFileSync(python(), ['-c', script], { input: JSON.stringify(texts) });
    return JSON.parse(r.toString());
}

// The Python interpreter itself, asked once: "python3" may be a wrapper that takes longer to start
// than the question takes to answer.
let pythonPath = null;
function python() {
    if (pythonPath === null)
        pythonPath = require('child_process').execFileSync('python3', ['-c', 'import sys; print(sys.executable)']).toString().trim() || 'python3';
    return pythonPath;
}

module.exports = {
    jsoncTokenize,
    utf8, fromUtf8, codePoints, pushCodePoint, dataText, numberText, printfF, printfE, printfG, toNumberText,
    toInt32, toUint32, isNumberSpace, simpleCase, strtodPrefix, nameCrc, listOrder, makeTime, makeDay, makeDate, timeClip,
    utcTime, dateParse, isoText, yearFromTime, jsoncString, jsoncDouble, jsoncObject, decompose,
};
