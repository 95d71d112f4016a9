// The viewer's console in the page: the buttons under the canvas, the scrubber (the chapters
// reached, the moment on show; a click or a drag seeks on release), the console's layer on a
// canvas of its own over the picture (never in the frame, so screenshots and recordings stay
// clean), and the sound stretched in slow motion. Its keys reach the core with every other key
// (xmas93.js), which decides which are the console's; each button is named after the key it
// stands for.
// eslint-disable-next-line no-unused-vars
function createXmas93Console(page) {
  'use strict';

  const bar = document.getElementById('console-bar');
  const buttons = {};
  for (const b of bar.querySelectorAll('button[data-action]')) buttons[b.dataset.action] = b;
  const scrubber = document.getElementById('scrubber');
  const played = scrubber.querySelector('.played');
  const thumb = scrubber.querySelector('.thumb');
  const marks = scrubber.querySelector('.marks');
  const timeText = document.getElementById('console-time');
  const layer = document.getElementById('console-layer');
  const layerCtx = layer.getContext('2d');

  const mod = () => page.liveModule();
  const secondsText = (ns) => {
    const s = Math.max(0, ns / 1e9);
    return Math.floor(s / 60) + ':' + (s % 60).toFixed(1).padStart(4, '0');
  };

  for (const [name, b] of Object.entries(buttons)) {
    b.addEventListener('click', () => {
      const m = mod();
      if (m && page.putText(m, name)) m._xmas93_console_button(m._xmas93_key_code_buffer());
      page.focusCanvas();
    });
  }

  function state() {
    const m = mod();
    const p = m && m._xmas93_console_state();
    if (!p) return null;
    const s = m.HEAPF64.subarray(p >> 3, (p >> 3) + 6);
    return { paused: !!s[0], slowDivisor: s[1], nowNs: s[2], endNs: s[3], console: !!s[4], help: !!s[5] };
  }
  function chapters() {
    const m = mod();
    const n = m ? m._xmas93_console_chapters() : 0;
    if (!n) return [];
    const starts = m.HEAPF64.subarray(m._xmas93_console_chapter_starts() >> 3, (m._xmas93_console_chapter_starts() >> 3) + n);
    const labels = cp437(m.HEAPU8, m._xmas93_console_chapter_labels()).split('\n');
    return Array.from(starts, (startNs, i) => ({ startNs, label: labels[i] }));
  }

  // The chapters' labels are the show's own DOS file names, in code page 437.
  const CP437_HIGH = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ';
  function cp437(heap, p) {
    let text = '';
    for (; heap[p]; ++p) text += heap[p] < 0x80 ? String.fromCharCode(heap[p]) : CP437_HIGH[heap[p] - 0x80];
    return text;
  }

  // ---- The scrubber: 0 to the furthest moment reached ----
  let drag = null;  // the fraction held while dragging
  let shownMarks = '';
  function fractionAt(clientX) {
    const r = scrubber.getBoundingClientRect();
    return r.width > 0 ? Math.min(1, Math.max(0, (clientX - r.left) / r.width)) : 0;
  }
  scrubber.addEventListener('pointerdown', (e) => {
    if (!mod()) return;
    scrubber.setPointerCapture(e.pointerId);
    drag = fractionAt(e.clientX);
    refresh();
  });
  scrubber.addEventListener('pointermove', (e) => {
    if (drag === null) return;
    drag = fractionAt(e.clientX);
    refresh();
  });
  scrubber.addEventListener('pointerup', (e) => {
    if (drag === null) return;
    const s = state();
    const f = fractionAt(e.clientX);
    drag = null;
    if (s) seek(f * s.endNs);
    page.focusCanvas();
  });
  scrubber.addEventListener('pointercancel', () => { drag = null; refresh(); });
  function seek(ns) {
    const m = mod();
    if (m) m._xmas93_console_seek(Math.max(0, Math.round(ns)));
  }

  let lastText = '';
  function refresh() {
    const s = state();
    bar.hidden = !s;
    if (!s) return;
    const f = drag !== null ? drag : (s.endNs > 0 ? s.nowNs / s.endNs : 0);
    const percent = (100 * f).toFixed(3) + '%';
    played.style.width = percent;
    thumb.style.left = percent;
    const list = chapters();
    const key = s.endNs + ':' + list.length;
    if (key !== shownMarks) {
      shownMarks = key;
      marks.textContent = '';
      for (const c of list) {
        const mark = document.createElement('span');
        mark.className = 'mark';
        mark.style.left = (s.endNs > 0 ? 100 * c.startNs / s.endNs : 0).toFixed(3) + '%';
        mark.title = secondsText(c.startNs) + ' ' + c.label;
        marks.appendChild(mark);
      }
    }
    const at = drag !== null ? drag * s.endNs : s.nowNs;
    const current = list.filter((c) => c.startNs <= at).pop();
    const text = secondsText(at) + ' / ' + secondsText(s.endNs) + (current ? ' · ' + current.label : '') +
                 (s.paused ? ' · paused' : '') + (s.slowDivisor > 1 ? ' · 1/' + s.slowDivisor : '');
    if (text !== lastText) timeText.textContent = lastText = text;
    setLabel(buttons.pause, s.paused ? 'Resume' : 'Pause');
    setLabel(buttons.slower, s.slowDivisor > 1 ? 'Speed 1/' + s.slowDivisor : 'Speed 1');
    buttons.console.classList.toggle('on', s.console);
    buttons.help.classList.toggle('on', s.help);
  }
  function setLabel(b, text) { if (b.textContent !== text) b.textContent = text; }

  // ---- The layer over the picture, drawn again only when what it shows changed ----
  let drawnChanges = -1, layerShown = false;
  function drawLayer() {
    const m = mod();
    const screen = page.canvas;
    const visible = !!m && m._xmas93_console_visible() === 1 && screen.style.width !== '';
    if (!visible) {
      if (layerShown) {
        layer.hidden = true;
        layerShown = false;
      }
      return;
    }
    // Over the picture's box, at the screen's own pixels (up to a 1600x1200 layer).
    const dpr = window.devicePixelRatio || 1;
    const cssW = parseFloat(screen.style.width), cssH = parseFloat(screen.style.height);
    const w = Math.max(1, Math.min(1600, Math.round(cssW * dpr))), h = Math.max(1, Math.min(1200, Math.round(cssH * dpr)));
    const place = [screen.offsetLeft + 'px', screen.offsetTop + 'px', cssW + 'px', cssH + 'px'];
    const moved = layer.style.left !== place[0] || layer.style.top !== place[1] || layer.style.width !== place[2] ||
                  layer.style.height !== place[3] || layer.width !== w || layer.height !== h;
    const changes = m._xmas93_console_changes();
    if (!moved && layerShown && changes === drawnChanges) return;
    [layer.style.left, layer.style.top, layer.style.width, layer.style.height] = place;
    if (layer.width !== w || layer.height !== h) {
      layer.width = w;
      layer.height = h;
    }
    const ptr = m._xmas93_console_overlay(w, h);
    if (!ptr) return;
    layerCtx.putImageData(new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer, ptr, w * h * 4), w, h), 0, 0);
    drawnChanges = changes;
    layer.hidden = false;
    layerShown = true;
    layerDraws += 1;
  }
  let layerDraws = 0;

  // ---- The sound in slow motion: the samples of emulated time stretched by the divisor
  // (slowed with their pitch, as the window plays them), the last one carried into the next
  // block so that nothing clicks where two meet.
  let carry = [0, 0];
  function stretch(left, right) {
    const s = state();
    const d = s ? s.slowDivisor : 1;
    const n = left.length;
    if (d <= 1 || n === 0) {
      if (n) carry = [left[n - 1], right[n - 1]];
      return [left, right];
    }
    const outL = new Float32Array(n * d), outR = new Float32Array(n * d);
    let prevL = carry[0], prevR = carry[1];
    for (let i = 0, t = 0; i < n; ++i) {
      const l = left[i], r = right[i];
      for (let k = 1; k <= d; ++k, ++t) {
        outL[t] = prevL + (l - prevL) * k / d;
        outR[t] = prevR + (r - prevR) * k / d;
      }
      prevL = l;
      prevR = r;
    }
    carry = [prevL, prevR];
    return [outL, outR];
  }

  // After each turn of the show and when a run starts or ends.
  // While the show plays on, the scrubber and the time follow it a few times a second: the
  // moment reached grows every turn, and each change costs the browser a composited frame.
  // A change of state (pause, speed, the panels) shows at once, as does a drag.
  const FOLLOW_MS = 250;
  let followedAt = -Infinity, shownState = '';
  function afterTurn() {
    const s = state();
    const discrete = s ? [s.paused, s.slowDivisor, s.console, s.help].join() : '';
    const now = performance.now();
    if (discrete !== shownState || drag !== null || (s && s.paused) || now - followedAt >= FOLLOW_MS) {
      shownState = discrete;
      followedAt = now;
      refresh();
    }
    drawLayer();
  }
  function reset() {
    drawnChanges = -1;
    shownMarks = '';
    shownState = '';
    followedAt = -Infinity;
    carry = [0, 0];
    layer.hidden = true;
    layerShown = false;
    refresh();
  }

  return { afterTurn, reset, stretch, state, chapters, seek, layerDraws: () => layerDraws };
}
