#!/usr/bin/env node
// The web build as static hosts serve it, in Debian's headless Chromium:
//   node host_test.js PART SITE_DIR SOURCE_DIR
// update:       on `python3 -m http.server` (no cache headers) with files some days old, a new
//               build comes in behind the kept one as it plays and plays from the next visit, and
//               offline after that; a new build whose program is cut short on the server never
//               replaces the kept one.
// slow:         on a host that caches as CDNs do, a returning visitor's kept build starts at once
//               while the new one trickles in at 3 kB/s, and while the server accepts but never
//               answers; the new build takes over behind it; a first visit on a slow link shows
//               its progress.
// deploy:       on that host, a first visit during a deploy (the new page, the old program) fails
//               in words; once the deploy is done, "Try again" and a new start each play the new
//               build, past the year the host let the browser keep the wrong file.
// failures:     the program's script, the program and its data each missing, cut short, lost with
//               the server mid-load, or replaced by an HTML page: the page's own words and a large
//               retry button, which starts the game once the file is back.
// privacy:      the privacy policy opened from the game's parents' panel is the build's own page,
//               offline too.
// precompressed: a host that reads _headers and sends the .br/.gz copies beside each file: the
//               headers, the bytes over the wire, the game and its offline copy.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const zlib = require('zlib');
const { execFile } = require('child_process');
const { promisify } = require('util');
const crypto = require('crypto');
const { launch, GamePage, sleep, eventually, tied } = require('./browser.js');

const partNames = ['update', 'slow', 'deploy', 'failures', 'privacy', 'precompressed'];
const [part, site, source] = process.argv.slice(2);
if (!part || !site || !source) {
  console.error(`usage: host_test.js ${partNames.join('|')} SITE_DIR SOURCE_DIR`);
  process.exit(2);
}

function check(ok, what) {
  if (!ok) throw new Error(what);
}

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'dollroom-host-'));
// Copies a site (without its .gz/.br copies, which python's server never sends) and makes every
// file some days old (touch -d '10 days ago'), as on a site put up a while ago.
function putUp(from, to, days = 10) {
  const old = new Date(Date.now() - days * 24 * 3600 * 1000);
  fs.rmSync(to, { recursive: true, force: true });
  fs.mkdirSync(to, { recursive: true });
  for (const name of fs.readdirSync(from)) {
    if (/\.(gz|br)$/.test(name)) continue;
    fs.copyFileSync(path.join(from, name), path.join(to, name));
    fs.utimesSync(path.join(to, name), old, old);
  }
}

// Python's own static server on 127.0.0.1, tied to this test as the browsers are (it ends with
// the test however the test ends); resolves once it listens.
const servers = [];
function pythonServer(dir) {
  return new Promise((resolve, reject) => {
    const python = tied('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir], {}, false, true);
    servers.push(python);
    const requests = [];
    python.shell.stderr.on('data', (d) => {
      for (const m of d.toString().matchAll(/"GET (\S+) [^"]*" (\d+)/g)) requests.push(`${m[1]} ${m[2]}`);
    });
    python.shell.stdout.on('data', (d) => {
      const m = /port (\d+)/.exec(d.toString());
      if (m) resolve({ url: `http://127.0.0.1:${m[1]}/`, requests, stop: python.stop });
    });
    python.shell.on('error', reject);
    python.shell.on('exit', (code) => reject(new Error(`python3 -m http.server exited (${code}): ${python.errors()}`)));
  });
}

// The types a host sends by file ending: the same as the game's own server's.
const { types } = require('../../web/serve.js');

// The rules of a _headers file: [{ pattern: RegExp, headers: [[name, value]] }].
function readHeaderRules(file) {
  const rules = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line.trim() || line.trim().startsWith('#')) continue;
    if (!/^\s/.test(line)) {
      const glob = line.trim().replace(/[.+?^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*');
      rules.push({ pattern: new RegExp(`^${glob}$`), headers: [] });
    } else {
      const at = line.indexOf(':');
      rules[rules.length - 1].headers.push([line.slice(0, at).trim(), line.slice(at + 1).trim()]);
    }
  }
  return rules;
}

// A static host on 127.0.0.1. Plain, it answers as python's server does (type by name, no cache
// headers). With `host`, it reads the site's _headers and sends FILE.br or FILE.gz where the
// browser takes them (of `encodings`), as hosts with precompressed files do. With `cdn`, it lets
// browsers keep every file an hour and all but sw.js a year ("immutable"), as CDNs are often
// set up. With `fault`, one file goes wrong. The host's `rate` (bytes a second, 0 for no limit)
// can change while it serves, and so can `hang`, the paths it takes requests for but never
// answers. sent(path, status, headers, bytes) hears of every answer.
function staticHost(dir, { host = false, cdn = false, encodings = ['br', 'gzip'], fault = null, sent = () => {} } = {}) {
  const rules = host ? readHeaderRules(path.join(dir, '_headers')) : [];
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    let rel = new URL(req.url, 'http://x').pathname;
    if (rel.endsWith('/')) rel += 'index.html';
    if (self.hang.includes(rel)) return;
    const file = path.join(dir, path.normalize(rel));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || (fault && fault.path === rel && fault.kind === '404')) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      sent(rel, 404, {}, 0);
      return;
    }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
    let body = fs.readFileSync(file);
    for (const rule of rules) {
      if (rule.pattern.test(rel)) for (const [k, v] of rule.headers) headers[k] = v;
    }
    if (cdn) headers['Cache-Control'] = rel === '/sw.js' ? 'max-age=3600' : 'max-age=31536000, immutable';
    if (host) {
      const accepts = req.headers['accept-encoding'] || '';
      for (const [name, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
        if (encodings.includes(name) && new RegExp(`\\b${name}\\b`).test(accepts) && fs.existsSync(file + suffix)) {
          body = fs.readFileSync(file + suffix);
          headers['Content-Encoding'] = name;
          break;
        }
      }
      headers['Vary'] = 'Accept-Encoding';
      // As hosts do: a tag per file and encoding, and "not modified" for a copy still current.
      headers['ETag'] = `"${crypto.createHash('sha1').update(body).digest('hex')}"`;
      if (req.headers['if-none-match'] === headers['ETag']) {
        res.writeHead(304, headers).end();
        sent(rel, 304, headers, 0);
        return;
      }
    }
    if (fault && fault.path === rel && fault.kind === 'type') {
      body = Buffer.from('<!doctype html><html><body><h1>Page not found</h1></body></html>\n');
      headers['Content-Type'] = 'text/html';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    if (fault && fault.path === rel && (fault.kind === 'cut' || fault.kind === 'gone')) {
      // Half the body, then the connection drops; 'gone' takes the whole server with it.
      res.write(body.subarray(0, body.length >> 1), () => {
        res.destroy();
        if (fault.kind === 'gone') stop();
      });
      sent(rel, 200, headers, body.length >> 1);
      return;
    }
    sent(rel, 200, headers, body.length);
    // A slow link: a tenth of a second's worth at a time.
    const trickle = (at) => {
      if (res.destroyed) return;
      if (!self.rate) return res.end(body.subarray(at));
      const next = Math.min(body.length, at + Math.max(1, Math.round(self.rate / 10)));
      res.write(body.subarray(at, next));
      if (next < body.length) setTimeout(trickle, 100, next);
      else res.end();
    };
    trickle(0);
  });
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  const stop = () => new Promise((r) => {
    server.close(r);
    for (const s of sockets) s.destroy();
  });
  const self = { rate: 0, hang: [], stop };
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    self.url = `http://127.0.0.1:${server.address().port}/`;
    resolve(self);
  }));
}

const desktop = { viewport: { width: 1280, height: 720 }, touch: false };
const phone = { viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, touch: true };

// What a page is running: started or not, the build's marks, the failure shown, the offline copy,
// the loading bar, the page's own problems.
function state(tab) {
  return tab.eval(async () => {
    const m = window.Module;
    const retry = document.getElementById('retry');
    const box = retry && retry.getBoundingClientRect();
    return {
      started: !!(m && m.dollroom && m.dollroom.started),
      page: document.documentElement.dataset.build || null,
      program: window.dollroomProgram || null,
      controlled: !!navigator.serviceWorker.controller,
      caches: await caches.keys(),
      message: document.getElementById('message').hidden ? '' : document.getElementById('message').textContent,
      failure: (m && m.dollroom && m.dollroom.failure) || null,
      retry: box ? { x: box.x + box.width / 2, y: box.y + box.height / 2, width: box.width, height: box.height } : null,
      bar: parseFloat(document.getElementById('fill').style.width) || 0,
      problems: m && m.dollroom ? m.dollroom.problems() : [],
    };
  }).catch(() => null); // between a reload and the next page
}

// A visit in a new tab (or in `tab`): resolves with the tab once `ok(state)` holds.
async function visit(engine, url, ok, what, { seconds = 40, tab = null, isolated = false, shape = desktop } = {}) {
  tab = tab || await engine.newTab(shape, { isolated });
  await tab.open(url).catch(() => {});
  const last = await eventually(() => state(tab), (s) => s && ok(s), seconds, 100);
  if (!last || !ok(last)) {
    await tab.close();
    throw new Error(`${what}: the page shows ${JSON.stringify(last)}`);
  }
  return tab;
}

async function tapRetry(tab) {
  const s = await state(tab);
  check(s && s.retry, `no retry button to tap: ${JSON.stringify(s)}`);
  await tab.down(0, s.retry);
  await sleep(80);
  await tab.up(0, s.retry);
}

// Builds A, B and C of the same program with a mark in the page's script and in the program's,
// each assembled by the build's own site script. With `bigger`, the .wasm carries a custom
// section with the mark (a program of another size, as another build's is).
async function markedBuild(tag, { cutScript = false, bigger = false } = {}) {
  const dir = path.join(tmp, tag);
  const page = path.join(dir, 'page'), program = path.join(dir, 'program');
  fs.cpSync(path.join(source, 'web/page'), page, { recursive: true });
  fs.appendFileSync(path.join(page, 'page.js'), `document.documentElement.dataset.build = '${tag}';\n`);
  fs.mkdirSync(program);
  for (const suffix of ['.wasm', '.data']) fs.copyFileSync(path.join(site, `dollroom${suffix}`), path.join(program, `dollroom${suffix}`));
  if (bigger) {
    const body = Buffer.concat([Buffer.from([4]), Buffer.from('mark'), Buffer.from(`build ${tag}`)]);
    fs.appendFileSync(path.join(program, 'dollroom.wasm'), Buffer.concat([Buffer.from([0, body.length]), body]));
  }
  fs.writeFileSync(path.join(program, 'dollroom.js'),
    fs.readFileSync(path.join(site, 'dollroom.js'), 'utf8') + `window.dollroomProgram = '${tag}';\n`);
  const out = path.join(dir, 'site');
  await promisify(execFile)(process.env.CMAKE || 'cmake', [`-DOUT=${out}`, `-DPROGRAM=${path.join(program, 'dollroom')}`,
    `-DPAGE=${page}`, `-DHOST=${path.join(source, 'web/host')}`, '-DCONTACT=privacy@example.org',
    `-DNODE=${process.execPath}`, '-P', path.join(source, 'cmake/web_site.cmake')]);
  if (cutScript) {
    const script = path.join(out, 'dollroom.js');
    fs.truncateSync(script, fs.statSync(script).size >> 1);
  }
  return { site: out, cache: `dollroom-${/var CACHE = 'dollroom-([0-9a-f]+)'/.exec(fs.readFileSync(path.join(out, 'sw.js'), 'utf8'))[1]}` };
}

const plays = (tag) => (s) => s.started && s.page === tag && s.program === tag;
const runs = (tag, cache) => (s) => plays(tag)(s) && s.controlled && s.caches.length === 1 && s.caches[0] === cache;
// Still playing `tag` while the offline copy has become `cache`'s.
const behind = (tag, cache) => (s) => plays(tag)(s) && s.caches.length === 1 && s.caches[0] === cache;

async function update(engine) {
  const [a, b, c] = await Promise.all([markedBuild('A'), markedBuild('B'), markedBuild('C', { cutScript: true })]);
  const www = path.join(tmp, 'www');
  // Each build a day newer than the one before: the server tells the browser whether sw.js
  // changed by its time, to the second, and a visit can take less than one.
  putUp(a.site, www, 12);
  const server = await pythonServer(www);
  // A visit that must show `ok` (once the server has sent `until`); the files sent meanwhile.
  const step = async (ok, what, until = null) => {
    server.requests.length = 0;
    try {
      const tab = await visit(engine, server.url, ok, what);
      if (until) await eventually(() => server.requests.includes(until), (v) => v, 20);
      const last = await state(tab);
      await tab.close();
      check(last && ok(last), `${what}: then the page shows ${JSON.stringify(last)}`);
    } catch (e) {
      throw new Error(`${e.message}\n  the server sent: ${server.requests.join(', ')}`);
    }
    return server.requests;
  };
  // Visit 1 keeps A offline.
  await step(runs('A', a.cache), 'visit 1 on build A');
  // B is put up. Visit 2 plays A at once; B comes in behind it and takes over the offline copy.
  putUp(b.site, www, 11);
  let sent = await step(behind('A', b.cache), 'visit 2 after build B was put up');
  check(sent.includes('/dollroom.js 200'), `B's program was never fetched: ${sent.join(', ')}`);
  await step(runs('B', b.cache), 'visit 3 after build B came in');
  // C's program is cut short on the server: its offline copy is never made, B keeps playing.
  putUp(c.site, www, 10);
  await step(runs('B', b.cache), 'a visit while C is put up with its program cut short', '/dollroom.js 200');
  await sleep(1000);
  await step(runs('B', b.cache), 'the visit after that');
  // Offline: B.
  await server.stop();
  await step(runs('B', b.cache), 'offline after build B');
  console.log('ok: a new build comes in behind the kept one past the HTTP cache and plays from the next visit, ' +
    'offline after; a cut-short one is never kept');
}

// From the page's load to its first frame, in seconds, and the tab.
async function timedVisit(engine, url, ok, what, seconds) {
  const begun = Date.now();
  const tab = await visit(engine, url, ok, what, { seconds });
  return { tab, took: (Date.now() - begun) / 1000 };
}

async function slow(engine) {
  const [a, b, c] = await Promise.all([markedBuild('A'), markedBuild('B'), markedBuild('C')]);
  const www = path.join(tmp, 'www');
  putUp(a.site, www);
  const host = await staticHost(www, { cdn: true });
  try {
    await (await visit(engine, host.url, runs('A', a.cache), 'visit 1 on build A')).close();
    // A new build on a link of 3 kB/s (a minute for the page's own files alone): the kept build
    // starts at once, the new one comes in behind it, and takes over once it is whole.
    putUp(b.site, www);
    host.rate = 3000;
    const at3k = await timedVisit(engine, host.url, plays('A'), 'a visit at 3 kB/s after B was put up', 4);
    host.rate = 0;
    const last = await eventually(() => state(at3k.tab), (s) => s && behind('A', b.cache)(s), 60);
    check(last && behind('A', b.cache)(last), `B never came in behind the playing A: the page shows ${JSON.stringify(last)}`);
    await at3k.tab.close();
    await (await visit(engine, host.url, runs('B', b.cache), 'the visit after B came in')).close();
    // C put up on a server that takes the update check but never answers it: B starts at once.
    putUp(c.site, www);
    host.hang = ['/sw.js'];
    const hung = await timedVisit(engine, host.url, runs('B', b.cache), 'a visit while the server does not answer', 4);
    await hung.tab.close();
    host.hang = [];
    // A first visit at 50 kB/s: the bar moves while the program comes in.
    host.rate = 50000;
    const first = await engine.newTab(desktop, { isolated: true });
    await first.open(host.url);
    const bars = [];
    for (let i = 0; i < 4; ++i) {
      await sleep(1000);
      bars.push((await state(first)).bar);
    }
    await first.close();
    check(bars[0] > 0 && bars[3] > bars[0] && bars[3] < 100, `the loading bar of a first visit at 50 kB/s: ${bars.join('%, ')}%`);
    console.log(`ok: a kept build starts in ${at3k.took.toFixed(1)} s while a new one comes in at 3 kB/s, and in ` +
      `${hung.took.toFixed(1)} s while the server does not answer; the new build takes over behind it; ` +
      `a first visit's bar moves (${bars.join('%, ')}%)`);
  } finally {
    await host.stop();
  }
}

async function deploy(engine) {
  check(engine.can.isolated, 'this engine has no tabs of their own to visit as a new visitor');
  // The old build and the new one, each program of its own size.
  const [a, b] = await Promise.all([markedBuild('A', { bigger: true }), markedBuild('B')]);
  const www = path.join(tmp, 'www');
  const halfway = () => {
    putUp(b.site, www);
    fs.copyFileSync(path.join(a.site, 'dollroom.wasm'), path.join(www, 'dollroom.wasm'));
  };
  const host = await staticHost(www, { cdn: true });
  const failedInWords = (s) => !!s.retry && /could not download/.test(s.message);
  try {
    for (const how of ['"Try again"', 'a new start']) {
      halfway();
      const tab = await visit(engine, host.url, failedInWords, `a first visit during the deploy (then ${how})`, { isolated: true });
      putUp(b.site, www); // the deploy is done
      try {
        if (how === '"Try again"') {
          await tapRetry(tab);
          const after = await eventually(() => state(tab), (s) => s && plays('B')(s), 30);
          check(after && plays('B')(after), `after the deploy, ${how} shows ${JSON.stringify(after)}`);
        } else {
          const next = await visit(engine, host.url, plays('B'), `after the deploy, ${how}`, { tab: await tab.sibling(desktop) });
          await next.close();
        }
      } finally {
        await tab.close();
      }
    }
    console.log('ok: a visit during a deploy fails in words; after it, "Try again" and a new start play the new build ' +
      'past a year-long cache');
  } finally {
    await host.stop();
  }
}

async function failures(engine) {
  const cases = [];
  for (const file of ['/dollroom.js', '/dollroom.wasm', '/dollroom.data'])
    for (const kind of ['404', 'cut', 'gone', 'type']) cases.push({ path: file, kind });
  const problems = [];
  for (const fault of cases) {
    const host = await staticHost(site, { fault });
    const tab = await engine.newTab(phone, { isolated: true });
    try {
      await tab.open(host.url);
      const s = await eventually(() => state(tab), (v) => v && (v.retry || v.started), 30, 100);
      const name = path.basename(fault.path);
      if (!s || !s.retry) problems.push(`${name} ${fault.kind}: no retry button; the page shows ${JSON.stringify(s)}`);
      // With the server gone, whichever download was still running may be the first to fail.
      else if (!/could not download/.test(s.message) || !s.failure || !s.failure.startsWith(fault.kind === 'gone' ? 'dollroom.' : name))
        problems.push(`${name} ${fault.kind}: message "${s.message}", reason "${s.failure}"`);
      else if (s.retry.width < 57 || s.retry.height < 57) // 9 mm at a phone's 160 CSS pixels an inch
        problems.push(`${name} ${fault.kind}: the retry button is ${s.retry.width}x${s.retry.height} CSS pixels`);
      else if (fault.kind === '404' && fault.path === '/dollroom.data') {
        // The file is back (the server reads its fault at each request): the button starts the game.
        fault.kind = 'none';
        await tapRetry(tab);
        const after = await eventually(() => state(tab), (v) => v && v.started, 30, 100);
        if (!after || !after.started) problems.push(`${name}: after the retry the page shows ${JSON.stringify(after)}`);
      }
    } finally {
      await tab.close();
      await host.stop();
    }
  }
  check(problems.length === 0, problems.join('\n'));
  console.log(`ok: ${cases.length} failed downloads end in words and a retry button; the retry starts the game`);
}

async function privacy(engine) {
  const www = path.join(tmp, 'www');
  putUp(site, www);
  const server = await pythonServer(www);
  await (await visit(engine, server.url, (s) => s.started && s.controlled, 'the first visit')).close();
  await server.stop();
  // Offline: the game, then the policy from its parents' panel (held for 3 s).
  const game = new GamePage(await engine.newTab(desktop));
  await game.open(server.url);
  await game.waitScene('main', 40);
  const at = await game.point('Parents');
  await game.press(at);
  await game.waitActive('Parents Panel');
  await game.release(at);
  await sleep(300);
  const opened = engine.nextTab('/privacy-policy.html');
  await game.tap('Parents Panel/Privacy Policy');
  const link = await game.waitFor('the privacy address', (e) => e.event === 'url');
  check(link.url === 'privacy-policy.html' && link.opened, `the game opened ${JSON.stringify(link)}`);
  const tab = await opened;
  const text = await eventually(() => tab.eval(() => document.body.innerText).catch(() => ''), (t) => /privacy policy/i.test(t), 10);
  const contact = await tab.eval(() => document.querySelector('a[href^="mailto:"]')?.getAttribute('href'));
  for (const said of ['No network', 'No ads', 'No accounts', 'No saved data', 'collects nothing'])
    check(text.includes(said), `the privacy policy does not say "${said}":\n${text}`);
  check(/^mailto:[^@\s]+@[^@\s]+$/.test(contact || ''), `the privacy policy's contact is ${contact}`);
  check(game.problems.length === 0, game.problems.join('\n'));
  console.log(`ok: the game's privacy policy is the build's own page, offline too (contact ${contact})`);
}

// Every .br and .gz copy beside a file holds that file.
function copiesMatch(dir) {
  const wrong = [];
  for (const name of fs.readdirSync(dir)) {
    const m = /^(.*)\.(br|gz)$/.exec(name);
    if (!m || !fs.existsSync(path.join(dir, m[1]))) continue;
    const packed = fs.readFileSync(path.join(dir, name));
    let bytes;
    try {
      bytes = m[2] === 'br' ? zlib.brotliDecompressSync(packed) : zlib.gunzipSync(packed);
    } catch (e) {
      wrong.push(`${name} does not unpack (${e.message})`);
      continue;
    }
    if (!bytes.equals(fs.readFileSync(path.join(dir, m[1])))) wrong.push(`${name} is not ${m[1]} (an old copy?)`);
  }
  return wrong;
}

async function precompressed(engine) {
  const stale = copiesMatch(site);
  check(stale.length === 0, `precompressed copies that do not hold their file:\n  ${stale.join('\n  ')}`);
  // Hosts that send brotli where the browser takes it, and hosts that have only gzip.
  const figures = [];
  for (const encodings of [['br', 'gzip'], ['gzip']]) {
    const answers = [];
    const host = await staticHost(site, { host: true, encodings,
      sent: (p, status, headers, bytes) => answers.push({ p, status, headers, bytes }) });
    const tab = await visit(engine, host.url, (s) => s.started && s.controlled, `the first visit (${encodings.join(', ')})`,
      { isolated: true });
    try {
      const seen = await state(tab);
      check(seen.problems.length === 0, `the page saw problems (${encodings.join(', ')}):\n  ${seen.problems.join('\n  ')}`);
      const wire = answers.reduce((n, a) => n + a.bytes, 0);
      const raw = answers.reduce((n, a) => n + (a.status === 200 ? fs.statSync(path.join(site, a.p === '/' ? 'index.html' : a.p)).size : 0), 0);
      const of = (p) => answers.filter((a) => a.p === p);
      for (const [p, type] of [['/dollroom.wasm', 'application/wasm'], ['/dollroom.data', null], ['/dollroom.js', null]]) {
        for (const a of of(p)) {
          check(encodings.includes(a.headers['Content-Encoding']), `${p} was sent without compression`);
          if (type) check(a.headers['Content-Type'] === type, `${p} was sent as ${a.headers['Content-Type']}`);
        }
      }
      for (const p of ['/sw.js', '/', '/index.html', '/page.js']) {
        for (const a of of(p)) check(a.headers['Cache-Control'] === 'no-cache', `${p} was sent with Cache-Control ${a.headers['Cache-Control']}`);
      }
      check(of('/sw.js').length > 0 && of('/dollroom.wasm').length > 0, `not every file was asked for: ${answers.map((a) => a.p).join(', ')}`);
      check(wire < raw / 2, `${wire} bytes over the wire for ${raw} bytes of files`);
      await host.stop();
      // The offline copy, filled from the compressed answers, holds the real files.
      await visit(engine, host.url, (s) => s.started && s.controlled, `the offline visit (${encodings.join(', ')})`,
        { tab: await tab.sibling(desktop) });
      const used = [...new Set(answers.map((a) => a.headers['Content-Encoding']).filter(Boolean))].join(', ');
      figures.push(`${used}: ${(wire / 1e6).toFixed(2)} MB over the wire for ${(raw / 1e6).toFixed(2)} MB of files`);
    } finally {
      await tab.close();
      await host.stop();
    }
  }
  console.log(`ok: precompressed (${figures.join('; ')}), the offline copy included`);
}

async function main() {
  const parts = { update, slow, deploy, failures, privacy, precompressed };
  check(parts[part], `unknown part "${part}"`);
  const engine = await launch('chromium');
  try {
    await parts[part](engine);
  } finally {
    await engine.close();
    for (const server of servers) await server.stop();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(`host test (${part}) failed: ${e.message}`);
  process.exit(1);
});
