// What both benches here need of the machine: its Chromium, and the site folder they were given.
import fs from 'fs';
import path from 'path';

// The machine's Chromium; exits with status 2 and a word when there is none, or when `site` holds
// no built site (`usage` is printed then).
export function chromiumFor(site, usable, usage) {
  if (!site || !fs.existsSync(path.join(site, 'index.html')) || !usable) {
    console.error(`usage: ${usage}`);
    process.exit(2);
  }
  const chromium = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
  if (!chromium) {
    console.error('no Chromium found (install Debian\'s chromium)');
    process.exit(2);
  }
  return chromium;
}
