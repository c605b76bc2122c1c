#!/usr/bin/env node
// Draws the app icons from the game's art: the first doll's head and shoulders on the game's soft
// pink, as icon.svg and icon-maskable.svg (the doll inside the safe circle launchers may crop
// to), then rasterises them with Debian's Chromium into web/page/ at the sizes browsers and home
// screens ask for. Run it after changing the art (needs `npm ci` in tests/web first).
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('../../tests/web/node_modules/puppeteer-core');

const root = path.resolve(__dirname, '../..');
const doll = fs.readFileSync(path.join(root, 'assets/art/dolls/doll1.svg'), 'utf8');
const body = doll.replace(/^\s*<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '');

function icon(inset, corner) {
  const size = 512 - 2 * inset;
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" width="512" height="512">
  <rect width="512" height="512" rx="${corner}" fill="#fdecf2"/>
  <circle cx="256" cy="296" r="${200 - inset / 2}" fill="#f9c6da"/>
  <svg x="${inset}" y="${inset}" width="${size}" height="${size}" viewBox="10 36 220 220" overflow="visible">${body}</svg>
</svg>
`;
}

const icons = { 'icon.svg': icon(24, 96), 'icon-maskable.svg': icon(100, 0) };
const rasters = [['icon.svg', 180], ['icon.svg', 192], ['icon.svg', 512], ['icon-maskable.svg', 512]];

(async () => {
  for (const [name, svg] of Object.entries(icons)) fs.writeFileSync(path.join(__dirname, name), svg);
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true, args: process.getuid?.() === 0 ? ['--no-sandbox'] : [] }); // as root only
  const page = await browser.newPage();
  for (const [name, size] of rasters) {
    await page.setViewport({ width: size, height: size });
    await page.setContent(`<style>html,body{margin:0;background:transparent}</style>` +
      icons[name].replace('width="512" height="512"', `width="${size}" height="${size}"`));
    const out = path.join(root, 'web/page', name.replace('.svg', '') + `-${size}.png`);
    fs.writeFileSync(out, await page.screenshot({ type: 'png', omitBackground: true }));
    console.log(`wrote ${path.relative(root, out)}`);
  }
  await browser.close();
})().catch((e) => { console.error(e); process.exit(1); });
