#!/usr/bin/env node
// Figures of the web build per browser engine (software WebGL):
//   node bench.js SITE_DIR [--engine NAME] [--frame]    (--frame: the drawn frame's figure alone)
//   first load   bytes over the wire (gzip, as a static host serves them), by file
//   start        navigation to the first drawn frame
//   frames       the time the game spends in each frame, and the time between frames, over a
//                scripted walk: main menu, Play, a doll, the playing scene, items placed and dragged;
//                then over a walk placing every wallpaper and every floor
//   drawn frame  processor time of the browser (all its processes) per frame drawn, in the room
//                with its lamp swinging and nothing touched, against a plain page that clears a
//                full-window WebGL canvas every animation frame, in turn in the same browser
// NAME is chromium, firefox or webkit (tests/web/browser.js says how each is driven); all three
// when left out, one after the other, each with a window of 1280x720 and the mouse.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { engines, startServer, launch, GamePage, sleep } = require('./browser.js');

const args = process.argv.slice(2);
const at = args.indexOf('--engine');
const chosen = at < 0 ? null : args.splice(at, 2)[1];
const onlyFrame = args.includes('--frame') && args.splice(args.indexOf('--frame'), 1);
const site = args[0];
if (!site || (chosen !== null && !engines.includes(chosen))) {
  console.error(`usage: bench.js SITE_DIR [--engine ${engines.join('|')}] [--frame]`);
  process.exit(2);
}

function percentiles(values) {
  const v = [...values].sort((a, b) => a - b);
  const at = (p) => v[Math.min(v.length - 1, Math.floor(p * v.length))];
  return { n: v.length, p50: at(0.5), p90: at(0.9), p99: at(0.99), max: v[v.length - 1] };
}

const ms = (x) => `${x.toFixed(2)} ms`;

// The second walk, from the playing scene's grid: every wallpaper and then every floor placed in
// turn (each a picture as large as the room, made for the first time), with its frame figures.
async function textureWalk(game, tab, width) {
  await tab.eval(() => { window.benchFrames.work.length = 0; window.benchFrames.gaps.length = 0; });
  await game.tap('Next Arrow'); // the grid's second page holds both buttons
  await sleep(600);
  for (const [button, strip, item, count] of [
    ['Room Texture Button', 'Room Texture Strip', 'Room Texture Item', 11],
    ['Floor Texture Button', 'Floor Texture Strip', 'Floor Texture Item', 11]]) {
    await game.tap(`main grid/main grid buttons/${button}`);
    await game.waitActive(`Strips/${strip}`);
    await sleep(400);
    let paged = false;
    for (let i = 1; i <= count; ++i) {
      const name = `Strips/${strip}/${item} ${i}`;
      if (!paged && (await game.steadyPoint(name)).x > width - 40) {
        await game.tap('Next Arrow');
        await sleep(900);
        paged = true;
      }
      await game.tap(name);
      await sleep(400);
    }
    await game.tap('Grid Home');
    await sleep(500);
  }
  const frames = await tab.eval(() => window.benchFrames);
  const work = percentiles(frames.work), gaps = percentiles(frames.gaps);
  console.log(`every wallpaper and floor: ${work.n} frames`);
  console.log(`  work in a frame  p50 ${ms(work.p50)}  p90 ${ms(work.p90)}  p99 ${ms(work.p99)}  max ${ms(work.max)}`);
  console.log(`  between frames   p50 ${ms(gaps.p50)}  p90 ${ms(gaps.p90)}  p99 ${ms(gaps.p99)}  max ${ms(gaps.max)}`);
}

// Processor seconds used so far by every process started from this one (the browser's own, its
// display and sound server where it has them).
function treeSeconds() {
  const parent = new Map(), used = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      parent.set(pid, fields[1]);
      used.set(pid, (Number(fields[11]) + Number(fields[12])) / 100); // USER_HZ is 100 on Linux
    } catch { /* gone meanwhile */ }
  }
  const mine = (pid) => {
    for (let p = parent.get(pid); p && p !== '0'; p = parent.get(p)) if (p === String(process.pid)) return true;
    return false;
  };
  let sum = 0;
  for (const [pid, t] of used) if (mine(pid)) sum += t;
  return sum;
}

// Processor time per drawn frame over `seconds`: frames() counts the frames drawn so far.
async function perFrame(frames, seconds) {
  const f0 = await frames(), t0 = treeSeconds(), w0 = Date.now();
  await sleep(seconds * 1000);
  const f1 = await frames(), t1 = treeSeconds(), wall = (Date.now() - w0) / 1000;
  return { frames: f1 - f0, share: (t1 - t0) / wall, perFrame: (t1 - t0) / Math.max(1, f1 - f0) };
}

// A page that clears its whole window's WebGL canvas every animation frame: the yardstick.
const clearPage = `<!doctype html><meta charset="utf-8"><title>clear</title>
<style>html,body{margin:0;height:100%;overflow:hidden}canvas{display:block;width:100vw;height:100vh}</style>
<canvas></canvas><script>
const c = document.querySelector('canvas');
c.width = innerWidth * devicePixelRatio; c.height = innerHeight * devicePixelRatio;
const gl = c.getContext('webgl', { alpha: false, antialias: false, depth: false });
window.framesCleared = 0;
(function frame(t) {
  gl.clearColor(0.99, 0.93, 0.95, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  ++window.framesCleared;
  requestAnimationFrame(frame);
})();
</script>`;

// From the main menu into the playing scene with doll 3, its grid shown.
async function intoTheRoom(game) {
  await game.tap('Play');
  await game.waitScene('doll selection');
  await sleep(500);
  await game.tap('Dolls/Doll 3');
  await game.waitScene('playing scene');
  await game.waitActive('main grid', 8);
}

// `before`: a tab to close once this one is open (an engine may end with its last tab).
async function drawnFrame(engine, url, before) {
  const seconds = 8;
  const game = new GamePage(await engine.newTab({ viewport: { width: 1280, height: 720 }, touch: false }));
  if (before) await before.close();
  await game.open(url);
  await game.waitScene('main', 20);
  await intoTheRoom(game);
  await sleep(4000); // pictures made ahead are done
  const room = await perFrame(() => game.tab.eval(() => window.Module._dollroom_frames_drawn()), seconds);

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dollroom-clear-'));
  fs.writeFileSync(path.join(dir, 'index.html'), clearPage);
  const { server, url: clearUrl } = await startServer(dir, () => {});
  try {
    const tab = await engine.newTab({ viewport: { width: 1280, height: 720 }, touch: false });
    await game.tab.close();
    await tab.open(clearUrl);
    await sleep(2000);
    const clear = await perFrame(() => tab.eval(() => window.framesCleared), seconds);
    const pct = (x) => `${(x * 100).toFixed(0)} %`;
    console.log(`drawn frame (the room, its lamp swinging, ${seconds} s; load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}):`);
    console.log(`  the room       ${room.frames} frames, ${pct(room.share)} of a core, ${(room.perFrame * 1000).toFixed(2)} ms a frame`);
    console.log(`  WebGL clear    ${clear.frames} frames, ${pct(clear.share)} of a core, ${(clear.perFrame * 1000).toFixed(2)} ms a frame`);
    console.log(`  ratio a frame  ${(room.perFrame / clear.perFrame).toFixed(2)}`);
  } finally {
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Frame work: emscripten's main loop calls these around every frame of the game, read afresh
// each frame, so they can be set at any time.
function hookFrames() {
  window.benchFrames = { work: [], gaps: [] };
  let start = 0, last = 0;
  window.Module.preMainLoop = () => {
    start = performance.now();
    if (last) window.benchFrames.gaps.push(start - last);
    last = start;
  };
  window.Module.postMainLoop = () => window.benchFrames.work.push(performance.now() - start);
}

async function bench(name) {
  // Bytes as the server sent them: the page's requests and the service worker's.
  const sent = [];
  const { server, url } = await startServer(site, (file, n, status) => sent.push({ file, n, status }));
  const engine = await launch(name);
  if (onlyFrame) {
    try {
      console.log(name);
      await drawnFrame(engine, url, null);
    } finally {
      await engine.close();
      server.close();
    }
    return;
  }
  try {
    const game = new GamePage(await engine.newTab({ viewport: { width: 1280, height: 720 }, touch: false }));
    await game.open(url);
    await game.waitScene('main', 20);
    const firstFrame = await game.tab.eval(() => performance.getEntriesByName('dollroom-first-frame')[0].startTime);
    await game.tab.eval(() => navigator.serviceWorker.ready.then(() => true)); // the offline copy is kept
    await sleep(500);

    const byFile = new Map();
    for (const { file, n } of sent) byFile.set(file, (byFile.get(file) || 0) + n);
    const total = sent.reduce((sum, r) => sum + r.n, 0);
    const full = sent.filter((r) => r.status === 200).length;
    console.log(`${name}`);
    console.log(`first load: ${(total / 1e6).toFixed(2)} MB over the wire (gzip), ${full} files sent, ` +
      `${sent.length - full} answered "not modified"`);
    for (const [file, n] of [...byFile].sort((a, b) => b[1] - a[1])) console.log(`  ${file}: ${(n / 1024).toFixed(0)} KB`);
    console.log(`start: navigation to the first drawn frame ${ms(firstFrame)}`);

    // The walk; frame figures from here on.
    await game.tab.eval(hookFrames);
    await intoTheRoom(game);
    await sleep(2500);
    for (const [button, item] of [['Furniture Button', 'Strips/Furniture Strip/Furniture Item 2'],
      ['Decoration Button', 'Strips/Decoration Strip/Decoration Item 1']]) {
      await game.tap(`main grid/main grid buttons/${button}`);
      await sleep(500);
      await game.tap(item);
      await sleep(500);
      await game.tap('Grid Home');
      await sleep(500);
    }
    const sofa = await game.point('Furniture Items/Sofa').catch(() => null);
    if (sofa) {
      await game.press(sofa);
      for (let i = 1; i <= 30; ++i) {
        await sleep(16);
        await game.move({ x: sofa.x + 8 * i, y: sofa.y - 2 * i });
      }
      await game.release({ x: sofa.x + 240, y: sofa.y - 60 });
      await sleep(1000);
    }
    const frames = await game.tab.eval(() => window.benchFrames);
    const work = percentiles(frames.work), gaps = percentiles(frames.gaps);
    console.log(`frames: ${work.n} frames of the walk`);
    console.log(`  work in a frame  p50 ${ms(work.p50)}  p90 ${ms(work.p90)}  p99 ${ms(work.p99)}  max ${ms(work.max)}`);
    console.log(`  between frames   p50 ${ms(gaps.p50)}  p90 ${ms(gaps.p90)}  p99 ${ms(gaps.p99)}  max ${ms(gaps.max)}`);
    await textureWalk(game, game.tab, 1280);
    await drawnFrame(engine, url, game.tab);
    if (game.problems.length) console.log(`problems:\n  ${game.problems.join('\n  ')}`);
  } finally {
    await engine.close();
    server.close();
  }
}

async function main() {
  for (const name of chosen ? [chosen] : engines) await bench(name);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
