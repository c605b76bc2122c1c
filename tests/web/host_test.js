#!/usr/bin/env node
// The web build as static hosts serve it, in Debian's headless Chromium:
//   node host_test.js PART SITE_DIR SOURCE_DIR
// update:       on `python3 -m http.server` (no cache headers) with files some days old, a new
//               build reaches the game by the next visit, and offline after that; a new build
//               whose program is cut short on the server never replaces the kept one.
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
const { spawn, execFile } = require('child_process');
const { promisify } = require('util');
const crypto = require('crypto');
const { launch, GamePage, sleep, eventually } = require('./browser.js');

const [part, site, source] = process.argv.slice(2);
if (!part || !site || !source) {
  console.error('usage: host_test.js update|failures|privacy|precompressed SITE_DIR SOURCE_DIR');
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

// Python's own static server on 127.0.0.1; resolves once it listens.
function pythonServer(dir) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    const requests = [];
    child.stderr.on('data', (d) => {
      for (const m of d.toString().matchAll(/"GET (\S+) [^"]*" (\d+)/g)) requests.push(`${m[1]} ${m[2]}`);
    });
    child.stdout.on('data', (d) => {
      const m = /port (\d+)/.exec(d.toString());
      if (m) resolve({ url: `http://127.0.0.1:${m[1]}/`, requests,
        stop: () => new Promise((r) => { child.once('exit', r); child.kill(); }) });
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`python3 -m http.server exited (${code})`)));
  });
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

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
// browser takes them, as hosts with precompressed files do. With `fault`, one file goes wrong.
// sent(path, status, headers, bytes) hears of every answer.
function staticHost(dir, { host = false, fault = null, sent = () => {} } = {}) {
  const rules = host ? readHeaderRules(path.join(dir, '_headers')) : [];
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    let rel = new URL(req.url, 'http://x').pathname;
    if (rel.endsWith('/')) rel += 'index.html';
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
    if (host) {
      const accepts = req.headers['accept-encoding'] || '';
      for (const [name, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
        if (new RegExp(`\\b${name}\\b`).test(accepts) && fs.existsSync(file + suffix)) {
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
    res.end(body);
    sent(rel, 200, headers, body.length);
  });
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  const stop = () => new Promise((r) => {
    server.close(r);
    for (const s of sockets) s.destroy();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, stop })));
}

// What a page is running: started or not, the build's marks, the failure shown, the offline copy.
function state(page) {
  return page.evaluate(async () => {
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
      retry: box ? { width: box.width, height: box.height } : null,
    };
  }).catch(() => null); // between a reload and the next page
}

// A new visit in a new tab: resolves with the page once `ok(state)` holds.
async function visit(browser, url, ok, what, seconds = 40) {
  const page = await browser.newPage();
  await page.goto(url, { waitUntil: 'load' }).catch(() => {});
  const last = await eventually(() => state(page), (s) => s && ok(s), seconds, 200);
  if (!last || !ok(last)) {
    await page.close();
    throw new Error(`${what}: the page shows ${JSON.stringify(last)}`);
  }
  return page;
}

// Builds A, B and C of the same program with a mark in the page's script and in the program's,
// each assembled by the build's own site script.
async function markedBuild(tag, { cutScript = false } = {}) {
  const dir = path.join(tmp, tag);
  const page = path.join(dir, 'page'), program = path.join(dir, 'program');
  fs.cpSync(path.join(source, 'web/page'), page, { recursive: true });
  fs.appendFileSync(path.join(page, 'page.js'), `document.documentElement.dataset.build = '${tag}';\n`);
  fs.mkdirSync(program);
  for (const suffix of ['.wasm', '.data']) fs.copyFileSync(path.join(site, `dollroom${suffix}`), path.join(program, `dollroom${suffix}`));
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

const runs = (tag, cache) => (s) => s.started && s.page === tag && s.program === tag &&
  s.controlled && s.caches.length === 1 && s.caches[0] === cache;

async function update(browser) {
  const [a, b, c] = await Promise.all([markedBuild('A'), markedBuild('B'), markedBuild('C', { cutScript: true })]);
  const www = path.join(tmp, 'www');
  // Each build a day newer than the one before: the server tells the browser whether sw.js
  // changed by its time, to the second, and a visit can take less than one.
  putUp(a.site, www, 12);
  const server = await pythonServer(www);
  // A visit that must show `ok`; the files the server sent meanwhile.
  const step = async (ok, what) => {
    server.requests.length = 0;
    try {
      await (await visit(browser, server.url, ok, what)).close();
    } catch (e) {
      throw new Error(`${e.message}\n  the server sent: ${server.requests.join(', ')}`);
    }
    return server.requests;
  };
  // Visit 1 keeps A offline.
  await step(runs('A', a.cache), 'visit 1 on build A');
  // B is put up. Visit 2 runs it (the page may reload into it once).
  putUp(b.site, www, 11);
  let sent = await step(runs('B', b.cache), 'visit 2 after build B was put up');
  check(sent.includes('/dollroom.js 200'), `B's program was never fetched: ${sent.join(', ')}`);
  // C's program is cut short on the server: its offline copy is never made, B keeps playing.
  putUp(c.site, www, 10);
  sent = await step(runs('B', b.cache), 'a visit while C is put up with its program cut short');
  check(sent.includes('/dollroom.js 200'), `C's program was never asked for: ${sent.join(', ')}`);
  // Offline: B.
  await server.stop();
  await step(runs('B', b.cache), 'offline after build B');
  console.log('ok: a new build arrives by the next visit past the HTTP cache, offline after; a cut-short one is never kept');
}

async function failures(browser) {
  const cases = [];
  for (const file of ['/dollroom.js', '/dollroom.wasm', '/dollroom.data'])
    for (const kind of ['404', 'cut', 'gone', 'type']) cases.push({ path: file, kind });
  const problems = [];
  for (const fault of cases) {
    const context = await browser.createBrowserContext();
    const host = await staticHost(site, { fault });
    try {
      const page = await context.newPage();
      await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      await page.goto(host.url, { waitUntil: 'load' });
      const s = await eventually(() => state(page), (v) => v && (v.retry || v.started), 30, 100);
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
        await page.tap('#retry');
        const after = await eventually(() => state(page), (v) => v && v.started, 30, 100);
        if (!after || !after.started) problems.push(`${name}: after the retry the page shows ${JSON.stringify(after)}`);
      }
    } finally {
      await host.stop();
      await context.close();
    }
  }
  check(problems.length === 0, problems.join('\n'));
  console.log(`ok: ${cases.length} failed downloads end in words and a retry button; the retry starts the game`);
}

async function privacy(browser, engine) {
  const www = path.join(tmp, 'www');
  putUp(site, www);
  const server = await pythonServer(www);
  await (await visit(browser, server.url, (s) => s.started && s.controlled, 'the first visit')).close();
  await server.stop();
  // Offline: the game, then the policy from its parents' panel (held for 3 s).
  const game = new GamePage(await engine.newTab({ viewport: { width: 1280, height: 720 }, touch: false }));
  await game.open(server.url);
  await game.waitScene('main', 40);
  const at = await game.point('Parents');
  await game.press(at);
  await game.waitActive('Parents Panel');
  await game.release(at);
  await sleep(300);
  const opened = browser.waitForTarget((t) => t.url().endsWith('/privacy-policy.html'), { timeout: 10000 });
  await game.tap('Parents Panel/Privacy Policy');
  const link = await game.waitFor('the privacy address', (e) => e.event === 'url');
  check(link.url === 'privacy-policy.html' && link.opened, `the game opened ${JSON.stringify(link)}`);
  const tab = await (await opened).page();
  const text = await eventually(() => tab.evaluate(() => document.body.innerText).catch(() => ''), (t) => /privacy policy/i.test(t), 10);
  const contact = await tab.evaluate(() => document.querySelector('a[href^="mailto:"]')?.getAttribute('href'));
  for (const said of ['No network', 'No ads', 'No accounts', 'No saved data', 'collects nothing'])
    check(text.includes(said), `the privacy policy does not say "${said}":\n${text}`);
  check(/^mailto:[^@\s]+@[^@\s]+$/.test(contact || ''), `the privacy policy's contact is ${contact}`);
  check(game.problems.length === 0, game.problems.join('\n'));
  console.log(`ok: the game's privacy policy is the build's own page, offline too (contact ${contact})`);
}

async function precompressed(browser) {
  const answers = [];
  const host = await staticHost(site, { host: true, sent: (p, status, headers, bytes) => answers.push({ p, status, headers, bytes }) });
  const page = await visit(browser, host.url, (s) => s.started && s.controlled, 'the first visit');
  const wire = answers.reduce((n, a) => n + a.bytes, 0);
  const raw = answers.reduce((n, a) => n + (a.status === 200 ? fs.statSync(path.join(site, a.p === '/' ? 'index.html' : a.p)).size : 0), 0);
  const of = (p) => answers.filter((a) => a.p === p);
  for (const [p, type] of [['/dollroom.wasm', 'application/wasm'], ['/dollroom.data', null], ['/dollroom.js', null]]) {
    for (const a of of(p)) {
      check(/^(br|gzip)$/.test(a.headers['Content-Encoding'] || ''), `${p} was sent without compression`);
      if (type) check(a.headers['Content-Type'] === type, `${p} was sent as ${a.headers['Content-Type']}`);
    }
  }
  for (const p of ['/sw.js', '/', '/index.html', '/page.js']) {
    for (const a of of(p)) check(a.headers['Cache-Control'] === 'no-cache', `${p} was sent with Cache-Control ${a.headers['Cache-Control']}`);
  }
  check(of('/sw.js').length > 0 && of('/dollroom.wasm').length > 0, `not every file was asked for: ${answers.map((a) => a.p).join(', ')}`);
  check(wire < raw / 2, `${wire} bytes over the wire for ${raw} bytes of files`);
  await page.close();
  await host.stop();
  // The offline copy, filled from the compressed answers, holds the real files.
  await (await visit(browser, host.url, (s) => s.started && s.controlled, 'the offline visit')).close();
  const encodings = [...new Set(answers.map((a) => a.headers['Content-Encoding']).filter(Boolean))].join(', ');
  console.log(`ok: precompressed (${encodings}): ${(wire / 1e6).toFixed(2)} MB over the wire for ${(raw / 1e6).toFixed(2)} MB of files, the offline copy included`);
}

async function main() {
  const parts = { update, failures, privacy, precompressed };
  check(parts[part], `unknown part "${part}"`);
  const engine = await launch('chromium');
  try {
    await parts[part](engine.browser, engine);
  } finally {
    await engine.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(`host test (${part}) failed: ${e.message}`);
  process.exit(1);
});
