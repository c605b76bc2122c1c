#!/usr/bin/env node
// Figures of the web build per browser engine (software WebGL): node bench.js SITE_DIR [--engine NAME]
//   first load   bytes over the wire (gzip, as a static host serves them), by file
//   start        navigation to the first drawn frame
//   frames       the time the game spends in each frame, and the time between frames, over a
//                scripted walk: main menu, Play, a doll, the playing scene, items placed and dragged;
//                then over a walk placing every wallpaper and every floor
// NAME is chromium, firefox or webkit (tests/web/browser.js says how each is driven); all three
// when left out, one after the other, each with a window of 1280x720 and the mouse.
'use strict';
const { engines, startServer, launch, GamePage, sleep } = require('./browser.js');

const args = process.argv.slice(2);
const at = args.indexOf('--engine');
const chosen = at < 0 ? null : args.splice(at, 2)[1];
const site = args[0];
if (!site || (chosen !== null && !engines.includes(chosen))) {
  console.error(`usage: bench.js SITE_DIR [--engine ${engines.join('|')}]`);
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
    await game.tap('Play');
    await game.waitScene('doll selection');
    await sleep(500);
    await game.tap('Dolls/Doll 3');
    await game.waitScene('playing scene');
    await game.waitActive('main grid', 8);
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
