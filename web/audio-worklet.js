// The page's sound output: plays the host stream the machine made by emulated time, in the
// order it came. A short pre-roll absorbs the animation frames' jitter; running dry while the
// show plays is an underrun, counted for the tests and benchmarks.
class Xmas93Output extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];        // [left, right] Float32Array pairs
    this.offset = 0;         // into the first chunk
    this.queued = 0;         // frames waiting
    this.playing = false;    // past the pre-roll
    this.preroll = 3600;     // 75 ms at 48 kHz: a busy main thread can miss a few animation frames
    this.limit = 14400;      // more than 300 ms waiting: the oldest goes (a clock drifted)
    this.underruns = 0;
    this.dropped = 0;
    this.played = 0;
    this.peak = 0;
    this.ended = false;
    this.sinceReport = 0;
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.left) {
        this.chunks.push([m.left, m.right]);
        this.queued += m.left.length;
        this.ended = false;
        while (this.queued > this.limit && this.chunks.length > 1) {
          const first = this.chunks.shift();
          const n = first[0].length - this.offset;
          this.queued -= n;
          this.dropped += n;
          this.offset = 0;
        }
      } else if (m.end) {
        this.ended = true;  // running dry from now on is the end of the show, not an underrun
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    const n = left.length;
    let i = 0;
    if (!this.playing && (this.queued >= this.preroll || (this.ended && this.queued > 0))) this.playing = true;
    if (this.playing) {
      while (i < n && this.chunks.length) {
        const [l, r] = this.chunks[0];
        const take = Math.min(n - i, l.length - this.offset);
        left.set(l.subarray(this.offset, this.offset + take), i);
        right.set(r.subarray(this.offset, this.offset + take), i);
        for (let k = i; k < i + take; ++k) {
          const v = Math.max(Math.abs(left[k]), Math.abs(right[k]));
          if (v > this.peak) this.peak = v;
        }
        i += take;
        this.offset += take;
        this.queued -= take;
        this.played += take;
        if (this.offset === l.length) {
          this.chunks.shift();
          this.offset = 0;
        }
      }
      if (i < n) {
        this.playing = false;
        if (!this.ended) this.underruns++;
      }
    }
    for (; i < n; ++i) left[i] = right[i] = 0;
    this.sinceReport += n;
    if (this.sinceReport >= 4800) {
      this.port.postMessage({ peak: this.peak, played: this.played, queued: this.queued,
                              underruns: this.underruns, dropped: this.dropped });
      this.peak = 0;
      this.sinceReport = 0;
    }
    return true;
  }
}
registerProcessor('xmas93-output', Xmas93Output);
