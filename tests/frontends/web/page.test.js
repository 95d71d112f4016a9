// The page in a real browser (Chromium; Firefox with XMAS93_BROWSER=firefox): opened from
// file://, held byte for byte to the native headless machine, and driven in real time through
// the browser's own keyboard.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const lib = require('./lib.js');

let browser;
test.before(async () => { browser = await lib.launch(); });
test.after(async () => { if (browser) await browser.close(); });

// Headless Chromium always has its fake sound output; Firefox has none where no audio device is,
// and then the page has to say so.
const soundAlways = lib.BROWSER === 'chromium';
const ours = (messages) => messages.filter((m) => ['error', 'warn', 'warning', 'pageerror'].includes(m.type));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Native --shot files at the given times for a headless run; their RGB hashes in time order.
function nativeShots(args, times, { wav = false, replace = {} } = {}) {
  const dir = lib.tempDir();
  const shotArgs = times.flatMap((t, i) => ['--shot', t + ':' + path.join(dir, 'f' + i + '.png')]);
  const r = lib.runNative([...shotArgs, ...(wav ? ['--wav', path.join(dir, 'a.wav')] : []), ...args], replace);
  const out = { status: r.status, stderr: r.stderr, hashes: times.map((_, i) => lib.sha256(lib.readPngRgb(path.join(dir, 'f' + i + '.png')).rgb)) };
  if (wav) {
    const data = lib.readWavData(path.join(dir, 'a.wav'));
    out.audioHash = lib.sha256(data);
    out.audioFrames = data.length / 4;
  }
  fs.rmSync(dir, { recursive: true, force: true });
  return out;
}

// The page's scripted run, reduced to hashes of its frames (RGB as --shot makes them) and audio.
async function pageShots(page, run) {
  return page.evaluate(async (run) => {
    const r = await window.xmas93.run(Object.assign({ format: 'shot' }, run));
    return { exitCode: r.exitCode, errors: r.errors, console: r.console, wallMs: r.wallMs,
             emulatedSeconds: r.emulatedSeconds,
             hashes: await Promise.all(r.frames.map((f) => window.xmas93.sha256(f.rgb))),
             audioHash: r.audio ? await window.xmas93.sha256(r.audio) : null,
             audioFrames: r.audio ? r.audio.length / 2 : 0 };
  }, run);
}

async function waitFor(page, fn, arg, timeout = 20000) {
  await page.waitForFunction(fn, { timeout, polling: 50 }, arg);
}

// Types through the browser's keyboard as a viewer does (keydown, keypress, keyup).
async function typeKeys(page, text) {
  for (const ch of text) {
    if (ch === '\n') await page.keyboard.press('Enter');
    else if (ch === '\b') await page.keyboard.press('Backspace');
    else await page.keyboard.press(ch);
    await sleep(40);
  }
}

test('browser keys become set-1 scan codes of the US layout with the characters the layout types', async () => {
  // The module's translation: the page forwards only the code, what the layout typed and the modifiers.
  const page = await lib.openPage(browser, 'autostart=0');
  // [kind, make code, gives a keystroke, character, scan code]; kinds: 0 press, 2 keystroke, 3 break.
  const cases = [
    [{ code: 'KeyA', key: 'a' }, [[0, 0x1E, 0, 0, 0], [2, 0, 0, 97, 0x1E]]],
    [{ code: 'KeyQ', key: 'a' }, [[0, 0x10, 0, 0, 0], [2, 0, 0, 97, 0x10]], 'a French layout: the US key, its own character'],
    [{ code: 'Equal', key: '+', shiftKey: true }, [[0, 0x0D, 0, 0, 0], [2, 0, 0, 43, 0x0D]]],
    [{ code: 'NumpadAdd', key: '+' }, [[0, 0x4E, 0, 0, 0], [2, 0, 0, 43, 0x4E]]],
    [{ code: 'Enter', key: 'Enter' }, [[0, 0x1C, 1, 13, 0x1C]]],
    [{ code: 'Escape', key: 'Escape' }, [[0, 0x01, 1, 27, 0x01]]],
    [{ code: 'Backspace', key: 'Backspace' }, [[0, 0x0E, 1, 8, 0x0E]]],
    [{ code: 'ArrowUp', key: 'ArrowUp' }, [[0, 0x48, 1, 0, 0x48]]],
    [{ code: 'F1', key: 'F1' }, [[0, 0x3B, 1, 0, 0x3B]]],
    [{ code: 'ShiftLeft', key: 'Shift' }, [[0, 0x2A, 0, 0, 0]]],
    [{ code: 'KeyC', key: 'c', ctrlKey: true }, [[3, 0x2E, 1, 3, 0x2E]], 'Ctrl+C'],
    [{ code: 'Pause', key: 'Cancel', ctrlKey: true }, [[3, 0x46, 1, 0, 0]], 'Ctrl+Pause is Ctrl-Break'],
    [{ code: 'KeyA', key: 'a', ctrlKey: true }, [[0, 0x1E, 1, 1, 0x1E]], 'Ctrl and a letter: its control character'],
    [{ code: 'KeyX', key: 'x', altKey: true }, [[0, 0x2D, 1, 0, 0x2D]], 'Alt: 0 and the scan code'],
    [{ code: 'KeyQ', key: '@', ctrlKey: true, altKey: true, getModifierState: (m) => m === 'AltGraph' },
      [[0, 0x10, 0, 0, 0], [2, 0, 0, 64, 0x10]], 'AltGr types its character'],
    [{ code: 'KeyE', key: 'é' }, [[0, 0x12, 0, 0, 0]], 'a character beyond ASCII: the key alone'],
    [{ code: 'Numpad5', key: 'Clear' }, [[0, 0x4C, 0, 0, 0]], 'keypad 5 without NumLock types nothing'],
    [{ code: 'Lang1', key: 'HangulMode' }, [], 'a key the PC keyboard lacks'],
  ];
  const got = await page.evaluate((cases) => Promise.all(cases.map(([e]) => window.xmas93.keyEvents(e))),
                                  cases.map(([e]) => [Object.fromEntries(Object.entries(e).filter(([, v]) => typeof v !== 'function'))]));
  cases.forEach(([e, want, why], i) => {
    if (e.getModifierState) return;  // functions do not cross into the page: checked below
    assert.deepEqual(got[i], want, why || e.code);
  });
  const altGr = await page.evaluate(() => window.xmas93.keyEvents({ code: 'KeyQ', key: '@', ctrlKey: true, altKey: true,
                                                                    getModifierState: (m) => m === 'AltGraph' }));
  assert.deepEqual(altGr, [[0, 0x10, 0, 0, 0], [2, 0, 0, 64, 0x10]], 'AltGr types its character');
  await page.close();
});

test('keys the show uses never reach the browser; its own shortcuts stay; focus loss releases every key', async () => {
  const page = await lib.openPage(browser);
  await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
  // First, while the page has the focus (Ctrl+F5 below saves a screenshot, and Firefox's
  // downloads panel takes the focus).
  await page.keyboard.down('ArrowLeft');
  await waitFor(page, () => window.xmas93.keyDown(0x4B));
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await waitFor(page, () => !window.xmas93.keyDown(0x4B));
  await page.keyboard.up('ArrowLeft');
  const cases = [
    [{ code: 'Space', key: ' ' }, true], [{ code: 'ArrowDown', key: 'ArrowDown' }, true],
    [{ code: 'Tab', key: 'Tab' }, true], [{ code: 'Backspace', key: 'Backspace' }, true],
    [{ code: 'Slash', key: '/' }, true], [{ code: 'Escape', key: 'Escape' }, true],
    [{ code: 'F5', key: 'F5', ctrlKey: true }, true], [{ code: 'F1', key: 'F1' }, true],
    [{ code: 'F11', key: 'F11' }, false], [{ code: 'F12', key: 'F12' }, false],
    [{ code: 'KeyW', key: 'w', ctrlKey: true }, false], [{ code: 'KeyR', key: 'r', metaKey: true }, false],
    [{ code: 'F2', key: 'F2', ctrlKey: true }, true], [{ code: 'Lang1', key: 'HangulMode' }, false],
  ];
  const prevented = await page.evaluate((cases) => cases.map(([init]) => {
    const down = new KeyboardEvent('keydown', Object.assign({ cancelable: true, bubbles: true }, init));
    window.dispatchEvent(down);
    window.dispatchEvent(new KeyboardEvent('keyup', Object.assign({ cancelable: true, bubbles: true }, init)));
    return down.defaultPrevented;
  }), cases);
  cases.forEach(([init, want], i) => assert.equal(prevented[i], want, (init.ctrlKey ? 'Ctrl+' : '') + init.code));
  await page.close();
});

test('a tap within one frame is held down for a frame, as in the window', async () => {
  const page = await lib.openPage(browser);
  await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
  // Press and release in one task: the show gets both in the same turn.
  await page.evaluate(() => {
    const init = { code: 'ShiftLeft', key: 'Shift', cancelable: true, bubbles: true };
    window.dispatchEvent(new KeyboardEvent('keydown', init));
    window.dispatchEvent(new KeyboardEvent('keyup', init));
  });
  await waitFor(page, () => window.xmas93.lastHoldNs(0x2A) >= 0);
  const held = await page.evaluate(() => window.xmas93.lastHoldNs(0x2A));
  // A refresh of the text mode (70.09 Hz), the slower of the two; without the hold, 0.
  assert.ok(held >= 14.2e6 && held < 2 * 14.3e6, 'held ' + held + ' ns');
  await page.close();
});

test('the page opens from file:// without errors and shows the device menu as the native machine does', async () => {
  const page = await lib.openPage(browser);
  await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.6e9; });
  // The machine's frame is what the canvas shows, at the canvas's whole-number prescale.
  const seen = await page.evaluate(async () => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return { width: c.width, height: c.height, canvasHash: await window.xmas93.sha256(data),
             liveHash: await window.xmas93.liveFrameHash(c.width, c.height),
             shotHash: await window.xmas93.liveFrameHash(0, 0) };
  });
  assert.equal(seen.width % 720, 0, 'the text mode is 720 pixels wide, prescaled by a whole number');
  assert.equal(seen.canvasHash, seen.liveHash, 'the canvas holds the machine\'s newest frame');
  // The cursor blinks 16 frames on and 16 off: the menu is one of two pictures.
  const native = nativeShots([], [0.3, 0.3 + 16 / 70.087]);
  assert.notEqual(native.hashes[0], native.hashes[1], 'the two native shots show both cursor phases');
  assert.ok(native.hashes.includes(seen.shotHash), 'the page\'s menu equals a native --shot of the menu');
  assert.deepEqual(ours(page.messages), []);
  await page.close();
});

test('the canvas is drawn when the picture changes, not at every frame', async () => {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.canvasDraws = 0;
    for (const name of ['putImageData', 'drawImage']) {
      const real = CanvasRenderingContext2D.prototype[name];
      CanvasRenderingContext2D.prototype[name] = function (...args) {
        if (this.canvas.id === 'screen') window.canvasDraws++;
        return real.apply(this, args);
      };
    }
  });
  await page.goto('file://' + lib.PAGE);
  // The device menu: only its cursor changes, every 16 frames.
  await waitFor(page, () => { const s = window.xmas93 && window.xmas93.liveStatus(); return s && s.framesTaken > 200; });
  const { draws, frames } = await page.evaluate(() => ({ draws: window.canvasDraws, frames: window.xmas93.liveStatus().framesTaken }));
  assert.ok(draws >= frames / 16 - 2 && draws <= frames / 16 + 3, draws + ' draws for ' + frames + ' frames');
  await page.close();
});

test('the console bar follows the show a few times a second, not at every turn', async () => {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.barChanges = 0;  // batches of changes under the bar: one a turn that touched it
    document.addEventListener('DOMContentLoaded', () => {
      new MutationObserver(() => { window.barChanges++; }).observe(document.getElementById('console-bar'),
        { attributes: true, childList: true, characterData: true, subtree: true });
    });
  });
  await page.goto('file://' + lib.PAGE);
  // The device menu: the moment reached grows every turn, the cursor blinks every 16 frames.
  await waitFor(page, () => { const s = window.xmas93 && window.xmas93.liveStatus(); return s && s.framesTaken > 20; });
  const from = await page.evaluate(() => ({ changes: window.barChanges, frames: window.xmas93.liveStatus().framesTaken }));
  await waitFor(page, (f) => window.xmas93.liveStatus().framesTaken > f + 200, from.frames);
  const to = await page.evaluate(() => ({ changes: window.barChanges, frames: window.xmas93.liveStatus().framesTaken,
                                          time: document.getElementById('console-time').textContent }));
  const changes = to.changes - from.changes, frames = to.frames - from.frames;
  assert.ok(changes >= 1, 'the bar follows the show at all');
  assert.ok(changes <= frames / 8 + 2, changes + ' changes of the bar in ' + frames + ' frames');
  assert.match(to.time, /^0:0[2-9]\.\d \/ 0:0[2-9]\.\d/, 'the time shows where the show is');
  await page.close();
});

test('the page plays from a plain static web server too', async () => {
  const server = await lib.serveStatic(path.dirname(lib.PAGE));
  try {
    const url = 'http://127.0.0.1:' + server.address().port + '/' + path.basename(lib.PAGE);
    const page = await lib.openPage(browser, '', { url });
    await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9 && window.xmas93.firstFrameAt() > 0; });
    assert.deepEqual(ours(page.messages), []);
    await page.close();
  } finally {
    server.close();
  }
});

test('the scripted whole show gives the native frames and the native audio, byte for byte', async () => {
  const script = fs.readFileSync(lib.SHOW_SCRIPT, 'utf8');
  // Menu, opening, title, snowfall after t, main scene, greeting.
  const times = [0.3, 4.0, 15.0, 30.5, 50.0, 97.5];
  const native = nativeShots(['--script', lib.SHOW_SCRIPT], times, { wav: true });
  assert.equal(native.status, 0, native.stderr);
  const page = await lib.openPage(browser, 'autostart=0');
  const got = await pageShots(page, { script, frames: times, audio: true });
  assert.equal(got.exitCode, 0, got.errors.join('\n'));
  assert.equal(new Set(got.hashes).size, times.length, 'every scene asked for shows a picture of its own');
  times.forEach((t, i) => assert.equal(got.hashes[i], native.hashes[i], 'the frame at ' + t + ' s'));
  assert.equal(got.audioFrames, native.audioFrames, 'as many samples as the native --wav');
  assert.equal(got.audioHash, native.audioHash, 'the samples of the native --wav');
  // Without its audio the run renders no sound at all, and the show cannot tell.
  const silent = await pageShots(page, { script, frames: times, audio: false });
  assert.equal(silent.exitCode, 0);
  assert.deepEqual(silent.hashes, native.hashes, 'the same frames without the audio');
  assert.deepEqual(silent.console, got.console);
  assert.deepEqual(ours(page.messages), []);
  await page.close();
});

test('a module of one\'s own as the music (of eight channels): the page plays it as the native machine does', async () => {
  const music = lib.makeModule(8);
  const script = fs.readFileSync(lib.SHOW_SCRIPT, 'utf8');
  const times = [30.5];
  const native = nativeShots(['--script', lib.SHOW_SCRIPT], times, { wav: true, replace: { DATA3: music } });
  assert.equal(native.status, 0, native.stderr);
  const plain = nativeShots(['--script', lib.SHOW_SCRIPT], [], { wav: true });
  assert.notEqual(native.audioHash, plain.audioHash, 'the module of our own is what is heard');
  const page = await lib.openPage(browser, 'autostart=0');
  const got = await page.evaluate(async (bytes) => {
    const r = await window.xmas93.run({ script: bytes.script, frames: [30.5], audio: true, format: 'shot',
                                        music: new Uint8Array(bytes.music) });
    return { exitCode: r.exitCode, audioHash: await window.xmas93.sha256(r.audio),
             frame: await window.xmas93.sha256(r.frames[0].rgb) };
  }, { script, music: Array.from(music) });
  assert.equal(got.exitCode, 0);
  assert.equal(got.audioHash, native.audioHash);
  assert.equal(got.frame, native.hashes[0]);
  await page.close();
});

test('the secret part in the page gives the native frames and audio', async () => {
  const script = '0.5 type h\n1.0 type 22050\\n\n3.0 tap space\n20.0 break\n';
  const scriptFile = path.join(lib.tempDir(), 'whim.txt');
  fs.writeFileSync(scriptFile, script);
  // 25 s is after the break at 20 s: the display's last scan-out, its ^C on the picture.
  const times = [4.0, 9.0, 16.0, 25.0];
  const native = nativeShots(['--script', scriptFile, 'whim'], times, { wav: true });
  assert.equal(native.status, 255, native.stderr);
  const page = await lib.openPage(browser, 'autostart=0');
  const got = await pageShots(page, { script, args: ['whim'], frames: times, audio: true });
  assert.equal(got.exitCode, 255);
  times.forEach((t, i) => assert.equal(got.hashes[i], native.hashes[i], 'the frame at ' + t + ' s'));
  assert.equal(got.audioHash, native.audioHash);
  assert.ok(got.console.some((l) => l.includes('WARNING!!!')), 'the secret part\'s warning');
  fs.rmSync(path.dirname(scriptFile), { recursive: true, force: true });
  await page.close();
});

// The PC speaker's sound goes through its filter, which the page runs following the resampler
// and the native machine in vector lanes where the CPU has them: the same samples either way.
test('the PC speaker in the page gives the native audio, byte for byte', async () => {
  const script = '0.7 type a\n1.2 type 22050\\n\n30 type \\e\n55 tap esc\n99 tap space\n';
  const scriptFile = path.join(lib.tempDir(), 'speaker.txt');
  fs.writeFileSync(scriptFile, script);
  const native = nativeShots(['--script', scriptFile], [40.0], { wav: true });
  fs.rmSync(path.dirname(scriptFile), { recursive: true, force: true });
  assert.equal(native.status, 0, native.stderr);
  const page = await lib.openPage(browser, 'autostart=0');
  const got = await pageShots(page, { script, frames: [40.0], audio: true });
  assert.equal(got.exitCode, 0, got.errors.join('\n'));
  assert.ok(got.audioFrames > 48000 * 40, 'the music heard for the run');
  assert.equal(got.audioFrames, native.audioFrames);
  assert.equal(got.audioHash, native.audioHash, 'the samples of the native --wav');
  assert.equal(got.hashes[0], native.hashes[0]);
  await page.close();
});

test('machine options reach the page from its parameters and change what the kit finds', async () => {
  const page = await lib.openPage(browser, 'autostart=0');
  const runs = await page.evaluate(async () => {
    const menu = async (options) => (await window.xmas93.run({ options, script: '0.2 quit\n', audio: false })).console;
    return { plain: await menu({}), twoPorts: await menu({ lpt: 2, sb: 'none' }),
             bad: await window.xmas93.run({ options: { lpt: 9 }, audio: false }) };
  });
  assert.ok(runs.plain.some((l) => l.includes('Sound Blaster')));
  assert.ok(!runs.twoPorts.some((l) => l.includes('Sound Blaster')), 'sb=none takes the Sound Blaster away');
  assert.ok(runs.twoPorts.some((l) => l.includes('LPT2')), 'lpt=2 adds the second port');
  assert.equal(runs.bad.exitCode, 64, 'a bad option is refused as on the command line');
  assert.ok(runs.bad.errors.some((l) => l.includes('--lpt')), runs.bad.errors.join('\n'));
  await page.close();
});

test('URL parameters set the live machine\'s options', async () => {
  const page = await lib.openPage(browser, 'lpt=2&sb=none');
  await waitFor(page, () => window.xmas93.liveConsole().some((l) => l.includes('Silence!')));  // the menu's last row
  const menu = await page.evaluate(() => window.xmas93.liveConsole());
  assert.ok(menu.some((l) => l.includes('LPT2')), menu.join('\n'));
  assert.ok(!menu.some((l) => l.includes('Sound Blaster')), menu.join('\n'));
  await page.close();
});

test('in real time, browser keys pick a device and a rate; the show keeps 70.09 frames a second with sound', async () => {
  const page = await lib.openPage(browser);
  await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
  await typeKeys(page, 'h');
  await sleep(300);
  await typeKeys(page, '22050\n');
  await waitFor(page, () => window.xmas93.liveStatus().deviceRate > 0, undefined, 30000);
  const sample = () => page.evaluate(() => ({ wall: performance.now(), frames: window.xmas93.liveStatus().framesTaken,
                                               rebases: window.xmas93.liveStatus().rebases }));
  await sleep(500);
  const a = await sample();
  await sleep(4000);
  const b = await sample();
  const fps = (b.frames - a.frames) / ((b.wall - a.wall) / 1000);
  assert.equal(b.rebases, a.rebases, 'no stall while measured');
  assert.ok(Math.abs(fps / 70.086 - 1) < 0.02, 'frames a second: ' + fps.toFixed(2));
  const tap = await page.evaluate(() => window.xmas93.audioTap());
  if (soundAlways || tap.state === 'running') {
    assert.equal(tap.state, 'running');
    assert.ok(tap.maxPeak > 0.01, 'the output is not silent: peak ' + tap.maxPeak);
    assert.ok(tap.played > 48000, 'a second and more played');
  } else {
    assert.match(await page.$eval('#status', (e) => e.textContent), /; no sound: /);
  }
  assert.deepEqual(ours(page.messages), []);
  await page.close();
});

test('a hidden page stops emulated time and the music; shown again, both go on without catching up', async () => {
  const page = await lib.openPage(browser);
  await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
  await typeKeys(page, 'h');  // the first key starts the sound
  await waitFor(page, (always) => window.xmas93.audioTap().state === 'running' ||
                                  (!always && /no sound/.test(document.getElementById('status').textContent)), soundAlways);
  const sound = await page.evaluate(() => window.xmas93.audioTap().state === 'running');
  const other = await browser.newPage();
  await other.bringToFront();
  await waitFor(page, () => document.hidden);
  await sleep(300);
  const hiddenAt = await page.evaluate(() => ({ ns: window.xmas93.liveStatus().emulatedNs, audio: window.xmas93.audioTap().state }));
  await sleep(1500);
  const stillHidden = await page.evaluate(() => window.xmas93.liveStatus().emulatedNs);
  assert.equal(stillHidden, hiddenAt.ns, 'emulated time stands still while hidden');
  assert.equal(hiddenAt.audio, 'suspended');
  await page.bringToFront();
  await waitFor(page, () => !document.hidden);
  const shownAt = await page.evaluate(() => ({ wall: performance.now(), ns: window.xmas93.liveStatus().emulatedNs }));
  await sleep(1000);
  const later = await page.evaluate(() => ({ wall: performance.now(), ns: window.xmas93.liveStatus().emulatedNs,
                                              audio: window.xmas93.audioTap().state }));
  const rate = (later.ns - shownAt.ns) / 1e6 / (later.wall - shownAt.wall);
  assert.ok(rate > 0.9 && rate < 1.1, 'emulated time goes on at the wall clock\'s pace, not faster: ' + rate.toFixed(3));
  if (sound) assert.equal(later.audio, 'running');
  await other.close();
  await page.close();
});

test('?arg=whim runs the secret part', async () => {
  const page = await lib.openPage(browser, 'arg=whim');
  await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
  await typeKeys(page, 'h');
  await typeKeys(page, '22050\n');
  await waitFor(page, () => window.xmas93.liveConsole().some((l) => l.includes('WARNING!!!')), undefined, 30000);
  await page.close();
});

test('a dropped file that is no module ends the show through the kit\'s error, and the page says so', async () => {
  const page = await lib.openPage(browser);
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(3000).fill(7)], 'not-music.mod'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  await waitFor(page, () => {
    const s = window.xmas93.liveStatus();
    return s && s.emulatedNs > 0.3e9 && document.getElementById('status').textContent.includes('dropped');
  });
  await typeKeys(page, 'h');
  await typeKeys(page, '22050\n');
  await waitFor(page, () => document.body.dataset.exitCode === '1', undefined, 30000);
  const status = await page.$eval('#status', (e) => e.textContent);
  assert.match(status, /not-music\.mod is not a module/);
  assert.ok((await page.evaluate(() => window.xmas93.liveConsole())).some((l) => l.includes('Error in music file!')));
  await page.close();
});

test('the exit code shows in one line under the canvas, and the show can play again', async () => {
  const page = await lib.openPage(browser);
  await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
  await page.keyboard.down('Control');
  await page.keyboard.press('Pause');
  await page.keyboard.up('Control');
  await waitFor(page, () => document.body.dataset.exitCode !== undefined);
  assert.equal(await page.$eval('#status', (e) => e.textContent), 'The show ended with exit code 255.');
  assert.equal(await page.$eval('#play-again', (e) => e.hidden), false);
  await page.click('#play-again');
  await waitFor(page, () => document.body.dataset.exitCode === undefined && window.xmas93.liveStatus() &&
                            !window.xmas93.liveStatus().ended && window.xmas93.liveStatus().emulatedNs > 0.3e9);
  assert.equal(await page.$eval('#play-again', (e) => e.hidden), true);
  await page.close();
});

// Local date and time to the millisecond, and a count when two fall in the same one.
const STAMPED = /^xmas93-(rec-)?\d{8}-\d{6}-\d{3}(-\d+)?\.(png|webm)$/;

test('Ctrl+F5 saves the picture as a time-stamped 1600x1200 PNG; Ctrl+F8 mutes and unmutes', async () => {
  const page = await lib.openPage(browser);
  await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
  const chord = async (key) => {
    await page.keyboard.down('Control');
    await page.keyboard.press(key);
    await page.keyboard.up('Control');
  };
  await chord('F5');
  await chord('F5');
  await waitFor(page, () => { const a = document.querySelectorAll('#downloads a'); return a.length === 2 && [...a].every((x) => x.href); });
  const shots = await page.evaluate(async () => Promise.all([...document.querySelectorAll('#downloads a')].map(async (a) => {
    const bitmap = await createImageBitmap(await (await fetch(a.href)).blob());
    return { name: a.download, width: bitmap.width, height: bitmap.height };
  })));
  for (const shot of shots) {
    assert.match(shot.name, STAMPED);
    assert.deepEqual([shot.width, shot.height], [1600, 1200]);
  }
  assert.notEqual(shots[0].name, shots[1].name, 'two shots in a row have names of their own');
  await chord('F8');
  assert.equal(await page.evaluate(() => window.xmas93.audioTap().muted), true);
  await chord('F8');
  assert.equal(await page.evaluate(() => window.xmas93.audioTap().muted), false);
  assert.equal(await page.evaluate(() => window.location.href.startsWith('file:')), true, 'Ctrl+F5 did not reload the page');
  // Ctrl+F7 twice: a time-stamped recording of what was shown, as a download.
  await chord('F7');
  await sleep(1500);
  await chord('F7');
  await waitFor(page, () => { const a = document.querySelectorAll('#downloads a'); return a.length === 3 && [...a].every((x) => x.href); });
  const recording = await page.evaluate(async () => {
    const a = document.querySelectorAll('#downloads a')[2];
    const blob = await (await fetch(a.href)).blob();
    const head = new Uint8Array(await blob.slice(0, 4).arrayBuffer());
    return { name: a.download, size: blob.size, head: Array.from(head) };
  });
  assert.match(recording.name, STAMPED);
  assert.ok(recording.name.startsWith('xmas93-rec-'));
  assert.deepEqual(recording.head, [0x1A, 0x45, 0xDF, 0xA3], 'a WebM (EBML) file');
  assert.ok(recording.size > 1000, 'with something in it: ' + recording.size + ' bytes');
  await page.close();
  // A fresh load of the page names its screenshots apart from the first load's.
  const again = await lib.openPage(browser);
  await waitFor(again, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
  await again.keyboard.down('Control');
  await again.keyboard.press('F5');
  await again.keyboard.up('Control');
  await waitFor(again, () => document.querySelector('#downloads a'));
  const name = await again.$eval('#downloads a', (a) => a.download);
  assert.match(name, STAMPED);
  assert.ok(!shots.some((s) => s.name === name), name + ' was the first load\'s name too');
  await again.close();
});

test('?script= runs the show from a script, its shot lines becoming downloads', async () => {
  const script = '0.3 shot menu.png\n0.5 type h\n1.0 type 22050\\n\n4.0 shot opening.png\n4.5 break\n';
  const page = await lib.openPage(browser, 'script=' + encodeURIComponent(script));
  await waitFor(page, () => document.body.dataset.exitCode !== undefined);
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '255');
  await waitFor(page, () => document.querySelectorAll('#downloads a').length === 2);
  assert.deepEqual(await page.$$eval('#downloads a', (as) => as.map((a) => a.download)), ['menu.png', 'opening.png']);
  assert.deepEqual(ours(page.messages), []);
  await page.close();
});

test('the full-screen button and Alt+Enter toggle full screen', async () => {
  const page = await lib.openPage(browser);
  await page.click('#fullscreen');
  await waitFor(page, () => document.fullscreenElement === document.getElementById('stage'));
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await waitFor(page, () => document.fullscreenElement === null);
  await page.close();
});

test('the page\'s own keys work before any run: Alt+Enter, Ctrl+F8, Ctrl+F5', async () => {
  const page = await lib.openPage(browser, 'autostart=0');
  await waitFor(page, () => window.xmas93.keysReady());
  assert.equal(await page.evaluate(() => window.xmas93.liveStatus()), null, 'no run started');
  const chord = async (modifier, key) => {
    await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    await page.keyboard.up(modifier);
  };
  await chord('Alt', 'Enter');
  await waitFor(page, () => document.fullscreenElement === document.getElementById('stage'));
  await chord('Alt', 'Enter');
  await waitFor(page, () => document.fullscreenElement === null);
  await chord('Control', 'F8');
  assert.equal(await page.evaluate(() => window.xmas93.audioTap().muted), true);
  await chord('Control', 'F5');
  await waitFor(page, () => window.xmas93.notes.includes('no picture to save yet'));
  assert.equal(await page.evaluate(() => window.location.href.includes('autostart=0')), true, 'Ctrl+F5 did not reload the page');
  await page.close();
});

// ---- Every run ends with an exit code and a reason ----

test('?script= always ends with an exit code and the reason on the status line', async () => {
  const show = fs.readFileSync(lib.SHOW_SCRIPT, 'utf8');
  const cases = [
    ['script=' + encodeURIComponent(show) + '&arg=a%0Ab', '64', /exit code 64: an argument holds a line break/],
    ['script=' + encodeURIComponent('0.3 bogus\n'), '64', /exit code 64: script: line 1: unknown action 'bogus'/],
  ];
  // Longer than the stack the module's calls copy their strings onto (Firefox takes no URL
  // of more than 1 MB).
  if (lib.BROWSER === 'chromium')
    cases.push(['script=' + encodeURIComponent('0.3 break\n#' + 'x'.repeat(1600000) + '\n'), '255', /ran 0\.3 s of the show; exit code 255\.$/]);
  for (const [query, code, status] of cases) {
    const page = await lib.openPage(browser, query);
    await waitFor(page, () => document.body.dataset.exitCode !== undefined);
    assert.equal(await page.evaluate(() => document.body.dataset.exitCode), code, query.slice(0, 40));
    assert.match(await page.$eval('#status', (e) => e.textContent), status);
    await page.close();
  }
});

test('xmas93.run() resolves with an exit code and a reason, for long scripts as native does', async () => {
  // 3 MB of script, which the native machine plays.
  const long = '0.3 break\n' + ('# ' + 'x'.repeat(98) + '\n').repeat(30000);
  const scriptFile = path.join(lib.tempDir(), 'long.txt');
  fs.writeFileSync(scriptFile, long);
  const native = lib.runNative(['--script', scriptFile]);
  fs.rmSync(path.dirname(scriptFile), { recursive: true, force: true });
  assert.equal(native.status, 255, native.stderr);
  const page = await lib.openPage(browser, 'autostart=0');
  const got = await page.evaluate(async (long) => {
    const ended = async (run) => {
      try {
        const r = await window.xmas93.run(Object.assign({ audio: false }, run));
        return { exitCode: r.exitCode, reason: r.errors[r.errors.length - 1] || '' };
      } catch (err) {
        return { rejected: String(err) };
      }
    };
    return [await ended({ script: long }),
            await ended({ args: ['a\nb'] }),
            // More frames than the page has memory to keep.
            await ended({ frames: Array(10000).fill(50), format: 'indices' })];
  }, long);
  assert.deepEqual(got[0], { exitCode: 255, reason: '' });
  assert.deepEqual(got[1], { exitCode: 64, reason: 'xmas93: an argument holds a line break' });
  assert.equal(got[2].exitCode, 70, JSON.stringify(got[2]));
  assert.match(got[2].reason, /out of memory/);
  await page.close();
});

test('a scripted run during a live one stops it and says how the script ended', async () => {
  const page = await lib.openPage(browser);
  await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
  const code = await page.evaluate(async () => (await window.xmas93.run({ script: '0.2 break\n', audio: false })).exitCode);
  assert.equal(code, 255);
  await waitFor(page, () => window.xmas93.liveStatus() === null || window.xmas93.liveStatus().ended);
  assert.equal(await page.$eval('#status', (e) => e.textContent), 'The script ran 0.2 s of the show; exit code 255.');
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), '255');
  assert.equal(await page.$eval('#play-again', (e) => e.hidden), false, 'the show can be played again');
  await page.close();
});

// ---- Sound that does not start, and the silent opening ----

test('a sound output the browser never starts is said on the status line, with a retry', async () => {
  const page = await browser.newPage();
  // Chromium always has its fake output: the first context stays suspended here, as Firefox's
  // does with no audio device. Firefox runs the real case.
  if (lib.BROWSER === 'chromium') {
    await page.evaluateOnNewDocument(() => {
      const Real = window.AudioContext;
      let stuck = 1;
      window.AudioContext = class extends Real {
        constructor(options) {
          super(options);
          if (stuck-- > 0) {
            this.suspend();
            this.resume = () => Promise.resolve();
          }
        }
      };
    });
  }
  await page.goto('file://' + lib.PAGE);
  await waitFor(page, () => { const s = window.xmas93 && window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
  await page.keyboard.press('h');
  await waitFor(page, () => /no sound: /.test(document.getElementById('status').textContent), undefined, 10000);
  assert.equal(await page.$eval('#retry-sound', (e) => e.hidden), false);
  assert.match(await page.$eval('#status', (e) => e.textContent), /^Running; no sound: the browser keeps its sound output suspended/);
  await page.click('#retry-sound');
  if (lib.BROWSER === 'chromium') {  // the second context starts
    await waitFor(page, () => window.xmas93.audioTap().state === 'running');
    await waitFor(page, () => !/no sound/.test(document.getElementById('status').textContent));
    assert.equal(await page.$eval('#retry-sound', (e) => e.hidden), true);
  } else {  // still no device: said again
    await waitFor(page, () => /no sound: /.test(document.getElementById('status').textContent), undefined, 10000);
  }
  await page.close();
});

test('the opening says the music follows it; a dropped module plays with the dialog answered as before', async () => {
  const page = await lib.openPage(browser);
  await waitFor(page, () => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
  await typeKeys(page, 'h');
  await typeKeys(page, '2205x\b0\n');  // a typo rubbed out: the answer is what the line holds
  const statusText = () => page.$eval('#status', (e) => e.textContent);
  await waitFor(page, () => /the music starts after the opening/.test(document.getElementById('status').textContent));
  const music = lib.makeModule();
  await page.evaluate((bytes) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(bytes)], 'carol.mod'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, Array.from(music));
  // No key from here on: the new run answers the dialog itself and goes on into the opening.
  await waitFor(page, () => window.xmas93.liveConsole().some((l) => l.startsWith(' Enter mixing speed')));
  const dialog = (await page.evaluate(() => window.xmas93.liveConsole())).filter((l) => / : /.test(l));
  assert.deepEqual(dialog, ['Select an output device : h', ' Enter mixing speed (6000Hz-22000Hz) : 22050']);
  assert.equal(await statusText(), 'Playing the dropped module (carol.mod); the dialog answered as before ' +
                                   '(device h, 22050); the music starts after the opening');
  await page.close();
});
