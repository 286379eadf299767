#!/usr/bin/env node
'use strict';
// Writes the object model's table: for a few thousand seeded cases, the answer the object model
// must give, run by the table test (runner/script/tests/table) in games compiled from KSC.
//
//     node tools/modeltable/generate.js
//
// Each case is a text that KSC with the object model and JavaScript read alike. Its answer is
// the model's, worked out by a realm of the model (modelrealm.js), which is Node's (the reference
// implementation of ECMA-262) except where a rule of the model (rules.js) differs. Above each case
// the data names every rule whose absence changes the answer: the case is run again with each
// rule it reached switched off, one at a time. The generator fails when a case's answer is not
// Node's and no rule accounts for it, or when the model with all its rules switched off does not
// answer as Node does. A case the rules cannot answer is listed with its reason and not run.
// Only the generator needs Node (and, for the ends json-c's tokenizer gives, Python 3 with
// Debian's libjson-c5); the data is committed.

// Local time is UTC, as the model's dates are, so that the data does not depend on the zone the
// generator runs in.
process.env.TZ = 'UTC';

const fs = require('fs');
const path = require('path');
const { nodeRealm, Unsettled } = require('./realm');
const { memberNames } = require('./syntax');
const { modelRealm } = require('./modelrealm');
const M = require('./model');
const RULES = require('./rules');
const FAMILIES = require('./families');

const TABLE = path.join(__dirname, '..', '..', 'runner', 'script', 'tests', 'table');

// The callbacks of the harness file ("// script cb_..." and the text up to the next script).
function callbackScripts() {
    const text = fs.readFileSync(path.join(TABLE, 'scripts.ksc'), 'utf8');
    const scripts = {};
    let name = null;
    for (const line of text.split('\n')) {
        const m = /^\/\/ script (\w+)$/.exec(line);
        if (m) { name = m[1]; if (name.startsWith('cb_')) scripts[name] = ''; continue; }
        if (name && name.startsWith('cb_') && !line.startsWith('//')) scripts[name] += line + '\n';
    }
    return scripts;
}

const errorName = (answer) => (/^E:(\w+): /.exec(answer) || [])[1];
// The data is ASCII: a character beyond it (only strings hold one) is written as \uXXXX.
const ascii = (t) => (t || '').replace(/[^\x20-\x7e]/g, (ch) => '\\u' + ch.charCodeAt(0).toString(16).padStart(4, '0'));

// Weighs a case's rules in realms of their own: the rules whose absence changes its answer, and
// the answer with every rule it reaches switched off but the runner's departures (null when the
// model cannot answer so).
function weigh(realm, c, answer, reached) {
    const without = (off) => {
        try {
            return realm(off).run(c.setup, c.expr);
        } catch (e) {
            if (e instanceof Unsettled) return null;
            throw e;
        }
    };
    const own = without(new Set());
    if (!own || own.answer !== answer)
        throw new Error(`${c.setup} ${c.expr}: a realm of its own answers ${own && own.answer}, not ${answer}`);
    const changing = [];
    let unsettledWithout = 0;
    for (const r of reached) {
        const run = without(new Set([r]));
        if (!run) unsettledWithout++;
        if (!run || run.answer !== answer) changing.push(r);
    }
    const off = new Set(reached.filter((r) => !RULES.departures.includes(r)));
    for (;;) {
        const run = without(off);
        if (!run) return { changing, standard: null, unsettledWithout };
        const more = run.reached.filter((r) => !off.has(r) && !RULES.departures.includes(r));
        if (more.length === 0) return { changing, standard: run.answer, unsettledWithout };
        for (const r of more) off.add(r);
    }
}

function main() {
    const scripts = callbackScripts();
    // Every name read or written as a member anywhere: the games declare them all, in this order,
    // after "prototype" and the slot kept for element stores (members.txt, read by the test).
    const members = memberNames(fs.readFileSync(path.join(TABLE, 'scripts.ksc'), 'utf8'));
    for (const family of FAMILIES) for (const c of family.cases()) for (const n of memberNames(`${c.setup || ''} ${c.expr}`)) members.add(n);
    const declared = [...members].filter((n) => n !== 'prototype').sort();
    fs.writeFileSync(path.join(TABLE, 'members.txt'), declared.join('\n') + '\n');
    const slots = ['prototype', 'unused1'].concat(declared);
    const node = nodeRealm(scripts);
    const model = modelRealm(scripts, slots);
    const realm = (off) => modelRealm(scripts, slots, off);
    let total = 0, unsettled = 0, named = 0, differing = 0, unsettledWithout = 0;
    const counts = new Map();
    const problems = [];
    for (const family of FAMILIES) {
        const lines = [];
        for (const comment of family.about) lines.push('# ' + comment);
        lines.push('');
        let n = 0;
        for (const raw of family.cases()) {
            const c = { ...raw, setup: ascii(raw.setup), expr: ascii(raw.expr) };
            const id = `${family.name}.${++n}`;
            for (const field of [c.setup, c.expr])
                if (/[\t\n\r]/.test(field) || /[^\x20-\x7e]/.test(field)) throw new Error(`${id}: a text field holds ${field}`);
            const shown = `${id}: ${c.setup} ${c.expr}`;
            let mine;
            try {
                mine = model.run(c.setup, c.expr);
            } catch (e) {
                if (!(e instanceof Unsettled)) throw new Error(`${shown}: ${e.stack}`);
                lines.push(`# left out, unsettled (${e.message}): ` + [id, c.setup, c.expr].join('\t'));
                unsettled++;
                continue;
            }
            const theirs = node.run(c.setup, c.expr);
            const weighed = mine.reached.length ? weigh(realm, c, mine.answer, mine.reached)
                : { changing: [], standard: mine.answer, unsettledWithout: 0 };
            unsettledWithout += weighed.unsettledWithout;
            const rules = new Set(weighed.changing);
            const { standard } = weighed;
            // Without its rules the model answers as Node does, but for the texts of its errors.
            const sameError = (answer) => errorName(answer) !== undefined && errorName(answer) === errorName(theirs);
            if (standard !== null && standard !== theirs && !sameError(standard))
                problems.push(`${shown}\n  without its rules the model answers ${standard}\n  node ${theirs}`);
            // The model's own message where its error is Node's and no rule accounts for the text.
            if (mine.answer !== theirs && sameError(mine.answer) && standard !== theirs) rules.add(RULES.errorMessage);
            if (mine.answer !== theirs) {
                differing++;
                if (rules.size === 0) problems.push(`${shown}\n  model ${mine.answer}\n  node  ${theirs}\n  and no rule changes it`);
            }
            for (const r of c.rules || [])
                if (!rules.has(r)) problems.push(`${shown}\n  the case is about the rule "${r}", which does not change its answer`);
            if (rules.size) named++;
            for (const r of [...rules].sort()) {
                lines.push('#   ' + r);
                counts.set(r, (counts.get(r) || 0) + 1);
            }
            lines.push([id, c.setup, c.expr, M.dataText(M.utf8(mine.answer))].join('\t'));
            total++;
        }
        fs.writeFileSync(path.join(TABLE, family.name + '.cases'), lines.join('\n') + '\n');
    }
    // The names the order family walks must stay in the property list: no case or script may
    // read or write one as a member, which would make it a variable with a slot of its own.
    for (const family of FAMILIES)
        for (const k of family.keys || [])
            if (members.has(k)) problems.push(`${family.name}: the name ${k} is used as a member`);
    const byName = new Map(Object.entries(RULES).map(([k, v]) => [v, k]));
    for (const [r, count] of [...counts].sort((a, b) => b[1] - a[1])) console.log(`${String(count).padStart(5)} ${byName.get(r)}`);
    console.log(`${total} cases written, ${differing} differing from Node's answer, ${named} naming a rule; ` +
        `${unsettled} left out as unsettled; ${unsettledWithout} rules kept because the case is unsettled without them`);
    if (problems.length) {
        console.error(`${problems.length} problems:\n` + problems.join('\n'));
        process.exitCode = 1;
    }
}

main();
