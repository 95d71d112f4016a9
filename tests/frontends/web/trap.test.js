// A trap on a turn the page resumed (an out-of-bounds access, an `unreachable`) ends the run as
// any internal failure does: exit code 70 with the reason as the last line of `errors`, and a
// live run shows its end. The resumed turn runs in a callback of the page's, where a trap once
// left the run's promise pending for good. The checked page (make web-test builds it) lets a
// test arm a trap after a given number of resumed turns.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const lib = require('./lib.js');

const CHECKED_PAGE = path.join(path.dirname(lib.PAGE), 'xmas93-checked.html');
const SCRIPT = '0.5 type h\n1.0 type 22050\\n\n5.0 break\n';
const PENDING_MS = 20000;  // far beyond what these runs take; only a run that never ends reaches it

let browser, page;
test.before(async () => {
  assert.ok(fs.existsSync(CHECKED_PAGE), CHECKED_PAGE + ' is missing: make web-test builds it');
  browser = await lib.launch();
  page = await browser.newPage();
  await page.goto('file://' + CHECKED_PAGE + '?autostart=0');
  await page.waitForFunction(() => window.xmas93 && window.xmas93.run);
});
test.after(async () => { if (browser) await browser.close(); });

// The scripted run with a trap armed at a yield (0: none), or 'pending'.
function scriptedRun(atYield, whileUnwinding) {
  return page.evaluate(async (script, atYield, whileUnwinding, pendingMs) => {
    const run = window.xmas93.run({
      script, audio: false, frames: [1],
      args: (mod) => { mod._xmas93_trap_at_yield(atYield, whileUnwinding ? 1 : 0); return []; },
    });
    const pending = new Promise((resolve) => setTimeout(() => resolve('pending'), pendingMs));
    const r = await Promise.race([run, pending]);
    if (r === 'pending') return r;
    return { exitCode: r.exitCode, errors: r.errors, frames: r.frames.length, status: document.getElementById('status').textContent,
             shownCode: document.body.dataset.exitCode };
  }, SCRIPT, atYield, whileUnwinding, PENDING_MS);
}

// Where the trap strikes: after the page resumed the show, or as a later yield unwinds the stack
// (a frame Asyncify was told to leave alone; the run's promise is not settled then). The first
// turn's trap is thrown straight out of the call.
const TRAPS = [
  { what: 'on the first turn', atYield: 1, whileUnwinding: true },
  { what: 'right after the first resume', atYield: 1, whileUnwinding: false },
  { what: 'after forty resumes', atYield: 41, whileUnwinding: false },
  { what: 'while the second yield unwinds', atYield: 2, whileUnwinding: true },
  { what: 'while the fortieth yield unwinds', atYield: 40, whileUnwinding: true },
];

test('a trap during a scripted run resolves it with exit code 70 and the trap as its reason', async () => {
  for (const t of TRAPS) {
    const got = await scriptedRun(t.atYield, t.whileUnwinding);
    assert.notEqual(got, 'pending', t.what + ': the run was left pending');
    assert.equal(got.exitCode, 70, t.what + ': ' + JSON.stringify(got));
    assert.match(got.errors[got.errors.length - 1], /^xmas93: internal error: .*unreachable/, t.what + ': ' + JSON.stringify(got.errors));
    assert.equal(got.shownCode, '70', t.what);
    assert.match(got.status, /exit code 70: internal error: .*unreachable/, t.what);
  }
  // The next run is a fresh instance, untouched by the trapped ones.
  const clean = await scriptedRun(0, false);
  assert.equal(clean.exitCode, 255, JSON.stringify(clean));
  assert.equal(clean.frames, 1);
});

test('a trap during a live run ends it as a failure, with the reason on the page', async () => {
  // Arms every instance made from now on with the trap of the moment.
  await page.evaluate(() => {
    const make = window.createXmas93;
    window.createXmas93 = (hooks) => make(hooks).then((mod) => {
      mod._xmas93_trap_at_yield(window.armedTrap.atYield, window.armedTrap.whileUnwinding ? 1 : 0);
      return mod;
    });
  });
  for (const t of TRAPS.filter((c) => c.atYield > 1)) {
    await page.evaluate((t) => { window.armedTrap = t; window.xmas93.restart(); }, t);
    await page.waitForFunction(() => document.body.dataset.exitCode !== undefined, { timeout: PENDING_MS, polling: 50 });
    const got = await page.evaluate(() => ({ code: document.body.dataset.exitCode, status: document.getElementById('status').textContent,
                                             again: !document.getElementById('play-again').hidden }));
    assert.equal(got.code, '70', t.what + ': ' + got.status);
    assert.match(got.status, /^The show ended with exit code 70: internal error: .*unreachable/, t.what);
    assert.ok(got.again, t.what + ': the page offers to play again');
  }
});
