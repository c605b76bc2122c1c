#!/usr/bin/env node
// The web build in the browser engines: node browser_test.js SITE_DIR OUT_DIR [--engine NAME] [--quick]
//
// NAME is chromium, firefox or webkit; all three, one after the other, when left out. Each engine
// plays the road: start-up, main, Play, a doll, the playing scene, a category opened, an item
// placed and dragged and, where the driver sends two touches, two items dragged at once, by real
// input events at the positions the game reports, checked through the game's trace and scene dump,
// with a screenshot of each scene that must be neither blank nor uniform. Chromium plays it at
// 1280x720 with the mouse (and the privacy policy through the parents' gate in a new tab) and at a
// phone's shape by touch (then turned into a 4:3 tablet); Firefox at a tablet's shape by touch;
// WebKit at a tablet's shape, by touch if its driver hands a touch to a page as touch events, else
// by mouse (WebKitGTK 2.50 hands it over as a mouse, and the test says so).
//
// On the way it checks what the page promises a tablet: it is installable and ready for the home
// screen, its policy refuses outside requests, sound is off before the first touch and on after
// it (resumed the way WebKit requires: Chromium and Firefox are made as strict), no pinch, double
// tap or drag can zoom or scroll it, the program's heap stays under a bound, and a lost WebGL
// context comes back with the game still drawn. Then, per engine: the page without WebAssembly or
// WebGL (where the driver can change the page before it loads), the page hidden and shown again
// (the game clock stops, the music pauses, and both go on when shown), and a reload with the
// server gone (the offline copy).
// Any console error, page error, failed request or request that leaves the site fails the run.
//
// --quick: the first shape only, up to the doll selection, then hidden and shown: what the broken
// copies of the site need (tests/web/broken_copy_test.js).
'use strict';
const path = require('path');
const { engines, startServer, launch, GamePage, screenshot, changedShare, sleep, eventually } = require('./browser.js');

const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  return i < 0 ? null : args.splice(i, 2)[1];
};
const chosen = option('--engine');
const quick = args.includes('--quick');
const [site, out] = args.filter((a) => a !== '--quick');
if (!site || !out || (chosen && !engines.includes(chosen))) {
  console.error(`usage: browser_test.js SITE_DIR OUT_DIR [--engine ${engines.join('|')}] [--quick]`);
  process.exit(2);
}

// The program's heap through the walk (19 MB in the room at 1280x720, 29 MB on the phone at pixel
// ratio 3), under what older iPads allow a tab.
const heapBound = 64 * 1024 * 1024;

// The shapes each engine plays: a desktop by mouse and a phone by touch (later turned into a
// tablet) where the engine can play a phone, else a tablet (by touch where its driver can).
const desktop = { name: 'desktop', viewport: { width: 1280, height: 720 }, touch: false };
const phone = { name: 'phone', viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  touch: true, turned: { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true } };
const tablet = { name: 'tablet', viewport: { width: 1024, height: 768 }, touch: true };
const shapesOf = (engine) => (engine.can.emulation ? [desktop, phone] : [tablet]);

// The outside address the policy must refuse (nothing listens there either).
const probe = 'http://127.0.0.1:1/policy-probe';

function check(ok, what) {
  if (!ok) throw new Error(what);
}

// WebKit's rule for sound, in the engines that let a page under automation play from the start
// (Chromium always, Firefox as its driver counts as a user's gesture): a new context starts
// suspended, and only a resume() from inside a touchend or click handler starts it.
function webkitSoundRule() {
  const Real = window.AudioContext;
  if (!Real) return;
  const resume = Real.prototype.resume;
  let allowed = false;
  Real.prototype.resume = function () {
    const type = window.event && window.event.type;
    if (type === 'touchend' || type === 'click') allowed = true;
    return allowed ? resume.call(this) : Promise.resolve();
  };
  window.AudioContext = class extends Real {
    constructor(...a) {
      super(...a);
      Real.prototype.suspend.call(this);
    }
  };
  window.webkitAudioContext = window.AudioContext;
}

// Ahead of the page's own listeners: the release of the next press can be lost on purpose (when
// the browser has not lost it already).
function loseNextReleaseOnDemand() {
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
}

// Ahead of the page's own scripts: counts the animation frames the page asks the browser for.
function countAnimationFrames() {
  const ask = window.requestAnimationFrame.bind(window);
  window.animationFramesAsked = 0;
  window.requestAnimationFrame = (f) => {
    window.animationFramesAsked += 1;
    return ask(f);
  };
}

// The main menu at rest: no frame drawn in a second, and at most one animation frame asked for
// (a picture made ahead for a later scene may still come in and wake the loop once, drawing
// nothing), once it has come to rest; returns the frames drawn so far, for the tap that follows.
async function stillMenu(game) {
  const counts = () => game.tab.eval(() => ({ asked: window.animationFramesAsked, drawn: window.Module._dollroom_frames_drawn() }));
  let last = await counts();
  const rest = await eventually(async () => {
    await sleep(500);
    const now = await counts();
    const moved = now.asked !== last.asked;
    last = now;
    return moved;
  }, (moved) => !moved, 20);
  check(!rest, 'the main menu never came to rest: animation frames are still asked for');
  const before = await counts();
  await sleep(1000);
  const after = await counts();
  check(after.asked - before.asked <= 1 && after.drawn === before.drawn,
    `the main menu at rest asked for ${after.asked - before.asked} animation frames and drew ${after.drawn - before.drawn} in a second`);
  return after.drawn;
}

const soundState = (game) => game.tab.eval(() => {
  const sdl = window.Module && window.Module.SDL2;
  return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
});

async function heap(game) {
  const bytes = await game.tab.eval(() => window.Module.HEAP8.length);
  game.heapPeak = Math.max(game.heapPeak || 0, bytes);
  check(bytes <= heapBound, `the program's heap is ${(bytes / 1048576).toFixed(1)} MB, over the bound of ` +
    `${heapBound / 1048576} MB`);
}

// A screenshot of the scene, and the heap on the way.
async function scene(game, dir, name) {
  await screenshot(game, dir, name);
  await heap(game);
}

// What the page saw go wrong itself, and every request that left the site.
async function pageProblems(game) {
  const seen = await game.tab.eval(() => ({
    own: window.Module && window.Module.dollroom ? window.Module.dollroom.problems() : ['the page has no problem list'],
    outside: performance.getEntriesByType('resource').map((r) => r.name)
      .filter((u) => new URL(u, location.href).origin !== location.origin),
  }));
  return [...seen.own, ...seen.outside.map((u) => `a request left the site: ${u}`)].filter((p) => !probed(game, p));
}

// The refusals the policy checks provoke themselves.
const probed = (game, p) => p.includes(probe) || (game.evalProbed && /evaluate a string as JavaScript|blocked a JavaScript eval|\): eval$/.test(p));

async function problemsOf(game) {
  return [...game.problems, ...await pageProblems(game)].filter((p) => !probed(game, p));
}

// What the page promises a tablet, read in the browser: each broken promise, named.
async function promises(engine, game) {
  game.evalProbed = true;
  const broken = await game.tab.eval(async (probeAddress) => {
    const out = [];
    const meta = (name) => { const m = document.querySelector(`meta[name="${name}"]`); return m ? m.content : null; };
    const image = (src) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(img.naturalWidth);
      img.onerror = () => resolve(0);
      img.src = src;
    });
    // Installable: a manifest with a name, a start address, a display of its own and its icons.
    const link = document.querySelector('link[rel="manifest"]');
    if (!link) out.push('not installable: the page names no manifest');
    else {
      try {
        const m = await (await fetch(link.href)).json();
        for (const key of ['name', 'start_url', 'icons']) if (!m[key]) out.push(`not installable: the manifest has no ${key}`);
        if (!['fullscreen', 'standalone'].includes(m.display)) out.push(`not installable: the manifest's display is "${m.display}"`);
        for (const size of ['192x192', '512x512'])
          if (!(m.icons || []).some((i) => i.sizes === size)) out.push(`not installable: the manifest has no ${size} icon`);
        // The game is laid out sideways; the home-screen app opens inside its own scope (a start
        // address outside it is dropped for the page's own address, or opens a browser tab).
        if (m.orientation !== 'landscape') out.push(`the manifest's orientation is "${m.orientation}", not landscape`);
        const scope = new URL(m.scope || './', link.href).href, startAt = new URL(m.start_url || '', link.href).href;
        if (!startAt.startsWith(scope)) out.push(`the manifest's start_url ${startAt} is outside its scope ${scope}`);
      } catch (e) {
        out.push(`not installable: the manifest does not load (${e})`);
      }
    }
    // The home-screen app on an iPad or an iPhone: full screen, a status bar style, a title, the
    // 180 px icon, and a start picture while the program loads.
    if (meta('apple-mobile-web-app-capable') !== 'yes') out.push('home screen: the page is not apple-mobile-web-app-capable');
    if (!meta('apple-mobile-web-app-status-bar-style')) out.push('home screen: no apple-mobile-web-app-status-bar-style');
    if (meta('apple-mobile-web-app-title') !== document.title) out.push('home screen: no apple-mobile-web-app-title');
    const icon = document.querySelector('link[rel="apple-touch-icon"]');
    const iconWidth = icon ? await image(icon.href) : 0;
    if (iconWidth !== 180) out.push(`home screen: the apple-touch-icon is ${iconWidth} px wide, not 180`);
    const start = document.querySelector('#loading img');
    if (!start || !(await image(start.src))) out.push('home screen: no start picture while the program loads');
    // No page gestures: the game answers every touch itself.
    const viewport = meta('viewport') || '';
    if (!/user-scalable=no/.test(viewport) || !/maximum-scale=1(\.0)?\b/.test(viewport))
      out.push(`gestures: a pinch could zoom the page (viewport "${viewport}")`);
    if (!/viewport-fit=cover/.test(viewport)) out.push(`the page does not use the whole screen (viewport "${viewport}")`);
    for (const el of [document.documentElement, document.body, document.getElementById('canvas')]) {
      const touchAction = getComputedStyle(el).touchAction;
      if (touchAction !== 'none')
        out.push(`gestures: a drag or a double tap could scroll or zoom the page (touch-action of <${el.tagName.toLowerCase()}> is "${touchAction}")`);
    }
    for (const type of ['touchmove', 'dblclick', 'gesturestart', 'gesturechange', 'gestureend', 'contextmenu', 'selectstart']) {
      const e = new Event(type, { bubbles: true, cancelable: true });
      document.body.dispatchEvent(e);
      if (!e.defaultPrevented) out.push(`gestures: a ${type} on the page is left to the browser (not prevented)`);
    }
    // (user-select is not inherited: "auto" on an element inside takes its parent's value)
    for (const el of [document.documentElement, document.body]) {
      const style = getComputedStyle(el);
      const select = style.userSelect || style.webkitUserSelect;
      if (select !== 'none') out.push(`gestures: a long press could select the page (user-select of <${el.tagName.toLowerCase()}> is "${select}")`);
    }
    // The policy runs no code made from text and no script from elsewhere, and the privacy page
    // has a policy of its own.
    try {
      new Function('return 1')();
      out.push('the policy lets the page run code made from text (eval)');
    } catch (e) {
      // refused, as it should be (the refusal the page and the engine report is the test's own)
    }
    const outsideScript = await new Promise((resolve) => {
      const script = document.createElement('script');
      const timer = setTimeout(() => resolve(false), 3000);
      document.addEventListener('securitypolicyviolation', (e) => {
        if (e.blockedURI.includes('policy-probe.js')) { clearTimeout(timer); resolve(true); }
      });
      script.src = `${probeAddress}.js`;
      document.head.appendChild(script);
    });
    if (!outsideScript) out.push('the policy lets the page load a script from another host');
    const privacy = new DOMParser().parseFromString(await (await fetch('privacy-policy.html')).text(), 'text/html');
    const privacyPolicy = privacy.querySelector('meta[http-equiv="Content-Security-Policy"]');
    if (!privacyPolicy || !/(^|;)\s*default-src 'none'/.test(privacyPolicy.content))
      out.push(`the privacy page has no policy refusing what it does not use (${privacyPolicy ? privacyPolicy.content : 'none'})`);
    // The policy refuses a request to anywhere but the site.
    const refused = await new Promise((resolve) => {
      let done = false;
      const finish = (v) => { if (!done) { done = true; resolve(v); } };
      document.addEventListener('securitypolicyviolation', (e) => { if (e.blockedURI.includes('policy-probe')) finish(true); });
      // A refusal is reported on its own; a request that went out fails later, or never.
      fetch(probeAddress).then(() => finish(false), () => setTimeout(() => finish(false), 1000));
    });
    if (!refused) out.push(`the policy lets a request leave the site (${probeAddress} was not refused)`);
    return out;
  }, probe);
  if (engine.can.installCheck)
    for (const e of await game.tab.installErrors()) broken.push(`not installable (the engine's own check): ${e}`);
  check(broken.length === 0, `broken promises:\n  ${broken.join('\n  ')}`);
}

// Start-up to a dragged bed (to the doll selection when quick); returns the open game page.
async function road(engine, url, shape, first) {
  const dir = path.join(out, engine.name, shape.name);
  const tab = await engine.newTab(shape);
  const game = new GamePage(tab);
  // The privacy policy in a new tab, by mouse: the new tab may take the mouse's release with it.
  const linkOut = engine.can.tabs && engine.can.beforeLoad && !tab.touch && !quick;
  if (!engine.can.strictSound) await tab.beforeLoad(webkitSoundRule);
  if (linkOut) await tab.beforeLoad(loseNextReleaseOnDemand);
  // The still main menu, where the page's animation frames can be counted.
  const countsFrames = engine.can.beforeLoad && !quick;
  if (countsFrames) await tab.beforeLoad(countAnimationFrames);
  await game.open(url);

  await game.waitScene('startup', 40);
  // The start is spread over frames (the first scene, the renderer, then the first frame's
  // pictures over at least two more, as the browser makes them between frames), and the bar came
  // to its end only with the last of them.
  const steps = await tab.eval(() => window.Module.dollroom.startSteps);
  check(Array.isArray(steps) && steps.length >= 4 && steps[steps.length - 2] < 1 && steps[steps.length - 1] === 1 &&
    steps.every((p, i) => i === 0 || p >= steps[i - 1]), `the start's frames told the page ${JSON.stringify(steps)}, ` +
    'not the first frame\'s pictures made over several frames');
  // The canvas fills the page and draws at the device's pixel ratio.
  const size = await tab.eval(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight, dpr: devicePixelRatio,
      vw: innerWidth, vh: innerHeight };
  });
  check(size.cw === size.vw && size.ch === size.vh, `canvas ${size.cw}x${size.ch} does not fill the page ${size.vw}x${size.vh}`);
  check(Math.abs(size.w - size.cw * size.dpr) <= 1 && Math.abs(size.h - size.ch * size.dpr) <= 1,
    `canvas draws ${size.w}x${size.h} pixels, not ${size.cw}x${size.ch} at pixel ratio ${size.dpr}`);
  await scene(game, dir, '1-startup');

  await game.waitScene('main', 20);
  await sleep(300);
  await scene(game, dir, '2-main');
  // Sound waits for the first touch or click.
  const before = await soundState(game);
  check(before === 'suspended', `sound is ${before} before the first press, not suspended: the test cannot see the unlock`);
  if (first) await promises(engine, game);
  if (linkOut) await outsideLink(engine, game);
  const stillDrawn = countsFrames ? await stillMenu(game) : null;
  await pressDrawsOnlyThere(game, 'Parents');
  await game.tap('Play');
  if (stillDrawn !== null) {
    // The tap wakes the game at once: its answer is drawn.
    const drawn = await eventually(() => game.tab.eval(() => window.Module._dollroom_frames_drawn()), (n) => n > stillDrawn, 2);
    check(drawn > stillDrawn, 'a tap on the still main menu drew nothing');
  }
  await game.waitScene('doll selection');
  await game.waitFor('the Play sound', (e) => e.event === 'sound' && e.object === 'Audio/Play Click');
  const after = await eventually(() => soundState(game), (s) => s === 'running', 10);
  check(after === 'running', `sound cannot start on the first touch: ${after} after the first press (before: ${before})`);
  await sleep(300);
  await scene(game, dir, '3-doll-selection');
  if (first) await noLeak(game);
  if (quick) {
    await lostContext(game, dir);
    return game;
  }

  await game.tap('Dolls/Doll 2');
  await game.waitScene('playing scene');
  await game.waitActive('main grid');
  await game.waitInactive('Loading Screen/Loading'); // the loading overlay lifts
  await sleep(300);
  await scene(game, dir, '4-playing-scene');

  await game.tap('main grid/main grid buttons/Furniture Button');
  await game.waitActive('Strips/Furniture Strip');
  await sleep(400);
  await game.tap('Strips/Furniture Strip/Furniture Item 1');
  await game.waitActive('Furniture Items/Bed');
  await sleep(400);
  await scene(game, dir, '5-item-placed');

  // Drag the bed 60 px away from the middle of the room (where the next item lands), in small
  // steps as a finger moves.
  await drag(game, [{ item: 'Furniture Items/Bed', dx: 60, dy: -20 }], shape.viewport.width);
  await scene(game, dir, '6-item-dragged');

  if (engine.can.multiTouch && tab.touch) {
    // A second item, then both dragged at once by two fingers.
    await game.tap('Strips/Furniture Strip/Furniture Item 2');
    await game.waitActive('Furniture Items/Sofa');
    await sleep(400);
    await drag(game, [{ item: 'Furniture Items/Bed', dx: -80, dy: 20 }, { item: 'Furniture Items/Sofa', dx: -80, dy: -20 }],
      shape.viewport.width);
    await scene(game, dir, '7-two-items-dragged');
  }
  await lostContext(game, dir);
  await game.tap('Grid Home');
  await game.waitActive('main grid');
  if (shape.turned) {
    // Turned into a 4:3 tablet: the canvas and the game follow the new shape.
    const home = await game.point('Grid Home');
    await tab.setViewport(shape.turned);
    const c = await eventually(() => tab.eval(() => [document.getElementById('canvas').width,
      document.getElementById('canvas').height]), (s) => s[0] === 2048 && s[1] === 1536, 10);
    check(c[0] === 2048 && c[1] === 1536, `after the resize the canvas draws ${c[0]}x${c[1]} pixels, not 2048x1536`);
    const moved = await game.steadyPoint('Grid Home');
    check(moved.x !== home.x || moved.y !== home.y, 'the game did not follow the resize');
    await scene(game, dir, '9-resized-4x3');
  }
  await game.poll();
  // The debug log holds nothing but the privacy button's own line.
  const logs = game.trace.filter((e) => e.event === 'log' && e.text !== 'privacy button').map((e) => e.text);
  check(logs.length === 0, `the game logged:\n${logs.join('\n')}`);
  return game;
}

// Back and forth between the menu and the doll selection: after the first rounds, the program's
// heap does not grow (it grows in steps of a fifth or more, so a leak of a few MB a switch shows
// within a few rounds, long before the fixed bound).
async function noLeak(game) {
  const round = async () => {
    for (const [button, name] of [['Back', 'main'], ['Play', 'doll selection']]) {
      game.trace = [];
      await game.tap(button);
      await game.waitScene(name);
    }
    await sleep(300);
    return game.tab.eval(() => window.Module.HEAP8.length);
  };
  await round(); // the first rounds make what the scenes need (pictures made ahead among them)
  const settled = await round();
  let now = settled;
  for (let i = 3; i <= 7 && now === settled; ++i) now = await round();
  check(now === settled, `the program's heap grew from ${(settled / 1048576).toFixed(1)} MB to ` +
    `${(now / 1048576).toFixed(1)} MB over a few switches between the menu and the doll selection`);
}

// Drags each item by its own finger at once (dx away from the middle of the page), in small
// steps as fingers move; each must settle near its finger's end, far from its start.
async function drag(game, moves, width) {
  const fingers = [];
  for (const m of moves) {
    const from = await game.steadyPoint(m.item);
    const away = from.x > width / 2 ? 1 : -1;
    fingers.push({ ...m, from, to: { x: from.x + m.dx * away, y: from.y + m.dy } });
  }
  for (const [i, f] of fingers.entries()) await game.press(f.from, i);
  for (let step = 1; step <= 10; ++step) {
    await sleep(30);
    for (const [i, f] of fingers.entries())
      await game.move({ x: f.from.x + (f.to.x - f.from.x) * step / 10, y: f.from.y + (f.to.y - f.from.y) * step / 10 }, i);
  }
  const settled = (f) => (at) => Math.hypot(at.x - f.to.x, at.y - f.to.y) < 30 &&
    Math.hypot(at.x - f.from.x, at.y - f.from.y) > Math.hypot(f.dx, f.dy) * 0.7;
  // Lifted at once, as a quick finger does: on a slow machine the last moves and the lift fall
  // into one frame, and the item must still end where the finger lifted.
  for (const [i, f] of fingers.entries()) await game.release(f.to, i);
  // An item settles with a little motion of its own.
  for (const f of fingers) {
    const now = await eventually(() => game.point(f.item), settled(f), 10);
    check(settled(f)(now), `${f.item} is at ${JSON.stringify(now)} after the drag from ${JSON.stringify(f.from)} ` +
      `to ${JSON.stringify(f.to)}${fingers.length > 1 ? ' (two fingers at once)' : ''}`);
  }
}

// The WebGL context taken away and given back, as iOS does to pages in the background: the game
// draws its scene again and plays on.
// A press on `name` held a moment (too short to do anything): the frames drawn meanwhile draw only
// round what is pressed, and the rest of the canvas keeps what was drawn before (a frame draws
// only what changed, into a canvas that keeps its frame).
async function pressDrawsOnlyThere(game, name) {
  const at = await game.steadyPoint(name);
  const before = await game.tab.screenshot();
  await game.press(at);
  await sleep(400);
  const held = await game.tab.screenshot();
  await game.release(at);
  const share = changedShare(before, held);
  check(share > 0, `a press on ${name} changed nothing on screen: the check shows nothing`);
  check(share < 0.2, `a press on ${name} changed ${(share * 100).toFixed(0)} % of the picture: ` +
    'the canvas does not keep what was drawn');
}

async function lostContext(game, dir) {
  // Twice: a context comes back as often as it is lost.
  for (const time of ['first', 'second']) await loseContextOnce(game, dir, time);
}

async function loseContextOnce(game, dir, time) {
  const lost = await game.tab.eval(() => {
    const canvas = document.getElementById('canvas');
    const gl = window.Module.ctx || canvas.getContext('webgl2') || canvas.getContext('webgl');
    const ext = gl && gl.getExtension('WEBGL_lose_context');
    if (!ext) return false;
    window.testLoseContext = { gl, ext };
    ext.loseContext();
    return true;
  });
  check(lost, 'no WEBGL_lose_context to test a lost context with');
  await eventually(() => game.tab.eval(() => window.testLoseContext.gl.isContextLost()), (v) => v, 10);
  await sleep(200);
  const drawn = () => game.tab.eval(() => window.Module._dollroom_frames_drawn());
  const before = await drawn();
  await game.tab.eval(() => window.testLoseContext.ext.restoreContext());
  const back = await eventually(() => game.tab.eval(() => !window.testLoseContext.gl.isContextLost()), (v) => v, 10);
  check(back, `the WebGL context did not come back the ${time} time`);
  // Drawn again (a still scene draws nothing more after that, so its clock may rest).
  const after = await eventually(drawn, (n) => n > before, 10);
  check(after > before, `nothing was drawn after the WebGL context came back the ${time} time`);
  await scene(game, dir, `8-context-restored-${time}`);
}

// The privacy policy behind the parents' gate (a 3 s hold) opens in a new tab.
async function outsideLink(engine, game) {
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
  const opened = engine.closeNextTab('privacy');
  // The new tab takes the release of this press, as Chromium sometimes does: the next press
  // must count all the same.
  await game.tab.eval(() => { window.loseNextRelease = true; });
  await game.tap('Parents Panel/Privacy Policy');
  const link = await game.waitFor('the privacy address', (e) => e.event === 'url');
  check(link.opened, `the address ${link.url} was not opened`);
  await opened;
  await game.tab.show();
  await game.tap('Parents Panel/Close');
  await game.waitInactive('Parents Panel');
}

// Without WebAssembly or WebGL the page says so in words instead of staying blank.
async function missingFeatures(engine, url) {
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
    const tab = await engine.newTab(shapesOf(engine)[0]);
    await tab.beforeLoad(c.remove);
    await tab.open(url);
    const text = await eventually(() => tab.eval(() => {
      const m = document.getElementById('message');
      return m.hidden ? '' : m.textContent;
    }), (t) => t, 10);
    await tab.close();
    check(text.includes(c.needs), `no message without ${c.needs} (shown: "${text}")`);
  }
}

// The page hidden: the game pauses (no time passes, sounds stop) and resumes when shown.
async function hideAndShow(game) {
  let after;
  // In front first, and only what comes after the hiding counts: an earlier pause (a road in
  // another tab in front of this one) must not pass for this one.
  await game.tab.show();
  await sleep(300);
  await game.poll();
  game.trace = [];
  try {
    await game.tab.hide();
    await game.waitFor('the pause', (e) => e.event === 'log' && e.text.startsWith('lifecycle: paused'));
    const before = (await game.dump()).time;
    await sleep(800);
    after = (await game.dump()).time;
    check(before === after, `game time went on while hidden (${before} -> ${after})`);
    // A hidden tab may run no frames at all, so the clock alone cannot tell: the game's own word.
    await game.poll();
    const resumed = game.trace.find((e) => e.event === 'log' && e.text === 'lifecycle: resumed');
    check(!resumed, `the game resumed while hidden (at game time ${resumed && resumed.time})`);
    // Suspending the sound takes a moment, longer on a busy machine.
    const ctx = await eventually(() => soundState(game), (state) => state !== 'running');
    check(ctx !== 'running', `sound still running while hidden (${ctx})`);
  } finally {
    // Shown again whatever happened: a hidden page draws no frames for the checks after this.
    await game.tab.show();
  }
  await game.waitFor('the resume', (e) => e.event === 'log' && e.text === 'lifecycle: resumed');
  await sleep(300);
  const later = (await game.dump()).time;
  // A still scene may draw no frame at once, so its clock may rest; it never jumps.
  check(later >= after && later - after < 1, `game time after the return: ${after} -> ${later}`);
  const sound = await eventually(() => soundState(game), (state) => state === 'running');
  check(sound === 'running', `sound is ${sound} after the return, not running again`);
}

// A fault in the running program (a trap in one of its frames) ends its frames: the child is told
// in the page's words, with the button that starts it anew, not left at a frozen picture.
async function stopped(engine, url) {
  const tab = await engine.newTab(shapesOf(engine)[0]);
  const game = new GamePage(tab);
  try {
    await game.open(url);
    await game.waitScene('main', 40);
    // A read far outside the program's memory, inside a frame.
    await tab.eval(() => {
      const point = window.Module._dollroom_point;
      window.Module.preMainLoop = () => {
        window.Module.preMainLoop = null;
        point(0x7ffffff0);
      };
    });
    const shown = await eventually(() => tab.eval(() => {
      const m = document.getElementById('message');
      return { text: m.hidden ? '' : m.textContent, retry: !!document.getElementById('retry') };
    }), (v) => v.text, 10);
    check(/stopped unexpectedly/.test(shown.text) && shown.retry,
      `after a fault in a frame the page shows "${shown.text}"${shown.retry ? '' : ' and no retry button'}`);
  } finally {
    await tab.close();
  }
}

// The service worker has every file by now; with the server gone the page still starts.
async function offline(game, server, dir) {
  await game.tab.show(); // in front: a hidden tab may run no frames
  await game.tab.eval(() => navigator.serviceWorker.ready.then(() => true));
  server.closeAllConnections();
  await new Promise((r) => server.close(r));
  game.trace = [];
  game.problems = [];
  await game.tab.reload();
  await game.waitScene('startup', 40);
  await game.waitScene('main', 20);
  await sleep(300);
  await screenshot(game, dir, 'main');
}

// Runs `what` as one named step: its failure is kept and the run goes on.
async function step(failures, name, what) {
  try {
    const done = await what();
    console.log(`ok: ${name}${done ? ` (${done})` : ''}`);
    return true;
  } catch (e) {
    failures.push(`${name}: ${e.message}`);
    return false;
  }
}

async function runEngine(name) {
  const failures = [];
  const { server, url, refused } = await startServer(site);
  let engine;
  try {
    engine = await launch(name);
    if (!engine.can.touch) console.log(`${name}: its driver hands a touch to the page as a mouse, so it is driven by ` +
      'mouse (the touch path is covered by the other engines)');
    let kept = null;
    const shapes = shapesOf(engine);
    for (const [i, shape] of (quick ? shapes.slice(0, 1) : shapes).entries()) {
      await step(failures, `${name} ${shape.name} road`, async () => {
        const game = await road(engine, url, shape, i === 0);
        const problems = [...await problemsOf(game), ...refused.splice(0)];
        if (problems.length) throw new Error(`\n  ${problems.join('\n  ')}`);
        if (!kept) kept = game;
        else await game.tab.close();
        return `heap up to ${(game.heapPeak / 1048576).toFixed(0)} MB; screenshots in ${path.join(out, name, shape.name)}`;
      });
    }
    if (engine.can.beforeLoad && !quick)
      await step(failures, `${name}: a plain message without WebAssembly or WebGL`, () => missingFeatures(engine, url));
    if (kept) {
      await step(failures, `${name}: paused while hidden, resumed when shown`, () => hideAndShow(kept));
      await step(failures, `${name}: a fault in the program is told in words`, () => stopped(engine, url));
      if (!quick) {
        await step(failures, `${name}: offline reload`, async () => {
          await offline(kept, server, path.join(out, name, 'offline'));
          const problems = await problemsOf(kept);
          if (problems.length) throw new Error(`\n  ${problems.join('\n  ')}`);
        });
      }
    }
  } catch (e) {
    failures.push(`${name}: ${e.stack}`);
  } finally {
    if (engine) await engine.close();
    server.close();
  }
  return failures;
}

async function main() {
  const failures = [];
  for (const name of chosen ? [chosen] : engines) failures.push(...await runEngine(name));
  if (failures.length) {
    console.error(`browser test failed:\n${failures.join('\n')}`);
    process.exit(1);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
