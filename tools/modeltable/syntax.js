'use strict';
// The part of the language the cases are written in, which KSC (with the object model) and
// JavaScript read alike: a tokenizer and a parser into a small tree that the model's
// interpreter (modelrealm/interpreter.js) evaluates.

const PUNCTUATORS = ['>>>', '===', '!==', '<=', '>=', '==', '!=', '&&', '||', '<<', '>>', '+=', '-=', '*=', '/=',
    '{', '}', '(', ')', '[', ']', '.', ';', ',', '<', '>', '+', '-', '*', '/', '%', '&', '|', '^', '!', '~', ':', '='];
const WORDS = new Set(['var', 'if', 'else', 'for', 'in', 'new', 'typeof', 'instanceof', 'try', 'catch', 'throw', 'this',
    'true', 'false', 'null', 'return']);

function tokenize(text) {
    const tokens = [];
    let i = 0;
    while (i < text.length) {
        const c = text[i];
        if (/\s/.test(c)) { i++; continue; }
        if (/[A-Za-z_]/.test(c)) {
            const m = /^[A-Za-z_][A-Za-z0-9_]*/.exec(text.slice(i))[0];
            tokens.push({ kind: WORDS.has(m) ? 'word' : 'name', text: m });
            i += m.length;
            continue;
        }
        if (/[0-9]/.test(c) || (c === '.' && /[0-9]/.test(text[i + 1]))) {
            const m = /^(\d+(\.\d+)?|\.\d+)([eE][+-]?\d+)?/.exec(text.slice(i))[0];
            tokens.push({ kind: 'number', value: Number(m) });
            i += m.length;
            continue;
        }
        if (c === '"' || c === "'") {
            let j = i + 1, s = '';
            while (text[j] !== c) {
                if (j >= text.length) throw new Error('string never closed: ' + text);
                if (text[j] === '\\') {
                    const e = text[j + 1];
                    const simple = { '\\': '\\', "'": "'", '"': '"', n: '\n', r: '\r', t: '\t', b: '\b', f: '\f', v: '\v' };
                    if (e in simple) { s += simple[e]; j += 2; continue; }
                    if (e === 'x') { s += String.fromCharCode(parseInt(text.substr(j + 2, 2), 16)); j += 4; continue; }
                    if (e === 'u') { s += String.fromCharCode(parseInt(text.substr(j + 2, 4), 16)); j += 6; continue; }
                    throw new Error('escape \\' + e + ' in ' + text);
                }
                s += text[j++];
            }
            tokens.push({ kind: 'string', value: s });
            i = j + 1;
            continue;
        }
        const p = PUNCTUATORS.find((q) => text.startsWith(q, i));
        if (!p) throw new Error('unexpected character ' + c + ' in ' + text);
        tokens.push({ kind: 'punct', text: p });
        i += p.length;
    }
    tokens.push({ kind: 'end' });
    return tokens;
}

// Binary operators by precedence, lowest first (JavaScript's).
const LEVELS = [['||'], ['&&'], ['|'], ['^'], ['&'], ['==', '!=', '===', '!=='], ['<', '>', '<=', '>=', 'instanceof', 'in'],
    ['<<', '>>', '>>>'], ['+', '-'], ['*', '/', '%']];

class Parser {
    constructor(text) {
        this.t = tokenize(text);
        this.at = 0;
        this.text = text;
    }
    peek(k = 0) { return this.t[Math.min(this.at + k, this.t.length - 1)]; }
    is(text, k = 0) { const t = this.peek(k); return (t.kind === 'punct' || t.kind === 'word') && t.text === text; }
    take() { return this.t[this.at++]; }
    expect(text) {
        if (!this.is(text)) throw new Error(`expected ${text} in ${this.text}`);
        return this.take();
    }
    statements() {
        const list = [];
        while (this.peek().kind !== 'end' && !this.is('}')) list.push(this.statement());
        return list;
    }
    block() {
        this.expect('{');
        const body = this.statements();
        this.expect('}');
        return { type: 'Block', body };
    }
    statement() {
        let s;
        if (this.is('{')) return this.block();
        if (this.is(';')) { this.take(); return { type: 'Block', body: [] }; }
        if (this.is('var')) {
            this.take();
            const decls = [];
            do {
                const name = this.take().text;
                let value = null;
                if (this.is('=')) { this.take(); value = this.expression(); }
                decls.push({ name, value });
            } while (this.is(',') && this.take());
            s = { type: 'Var', decls };
        } else if (this.is('if')) {
            this.take();
            this.expect('(');
            const cond = this.expression();
            this.expect(')');
            const then = this.statement();
            let other = null;
            if (this.is('else')) { this.take(); other = this.statement(); }
            return { type: 'If', cond, then, other };
        } else if (this.is('for')) {
            this.take();
            this.expect('(');
            const declared = this.is('var') && !!this.take();
            const name = this.take().text;
            this.expect('in');
            const object = this.expression();
            this.expect(')');
            return { type: 'ForIn', declared, name, object, body: this.statement() };
        } else if (this.is('try')) {
            this.take();
            const block = this.block();
            this.expect('catch');
            this.expect('(');
            const param = this.take().text;
            this.expect(')');
            return { type: 'Try', block, param, handler: this.block() };
        } else if (this.is('throw')) {
            this.take();
            s = { type: 'Throw', value: this.expression() };
        } else if (this.is('return')) {
            this.take();
            s = { type: 'Return', value: this.expression() };
        } else {
            const target = this.expression();
            const op = this.peek();
            if (op.kind === 'punct' && ['=', '+=', '-=', '*=', '/='].includes(op.text)) {
                this.take();
                s = { type: 'Assign', target, op: op.text, value: this.expression() };
            } else {
                if (target.type !== 'Call' && target.type !== 'New') throw new Error('not a statement: ' + this.text);
                s = { type: 'Expr', expr: target };
            }
        }
        if (this.is(';')) this.take();
        return s;
    }
    expression(level = 0) {
        if (level === LEVELS.length) return this.unary();
        let left = this.expression(level + 1);
        for (;;) {
            const t = this.peek();
            if (!((t.kind === 'punct' || t.kind === 'word') && LEVELS[level].includes(t.text))) return left;
            this.take();
            left = { type: 'Binary', op: t.text, left, right: this.expression(level + 1) };
        }
    }
    unary() {
        const t = this.peek();
        if ((t.kind === 'punct' && ['-', '+', '!', '~'].includes(t.text)) || (t.kind === 'word' && t.text === 'typeof')) {
            this.take();
            return { type: 'Unary', op: t.text, arg: this.unary() };
        }
        return this.postfix(this.primary(true), true);
    }
    postfix(e, calls) {
        for (;;) {
            if (this.is('.')) {
                this.take();
                e = { type: 'Member', object: e, name: this.take().text };
            } else if (this.is('[')) {
                this.take();
                const key = this.expression();
                this.expect(']');
                e = { type: 'Index', object: e, key };
            } else if (calls && this.is('(')) {
                e = { type: 'Call', callee: e, args: this.arguments() };
            } else {
                return e;
            }
        }
    }
    arguments() {
        this.expect('(');
        const args = [];
        if (!this.is(')')) do args.push(this.expression()); while (this.is(',') && this.take());
        this.expect(')');
        return args;
    }
    primary() {
        const t = this.take();
        if (t.kind === 'number') return { type: 'Num', value: t.value };
        if (t.kind === 'string') return { type: 'Str', value: t.value };
        if (t.kind === 'name') return { type: 'Name', name: t.text };
        if (t.kind === 'word') {
            if (t.text === 'true' || t.text === 'false') return { type: 'Bool', value: t.text === 'true' };
            if (t.text === 'null') return { type: 'Null' };
            if (t.text === 'this') return { type: 'This' };
            if (t.text === 'new') {
                const callee = this.postfix(this.primary(), false);
                const args = this.is('(') ? this.arguments() : [];
                return { type: 'New', callee, args };
            }
        }
        if (t.kind === 'punct' && t.text === '(') {
            const e = this.expression();
            this.expect(')');
            return e;
        }
        if (t.kind === 'punct' && t.text === '{') {
            const keys = [], values = [];
            while (!this.is('}')) {
                const k = this.take();
                keys.push(k.kind === 'string' ? k.value : k.kind === 'number' ? String(k.value) : k.text);
                this.expect(':');
                values.push(this.expression());
                if (!this.is(',')) break;
                this.take();
            }
            this.expect('}');
            return { type: 'ObjectLit', keys, values };
        }
        if (t.kind === 'punct' && t.text === '[') {
            const elements = [];
            if (!this.is(']')) do elements.push(this.expression()); while (this.is(',') && this.take());
            this.expect(']');
            return { type: 'ArrayLit', elements };
        }
        throw new Error(`unexpected ${t.text || t.kind} in ${this.text}`);
    }
}

function parseStatements(text) {
    const p = new Parser(text);
    const list = p.statements();
    if (p.peek().kind !== 'end') throw new Error('trailing text in ' + text);
    return list;
}

function parseExpression(text) {
    const p = new Parser(text);
    const e = p.expression();
    if (p.peek().kind !== 'end') throw new Error('trailing text in ' + text);
    return e;
}

// The member names a text (a case's, or KSC source with its comments) reads or writes with
// "."; they become variables of the game.
function memberNames(text) {
    const names = new Set();
    const code = text.replace(/\/\/[^\n]*/g, '').replace(/"(\\.|[^"\\])*"|'(\\.|[^'\\])*'/g, '""');
    for (const m of code.matchAll(/\.\s*([A-Za-z_][A-Za-z0-9_]*)/g)) names.add(m[1]);
    return names;
}

module.exports = { parseStatements, parseExpression, memberNames };
