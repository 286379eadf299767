#!/usr/bin/env node
'use strict';
// Writes the object model's table: for a few thousand seeded cases, the answer the object model
// must give, run by the table test (runner/script/tests/table) in games compiled from KSC.
//
//     node tools/modeltable/generate.js            writes the table
//     node tools/modeltable/generate.js --check    writes nothing; fails when the model shows a
//                                                  problem or the committed table is not what it
//                                                  would write
//
// Each case is a text that KSC with the object model and JavaScript read alike. Its answer is
// the model's, worked out by a realm of the model (modelrealm.js), which is Node's (the reference
// implementation of ECMA-262) except where a rule of the model (rules.js) differs. Above each case
// the data names every rule whose absence changes the answer: the case is run again with each
// rule it reached switched off, one at a time, and a rule is named only where the answer without
// it is settled and differs. The generator fails when a case's answer is not Node's and no rule
// accounts for it, or when the model with all its rules switched off does not answer as Node
// does. A case the rules cannot answer, or whose answer cannot be weighed because it is unsettled
// without one of its rules or without all of them, is listed with its reason and not run.
// Only the generator needs Node (and, for the ends json-c's tokenizer gives, Python 3 with
// Debian's libjson-c5); the data is committed.
//
// The families are worked out in worker threads (--jobs N, one per processor by default), each
// family in realms of its own, so that the data does not depend on the number of jobs.

// Local time is UTC, as the model's dates are, so that the data does not depend on the zone the
// generator runs in.
process.env.TZ = 'UTC';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { Worker, isMainThread, parentPort, workerData } = require('worker_threads');
const { nodeRealm, Unsettled } = require('./realm');
const { memberNames } = require('./syntax');
const { modelRealm } = require('./modelrealm');
const M = require('./model');
const RULES = require('./rules');
const FAMILIES = require('./families');

const TABLE = path.join(__dirname, '..', '..', 'runner', 'script', 'tests', 'table');
const RULE_NAMES = new Map(Object.entries(RULES).map(([k, v]) => [v, k]));

// The callbacks of the harness file ("// script cb_..." and the text up to the next script).
function callbackScripts(table) {
    const text = fs.readFileSync(path.join(table, 'scripts.ksc'), 'utf8');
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
// the answer with every rule it reaches switched off but the runner's departures. A rule counts
// only where the answer without it is settled; where it is not, or where the answer without the
// rules is not, the case cannot be weighed and the result holds the reason instead.
function weigh(realm, c, answer, reached) {
    const without = (off) => {
        try {
            return realm(off).run(c.setup, c.expr);
        } catch (e) {
            if (e instanceof Unsettled) return { unsettled: e.message };
            throw e;
        }
    };
    const own = without(new Set());
    if (own.answer !== answer)
        throw new Error(`${c.setup} ${c.expr}: a realm of its own answers ${own.answer || own.unsettled}, not ${answer}`);
    const changing = [];
    for (const r of reached) {
        const run = without(new Set([r]));
        if (run.unsettled !== undefined) return { unsettled: `without the rule ${RULE_NAMES.get(r)}: ${run.unsettled}` };
        if (run.answer !== answer) changing.push(r);
    }
    const off = new Set(reached.filter((r) => !RULES.departures.includes(r)));
    for (;;) {
        const run = without(off);
        if (run.unsettled !== undefined) return { unsettled: `without its rules: ${run.unsettled}` };
        const more = run.reached.filter((r) => !off.has(r) && !RULES.departures.includes(r));
        if (more.length === 0) return { changing, standard: run.answer };
        for (const r of more) off.add(r);
    }
}

// One case worked out in the realms given ({node, model, realm(off)}): either {unsettled: reason}
// or its answer, the rules that change it (sorted), whether it differs from Node's, and the
// problems it shows (`shown` names the case in them).
function settle(c, shown, realms) {
    let mine;
    try {
        mine = realms.model.run(c.setup, c.expr);
    } catch (e) {
        if (!(e instanceof Unsettled)) throw new Error(`${shown}: ${e.stack}`);
        return { unsettled: e.message };
    }
    const weighed = mine.reached.length ? weigh(realms.realm, c, mine.answer, mine.reached)
        : { changing: [], standard: mine.answer };
    if (weighed.unsettled !== undefined) return { unsettled: weighed.unsettled };
    const theirs = realms.node.run(c.setup, c.expr);
    const problems = [];
    const rules = new Set(weighed.changing);
    const { standard } = weighed;
    // Without its rules the model answers as Node does, but for the texts of its errors.
    const sameError = (answer) => errorName(answer) !== undefined && errorName(answer) === errorName(theirs);
    if (standard !== theirs && !sameError(standard))
        problems.push(`${shown}\n  without its rules the model answers ${standard}\n  node ${theirs}`);
    // The model's own message where its error is Node's and no rule accounts for the text.
    if (mine.answer !== theirs && sameError(mine.answer) && standard !== theirs) rules.add(RULES.errorMessage);
    const differing = mine.answer !== theirs;
    if (differing && rules.size === 0) problems.push(`${shown}\n  model ${mine.answer}\n  node  ${theirs}\n  and no rule changes it`);
    for (const r of c.rules || [])
        if (!rules.has(r)) problems.push(`${shown}\n  the case is about the rule "${r}", which does not change its answer`);
    return { answer: mine.answer, rules: [...rules].sort(), differing, problems };
}

// The realms a family's cases are worked out in: each family has its own, so that what one family
// leaves in the model's realm cannot reach another. `parts` are further parts of the model's realm
// (the generator's tests plant faulty rules with them).
function familyRealms(scripts, slots, parts = []) {
    return {
        node: nodeRealm(scripts),
        model: modelRealm(scripts, slots, new Set(), parts),
        realm: (off) => modelRealm(scripts, slots, off, parts),
    };
}

// One family's data file, and what it counted.
function familyData(family, realms) {
    const lines = [];
    for (const comment of family.about) lines.push('# ' + comment);
    lines.push('');
    const out = { name: family.name, total: 0, unsettled: 0, named: 0, differing: 0, counts: {}, problems: [] };
    let n = 0;
    for (const raw of family.cases()) {
        const c = { ...raw, setup: ascii(raw.setup), expr: ascii(raw.expr) };
        const id = `${family.name}.${++n}`;
        for (const field of [c.setup, c.expr])
            if (/[\t\n\r]/.test(field) || /[^\x20-\x7e]/.test(field)) throw new Error(`${id}: a text field holds ${field}`);
        const settled = settle(c, `${id}: ${c.setup} ${c.expr}`, realms);
        if (settled.unsettled !== undefined) {
            lines.push(`# left out, unsettled (${settled.unsettled}): ` + [id, c.setup, c.expr].join('\t'));
            out.unsettled++;
            continue;
        }
        out.problems.push(...settled.problems);
        if (settled.differing) out.differing++;
        if (settled.rules.length) out.named++;
        for (const r of settled.rules) {
            lines.push('#   ' + r);
            out.counts[r] = (out.counts[r] || 0) + 1;
        }
        lines.push([id, c.setup, c.expr, M.dataText(M.utf8(settled.answer))].join('\t'));
        out.total++;
    }
    out.text = lines.join('\n') + '\n';
    return out;
}

// Every name read or written as a member anywhere: the games declare them all, in this order,
// after "prototype" and the slot kept for element stores (members.txt, read by the test).
function memberList(table) {
    const members = memberNames(fs.readFileSync(path.join(table, 'scripts.ksc'), 'utf8'));
    for (const family of FAMILIES) for (const c of family.cases()) for (const n of memberNames(`${c.setup || ''} ${c.expr}`)) members.add(n);
    return members;
}

function slotNames(members) {
    return ['prototype', 'unused1'].concat([...members].filter((n) => n !== 'prototype').sort());
}

// A worker: works out the families the main thread sends, one at a time.
function worker() {
    const { table, slots } = workerData;
    const scripts = callbackScripts(table);
    parentPort.on('message', (name) => {
        const family = FAMILIES.find((f) => f.name === name);
        parentPort.postMessage(familyData(family, familyRealms(scripts, slots)));
    });
}

// The families' data, in their order, worked out by `jobs` workers.
function runFamilies(families, table, slots, jobs) {
    return new Promise((resolve, reject) => {
        const queue = families.map((f) => f.name);
        const results = new Map();
        const workers = [];
        let running = 0;
        for (let k = 0; k < Math.min(jobs, queue.length); k++) {
            const w = new Worker(__filename, { workerData: { table, slots } });
            workers.push(w);
            running++;
            const next = () => (queue.length ? w.postMessage(queue.shift()) : w.terminate());
            w.on('message', (data) => { results.set(data.name, data); next(); });
            // A fault of the generator or the model ends the run.
            w.on('error', (e) => { queue.length = 0; for (const other of workers) other.terminate(); reject(e); });
            w.on('exit', () => {
                if (--running === 0) {
                    if (results.size === families.length) resolve(families.map((f) => results.get(f.name)));
                    else reject(new Error('a worker ended before its families were done'));
                }
            });
            next();
        }
    });
}

// The lines of two texts that differ first, for a stale file's report.
function firstDifference(expected, actual) {
    const a = expected.split('\n'), b = actual.split('\n');
    let i = 0;
    while (i < a.length && i < b.length && a[i] === b[i]) i++;
    return `line ${i + 1}:\n  committed ${b[i] === undefined ? '(the end)' : b[i]}\n  generated ${a[i] === undefined ? '(the end)' : a[i]}`;
}

async function main(argv) {
    let check = false, table = TABLE, only = null;
    let jobs = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
    for (let i = 0; i < argv.length; i++) {
        if (argv[i] === '--check') check = true;
        else if (argv[i] === '--jobs') jobs = Math.max(1, Number(argv[++i]) || 1);
        else if (argv[i] === '--table') table = path.resolve(argv[++i]);
        else if (argv[i] === '--family') (only = only || new Set()).add(argv[++i]);
        else throw new Error(`unknown argument ${argv[i]}: use --check, --jobs N, --table DIR, --family NAME`);
    }
    const families = FAMILIES.filter((f) => !only || only.has(f.name));
    if (only && families.length !== only.size) throw new Error(`no such family among ${FAMILIES.map((f) => f.name).join(', ')}`);
    const members = memberList(table);
    const outputs = [['members.txt', slotNames(members).slice(2).join('\n') + '\n']];
    const problems = [];
    // The names the order family walks must stay in the property list: no case or script may
    // read or write one as a member, which would make it a variable with a slot of its own.
    for (const family of FAMILIES)
        for (const k of family.keys || [])
            if (members.has(k)) problems.push(`${family.name}: the name ${k} is used as a member`);
    const results = await runFamilies(families, table, slotNames(members), jobs);
    let total = 0, unsettled = 0, named = 0, differing = 0;
    const counts = new Map();
    for (const r of results) {
        outputs.push([r.name + '.cases', r.text]);
        problems.push(...r.problems);
        total += r.total; unsettled += r.unsettled; named += r.named; differing += r.differing;
        for (const [rule, count] of Object.entries(r.counts)) counts.set(rule, (counts.get(rule) || 0) + count);
    }
    for (const [file, text] of outputs) {
        const target = path.join(table, file);
        if (!check) fs.writeFileSync(target, text);
        else {
            const committed = fs.existsSync(target) ? fs.readFileSync(target, 'utf8') : '';
            if (committed !== text) problems.push(`${file} is not what the generator writes: ${firstDifference(text, committed)}`);
        }
    }
    for (const [r, count] of [...counts].sort((a, b) => b[1] - a[1])) console.log(`${String(count).padStart(5)} ${RULE_NAMES.get(r)}`);
    console.log(`${total} cases ${check ? 'checked' : 'written'}, ${differing} differing from Node's answer, ` +
        `${named} naming a rule; ${unsettled} left out as unsettled`);
    if (problems.length) {
        console.error(`${problems.length} problems:\n` + problems.join('\n'));
        process.exitCode = 1;
    }
}

if (!isMainThread) worker();
else if (require.main === module) main(process.argv.slice(2)).catch((e) => { console.error(e.stack); process.exitCode = 1; });

module.exports = { settle, weigh, familyData, familyRealms, callbackScripts, memberList, slotNames, TABLE };
