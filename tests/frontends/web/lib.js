// Shared by the page's browser tests and benchmarks: the system's Chromium or Firefox under
// puppeteer-core, the page and the native build it is held to, and small readers of the
// native program's PNG and WAV files.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const crypto = require('node:crypto');
const { execFileSync, spawnSync } = require('node:child_process');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '..', '..', '..');
const PAGE = path.resolve(process.env.XMAS93_PAGE || path.join(ROOT, 'build-web', 'xmas93.html'));
const NATIVE_BUILD = path.resolve(process.env.XMAS93_NATIVE_BUILD || path.join(ROOT, 'build'));
const NATIVE = path.join(NATIVE_BUILD, 'xmas93');
const DATA = path.join(NATIVE_BUILD, 'data');
const SHOW_SCRIPT = path.join(ROOT, 'examples', 'show.txt');

// The browser: XMAS93_CHROMIUM, or chromium / chromium-browser / google-chrome on PATH.
function findChromium() {
  if (process.env.XMAS93_CHROMIUM) return process.env.XMAS93_CHROMIUM;
  const found = findOnPath(['chromium', 'chromium-browser', 'google-chrome']);
  if (found) return found;
  throw new Error('no Chromium found: install the chromium package or set XMAS93_CHROMIUM');
}

// Which browser the tests drive: XMAS93_BROWSER=firefox for Firefox (XMAS93_FIREFOX, or
// firefox-esr / firefox on PATH), through WebDriver BiDi; Chromium otherwise.
const BROWSER = process.env.XMAS93_BROWSER === 'firefox' ? 'firefox' : 'chromium';

function findOnPath(names) {
  for (const name of names) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch { /* not here */ }
    }
  }
  return null;
}

function launch() { return BROWSER === 'firefox' ? launchFirefox() : launchChromium(); }

async function launchFirefox() {
  const executablePath = process.env.XMAS93_FIREFOX || findOnPath(['firefox-esr', 'firefox']);
  if (!executablePath) throw new Error('no Firefox found: install the firefox-esr package or set XMAS93_FIREFOX');
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'xmas93-firefox-downloads-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', executablePath, headless: true, protocolTimeout: 600000,
    extraPrefsFirefox: {
      // Downloads go quietly into a folder of the test's own, as a viewer's would.
      'browser.download.folderList': 2, 'browser.download.dir': downloads,
      'browser.download.useDownloadDir': true, 'browser.download.always_ask_before_handling_new_types': false,
    },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(downloads, { recursive: true, force: true });
  };
  return browser;
}

async function launchChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'xmas93-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
    '--disable-dev-shm-usage', '--autoplay-policy=user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, pipe: true,
                                           protocolTimeout: 600000 });
  browser.profileDir = profile;
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens the page with URL parameters; collects console messages and page errors.
async function openPage(browser, query = '', { width = 1024, height = 800, url = null } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  page.messages = [];
  page.on('console', (m) => page.messages.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => page.messages.push({ type: 'pageerror', text: String(e) }));
  await page.goto((url || 'file://' + PAGE) + (query ? '?' + query : ''));
  await page.waitForFunction(() => window.xmas93 !== undefined);
  return page;
}

// A plain static server of the page's folder (no special headers), on a free port.
function serveStatic(dir) {
  const http = require('node:http');
  const server = http.createServer((req, res) => {
    const file = path.join(dir, path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': file.endsWith('.html') ? 'text/html' : 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Runs the native program headless; returns { status, stdout, stderr }.
// It runs in a copy of the data set: the show writes its temporary files where it runs.
// `replace` puts files of its own into that copy ({ DATA3: bytes }).
function runNative(args, replace = {}) {
  const dir = tempDir();
  fs.cpSync(DATA, dir, { recursive: true });
  for (const [name, bytes] of Object.entries(replace)) fs.writeFileSync(path.join(dir, name), bytes);
  try {
    const r = spawnSync(NATIVE, ['--headless', '--dir', dir, ...args], { encoding: 'latin1', maxBuffer: 1 << 26 });
    if (r.error) throw r.error;
    return r;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The RGB bytes of a PNG as the native program writes it (8-bit RGB, not interlaced).
function readPngRgb(file) {
  const buf = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(file + ': not 8-bit RGB');
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 3;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= 3 ? out[y * stride + x - 3] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? out[(y - 1) * stride + x - 3] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(file + ': bad PNG filter ' + filter);
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, rgb: out };
}

// The sample bytes of a WAV file's data chunk.
function readWavData(file) {
  const buf = fs.readFileSync(file);
  let pos = 12;
  while (pos + 8 <= buf.length) {
    const id = buf.toString('latin1', pos, pos + 4), len = buf.readUInt32LE(pos + 4);
    if (id === 'data') return buf.subarray(pos + 8, pos + 8 + len);
    pos += 8 + len + (len & 1);
  }
  throw new Error(file + ': no data chunk');
}

// A small module of `channels` (M.K. for four, else xCHN): one looped square-wave sample, one
// pattern whose first row sounds it on every channel at its own pitch.
function makeModule(channels = 4) {
  const header = Buffer.alloc(1084);
  header.write('web test', 0, 'latin1');
  const sample = 20;  // the first sample's header
  header.write('square', sample, 'latin1');
  header.writeUInt16BE(32, sample + 22);  // 64 bytes
  header[sample + 25] = 64;               // full volume
  header.writeUInt16BE(0, sample + 26);
  header.writeUInt16BE(32, sample + 28);  // looped whole
  header[950] = 1;    // one position
  header[951] = 127;
  header[952] = 0;    // pattern 0
  header.write(channels === 4 ? 'M.K.' : channels + 'CHN', 1080, 'latin1');
  const pattern = Buffer.alloc(64 * 4 * channels);
  [428, 339, 285, 214, 254, 202, 170, 143].slice(0, channels).forEach((period, channel) => {
    pattern[channel * 4] = (period >> 8) & 0x0F;
    pattern[channel * 4 + 1] = period & 0xFF;
    pattern[channel * 4 + 2] = 0x10;  // sample 1
  });
  const data = Buffer.alloc(64);
  for (let i = 0; i < 64; ++i) data[i] = i < 32 ? 0x60 : 0xA0;
  return Buffer.concat([header, pattern, data]);
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

function tempDir() { return fs.mkdtempSync(path.join(os.tmpdir(), 'xmas93-web-')); }

module.exports = { BROWSER, makeModule, serveStatic, ROOT, PAGE, NATIVE, DATA, SHOW_SCRIPT, launch, openPage, runNative, readPngRgb, readWavData,
                   sha256, tempDir, findChromium, execFileSync };
