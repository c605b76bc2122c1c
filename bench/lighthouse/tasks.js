#!/usr/bin/env node
// The page's long tasks and what fills them, from a Chromium trace of a start:
//   node bench/lighthouse/tasks.js SITE_DIR [--slowdown N] [--over MS] [--phone] [--profile]
//   (npm ci here first)
//
// The site on web/serve.js, the machine's Chromium (software WebGL) through puppeteer-core, in
// Lighthouse's desktop screen (or its phone's), the processor slowed down N times (1 when left
// out), the trace from navigation to a second after the first drawn frame. Prints every task on
// the page's thread over MS milliseconds (50 when left out) with the longest events inside it,
// and the time of the first frame. With --profile, also the functions that took the most of each
// such task (a program linked with --profiling-funcs names its own).
import fs from 'fs';
import path from 'path';
import { createRequire } from 'module';
import puppeteer from 'puppeteer-core';
import { chromiumFor } from './machine.js';

const require = createRequire(import.meta.url);
const { serve } = require('../../web/serve.js');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at < 0 ? fallback : Number(args.splice(at, 2)[1]);
};
const slowdown = option('--slowdown', 1), over = option('--over', 50);
const flag = (name) => args.indexOf(name) >= 0 && args.splice(args.indexOf(name), 1).length > 0;
const profiled = flag('--profile'), phone = flag('--phone');
const [site] = args;
const chromium = chromiumFor(site, slowdown >= 1 && over > 0,
  'tasks.js SITE_DIR [--slowdown N] [--over MS] [--phone] [--profile]');

// The functions with the most samples between `from` and `to` (the trace's clock): of their own,
// each with the function that called it, and then with everything they called.
function busiest(profile, from, to) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n);
  const named = (n) => (n.callFrame.functionName || '(anonymous)').replace(/\(.*$/, '(...)').slice(0, 90);
  const self = new Map(), whole = new Map();
  const add = (map, key, us) => map.set(key, (map.get(key) || 0) + us);
  let at = profile.startTime;
  profile.samples.forEach((id, i) => {
    at += profile.timeDeltas[i];
    if (at < from || at > to) return;
    const us = profile.timeDeltas[i];
    const n = byId.get(id), up = parent.get(id);
    add(self, `${named(n)} < ${up ? named(up) : '-'}`, us);
    const seen = new Set();
    for (let m = n; m; m = parent.get(m.id)) seen.add(named(m));
    for (const name of seen) add(whole, name, us);
  });
  const top = (map, count) => [...map].sort((a, b) => b[1] - a[1]).slice(0, count)
    .map(([name, us]) => `      ${(us / 1000).toFixed(1)} ms  ${name}`).join('\n');
  return `    own:\n${top(self, 6)}\n    with what they called:\n${top(whole, 40)}`;
}

const server = await new Promise((resolve, reject) => {
  serve(site, '127.0.0.1', 0, (srv, url) => resolve({ srv, url })).on('error', reject);
});
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio', '--no-first-run',
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
try {
  const page = await browser.newPage();
  // Lighthouse's two screens: its desktop, and its phone (upright, at a pixel ratio of 1.75).
  await page.setViewport(phone ? { width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true }
    : { width: 1350, height: 940 });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  const file = path.join(fs.mkdtempSync('/tmp/dollroom-trace-'), 'trace.json');
  await page.tracing.start({ path: file, categories: ['devtools.timeline', 'v8.execute', 'disabled-by-default-devtools.timeline', 'blink.user_timing'] });
  if (profiled) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
  }
  await page.goto(server.url);
  await page.waitForFunction(() => window.Module && window.Module.dollroom && window.Module.dollroom.started,
    { timeout: 120000, polling: 50 });
  await new Promise((r) => setTimeout(r, 1000 * slowdown));
  await page.tracing.stop();
  const profile = profiled && (await cdp.send('Profiler.stop')).profile;
  const events = JSON.parse(fs.readFileSync(file, 'utf8')).traceEvents;
  fs.rmSync(path.dirname(file), { recursive: true });

  // The page's own thread: the one that ran its script.
  const main = events.find((e) => e.name === 'EvaluateScript' && /page\.js$/.test(e.args?.data?.url || ''));
  const onMain = (e) => e.pid === main.pid && e.tid === main.tid;
  const start = Math.min(...events.filter((e) => onMain(e) && e.ts > 0 && e.name === 'ParseHTML').map((e) => e.ts));
  const mark = events.find((e) => e.name === 'dollroom-first-frame');
  const tasks = events.filter((e) => onMain(e) && e.name === 'RunTask' && e.dur / 1000 > over);
  const pieces = events.filter((e) => onMain(e) && e.ph === 'X' && e.dur > 2000 && e.name !== 'RunTask' &&
    e.name !== 'ThreadControllerImpl::RunTask');
  const ms = (us) => (us / 1000).toFixed(0);
  console.log(`slowdown ${slowdown}x; first frame at ${mark ? ms(mark.ts - start) : '?'} ms; ` +
    `${tasks.length} task(s) over ${over} ms`);
  for (const t of tasks) {
    const inside = pieces.filter((p) => p.ts >= t.ts && p.ts + p.dur <= t.ts + t.dur)
      .sort((a, b) => b.dur - a.dur).slice(0, 4)
      .map((p) => {
        const d = p.args?.data || {};
        const what = d.functionName || d.url?.split('/').pop() || d.type || '';
        return `${p.name}${what ? ' ' + what : ''} ${ms(p.dur)}`;
      });
    console.log(`  at ${ms(t.ts - start)} ms: ${ms(t.dur)} ms  (${inside.join('; ')})`);
    if (profile) console.log(busiest(profile, t.ts, t.ts + t.dur));
  }
} finally {
  await browser.close();
  server.srv.close();
}
