#!/usr/bin/env node
// Writes FILE.gz and FILE.br beside each file of a built site, for hosts that send a
// precompressed copy to browsers that take it (web/host/ has their settings): node precompress.js DIR
// Pictures already compressed (.png) are left alone, as is any copy that would not be smaller.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const dir = process.argv[2];
if (!dir) {
  console.error('usage: precompress.js DIR');
  process.exit(2);
}
const skip = /\.(png|gz|br)$|^_headers$|^\.htaccess$/;
for (const name of fs.readdirSync(dir)) {
  const file = path.join(dir, name);
  if (skip.test(name) || !fs.statSync(file).isFile()) continue;
  const body = fs.readFileSync(file);
  const copies = {
    '.gz': zlib.gzipSync(body, { level: 9 }),
    '.br': zlib.brotliCompressSync(body, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length } }),
  };
  for (const [suffix, packed] of Object.entries(copies)) {
    if (packed.length < body.length) fs.writeFileSync(file + suffix, packed);
  }
}
