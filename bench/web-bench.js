#!/usr/bin/env node
// The page's figures in headless Chromium: file size, first frame, the scripted whole show's
// speed, and a real-time run (main-thread work per emulated frame in the main scene, audio
// underruns over two minutes). Run after make web (its tests install puppeteer-core):
//   node bench/web-bench.js [--quick] [--scenes [--sharp]] [--scripted] [--seek]
// --scripted times the scripted whole show beside the native machine's (XMAS93_BENCH_VIDEO
// names a bench_video for the in-memory figure when the native build has none; the page's first
// run apart from its warm ones, XMAS93_SCRIPTED_RUNS of them, 9 unless told).
// --scenes measures only the whole browser's CPU in each scene (and which threads take it: the
// page's main thread, compositing, the sound's way out), as bench/measure-show.sh
// scenes measures the window's (bench/measure-show.sh BUILD page runs both, side by side).
// --seek times a seek across the whole show on a live run, as bench_seek does natively.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const lib = require(path.join(__dirname, '..', 'tests', 'frontends', 'web', 'lib.js'));

const quick = process.argv.includes('--quick');
const scenesOnly = process.argv.includes('--scenes');
const sharp = process.argv.includes('--sharp');  // the page's sharp scaling (default smooth)
const scriptedOnly = process.argv.includes('--scripted');
const seekOnly = process.argv.includes('--seek');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function typeKeys(page, text) {
  for (const ch of text) {
    await page.keyboard.press(ch === '\n' ? 'Enter' : ch);
    await sleep(40);
  }
}

// CPU ticks (user + system) of every thread of a process and all its descendants, from /proc,
// each under its process's role (--type=renderer, gpu-process, utility) and its thread's name.
function treeThreads(rootPid) {
  const parent = new Map(), threads = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync('/proc/' + name + '/stat', 'latin1');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      // Chromium's children rewrite their command line with blanks between the arguments.
      const type = /--type=([\w-]+)/.exec(fs.readFileSync('/proc/' + name + '/cmdline', 'latin1'));
      const role = type ? type[1] : 'browser';
      for (const tid of fs.readdirSync('/proc/' + name + '/task')) {
        const t = fs.readFileSync('/proc/' + name + '/task/' + tid + '/stat', 'latin1');
        const rest = t.slice(t.lastIndexOf(')') + 2).split(' ');
        threads.set(tid, { pid: Number(name), name: role + '/' + t.slice(t.indexOf('(') + 1, t.lastIndexOf(')')),
                           ticks: Number(rest[11]) + Number(rest[12]) });
      }
    } catch { continue; }  // gone meanwhile
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1 && parent.has(p); p = parent.get(p)) if (p === rootPid) return true;
    return false;
  };
  return new Map([...threads].filter(([, t]) => inTree(t.pid)));
}
const CLK_TCK = Number(require('node:child_process').execFileSync('getconf', ['CLK_TCK'], { encoding: 'latin1' }).trim());

// Where the browser's time goes, by the threads' names: the page's own turns (the renderer's
// main thread), composing the picture, and the sound's way out.
const SHARES = [
  ['page', (n) => n === 'renderer/chromium'],
  ['compositing', (n) => /Compositor/.test(n)],
  ['sound', (n) => /Audio/.test(n)],
];
// The whole browser's share of one core over `ms` of wall time, and those parts of it.
async function browserCpu(browser, ms) {
  const pid = browser.process().pid;
  const a = treeThreads(pid), t0 = Date.now();
  await sleep(ms);
  const b = treeThreads(pid), t1 = Date.now();
  const pct = (ticks) => 100 * ticks / CLK_TCK / ((t1 - t0) / 1000);
  const parts = { total: 0 };
  for (const [tid, t] of b) {
    const d = t.ticks - (a.has(tid) ? a.get(tid).ticks : 0);
    parts.total += pct(d);
    const share = SHARES.find(([, match]) => match(t.name));
    const key = share ? share[0] : 'other';
    parts[key] = (parts[key] || 0) + pct(d);
  }
  return parts;
}

// The page's scenes as bench/measure-show.sh measures the window's: the whole browser process
// tree over 4 s of each, the show started with Sound Blaster at 22050 Hz and ESC at 32 s.
async function scenes(browser) {
  const page = await lib.openPage(browser, sharp ? 'scaling=sharp' : '');
  await page.waitForFunction(() => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.5e9; });
  const at = (s) => page.waitForFunction((ns) => window.xmas93.liveStatus().emulatedNs > ns, { timeout: 120000, polling: 50 }, s * 1e9);
  const line = (label, p) => console.log(`  ${label.padEnd(44)} ${p.total.toFixed(1).padStart(5)} % of one core (` +
    ['page', 'compositing', 'sound', 'other'].map((k) => `${k} ${(p[k] || 0).toFixed(1)}`).join(', ') + ')');
  line('the device menu (text mode, cursor blinking)', await browserCpu(browser, 4000));
  await typeKeys(page, 'h');
  await typeKeys(page, '22050\n');
  await at(26);
  line('the snowfall scene', await browserCpu(browser, 4000));
  await at(32);
  await page.keyboard.down('Escape');
  await sleep(200);
  await page.keyboard.up('Escape');
  await at(36);
  line('the ten-second picture (a still picture)', await browserCpu(browser, 4000));
  await at(50);
  line('the main scene', await browserCpu(browser, 4000));
  const tap = await page.evaluate(() => window.xmas93.audioTap());
  console.log(`  the sound: ${tap.state}, ${(tap.played / 48000).toFixed(1)} s played, ${tap.underruns} underruns`);
  await page.close();
}

// The scripted whole show in the page (no audio, and with it) beside the native machine's:
// headless in memory (bench_video, when the build has it), headless as a process, and --wav.
// Each kind runs in a fresh page: its first run (what a ?script= visitor waits: the slowest,
// before the browser has optimized the hot code), then WARM_UP runs more, then the measured
// warm runs. Every run is a new module instance, as the page makes one a run.
async function scripted(browser) {
  const { spawnSync } = require('node:child_process');
  const runs = Number(process.env.XMAS93_SCRIPTED_RUNS || 9), WARM_UP = 4;
  const stats = (ms) => { const s = ms.slice().sort((a, b) => a - b); return { best: s[0], median: s[Math.floor(s.length / 2)], all: ms }; };
  const list = (ms) => ms.map((v) => v.toFixed(0)).join(' ');
  const show = (label, st) => console.log(`  ${label.padEnd(46)} best ${st.best.toFixed(0).padStart(4)} ms, median ${st.median.toFixed(0).padStart(4)} ms` +
                                          ` (${list(st.all)})`);
  const script = fs.readFileSync(lib.SHOW_SCRIPT, 'utf8');
  const pageMs = {}, firstMs = {}, warmUpMs = {};
  for (const audio of [false, true]) {
    const page = await lib.openPage(browser, 'autostart=0');
    const walls = [];
    for (let i = 0; i < 1 + WARM_UP + runs; ++i)
      walls.push(await page.evaluate(async (script, audio) => (await window.xmas93.run({ script, audio })).wallMs, script, audio));
    await page.close();
    firstMs[audio] = walls[0];
    warmUpMs[audio] = walls.slice(1, 1 + WARM_UP);
    pageMs[audio] = stats(walls.slice(1 + WARM_UP));
  }
  const wav = path.join(require('node:os').tmpdir(), 'xmas93-web-bench-' + process.pid + '.wav');
  const nativeMs = (extra) => {
    const walls = [];
    for (let i = 0; i < runs; ++i) {
      const t0 = process.hrtime.bigint();
      const r = spawnSync(lib.NATIVE, ['--headless', '--dir', lib.DATA, '--script', lib.SHOW_SCRIPT, ...extra], { stdio: 'ignore' });
      if (r.status !== 0) throw new Error('the native run ended with ' + r.status);
      walls.push(Number(process.hrtime.bigint() - t0) / 1e6);
    }
    return stats(walls);
  };
  const processMs = nativeMs([]), wavMs = nativeMs(['--wav', wav]);
  fs.rmSync(wav, { force: true });
  let memoryMs = null;
  const benchVideo = process.env.XMAS93_BENCH_VIDEO || path.join(path.dirname(lib.NATIVE), 'bench_video');
  if (fs.existsSync(benchVideo)) {
    const r = spawnSync(benchVideo, ['--benchmark_filter=^WholeShowNoFrames', '--benchmark_format=json'],
                        { encoding: 'utf8', env: Object.assign({}, process.env, { XMAS93_DATA: lib.DATA, XMAS93_SCRIPT: lib.SHOW_SCRIPT }) });
    const b = JSON.parse(r.stdout).benchmarks[0];
    memoryMs = b.real_time;
  }
  console.log(`== The scripted whole show (a fresh page each: its first run, ${WARM_UP} warm-up runs, then ${runs} warm runs; native ${runs} runs)`);
  const first = (audio) => console.log(`  ${'  first run in a fresh page'.padEnd(46)} ${firstMs[audio].toFixed(0).padStart(9)} ms (warm-up runs: ${list(warmUpMs[audio])})`);
  show('page, no audio, warm', pageMs[false]);
  first(false);
  if (memoryMs !== null) console.log(`  ${'native headless in memory (bench_video)'.padEnd(46)} ${memoryMs.toFixed(0).padStart(9)} ms: ` +
                                     `the page warm ${(pageMs[false].best / memoryMs).toFixed(2)}x (best), ${(pageMs[false].median / memoryMs).toFixed(2)}x (median), ` +
                                     `first run ${(firstMs[false] / memoryMs).toFixed(2)}x; goal <= 2x`);
  show('native headless, whole process', processMs);
  show('page, with its audio, warm', pageMs[true]);
  first(true);
  show('native --wav, whole process', wavMs);
  console.log(`  the page with audio over native --wav: warm ${(pageMs[true].best / wavMs.best).toFixed(2)}x (best), ` +
              `${(pageMs[true].median / wavMs.median).toFixed(2)}x (median), first run ${(firstMs[true] / wavMs.median).toFixed(2)}x the median; goal <= 1.5x`);
}

// A seek across the whole show in the page: a live run is given the example script's keys (the
// dialog, ESC in the snowfall and in the main scene, each reached by a seek), then seeks to 99 s
// again and again, each time powering on afresh and replaying those keys at full speed. Timed:
// the main-thread work of the turn that catches up, and the wall time from the seek asked to the
// first frame there on the canvas (which adds the wait for the next animation frame).
async function seek(browser) {
  const page = await lib.openPage(browser);
  const at = (ns) => page.waitForFunction((ns) => window.xmas93.liveStatus().emulatedNs >= ns, { timeout: 60000, polling: 20 }, ns);
  await at(0.3e9);
  await typeKeys(page, 'h');
  await typeKeys(page, '22050\n');
  await page.evaluate(() => window.xmas93.console.seek(32e9));
  await at(32e9);
  await page.keyboard.press('Escape');
  await page.evaluate(() => window.xmas93.console.seek(60e9));
  await at(60e9);
  await page.keyboard.press('Escape');
  await sleep(200);
  const target = 99e9, runs = 10;
  const walls = [], works = [];
  for (let i = 0; i < runs; ++i) {
    const r = await page.evaluate((target) => new Promise((resolve) => {
      const from = window.xmas93.workTimes(0).length;
      const t0 = performance.now();
      window.xmas93.console.seek(target);
      const poll = () => {
        const s = window.xmas93.liveStatus();
        if (s.emulatedNs >= target && s.emulatedNs < target + 1e9) {
          const turns = window.xmas93.workTimes(0).slice(from);
          resolve({ wall: performance.now() - t0, work: Math.max(...turns.map((w) => w[0])) });
        } else {
          requestAnimationFrame(poll);
        }
      };
      requestAnimationFrame(poll);
    }), target);
    walls.push(r.wall);
    works.push(r.work);
    await sleep(300);
  }
  // The console's cost: the main-thread work per turn in the main scene, without and with it.
  const perTurn = async () => {
    const from = await page.evaluate(() => window.xmas93.liveStatus().emulatedNs);
    await sleep(3000);
    const work = await page.evaluate((from) => window.xmas93.workTimes(from).map((w) => w[0]), from);
    return median(work.slice(1));
  };
  await page.evaluate(() => window.xmas93.console.seek(50e9));
  await at(50e9);
  const without = await perTurn();
  await page.click('#console-buttons button[data-action="console"]');
  const withConsole = await perTurn();
  const layer = await page.$eval('#console-layer', (e) => e.width + 'x' + e.height);
  const status = await page.evaluate(() => window.xmas93.liveStatus());
  const chapters = await page.evaluate(() => window.xmas93.console.chapters().map((c) => c.label));
  await page.close();
  console.log(`== A seek across the whole show on a live run (to 99 s from power-on, the example script's keys; ${runs} seeks)`);
  console.log(`  the catching-up turn's main-thread work: median ${median(works).toFixed(0)} ms, best ${Math.min(...works).toFixed(0)} ms (goal <= 500 ms)`);
  console.log(`  from the seek asked to its frame on the canvas: median ${median(walls).toFixed(0)} ms, best ${Math.min(...walls).toFixed(0)} ms` +
              ` (the run still going: ${status.ended ? 'no' : 'yes'}; chapters: ${chapters.join(', ')})`);
  console.log(`  main-thread work per turn in the main scene: median ${without.toFixed(2)} ms, with the console on ` +
              `(a ${layer} layer) ${withConsole.toFixed(2)} ms: the console ${(withConsole - without).toFixed(2)} ms (goal <= 1 ms)`);
}

(async () => {
  if (seekOnly) {
    const browser = await lib.launch();
    try {
      await seek(browser);
    } finally {
      await browser.close();
    }
    return;
  }
  if (scriptedOnly) {
    const browser = await lib.launch();
    try {
      await scripted(browser);
    } finally {
      await browser.close();
    }
    return;
  }
  if (scenesOnly) {
    const browser = await lib.launch();
    try {
      console.log('== The whole browser process tree (headless Chromium), 4 s of each scene from /proc, ' +
                  (sharp ? 'sharp' : 'smooth') + ' scaling');
      await scenes(browser);
    } finally {
      await browser.close();
    }
    return;
  }
  const html = fs.readFileSync(lib.PAGE);
  const gz = zlib.gzipSync(html, { level: 9 }).length;
  console.log(`file: ${(html.length / 1e6).toFixed(2)} MB, gzip -9 ${(gz / 1e6).toFixed(2)} MB (goal <= 2 MB, <= 1 MB gzip)`);

  const browser = await lib.launch();
  try {
    const firsts = [];
    for (let i = 0; i < 5; ++i) {
      const page = await lib.openPage(browser);
      await page.waitForFunction(() => window.xmas93.firstFrameAt() > 0, { polling: 10 });
      firsts.push(await page.evaluate(() => window.xmas93.firstFrameAt()));  // since navigation began
      await page.close();
    }
    console.log(`first frame on the canvas: median ${median(firsts).toFixed(0)} ms after the page began loading ` +
                `(runs: ${firsts.map((v) => v.toFixed(0)).join(', ')}; goal <= 500 ms)`);

    const script = fs.readFileSync(lib.SHOW_SCRIPT, 'utf8');
    for (const audio of [true, false]) {
      const page = await lib.openPage(browser, 'autostart=0');
      const runs = [];
      for (let i = 0; i < 3; ++i)
        runs.push(await page.evaluate(async (script, audio) => {
          const r = await window.xmas93.run({ script, audio });
          return { wall: r.wallMs, emul: r.emulatedSeconds, exit: r.exitCode };
        }, script, audio));
      const best = runs.reduce((a, b) => (a.wall < b.wall ? a : b));
      console.log(`scripted whole show${audio ? ' with its audio' : ', no audio'}: ${best.emul.toFixed(1)} s in ` +
                  `${(best.wall / 1000).toFixed(2)} s, ${(best.emul * 1000 / best.wall).toFixed(0)}x real time ` +
                  `(runs: ${runs.map((r) => (r.wall / 1000).toFixed(2)).join(', ')} s; goal >= 50x)`);
      await page.close();
    }

    // Real time: the show from the menu with Sound Blaster at 22050 Hz; the main scene begins at
    // about 44 s of emulated time.
    const seconds = quick ? 20 : 120;
    const page = await lib.openPage(browser);
    await page.waitForFunction(() => { const s = window.xmas93.liveStatus(); return s && s.emulatedNs > 0.3e9; });
    await typeKeys(page, 'h');
    await typeKeys(page, '22050\n');
    const t0 = Date.now();
    if (!quick) {  // ESC in the snowfall, as examples/show.txt does at 32 s, so the main scene follows
      await page.waitForFunction(() => window.xmas93.liveStatus().emulatedNs > 32e9, { timeout: 60000, polling: 50 });
      await page.keyboard.press('Escape');
    }
    await sleep(seconds * 1000 - (Date.now() - t0));
    const r = await page.evaluate(() => ({ tap: window.xmas93.audioTap(), work: window.xmas93.workTimes(0),
                                           status: window.xmas93.liveStatus() }));
    console.log(`real time: ${((Date.now() - t0) / 1000).toFixed(0)} s wall, ${(r.status.emulatedNs / 1e9).toFixed(1)} s ` +
                `emulated, ${r.status.rebases} re-bases; audio ${r.tap.state}: ${r.tap.underruns} underruns, ` +
                `${(r.tap.played / 48000).toFixed(1)} s played, ${r.tap.dropped} frames dropped (goal: no underrun); the browser's ` +
                `latency ${r.tap.latencyMs ? r.tap.latencyMs.map((ms) => ms.toFixed(0)).join(' ms base, ') + ' ms out' : 'unknown'}`);
    const fromNs = quick ? 5e9 : 46e9, toNs = quick ? 1e12 : 106e9;  // the main scene: 60 s of it
    const turns = r.work.filter((w) => w[2] >= fromNs && w[2] <= toNs);
    if (turns.length > 1) {
      const ms = turns.slice(1).reduce((s, w) => s + w[0], 0);
      const frames = turns[turns.length - 1][1] - turns[0][1];
      const perTurn = turns.slice(1).map((w) => w[0]);
      console.log(`main-thread work from ${fromNs / 1e9} s to ${Math.min(toNs, r.status.emulatedNs) / 1e9} s: ${(ms / frames).toFixed(3)} ms per emulated frame over ` +
                  `${frames} frames (per animation frame: median ${median(perTurn).toFixed(3)} ms, max ` +
                  `${Math.max(...perTurn).toFixed(2)} ms; goal <= 2 ms per frame)`);
    }
    await page.close();
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
