// The viewer's console in the page: a script's seek in the page lands on the frame and the
// samples of a straight run (and of the native machine), and in a live run the console's keys
// and buttons stay the viewer's: none reaches the show, and pause holds the picture.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const lib = require('./lib.js');

let browser;
test.before(async () => { browser = await lib.launch(); });
test.after(async () => { if (browser) await browser.close(); });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The machine's own stderr lines come as warnings; errors are the page's.
const ours = (messages) => messages.filter((m) => ['error', 'pageerror'].includes(m.type));

// The input of the show up to the main scene, then ESC at 57 s: straight, or by way of 70 s
// and a seek back to 50 s.
const BEFORE = '0.5 type h\n1.0 type 22050\\n\n26 type -\n29 type t\n32 type \\e\n';
const STRAIGHT = BEFORE + '57 tap esc\n70 shot straight.png\n';
const SEEKING = BEFORE + '65 shot before.png\n70 seek 50\n57 tap esc\n70 shot seek.png\n';
const FRAMES_PER_SECOND = 48000;  // of the host stream

// Hashes of a page's scripted run: its shots by name, its whole audio and the audio cut at the
// given seconds ([from, to) pieces; to = null for the end).
async function pageRun(page, script, pieces) {
  return page.evaluate(async (script, pieces, rate) => {
    const r = await window.xmas93.run({ script, audio: true, format: 'shot' });
    const shots = {};
    for (const f of r.shots) shots[f.name] = await window.xmas93.sha256(f.rgb);
    const cut = [];
    for (const [from, to] of pieces)
      cut.push(await window.xmas93.sha256(r.audio.subarray(from * rate * 2, to === null ? r.audio.length : to * rate * 2)));
    return { exitCode: r.exitCode, errors: r.errors, console: r.console, shots, audioFrames: r.audio.length / 2, cut };
  }, script, pieces, FRAMES_PER_SECOND);
}

test('a script\'s seek back in the page gives the frame and then the samples of a straight run, as native', async () => {
  const page = await lib.openPage(browser, 'autostart=0');
  const straight = await pageRun(page, STRAIGHT, [[0, 50], [50, null]]);
  const seeking = await pageRun(page, SEEKING, [[0, 50], [70, null], [0, null]]);
  // Both wait at the closing picture for a key that never comes, as the native runs do.
  assert.equal(straight.exitCode, 124, straight.errors.join('\n'));
  assert.equal(seeking.exitCode, 124, seeking.errors.join('\n'));
  assert.deepEqual(seeking.console, straight.console, 'the lines up to the seek are printed once');
  assert.ok(seeking.shots['seek.png'], 'the shot after the seek is taken');
  assert.equal(seeking.shots['seek.png'], straight.shots['straight.png'], 'the frame at 70 s after the seek');
  assert.notEqual(seeking.shots['before.png'], seeking.shots['seek.png'], 'the main scene still ran at 65 s');
  // 70 s heard before the seek, then the run from 50 s on again.
  assert.equal(seeking.audioFrames, straight.audioFrames + 20 * FRAMES_PER_SECOND);
  assert.equal(seeking.cut[0], straight.cut[0], 'the sound before 50 s is the same');
  assert.equal(seeking.cut[1], straight.cut[1], 'from the seek on, the straight run\'s samples from 50 s');

  // The native machine: the same frame, and the same samples whole.
  const dir = lib.tempDir();
  try {
    for (const [name, text] of [['straight.txt', STRAIGHT], ['seeking.txt', SEEKING]]) {
      const script = path.join(dir, name);
      fs.writeFileSync(script, text.replace(/shot (\w+)\.png/g, (_, n) => 'shot ' + path.join(dir, n + '.png')));
      const r = lib.runNative(['--script', script, '--wav', path.join(dir, name + '.wav')]);
      assert.equal(r.status, 124, r.stderr);
    }
    const shot = (n) => lib.sha256(lib.readPngRgb(path.join(dir, n + '.png')).rgb);
    assert.equal(shot('seek'), seeking.shots['seek.png'], 'the native frame after the seek');
    assert.equal(shot('straight'), straight.shots['straight.png']);
    const wav = lib.readWavData(path.join(dir, 'seeking.txt.wav'));
    assert.equal(wav.length / 4, seeking.audioFrames);
    assert.equal(lib.sha256(wav), seeking.cut[2], 'the native --wav of the seeking script, sample for sample');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  assert.deepEqual(ours(page.messages), []);
  await page.close();
});

async function waitFor(page, fn, arg, timeout = 20000) {
  await page.waitForFunction(fn, { timeout, polling: 50 }, arg);
}
// A live run at its device menu (whose cursor blinks: the picture changes by itself).
async function liveAtMenu() {
  const page = await lib.openPage(browser);
  await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.5e9; });
  return page;
}
const consoleState = (page) => page.evaluate(() => window.xmas93.console.state());

test('no console key reaches the show, its release neither; the same key without Ctrl does', async () => {
  const page = await liveAtMenu();
  // [key, its set-1 make code]: each pressed and released with Ctrl held.
  const keys = [['F1', 0x3B], ['F2', 0x3C], ['F3', 0x3D], ['F4', 0x3E], ['F6', 0x40], ['ArrowLeft', 0x4B],
                ['ArrowRight', 0x4D], ['PageUp', 0x49], ['PageDown', 0x51], ['Home', 0x47]];
  await page.keyboard.down('Control');
  for (const [key, make] of keys) {
    await page.keyboard.down(key);
    await sleep(60);
    assert.equal(await page.evaluate((m) => window.xmas93.keyDown(m), make), false, 'Ctrl+' + key + ' held');
    await page.keyboard.up(key);
  }
  await page.keyboard.up('Control');
  await sleep(100);
  for (const [key, make] of keys)
    assert.equal(await page.evaluate((m) => window.xmas93.lastHoldNs(m), make), -1, 'the machine never got ' + key);
  // They did what they stand for: help and console on, half speed, paused by F3.
  const s = await consoleState(page);
  assert.ok(s.help && s.console, 'help and console shown');
  assert.equal(s.slowDivisor, 2);
  assert.ok(s.paused, 'paused');
  // Without Ctrl the key is the show's (once the run goes on).
  await page.keyboard.down('Control');
  await page.keyboard.press('F3');
  await page.keyboard.up('Control');
  await waitFor(page, () => !window.xmas93.console.state().paused);
  await page.keyboard.down('F3');
  await waitFor(page, () => window.xmas93.keyDown(0x3D));
  await page.keyboard.up('F3');
  await waitFor(page, () => window.xmas93.lastHoldNs(0x3D) >= 0);
  await page.close();
});

// Key events as the browser gives them, repeats too (a held key), dispatched in one task.
async function keyEvents(page, events) {
  await page.evaluate((events) => {
    for (const [type, init] of events)
      window.dispatchEvent(new KeyboardEvent(type, Object.assign({ cancelable: true, bubbles: true, key: init.code }, init)));
  }, events);
}
const ctrlDown = (code, repeat = false) => ['keydown', { code, ctrlKey: true, repeat }];

test('a held step repeats, a held pause does not; a key the show saw pressed is released to it', async () => {
  const page = await liveAtMenu();
  // Pause, then its repeat: a repeat toggling it again would leave the run going when the
  // console (posted after it) shows.
  await keyEvents(page, [ctrlDown('F3'), ctrlDown('F3', true)]);
  await keyEvents(page, [ctrlDown('F2'), ['keyup', { code: 'F2', ctrlKey: true }], ['keyup', { code: 'F3' }]]);
  await waitFor(page, () => window.xmas93.console.state().console);
  assert.ok((await consoleState(page)).paused, 'still paused');
  // A step and its repeat: a retrace each.
  const ns = () => page.evaluate(() => window.xmas93.liveStatus().emulatedNs);
  const start = await ns();
  await keyEvents(page, [ctrlDown('F4')]);
  await waitFor(page, (at) => window.xmas93.liveStatus().emulatedNs !== at, start);
  const stepped = await ns();
  await keyEvents(page, [ctrlDown('F4', true)]);
  await waitFor(page, (at) => window.xmas93.liveStatus().emulatedNs !== at, stepped);
  await keyEvents(page, [['keyup', { code: 'F4' }]]);
  assert.equal(await page.evaluate(() => window.xmas93.lastHoldNs(0x3E)), -1, 'the show never got F4');
  await keyEvents(page, [ctrlDown('F3'), ['keyup', { code: 'F3', ctrlKey: true }]]);  // and on again
  await waitFor(page, () => !window.xmas93.console.state().paused);

  // F4 pressed for the show, then Ctrl goes down while it repeats and the console hides: the
  // repeat and the release are the show's still, and nothing stepped.
  await keyEvents(page, [['keydown', { code: 'F4' }]]);
  await waitFor(page, () => window.xmas93.keyDown(0x3E));
  await keyEvents(page, [ctrlDown('F4', true), ctrlDown('F2'), ['keyup', { code: 'F2', ctrlKey: true }]]);
  await waitFor(page, () => !window.xmas93.console.state().console);
  assert.ok(await page.evaluate(() => window.xmas93.keyDown(0x3E)), 'F4 still held by the show');
  await keyEvents(page, [['keyup', { code: 'F4', ctrlKey: true }]]);
  await waitFor(page, () => !window.xmas93.keyDown(0x3E));
  assert.equal((await consoleState(page)).paused, false, 'the repeat did not step');
  assert.deepEqual(ours(page.messages), []);
  await page.close();
});

test('the pause button freezes time and picture, a step goes one retrace, the scrubber seeks on release', async () => {
  const page = await liveAtMenu();
  const look = () => page.evaluate(async () => ({ ns: window.xmas93.liveStatus().emulatedNs,
                                                   hash: await window.xmas93.liveFrameHash() }));
  await page.click('#console-buttons button[data-action="pause"]');
  await waitFor(page, () => window.xmas93.console.state().paused);
  await sleep(100);
  const a = await look();
  await sleep(600);  // longer than the cursor's blink
  const b = await look();
  assert.deepEqual(b, a, 'paused: the same moment and the same picture');
  assert.equal(await page.$eval('#console-buttons button[data-action="pause"]', (e) => e.textContent), 'Resume');

  await page.click('#console-buttons button[data-action="step"]');
  await waitFor(page, (ns) => window.xmas93.liveStatus().emulatedNs !== ns, a.ns);
  await sleep(200);
  const c = await look();
  const retrace = 1e9 / 70.087;  // the text mode's refresh
  assert.ok(Math.abs(c.ns - a.ns - retrace) < 0.02 * retrace, 'one retrace on: ' + (c.ns - a.ns) + ' ns');
  assert.ok((await consoleState(page)).paused, 'still paused after the step');

  await page.click('#console-buttons button[data-action="pause"]');
  await waitFor(page, (ns) => window.xmas93.liveStatus().emulatedNs > ns + 0.5e9, c.ns);
  // A click at the scrubber's middle: the run goes to half the furthest moment reached.
  const box = await (await page.$('#scrubber')).boundingBox();
  await page.click('#console-buttons button[data-action="pause"]');
  await waitFor(page, () => window.xmas93.console.state().paused);
  const before = await consoleState(page);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await waitFor(page, (ns) => window.xmas93.liveStatus().emulatedNs < ns, before.nowNs);
  const after = await consoleState(page);
  assert.ok(Math.abs(after.nowNs - before.endNs / 2) < 0.03 * before.endNs,
            'at ' + after.nowNs + ' of ' + before.endNs);
  await page.close();
});

test('the console\'s layer is drawn over the canvas, never into the frame', async () => {
  const page = await liveAtMenu();
  await page.click('#console-buttons button[data-action="pause"]');
  await waitFor(page, () => window.xmas93.console.state().paused);
  await sleep(100);
  const frame = await page.evaluate(() => window.xmas93.liveFrameHash());
  assert.equal(await page.$eval('#console-layer', (e) => e.hidden), true);
  await page.click('#console-buttons button[data-action="console"]');
  await waitFor(page, () => !document.getElementById('console-layer').hidden);
  const drawn = await page.$eval('#console-layer', (layer) => {
    const d = layer.getContext('2d').getImageData(0, 0, layer.width, layer.height).data;
    let covered = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i]) ++covered;
    const screen = document.getElementById('screen');
    return { covered, size: layer.width * layer.height, sameBox: layer.style.width === screen.style.width &&
             layer.offsetLeft === screen.offsetLeft && layer.offsetTop === screen.offsetTop };
  });
  assert.ok(drawn.covered > 0.05 * drawn.size && drawn.covered < 0.9 * drawn.size, JSON.stringify(drawn));
  assert.ok(drawn.sameBox, 'over the picture');
  // Paused, the layer is not drawn again turn after turn.
  const draws = await page.evaluate(() => window.xmas93.console.layerDraws());
  await sleep(300);
  assert.equal(await page.evaluate(() => window.xmas93.console.layerDraws()), draws);
  assert.equal(await page.evaluate(() => window.xmas93.liveFrameHash()), frame, 'the frame is as it was');
  await page.click('#console-buttons button[data-action="console"]');
  await waitFor(page, () => document.getElementById('console-layer').hidden);
  await page.close();
});
