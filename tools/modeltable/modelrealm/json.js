'use strict';
// JSON: stringify writes the text json-c writes of the object's own enumerable properties; parse
// builds an object from json-c's parse, whose tokenizer decides what is refused and where.

const M = require('../model');
const RULES = require('../rules');
const { Unsettled } = require('../realm');

// The depth the model's tokenizer takes (objects 1000 deep with the scalar inside them), and
// json-c's own default.
const MODEL_DEPTH = 1001, LIBRARY_DEPTH = 32;
// json-c's answers (its error and where it stopped) for a text at the model's depth and at the
// library's, asked once a text.
const tokenized = new Map();
function tokenize(text) {
    if (!tokenized.has(text)) tokenized.set(text, M.jsoncTokenize([text], [MODEL_DEPTH, LIBRARY_DEPTH])[0]);
    return tokenized.get(text);
}

module.exports = function json(K) {
    const { R, rule, method, arg, isObject, isArray, throwSyntax, toText } = K;
    const nativeStringify = R.JSON.stringify, nativeParse = R.JSON.parse;
    // A text as bytes in a string of one character a byte, the form json-c's writers give.
    const asBytes = (s) => String.fromCharCode(...M.utf8(s));
    const latin1ToText = (s) => M.fromUtf8(Array.from(s, (c) => c.charCodeAt(0)));

    // A text in quotes: json-c escapes "/" too.
    const quoted = (s) => {
        const mine = M.jsoncString(M.utf8(s)), standard = asBytes(JSON.stringify(s));
        return mine === standard || rule(RULES.jsonEscapes) ? mine : standard;
    };
    // A member's value; null when ECMA-262 leaves the member out.
    function memberText(v) {
        if (typeof v === 'number') return rule(RULES.jsonNumbers) ? M.jsoncDouble(v) : Number.isFinite(v) ? toText(v) : 'null';
        if (typeof v === 'string') return quoted(v);
        if (rule(RULES.jsonValues)) return v === undefined ? '{ }' : 'null';
        if (v === undefined) return null;
        if (isObject(v)) return asBytes(nativeStringify(v));
        return String(v);
    }
    method(R.JSON, 'stringify', (self, args) => {
        const v = arg(args, 0);
        if (!isObject(v)) throw new Unsettled('stringify of a value that is not an object');
        if (isArray(v) && !rule(RULES.jsonValues)) return nativeStringify(v);
        const members = [];
        for (const k of K.ownNames(v, true)) {
            const d = Object.getOwnPropertyDescriptor(v, k);
            if (!('value' in d)) throw new Unsettled('stringify of an accessor');
            const text = memberText(d.value);
            if (text !== null) members.push([k, text]);
        }
        const quotedMembers = members.map(([k, text]) => [quoted(k), text]);
        if (rule(RULES.jsonSpacing)) return latin1ToText(M.jsoncObject(quotedMembers));
        return latin1ToText('{' + quotedMembers.map(([k, text]) => k + ':' + text).join(',') + '}');
    }, 0);

    method(R.JSON, 'parse', (self, args) => {
        const text = toText(arg(args, 0), 'Could not convert JSON.parse argument to string before parsing');
        let [answer, library] = tokenize(text);
        if ((answer[0] !== library[0] || answer[1] !== library[1]) && !rule(RULES.jsonDepth)) answer = library;
        const [error, end] = answer;
        const length = M.utf8(text).length;
        let parsed;
        if (end < length || error !== 0) {
            if (rule(RULES.jsonErrors))
                throwSyntax(end < length ? `JSON.parse - unexpected non-whitespace character at pos ${end} of input`
                    : 'JSON.parse - error parsing input data');
            parsed = nativeParse(text);
        } else {
            try { parsed = nativeParse(text); } catch (e) { throw new Unsettled('JSON text that json-c takes and JavaScript refuses'); }
        }
        if (!isObject(parsed) || Array.isArray(parsed)) throw new Unsettled('JSON text whose top is no object');
        // json-c reads a number without a point or exponent as an integer: -0 is 0.
        return fromJson(parsed, /-0(?![.\deE])/.test(text));
    }, 0);
    // The model's object of a parsed JSON object: booleans become 1 and 0, arrays and null 0.
    function fromJson(j, integerZero) {
        const o = K.makeObject();
        for (const k of Object.keys(j)) {
            let v = j[k];
            if ((typeof v === 'boolean' || v === null || Array.isArray(v)) && rule(RULES.jsonParse)) v = v === true ? 1 : 0;
            else if (isObject(v) && !Array.isArray(v)) v = fromJson(v, integerZero);
            if (typeof v === 'number' && !Number.isSafeInteger(v) && Number.isInteger(v)) throw new Unsettled('a large JSON integer');
            if (Object.is(v, -0) && integerZero && rule(RULES.jsonIntegers)) v = 0;
            o[k] = v;
            K.remember(o, k);
        }
        return o;
    }
};
