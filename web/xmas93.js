// The page: the virtual PC's screen on a canvas, its keyboard from the browser's, its sound
// through WebAudio, and emulated time following performance.now(). Every run of the show gets
// a fresh module instance, so one run leaves nothing behind for the next.
(function () {
  'use strict';

  const RATE = 48000;                       // the host stream: 16-bit stereo at 48 kHz
  const SCRIPTED_YIELD = 'message';
  const MODULE_FILE = 'DATA3';              // the music the kit loads

  // ---- Keys: the module routes and translates them (KeyboardEvent.code and what the layout typed) ----
  let keyModule = null;  // the newest instance: it decides where keys go while no run is live, and the prescale
  // Hands a key's code (or a console button's name) to the module; false for one too long to
  // be any of its keys.
  function putKeyCode(mod, code) {
    const bytes = new TextEncoder().encode(String(code));
    if (bytes.length >= 32) return false;
    const p = mod._xmas93_key_code_buffer();
    mod.HEAPU8.set(bytes, p);
    mod.HEAPU8[p + bytes.length] = 0;
    return true;
  }
  // What the browser's layout typed (one UTF-16 unit of event.key, else -1) and the modifiers.
  function typedOf(e) { return typeof e.key === 'string' && e.key.length === 1 ? e.key.charCodeAt(0) : -1; }
  function modifiersOf(e) {
    return (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.getModifierState && e.getModifierState('AltGraph') ? 4 : 0) |
           (e.metaKey ? 8 : 0);
  }

  // ---- Page elements ----
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const playAgain = document.getElementById('play-again');
  const retrySound = document.getElementById('retry-sound');
  const scalingSelect = document.getElementById('scaling');
  const downloads = document.getElementById('downloads');
  // Not desynchronized: that saves the compositor a third of its work, but a canvas outside the
  // paint cycle may be shown half drawn, and a picture that tears is not the show.
  const ctx = canvas.getContext('2d', { alpha: false });
  const native = document.createElement('canvas');  // the frame at its own size, for the smooth prescale
  const nativeCtx = native.getContext('2d', { alpha: false });
  const params = new URLSearchParams(location.search);
  const notes = [];  // our console messages, for tests

  function note(text, isError) {
    notes.push(text);
    (isError ? console.error : console.log)('xmas93: ' + text);
  }
  function setStatus(text) { if (statusLine.textContent !== text) statusLine.textContent = text; }
  // A message of the moment (a screenshot saved, the sound muted) stands over the live run's
  // status for a while.
  const FLASH_MS = 4000;
  let flash = { text: '', until: 0 };
  function flashStatus(text) {
    flash = { text, until: performance.now() + FLASH_MS };
    setStatus(text);
  }

  // ---- Picture: the window's scaling rule, 4:3 fitted into the stage ----
  let scaling = params.get('scaling') === 'sharp' ? 'sharp' : 'smooth';
  scalingSelect.value = scaling;
  let shown = { width: 0, height: 0 };

  // Sizes the canvas for the picture and the stage. Sharp: the picture at its own size, scaled
  // by CSS (pixelated), the least work for the browser; smooth: a whole-number prescale on the
  // canvas, then CSS's linear filter.
  function layout() {
    if (!shown.width || !keyModule) return;
    const w = stage.clientWidth, h = stage.clientHeight;
    const cssW = Math.max(1, Math.floor(Math.min(w, h * 4 / 3)));
    const cssH = Math.max(1, Math.floor(cssW * 3 / 4));
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    canvas.classList.toggle('sharp', scaling === 'sharp');
    // Smooth: a whole-number nearest-neighbour prescale, then the browser's linear filter to
    // the page, so the filter only blends neighbouring pixels at their edges. The factor is the
    // window's, from the module.
    const dpr = window.devicePixelRatio || 1;
    const prescale = (native, css) => (scaling === 'sharp' ? 1 : keyModule._xmas93_prescale_factor(native, Math.round(css * dpr)));
    const fx = prescale(shown.width, cssW), fy = prescale(shown.height, cssH);
    if (canvas.width !== shown.width * fx || canvas.height !== shown.height * fy) {
      canvas.width = shown.width * fx;
      canvas.height = shown.height * fy;
      if (shownFrom) draw(shownFrom.mod, shownFrom.which);  // a new size clears the canvas
    }
  }
  window.addEventListener('resize', () => { layout(); consoleUi.afterTurn(); });
  document.addEventListener('fullscreenchange', layout);
  scalingSelect.addEventListener('change', () => { scaling = scalingSelect.value; layout(); canvas.focus(); });

  // Puts a frame of the module (which = -1: the newest live one) on the canvas, the picture
  // handed over once, straight from the module's memory.
  let shownFrom = null;  // the frame on the canvas, to draw again at a new size
  function present(mod, which) {
    if (!draw(mod, which)) return false;
    shownFrom = { mod, which };
    firstFrameAt = firstFrameAt || performance.now();
    return true;
  }
  function draw(mod, which) {
    const ptr = mod._xmas93_frame_rgba(which, 0);
    if (!ptr) return false;
    const w = mod._xmas93_rgba_width(), h = mod._xmas93_rgba_height();
    const image = new ImageData(new Uint8ClampedArray(mod.HEAPU8.buffer, ptr, w * h * 4), w, h);
    if (shown.width !== w || shown.height !== h) {
      shown = { width: w, height: h };
      shownFrom = null;
      layout();
    }
    if (canvas.width === w && canvas.height === h) {
      ctx.putImageData(image, 0, 0);
      return true;
    }
    if (native.width !== w || native.height !== h) {
      native.width = w;
      native.height = h;
    }
    nativeCtx.putImageData(image, 0, 0);
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(native, 0, 0, canvas.width, canvas.height);
    return true;
  }
  let firstFrameAt = 0;

  // ---- Module instances ----
  function makeInstance(extra) {
    const hooks = Object.assign({
      print: (line) => { if (extra && extra.console) extra.console.push(line); },
      printErr: (line) => { if (extra && extra.errors) extra.errors.push(line); console.warn(line); },
      onYield: () => Promise.resolve(),
    }, extra && extra.hooks);
    return createXmas93(hooks).then((mod) => {
      // The data set's non-ASCII names (the two greeting palettes) travel percent-encoded.
      for (const name of mod.FS.readdir('/data'))
        if (name.includes('%')) mod.FS.rename('/data/' + name, '/data/' + decodeURIComponent(name));
      if (extra && extra.music) mod.FS.writeFile('/data/' + MODULE_FILE, extra.music);
      mod.hooks = hooks;
      keyModule = mod;
      return mod;
    });
  }

  // A run that cannot start ends as the command line would: an exit code and the reason.
  class RunRefused extends Error {
    constructor(message, exitCode) { super(message); this.exitCode = exitCode; }
  }

  function argsText(args) {
    for (const a of args) if (String(a).includes('\n')) throw new RunRefused('an argument holds a line break', 64);
    return args.map(String).join('\n');
  }

  // A string copied into the module's heap, for the module to read until it is freed. ccall's
  // own copies go on the stack, which a long script overflows.
  function heapString(mod, text) {
    const bytes = new TextEncoder().encode(text);
    const p = mod._malloc(bytes.length + 1);
    if (!p) throw new RunRefused('out of memory for a text of ' + bytes.length + ' bytes', 70);
    mod.HEAPU8.set(bytes, p);
    mod.HEAPU8[p + bytes.length] = 0;
    return p;
  }
  // Calls the module's run function `name` with these strings (and then the numbers), the
  // strings living in its heap for the run. A trap or an exception the module lets through
  // becomes the machine's internal-error exit with what it said, also one on a turn the page
  // resumed (onTrap: the module's yield catches it there). A trapped instance is not called again.
  async function callRun(mod, name, strings, numbers, errors) {
    const pointers = strings.map((t) => heapString(mod, t));
    const trapped = new Promise((resolve, reject) => { mod.onTrap = reject; });
    try {
      return await Promise.race([trapped, mod.ccall(name, 'number', pointers.concat(numbers).map(() => 'number'),
                                                    pointers.concat(numbers), { async: true })]);
    } catch (err) {
      mod.trapped = true;
      if (keyModule === mod) keyModule = null;  // nor does it route the page's keys
      const what = typeof err === 'number' ? 'an exception the machine did not catch' : String(err.message || err);
      errors.push('xmas93: internal error: ' + what);
      return 70;
    } finally {
      if (!mod.trapped) for (const p of pointers) mod._free(p);
    }
  }
  // The last line the machine wrote on stderr, as the reason of an exit.
  function reasonOf(errors) {
    const last = errors.length ? errors[errors.length - 1] : '';
    return last.replace(/^xmas93: /, '');
  }

  // Machine options as an object ({lpt: 2, sb: 'none'}) into command-line arguments.
  function optionArgs(options) {
    const out = [];
    for (const [k, v] of Object.entries(options || {})) out.push(v === true ? '--' + k : '--' + k + '=' + v);
    return out;
  }

  // ---- The deterministic run: the headless machine's rules, as fast as the page can ----
  function yieldSoon() {
    // A message round trip is the quickest turn the browser gives (a timer is clamped).
    return new Promise((resolve) => {
      const ch = new MessageChannel();
      ch.port1.onmessage = () => resolve();
      ch.port2.postMessage(0);
    });
  }

  // Resolves to the run's result; a run that cannot start or fails inside resolves too, with
  // its exit code and the reason in `errors` (the last line), as a native run ends.
  async function runScripted(run = {}) {
    if (live) stopLive();
    hideEnd();
    setStatus('Running the script…');
    const consoleLines = [], errors = [];
    let result;
    try {
      result = await scriptedRun(run, consoleLines, errors);
    } catch (err) {
      errors.push('xmas93: ' + (err.message || String(err)));
      result = { exitCode: err instanceof RunRefused ? err.exitCode : 70, console: consoleLines, errors,
                 frames: [], shots: [], wallMs: 0, emulatedSeconds: 0 };
    }
    let text = 'The script ran ' + result.emulatedSeconds.toFixed(1) + ' s of the show; exit code ' + result.exitCode;
    if (result.exitCode !== 0 && errors.length) text += ': ' + reasonOf(errors);
    showEnd(result.exitCode, text + '.');
    return result;
  }

  async function scriptedRun({ args = [], script = '', options = {}, frames = [], audio = true, music = null,
                               format = 'rgba' }, consoleLines, errors) {
    const mod = await makeInstance({ console: consoleLines, errors, music, hooks: { onYield: yieldSoon } });
    // `args` may be made from the instance (the URL's parameters, which its option table names).
    const shown = typeof args === 'function' ? args(mod) : args;
    const all = optionArgs(options).concat(frames.map((t, i) => '--shot=' + t + ':frame' + i), shown);
    const joined = argsText(all);
    const started = performance.now();
    const exitCode = await callRun(mod, 'xmas93_scripted', [joined, String(script)], [audio ? 1 : 0], errors);
    const wall = performance.now() - started;
    const result = { exitCode, console: consoleLines, errors, frames: [], shots: [], wallMs: wall,
                     emulatedSeconds: mod.trapped ? 0 : mod._xmas93_now() / 1e9 };
    if (mod.trapped) return result;
    const count = mod._xmas93_shot_count();
    for (let i = 0; i < count; ++i) {
      const name = mod.UTF8ToString(mod._xmas93_shot_name(i));
      const f = { name, index: mod._xmas93_frame_index(i), mode: mod._xmas93_frame_mode(i) ? 'graphics' : 'text' };
      if (f.mode === 'graphics' && format === 'indices') {
        const p = mod._xmas93_frame_pixels(i), d = mod._xmas93_frame_dac(i);
        f.pixels = mod.HEAPU8.slice(p, p + 64000);
        f.palette = mod.HEAPU8.slice(d, d + 768);
      } else {
        const ptr = mod._xmas93_frame_rgba(i, format === 'shot' ? 1 : 0);
        f.width = mod._xmas93_rgba_width();
        f.height = mod._xmas93_rgba_height();
        const rgba = mod.HEAPU8.subarray(ptr, ptr + f.width * f.height * 4);
        if (format === 'shot') {  // RGB, as the --shot PNG holds it
          const rgb = new Uint8Array(f.width * f.height * 3);
          for (let s = 0, t = 0; s < rgba.length; s += 4, t += 3) {
            rgb[t] = rgba[s]; rgb[t + 1] = rgba[s + 1]; rgb[t + 2] = rgba[s + 2];
          }
          f.rgb = rgb;
        } else {
          f.rgba = rgba.slice();
        }
      }
      (name.startsWith('frame') && /^frame\d+$/.test(name) ? result.frames : result.shots).push(f);
    }
    if (audio) {
      const p = mod._xmas93_audio_data(), n = mod._xmas93_audio_frames();
      result.audio = new Int16Array(mod.HEAP16.buffer, p, n * 2).slice();
      result.rate = RATE;
    }
    // The last shot stays on the canvas as a picture of the run.
    if (count > 0) present(mod, count - 1);
    return result;
  }

  // ---- Sound ----
  // A browser that cannot open an output device may keep the context suspended without a word
  // (Firefox does): past this grace the page says there is no sound and offers to try again.
  const SOUND_START_GRACE_MS = 1500;
  let audioCtx = null, outputNode = null, audioStarting = null, muted = false;
  let soundProblem = null, soundCheck = 0;
  let tap = { peak: 0, played: 0, queued: 0, underruns: 0, dropped: 0, maxPeak: 0 };
  function startAudio() {
    if (audioStarting) return audioStarting;
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) {
      setSoundProblem('this browser has no Web Audio');
      return Promise.resolve(null);
    }
    try {
      // The browser's interactive buffer: 'playback' would halve its audio threads' cost but put
      // the sound 32 ms further behind the picture, past where a viewer hears it late.
      audioCtx = new AC({ sampleRate: RATE, latencyHint: 'interactive' });
    } catch (err) {
      setSoundProblem('the browser refused a sound output (' + err.message + ')');
      audioStarting = Promise.resolve(null);
      return audioStarting;
    }
    audioCtx.onstatechange = () => { if (audioCtx.state === 'running') setSoundProblem(null); };
    // A data: URL, not a Blob URL: a page opened from file:// has an opaque origin, and a Blob
    // URL made there counts as another origin to the worklet's loader.
    const url = 'data:text/javascript;base64,' + btoa(XMAS93_WORKLET_SOURCE);
    audioStarting = audioCtx.audioWorklet.addModule(url).then(() => {
      outputNode = new AudioWorkletNode(audioCtx, 'xmas93-output', { numberOfInputs: 0, outputChannelCount: [2] });
      outputNode.port.onmessage = (e) => {
        Object.assign(tap, e.data);
        tap.maxPeak = Math.max(tap.maxPeak, e.data.peak);
      };
      outputNode.connect(audioCtx.destination);
      if (document.hidden) audioCtx.suspend();
      else watchSoundStart();
      return outputNode;
    }).catch((err) => { setSoundProblem('the sound output could not be set up (' + err.message + ')'); return null; });
    return audioStarting;
  }
  function watchSoundStart() {
    clearTimeout(soundCheck);
    if (!audioCtx || audioCtx.state === 'running') return;
    audioCtx.resume().catch(() => {});
    soundCheck = setTimeout(() => {
      if (audioCtx && audioCtx.state !== 'running' && !document.hidden)
        setSoundProblem('the browser keeps its sound output suspended (no audio device, or sound blocked for this page)');
    }, SOUND_START_GRACE_MS);
  }
  function setSoundProblem(why) {
    if (why === soundProblem) return;
    soundProblem = why;
    retrySound.hidden = !why;
    if (why) note('no sound: ' + why);
    refreshStatus();
  }
  // A fresh context on the viewer's click (a gesture, which some browsers want for sound).
  function retrySoundOutput() {
    const old = audioCtx;
    audioCtx = null;
    outputNode = null;
    audioStarting = null;
    soundProblem = null;
    retrySound.hidden = true;
    if (old) old.close().catch(() => {});
    startAudio();
    refreshStatus();
  }
  // Hands the machine's newest samples to the output (or lets them go before sound started).
  function drainAudio(mod) {
    const n = mod._xmas93_audio_frames();
    if (n > 0 && outputNode && audioCtx.state === 'running') {
      const p = mod._xmas93_audio_data() >> 1;
      const s = mod.HEAP16.subarray(p, p + n * 2);
      let left = new Float32Array(n), right = new Float32Array(n);
      for (let i = 0; i < n; ++i) {
        left[i] = s[2 * i] / 32768;
        right[i] = s[2 * i + 1] / 32768;
      }
      [left, right] = consoleUi.stretch(left, right);  // slow motion plays the sound slowed
      outputNode.port.postMessage({ left, right }, [left.buffer, right.buffer]);
      if (recorder) recorder.audioFrames += n;
    }
    mod._xmas93_audio_taken();
  }

  // ---- The dialog: what the viewer answered, read from the console's echo ----
  // The device key ('' for the silent row, which echoes none) and the rate line as typed
  // (rubbed-out characters gone); null until both lines are complete.
  function dialogAnswers(lines) {
    let device = null, silentKey = '';
    for (const line of lines) {
      const row = /^(\w)\.\s+Silence!/.exec(line);
      if (row) silentKey = row[1];
      const chosen = /^Select an output device : ?(\w?)$/.exec(line);
      if (chosen) device = chosen[1] || silentKey;
      const rate = /^ Enter mixing speed \(6000Hz-22000Hz\) : (.*)$/.exec(line);
      if (rate && device) return { device, rate: rate[1], silent: device === silentKey };
    }
    return null;
  }
  let lastAnswers = null;  // the newest run's, kept for a dropped module's run
  // The keys that type an answer again: letters, digits and blanks only (anything else, and
  // the viewer answers afresh).
  function answerKeys(answers) {
    const text = answers.device + answers.rate;
    if (!/^[a-z0-9 ]*$/.test(text)) return null;
    const codeOf = (ch) => (ch === ' ' ? 'Space' : ch >= '0' && ch <= '9' ? 'Digit' + ch : 'Key' + ch.toUpperCase());
    return [...text].map((ch) => ({ code: codeOf(ch), key: ch })).concat([{ code: 'Enter', key: 'Enter' }]);
  }
  // Once per animation frame: notes the answers when they are in, and types the answers of the
  // run before, one key a frame once the device menu is on the screen.
  function followDialog(run) {
    if (!run.answers) {
      run.answers = dialogAnswers(run.console);
      if (run.answers) lastAnswers = run.answers;
    }
    const ahead = run.typeAhead;
    if (!ahead || !run.mod || !run.console.some((l) => /Silence!/.test(l))) return;
    if (ahead.held) {
      forwardKeyUp(ahead.held);
      ahead.held = null;
    } else if (ahead.keys.length) {
      ahead.held = ahead.keys.shift();
      forwardKeyDown(ahead.held);
    } else {
      run.typeAhead = null;
    }
  }

  // ---- The status line of a live run ----
  function liveStatusText(run) {
    if (!run.mod) return 'Starting…';
    const parts = [run.music ? 'Playing the dropped module (' + run.music.name + ')' : 'Running'];
    if (run.replayed) parts.push('the dialog answered as before (device ' + run.replayed.device + ', ' + run.replayed.rate + ')');
    // The opening is silent by design: between the dialog and the music, say that it comes.
    if (run.answers && !run.answers.silent && !run.musicHeard) {
      if (run.mod._xmas93_device_rate() > 0) run.musicHeard = true;
      else parts.push('the music starts after the opening');
    }
    if (soundProblem) parts.push('no sound: ' + soundProblem);
    else if (!audioCtx) parts.push('the sound starts with the first key');
    return parts.join('; ');
  }
  function refreshStatus() {
    const run = live;
    if (!run || run.ended || performance.now() < flash.until) return;
    setStatus(liveStatusText(run));
  }

  // ---- The live run ----
  let live = null;  // { mod, resolveTurn, ended, ... }
  let runCounter = 0;

  function startLive(music) {
    if (live) stopLive();
    hideEnd();
    const run = { id: ++runCounter, mod: null, resolveTurn: null, ended: false,
                  lastShown: -1, work: [], turnStart: 0, music, answers: null, typeAhead: null,
                  replayed: null, musicHeard: false, unchangedTurns: 0, timerTurn: 0 };
    // A dropped module: the dialog is answered as the viewer answered it last, so the only wait
    // is the show's own opening.
    const keys = music && lastAnswers ? answerKeys(lastAnswers) : null;
    if (keys) {
      run.typeAhead = { keys, held: null };
      run.replayed = lastAnswers;
    }
    live = run;
    consoleUi.reset();
    const errors = [];
    run.console = [];
    setStatus('Starting…');
    const hooks = {
      onYield: () => new Promise((resolve) => {
        // The show has run up to the budget: show the newest frame, hand on its sound, wait.
        const mod = run.mod;
        const taken = mod._xmas93_frames_taken();
        if (taken !== run.lastShown) {
          run.lastShown = taken;
          const changed = mod._xmas93_picture_changed();
          if (changed) present(mod, -1);
          run.unchangedTurns = changed ? 0 : run.unchangedTurns + 1;
          if (recorder) recorder.requestFrame();
        }
        drainAudio(mod);
        consoleUi.afterTurn();
        // Main-thread work of the turn: the show's run up to the budget, the picture, the sound.
        if (run.turnStart) run.work.push([performance.now() - run.turnStart, taken, mod._xmas93_now()]);
        if (run.work.length > 40000) run.work.splice(0, 20000);  // the last few minutes are plenty
        run.resolveTurn = resolve;
      }),
    };
    makeInstance({ console: run.console, errors, music, hooks }).then((mod) => {
      if (live !== run) return;
      run.mod = mod;
      refreshStatus();
      nextTurn(run);
      return callRun(mod, 'xmas93_live', [argsText(showArgs(mod))], [], errors).then((code) => {
        run.ended = true;
        if (live !== run) return;
        consoleUi.reset();
        if (!mod.trapped) {
          present(mod, -1);
          drainAudio(mod);
        }
        if (outputNode) outputNode.port.postMessage({ end: true });
        showEnd(code, liveEndText(code, errors, music));
      });
    }).catch((err) => {
      run.ended = true;
      if (live !== run) return;
      const code = err instanceof RunRefused ? err.exitCode : 70;
      showEnd(code, 'The show could not start: ' + (err.message || String(err)) + ' (exit code ' + code + ').');
    });
  }

  // Animation frames pace the show while its picture moves; once it has stood still for a while
  // a timer gives the turns, as an animation frame costs the browser a composited frame even
  // when nothing was drawn, and it gives them three times as far apart: a turn costs much the
  // same whether it covers one retrace or three, and the sound's 75 ms in hand outlast 50 ms
  // between turns. The first change goes back to frames.
  const STILL_TURNS = 30;
  const TIMER_TURN_MS = 50;
  function nextTurn(run) {
    if (run.unchangedTurns >= STILL_TURNS) {
      run.timerTurn = setTimeout(() => { run.timerTurn = 0; tick(performance.now()); }, TIMER_TURN_MS);
    } else {
      requestAnimationFrame(tick);
    }
  }
  // A key does not wait out the timer: the show sees it at the next animation frame, as it
  // would while the picture moves.
  function turnSoon() {
    const run = live;
    if (!run || !run.timerTurn) return;
    clearTimeout(run.timerTurn);
    run.timerTurn = 0;
    run.unchangedTurns = 0;
    requestAnimationFrame(tick);
  }

  // Each turn hands the core the clock and the page's visibility and gives the show its turn;
  // the core paces (and re-bases after a stall) as the window does.
  function tick(now) {
    const run = live;
    if (!run || run.ended) return;
    nextTurn(run);
    followDialog(run);
    refreshStatus();
    if (!run.resolveTurn) return;
    run.mod._xmas93_set_hidden(document.hidden ? 1 : 0);
    run.mod._xmas93_set_clock(now * 1e6);
    const resolve = run.resolveTurn;
    run.resolveTurn = null;
    run.turnStart = performance.now();
    resolve();
  }

  function stopLive() {
    const run = live;
    live = null;
    if (!run || !run.mod || run.ended) return;
    run.mod._xmas93_quit();
    if (run.resolveTurn) {
      const r = run.resolveTurn;
      run.resolveTurn = null;
      r();
    }
  }

  // Hidden: emulated time stops and the music pauses; shown: both go on from where they were.
  document.addEventListener('visibilitychange', () => {
    if (live && live.mod && !live.ended) live.mod._xmas93_set_hidden(document.hidden ? 1 : 0);
    if (document.hidden) {
      releaseAllKeys();
      if (audioCtx) audioCtx.suspend();
    } else if (audioCtx) {
      watchSoundStart();
    }
  });

  // The machine options the wasm's option table offers the page as URL parameters.
  function showArgs(mod) {
    const args = [];
    for (const name of mod.UTF8ToString(mod._xmas93_url_parameters()).split(' '))
      if (params.has(name)) args.push('--' + name + '=' + params.get(name));
    for (const a of params.getAll('arg')) args.push(a);
    return args;
  }

  function liveEndText(code, errors, music) {
    if (music && code === 1) return 'The dropped file ' + music.name + ' is not a module the music kit can play (exit code 1).';
    if (code === 64 && errors.length) return reasonOf(errors) + ' (exit code 64)';
    if (code === 70 && errors.length) return 'The show ended with exit code 70: ' + reasonOf(errors) + '.';
    return 'The show ended with exit code ' + code + '.';
  }
  function showEnd(code, text) {
    setStatus(text);
    note(text, false);
    playAgain.hidden = false;
    document.body.dataset.exitCode = String(code);
  }
  function hideEnd() {
    playAgain.hidden = true;
    delete document.body.dataset.exitCode;
  }
  playAgain.addEventListener('click', () => { startLive(null); canvas.focus(); });
  retrySound.addEventListener('click', () => { retrySoundOutput(); canvas.focus(); });

  // ---- The viewer's console (console.js): keys, buttons, the scrubber, its layer ----
  const consoleUi = createXmas93Console({
    liveModule: () => (live && live.mod && !live.ended ? live.mod : null),
    canvas,
    focusCanvas: () => canvas.focus(),
    putText: putKeyCode,
  });

  // ---- Keyboard ----
  function liveModule() { return live && live.mod && !live.ended ? live.mod : null; }
  function releaseAllKeys() {
    const mod = liveModule();
    if (mod) mod._xmas93_release_all_keys();
  }

  // Every key event goes to the module once: it gives the show's to the machine and the
  // console's to the console, and hands back what is the page's to do (its numbers are the
  // module's) and whether the browser's default action is to be prevented.
  const PAGE_ACTIONS = [null, () => toggleFullScreen(), () => screenshot(), () => toggleRecording(), () => toggleMute()];
  const PREVENT_DEFAULT = 16;
  // A key from the browser or typed by the page itself (a KeyboardEvent, or a plain object with
  // its code and key).
  function forwardKey(e, down) {
    const mod = liveModule() || keyModule;
    if (!mod || !putKeyCode(mod, e.code)) return;
    const r = mod._xmas93_key(down ? 1 : 0, e.repeat ? 1 : 0, typedOf(e), modifiersOf(e));
    if ((r & PREVENT_DEFAULT) && e.preventDefault) e.preventDefault();
    const action = PAGE_ACTIONS[r & 15];
    if (action) action();
  }
  function forwardKeyDown(e) { forwardKey(e, true); }
  function forwardKeyUp(e) { forwardKey(e, false); }
  window.addEventListener('keydown', (e) => {
    startAudio();  // a key is the gesture browsers want before sound
    forwardKeyDown(e);
    turnSoon();
  });
  window.addEventListener('keyup', (e) => {
    forwardKeyUp(e);
    turnSoon();
  });
  window.addEventListener('blur', releaseAllKeys);

  // ---- Full screen, screenshots, recording, mute ----
  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch((err) => note('no full screen: ' + err.message, true));
  }
  document.getElementById('fullscreen').addEventListener('click', () => { toggleFullScreen(); canvas.focus(); });
  stage.addEventListener('dblclick', toggleFullScreen);

  // The link takes its place at once, so downloads stay in the order they were asked for even
  // when their files are ready in another.
  function download(blobPromise, name) {
    const a = document.createElement('a');
    a.download = name;
    a.textContent = name;
    downloads.appendChild(a);
    Promise.resolve(blobPromise).then((blob) => {
      a.href = URL.createObjectURL(blob);
      a.click();
    });
  }
  const pngOf = (c) => new Promise((resolve) => c.toBlob(resolve, 'image/png'));
  // Names that stay apart in a downloads folder across loads of the page: the local date and
  // time to the millisecond, and a count should two fall in the same one.
  let lastStamp = '', sameStamp = 0;
  function stamped(prefix, extension) {
    const d = new Date(), two = (n) => String(n).padStart(2, '0');
    let stamp = d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
                two(d.getMinutes()) + two(d.getSeconds()) + '-' + String(d.getMilliseconds()).padStart(3, '0');
    sameStamp = stamp === lastStamp ? sameStamp + 1 : 0;
    lastStamp = stamp;
    if (sameStamp) stamp += '-' + (sameStamp + 1);
    return prefix + stamp + '.' + extension;
  }
  function screenshot() {
    const mod = live && live.mod;
    const ptr = mod ? mod._xmas93_frame_rgba(-1, 1) : 0;
    if (!ptr || !shown.width) {
      note('no picture to save yet', true);
      return;
    }
    const w = mod._xmas93_rgba_width(), h = mod._xmas93_rgba_height();
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const cc = c.getContext('2d');
    const img = cc.createImageData(w, h);
    img.data.set(mod.HEAPU8.subarray(ptr, ptr + w * h * 4));
    cc.putImageData(img, 0, 0);
    const name = stamped('xmas93-', 'png');
    download(pngOf(c), name);
    note('screenshot ' + name);
    flashStatus('Screenshot ' + name);
  }

  let recorder = null;
  function toggleRecording() {
    if (recorder) {
      recorder.media.stop();
      return;
    }
    startAudio().then((node) => {
      const stream = canvas.captureStream(0);
      const canvasTrack = stream.getVideoTracks()[0];
      // Chromium asks the track for a frame, Firefox the stream.
      const requestFrame = canvasTrack.requestFrame ? () => canvasTrack.requestFrame()
                         : stream.requestFrame ? () => stream.requestFrame() : () => {};
      // A suspended context's track never delivers, and a recorder waiting on it writes nothing:
      // without sound the recording is the picture alone.
      const withSound = !!node && audioCtx.state === 'running';
      if (withSound) {
        const dest = audioCtx.createMediaStreamDestination();
        node.connect(dest);
        for (const t of dest.stream.getAudioTracks()) stream.addTrack(t);
      }
      // Named codecs only for the tracks there are: Firefox records nothing when told of an
      // audio codec with no audio track.
      const types = withSound ? ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm']
                              : ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm'];
      const type = types.find((t) => window.MediaRecorder && MediaRecorder.isTypeSupported(t));
      if (!type) {
        note('this browser cannot record the page', true);
        return;
      }
      const media = new MediaRecorder(stream, { mimeType: type, videoBitsPerSecond: 8e6 });
      const name = stamped('xmas93-rec-', 'webm');
      const parts = [];
      media.ondataavailable = (e) => { if (e.data.size) parts.push(e.data); };
      media.onerror = (e) => {
        recorder = null;
        note('the recording failed: ' + (e.error ? e.error.message : 'the browser gave no reason'), true);
        flashStatus('The recording failed');
      };
      media.onstop = () => {
        recorder = null;
        download(new Blob(parts, { type: 'video/webm' }), name);
        note('recording ' + name + ' complete');
        flashStatus('Recording ' + name + ' complete');
      };
      recorder = { media, requestFrame, audioFrames: 0, name };
      media.start(1000);
      requestFrame();
      note('recording ' + name + (withSound ? '' : ', the picture alone'));
      flashStatus('Recording ' + name + (withSound ? '' : ' (the picture alone: no sound)') + ' (Ctrl+F7 stops)');
    });
  }

  function toggleMute() {
    muted = !muted;
    if (live && live.mod && !live.ended) live.mod._xmas93_mute(muted ? 1 : 0);
    note('sound ' + (muted ? 'muted' : 'on'));
    flashStatus('Sound ' + (muted ? 'muted' : 'on'));
  }

  // ---- A dropped file becomes the show's music ----
  window.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  window.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    const file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (!file) return;
    file.arrayBuffer().then((buffer) => {
      const music = new Uint8Array(buffer);
      music.name = file.name;
      note('playing the dropped file ' + file.name);
      startLive(music);
    });
  });

  // ---- What tests and tools reach ----
  window.xmas93 = {
    run: runScripted,
    restart: (music) => startLive(music || null),
    audioTap: () => Object.assign({ state: audioCtx ? audioCtx.state : 'none', muted,
                                    latencyMs: audioCtx ? [audioCtx.baseLatency * 1000, (audioCtx.outputLatency || 0) * 1000] : null }, tap),
    liveStatus: () => {
      const run = live;
      if (!run || !run.mod) return null;
      return { emulatedNs: run.mod._xmas93_now(), framesTaken: run.mod._xmas93_frames_taken(), ended: run.ended,
               rebases: run.mod._xmas93_rebases(), deviceRate: run.ended ? 0 : run.mod._xmas93_device_rate() };
    },
    // [ms of main-thread work, frames taken so far, emulated ns] of the recent turns.
    workTimes: (fromNs = 0) => (live ? live.work.filter((w) => w[2] >= fromNs) : []),
    // The machine's keyboard events for a browser key (a KeyboardEvent or a plain object like one).
    // Made by the module's translation, without delivering them (a module is made if none is yet).
    keyEvents: async (e) => {
      const mod = keyModule || await makeInstance();
      if (!putKeyCode(mod, e.code)) return [];
      const n = mod._xmas93_key_translate(typedOf(e), modifiersOf(e)), p = mod._xmas93_key_events();
      return Array.from({ length: n }, (_, i) => Array.from(mod.HEAPU8.subarray(p + 5 * i, p + 5 * i + 5)));
    },
    keysReady: () => !!keyModule,  // whether a module is there to route the page's keys
    keyDown: (makeCode) => !!(live && live.mod && live.mod._xmas93_key_down(makeCode)),
    // Emulated ns the machine held the key at its last press and release; -1 for none yet.
    lastHoldNs: (makeCode) => (live && live.mod ? live.mod._xmas93_last_hold_ns(makeCode) : -1),
    liveConsole: () => (live && live.console ? live.console.slice() : []),
    // A hash of the newest live frame: as the canvas holds it at width x height (a whole-number
    // prescale of the native picture), or with no size as the RGB of a 1600x1200 --shot.
    liveFrameHash: (width, height) => {
      const mod = live && live.mod;
      if (!mod) return null;
      const shot = !width;
      const ptr = mod._xmas93_frame_rgba(-1, shot ? 1 : 0);
      const w = mod._xmas93_rgba_width(), h = mod._xmas93_rgba_height();
      const src = mod.HEAPU8.subarray(ptr, ptr + w * h * 4);
      let out;
      if (shot) {
        out = new Uint8Array(w * h * 3);
        for (let s = 0, t = 0; s < src.length; s += 4, t += 3) { out[t] = src[s]; out[t + 1] = src[s + 1]; out[t + 2] = src[s + 2]; }
      } else {
        const fx = width / w, fy = height / h;
        out = new Uint8Array(width * height * 4);
        for (let y = 0; y < height; ++y)
          for (let x = 0; x < width; ++x) {
            const s = ((Math.floor(y / fy) * w) + Math.floor(x / fx)) * 4, t = (y * width + x) * 4;
            out[t] = src[s]; out[t + 1] = src[s + 1]; out[t + 2] = src[s + 2]; out[t + 3] = 255;
          }
      }
      return window.xmas93.sha256(out);
    },
    firstFrameAt: () => firstFrameAt,
    // The console of the live run: its state, its chapters, a seek (as the scrubber makes it),
    // and how often its layer was drawn.
    console: { state: () => consoleUi.state(), chapters: () => consoleUi.chapters(), seek: (ns) => consoleUi.seek(ns),
               layerDraws: () => consoleUi.layerDraws() },
    notes,
    sha256: async (view) => {
      const bytes = new Uint8Array(view.buffer, view.byteOffset, view.byteLength);
      const digest = await crypto.subtle.digest('SHA-256', bytes);
      return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
    },
  };

  canvas.tabIndex = 0;
  if (params.has('script')) {
    runScripted({ args: showArgs, script: params.get('script'), audio: false, format: 'shot' }).then((r) => {
      // The script's shot lines become downloads under their own names, 1600x1200 as --shot.
      for (const f of r.shots) {
        const c = document.createElement('canvas');
        c.width = f.width;
        c.height = f.height;
        const cc = c.getContext('2d');
        const img = cc.createImageData(f.width, f.height);
        for (let s = 0, t = 0; s < f.rgb.length; s += 3, t += 4) {
          img.data[t] = f.rgb[s]; img.data[t + 1] = f.rgb[s + 1]; img.data[t + 2] = f.rgb[s + 2]; img.data[t + 3] = 255;
        }
        cc.putImageData(img, 0, 0);
        const name = f.name.split('/').pop();
        download(pngOf(c), name);
      }
    });
  } else if (params.get('autostart') !== '0') {
    startLive(null);
  } else {
    // No run yet: an instance of its own decides where keys go, so the page's own keys work.
    makeInstance().catch((err) => note('the keys have no module: ' + (err.message || String(err)), true));
  }
})();
