'use strict';
const RULES = require('./rules');
// The families of cases: each a name (its data file), a description and the cases, made from a
// seeded generator so that every run writes the same data. A case is {setup, expr}: statements
// run first, then the expression whose value is the answer.

// ---- seeded randomness ----

function random(seed) {
    let s = seed >>> 0;
    const next = () => {
        s = (s + 0x6d2b79f5) >>> 0;
        let t = s;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    return {
        next,
        int: (n) => Math.floor(next() * n),
        pick: (list) => list[Math.floor(next() * list.length)],
        // A double of random bits (no NaN), optionally with the exponent field given.
        bits(exponent) {
            const view = new DataView(new ArrayBuffer(8));
            for (;;) {
                view.setUint32(0, Math.floor(next() * 2 ** 32));
                view.setUint32(4, Math.floor(next() * 2 ** 32));
                if (exponent !== undefined) view.setUint16(0, (view.getUint16(0) & 0x800f) | (exponent << 4));
                const x = view.getFloat64(0);
                if (!Number.isNaN(x) && Number.isFinite(x)) return x;
            }
        },
    };
}

function nextUp(x) {
    if (Number.isNaN(x) || x === Infinity) return x;
    if (x === 0) return 5e-324;
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, x);
    let b = view.getBigUint64(0);
    b = x > 0 ? b + 1n : b - 1n;
    view.setBigUint64(0, b);
    return view.getFloat64(0);
}
const nextDown = (x) => -nextUp(-x);

// ---- literals in the language of the cases ----

function num(x) {
    if (Number.isNaN(x)) return 'NaN';
    if (x === Infinity) return 'Infinity';
    if (x === -Infinity) return '-Infinity';
    if (Object.is(x, -0)) return '-0';
    if (x < 0) return '(-' + String(-x) + ')';
    return String(x);
}

function str(s) {
    let out = '"';
    for (const ch of s.split('')) {
        const c = ch.charCodeAt(0);
        if (ch === '"' || ch === '\\') out += '\\' + ch;
        else if (c >= 0x20 && c < 0x7f) out += ch;
        else out += '\\u' + c.toString(16).padStart(4, '0');
    }
    return out + '"';
}

// ---- number values across the double range ----

function doubles(seed, count) {
    const r = random(seed);
    const list = [0, -0, 1, -1, 0.1, 0.5, 1 / 3, 2 / 3, 123.456, -2.5, 100, 1e21, 1e-7, 1.5e-7, 0.000001, 0.0000015,
        Number.MAX_VALUE, Number.MIN_VALUE, 2 ** -1022, nextDown(2 ** -1022), 2 ** -1074 * 3, 1.5e21, 1.2345678901234568e20,
        2 ** 53, 2 ** 53 + 2, 2 ** 53 - 1, nextDown(2 ** 53), 2 ** 64, nextUp(2 ** 64), nextDown(2 ** 64), 2 ** 63, 2 ** 31,
        2 ** 32, 2 ** 31 - 1, -(2 ** 31), 1e21 - 65536, nextDown(1e21), nextUp(1e21), 999999999999999900000, 1e22, 12e20,
        123e20, 1e20, 5e-324, 1e300 * 10, 4.35, 0.3, 0.1 + 0.2, 9007199254740993, 1e-6, 1e-5, 1.7e308, 255, 4294967295];
    for (let k = -8; k <= 8; k++) list.push(2 ** 53 + k * 2, 2 ** 64 + k * 4096);
    for (let e = -324; e <= 308; e += 7) list.push(Number('1e' + e), Number('7.5e' + e));
    while (list.length < count * 0.6) list.push(r.bits());
    while (list.length < count * 0.8) list.push(r.bits(0));  // subnormals
    while (list.length < count) list.push(Math.round(r.next() * 10 ** r.int(8)) / 10 ** r.int(6) * (r.next() < 0.3 ? -1 : 1));
    return list.filter((x) => Number.isFinite(x));
}

// ---- the families ----

const numberText = {
    name: 'number-text',
    about: ['Number to text over the whole double range: String(x), "" + x, (x).toString() and [x].join().'],
    *cases() {
        const forms = [(x) => `String(${x})`, (x) => `"" + ${x}`, (x) => `(${x}).toString()`, (x) => `[${x}].join()`];
        let k = 0;
        for (const x of doubles(1, 700)) yield { expr: forms[k++ % forms.length](num(x)) };
        for (const x of [NaN, Infinity, -Infinity]) for (const f of forms) yield { expr: f(num(x)) };
    },
};

const SPACES = ['\t', '\n', '\v', '\f', '\r', ' ', '\u00a0', '\u2028', '\u2029', '\ufeff', '\u3000', '\u1680', '\u2000',
    '\u200b', '\u0903', '\ue000', '\u0085', '\u202f'];

const textNumber = {
    name: 'text-number',
    about: ['Text to number: Number(s) and +s of decimal, hexadecimal and special texts, with white space.'],
    *cases() {
        const r = random(2);
        const texts = ['', ' ', '0', '-0', '+0', '12', '-12', '1.5', '.5', '5.', '+.5', '-.5e1', '1e3', '1E3', '1e+3',
            '1e-3', '1e', '1e+', 'e5', '.', '+', '-', '+-1', '1_000', '12abc', 'abc', '0x1A', '0X1a', '0x', '0xg',
            '-0x10', '+0x10', '0xFFFFFFFF', '0x80000000', '0x7FFFFFFF', '0x100000000', '0x1FFFFFFFF', 'Infinity',
            '-Infinity', '+Infinity', 'infinity', 'INFINITY', 'Infinityx', 'NaN', '0b101', '0o17', '017', '00012',
            '1e1000', '-1e1000', '1e-400', '4.9406564584124654e-324', '2.4703282292062328e-324',
            '2.4703282292062327e-324', '1.7976931348623157e308', '1.7976931348623159e308', '9007199254740993',
            '123456789012345678901234567890', '0.1', '0.30000000000000004', '1,5', '1 5', '١٢', '１２', '0.0000001',
            '-0.0', '1e21', '1.5e21', 'true', 'null', '\u00a0'];
        for (const t of texts) yield { expr: `Number(${str(t)})` };
        for (const t of texts) yield { expr: `+${str(t)}` };
        for (const s of SPACES) {
            yield { expr: `Number(${str(s + '42' + s)})` };
            yield { expr: `Number(${str(s)})` };
            yield { expr: `+${str(s + '0x1F')}` };
        }
        for (let k = 0; k < 120; k++) {
            const x = k % 3 === 0 ? r.bits(r.int(2047)) : r.bits();
            const forms = [String(x), x.toExponential(), x.toPrecision(17), String(x).toUpperCase()];
            yield { expr: `Number(${str(r.pick(forms))})` };
        }
        for (let k = 0; k < 30; k++) yield { expr: `Number(${str('0x' + Math.floor(r.next() * 2 ** 40).toString(16))})` };
    },
};

const numberMethods = {
    name: 'number-methods',
    about: ['Number.prototype: toString with every radix, toFixed, toExponential and toPrecision with every digit ' +
        'count, toLocaleString and valueOf; Number called and constructed.'],
    *cases() {
        const r = random(3);
        const values = doubles(3, 60).concat([0.5, 1.5, 2.5, -2.5, 1.005, 1.125, 0.125, 5, -5, 1e21, -1e21, 1e20,
            123.456, 0.000001234, 99.995, 1234.5678, -0, NaN, 255, -255.5, 0.1, 7.0e-10]);
        for (const x of values) {
            const d = r.int(21);
            yield { expr: `(${num(x)}).toFixed(${d})` };
            yield { expr: `(${num(x)}).toExponential(${r.int(21)})` };
            if (!(Number.isFinite(x) || Number.isNaN(x))) continue;
            yield { expr: `(${num(x)}).toPrecision(${1 + r.int(20)})` };
        }
        for (let d = 0; d <= 21; d++) {
            yield { expr: `(1234.5678).toFixed(${d})` };
            yield { expr: `(0.000123456789).toExponential(${d})` };
            yield { expr: `(123.456).toPrecision(${d})` };
            yield { expr: `(-0.0625).toFixed(${d})` };
        }
        for (const x of [1.5, -2, 255, 0.5, -255.5, 3.75, 1e21, 2 ** 60, 1 / 1024, 0, 123456789, 0.1, NaN, Infinity]) {
            for (let radix = 2; radix <= 36; radix += (radix < 17 ? 1 : 7)) {
                if (!Number.isInteger(x) && (radix & (radix - 1)) !== 0) continue;
                yield { expr: `(${num(x)}).toString(${radix})` };
            }
        }
        for (const radix of ['1', '37', '0', '10', 'undefined', '"16"', '2.9']) yield { expr: `(255).toString(${radix})` };
        yield { expr: '(255).toString(16, 2)' };
        for (const x of [0, 1234.5, -0, NaN]) {
            yield { expr: `(${num(x)}).toLocaleString()` };
            yield { expr: `(${num(x)}).valueOf()` };
        }
        for (const bad of ['-1', '21', '100', 'NaN', '0.5', '20.9', '"3"', 'undefined']) {
            yield { expr: `(1.5).toFixed(${bad})` };
            yield { expr: `(1.5).toExponential(${bad})` };
            yield { expr: `(1.5).toPrecision(${bad})` };
        }
        for (const v of ['', '"12"', '" 0x10 "', 'null', 'undefined', 'true', '"abc"', '{}', '[]', '[5]'])
            yield { expr: `Number(${v})` };
        yield { expr: 'Number()' };
        yield { expr: 'new Number(5) + 1' };
        yield { expr: 'typeof new Number(5)' };
        yield { expr: 'Number.prototype.toString.call("x")' };
        yield { expr: 'Number.prototype.valueOf.call({})' };
        for (const k of ['MAX_VALUE', 'MIN_VALUE', 'NaN', 'NEGATIVE_INFINITY', 'POSITIVE_INFINITY'])
            yield { expr: `Number.${k}` };
    },
};

const parse = {
    name: 'parse',
    about: ['parseInt and parseFloat: signs, radixes, white space, overflow and the texts they stop at.'],
    *cases() {
        const r = random(4);
        const texts = ['42', '  42px', '-42', '+42', '-0', '0', '0x1A', '-0x1A', '0X1a', '0x', '0xg', 'x1', '', ' ',
            '08', '010', '1e3', '1.9', '.5', '-.5', '123abc', 'abc', 'Infinity', '-Infinity', 'NaN', '4294967296',
            '2147483648', '2147483647', '-2147483649', '12345678901234567890', '9007199254740993', '\t\n\f\r 7', '\v7',
            '\u00a07', '\u20287', '\ufeff7', '\u30007', 'z', 'Z', '1_0', '٣', '0b11', '0o7', '3.5e2xyz', '1e999',
            '-1e999', '1e-400', '5e-324', '1e', '1e+', '+-1', '- 1', '00.5e1', '0.0000001', '1.7976931348623159e308'];
        for (const t of texts) {
            yield { expr: `parseInt(${str(t)})` };
            yield { expr: `parseFloat(${str(t)})` };
        }
        const radixes = ['0', '1', '2', '8', '10', '16', '36', '37', '-1', '2.9', 'NaN', '"16"', 'undefined', '4294967306'];
        for (const radix of radixes) for (const t of ['12', 'ff', '0xff', 'Zz', '-10', '777', '11.5']) yield { expr: `parseInt(${str(t)}, ${radix})` };
        for (let k = 0; k < 60; k++) {
            const radix = 2 + r.int(35);
            const digits = '0123456789abcdefghijklmnopqrstuvwxyz'.slice(0, radix);
            let t = '';
            for (let n = 1 + r.int(12); n > 0; n--) t += digits[r.int(radix)];
            yield { expr: `parseInt(${str(r.next() < 0.3 ? '-' + t : t)}, ${radix})` };
        }
        for (const v of ['null', 'undefined', 'true', '1e21', '0.0000005', '[7, 8]', '{}']) {
            yield { expr: `parseInt(${v})` };
            yield { expr: `parseFloat(${v})` };
        }
        yield { expr: 'parseInt()' };
        yield { expr: 'parseFloat()' };
    },
};

const math = {
    name: 'math',
    about: ['Math: each function over ordinary and special arguments, the constants, and what a function makes of ' +
        'texts, objects and missing arguments.', 'The C library\'s functions (acos, asin, atan, cos, exp, log, sin, ' +
        'tan) may round the last place otherwise than Node: their cases at ordinary arguments compare with Node\'s ' +
        'result within two units in the last place.'],
    *cases() {
        const r = random(5);
        const special = [0, -0, 1, -1, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 3.5, NaN, Infinity, -Infinity, 2 ** 31 - 0.5,
            2 ** 31 + 0.5, -(2 ** 31) - 0.5, -(2 ** 31) + 0.5, 1e10, -1e10, 1e300, 5e-324, 0.49999999999999994, 4.5,
            -4.5, 2 ** 52 + 0.5, 2, 10, 100, Math.PI, Math.E, 0.1];
        const exact = ['abs', 'ceil', 'floor', 'round', 'sqrt'];
        for (const f of exact) for (const x of special) yield { expr: `Math.${f}(${num(x)})` };
        for (let k = 0; k < 40; k++) {
            const x = (r.next() - 0.5) * 10 ** r.int(12);
            for (const f of exact) yield { expr: `Math.${f}(${num(x)})` };
        }
        // The C library's functions: exact where the result is exact, else within two units in
        // the last place of Node's.
        const library = ['acos', 'asin', 'atan', 'cos', 'exp', 'log', 'sin', 'tan'];
        for (const f of library)
            for (const x of [0, -0, 1, -1, NaN, Infinity, -Infinity, 2, -2]) yield { expr: `Math.${f}(${num(x)})` };
        for (let k = 0; k < 25; k++) {
            for (const f of library) {
                const x = f === 'acos' || f === 'asin' ? r.next() * 2 - 1 : (r.next() - 0.3) * 10 ** r.int(4);
                const near = Math[f](x);
                if (!Number.isFinite(near)) continue;
                const tolerance = Math.max(Math.abs(near) * 4.5e-16, 5e-324);
                yield { expr: `Math.abs(Math.${f}(${num(x)}) - ${num(near)}) <= ${num(tolerance)}` };
            }
        }
        const pairs = [[2, 10], [2, 0.5], [NaN, 0], [0, NaN], [1, Infinity], [-1, Infinity], [-8, 1 / 3], [-2, 3],
            [-2, 1e10], [-2, 2 ** 31], [-2, 2 ** 32 + 1], [-0, -3], [-0, 3], [-0, -4], [0, -3], [-Infinity, 3],
            [-Infinity, -3], [-Infinity, 2], [Infinity, -1], [0.5, Infinity], [0.5, -Infinity], [2, -Infinity],
            [-2, -2], [10, -1], [4, 0.5], [-1, 0.5], [-0, 0.5], [1.5, 2]];
        for (const [x, y] of pairs) yield { expr: `Math.pow(${num(x)}, ${num(y)})` };
        for (const [y, x] of [[0, -0], [-0, -0], [-0, 0], [1, 0], [0, -1], [Infinity, Infinity], [-Infinity, -Infinity],
            [NaN, 1], [1, Infinity], [-1, -Infinity]]) yield { expr: `Math.atan2(${num(y)}, ${num(x)})` };
        const lists = ['', '1', '3, 1, 2', '1, NaN, 5', '-0, 0', '0, -0', '"3", 2', 'Infinity, -Infinity', '[2], 1', 'null, -1',
            'undefined, 1', '"x", 1'];
        for (const l of lists) {
            yield { expr: `Math.max(${l})` };
            yield { expr: `Math.min(${l})` };
        }
        for (const f of exact.concat(library, ['atan2', 'pow'])) yield { expr: `Math.${f}()` };
        for (const v of ['"-3"', '" 16 "', 'null', 'true', '[4]', '{}', '"0x10"', 'undefined'])
            yield { expr: `Math.abs(${v})` };
        for (const k of ['E', 'LN10', 'LN2', 'LOG2E', 'LOG10E', 'PI', 'SQRT1_2', 'SQRT2']) yield { expr: `Math.${k}` };
        yield { expr: 'Math.random() >= 0' };
        yield { expr: 'Math.random() <= 1' };
        yield { expr: 'typeof Math.random()' };
        yield { expr: 'Object.prototype.toString.call(Math)' };
    },
};

// Texts with non-ASCII letters, characters of three and four bytes and surrogate pairs.
const TEXTS = ['', 'a', 'abc', 'Sky', 'héllo', 'straße', 'ΑΣ', 'İstanbul', 'ǅ', '日本語', 'a😀b', '😀', '𐐀𐐨',
    'ŉ', 'ﬀ', 'Ωmega', 'x\u0301', 'a,b,,c', '  pad  ', '\t\n x \r\n', '\u00a0y\u00a0', '\u2028z\u2029', '\v\ufeffw',
    '\u3000q', 'banana', 'ababab', '$1$&', 'é,é', '\ud83d\ude00\ud83d\ude00', 'Ü', 'ÿ'];

const strings = {
    name: 'string',
    about: ['String.prototype with non-ASCII text and surrogate pairs: the unit, search, slice, split, replace, ' +
        'case and trim methods; String called and constructed; String.fromCharCode; index reads.'],
    *cases() {
        const r = random(6);
        for (const t of TEXTS) {
            const s = str(t);
            yield { expr: `${s}.length` };
            yield { expr: `${s}.toUpperCase()` };
            yield { expr: `${s}.toLowerCase()` };
            yield { expr: `${s}.trim()` };
            for (const i of [0, 1, 2, -1, t.length, 100]) {
                yield { expr: `${s}.charAt(${num(i)})` };
                yield { expr: `${s}.charCodeAt(${num(i)})` };
            }
            yield { expr: `${s}[1]` };
            yield { expr: `${s}.split("")` };
            yield { expr: `${s}.split(",")` };
            yield { expr: `${s}.split("a", 2)` };
            yield { expr: `${s}.concat(1, "é", null)` };
            for (const [a, b] of [[0, 2], [1, -1], [-3, undefined], [2, 1], [-100, 100], [1.5, 3.9]]) {
                const second = b === undefined ? '' : ', ' + num(b);
                yield { expr: `${s}.slice(${num(a)}${second})` };
                yield { expr: `${s}.substring(${num(a)}${second})` };
            }
        }
        const searches = [['banana', 'an'], ['banana', 'na'], ['banana', ''], ['banana', 'x'], ['a😀b😀', '😀'],
            ['héllo', 'llo'], ['ababab', 'bab'], ['aaa', 'aa']];
        for (const [t, q] of searches) {
            for (const from of [undefined, 0, 2, -1, 100, NaN]) {
                const more = from === undefined ? '' : ', ' + num(from);
                yield { expr: `${str(t)}.indexOf(${str(q)}${more})` };
                yield { expr: `${str(t)}.lastIndexOf(${str(q)}${more})` };
            }
            yield { expr: `${str(t)}.lastIndexOf(${str(q)}, undefined)` };
        }
        for (const [a, b] of [['a', 'b'], ['b', 'a'], ['a', 'a'], ['a', 'B'], ['é', 'f'], ['', 'a'], ['ab', 'a'],
            ['Z', 'a'], ['ä', 'b'], ['😀', '\uffff']]) yield { expr: `${str(a)}.localeCompare(${str(b)})` };
        const replaces = [['banana', 'an', 'AN'], ['banana', 'x', 'y'], ['banana', '', '-'], ['banana', 'an', '$$'],
            ['banana', 'an', '[$&]'], ['banana', 'an', '[$`]'], ["banana", 'an', "[$']"], ['banana', 'an', '$x'],
            ['banana', 'an', 'end$'], ['héllo', 'llo', 'LLO'], ['a😀b', '😀', 'smile']];
        for (const [t, q, w] of replaces) yield { expr: `${str(t)}.replace(${str(q)}, ${str(w)})` };
        yield { expr: '"héllo wörld".replace("wö", scriptref(cb_index))' };
        yield { expr: '"abcabc".replace("c", scriptref(cb_index))' };
        yield { expr: '"abc".replace("b", scriptref(cb_third))' };
        yield { expr: '"abc".replace("b")' };
        yield { expr: '"a undefined b".replace(undefined, "U")' };
        yield { expr: '"a,b".split(",", undefined)' };
        yield { expr: '"a,b".split(",", -1)' };
        yield { expr: '"a,b".split(",", 0)' };
        yield { expr: '"a,b".split()' };
        yield { expr: '"aundefinedb".split(undefined)' };
        yield { expr: '"".split("")' };
        yield { expr: '"".split(",")' };
        yield { expr: '"a,,b,".split(",")' };
        yield { expr: '"aXbXc".split("X", 2)' };
        const units = [[0x41], [0xe9], [0x20ac], [0xd83d, 0xde00], [0xd83d], [0xde00], [0xd83d, 0x41], [0x41, 0xde00],
            [65536 + 65], [-1], [0], [NaN], [3.9], [0x10000], [0xdbff, 0xdfff], [0xe000], []];
        for (const u of units) yield { expr: `String.fromCharCode(${u.map(num).join(', ')})` };
        for (const v of ['', '5', '-0', 'null', 'undefined', 'true', '[1, [2, 3]]', '{}', '1e21', '1.5e21'])
            yield { expr: `String(${v})` };
        yield { expr: 'String()' };
        yield { expr: 'new String("héllo").length' };
        yield { expr: 'typeof new String("x")' };
        yield { expr: 'new String("abc")[1]' };
        yield { expr: 'new String("abc")["1"]' };
        yield { expr: 'new String("abc")[5]' };
        yield { expr: 'new String("ab").toString()' };
        yield { expr: 'new String("ab").valueOf()' };
        yield { expr: 'String.prototype.toString.call("x")' };
        yield { expr: 'String.prototype.toString()' };
        yield { expr: '"abc".match("b")' };
        yield { expr: '"abc".search("b")' };
        yield { expr: '"abc".toLocaleUpperCase()' };
        for (let k = 0; k < 40; k++) {
            const t = r.pick(TEXTS) + r.pick(TEXTS);
            yield { expr: `${str(t)}.toUpperCase().toLowerCase().trim().length` };
        }
    },
};

// Values of every kind, for the comparisons: their text and what they are.
const VALUES = ['undefined', 'null', 'true', 'false', '0', '-0', '1', 'NaN', 'Infinity', '""', '"0"', '"1"', '"abc"',
    '" 1 "', '"\\uffff"', '"\\ud83d\\ude00"', '"0x10"', '{}', '[]', '[1]', 'new Number(1)', 'new String("1")',
    'new Boolean(false)', '{valueOf: scriptref(cb_one)}', '{toString: scriptref(cb_text_one), valueOf: scriptref(cb_object)}',
    'scriptref(cb_one)'];

const comparison = {
    name: 'comparison',
    about: ['==, ===, < and <= across every pair of kinds: undefined, null, booleans, numbers, texts, objects, ' +
        'arrays, wrappers, objects with valueOf or toString, functions.'],
    *cases() {
        for (const a of VALUES) {
            for (const b of VALUES) {
                for (const op of ['==', '===', '<', '<=']) yield { setup: `var a = ${a}; var b = ${b}`, expr: `a ${op} b` };
            }
        }
        for (const op of ['!=', '!==', '>', '>='])
            for (const [a, b] of [['1', '"1"'], ['null', '0'], ['"b"', '"a"'], ['NaN', 'NaN'], ['"10"', '9']])
                yield { setup: `var a = ${a}; var b = ${b}`, expr: `a ${op} b` };
    },
};

const typeofFamily = {
    name: 'typeof',
    about: ['typeof of every kind of value, built-in functions and objects among them.'],
    *cases() {
        const more = ['Math', 'JSON', 'Math.abs', 'Object', 'Function.prototype', 'Array.prototype', 'new Date(0)',
            'new Error("x")', 'parseInt', 'Object.prototype', 'String.prototype.charAt', 'Boolean(0)', 'Number("7")',
            '[].length', 'typeof 1'];
        for (const v of VALUES.concat(more)) yield { expr: `typeof ${v.startsWith('{') ? '(' + v + ')' : v}` };
    },
};

const arrays = {
    name: 'array',
    about: ['Array objects and Array.prototype: literals, holes, index reads and stores, length, join, concat, ' +
        'push, pop, shift, reverse, slice, splice, sort with and without a comparator, indexOf, lastIndexOf and ' +
        'the iteration methods, with a this-value and without.'],
    *cases() {
        const arrays = ['[]', '[1]', '[1, 2, 3]', '[3, 1, 2]', '[10, 9, 1]', '["b", "a", "c"]', '[1, "1", null, undefined]',
            'new Array(3)', 'new Array(2, 3)', '[[1, 2], [3]]', '["é", "e", "z", "É"]', '[undefined, 3, undefined, 1]',
            '[true, false, "true"]', '[0, -0, NaN]', '["10", 9, "9", 1]', '[1.5, -1, 1e21, "x"]'];
        for (const a of arrays) {
            const set = `var a = ${a}`;
            yield { setup: set, expr: 'a' };
            yield { setup: set, expr: 'a.length' };
            yield { setup: set, expr: 'a.join()' };
            yield { setup: set, expr: 'a.join("-")' };
            yield { setup: set, expr: 'a.join(undefined)' };
            yield { setup: set, expr: 'a.toString()' };
            yield { setup: set, expr: 'a.concat(4, [5, 6], "x")' };
            yield { setup: set, expr: 'a.slice(1)' };
            yield { setup: set, expr: 'a.slice(-2, 3)' };
            yield { setup: `${set}; a.sort()`, expr: 'a' };
            yield { setup: `${set}; a.reverse()`, expr: 'a' };
            yield { setup: `${set}; var r = a.push(7, 8)`, expr: '[r, a]' };
            yield { setup: `${set}; var r = a.pop()`, expr: '[r, a]' };
            yield { setup: `${set}; var r = a.shift()`, expr: '[r, a]' };
            yield { setup: `${set}; var r = a.splice(1, 1, "s", "t")`, expr: '[r, a]' };
            yield { setup: `${set}; var r = a.splice(0, 2)`, expr: '[r, a]' };
            yield { setup: set, expr: 'a.indexOf(1)' };
            yield { setup: set, expr: 'a.lastIndexOf(1)' };
            yield { setup: set, expr: 'a.indexOf(undefined)' };
            yield { setup: set, expr: 'Array.isArray(a)' };
            yield { setup: set, expr: '[0 in a, 1 in a, 5 in a, "" in a]' };
            yield { setup: set, expr: '[a[0], a[1], a[5], a["1"], a[1.5], a[-1]]' };
            yield { setup: `${set}; a.sort(scriptref(cb_diff))`, expr: 'a' };
            yield { setup: `${set}; a.sort(scriptref(cb_rdiff))`, expr: 'a' };
        }
        const numbers = ['[1, 2, 3, 4]', '[5, 3, 8, 1, 9, 2]', '[2, 4]', '[]', '[7]'];
        for (const a of numbers) {
            const set = `var a = ${a}`;
            yield { setup: set, expr: 'a.map(scriptref(cb_double))' };
            yield { setup: set, expr: 'a.map(scriptref(cb_double), {})' };
            yield { setup: set, expr: 'a.map(scriptref(cb_this_k), {k: 10})' };
            yield { setup: set, expr: 'a.filter(scriptref(cb_even))' };
            yield { setup: set, expr: 'a.filter(scriptref(cb_even), {})' };
            yield { setup: set, expr: 'a.every(scriptref(cb_even), {})' };
            yield { setup: set, expr: 'a.some(scriptref(cb_even), {})' };
            yield { setup: set, expr: 'a.every(scriptref(cb_even))' };
            yield { setup: set, expr: 'a.some(scriptref(cb_even))' };
            yield { setup: `${set}; var t = {seen: []}; var r = a.forEach(scriptref(cb_collect), t)`, expr: '[r, t.seen]' };
            yield { setup: set, expr: 'a.map(scriptref(cb_index), {})' };
            yield { setup: set, expr: 'a.map(scriptref(cb_third), {}).length' };
            if (a !== '[]') {
                yield { setup: set, expr: 'a.reduce(scriptref(cb_sum))' };
                yield { setup: set, expr: 'a.reduceRight(scriptref(cb_sum))' };
            }
            yield { setup: set, expr: 'a.reduce(scriptref(cb_sum), 100)' };
            yield { setup: set, expr: 'a.reduce(scriptref(cb_sum), "")' };
            yield { setup: set, expr: 'a.reduceRight(scriptref(cb_sum), "")' };
            yield { setup: `${set}; a.sort(scriptref(cb_half))`, expr: 'a' };
        }
        for (const from of ['0', '1', '2', '-1', '-3', '10', '1.5']) {
            yield { setup: 'var a = [1, 2, 1, 2]', expr: `a.indexOf(2, ${from})` };
            if (!['10'].includes(from)) yield { setup: 'var a = [1, 2, 1, 2]', expr: `a.lastIndexOf(1, ${from})` };
        }
        for (const n of ['0', '2', '5', '"3"', 'true']) yield { setup: `var a = [1, 2, 3]; a.length = ${n}`, expr: '[a, a.length]' };
        yield { setup: 'var a = [1, 2]; a[2] = 3', expr: 'a' };
        yield { setup: 'var a = [1, 2]; a[0] = 9; a["1"] = 8', expr: 'a' };
        yield { setup: 'var a = [1, 2]; a.z7 = 5', expr: '[a.z7, a.length]' };
        yield { setup: 'var a = new Array(3); a[1] = 1', expr: 'a' };
        for (const v of ['0', '1', '3', '"3"', '"x"', 'true']) yield { expr: `new Array(${v})` };
        yield { expr: 'new Array()' };
        yield { expr: 'Array(1, 2)' };
        yield { expr: 'Array.isArray({length: 0})' };
        yield { expr: 'Array.isArray(Array.prototype)' };
        yield { expr: 'Array.isArray()' };
        yield { expr: 'Object.prototype.toString.call(Array.prototype)' };
        yield { expr: 'Object.prototype.toString.call([])' };
        yield { expr: '[1, new Array(2), 3].join("-")' };
        yield { expr: '[null, undefined, 1].join()' };
        yield { expr: '[1].concat(2, [3, new Array(1), 4])' };
        yield { expr: '[3, new Array(1), 1].length' };
        yield { expr: '[].pop()' };
        yield { expr: '[].shift()' };
        yield { expr: '[1, 2, 3].map(5)' };
        yield { expr: '[1, 2, 3].sort(undefined)' };
        yield { expr: '[1, 2].forEach()' };
        yield { expr: '[1, 2].reduce("x")' };
        yield { expr: '[1, 2].every(scriptref(cb_throw), {})' };
        yield { expr: 'new Array(1).reduce(scriptref(cb_sum))' };
        for (const k of ['""', '"01"', '"1"', '"1.0"', '"+1"', '" 1"', '"4294967295"', '"length"'])
            yield { setup: 'var a = [5, 6]', expr: `a[${k}]` };
        yield { expr: 'new Array(2).reduceRight(scriptref(cb_sum))' };
    },
};

// Property names that no case and no script uses as a member: they live in an object's property
// list, not in a slot of a variable (see generate.js, which checks).
const KEYS = ['k0', 'k1', 'k2', 'k3', 'k4', 'k5', 'k6', 'k7', 'k8', 'k9', 'alpha', 'beta', 'gamma', 'delta', 'zeta',
    'q', 'w', 'e2', 'r2', 't2', '10', '2', '0', 'x y', 'é', 'ZZ'];

const forIn = (object) => `var s = ""; for (var k in ${object}) s = s + k + ","`;

const order = {
    name: 'order',
    about: ['The order of for-in, Object.keys and Object.getOwnPropertyNames over objects, arrays, prototype chains ' +
        'and String objects: the property list by hash bucket, an array\'s elements first.'],
    keys: KEYS,
    *cases() {
        const r = random(9);
        const literal = (keys) => '{' + keys.map((k, i) => `${str(k)}: ${i}`).join(', ') + '}';
        for (let n = 0; n < 60; n++) {
            const keys = [];
            for (let m = 1 + r.int(8); m > 0; m--) {
                const k = r.pick(KEYS);
                if (!keys.includes(k)) keys.push(k);
            }
            yield { setup: `var o = ${literal(keys)}; ${forIn('o')}`, expr: 's' };
            yield { setup: `var o = ${literal(keys)}`, expr: 'Object.keys(o)' };
            const added = r.pick(KEYS.filter((k) => !keys.includes(k)));
            yield { setup: `var o = ${literal(keys)}; o[${str(added)}] = 9; ${forIn('o')}`, expr: 's' };
        }
        for (let n = 0; n < 15; n++) {
            const own = [r.pick(KEYS), r.pick(KEYS)], inherited = [r.pick(KEYS), r.pick(KEYS), r.pick(KEYS)];
            const uniq = (l) => l.filter((k, i) => l.indexOf(k) === i);
            yield {
                setup: `var p = ${literal(uniq(inherited))}; var o = Object.create(p); ` +
                    uniq(own).map((k) => `o[${str(k)}] = 100`).join('; ') + `; ${forIn('o')}`,
                expr: 's',
            };
        }
        yield { setup: `var p = {k1: 1, k2: 2}; var o = Object.create(p); o["k1"] = 1; ${forIn('o')}`, expr: 's' };
        yield { setup: `var p = {k1: 1, k2: 2}; var o = Object.create(p); o["k1"] = 5; ${forIn('o')}`, expr: 's' };
        yield { setup: `var p = {k1: 1}; var o = Object.create(p); Object.defineProperty(o, "k1", {value: 2}); ${forIn('o')}`, expr: 's' };
        yield { setup: `var o = {k1: 1, k2: 2}; Object.defineProperty(o, "k3", {value: 3, enumerable: true}); Object.defineProperty(o, "k4", {value: 4}); ${forIn('o')}`, expr: 's' };
        yield { setup: 'var o = {k1: 1, k2: 2}; Object.defineProperty(o, "k4", {value: 4})', expr: 'Object.getOwnPropertyNames(o)' };
        for (const a of ['[7, 8, 9]', '["a", "b"]', '[]', 'new Array(3)', 'new Array(4, 5)']) {
            yield { setup: `var o = ${a}; ${forIn('o')}`, expr: 's' };
            yield { setup: `var o = ${a}; o["k1"] = 1; o["k9"] = 2; ${forIn('o')}`, expr: 's' };
            yield { setup: `var o = ${a}`, expr: 'Object.keys(o)' };
            yield { setup: `var o = ${a}`, expr: 'Object.getOwnPropertyNames(o)' };
        }
        yield { setup: 'var o = [1, 2]; o[0] = 5; o[2] = 3; ' + forIn('o'), expr: 's' };
        yield { setup: 'var o = [1, 2]; o.push(3); ' + forIn('o'), expr: 's' };
        for (const t of ['ab', 'héllo', '😀', '']) {
            yield { setup: `var o = new String(${str(t)}); ${forIn('o')}`, expr: 's' };
            yield { setup: `var o = new String(${str(t)})`, expr: 'Object.keys(o)' };
        }
        yield { setup: forIn('new Number(5)'), expr: 's' };
        yield { setup: forIn('5'), expr: 's' };
        yield { setup: forIn('"ab"'), expr: 's' };
        yield { setup: forIn('null'), expr: 's' };
        yield { setup: forIn('undefined'), expr: 's' };
        yield { setup: forIn('true'), expr: 's' };
        yield { setup: forIn('Math'), expr: 's' };
        yield { setup: forIn('scriptref(cb_one)'), expr: 's' };
    },
};

const json = {
    name: 'json',
    about: ['JSON.stringify in the text json-c writes, and JSON.parse of objects, with their errors.'],
    *cases() {
        const r = random(10);
        const scalars = ['1', '0', '-0', '1.5', '0.1', '1e21', '1e-7', '123456789012', 'NaN', 'Infinity', '-Infinity',
            '"x"', '""', '"a\\"b"', '"a/b"', '"\\\\"', '"\\n\\t\\r\\b\\f"', '"\\u0001\\u001f"', '"\\u007f"', '"é😀"',
            'undefined', 'true', 'null', '{}', '[1]', '5e-324', '1.7976931348623157e308', '4.35', '100'];
        for (const v of scalars) yield { expr: `JSON.stringify({${KEYS[r.int(10)]}: ${v}})` };
        for (let n = 0; n < 30; n++) {
            const keys = [];
            for (let m = 1 + r.int(5); m > 0; m--) { const k = r.pick(KEYS); if (!keys.includes(k)) keys.push(k); }
            yield { expr: 'JSON.stringify({' + keys.map((k) => `${str(k)}: ${r.pick(scalars.slice(0, 20))}`).join(', ') + '})' };
        }
        yield { expr: 'JSON.stringify({})' };
        yield { setup: 'var o = {k1: 1}; Object.defineProperty(o, "k2", {value: 2})', expr: 'JSON.stringify(o)' };
        yield { expr: 'JSON.stringify([1, 2])' };
        yield { expr: 'JSON.stringify(new Array(2))' };
        const texts = ['{"k1":1}', '{"k1":1.5,"k2":"x"}', '{"k1":true,"k2":false}', '{"k1":null}', '{"k1":[1,2]}',
            '{"k1":{"k2":{"k3":"deep"}}}', '{}', ' { "k1" : -0 } ', '{"k1":1e400}', '{"k1":"\\u00e9\\ud83d\\ude00"}',
            '{"k1":"a\\nb"}', '{"k1":1,"k1":2}', '{"k1":12345678901}', '{"k1":9007199254740993}', '{"k1":0.1}',
            '{"k1":-1.5e-3}', '{"k1":""}'];
        for (const t of texts) yield { expr: `JSON.parse(${str(t)})` };
        const bad = ['{', '{"k1":1', '{"k1":1} x', '{"k1":1}}', '', 'x', '{"k1":}', '{"k1" 1}', '{"k1":1,}', ' ',
            '{"k1":1}\n', '{"k1": tru}', '{"k1": "a', '[1, 2]', 'null', '5', '{"k1":1]'];
        for (const t of bad) yield { expr: `JSON.parse(${str(t)})` };
        yield { expr: 'typeof JSON.parse("{\\"k1\\":{}}")["k1"]' };
        const deep = (n) => '{"k1":'.repeat(n) + '7' + '}'.repeat(n);
        for (const n of [32, 33, 999, 1000, 1001, 1100])
            yield { expr: `typeof JSON.parse(${str(deep(n))})`, rules: n > 32 ? [RULES.jsonDepth] : [] };
        yield { setup: `var d = JSON.parse(${str(deep(40))}); var n = 0; for (var k in d) n = n + 1`, expr: 'n' };
        yield { expr: 'Object.prototype.toString.call(JSON)' };
    },
};

const dates = {
    name: 'date',
    about: ['Dates: the constructor of every argument count, Date.UTC, Date.parse, toISOString, and the members ' +
        'the model leaves unimplemented.'],
    *cases() {
        const r = random(11);
        const times = [0, 1, 999, 1000, 86399999, 86400000, 951782400000, 951868800000, 1e12, 1577836800000,
            1582934400000, 4102444800000, 253402300799999, 253402300800000, 8.64e15, 8.64e15 + 1, 8.64e15 + 86400000,
            1.5, 1e15 + 0.7];
        for (let n = 0; n < 40; n++) times.push(Math.floor(r.next() * 8.64e15));
        for (const t of times) yield { expr: `new Date(${num(t)}).toISOString()` };
        const dateArgs = [[2020, 0], [2020, 1, 29], [2021, 1, 29], [2020, 11, 31, 23, 59, 59, 999], [99, 0], [100, 0],
            [0, 0], [1970, 0, 1], [2020, 12], [2020, -1], [2020, 0, 0], [2020, 0, 1, 25], [2020, 0, 1, 0, 90],
            [2020.7, 0.5, 1.5], [275760, 8, 13], [275760, 8, 13, 0, 0, 0, 1], [2000, 0, 1, 0, 0, 0, 0.5],
            [1970, 0, 1, 0, 0, 0, 8.64e15]];
        for (const a of dateArgs) {
            yield { expr: `Date.UTC(${a.map(num).join(', ')})` };
            yield { expr: `new Date(${a.map(num).join(', ')}).toISOString()` };
        }
        for (const a of [[], [2020], [99], ['NaN', 0], [2020, 'NaN'], ['"2020"', '"1"']])
            yield { expr: `Date.UTC(${a.map((x) => (typeof x === 'number' ? num(x) : x)).join(', ')})` };
        const texts = ['2020-01-02T03:04:05.006+01:00', '2020-01-02T03:04:05.006-01:30', '2020-01-02T03:04:05.006Z',
            '2020-01-02T03:04:05Z', '2020-01-02T03:04', '2020-01-02', '2020-02', '2020', '1970-01-01', '2020-13-01',
            '2020-02-30', '2020-1-2', 'hello', '', '2020-01-02 03:04:05', '+002020-01-01', '9999-12-31T23:59:59.999Z',
            '2020-01-02T24:00:00'];
        for (const t of texts) {
            yield { expr: `Date.parse(${str(t)})` };
            yield { expr: `new Date(${str(t)}).toISOString()` };
        }
        for (const m of ['getTime', 'valueOf', 'toString', 'getFullYear', 'getUTCHours', 'setTime', 'toJSON',
            'toUTCString', 'getTimezoneOffset'])
            yield { expr: `new Date(0).${m}()` };
        yield { expr: 'new Date(0) + 1' };
        yield { expr: 'new Date(0) < 1' };
        yield { expr: 'new Date(0) == 0' };
        yield { expr: 'Date(0)' };
        yield { expr: 'typeof Date.now()' };
        yield { expr: 'Date.now() % 1000' };
        yield { expr: 'Date.UTC.length' };
        yield { expr: 'Object.prototype.toString.call(new Date(0))' };
        yield { expr: 'Object.prototype.toString.call(Date.prototype)' };
        yield { expr: 'Date.prototype.toISOString.call({})' };
        yield { expr: 'Date.prototype.toISOString.call(new Number(0))' };
    },
};

const attributes = {
    name: 'attributes',
    about: ['Property attributes: freeze, seal, preventExtensions and defineProperty, stored into with both forms ' +
        '(o.p = v and o["p"] = v); the descriptors; the Object constructor\'s checks of its argument.'],
    *cases() {
        const stores = [['o.p = 2', 'o.p'], ['o["p"] = 2', 'o["p"]'], ['o.n = 3', 'o.n'], ['o["n"] = 3', 'o["n"]'],
            ['o.p += 5', 'o.p'], ['o["p"] += 5', 'o["p"]']];
        const makers = ['var o = {p: 1}; Object.freeze(o)', 'var o = {p: 1}; Object.seal(o)',
            'var o = {p: 1}; Object.preventExtensions(o)', 'var o = {}; Object.defineProperty(o, "p", {value: 1})',
            'var o = {}; Object.defineProperty(o, "p", {value: 1, writable: true})',
            'var o = {p: 1}; Object.defineProperty(o, "p", {writable: false})', 'var o = {p: 1}',
            'var o = Object.create(Object.freeze({p: 1}))', 'var o = Object.create({p: 1})'];
        for (const make of makers) for (const [store, read] of stores) yield { setup: `${make}; ${store}`, expr: `[${read}, o.n]` };
        for (const make of makers) {
            yield { setup: make, expr: 'Object.getOwnPropertyDescriptor(o, "p")' };
            yield { setup: make, expr: '[Object.isFrozen(o), Object.isSealed(o), Object.isExtensible(o)]' };
            yield { setup: make, expr: 'Object.keys(o)' };
        }
        const globals = [['Math.PI = 3', 'Math.PI'], ['Math["PI"] = 3', 'Math.PI'], ['Math.abs = 3', 'typeof Math.abs'],
            ['Number.MAX_VALUE = 1', 'Number.MAX_VALUE'], ['Number["MAX_VALUE"] = 1', 'Number.MAX_VALUE']];
        for (const [store, read] of globals) yield { setup: store, expr: read };
        yield { setup: 'var e = new Error("m"); e.name = ""', expr: 'e.toString()' };
        yield { setup: 'var e = new Error("m"); e["name"] = ""', expr: 'e.toString()' };
        yield { setup: 'var e = new TypeError("m"); e.message = "changed"', expr: 'e.toString()' };
        yield { setup: 'var e = new Error("m")', expr: 'Object.getOwnPropertyDescriptor(e, "message")' };
        for (const f of ['keys', 'freeze', 'seal', 'isFrozen', 'getPrototypeOf', 'getOwnPropertyNames', 'preventExtensions',
            'isExtensible', 'isSealed'])
            for (const v of ['5', '"ab"', 'null', 'undefined', 'true'])
                yield { expr: `Object.${f}(${v})` };
        yield { expr: 'Object.keys()' };
        yield { expr: 'Object.create(null)' };
        yield { expr: 'Object.getPrototypeOf(Object.create(null))' };
        yield { expr: 'Object.create(5)' };
        yield { setup: 'var p = {k1: 1}; var o = Object.create(p, {k2: {value: 2, enumerable: true}})', expr: '[o["k1"], o["k2"], Object.keys(o)]' };
        yield { setup: 'var o = {}; Object.defineProperties(o, {k1: {value: 1, enumerable: true}, k2: {value: 2}})', expr: '[o["k1"], o["k2"], Object.keys(o)]' };
        yield { expr: 'Object.defineProperty({}, "p", 5)' };
        yield { expr: 'Object.defineProperty({}, "p", {value: 1, get: scriptref(cb_one)})' };
        yield { setup: 'var o = Object.defineProperty({}, "p", {value: 1}); Object.defineProperty(o, "p", {value: 2})', expr: 'o.p' };
        yield { setup: 'var o = Object.defineProperty({}, "p", {value: 1}); Object.defineProperty(o, "p", {value: 1})', expr: 'o.p' };
        yield { setup: 'var o = {}; Object.defineProperty(o, "p", {get: scriptref(cb_one), enumerable: true})', expr: '[o.p, Object.keys(o)]' };
        const accessor = 'var p = {seen: [9, 9]}; Object.defineProperty(p, "acc", {get: scriptref(cb_get_count), set: scriptref(cb_set_seen)}); ' +
            'var o = Object.create(p); o.seen = []';
        const inherited = [RULES.inheritedAccessorThis];
        yield { setup: accessor, expr: 'o.acc', rules: inherited };
        yield { setup: accessor, expr: 'o["acc"]' };
        yield { setup: `${accessor}; o["acc"] = 5`, expr: '[o["acc"], o.seen]', rules: inherited };
        yield { setup: `${accessor}; o.acc = 5`, expr: '[o["acc"], o.seen]', rules: [RULES.memberStoreAssigns] };
        yield { setup: 'var o = {seen: []}; Object.defineProperty(o, "acc", {get: scriptref(cb_get_count), set: scriptref(cb_set_seen)}); o.acc = 7; o["acc"] = 8', expr: '[o.acc, o.seen]' };
        yield { setup: 'var o = {}; Object.defineProperty(o, "acc", {get: scriptref(cb_one)}); o.acc = 7; o["acc"] = 8', expr: 'o.acc' };
        yield { setup: 'var o = {}; Object.defineProperty(o, "p", {value: undefined, writable: false}); o["p"] = 3', expr: '[o.p, Object.getOwnPropertyDescriptor(o, "p")]' };
        yield { setup: 'var o = {k1: 1}; Object.defineProperty(o, "k2", {value: 2})', expr: '[o.propertyIsEnumerable("k1"), o.propertyIsEnumerable("k2"), o.hasOwnProperty("k2"), o.hasOwnProperty("x")]' };
        yield { setup: 'var p = {}; var o = Object.create(p)', expr: '[p.isPrototypeOf(o), o.isPrototypeOf(p), Object.prototype.isPrototypeOf(o)]' };
        yield { setup: 'var o = {k1: 1}; Object.defineProperty(o, "k2", {value: 2, configurable: true}); Object.preventExtensions(o)', expr: '[Object.isSealed(o), Object.isFrozen(o)]' };
        yield { setup: 'var o = Object.freeze([1, 2]); o[0] = 5; o[5] = 6', expr: '[o, o.length]' };
        yield { setup: 'var o = Object.seal([1, 2]); o[0] = 5', expr: 'o' };
        yield { setup: 'var o = new Object(5)', expr: '[typeof o, o + 1]' };
        yield { setup: 'var o = {}', expr: 'new Object(o) === o' };
        yield { expr: 'new Object(undefined)' };
        yield { expr: 'Object("ab").length' };
        yield { expr: 'Object(null)' };
    },
};

const builtins = {
    name: 'builtins',
    about: ['The Function prototype (toString, apply, call), Boolean, the error classes and their toString, ' +
        'instanceof and in, new of script functions, the global functions isNaN and isFinite.'],
    *cases() {
        const fns = ['scriptref(cb_one)', 'Math.abs', 'Object', 'Function.prototype', 'parseInt'];
        for (const f of fns) yield { expr: `Function.prototype.toString.call(${f})` };
        yield { expr: 'Function.prototype.toString.call({})' };
        yield { expr: 'scriptref(cb_sum).call(null, 2, 3)' };
        yield { expr: 'scriptref(cb_sum).apply(null, [2, 3])' };
        yield { expr: 'scriptref(cb_sum).apply(null)' };
        yield { expr: 'scriptref(cb_this_k).call({k: 4}, 1)' };
        yield { expr: 'scriptref(cb_this_k).apply({k: 4}, [2])' };
        yield { expr: 'scriptref(cb_sum).apply(null, "ab")' };
        yield { expr: 'Function.prototype.apply.call({}, null, [])' };
        yield { expr: 'Function.prototype.call.call(5)' };
        yield { expr: 'Math.max.apply(null, [1, 5, 3])' };
        yield { expr: 'Math.max.call(null, 1, 5, 3)' };
        yield { expr: 'scriptref(cb_one).bind(null)' };
        yield { expr: 'Function.prototype()' };
        for (const v of ['', '0', '1', '""', '"x"', 'null', 'undefined', 'NaN', '{}', '[]', 'new Boolean(false)']) {
            yield { expr: `Boolean(${v})` };
            yield { expr: `new Boolean(${v}).valueOf()` };
            yield { expr: `new Boolean(${v}).toString()` };
        }
        yield { expr: 'Boolean.prototype.toString()' };
        yield { expr: 'Boolean.prototype.valueOf.call(1)' };
        yield { expr: 'Boolean.prototype.toString.call({})' };
        yield { expr: 'typeof new Boolean(true)' };
        const errors = ['Error', 'EvalError', 'RangeError', 'ReferenceError', 'SyntaxError', 'TypeError', 'URIError'];
        for (const e of errors) {
            yield { expr: `new ${e}("m").toString()` };
            yield { expr: `new ${e}().toString()` };
            yield { expr: `${e}("c").toString()` };
            yield { expr: `[new ${e}("m").name, new ${e}("m").message]` };
            yield { expr: `[new ${e}("m") instanceof ${e}, new ${e}("m") instanceof Error, new ${e}("m") instanceof RangeError]` };
            yield { expr: `Object.prototype.toString.call(${e}.prototype)` };
            yield { expr: `${e}.prototype.toString()` };
        }
        yield { expr: 'Error.prototype.toString.call({})' };
        yield { setup: 'var e = new Error("m"); e.message = ""', expr: 'e.toString()' };
        yield { setup: 'var P = scriptref(cb_point); var p = new P(3, 4)', expr: '[p.px, p.py, p instanceof P, P.prototype === Object.getPrototypeOf(p)]' };
        yield { setup: 'var P = scriptref(cb_object); var p = new P()', expr: '[typeof p, p instanceof P]' };
        yield { setup: 'var P = scriptref(cb_one); P.prototype = 5; var p = new P()', expr: 'Object.getPrototypeOf(p)' };
        yield { setup: 'var P = scriptref(cb_one); P.prototype = 5', expr: '{} instanceof P' };
        yield { expr: '5 instanceof Object' };
        yield { expr: '{} instanceof 5' };
        yield { expr: '{} instanceof {}' };
        yield { expr: '[] instanceof Array' };
        yield { expr: 'new Number(1) instanceof Number' };
        yield { expr: 'scriptref(cb_one) instanceof Function' };
        yield { expr: '"length" in []' };
        yield { expr: '"toString" in {}' };
        yield { expr: '"x" in 5' };
        yield { expr: 'new Math.abs(1)' };
        yield { expr: 'new 5' };
        yield { expr: 'new Object(1, 2)' };
        yield { expr: 'typeof new Function()' };
        for (const v of ['1', '"1"', '"abc"', 'NaN', 'Infinity', '"Infinity"', 'null', 'undefined', '{}', '"0x10"', '" "'])
            yield { expr: `[isNaN(${v}), isFinite(${v})]` };
        yield { expr: '[isNaN(), isFinite()]' };
        yield { expr: 'decodeURI("%41")' };
        yield { expr: 'encodeURIComponent("a b")' };
        yield { expr: 'new RegExp("a")' };
        yield { expr: 'RegExp("a")' };
        yield { expr: 'RegExp.prototype.test("a")' };
        yield { expr: 'Object.prototype.toString.call(RegExp.prototype)' };
        yield { expr: '[1, 2].toString()' };
        yield { expr: 'Object.prototype.toString.call(null)' };
        yield { expr: 'Object.prototype.toString.call("x")' };
        yield { expr: '({}).toString()' };
        yield { expr: '({}).valueOf() === undefined' };
        yield { expr: '({k1: 1}).hasOwnProperty("k1")' };
    },
};

module.exports = [numberText, textNumber, numberMethods, parse, math, strings, comparison, typeofFamily, arrays, order,
    json, dates, attributes, builtins];
