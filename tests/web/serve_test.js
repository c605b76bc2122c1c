#!/usr/bin/env node
// Hostile requests against web/serve.js, started as `./play --web` starts it, on a small site with
// a secret file beside it: each row's status, that nothing outside the site is ever sent, and
// that the server still answers after every row.
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'dollroom-serve-'));
const site = path.join(scratch, 'site');
fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
const page = '<!doctype html><title>room</title>' + 'a'.repeat(2000);
fs.writeFileSync(path.join(site, 'index.html'), page);
fs.writeFileSync(path.join(site, 'sub', 'game.js'), 'let x = 1;\n');
const secret = 'the secret beside the site';
fs.writeFileSync(path.join(scratch, 'secret.txt'), secret);
// Links that lead out of the site, and one that stays inside.
fs.symlinkSync(path.join(scratch, 'secret.txt'), path.join(site, 'link.txt'));
fs.symlinkSync(scratch, path.join(site, 'outside'));
fs.symlinkSync('/', path.join(site, 'root'));
fs.symlinkSync('sub/game.js', path.join(site, 'inner.js'));
// A large file (sparse: it takes no disk), and a file with the build's .gz copy beside it.
const bigBytes = 256 << 20;
fs.writeFileSync(path.join(site, 'big.data'), '');
fs.truncateSync(path.join(site, 'big.data'), bigBytes);
fs.writeFileSync(path.join(site, 'sub', 'pre.js'), 'let y = 2;\n');
fs.writeFileSync(path.join(site, 'sub', 'pre.js.gz'), require('zlib').gzipSync('let y = 3;\n'));

function request(base, target, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve) => {
    const url = new URL(base);
    // The path goes out as written: no client-side normalising of dots or escapes.
    const req = http.request({ host: url.hostname, port: url.port, method, path: target, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', (e) => resolve({ status: `error ${e.code}`, headers: {}, body: Buffer.alloc(0) }));
    req.end();
  });
}

const rows = [
  // [name, path, expected status, options]
  ['the page', '/', 200],
  ['a file in a folder', '/sub/game.js', 200],
  ['HEAD', '/', 200, { method: 'HEAD' }],
  ['a missing file', '/nothing.js', 404],
  ['a folder', '/sub', 404],
  ['a folder without a page', '/sub/', 404],
  ['a NUL', '/%00', 400],
  ['a NUL after a name', '/index.html%00.js', 400],
  ['a broken escape', '/%zz', 400],
  ['dots', '/../secret.txt', 404],
  ['escaped dots', '/%2e%2e/secret.txt', 404],
  ['escaped dots and slash', '/..%2fsecret.txt', 404],
  ['all escaped', '/%2e%2e%2fsecret.txt', 404],
  ['upper-case escapes', '/%2E%2E%2Fsecret.txt', 404],
  ['twice escaped', '/%252e%252e%252fsecret.txt', 404],
  ['backslashes', '/..%5csecret.txt', 404],
  ['deep dots', '/sub/../../secret.txt', 404],
  ['escaped deep dots', '/sub/%2e%2e/%2e%2e/secret.txt', 404],
  ['overlong UTF-8 dots', '/%c0%ae%c0%ae/secret.txt', 400],
  ['an absolute path', '//etc/passwd', 404],
  ['a name longer than the file system takes', '/' + 'a'.repeat(5000), 404],
  ['a path longer than the server reads', '/' + 'a/'.repeat(20000), 431],
  ['a huge header', '/', 431, { headers: { 'X-Big': 'x'.repeat(20 * 1024) } }],
  ['a POST', '/', 404, { method: 'POST' }],
  ['a link to a file outside', '/link.txt', 404],
  ['a link to the folder around', '/outside/secret.txt', 404],
  ['a link to /', '/root/etc/passwd', 404],
  ['a link that stays inside', '/inner.js', 200],
];

async function main(base) {
  let failures = 0;
  const check = (name, fn) => {
    try {
      fn();
    } catch (e) {
      ++failures;
      console.error(`FAIL ${name}: ${e.message}`);
    }
  };
  for (const [name, target, status, options] of rows) {
    const r = await request(base, target, options);
    check(name, () => {
      assert.strictEqual(r.status, status, `${target.slice(0, 80)}: expected ${status}, got ${r.status}`);
      assert.ok(!r.body.includes(secret), `${target.slice(0, 80)}: sent the file outside the site`);
    });
    const alive = await request(base, '/');
    if (alive.status !== 200) {
      console.error(`FAIL after ${name}: the server stopped answering (${alive.status})`);
      return failures + 1;
    }
  }

  const head = await request(base, '/', { method: 'HEAD' });
  check('HEAD has no body', () => {
    assert.strictEqual(head.body.length, 0);
    assert.strictEqual(Number(head.headers['content-length']), page.length);
  });

  // Plain and gzip bodies: each its own tag, both varying on Accept-Encoding.
  const plain = await request(base, '/index.html');
  const zipped = await request(base, '/index.html', { headers: { 'Accept-Encoding': 'gzip' } });
  check('gzip', () => {
    assert.strictEqual(zipped.headers['content-encoding'], 'gzip');
    assert.notStrictEqual(zipped.headers.etag, plain.headers.etag, 'one ETag for two bodies');
    assert.strictEqual(plain.headers.vary, 'Accept-Encoding');
    assert.strictEqual(zipped.headers.vary, 'Accept-Encoding');
  });
  const revalidate = async (etag, encoding) =>
    (await request(base, '/index.html', { headers: { 'If-None-Match': etag || '-', 'Accept-Encoding': encoding } })).status;
  const plainAgain = await revalidate(plain.headers.etag, 'identity');
  const crossed = await revalidate(plain.headers.etag, 'gzip');
  const zippedAgain = await revalidate(zipped.headers.etag, 'gzip');
  check('revalidation', () => {
    assert.strictEqual(plainAgain, 304, 'the plain tag for the plain body');
    assert.strictEqual(crossed, 200, "the plain body's tag must not stand for the gzip body");
    assert.strictEqual(zippedAgain, 304, 'the gzip tag for the gzip body');
  });

  // A large file is sent as it is, never compressed here (that would hold every other request up
  // and the whole file in memory), and streamed: the page answers while it goes out.
  const big = request(base, '/big.data', { headers: { 'Accept-Encoding': 'gzip' } });
  const started = Date.now();
  const meanwhile = await request(base, '/index.html');
  const waited = Date.now() - started;
  const large = await big;
  check('a large file', () => {
    assert.strictEqual(large.status, 200);
    assert.strictEqual(large.headers['content-encoding'], undefined, 'compressed a 256 MB file');
    assert.strictEqual(large.body.length, bigBytes);
    assert.strictEqual(meanwhile.status, 200);
  });
  console.log(`the page answered in ${waited} ms while the large file went out`);
  const pre = await request(base, '/sub/pre.js', { headers: { 'Accept-Encoding': 'gzip' } });
  check('the build\'s .gz copy', () => {
    assert.strictEqual(pre.headers['content-encoding'], 'gzip');
    assert.strictEqual(require('zlib').gunzipSync(pre.body).toString(), 'let y = 3;\n');
  });
  return failures;
}

const server = spawn(process.execPath, [path.join(__dirname, '../../web/serve.js'), site, '--port', '0'], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
let out = '';
server.stdout.on('data', async (chunk) => {
  const had = out;
  out += chunk;
  const m = /at (http:\/\/\S+\/)/.exec(out);
  if (!m || /at (http:\/\/\S+\/)/.test(had)) return;
  let failures = 1;
  try {
    failures = await main(m[1]);
  } finally {
    server.kill();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  console.log(failures ? `${failures} failed` : `all ${rows.length} rows held`);
  process.exitCode = failures ? 1 : 0;
});
server.on('exit', (code, signal) => {
  if (signal !== 'SIGTERM') {
    console.error(`serve.js exited (${code ?? signal}) before the test ended`);
    process.exitCode = 1;
  }
});
