'use strict';
// Dates: all UTC; the constructor, Date.UTC, Date.parse and Date.now, and a prototype of which
// only toISOString is implemented.

const M = require('../model');
const RULES = require('../rules');
const { Unsettled } = require('../realm');

module.exports = function dates(K) {
    const { R, rule, method, arg, isObject, classOf, throwRange, toText, toNumber } = K;
    const DP = R.Date.prototype;
    const nativeISO = DP.toISOString, nativeTime = DP.getTime, nativeText = DP.toString;

    // A Date object holding the time value t (the realm's own Date of the clipped value, so that
    // its own members read it where the model's rules are switched off).
    function makeDate(t) {
        const d = new R.Date(M.timeClip(t));
        K.timeOf.set(d, t);
        return d;
    }
    for (const n of Object.getOwnPropertyNames(Date.prototype)) {
        if (n === 'constructor' || n === 'toISOString') continue;
        K.unimplemented(DP, n);
    }
    for (const s of Object.getOwnPropertySymbols(DP)) delete DP[s];
    // Any object that holds a value of its own (a Number object too) prints it as a time.
    method(DP, 'toISOString', (self) => {
        let t;
        if (K.timeOf.has(self)) t = K.timeOf.get(self);
        else if (!rule(RULES.isoOfAnyValue)) return Reflect.apply(nativeISO, self, []);
        else if (isObject(self) && classOf(self) === 'Number') t = K.numberValueOf.call(self);
        else throwRange('NoMessage');
        if (!(t >= 0 && t < 8.64e17)) throw new Unsettled('toISOString of NaN or of a time before 1970');
        const text = M.isoText(t);
        if (Math.abs(t) > 8.64e15) return text;
        // At least four digits of year and no sign.
        return K.either(RULES.dateIso, text, new Date(t).toISOString());
    }, 0);
    // A Date argument as the engine's built-ins read a real: a NaN or infinite number counts as 0.
    function argReal(v) {
        if (typeof v === 'number') return Number.isFinite(v) || !rule(RULES.dateArguments) ? v : 0;
        if (typeof v === 'boolean') return v ? 1 : 0;
        if (typeof v === 'string' || isObject(v)) return toNumber(v);
        throw new Unsettled('a Date argument of a kind the engine reports');
    }
    // The clock, in whole seconds.
    const now = () => (rule(RULES.dateNow) ? Math.floor(K.CLOCK / 1000) * 1000 : K.CLOCK);
    function constructDate(args) {
        let t;
        if (args.length === 0) t = now();
        else if (args.length === 1 && typeof args[0] === 'string') t = K.either(RULES.dateParse, M.dateParse(args[0]), Date.parse(args[0]));
        else if (args.length === 1) {
            // The time value is kept unclipped.
            const x = argReal(args[0]);
            t = K.either(RULES.dateNoClip, x, M.timeClip(x));
        } else {
            // UTC, where ECMA-262 reads local time (the generator's zone is UTC): the two part
            // only where the model's defaults do.
            const values = args.map(argReal);
            t = K.either(RULES.dateUtc, M.utcTime(values), Reflect.apply(nativeTime, new R.Date(...values), []));
        }
        return makeDate(t);
    }
    method(R.Date, 'UTC', (self, args) => {
        const values = args.map(argReal);
        return K.either(RULES.dateUtc, M.utcTime(values), Date.UTC(...values));
    }, 7, 0);
    method(R.Date, 'parse', (self, args) => {
        const s = toText(arg(args, 0));
        return K.either(RULES.dateParse, M.dateParse(s), Date.parse(s));
    }, 0, 0);
    method(R.Date, 'now', () => now(), 0, 0);
    K.constructors.set(R.Date, constructDate);
    // Date called gives the text of a Date, whose toString is not implemented.
    K.calledAsFunction.set(R.Date, (args) => {
        if (rule(RULES.dateUnimplemented)) K.throwReference('unimplemented function');
        return Reflect.apply(nativeText, new R.Date(K.CLOCK), []);
    });
};
