// Driving the web build in the three browser engines Debian has: the static server, the engine
// with what it needs around it (a display, a sound server), one tab of the game with its trace and
// positions read through the page, real touch and mouse input through the engine's driver, and
// screenshots checked for a drawn picture. Shared by the browser tests and the benchmark.
//
//   chromium  Debian's chromium, headless, through its DevTools protocol (puppeteer-core)
//   firefox   Debian's firefox-esr, headless on its own Xvfb (it has no GL driver without a
//             display), with its own PulseAudio null sink (no running sound without a server),
//             through WebDriver BiDi (puppeteer-core)
//   webkit    WebKitGTK's MiniBrowser on its own Xvfb (it has no headless mode), through
//             Debian's WebKitWebDriver (W3C WebDriver over HTTP); it is driven by touch only if
//             a touch action reaches a page as touch events (in WebKitGTK 2.50 it arrives as a
//             mouse)
//
// The contract. Tests use only what is written here, and where an engine may lack something they
// ask `engine.can`, never the engine's name; the driver behind a tab stays inside this file.
//
// engine = await launch(name)
//   name              'chromium', 'firefox' or 'webkit', for file names and messages only
//   can               what this engine and its driver can do, each true or false:
//     touch           a touch reaches the page as touch events (else tabs are driven by mouse)
//     multiTouch      two fingers down at once
//     beforeLoad      tab.beforeLoad(): a script in every document ahead of the page's own
//     tabs            several tabs: hide() puts another tab in front, and a tab the page opens
//                     can be waited for (engine.nextTab) and closed (engine.closeNextTab)
//     emulation       tab.setViewport() takes a device's pixel ratio and a phone's touch screen
//     installCheck    tab.installErrors(): the engine's own verdict on installing the site
//     safeArea        tab.setSafeArea(): screen insets (a notch, a home bar) for the page
//     isolated        engine.newTab(shape, { isolated: true }): a tab with a cache, storage and
//                     service workers of its own, as a new visitor has
//     strictSound     sound starts only from inside a touchend or click handler, as on an iPad
//                     (where it does not, a test can make the page as strict with beforeLoad)
//   newTab(shape, { isolated })  a Tab; shape is { viewport: { width, height, ...emulation },
//                     touch }; viewport and touch as far as `can` allows
//   nextTab(part)     resolves with the Tab of the next tab whose address includes `part`
//   closeNextTab(part)  closes that tab once it opens
//   close()           the engine and every helper it started
//
// tab
//   touch             whether down/move/up are a finger (else the mouse)
//   problems          console errors, page errors, failed and refused requests the engine saw
//                     (the page keeps its own list too: not every driver sees the console)
//   open(url), reload()   resolve once the page has loaded
//   eval(fn, ...args)     runs fn's source in the page with JSON arguments; resolves with its
//                     (awaited) JSON result, rejects with the page's error
//   beforeLoad(fn)    [beforeLoad]
//   down(finger, at), move(finger, at), up(finger, at)   real input at page point at = { x, y }
//                     (CSS pixels); a finger is a number, the mouse ignores it
//   hide(), show()    the page hidden (another tab in front, or the window minimised) and shown
//                     again, in front
//   screenshot()      a PNG of the page, as a Buffer
//   setViewport(v)    [emulation] a new shape for the page
//   installErrors()   [installCheck] the engine's reasons why the site cannot be installed
//   sibling(shape)    [isolated] another tab with this one's cache, storage and service workers
//   setSafeArea(insets)  [safeArea] { top, left, right, bottom } in CSS pixels
//   close()
'use strict';
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawn } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../web/serve.js');

const engines = ['chromium', 'firefox', 'webkit'];

// Software WebGL: CI machines have no GPU. Chromium refuses to start its sandbox as root (as CI
// runs), so only then does it go without; everyone else keeps that protection.
const chromiumArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--mute-audio', '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];

function findFile(what, candidates, hint) {
  for (const p of candidates) if (p && fs.existsSync(p)) return p;
  throw new Error(`no ${what} found (${hint})`);
}

const findChromium = () => findFile('Chromium', [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'],
  'install Debian\'s chromium, or set CHROMIUM');
const findFirefox = () => findFile('Firefox', [process.env.FIREFOX, '/usr/bin/firefox-esr', '/usr/bin/firefox'],
  'install Debian\'s firefox-esr, or set FIREFOX');
const findMiniBrowser = () => findFile('MiniBrowser', [process.env.MINIBROWSER,
  `/usr/lib/${os.arch() === 'arm64' ? 'aarch64' : 'x86_64'}-linux-gnu/webkit2gtk-4.1/MiniBrowser`],
  'install Debian\'s webkit2gtk-driver, or set MINIBROWSER');

// The site on 127.0.0.1 at a free port; onSent(path, bytes, status) hears of every file sent.
// `refused` lists every request answered with an error, which not every engine tells its page.
function startServer(dir, onSent) {
  return new Promise((resolve, reject) => {
    const refused = [];
    const server = serve(dir, '127.0.0.1', 0, (s, url) => resolve({ server: s, url, refused }), onSent).on('error', reject);
    server.on('request', (req, res) => res.on('finish', () => {
      if (res.statusCode >= 400) refused.push(`HTTP ${res.statusCode}: ${req.url}`);
    }));
  });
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

// Helper programs and the browsers die with this one however it ends (a ctest timeout kills with
// SIGKILL): tied.sh holds each and kills it once its standard input, a pipe from here, closes.
const tiedScript = path.join(__dirname, 'tied.sh');

// A helper program; with `fd3` its file descriptor 3 is a pipe to read from, with `out` its standard
// output (shell.stdout). stop() ends it and waits.
function tied(cmd, args, env, fd3 = false, out = false) {
  const shell = spawn(tiedScript, [cmd, ...args],
    { env: { ...process.env, ...env }, stdio: ['pipe', out ? 'pipe' : 'ignore', 'pipe', ...(fd3 ? ['pipe'] : [])] });
  let errors = '';
  shell.stderr.on('data', (d) => { errors = (errors + d).slice(-2000); });
  const ended = new Promise((r) => shell.on('exit', r));
  return {
    shell,
    errors: () => errors,
    exited: () => shell.exitCode !== null || shell.signalCode !== null,
    stop: () => { shell.stdin.end(); return ended; },
  };
}

// An X server of its own on the first free display number.
async function startDisplay() {
  const x = tied('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {}, true);
  const number = await new Promise((resolve, reject) => {
    let text = '';
    x.shell.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.trim());
    });
    x.shell.on('exit', () => reject(new Error(`Xvfb did not start: ${x.errors()}`)));
  });
  return { env: { DISPLAY: `:${number}` }, stop: x.stop };
}

// A PulseAudio daemon of its own with one null sink, in a runtime folder of its own.
async function startSoundServer() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dollroom-pulse-'));
  const socket = path.join(dir, 'native');
  const env = { XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: dir, HOME: dir, PULSE_STATE_PATH: dir };
  const pulse = tied('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=false',
    '--disable-shm=true', `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    '--load=module-null-sink'], env);
  const up = await eventually(() => fs.existsSync(socket) || pulse.exited(), (v) => v, 20, 50);
  if (!up || pulse.exited()) throw new Error(`PulseAudio did not start: ${pulse.errors()}`);
  return { env: { PULSE_SERVER: `unix:${socket}` },
    stop: async () => { await pulse.stop(); fs.rmSync(dir, { recursive: true, force: true }); } };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    }).on('error', reject);
  });
}

// The engine's problems that the page cannot see itself.
function watchPage(page, problems) {
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // A request refused by the policy fails with no reason given.
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} (${r.failure()?.errorText ?? 'refused'})`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
}

// Chromium and Firefox: one tab is one puppeteer page.
class PuppeteerTab {
  #engine;
  #page;
  #cdp = null;
  #fingers = new Map(); // finger -> where it is down (Chromium sends every finger each time)
  #other = null;
  #sibling = false; // closing it leaves the isolated cache and storage to the tab it came from

  constructor(engine, page, touch) {
    this.#engine = engine;
    this.#page = page;
    this.touch = touch;
    this.problems = [];
    watchPage(page, this.problems);
  }

  // Chromium's own protocol for this tab, for what puppeteer does not cover.
  async #session() {
    if (!this.#cdp) this.#cdp = await this.#page.target().createCDPSession();
    return this.#cdp;
  }

  async open(url) {
    if (this.#engine.name === 'chromium') await this.#session();
    await this.#page.goto(url, { waitUntil: 'load' });
  }

  reload() {
    return this.#page.reload({ waitUntil: 'load' });
  }

  eval(fn, ...args) {
    return this.#page.evaluate(fn, ...args);
  }

  beforeLoad(fn) {
    return this.#page.evaluateOnNewDocument(fn);
  }

  async screenshot() {
    return Buffer.from(await this.#page.screenshot({ type: 'png' }));
  }

  setViewport(viewport) {
    return this.#page.setViewport(viewport);
  }

  async installErrors() {
    const { installabilityErrors } = await (await this.#session()).send('Page.getInstallabilityErrors');
    return installabilityErrors.map((e) => e.errorId);
  }

  async setSafeArea(insets) {
    await (await this.#session()).send('Emulation.setSafeAreaInsetsOverride', { insets });
  }

  async down(finger, at) {
    if (!this.touch) {
      await this.#page.mouse.move(at.x, at.y);
      return this.#page.mouse.down();
    }
    this.#fingers.set(finger, at);
    return this.#touchEvent('touchStart', 'pointerDown', finger, at);
  }

  move(finger, at) {
    if (!this.touch) return this.#page.mouse.move(at.x, at.y);
    this.#fingers.set(finger, at);
    return this.#touchEvent('touchMove', 'pointerMove', finger, at);
  }

  async up(finger, at) {
    if (!this.touch) {
      await this.#page.mouse.move(at.x, at.y);
      return this.#page.mouse.up();
    }
    this.#fingers.delete(finger);
    return this.#touchEvent('touchEnd', 'pointerUp', finger, at);
  }

  #touchEvent(cdpType, bidiType, finger, at) {
    if (this.#cdp) {
      return this.#cdp.send('Input.dispatchTouchEvent', { type: cdpType,
        touchPoints: [...this.#fingers].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 8, radiusY: 8, force: 1 })) });
    }
    const action = bidiType === 'pointerUp' ? { type: bidiType, button: 0 }
      : { type: 'pointerMove', x: Math.round(at.x), y: Math.round(at.y) };
    const actions = bidiType === 'pointerDown' ? [action, { type: 'pointerDown', button: 0 }] : [action];
    return this.#page.mainFrame().browsingContext.performActions([
      { type: 'pointer', id: `finger${finger}`, parameters: { pointerType: 'touch' }, actions }]);
  }

  // Another tab in front hides this one.
  async hide() {
    this.#other = await this.#page.browserContext().newPage();
    await this.#other.bringToFront();
  }

  async show() {
    await this.#page.bringToFront();
    if (this.#other) await this.#other.close();
    this.#other = null;
  }

  async sibling(shape) {
    const page = await this.#page.browserContext().newPage();
    if (shape.viewport) await page.setViewport(shape.viewport);
    const tab = new PuppeteerTab(this.#engine, page, !!shape.touch);
    tab.#sibling = true;
    return tab;
  }

  // An isolated tab takes its cache and storage with it, and its siblings' too.
  async close() {
    const context = this.#page.browserContext();
    await this.#page.close();
    if (context !== this.#engine.browser.defaultBrowserContext() && !this.#sibling) await context.close();
  }
}

class PuppeteerEngine {
  constructor(name, browser, services) {
    this.name = name;
    this.browser = browser;
    this.services = services;
    const chromium = name === 'chromium';
    this.can = { touch: true, multiTouch: true, beforeLoad: true, tabs: true, emulation: chromium,
      installCheck: chromium, safeArea: chromium, isolated: chromium, strictSound: false };
  }

  static async launch(name) {
    if (name === 'chromium') {
      const browser = await puppeteer.launch({ executablePath: tiedScript, headless: true, args: chromiumArgs,
        env: { ...process.env, TIED_PROGRAM: findChromium() }, protocolTimeout: 120000 });
      return new PuppeteerEngine(name, browser, []);
    }
    const services = [];
    try {
      services.push(await startDisplay());
      services.push(await startSoundServer());
      const env = Object.assign({ ...process.env }, ...services.map((s) => s.env));
      const browser = await puppeteer.launch({ browser: 'firefox', executablePath: tiedScript, headless: true,
        env: { ...env, TIED_PROGRAM: findFirefox() }, protocolTimeout: 120000 });
      return new PuppeteerEngine(name, browser, services);
    } catch (e) {
      for (const s of services.reverse()) await s.stop();
      throw e;
    }
  }

  async newTab(shape, { isolated = false } = {}) {
    const context = isolated ? await this.browser.createBrowserContext() : this.browser.defaultBrowserContext();
    const page = await context.newPage();
    if (shape.viewport) await page.setViewport(shape.viewport);
    return new PuppeteerTab(this, page, !!shape.touch);
  }

  async nextTab(part) {
    const target = await this.browser.waitForTarget((t) => t.url().includes(part), { timeout: 10000 });
    return new PuppeteerTab(this, await target.page(), false);
  }

  async closeNextTab(part) {
    const target = await this.browser.waitForTarget((t) => t.url().includes(part), { timeout: 10000 });
    const page = await target.page();
    if (page) await page.close();
  }

  async close() {
    await this.browser.close();
    for (const s of this.services.reverse()) await s.stop();
  }
}

// WebKit: the one window of a WebDriver session.
class WebKitTab {
  #engine;
  #shape;

  constructor(engine, shape) {
    this.#engine = engine;
    this.#shape = shape;
    this.touch = !!shape.touch && engine.can.touch;
    this.problems = [];
  }

  async open(url) {
    await this.#engine.call('POST', '/window/rect', { width: this.#shape.viewport.width, height: this.#shape.viewport.height });
    await this.#engine.call('POST', '/url', { url });
  }

  reload() {
    return this.#engine.call('POST', '/refresh', {});
  }

  // As puppeteer's evaluate: the function's source runs in the page, its promise is awaited.
  async eval(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
        .then((v) => done([true, v === undefined ? null : v]), (e) => done([false, String(e && e.stack || e)]));`;
    const [ok, value] = await this.#engine.call('POST', '/execute/async', { script, args });
    if (!ok) throw new Error(`in the page: ${value}`);
    return value;
  }

  async screenshot() {
    return Buffer.from(await this.#engine.call('GET', '/screenshot'), 'base64');
  }

  #pointer(finger, actions) {
    return this.#engine.pointer(this.touch ? `finger${finger}` : 'mouse', this.touch ? 'touch' : 'mouse', actions);
  }

  down(finger, at) {
    return this.#pointer(finger, [{ type: 'pointerMove', x: Math.round(at.x), y: Math.round(at.y), origin: 'viewport' },
      { type: 'pointerDown', button: 0 }]);
  }

  move(finger, at) {
    return this.#pointer(finger, [{ type: 'pointerMove', x: Math.round(at.x), y: Math.round(at.y), origin: 'viewport' }]);
  }

  async up(finger, at) {
    await this.move(finger, at);
    return this.#pointer(finger, [{ type: 'pointerUp', button: 0 }]);
  }

  // A minimised window is a hidden page; setting its size again brings it back.
  hide() {
    return this.#engine.call('POST', '/window/minimize', {});
  }

  show() {
    return this.#engine.call('POST', '/window/rect', { width: this.#shape.viewport.width, height: this.#shape.viewport.height });
  }

  close() {}
}

class WebKitEngine {
  constructor(services, base) {
    this.name = 'webkit';
    this.services = services;
    this.base = base;
    this.can = { touch: false, multiTouch: false, beforeLoad: false, tabs: false, emulation: false,
      installCheck: false, safeArea: false, isolated: false, strictSound: true };
  }

  static async launch() {
    const services = [];
    try {
      const display = await startDisplay();
      services.push(display);
      const port = await freePort();
      const driver = tied('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], display.env);
      services.push(driver);
      const engine = new WebKitEngine(services, `http://127.0.0.1:${port}`);
      const up = await eventually(() => engine.call('GET', '/status', undefined, true).then(() => true, () => driver.exited()),
        (v) => v, 20, 50);
      if (!up || driver.exited()) throw new Error(`WebKitWebDriver did not start: ${driver.errors()}`);
      const session = await engine.call('POST', '/session', { capabilities: { alwaysMatch: {
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: findMiniBrowser(), args: ['--automation'] } } } }, true);
      engine.session = `/session/${session.sessionId}`;
      engine.can.touch = engine.can.multiTouch = await engine.touchReachesPages();
      return engine;
    } catch (e) {
      for (const s of services.reverse()) await s.stop();
      throw e;
    }
  }

  // One W3C WebDriver command; `bare` paths are not inside the session.
  async call(method, what, body, bare = false) {
    const r = await fetch(this.base + (bare ? '' : this.session) + what, { method,
      headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
    const answer = await r.json();
    if (!r.ok) throw new Error(`WebDriver ${method} ${what}: ${answer.value?.error}: ${answer.value?.message}`);
    return answer.value;
  }

  newTab(shape) {
    return new WebKitTab(this, shape);
  }

  pointer(id, type, actions) {
    return this.call('POST', '/actions', { actions: [{ type: 'pointer', id, parameters: { pointerType: type }, actions }] });
  }

  // Whether a touch action arrives in a page as touch events, tried on an empty page.
  async touchReachesPages() {
    await this.call('POST', '/url', { url: 'about:blank' });
    const tab = new WebKitTab(this, { touch: false });
    await tab.eval(() => {
      window.seen = [];
      for (const type of ['touchstart', 'mousedown']) document.addEventListener(type, () => window.seen.push(type));
    });
    await this.pointer('probe', 'touch', [{ type: 'pointerMove', x: 10, y: 10, origin: 'viewport' },
      { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
    await this.call('DELETE', '/actions');
    const seen = await eventually(() => tab.eval(() => window.seen), (list) => list.length > 0, 5);
    return seen.includes('touchstart');
  }

  async close() {
    if (this.session) await this.call('DELETE', '').catch(() => {});
    for (const s of this.services.reverse()) await s.stop();
  }
}

function launch(name = 'chromium') {
  if (name === 'webkit') return WebKitEngine.launch();
  if (engines.includes(name)) return PuppeteerEngine.launch(name);
  throw new Error(`unknown engine "${name}" (${engines.join(', ')})`);
}

// One game in a tab: what went wrong on it, its trace so far, and input at the game's own positions.
class GamePage {
  constructor(tab) {
    this.tab = tab;
    this.touch = tab.touch;
    this.trace = [];
  }

  get problems() {
    return this.tab.problems;
  }

  set problems(list) {
    this.tab.problems.length = 0;
    this.tab.problems.push(...list);
  }

  open(url) {
    return this.tab.open(url);
  }

  // New trace lines since the last look, added to this.trace.
  async poll() {
    const text = await this.tab.eval(() => (window.Module && window.Module.dollroom && window.Module.dollroom.started)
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
    return this.tab.eval(() => window.Module.dollroom.dump());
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
    const at = await this.tab.eval((q) => window.Module.dollroom.point(q), p);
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

  press(at, finger = 0) {
    return this.tab.down(finger, at);
  }

  move(at, finger = 0) {
    return this.tab.move(finger, at);
  }

  release(at, finger = 0) {
    return this.tab.up(finger, at);
  }
}

// The pixels of a PNG as the engines write their screenshots (8-bit RGB or RGBA, not interlaced).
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

// The share of pixels two screenshots of one size do not have alike.
function changedShare(a, b) {
  const x = decodePng(a), y = decodePng(b);
  if (x.width !== y.width || x.height !== y.height) return 1;
  let changed = 0;
  for (let i = 0; i < x.pixels.length; i += x.channels) {
    if (x.pixels[i] !== y.pixels[i] || x.pixels[i + 1] !== y.pixels[i + 1] || x.pixels[i + 2] !== y.pixels[i + 2]) ++changed;
  }
  return changed / (x.width * x.height);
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
  const png = await game.tab.screenshot();
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, `${name}.png`), png);
  const colours = colourCount(png);
  if (colours < 8) throw new Error(`screenshot ${name}: the canvas looks blank (${colours} colours)`);
}

module.exports = { engines, startServer, launch, GamePage, screenshot, changedShare, sleep, eventually, tied, freePort };
