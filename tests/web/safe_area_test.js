#!/usr/bin/env node
// The notch and the home bar in Debian's headless Chromium: node safe_area_test.js SITE_DIR
//
// Chromium is given the safe-area insets of a phone held sideways (the notch at the left, the home
// bar below). The page reads them through env(safe-area-inset-*) and hands them to the game,
// which must fit the main menu into the rest of the screen: its buttons stand exactly where the
// camera puts them inside the safe part, none in the edges. The phone turned upright shows the
// hint to turn it back; turned sideways the other way (the notch now at the right), the menu is
// laid out in the new safe part.
'use strict';
const { startServer, launch, GamePage } = require('./browser.js');

const site = process.argv[2];
if (!site) {
  console.error('usage: safe_area_test.js SITE_DIR');
  process.exit(2);
}

const sideways = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const upright = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const notchLeft = { top: 0, left: 47, right: 0, bottom: 21 };
const notchRight = { top: 0, left: 0, right: 47, bottom: 21 };
// Menu buttons and their world positions (assets/scenes/main.json); the camera shows 5 units
// above and below its centre and at least 6.67 to each side, in the safe part of the screen.
const buttons = { 'Play': [0, -1.3], 'Parents': [-5.6, 3.9], 'Music On': [5.5, 3.9] };

function check(ok, what) {
  if (!ok) throw new Error(what);
}

// Where the camera must put a world point: the safe part's centre, at its scale.
function expected(view, insets, [x, y]) {
  const w = view.width - insets.left - insets.right, h = view.height - insets.top - insets.bottom;
  const perUnit = Math.min(h / 10, w / (2 * 6.67));
  return { x: insets.left + w / 2 + x * perUnit, y: insets.top + h / 2 - y * perUnit };
}

async function menuInSafePart(game, view, insets) {
  for (const [name, world] of Object.entries(buttons)) {
    const at = await game.steadyPoint(name);
    const want = expected(view, insets, world);
    check(Math.abs(at.x - want.x) < 1 && Math.abs(at.y - want.y) < 1,
      `${name} is at ${at.x.toFixed(1)}, ${at.y.toFixed(1)}; inside the safe part it belongs at ` +
      `${want.x.toFixed(1)}, ${want.y.toFixed(1)} (were the insets passed on?)`);
    check(at.x > insets.left && at.x < view.width - insets.right && at.y > insets.top &&
      at.y < view.height - insets.bottom, `${name} stands in an unsafe edge`);
  }
}

(async () => {
  const { server, url } = await startServer(site);
  const engine = await launch('chromium');
  try {
    check(engine.can.safeArea && engine.can.emulation, 'this engine cannot give a page safe-area insets or a phone\'s shape');
    const tab = await engine.newTab({ viewport: sideways, touch: true });
    const game = new GamePage(tab);
    await game.open(url);
    await tab.setSafeArea(notchLeft).catch((e) => {
      throw new Error(`this Chromium cannot emulate safe-area insets: ${e.message}`);
    });
    await tab.reload();
    await game.waitScene('main', 60);
    await menuInSafePart(game, sideways, notchLeft);

    await tab.setViewport(upright);
    await game.waitActive('Turn Hint/Picture');
    await tab.setSafeArea(notchRight);
    await tab.setViewport(sideways);
    await game.waitInactive('Turn Hint/Picture');
    await menuInSafePart(game, sideways, notchRight);

    check(game.problems.length === 0, game.problems.join('\n'));
    console.log('safe area: the menu fits the safe part of a phone held sideways, and the upright hint comes and goes');
  } finally {
    await engine.close();
    server.close();
  }
})().catch((e) => {
  console.error(`safe_area_test: ${e.message}`);
  process.exit(1);
});
