'use strict';
// The model's properties: the order in which an object's own names are walked, definitions with
// descriptors, reads through o.name and o[key], the test whether a store may change a property,
// and the stores of o.name = v and o[key] = v.

const M = require('../model');
const RULES = require('../rules');
const { Fatal, Unsettled } = require('../realm');

module.exports = function properties(K) {
    const { R, slotNames, rule, isObject, isArray, classOf, callable, throwType, toText, toNumber, toBoolean } = K;

    // ---- the order of own names ----

    // The own property names a walk yields: the slots, an array's elements (by index), then the
    // property list in bucket order (JavaScript's order without the rule). enumerableOnly: the
    // enumerable ones only.
    function ownNames(o, enumerableOnly) {
        const names = Reflect.ownKeys(o).filter((k) => typeof k === 'string');
        const elements = isArray(o) ? names.filter((k) => /^(0|[1-9]\d*)$/.test(k) && Number(k) < o.length) : [];
        const slots = slotNames.filter((k) => names.includes(k) && !elements.includes(k));
        const listed = names.filter((k) => !elements.includes(k) && !slots.includes(k));
        const all = slots.concat(elements, listOrder(o, listed));
        const walk = all.join(',') === names.join(',') || rule(RULES.objectOrder) ? all : names;
        return walk.filter((k) => !enumerableOnly || Object.getOwnPropertyDescriptor(o, k).enumerable);
    }
    // The insertion order of an object's listed names is JavaScript's own order, except that
    // JavaScript puts integer names first; the model keeps them in the order they came.
    const insertion = new WeakMap();
    function listOrder(o, names) {
        const known = insertion.get(o);
        let seq = names;
        if (known) seq = known.filter((k) => names.includes(k)).concat(names.filter((k) => !known.includes(k)));
        else if (names.some((k) => /^\d+$/.test(k)) && names.some((k) => !/^\d+$/.test(k)))
            throw new Unsettled('the insertion order of integer names is not known');
        return M.listOrder(seq);
    }
    const remember = (o, name) => {
        const list = insertion.get(o) || [];
        if (!list.includes(name)) list.push(name);
        insertion.set(o, list);
    };

    // The names a for-in yields: each object's own enumerable names in the walk's order, then its
    // prototype's whose nearest holder along the first object's chain is that prototype.
    function forInNames(o) {
        const names = [];
        for (let p = o; p; p = Object.getPrototypeOf(p)) {
            for (const k of ownNames(p, false)) {
                if (!Object.getOwnPropertyDescriptor(p, k).enumerable) continue;
                if (p !== o && nearestHolder(o, k) !== p) continue;
                names.push(k);
            }
        }
        return names;
    }
    function nearestHolder(o, k) {
        for (let p = o; p; p = Object.getPrototypeOf(p)) if (ownProperty(p, k)) return p;
        return null;
    }

    // ---- descriptors and definitions ----

    const isAccessor = (d) => d && ('get' in d || 'set' in d);
    // A descriptor as the model reads one: the fields it holds, and the whole property it
    // describes with every field it lacks false (or, for the value, undefined).
    function descriptorOf(d) {
        if (!isObject(d)) throwType('NoMessage');
        const out = {};
        for (const f of ['value', 'enumerable', 'configurable', 'writable', 'get', 'set']) if (f in d) out[f] = d[f];
        if ('value' in out || 'writable' in out) if ('get' in out || 'set' in out) throwType('NoMessage');
        for (const f of ['get', 'set']) if (f in out && out[f] !== undefined && !callable(out[f])) throwType('NoMessage');
        for (const f of ['enumerable', 'configurable', 'writable']) if (f in out) out[f] = toBoolean(out[f]);
        const accessor = 'get' in out || 'set' in out;
        const whole = { enumerable: !!out.enumerable, configurable: !!out.configurable };
        if (accessor) Object.assign(whole, { get: out.get, set: out.set });
        else Object.assign(whole, { value: out.value, writable: !!out.writable });
        return { given: out, whole, accessor };
    }
    // A definition: over an own data property the fields the descriptor lacks are the
    // property's own; a definition that turns a data property into an accessor, or the other way,
    // ends the game with the model's run-time error.
    function define(o, name, descriptor) {
        if (isArray(o) && /^\d*$/.test(name)) throw new Unsettled('a definition of an array\'s index');
        const current = Object.getOwnPropertyDescriptor(o, name);
        let d = descriptor.whole;
        if (current) {
            if (isAccessor(current) || descriptor.accessor) {
                if (!isAccessor(current) && current.value !== undefined) throw new Fatal('one of these is an accessor i guess??');
                throw new Unsettled('a definition over an accessor');
            }
            const g = descriptor.given;
            d = {};
            for (const f of ['value', 'writable', 'enumerable', 'configurable']) d[f] = f in g ? g[f] : current[f];
        }
        try {
            Object.defineProperty(o, name, d);
        } catch (e) {
            throwType('NoMessage');
        }
        remember(o, name);
    }
    // A new property (attributes 7): the model's definition over a property holding undefined
    // replaces it whatever its attributes.
    function defineNew(o, name, value) {
        const own = Object.getOwnPropertyDescriptor(o, name);
        if (!Object.isExtensible(o)) return;
        if (own && !own.configurable) throw new Unsettled('a definition over a property JavaScript cannot redefine');
        Object.defineProperty(o, name, { value, writable: true, enumerable: true, configurable: true });
        remember(o, name);
    }

    // ---- lookups ----

    // The own property as the object's [[GetOwnProperty]] gives it: an array reads an index name
    // as its element (a hole as none, an index at or past the length as undefined).
    function ownProperty(o, name) {
        if (isArray(o) && /^\d*$/.test(name)) {
            const i = name === '' ? 0 : Number(name);
            if (i < o.length) return Object.getOwnPropertyDescriptor(o, String(i)) || null;
            return { value: undefined, writable: true, enumerable: true, configurable: true };
        }
        return Object.getOwnPropertyDescriptor(o, name) || null;
    }
    // The property along o's chain and the object that holds it; null when none does.
    function findProperty(o, name) {
        for (let p = o; p; p = Object.getPrototypeOf(p)) {
            const d = ownProperty(p, name);
            if (d) return { d, holder: p };
        }
        return null;
    }
    const lookUp = (o, name) => (findProperty(o, name) || { d: null }).d;
    // The value of a property along o's chain; an accessor's getter runs with getterThis(holder).
    function readProperty(o, name, getterThis) {
        for (let p = o; p; p = Object.getPrototypeOf(p)) {
            const d = Object.getOwnPropertyDescriptor(p, name);
            if (!d) continue;
            if (!isAccessor(d)) return d.value;
            return d.get ? Reflect.apply(d.get, getterThis(p), []) : undefined;
        }
        return undefined;
    }

    // o.name: an inherited getter runs with o.
    function getMember(base, name) {
        if (base === undefined) throw new Unsettled('a member of undefined (its message names variable ids)');
        if (base === null) throwType('unable to convert to object');
        const o = isObject(base) ? base : R.Object(base);
        if (isArray(o) && name === '') return K.either(RULES.emptyIndexName, o[0], o['']);
        if (classOf(o) === 'String' && /^\d+$/.test(name) && String(Number(name)) === name) {
            const s = K.stringValue(o);
            if (Number(name) < s.length) return s[Number(name)];
        }
        return readProperty(o, name, (p) => (p === o || rule(RULES.inheritedAccessorThis) ? o : p));
    }
    // o[key]: an array reads a number key as its element; an ordinary object's own lookup runs
    // an accessor's getter with the object that holds it, so an inherited getter sees the prototype.
    function getElement(base, key) {
        if (base === undefined) throw new Unsettled('an element of undefined');
        if (base === null) throwType('unable to convert to object');
        const o = isObject(base) ? base : R.Object(base);
        if (isArray(o) && typeof key === 'number') {
            if (Number.isInteger(key) && key >= 0 && key < o.length) return o[key];
            return undefined;
        }
        // A text key is a property name; an index name (decimal digits only, or empty) reads
        // the element of its value.
        if (isArray(o) && typeof key === 'string' && /^\d*$/.test(key)) {
            const i = key === '' ? 0 : Number(key);
            return K.either(RULES.arrayTextIndex, i < o.length ? o[i] : undefined, o[key]);
        }
        const name = toText(key, 'could not convert array-style access key to a string');
        if (classOf(o) === 'String') return getMember(o, name);
        return readProperty(o, name, (p) => (p !== o && rule(RULES.elementGetterThis) ? p : o));
    }

    // ---- stores ----

    // Whether a store may change the property: an own data property holding undefined, or none,
    // leaves it to an inherited data property, else to whether the object is extensible.
    function canPut(o, name) {
        const own = ownProperty(o, name);
        if (isAccessor(own)) return own.set !== undefined;
        if (own && own.value !== undefined) return !!own.writable;
        const found = Object.getPrototypeOf(o) ? lookUp(o, name) : null;
        const answer = found && !isAccessor(found) && found.value !== undefined ? !!found.writable : Object.isExtensible(o);
        return own ? K.either(RULES.undefinedIsAbsent, answer, !!own.writable) : answer;
    }
    function setArrayLength(a, value) {
        const n = M.toUint32(toNumber(value));
        const old = a.length;
        a.length = n;
        if (n > old && rule(RULES.arrayLengthGrows))
            for (let k = old; k < n; k++)
                Object.defineProperty(a, String(k), { value: undefined, writable: true, configurable: true, enumerable: false });
    }
    // The store of o[key] = v and of the built-ins: the model's [[Put]] without its throw.
    function putValue(o, name, value) {
        if (K.isMathFunction(o, name)) return K.storeMathFunction(o, name, value);
        if (!canPut(o, name)) return;
        if (isArray(o) && name === 'length') return setArrayLength(o, value);
        const index = isArray(o) && /^\d*$/.test(name);
        const own = ownProperty(o, name);
        if (own && !isAccessor(own)) {
            if (index) return K.storeElement(o, name === '' ? 0 : Number(name), value);
            if (own.value !== undefined) return void Object.defineProperty(o, name, { value });
            // A property holding undefined is defined anew, with attributes 7.
            if ((own.writable && own.enumerable && own.configurable) || rule(RULES.undefinedIsAbsent))
                return defineNew(o, name, value);
            return void Object.defineProperty(o, name, { value });
        }
        const found = findProperty(o, name);
        if (found && isAccessor(found.d)) {
            const self = found.holder === o || rule(RULES.inheritedAccessorThis) ? o : found.holder;
            if (found.d.set) Reflect.apply(found.d.set, self, [value]);
            return;
        }
        if (index) return K.storeElement(o, name === '' ? 0 : Number(name), value);
        defineNew(o, name, value);
    }
    // The store of o.name = v: a property the object holds in the slot of the name's variable
    // takes it when the put test passes and it is writable, keeping its attributes (its setter
    // when it holds an accessor); any other store is o["name"] = v, which runs an inherited
    // setter (the slot store would give the object a property of its own instead).
    function memberStore(o, name, value) {
        if (K.isMathFunction(o, name)) return K.storeMathFunction(o, name, value);
        if (isArray(o) && name === 'length') return setArrayLength(o, value);
        const own = Object.getOwnPropertyDescriptor(o, name);
        if (!own && slotNames.includes(name) && isAccessor(lookUp(o, name)) && !rule(RULES.memberStoreAssigns))
            return defineNew(o, name, value);
        if (!own || !slotNames.includes(name)) return putValue(o, name, value);
        if (isAccessor(own)) {
            if (own.set) Reflect.apply(own.set, o, [value]);
            return;
        }
        if (!canPut(o, name) || !own.writable) return;
        Object.defineProperty(o, name, { value });
    }
    function setProperty(base, name, value, member) {
        if (base === undefined) throw new Unsettled('a store into undefined');
        if (base === null) throwType('unable to convert to object');
        if (!isObject(base)) return;
        if (member) memberStore(base, name, value); else putValue(base, name, value);
    }
    const setElement = (base, key, value) =>
        setProperty(base, isArray(base) && typeof key === 'number' && Number.isInteger(key) && key >= 0 ? String(key) :
            toText(key, 'could not convert array-style access key to a string'), value, false);

    Object.assign(K, {
        ownNames, remember, forInNames, isAccessor, descriptorOf, define, defineNew, ownProperty, lookUp, getMember,
        getElement, putValue, setProperty, setElement,
    });
};
