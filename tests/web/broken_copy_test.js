#!/usr/bin/env node
// The web tests must fail when the site breaks a promise:
//   node broken_copy_test.js SITE_DIR OUT_DIR [ROW...]   (the rows whose names hold ROW; all when none)
//
// Each row copies the built site, breaks one thing in the copy, and runs one web test on it: the
// browser test's quick road in Chromium, the safe-area test, or a part of the host test (which
// assembles its own builds from the page's sources: those are copied and broken the same way).
// The test must fail and name what broke; on the unbroken copy it must pass. Rows run side by
// side, a few at a time.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawn } = require('child_process');

const [site, out, ...only] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: broken_copy_test.js SITE_DIR OUT_DIR');
  process.exit(2);
}
const source = path.join(__dirname, '../..');

// name, file of the site, text to break (a string or a global regular expression), what replaces
// it (or `breaks`, a list of such files and texts, or `make(dir)` doing the break itself), the
// words the test's failure must hold (null: the test must pass), and the test: 'road' unless named.
const rows = [
  { name: 'unbroken', expect: null },
  { name: 'unbroken', expect: null, test: 'safe area' },
  { name: 'manifest gone', file: 'index.html', from: '<link rel="manifest" href="manifest.webmanifest">', to: '',
    expect: 'not installable' },
  { name: 'manifest upright', file: 'manifest.webmanifest', from: '"orientation": "landscape"', to: '"orientation": "portrait"',
    expect: 'orientation is "portrait"' },
  { name: 'start address outside the scope', file: 'manifest.webmanifest', from: '"scope": "./"',
    to: '"scope": "./room/"', expect: 'is outside its scope' },
  { name: 'home-screen title gone', file: 'index.html', from: /<meta name="apple-mobile-web-app-title"[^>]*>/g, to: '',
    expect: 'no apple-mobile-web-app-title' },
  { name: 'start picture gone', file: 'index.html', from: /<img id="start-picture"[^>]*>/g, to: '',
    expect: 'no start picture while the program loads' },
  { name: 'policy gone', file: 'index.html', from: /<meta http-equiv="Content-Security-Policy"[^>]*>/g, to: '',
    expect: 'the policy lets a request leave the site' },
  { name: 'policy allows eval', file: 'index.html', from: "'wasm-unsafe-eval'", to: "'wasm-unsafe-eval' 'unsafe-eval'",
    expect: 'run code made from text' },
  { name: 'policy allows another host', file: 'index.html', from: "script-src 'self'", to: "script-src 'self' http://127.0.0.1:1",
    expect: 'a script from another host' },
  { name: 'privacy page policy gone', file: 'privacy-policy.html', from: /<meta http-equiv="Content-Security-Policy"[^>]*>/g,
    to: '', expect: 'the privacy page has no policy' },
  { name: 'sound unlock gone', file: 'page.js', from: 'document.addEventListener(t, unlockAudio, true);', to: '',
    expect: 'sound cannot start on the first touch' },
  { name: 'zoom lock gone', file: 'index.html', from: ', maximum-scale=1, user-scalable=no', to: '',
    expect: 'a pinch could zoom the page' },
  { name: 'touch-action gone', file: 'page.css', from: /touch-action: none;/g, to: '', expect: 'touch-action of <canvas> is "auto"' },
  { name: 'selection allowed', file: 'page.css', from: '-webkit-user-select: none; user-select: none;', to: '',
    expect: 'a long press could select the page' },
  { name: 'gesture preventDefault gone', file: 'page.js', from: 'var stop = function (e) { e.preventDefault(); };',
    to: 'var stop = function () {};', expect: 'a touchmove on the page is left to the browser' },
  { name: 'gesture and selection events let through', file: 'page.js',
    from: "['contextmenu', 'gesturestart', 'gesturechange', 'gestureend', 'dblclick', 'selectstart']", to: "['contextmenu', 'dblclick']",
    expect: 'a gesturestart on the page is left to the browser' },
  { name: 'pause on hidden gone', file: 'page.js', from: "document.addEventListener('visibilitychange', lifecycle);", to: '',
    expect: 'timed out waiting for the pause' },
  { name: 'resumed while hidden', file: 'page.js', from: 'window.Module._dollroom_pause();',
    to: 'window.Module._dollroom_pause();\n      window.Module._dollroom_resume();', expect: 'the game resumed while hidden' },
  { name: 'sound on return gone', file: 'page.js',
    from: 'if (sdl && sdl.audioContext) sdl.audioContext.resume();\n      window.Module._dollroom_resume();',
    to: 'window.Module._dollroom_resume();', expect: 'not running again' },
  { name: 'a request leaves the site', file: 'index.html', from: '</body>',
    to: '<img src="http://127.0.0.1:1/outside.png" alt="">\n</body>', expect: 'http://127.0.0.1:1/outside.png' },
  { name: 'lost context watched once', file: 'dollroom.js',
    from: 'function _emscripten_set_webglcontextrestored_callback_on_thread(target,userData,useCapture,callbackfunc,targetThread){',
    to: 'function _emscripten_set_webglcontextrestored_callback_on_thread(target,userData,useCapture,callbackfunc,targetThread){' +
      'if(Module.watchedOnce)return 0;Module.watchedOnce=1;',
    expect: 'came back the second time' },
  // The page makes the game's context before the program asks for it: both ask it to keep its frame.
  { name: 'canvas not kept', breaks: [
    { file: 'dollroom.js', from: 'preserveDrawingBuffer:true', to: 'preserveDrawingBuffer:false' },
    { file: 'page.js', from: 'preserveDrawingBuffer: true', to: 'preserveDrawingBuffer: false' }],
  expect: 'the canvas does not keep what was drawn' },
  { name: 'a few MB lost a scene', file: 'page.js', from: "  document.addEventListener('touchmove', stop, { passive: false });",
    to: "  document.addEventListener('touchmove', stop, { passive: false });\n" +
      "  window.addEventListener('mousedown', function () { if (window.Module._malloc) window.Module._malloc(3 << 20); }, true);",
    expect: "the program's heap grew" },
  { name: 'stopped message gone', file: 'page.js',
    from: "failed('Doll Room stopped unexpectedly. Try again to start it anew.', 'the program', why);", to: '',
    expect: 'after a fault in a frame the page shows ""' },
  { name: 'insets swapped', file: 'page.js', test: 'safe area',
    from: 'parseFloat(s.paddingLeft) || 0, parseFloat(s.paddingTop) || 0,\n      parseFloat(s.paddingRight) || 0',
    to: 'parseFloat(s.paddingRight) || 0, parseFloat(s.paddingTop) || 0,\n      parseFloat(s.paddingLeft) || 0',
    expect: 'were the insets passed on?' },
  { name: 'insets not read after a turn', file: 'page.js', test: 'safe area',
    from: "  window.addEventListener('resize', passInsets);\n  window.addEventListener('orientationchange', passInsets);\n", to: '',
    expect: 'were the insets passed on?' },
  { name: 'program of the wrong type', file: '_headers', test: 'host precompressed',
    from: '/*\n', to: '/dollroom.wasm\n  Content-Type: application/octet-stream\n/*\n', expect: 'not application/wasm' },
  { name: 'stale gzip copy', test: 'host precompressed', expect: 'dollroom.js.gz is not dollroom.js',
    make: (dir) => fs.writeFileSync(path.join(dir, 'dollroom.js.gz'),
      zlib.gzipSync(`${fs.readFileSync(path.join(dir, 'dollroom.js'), 'utf8')}\n// the build before\n`)) },
  { name: 'new build never takes over', file: 'page.js', test: 'host update',
    from: "reg.waiting.postMessage('take over')", to: 'reg.waiting', expect: 'visit 2 after build B was put up' },
  { name: 'no second try past the cache', file: 'page.js', test: 'host deploy', from: 'if (fresh) throw e;', to: 'throw e;',
    expect: 'after the deploy, a new start' },
];

// Where a row's break goes: the site, and for a host test the sources it assembles its builds from.
function places(dir, row) {
  const list = [path.join(dir, 'site')];
  if (row.test && row.test.startsWith('host ')) list.push(path.join(dir, 'source/web/page'), path.join(dir, 'source/web/host'));
  return list;
}

// A copy of the site with the row's break; throws when the text to break is nowhere.
function brokenCopy(dir, row) {
  fs.cpSync(site, path.join(dir, 'site'), { recursive: true });
  if (row.test && row.test.startsWith('host ')) {
    for (const part of ['web', 'cmake']) fs.cpSync(path.join(source, part), path.join(dir, 'source', part), { recursive: true });
  }
  if (row.make) return row.make(path.join(dir, 'site'));
  for (const one of row.breaks || (row.file ? [row] : [])) {
    let broken = 0;
    for (const place of places(dir, row)) {
      const where = path.join(place, one.file);
      if (!fs.existsSync(where)) continue;
      const text = fs.readFileSync(where, 'utf8');
      const changed = text.replace(one.from, one.to);
      if (changed !== text) {
        fs.writeFileSync(where, changed);
        ++broken;
      }
    }
    if (!broken) throw new Error(`${one.file} holds no ${one.from} to break: the site changed, so must the row "${row.name}"`);
  }
}

function command(row, dir) {
  const test = row.test || 'road';
  if (test === 'road') {
    return [path.join(__dirname, 'browser_test.js'), path.join(dir, 'site'), path.join(dir, 'screenshots'),
      '--engine', 'chromium', '--quick'];
  }
  if (test === 'safe area') return [path.join(__dirname, 'safe_area_test.js'), path.join(dir, 'site')];
  return [path.join(__dirname, 'host_test.js'), test.slice('host '.length), path.join(dir, 'site'), path.join(dir, 'source')];
}

function run(row, dir) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, command(row, dir), { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    child.stdout.on('data', (d) => { text += d; });
    child.stderr.on('data', (d) => { text += d; });
    child.on('exit', (code) => resolve({ code, text }));
  });
}

const label = (row) => `${row.name}${row.test ? ` (${row.test})` : ''}`;

async function check(row) {
  const dir = path.join(out, label(row).replace(/[^a-z]+/g, '-'));
  fs.rmSync(dir, { recursive: true, force: true });
  brokenCopy(dir, row);
  const { code, text } = await run(row, dir);
  fs.writeFileSync(path.join(dir, 'output.txt'), text);
  const tail = text.trim().split('\n').slice(-12).join('\n    ');
  if (row.expect === null && code !== 0) throw new Error(`the test fails on the unbroken copy:\n    ${tail}`);
  if (row.expect !== null && code === 0) throw new Error('the test passes on this broken copy');
  if (row.expect !== null && !text.includes(row.expect))
    throw new Error(`the test fails without naming it (no "${row.expect}" in its output):\n    ${tail}`);
}

async function main() {
  const failures = [];
  const queue = rows.filter((row) => !only.length || only.some((part) => label(row).includes(part)));
  const atOnce = Math.max(2, Math.min(5, Math.floor(os.cpus().length / 3)));
  await Promise.all(Array.from({ length: atOnce }, async () => {
    for (let row = queue.shift(); row; row = queue.shift()) {
      try {
        await check(row);
        console.log(`ok: ${label(row)}${row.expect === null ? ': passes' : `: fails, "${row.expect}"`}`);
      } catch (e) {
        failures.push(`${label(row)}: ${e.message}`);
      }
    }
  }));
  if (failures.length) {
    console.error(`broken-copy test failed:\n${failures.join('\n')}`);
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
