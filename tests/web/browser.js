// Driving the web build in Debian's Chromium: the static server, the browser, the game's trace and
// positions read through the page, real touch and mouse input through the browser's input API,
// and screenshots checked for a drawn picture. Shared by the browser test and the benchmark.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../web/serve.js');

// Software WebGL: CI machines have no GPU. Chromium refuses to start its sandbox as root (as CI
// runs), so only then does it go without; everyone else keeps that protection.
const chromiumArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--mute-audio', '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];

function findChromium() {
  for (const p of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'])
    if (p && fs.existsSync(p)) return p;
  throw new Error('no Chromium found (install Debian\'s chromium, or set CHROMIUM)');
}

// The site on 127.0.0.1 at a free port; onSent(path, bytes, status) hears of every file sent.
function startServer(dir, onSent) {
  return new Promise((resolve, reject) => {
    serve(dir, '127.0.0.1', 0, (server, url) => resolve({ server, url }), onSent).on('error', reject);
  });
}

function launch() {
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs,
    protocolTimeout: 120000 });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Reads a value every `ms` until it passes `ok` or `seconds` are up; returns the last one read.
async function eventually(read, ok, seconds = 20, ms = 100) {
  const end = Date.now() + seconds * 1000;
  let value = await read();
  while (!ok(value) && Date.now() < end) {
    await sleep(ms);
    value = await read();
  }
  return value;
}

// One game page: what went wrong on it, its trace so far, and input at the game's own positions.
class GamePage {
  constructor(page, touch) {
    this.page = page;
    this.touch = touch;
    this.problems = [];
    this.trace = [];
    page.on('console', (m) => { if (m.type() === 'error') this.problems.push(`console error: ${m.text()}`); });
    page.on('pageerror', (e) => this.problems.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => this.problems.push(`request failed: ${r.url()} (${r.failure().errorText})`));
    page.on('response', (r) => { if (r.status() >= 400) this.problems.push(`HTTP ${r.status()}: ${r.url()}`); });
  }

  async open(url) {
    this.cdp = await this.page.target().createCDPSession();
    await this.page.goto(url, { waitUntil: 'load' });
  }

  // New trace lines since the last look, added to this.trace.
  async poll() {
    const text = await this.page.evaluate(() => (window.Module && window.Module.dollroom && window.Module.dollroom.started)
      ? window.Module.dollroom.trace() : '');
    for (const line of text.split('\n')) if (line) this.trace.push(JSON.parse(line));
  }

  async waitFor(what, test, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      await this.poll();
      const found = this.trace.find(test);
      if (found) return found;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; trace so far:\n${this.traceTail()}`);
      await sleep(50);
    }
  }

  waitScene(name, seconds) {
    return this.waitFor(`scene "${name}"`, (e) => e.event === 'scene' && e.name === name, seconds);
  }

  async dump() {
    return this.page.evaluate(() => window.Module.dollroom.dump());
  }

  async object(p) {
    const d = await this.dump();
    return d.objects.find((o) => o.path === p);
  }

  // The last trace lines, for a failure's message.
  traceTail() {
    return this.trace.slice(-15).map((e) => JSON.stringify(e)).join('\n');
  }

  // Waits are generous: on a loaded machine the page may draw only a few frames a second.
  async waitActive(p, seconds = 20, active = true) {
    const wanted = (o) => (o ? o.active_in_hierarchy === active : !active);
    const o = await eventually(() => this.object(p), wanted, seconds, 50);
    if (wanted(o)) return o;
    await this.poll();
    throw new Error(`timed out waiting for "${p}" to be ${active ? 'active' : 'inactive'}; trace so far:\n` +
      this.traceTail());
  }

  waitInactive(p, seconds = 20) {
    return this.waitActive(p, seconds, false);
  }

  async point(p) {
    const at = await this.page.evaluate((q) => window.Module.dollroom.point(q), p);
    if (!at) throw new Error(`the game has no on-screen point for "${p}"`);
    return { x: at[0], y: at[1] };
  }

  // Where an object rests on screen once it has stopped moving (a strip sliding in, say).
  async steadyPoint(p, seconds = 10) {
    const end = Date.now() + seconds * 1000;
    let at = await this.point(p);
    for (;;) {
      await sleep(150);
      const next = await this.point(p);
      if (Math.hypot(next.x - at.x, next.y - at.y) < 1 || Date.now() > end) return next;
      at = next;
    }
  }

  // Presses and releases over an object where it rests: a finger on touch pages, else the mouse
  // (which moves there first, as a real one does).
  async tap(p) {
    const at = await this.steadyPoint(p);
    await this.press(at);
    await sleep(80);
    await this.release(at);
  }

  async press(at) {
    if (this.touch) await this.touchEvent('touchStart', [at]);
    else {
      await this.page.mouse.move(at.x, at.y);
      await this.page.mouse.down();
    }
  }

  async move(at) {
    if (this.touch) await this.touchEvent('touchMove', [at]);
    else await this.page.mouse.move(at.x, at.y);
  }

  async release(at) {
    if (this.touch) await this.touchEvent('touchEnd', []);
    else {
      await this.page.mouse.move(at.x, at.y);
      await this.page.mouse.up();
    }
  }

  touchEvent(type, points) {
    return this.cdp.send('Input.dispatchTouchEvent', { type,
      touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i, radiusX: 8, radiusY: 8, force: 1 })) });
  }
}

// The pixels of a PNG as Chromium writes its screenshots (8-bit RGB or RGBA, not interlaced).
function decodePng(png) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), type = png.toString('ascii', pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6)) throw new Error('unexpected PNG format');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

// How many distinct colours a screenshot holds: a blank or uniform canvas has one or two.
function colourCount(png) {
  const { channels, pixels } = decodePng(png);
  const seen = new Set();
  for (let i = 0; i + 2 < pixels.length && seen.size < 1000; i += channels * 7)
    seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
  return seen.size;
}

// Writes DIR/NAME.png of the page, and fails when it looks blank.
async function screenshot(game, dir, name) {
  const png = Buffer.from(await game.page.screenshot({ type: 'png' }));
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, `${name}.png`), png);
  const colours = colourCount(png);
  if (colours < 8) throw new Error(`screenshot ${name}: the canvas looks blank (${colours} colours)`);
}

module.exports = { startServer, launch, GamePage, screenshot, sleep, eventually };
