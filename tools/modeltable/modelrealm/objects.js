'use strict';
// The Object constructor and its members, Object.prototype, and the global functions that name
// no other family.

const RULES = require('../rules');
const { Unsettled } = require('../realm');

module.exports = function objects(K) {
    const { R, G, rule, method, arg, isObject, classOf, throwType, toText, toObject, toNumber, ownNames } = K;

    // ---- Object (the constructor's members check their first argument) ----

    const ObjectCtor = R.Object;
    // The realm's own members, which take any first argument as ECMA-262 since 2015 does.
    const native = {};
    for (const k of Object.getOwnPropertyNames(R.Object)) native[k] = R.Object[k];
    // A member whose first argument must be an object (or, allowNull, null).
    const checked = (name, impl, length, allowNull) => method(ObjectCtor, name, (self, args) => {
        const o = arg(args, 0);
        if (args.length < 1 || !(isObject(o) || (allowNull && o === null))) {
            if (rule(RULES.objectNoMessage)) throwType('NoMessage');
            return Reflect.apply(native[name], ObjectCtor, args);
        }
        return impl(o, args);
    }, length);

    checked('keys', (o) => K.literalArray(ownNames(o, true)), 1);
    checked('getOwnPropertyNames', (o) => K.literalArray(ownNames(o, false)), 1);
    checked('getPrototypeOf', (o) => Object.getPrototypeOf(o), 1);
    checked('preventExtensions', (o) => Object.preventExtensions(o), 1);
    checked('isExtensible', (o) => Object.isExtensible(o), 1);
    const noArrays = (o) => {
        if (K.isArray(o) && o.length > 0) throw new Unsettled('freeze or seal of an array with elements');
        return o;
    };
    checked('freeze', (o) => Object.freeze(noArrays(o)), 1);
    checked('seal', (o) => Object.seal(noArrays(o)), 1);
    // Sealed and frozen look at the enumerable properties only (all of them without the rule).
    const sealedTest = (frozen) => (o) => {
        const answer = (names) => {
            for (const k of names) {
                const d = Object.getOwnPropertyDescriptor(o, k);
                if (d.configurable) return false;
                if (frozen && 'value' in d && d.value !== undefined && d.writable) return false;
            }
            return !Object.isExtensible(o);
        };
        return K.either(RULES.sealedEnumerable, answer(ownNames(o, true)), answer(ownNames(o, false)));
    };
    checked('isSealed', sealedTest(false), 1);
    checked('isFrozen', sealedTest(true), 1);
    checked('defineProperty', (o, args) => {
        K.define(o, toText(arg(args, 1)), K.descriptorOf(arg(args, 2)));
        return o;
    }, 3);
    checked('getOwnPropertyDescriptor', (o, args) => {
        const d = Object.getOwnPropertyDescriptor(o, toText(arg(args, 1), 'Could not convert property name to a string'));
        if (!d) return undefined;
        if (!K.isAccessor(d) && d.value === undefined && rule(RULES.undefinedIsAbsent)) return undefined;
        const out = K.makeObject();
        for (const k of Object.keys(d)) { out[k] = d[k]; K.remember(out, k); }
        return out;
    }, 2);
    function defineAll(o, props) {
        if (!isObject(props)) throwType('NoMessage');
        const pending = ownNames(props, true).map((k) => [k, K.descriptorOf(props[k])]);
        for (const [k, d] of pending) K.define(o, k, d);
    }
    checked('create', (p, args) => {
        const o = Object.create(p);
        if (args.length > 1) defineAll(o, args[1]);
        return o;
    }, 2, true);
    checked('defineProperties', (o, args) => {
        defineAll(o, arg(args, 1));
        return o;
    }, 2);

    // ---- Object.prototype ----

    const OP = R.Object.prototype;
    method(OP, 'toString', (self) => {
        // Only a run without the this rule of apply and call gets here with null or undefined.
        if (self === undefined || self === null) return R.toStr.call(self);
        return K.either(RULES.objectClass, '[object ' + classOf(toObject(self)) + ']', R.toStr.call(self));
    }, 0);
    // The numbers 1 and 0 for true and false.
    const numbered = (answer) => (rule(RULES.numberedBools) ? (answer ? 1 : 0) : answer);
    method(OP, 'propertyIsEnumerable', (self, args) => {
        const d = Object.getOwnPropertyDescriptor(toObject(self), toText(arg(args, 0)));
        const held = !!(d && d.enumerable);
        return numbered(K.either(RULES.undefinedIsAbsent, held && d.value !== undefined, held));
    }, 0);
    method(OP, 'isPrototypeOf', (self, args) => {
        const v = arg(args, 0);
        let answer = false;
        if (isObject(v)) for (let p = Object.getPrototypeOf(v); p; p = Object.getPrototypeOf(p)) if (p === self) answer = true;
        return numbered(answer);
    }, 0);

    // ---- the global functions ----

    method(G, 'isNaN', (self, args) => Number.isNaN(toNumber(arg(args, 0))), 0);
    method(G, 'isFinite', (self, args) => Number.isFinite(toNumber(arg(args, 0))), 0);
    for (const n of ['decodeURI', 'decodeURIComponent', 'encodeURI', 'encodeURIComponent']) K.unimplemented(G, n);

    K.makeObject = () => R.makeObject();
};
