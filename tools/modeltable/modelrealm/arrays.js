'use strict';
// Arrays: the element store (an element it writes is not enumerable), the Array constructor and
// the Array prototype's generic and direct methods.

const M = require('../model');
const RULES = require('../rules');
const { Unsettled } = require('../realm');

module.exports = function arrays(K) {
    const { R, rule, method, arg, isObject, isArray, callable, throwType, throwRange, toText, toNumber, toObject, toBoolean } = K;
    const AP = R.Array.prototype;

    // ---- the element store ----

    // The enumerable bit of an element the element store writes where ECMA-262 would make it
    // enumerable: clear (attributes 6).
    const storedEnumerable = () => !rule(RULES.arrayStoreAttributes);
    const HOLE = Symbol('hole');
    const element = (value, enumerable) => ({ value, writable: true, configurable: true, enumerable });
    // An array literal: its elements are enumerable (attributes 7).
    function literalArray(values) {
        const a = R.makeArray();
        values.forEach((v, i) => Object.defineProperty(a, String(i), element(v, true)));
        return a;
    }
    // An array whose elements the element store wrote; HOLE leaves a hole.
    function storedArray(values) {
        const a = R.makeArray();
        values.forEach((v, i) => { if (v !== HOLE) storeNew(a, i, v); });
        a.length = values.length;
        return a;
    }
    const storeNew = (a, i, v) => Object.defineProperty(a, String(i), element(v, storedEnumerable()));
    // An element stored as the model's element store does (an index store, push).
    function storeElement(a, i, v) {
        if (i >= a.length && !Object.isExtensible(a)) return;
        for (let k = a.length; k < i; k++) {
            if (k === i - 1 && i - 1 >= a.length) throw new Unsettled('the element just before one stored past the end');
            Object.defineProperty(a, String(k), element(undefined, false));
        }
        const d = Object.getOwnPropertyDescriptor(a, String(i));
        if (d && !d.writable) return;
        if (!d && !Object.isExtensible(a)) return;
        if (d && !d.configurable) throw new Unsettled('a store into an element that is not configurable');
        Object.defineProperty(a, String(i), element(v, d && !d.enumerable ? false : storedEnumerable()));
    }
    const lengthOf = (o) => M.toUint32(toNumber(o.length));
    // A delete: an array's element below its length becomes undefined (it stays an element).
    const remove = (o, k) => {
        if (isArray(o) && k < o.length && rule(RULES.deleteUndefined)) {
            if (k in o) {
                const d = Object.getOwnPropertyDescriptor(o, String(k));
                if (!d.configurable) throw new Unsettled('a delete the element refuses');
                Object.defineProperty(o, String(k), { value: undefined });
            } else {
                Object.defineProperty(o, String(k), element(undefined, false));
            }
            return;
        }
        if (!Reflect.deleteProperty(o, String(k))) throw new Unsettled('a delete the object refuses');
    };
    const setLength = (o, n) => K.putValue(o, 'length', n);
    const put = (o, k, v) => K.putValue(o, String(k), v);

    // ---- the generic methods ----

    method(AP, 'join', (self, args) => {
        // An explicit undefined separator is the text "undefined".
        const given = args.length > 0 && (args[0] !== undefined || rule(RULES.joinUndefined));
        return joinText(toObject(self), given ? toText(args[0], 'Array.join : toString on seperator caused exception') : ',');
    }, 0);
    // A hole writes nothing and no separator after it.
    function joinText(o, sep) {
        const n = lengthOf(o);
        let text = '', afterHole = false;
        for (let k = 0; k < n; k++) {
            if (k > 0 && (!afterHole || !rule(RULES.joinHoles))) text += sep;
            const present = k in o;
            const v = o[k];
            afterHole = !present;
            if (!present || v === undefined || v === null) continue;
            text += toText(v, 'Array.join : toString on element caused exception');
        }
        return text;
    }
    method(AP, 'toString', (self) => {
        const o = toObject(self);
        const join = o.join;
        if (callable(join)) return Reflect.apply(join, o, []);
        return R.Object.prototype.toString.call(o);
    }, 0);
    // Every item that is not an array adds its text; the holes of arrays are left out.
    method(AP, 'concat', (self, args) => {
        const out = [];
        for (const item of [self].concat(args)) {
            if (isArray(item)) {
                for (let k = 0; k < item.length; k++) {
                    if (k in item) out.push(item[k]);
                    else if (!rule(RULES.concatStrings)) out.push(HOLE);
                }
            } else if (typeof item === 'string' || rule(RULES.concatStrings)) {
                out.push(toText(item, 'Array.concat : toString on element caused exception'));
            } else {
                out.push(item);
            }
        }
        return storedArray(out);
    }, 1);
    method(AP, 'push', (self, args) => {
        const o = toObject(self);
        let n = lengthOf(o);
        for (const v of args) put(o, n++, v);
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
            if (k in o) put(o, k - 1, o[k]); else remove(o, k - 1);
        }
        remove(o, n - 1);
        setLength(o, n - 1);
        return first;
    }, 0);
    method(AP, 'reverse', (self) => {
        const o = toObject(self);
        const n = lengthOf(o);
        for (let lower = 0; lower !== Math.floor(n / 2); lower++) {
            const upper = n - lower - 1;
            const a = o[lower], b = o[upper], hasA = lower in o, hasB = upper in o;
            if (hasA && hasB) { put(o, lower, b); put(o, upper, a); } else if (hasA) { put(o, upper, a); remove(o, lower); }
            else if (hasB) { put(o, lower, b); remove(o, upper); }
        }
        return o;
    }, 0);
    const int32Argument = (v) => {
        if (typeof v !== 'number' && v !== undefined) throw new Unsettled('an index argument that is not a number');
        return v === undefined ? 0 : M.toInt32(Math.trunc(v));
    };
    const clampPosition = (p, n) => (p < 0 ? Math.max(n + p, 0) : Math.min(p, n));
    // The elements [start, start + count) copied (holes are not) into a new array, whose length
    // is one past the last element copied (count without the rule).
    function copied(o, start, count) {
        const A = R.makeArray();
        for (let k = 0; k < count; k++) if (start + k in o) storeNew(A, k, o[start + k]);
        if (A.length !== count && !rule(RULES.copiedLength)) A.length = count;
        return A;
    }
    method(AP, 'slice', (self, args) => {
        const o = toObject(self);
        const n = lengthOf(o);
        const start = clampPosition(int32Argument(arg(args, 0)), n);
        const end = clampPosition(args.length >= 2 ? int32Argument(args[1]) : n, n);
        return copied(o, start, Math.max(end - start, 0));
    }, 2);
    method(AP, 'splice', (self, args) => {
        const o = toObject(self);
        const n = lengthOf(o);
        const start = clampPosition(int32Argument(arg(args, 0)), n);
        const count = Math.min(Math.max(int32Argument(arg(args, 1)), 0), n - start);
        const items = args.slice(2);
        const removed = copied(o, start, count);
        if (items.length < count) {
            for (let k = start; k < n - count; k++) {
                if (k + count in o) put(o, k + items.length, o[k + count]); else remove(o, k + items.length);
            }
            for (let k = n; k > n - count + items.length; k--) remove(o, k - 1);
        } else if (items.length > count) {
            for (let k = n - count; k > start; k--) {
                if (k + count - 1 in o) put(o, k + items.length - 1, o[k + count - 1]); else remove(o, k + items.length - 1);
            }
        }
        items.forEach((v, i) => put(o, start + i, v));
        setLength(o, n - count + items.length);
        return removed;
    }, 2);

    // ---- the direct methods ----

    const direct = (self) => {
        if (!isArray(self)) throw new Unsettled('a direct array method on something else');
        return self;
    };
    method(AP, 'unshift', (self, args) => {
        const a = direct(self);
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
    // The first (last, downward) index from `from` whose element is strictly equal to the value;
    // a negative fromIndex finds nothing (counts from the end without the rule).
    const search = (a, value, from, down) => {
        for (let k = from; down ? k >= 0 : k < a.length; k += down ? -1 : 1) if (k in a && K.strictEquals(a[k], value)) return k;
        return -1;
    };
    method(AP, 'indexOf', (self, args) => {
        const a = direct(self);
        const from = args.length >= 2 ? fromIndex(args[1], 0) : 0;
        const mine = from >= 0 ? search(a, arg(args, 0), from, false) : -1;
        return K.either(RULES.indexOfNegative, mine, search(a, arg(args, 0), Math.max(from < 0 ? a.length + from : from, 0), false));
    }, 1);
    method(AP, 'lastIndexOf', (self, args) => {
        const a = direct(self);
        const from = args.length >= 2 ? fromIndex(args[1], a.length - 1) : a.length - 1;
        if (from >= a.length) throw new Unsettled('lastIndexOf from at or past the length');
        const mine = from >= 0 ? search(a, arg(args, 0), from, true) : -1;
        return K.either(RULES.indexOfNegative, mine, search(a, arg(args, 0), from < 0 ? a.length + from : from, true));
    }, 1);
    // The callbacks run with the second argument as this when it is an object, else with none.
    const callbackMethod = (name, body) => method(AP, name, (self, args) => {
        const a = direct(self);
        const f = arg(args, 0);
        if (!callable(f)) throwType('Could not call comparison function from Array.prototype.' + name);
        const given = arg(args, 1);
        const primitive = given !== undefined && given !== null && !isObject(given);
        const thisValue = isObject(given) || (primitive && !rule(RULES.comparatorNoThis)) ? given : undefined;
        const n = a.length;
        const call = (k) => Reflect.apply(f, thisValue, [a[k], k, a]);
        return body(a, n, call);
    }, 1);
    callbackMethod('every', (a, n, call) => { for (let k = 0; k < n; k++) if (k in a && !toBoolean(call(k))) return false; return true; });
    callbackMethod('some', (a, n, call) => { for (let k = 0; k < n; k++) if (k in a && toBoolean(call(k))) return true; return false; });
    callbackMethod('forEach', (a, n, call) => { for (let k = 0; k < n; k++) if (k in a) call(k); return undefined; });
    callbackMethod('map', (a, n, call) => {
        const out = R.makeArray();
        for (let k = 0; k < n; k++) if (k in a) storeNew(out, k, call(k));
        out.length = n;
        return out;
    });
    callbackMethod('filter', (a, n, call) => {
        const kept = [];
        for (let k = 0; k < n; k++) if (k in a && toBoolean(call(k))) kept.push(a[k]);
        return storedArray(kept);
    });
    // Without a start, reduce begins with the first element even when it is a hole (with the
    // first element present without the rule).
    const reduceMethod = (name, down) => method(AP, name, (self, args) => {
        const a = direct(self);
        const f = arg(args, 0);
        if (!callable(f)) throwType('Could not call comparison function from Array.prototype.' + name);
        const n = a.length;
        if (n === 0 && args.length < 2) throw new Unsettled('reduce of an empty array without a start');
        const step = down ? -1 : 1;
        let acc, k = down ? n - 1 : 0;
        if (args.length >= 2) acc = args[1];
        else {
            if (!(k in a) && !rule(RULES.reduceHole)) {
                while (down ? k >= 0 : k < n) { if (k in a) break; k += step; }
                if (!(down ? k >= 0 : k < n)) throwType('Reduce of empty array with no initial value');
            }
            acc = a[k];
            k += step;
        }
        for (; down ? k >= 0 : k < n; k += step) if (k in a) acc = Reflect.apply(f, undefined, [acc, a[k], k, a]);
        return acc;
    }, 1);
    reduceMethod('reduce', false);
    reduceMethod('reduceRight', true);
    // sort: the model's quicksort (middle element first, not stable); the default order compares
    // texts byte by byte, undefined last; a comparator's result is truncated to an integer. An
    // explicit undefined comparator is refused.
    method(AP, 'sort', (self, args) => {
        const a = direct(self);
        const f = args[0];
        const byDefault = args.length === 0 || (f === undefined && !rule(RULES.sortUndefined));
        if (!byDefault && !callable(f)) throwType('Could not call comparison function from Array.prototype.sort');
        const compare = byDefault ? (x, y, xHole, yHole) => {
            if (x === undefined && !xHole) return 1;
            if (y === undefined && !yHole) return -1;
            return K.compareBytes(xHole ? '[[unknown]]' : toText(x), yHole ? '[[unknown]]' : toText(y));
        } : (x, y) => Math.sign(Math.trunc(toNumber(Reflect.apply(f, undefined, [x, y])))) || 0;
        const slots = [];
        for (let k = 0; k < a.length; k++) slots.push({ hole: !(k in a), value: a[k], d: Object.getOwnPropertyDescriptor(a, String(k)) });
        const quick = slots.slice();
        const swap = (i, j) => { const t = quick[i]; quick[i] = quick[j]; quick[j] = t; };
        const quickSort = (lo, hi) => {
            if (lo >= hi) return;
            swap(lo, Math.floor((lo + hi) / 2));
            let last = lo;
            for (let i = lo + 1; i <= hi; i++) {
                if (compare(quick[i].value, quick[lo].value, quick[i].hole, quick[lo].hole) < 0) swap(++last, i);
            }
            swap(lo, last);
            quickSort(lo, last - 1);
            quickSort(last + 1, hi);
        };
        quickSort(0, quick.length - 1);
        // ECMA-262's order (Node's stable sort): holes last, undefined before them, texts by
        // UTF-16 units, a comparator's result as it is.
        const standard = slots.slice().sort((p, q) => {
            if (p.hole || q.hole) return p.hole === q.hole ? 0 : p.hole ? 1 : -1;
            if (p.value === undefined || q.value === undefined) return p.value === q.value ? 0 : p.value === undefined ? 1 : -1;
            if (byDefault) { const x = toText(p.value), y = toText(q.value); return x < y ? -1 : x > y ? 1 : 0; }
            return toNumber(Reflect.apply(f, undefined, [p.value, q.value])) || 0;
        });
        const alike = (s, q) => s.hole === q.hole && Object.is(s.value, q.value) && (s.hole || s.d.enumerable === q.d.enumerable);
        const same = standard.every((s, k) => alike(s, quick[k]));
        (same || rule(RULES.sortQuick) ? quick : standard).forEach((s, k) => {
            if (s.hole) Reflect.deleteProperty(a, String(k));
            else Object.defineProperty(a, String(k), { value: s.value, writable: s.d.writable, configurable: s.d.configurable, enumerable: s.d.enumerable });
        });
        return a;
    }, 1);

    // ---- the constructor ----

    method(R.Array, 'isArray', (self, args) => {
        const v = arg(args, 0);
        return K.either(RULES.arrayPrototypeClass, isArray(v), v === AP || isArray(v));
    }, 0, 0);
    // One argument makes that many holes, whatever its kind (a fraction is truncated).
    const construct = (args) => {
        if (args.length !== 1) return storedArray(args);
        const x = args[0];
        if (!(typeof x === 'number' && Number.isInteger(x)) && !rule(RULES.arrayConstructorOne)) {
            if (typeof x === 'number') throwRange('Invalid array length');
            return storedArray([x]);
        }
        const n = M.toUint32(toNumber(x));
        if (n > 100000) throw new Unsettled('a huge array');
        const a = R.makeArray();
        a.length = n;
        return a;
    };
    K.constructors.set(R.Array, construct);
    K.calledAsFunction.set(R.Array, construct);

    Object.assign(K, { literalArray, storedArray, storeElement, lengthOf });
};
