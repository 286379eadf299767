#!/usr/bin/env node
'use strict';
// Writes the object model's table: for a few thousand seeded cases, the answer the object model
// must give, run by the table test (runner/script/tests/table) in games compiled from KSC.
//
//     node tools/modeltable/generate.js
//
// Each case is a text that KSC with the object model and JavaScript read alike. Its answer is
// Node's (the reference implementation of ECMA-262), except where the model's rules differ (the
// Parts of the object model, ECMA-262 5.1 where today's edition differs from it): then it is the
// model's, worked out by a realm of the model (modelrealm.js), and the data names each rule in
// a comment above the case. Only the generator needs Node (and, for the ends json-c's tokenizer
// gives, Python 3 with Debian's libjson-c5); the data is committed.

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

function main() {
    const scripts = callbackScripts();
    // Every name read or written as a member anywhere: the games declare them all, in this order,
    // after "prototype" and the slot kept for element stores (members.txt, read by the test).
    const members = memberNames(fs.readFileSync(path.join(TABLE, 'scripts.ksc'), 'utf8'));
    for (const family of FAMILIES) for (const c of family.cases()) for (const n of memberNames(`${c.setup || ''} ${c.expr}`)) members.add(n);
    const declared = [...members].filter((n) => n !== 'prototype').sort();
    fs.writeFileSync(path.join(TABLE, 'members.txt'), declared.join('\n') + '\n');
    const node = nodeRealm(scripts);
    const model = modelRealm(scripts, ['prototype', 'unused1'].concat(declared));
    let total = 0, unsettled = 0, byRule = 0;
    const problems = [];
    for (const family of FAMILIES) {
        const lines = [];
        for (const comment of family.about) lines.push('# ' + comment);
        lines.push('');
        let n = 0;
        const ids = new Set();
        for (const raw of family.cases()) {
            // The data is ASCII: a character beyond it (only strings hold one) is written as \uXXXX.
            const ascii = (t) => (t || '').replace(/[^\x20-\x7e]/g, (ch) => '\\u' + ch.charCodeAt(0).toString(16).padStart(4, '0'));
            const c = { ...raw, setup: ascii(raw.setup), expr: ascii(raw.expr) };
            const id = `${family.name}.${++n}`;
            let mine;
            try {
                mine = model.run(c.setup || '', c.expr);
            } catch (e) {
                if (e instanceof Unsettled) { unsettled++; continue; }
                throw new Error(`${id} ${c.setup || ''} ${c.expr}: ${e.stack}`);
            }
            const theirs = node.run(c.setup || '', c.expr);
            const rules = new Set(c.rules || []);
            if (mine.answer !== theirs) {
                for (const r of mine.rules) rules.add(r);
                const name = errorName(mine.answer);
                if (name && name === errorName(theirs)) rules.add(RULES.errorMessage);
                if (rules.size === 0) problems.push(`${id}: ${c.setup || ''} ${c.expr}\n  model ${mine.answer}\n  node  ${theirs}`);
                byRule++;
            }
            if (ids.has(id)) throw new Error('two cases ' + id);
            ids.add(id);
            // A case's own rules stand above it always (a deliberate departure may answer as Node
            // does); the rules that made an answer differ from Node's stand above it then.
            for (const r of [...(mine.answer !== theirs ? rules : new Set(c.rules || []))].sort()) lines.push('#   ' + r);
            for (const field of [c.setup || '', c.expr])
                if (/[\t\n\r]/.test(field) || /[^\x20-\x7e]/.test(field)) throw new Error(`${id}: a text field holds ${field}`);
            lines.push([id, c.setup || '', c.expr, M.dataText(M.utf8(mine.answer))].join('\t'));
            total++;
        }
        fs.writeFileSync(path.join(TABLE, family.name + '.cases'), lines.join('\n') + '\n');
    }
    // The names the order family walks must stay in the property list: no case or script may
    // read or write one as a member, which would make it a variable with a slot of its own.
    for (const family of FAMILIES)
        for (const k of family.keys || [])
            if (members.has(k)) problems.push(`${family.name}: the name ${k} is used as a member`);
    if (problems.length) {
        console.error(`${problems.length} cases differ from Node with no rule named:\n` + problems.join('\n'));
        process.exitCode = 1;
    }
    console.log(`${total} cases written (${byRule} by a rule of the model), ${unsettled} left out as unsettled`);
}

main();
