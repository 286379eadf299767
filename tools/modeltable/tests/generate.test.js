'use strict';
// The table's generator keeps a rule above a case only where the case's answer without the rule is
// settled and differs, leaves out a case it cannot weigh, and refuses a model that answers
// otherwise than Node without a rule that accounts for it. Each test plants a faulty Math.round
// into the model's realm and works out a small family of Math.round cases, as the generator
// works out each family of the table; the last test runs the generator's check on a stale table.
process.env.TZ = 'UTC';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const G = require('../generate');
const RULES = require('../rules');
const { Unsettled } = require('../realm');

const GENERATOR = path.join(__dirname, '..', 'generate.js');
const SLOTS = G.slotNames(G.memberList(G.TABLE));
const SCRIPTS = G.callbackScripts(G.TABLE);

// A family of the cases given, in the data's form.
function family(...exprs) {
    return { name: 'math', about: ['Planted.'], *cases() { for (const expr of exprs) yield { expr }; } };
}

// A part of the model's realm whose Math.round answers round(K, x) (K the realm's insides).
const plant = (round) => (K) => K.method(K.R.Math, 'round', (self, args) => round(K, K.toNumber(args[0])), 0, 2);

function work(exprs, round) {
    return G.familyData(family(...exprs), G.familyRealms(SCRIPTS, SLOTS, round ? [plant(round)] : []));
}

const mathRound = RULES.mathRound, mathPow = RULES.mathPow;

test('a rule is named only where the answer without it is settled and differs', async (t) => {
    const cases = [
        {
            name: 'the model as it stands: Math.round(0) is 0 with no rule',
            round: null,
            lines: ['math.1\t\tMath.round(0)\tn:0'],
        },
        {
            // Halves go to even in the model (2), up in Node (3); the planted rule reached on the
            // way changes nothing and is not named.
            name: 'a rule reached that changes nothing is not named',
            round: (K, x) => { K.rule(mathPow); return K.either(mathRound, 2, Math.round(x)); },
            lines: ['#   ' + mathRound, 'math.1\t\tMath.round(2.5)\tn:2'],
            absent: ['#   ' + mathPow],
            exprs: ['Math.round(2.5)'],
        },
        {
            // One too high, and unsettled with its rule off: nothing says the rule changes the answer.
            name: 'a case unsettled without its one rule is left out with the reason',
            round: (K, x) => { if (K.rule(mathRound)) return Math.round(x) + 1; throw new Unsettled('planted'); },
            lines: ['# left out, unsettled (without the rule mathRound: planted): math.1\t\tMath.round(0)'],
            absent: ['math.1\t\tMath.round(0)\tn:1', '#   ' + mathRound],
        },
        {
            // Each rule off alone gives a settled answer (mathRound's absence gives Node's), but with
            // both off the model cannot answer: it is not shown to answer as Node does.
            name: 'a case unsettled with all its rules off is left out with the reason',
            round: (K, x) => {
                const round = K.rule(mathRound), pow = K.rule(mathPow);
                if (!round && !pow) throw new Unsettled('planted');
                return Math.round(x) + (round ? 1 : 0);
            },
            lines: ['# left out, unsettled (without its rules: planted): math.1\t\tMath.round(0)'],
            absent: ['math.1\t\tMath.round(0)\tn:1'],
        },
    ];
    for (const c of cases) {
        await t.test(c.name, () => {
            const out = work(c.exprs || ['Math.round(0)'], c.round);
            assert.deepStrictEqual(out.problems, []);
            const lines = out.text.split('\n');
            for (const line of c.lines) assert.ok(lines.includes(line), `${line}\nnot in\n${out.text}`);
            for (const line of c.absent || []) assert.ok(!lines.includes(line), `${line}\nin\n${out.text}`);
        });
    }
});

test('a model that answers otherwise than Node without a rule for it is refused', async (t) => {
    const cases = [
        {
            name: 'one too high with its rule on and off',
            round: (K, x) => { K.rule(mathRound); return Math.round(x) + 1; },
            problems: ['math.1:  Math.round(0)\n  without its rules the model answers n:1\n  node n:0',
                'math.1:  Math.round(0)\n  model n:1\n  node  n:0\n  and no rule changes it'],
        },
        {
            name: 'two too high with its rule off',
            round: (K, x) => Math.round(x) + (K.rule(mathRound) ? 1 : 2),
            problems: ['math.1:  Math.round(0)\n  without its rules the model answers n:2\n  node n:0'],
        },
    ];
    for (const c of cases) {
        await t.test(c.name, () => {
            assert.deepStrictEqual(work(['Math.round(0)'], c.round).problems, c.problems);
        });
    }
});

test('the check fails on a table that is not what the generator writes, naming the file and line', () => {
    const table = fs.mkdtempSync(path.join(os.tmpdir(), 'modeltable-'));
    try {
        for (const file of ['scripts.ksc', 'members.txt', 'typeof.cases'])
            fs.copyFileSync(path.join(G.TABLE, file), path.join(table, file));
        const check = () => execFileSync(process.execPath,
            [GENERATOR, '--check', '--table', table, '--family', 'typeof', '--jobs', '1'], { stdio: 'pipe' });
        check();
        const file = path.join(table, 'typeof.cases');
        const lines = fs.readFileSync(file, 'utf8').split('\n');
        const k = lines.findIndex((l) => /^typeof\.\d+\t/.test(l));
        const stale = lines[k].replace(/\t([^\t]*)$/, '\ts:stale');
        lines[k] = stale;
        fs.writeFileSync(file, lines.join('\n'));
        assert.throws(check, (e) => {
            const err = e.stderr.toString();
            assert.match(err, new RegExp(`typeof\\.cases is not what the generator writes: line ${k + 1}:`));
            assert.ok(err.includes(`committed ${stale}`), err);
            return true;
        });
    } finally {
        fs.rmSync(table, { recursive: true, force: true });
    }
});
