#!/usr/bin/env node
// The browser test must fail when the page breaks a promise: node broken_copy_test.js SITE_DIR OUT_DIR
//
// Each row copies the built site, breaks one thing in the copy, and runs the browser test's quick
// road on it in Chromium: the test must fail and name what broke. The unbroken copy must pass.
// Rows run side by side, a few at a time.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: broken_copy_test.js SITE_DIR OUT_DIR');
  process.exit(2);
}

// name, file of the site, text to break (a string or a global regular expression), what replaces
// it, and the words the test's failure must hold (null: the test must pass).
const rows = [
  ['unbroken', null, null, null, null],
  ['manifest gone', 'index.html', '<link rel="manifest" href="manifest.webmanifest">', '', 'not installable'],
  ['home-screen title gone', 'index.html', /<meta name="apple-mobile-web-app-title"[^>]*>/g, '',
    'no apple-mobile-web-app-title'],
  ['start picture gone', 'index.html', /<img id="start-picture"[^>]*>/g, '', 'no start picture while the program loads'],
  ['policy gone', 'index.html', /<meta http-equiv="Content-Security-Policy"[^>]*>/g, '',
    'the policy lets a request leave the site'],
  ['sound unlock gone', 'page.js', 'document.addEventListener(t, unlockAudio, true);', '',
    'sound cannot start on the first touch'],
  ['zoom lock gone', 'index.html', ', maximum-scale=1, user-scalable=no', '', 'a pinch could zoom the page'],
  ['touch-action gone', 'page.css', /touch-action: none;/g, '', 'touch-action of <canvas> is "auto"'],
  ['gesture preventDefault gone', 'page.js', 'var stop = function (e) { e.preventDefault(); };',
    'var stop = function () {};', 'a touchmove on the page is left to the browser'],
  ['pause on hidden gone', 'page.js', "document.addEventListener('visibilitychange', lifecycle);", '',
    'timed out waiting for the pause'],
  ['sound on return gone', 'page.js',
    'if (sdl && sdl.audioContext) sdl.audioContext.resume();\n      window.Module._dollroom_resume();',
    'window.Module._dollroom_resume();', 'not running again'],
  ['a request leaves the site', 'index.html', '</body>', '<img src="http://127.0.0.1:1/outside.png" alt="">\n</body>',
    'http://127.0.0.1:1/outside.png'],
];

// A copy of the site with the row's break; throws when the text to break is not there.
function brokenCopy(dir, [name, file, from, to]) {
  fs.cpSync(site, dir, { recursive: true });
  if (!file) return;
  const where = path.join(dir, file);
  const text = fs.readFileSync(where, 'utf8');
  const broken = text.replace(from, to);
  if (broken === text) throw new Error(`${file} holds no ${from} to break: the site changed, so must the row "${name}"`);
  fs.writeFileSync(where, broken);
}

function run(row, dir) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [path.join(__dirname, 'browser_test.js'), path.join(dir, 'site'),
      path.join(dir, 'screenshots'), '--engine', 'chromium', '--quick'], { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    child.stdout.on('data', (d) => { text += d; });
    child.stderr.on('data', (d) => { text += d; });
    child.on('exit', (code) => resolve({ code, text }));
  });
}

async function check(row) {
  const [name, , , , expect] = row;
  const dir = path.join(out, name.replace(/[^a-z]+/g, '-'));
  fs.rmSync(dir, { recursive: true, force: true });
  brokenCopy(path.join(dir, 'site'), row);
  const { code, text } = await run(row, dir);
  fs.writeFileSync(path.join(dir, 'output.txt'), text);
  const tail = text.trim().split('\n').slice(-12).join('\n    ');
  if (expect === null && code !== 0) throw new Error(`the browser test fails on the unbroken copy:\n    ${tail}`);
  if (expect !== null && code === 0) throw new Error('the browser test passes on this broken copy');
  if (expect !== null && !text.includes(expect))
    throw new Error(`the browser test fails without naming it (no "${expect}" in its output):\n    ${tail}`);
}

async function main() {
  const failures = [];
  const queue = [...rows];
  const atOnce = Math.max(2, Math.min(5, Math.floor(os.cpus().length / 3)));
  await Promise.all(Array.from({ length: atOnce }, async () => {
    for (let row = queue.shift(); row; row = queue.shift()) {
      try {
        await check(row);
        console.log(`ok: ${row[0]}${row[4] === null ? ' (passes)' : ` (fails: ${row[4]})`}`);
      } catch (e) {
        failures.push(`${row[0]}: ${e.message}`);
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
