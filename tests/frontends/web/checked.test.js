// The checked page (make web-test builds it): Asyncify's assertions on, and a scripted run
// yielding at every retrace. A function that web/asyncify.cmake wrongly leaves alone traps
// there as soon as a script reaches a yield under it; the page's output must not move either,
// since a yield changes nothing the show can see.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const lib = require('./lib.js');

const CHECKED_PAGE = path.join(path.dirname(lib.PAGE), 'xmas93-checked.html');

let browser;
test.before(async () => { browser = await lib.launch(); });
test.after(async () => { if (browser) await browser.close(); });

// The native run's exit code, console and sound for a script.
function nativeRun(script, args) {
  const dir = lib.tempDir();
  try {
    const file = path.join(dir, 'script.txt');
    fs.writeFileSync(file, script);
    const wav = path.join(dir, 'a.wav');
    const r = lib.runNative(['--script', file, '--wav', wav, ...args]);
    return { exitCode: r.status, stdout: r.stdout, audioHash: lib.sha256(lib.readWavData(wav)) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The page's run, or the page error that ended it: a trap ends the run with exit code 70 (the
// assertions below then fail on its reason), and any other error of the page's ends the wait.
async function checkedRun(page, script, args) {
  let onError;
  const trapped = new Promise((resolve) => { onError = (e) => resolve({ trap: String(e.message || e) }); });
  page.on('pageerror', onError);
  try {
    return await Promise.race([trapped, page.evaluate(async (script, args) => {
      const r = await window.xmas93.run({ script, args, audio: true });
      return { exitCode: r.exitCode, errors: r.errors, console: r.console, audioHash: await window.xmas93.sha256(r.audio) };
    }, script, args)]);
  } finally {
    page.off('pageerror', onError);
  }
}

const BEFORE_MAIN_SCENE = '0.5 type h\n1.0 type 22050\\n\n26 type -\n29 type t\n32 type \\e\n';
const CASES = [
  { what: 'the whole show', script: fs.readFileSync(lib.SHOW_SCRIPT, 'utf8'), args: [] },
  { what: 'the secret part, ended by a break', script: '0.5 type h\n1.0 type 22050\\n\n3.0 tap space\n20.0 break\n', args: ['whim'] },
  { what: 'a seek back from the main scene', script: BEFORE_MAIN_SCENE + '70 seek 50\n57 tap esc\n', args: [] },
  { what: 'a rate that is no number', script: '0.5 type h\n1.0 type 22.05\\n\n', args: [] },
];

test('with a yield at every retrace, no frame left alone by Asyncify is on the stack, and the output stays native', async () => {
  assert.ok(fs.existsSync(CHECKED_PAGE), CHECKED_PAGE + ' is missing: make web-test builds it');
  const page = await browser.newPage();
  await page.goto('file://' + CHECKED_PAGE + '?autostart=0');
  await page.waitForFunction(() => window.xmas93 && window.xmas93.run);
  for (const c of CASES) {
    const native = nativeRun(c.script, c.args);
    const got = await checkedRun(page, c.script, c.args);
    assert.equal(got.trap, undefined, c.what + ': a yield unwound through a frame Asyncify left alone');
    assert.equal(got.exitCode, native.exitCode, c.what + ': ' + got.errors.join('\n'));
    assert.equal(got.console.join('\n'), native.stdout.replace(/\n$/, ''), c.what + ': the console');
    assert.equal(got.audioHash, native.audioHash, c.what + ': the sound');
  }
  await page.close();
});
