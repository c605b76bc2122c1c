#!/usr/bin/env node
// The web build in Debian's headless Chromium: node browser_test.js SITE_DIR OUT_DIR
//
// At 1280x720 with the mouse and at a phone's shape with touch emulation: start-up, main, Play,
// a doll, the playing scene, a category opened, an item placed and dragged by real input events
// at the positions the game reports, checked through the game's trace and scene dump, with a
// screenshot of each scene that must not be blank; the privacy policy through the parents' gate
// in a new tab; the phone turned into a 4:3 tablet. Then the page without WebAssembly or WebGL,
// the page hidden and shown again (the game clock stops, the music pauses), and a reload with the
// server gone (the offline copy).
// Any console error, page error or failed request fails the run.
'use strict';
const path = require('path');
const { startServer, launch, GamePage, screenshot, sleep, eventually } = require('./browser.js');

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: browser_test.js SITE_DIR OUT_DIR');
  process.exit(2);
}

const shapes = [
  { name: 'desktop', viewport: { width: 1280, height: 720 }, touch: false },
  { name: 'phone', viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, touch: true },
];

function check(ok, what) {
  if (!ok) throw new Error(what);
}

// Start-up to a dragged bed; returns the open game page.
async function road(browser, url, shape) {
  const dir = path.join(out, shape.name);
  const page = await browser.newPage();
  await page.setViewport(shape.viewport);
  const game = new GamePage(page, shape.touch);
  // Ahead of the page's own listeners: the release of the next press can be lost on purpose
  // (when the browser has not lost it already).
  if (!shape.touch) await page.evaluateOnNewDocument(() => {
    let losing = false;
    window.addEventListener('mousedown', (e) => {
      if (!e.isTrusted) return;
      losing = !!window.loseNextRelease;
      window.loseNextRelease = false;
    }, true);
    window.addEventListener('mouseup', (e) => {
      if (!e.isTrusted || !losing) return;
      losing = false;
      e.stopImmediatePropagation();
    }, true);
  });
  await game.open(url);

  await game.waitScene('startup');
  // The canvas fills the page and draws at the device's pixel ratio.
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight, dpr: devicePixelRatio,
      vw: innerWidth, vh: innerHeight };
  });
  check(size.cw === size.vw && size.ch === size.vh, `canvas ${size.cw}x${size.ch} does not fill the page ${size.vw}x${size.vh}`);
  check(Math.abs(size.w - size.cw * size.dpr) <= 1 && Math.abs(size.h - size.ch * size.dpr) <= 1,
    `canvas draws ${size.w}x${size.h} pixels, not ${size.cw}x${size.ch} at pixel ratio ${size.dpr}`);
  await screenshot(game, dir, '1-startup');

  await game.waitScene('main', 10);
  await sleep(300);
  await screenshot(game, dir, '2-main');
  if (!shape.touch) await outsideLink(browser, game);
  await game.tap('Play');
  await game.waitScene('doll selection');
  await game.waitFor('the Play sound', (e) => e.event === 'sound' && e.object === 'Audio/Play Click');
  // The first touch or click unlocked the sound.
  const audio = await page.evaluate(() => window.Module.SDL2 && window.Module.SDL2.audioContext &&
    window.Module.SDL2.audioContext.state);
  check(audio === 'running', `sound is not running after the first press (audio context: ${audio})`);
  await sleep(300);
  await screenshot(game, dir, '3-doll-selection');

  await game.tap('Dolls/Doll 2');
  await game.waitScene('playing scene');
  await game.waitActive('main grid');
  await game.waitInactive('Loading Screen/Loading'); // the loading overlay lifts
  await sleep(300);
  await screenshot(game, dir, '4-playing-scene');

  await game.tap('main grid/main grid buttons/Furniture Button');
  await game.waitActive('Strips/Furniture Strip');
  await sleep(400);
  await game.tap('Strips/Furniture Strip/Furniture Item 1');
  const placed = await game.waitActive('Furniture Items/Bed');
  await sleep(400);
  await screenshot(game, dir, '5-item-placed');

  // Drag the bed 120 px towards the middle of the room, in small steps as a finger moves.
  const from = await game.point('Furniture Items/Bed');
  const towards = from.x > shape.viewport.width / 2 ? -1 : 1;
  const to = { x: from.x + 120 * towards, y: from.y - 20 };
  await game.press(from);
  for (let i = 1; i <= 10; ++i) {
    await sleep(30);
    await game.move({ x: from.x + (to.x - from.x) * i / 10, y: from.y + (to.y - from.y) * i / 10 });
  }
  await sleep(60);
  await game.release(to);
  // The item settles with a little motion of its own: near the finger's end, far from the start.
  const settled = (at) => Math.hypot(at.x - to.x, at.y - to.y) < 30 && Math.hypot(at.x - from.x, at.y - from.y) > 90;
  const now = await eventually(() => game.point('Furniture Items/Bed'), settled, 10);
  const dropped = await game.object('Furniture Items/Bed');
  check(settled(now),
    `the bed is at ${JSON.stringify(now)} after the drag to ${JSON.stringify(to)} ` +
    `(world ${JSON.stringify(placed.world_position)} -> ${JSON.stringify(dropped.world_position)})`);
  await screenshot(game, dir, '6-item-dragged');
  if (shape.touch) {
    // Turned into a 4:3 tablet: the canvas and the game follow the new shape.
    const home = await game.point('Grid Home');
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const c = await eventually(() => page.evaluate(() => [document.getElementById('canvas').width,
      document.getElementById('canvas').height]), (size) => size[0] === 2048 && size[1] === 1536, 10);
    check(c[0] === 2048 && c[1] === 1536, `after the resize the canvas draws ${c[0]}x${c[1]} pixels, not 2048x1536`);
    const moved = await game.steadyPoint('Grid Home');
    check(moved.x !== home.x || moved.y !== home.y, 'the game did not follow the resize');
    await screenshot(game, dir, '7-resized-4x3');
  }
  await game.poll();
  // The debug log holds nothing but the privacy button's own line.
  const logs = game.trace.filter((e) => e.event === 'log' && e.text !== 'privacy button').map((e) => e.text);
  check(logs.length === 0, `the game logged:\n${logs.join('\n')}`);
  return game;
}

// The privacy policy behind the parents' gate (a 3 s hold) opens in a new tab.
async function outsideLink(browser, game) {
  const at = await game.point('Parents');
  const pressed = Date.now();
  await game.press(at);
  await game.waitActive('Parents/Hold Ring');
  // Held until the panel opens, which is never before the 3 s are up.
  await game.waitActive('Parents Panel');
  const held = (Date.now() - pressed) / 1000;
  await game.release(at);
  check(held > 2.9, `the parents' panel opened after a hold of ${held.toFixed(2)} s`);
  await sleep(300);
  const opened = browser.waitForTarget((t) => t.url().includes('privacy'), { timeout: 10000 });
  // The new tab takes the release of this press, as Chromium sometimes does: the next press
  // must count all the same.
  await game.page.evaluate(() => { window.loseNextRelease = true; });
  await game.tap('Parents Panel/Privacy Policy');
  const link = await game.waitFor('the privacy address', (e) => e.event === 'url');
  check(link.opened, `the address ${link.url} was not opened`);
  const tab = await (await opened).page();
  if (tab) await tab.close();
  await game.page.bringToFront();
  await game.tap('Parents Panel/Close');
  await game.waitInactive('Parents Panel');
}

// Without WebAssembly or WebGL the page says so in words instead of staying blank.
async function missingFeatures(browser, url) {
  const cases = [
    { needs: 'WebAssembly', remove: () => { delete window.WebAssembly; } },
    { needs: 'WebGL', remove: () => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : real.call(this, kind, ...rest);
      };
    } },
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(c.remove);
    await page.goto(url, { waitUntil: 'load' });
    const text = await page.evaluate(() => {
      const m = document.getElementById('message');
      return m.hidden ? '' : m.textContent;
    });
    await page.close();
    check(text.includes(c.needs), `no message without ${c.needs} (shown: "${text}")`);
  }
}

// Another tab in front: the game pauses (no time passes, sounds stop) and resumes on return.
async function hideAndShow(browser, game) {
  const other = await browser.newPage();
  let after;
  try {
    await other.bringToFront();
    await game.waitFor('the pause', (e) => e.event === 'log' && e.text.startsWith('lifecycle: paused'));
    const before = (await game.dump()).time;
    await sleep(800);
    after = (await game.dump()).time;
    check(before === after, `game time went on while hidden (${before} -> ${after})`);
    // Suspending the sound takes a moment, longer on a busy machine.
    const ctx = await eventually(() => game.page.evaluate(() => window.Module.SDL2.audioContext.state),
      (state) => state !== 'running');
    check(ctx !== 'running', `sound still running while hidden (${ctx})`);
  } finally {
    // Back in front whatever happened: a hidden page draws no frames for the checks after this.
    await game.page.bringToFront();
    await other.close();
  }
  await game.waitFor('the resume', (e) => e.event === 'log' && e.text === 'lifecycle: resumed');
  await sleep(300);
  const later = (await game.dump()).time;
  check(later > after && later - after < 1, `game time after the return: ${after} -> ${later}`);
}

async function main() {
  const { server, url } = await startServer(site);
  const browser = await launch();
  const failures = [];
  let desktop = null;
  try {
    for (const shape of shapes) {
      try {
        const game = await road(browser, url, shape);
        if (game.problems.length) failures.push(`${shape.name}:\n  ${game.problems.join('\n  ')}`);
        if (shape.name === 'desktop') desktop = game;
        else await game.page.close();
        console.log(`ok: ${shape.name} road (screenshots in ${path.join(out, shape.name)})`);
      } catch (e) {
        failures.push(`${shape.name}: ${e.message}`);
      }
    }
    try {
      await missingFeatures(browser, url);
      console.log('ok: a plain message without WebAssembly or WebGL');
    } catch (e) {
      failures.push(`missing features: ${e.message}`);
    }
    if (desktop) {
      try {
        await hideAndShow(browser, desktop);
        console.log('ok: paused while hidden, resumed on return');
      } catch (e) {
        failures.push(`lifecycle: ${e.message}`);
      }
      try {
        // The service worker has every file by now; with the server gone the page still starts.
        await desktop.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
        server.closeAllConnections();
        await new Promise((r) => server.close(r));
        desktop.trace = [];
        desktop.problems = [];
        await desktop.page.reload({ waitUntil: 'load' });
        await desktop.waitScene('startup', 40);
        await desktop.waitScene('main', 10);
        await sleep(300);
        await screenshot(desktop, path.join(out, 'offline'), 'main');
        if (desktop.problems.length) failures.push(`offline:\n  ${desktop.problems.join('\n  ')}`);
        else console.log('ok: offline reload');
      } catch (e) {
        failures.push(`offline: ${e.message}\n  ${desktop.problems.join('\n  ')}`);
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (failures.length) {
    console.error(`browser test failed:\n${failures.join('\n')}`);
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
