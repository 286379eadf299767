'use strict';
// The interpreter: a case's statements and expression evaluated with the model's operators
// (equality, relations, addition, the bitwise and shift operators, in and instanceof), the
// scripts the cases call, and the harness's rendering of an answer.

const RULES = require('../rules');
const { Fatal } = require('../realm');
const { parseStatements, parseExpression } = require('../syntax');

module.exports = function interpreter(K) {
    const { R, G, rule, isObject, isArray, callable, throwType, typeOf, toPrimitive, toNumber, toText, toBoolean,
        toObject, int32, uint32, getMember, getElement } = K;
    const FP = R.Function.prototype;

    // ---- operators ----

    const strictEquals = (x, y) => x === y;
    function looseEquals(x, y) {
        const kind = (v) => (v === null ? 'null' : isObject(v) ? 'object' : typeof v);
        if (kind(x) === kind(y)) return x === y;
        if ((x === null && y === undefined) || (x === undefined && y === null)) return true;
        if (typeof x === 'number' && typeof y === 'string') return looseEquals(x, toNumber(y));
        if (typeof x === 'string' && typeof y === 'number') return looseEquals(toNumber(x), y);
        if (typeof x === 'boolean') return looseEquals(toNumber(x), y);
        if (typeof y === 'boolean') return looseEquals(x, toNumber(y));
        // An object converts valueOf first, a Date too (toString first, without a hint, in ECMA-262).
        const hint = (o) => (K.classOf(o) !== 'Date' || rule(RULES.equalityHint) ? 'number' : undefined);
        if ((typeof x === 'number' || typeof x === 'string') && isObject(y)) {
            const p = toPrimitive(y, hint(y));
            if (!p.ok) throwType('Failed to convert right-hand-side of == to a primitive.');
            return looseEquals(x, p.value);
        }
        if (isObject(x) && (typeof y === 'number' || typeof y === 'string')) {
            const p = toPrimitive(x, hint(x));
            if (!p.ok) throwType('Failed to convert left-hand-side of == to a primitive.');
            return looseEquals(p.value, y);
        }
        return false;
    }
    // The abstract relational comparison: true, false or undefined. Texts compare by code points.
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
            return K.either(RULES.codePointOrder, r, px < py);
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
        // An array has every index at or beyond its length, and reads the empty name as index 0.
        in: (l, r) => {
            if (!isObject(r)) throwType('right-hand side of in operator must be an object');
            const name = toText(l);
            if (isArray(r) && /^\d*$/.test(name)) {
                const i = name === '' ? 0 : Number(name);
                return K.either(name === '' ? RULES.emptyIndexName : RULES.arrayIndexOwn, i >= r.length || (i in r), name in r);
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

    // ---- statements and expressions ----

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
            const o = K.makeObject();
            e.keys.forEach((k, i) => {
                const v = evaluate(e.values[i], env);
                Object.defineProperty(o, k, { value: v, writable: true, enumerable: true, configurable: true });
                K.remember(o, k);
            });
            return o;
        }
        case 'ArrayLit': return K.literalArray(e.elements.map((x) => evaluate(x, env)));
        case 'Member': return getMember(evaluate(e.object, env), e.name);
        case 'Index': {
            const o = evaluate(e.object, env);
            return getElement(o, evaluate(e.key, env));
        }
        case 'Call': {
            if (e.callee.type === 'Name' && e.callee.name === 'scriptref') return K.scriptFunction(e.args[0].name);
            const args = e.args.map((a) => evaluate(a, env));
            if (e.callee.type === 'Member' || e.callee.type === 'Index') {
                const base = evaluate(e.callee.object, env);
                const fn = e.callee.type === 'Member' ? getMember(base, e.callee.name) : getElement(base, evaluate(e.callee.key, env));
                return K.call(fn, isObject(base) ? base : toObject(base), args);
            }
            return K.call(evaluate(e.callee, env), G, args);
        }
        case 'New': {
            const args = e.args.map((a) => evaluate(a, env));
            return K.construct(evaluate(e.callee, env), args);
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
            K.setProperty(evaluate(target.object, env), target.name, value, true);
        } else if (target.type === 'Index') {
            const o = evaluate(target.object, env);
            K.setElement(o, evaluate(target.key, env), value);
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
            for (const name of K.forInNames(toObject(o))) {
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

    function evaluateCase(setup, expr) {
        const env = { locals: new Map(), self: G };
        for (const s of parseStatements(setup)) execute(s, env);
        return evaluate(parseExpression(expr), env);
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
        const keys = K.ownNames(v, true).sort(K.compareBytes);
        return '{' + keys.map((k) => k + ': ' + render(getMember(v, k))).join(', ') + '}';
    }
    function thrown(e) {
        if (e instanceof Fatal) return 'F:' + e.message;
        if (isObject(e) && e instanceof R.Error) return 'E:' + toText(e.name) + ': ' + toText(e.message);
        return 'E:' + render(e);
    }

    Object.assign(K, { strictEquals, runScript, evaluateCase, render, thrown });
};
