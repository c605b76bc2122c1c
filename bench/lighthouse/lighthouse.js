#!/usr/bin/env node
// Lighthouse on the web build, as an outside auditor sees it:
//   node bench/lighthouse/lighthouse.js SITE_DIR [RUNS]   (npm ci in bench/lighthouse first)
//
// The site on web/serve.js, Lighthouse 12.2.3 with the machine's Chromium (software WebGL, as on
// every machine without a GPU), its desktop preset and its mobile preset (a 4x slower processor,
// a slow link, simulated), RUNS times each (3 when left out). Prints each run's scores, Total
// Blocking Time, Time to Interactive and its longest tasks, then the median of each figure.
import { createRequire } from 'module';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import * as chromeLauncher from 'chrome-launcher';
import { chromiumFor } from './machine.js';

const require = createRequire(import.meta.url);
const { serve } = require('../../web/serve.js');

const [site, runsText = '3'] = process.argv.slice(2);
const runs = Number(runsText);
const chromium = chromiumFor(site, runs >= 1, 'lighthouse.js SITE_DIR [RUNS]');

const flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
  '--no-first-run', '--disable-background-networking', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];

async function audit(url, preset) {
  const chrome = await chromeLauncher.launch({ chromePath: chromium, chromeFlags: flags });
  try {
    const result = await lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error' },
      preset === 'desktop' ? desktopConfig : undefined);
    const { categories, audits } = result.lhr;
    const score = (c) => Math.round(categories[c].score * 100);
    return {
      performance: score('performance'), accessibility: score('accessibility'),
      'best practices': score('best-practices'), seo: score('seo'),
      tbt: audits['total-blocking-time'].numericValue, tti: audits.interactive.numericValue,
      lcp: audits['largest-contentful-paint'].numericValue,
      tasks: (audits['long-tasks'].details?.items || []).map((t) => Math.round(t.duration)),
      // The longest in the site's own scripts: Lighthouse names no file for the program's
      // compilation and the browser's own work.
      own: Math.round(Math.max(0, ...(audits['long-tasks'].details?.items || [])
        .filter((t) => /\.js$/.test(String(t.url))).map((t) => t.duration))),
      where: (audits['long-tasks'].details?.items || []).map((t) =>
        `${Math.round(t.duration)} ms (${String(t.url).split('/').pop() || t.url}, at ${(t.startTime / 1000).toFixed(2)} s)`),
      failed: Object.values(audits).filter((a) => a.score === 0 && a.scoreDisplayMode === 'binary').map((a) => a.id),
    };
  } finally {
    await chrome.kill();
  }
}

const server = await new Promise((resolve, reject) => {
  const s = serve(site, '127.0.0.1', 0, (srv, url) => resolve({ srv, url })).on('error', reject);
});
try {
  for (const preset of ['desktop', 'mobile']) {
    const all = [];
    for (let i = 0; i < runs; ++i) {
      const r = await audit(server.url, preset);
      all.push(r);
      console.log(`${preset} run ${i + 1}: performance ${r.performance}, accessibility ${r.accessibility}, ` +
        `best practices ${r['best practices']}, SEO ${r.seo}; blocking ${Math.round(r.tbt)} ms, interactive ` +
        `${(r.tti / 1000).toFixed(1)} s, largest paint ${(r.lcp / 1000).toFixed(1)} s; ${r.tasks.length} long tasks ` +
        `${r.where.length ? ': ' : ''}${r.where.slice(0, 5).join(', ')}; longest in the site's scripts ${r.own} ms${r.failed.length ? `; failed: ${r.failed.join(', ')}` : ''}`);
    }
    const m = (k) => median(all.map((r) => r[k]));
    console.log(`${preset}, median of ${runs}: performance ${m('performance')}, accessibility ${m('accessibility')}, ` +
      `best practices ${m('best practices')}, SEO ${m('seo')}; blocking ${Math.round(m('tbt'))} ms, interactive ` +
      `${(m('tti') / 1000).toFixed(1)} s, longest task ${median(all.map((r) => r.tasks[0] || 0))} ms ` +
      `(${m('own')} ms in the site's scripts)`);
  }
} finally {
  server.srv.close();
}
