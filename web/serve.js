#!/usr/bin/env node
// A small static server for the built site: node web/serve.js DIR [--bind ADDR] [--port N]
// Serves the files of DIR only (no listing, nothing outside it), with the types browsers need
// (application/wasm lets them compile while downloading), and gzip when the browser asks for it,
// as a static host would. Prints "serving DIR at http://ADDR:PORT/" once listening.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// The types by file ending; the host tests' static hosts send the same (tests/web/host_test.js).
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json', '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// onSent(path, body bytes, status), when given, hears of every file sent.
function serve(dir, bind, port, onReady, onSent) {
  const root = path.resolve(dir);
  const zipped = new Map(); // file -> [mtime, gzip bytes]
  const server = http.createServer((req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      rel = null;
    }
    // A NUL byte names no file, and the file system calls throw on it.
    if (rel === null || rel.includes('\0')) {
      res.writeHead(400).end();
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep) || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      // Browsers may keep a copy but ask every time whether it is still current. The gzip body
      // and the plain one are different bodies, so each has its own tag.
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${gzip ? '-gz' : ''}"`;
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'ETag': etag,
        'Vary': 'Accept-Encoding',
        'X-Content-Type-Options': 'nosniff',
      };
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers).end();
        if (onSent) onSent(rel, 0, 304);
        return;
      }
      let body;
      try {
        if (gzip) {
          const hit = zipped.get(file);
          if (hit && hit[0] === st.mtimeMs) body = hit[1];
          else {
            body = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
            zipped.set(file, [st.mtimeMs, body]);
          }
          headers['Content-Encoding'] = 'gzip';
        } else {
          body = fs.readFileSync(file);
        }
      } catch {
        // Gone or unreadable since the stat: one failed request, never a stopped server.
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      if (onSent) onSent(rel, req.method === 'HEAD' ? 0 : body.length, 200);
    });
  });
  server.listen(port, bind, () => onReady(server, `http://${bind.includes(':') ? `[${bind}]` : bind}:${server.address().port}/`));
  return server;
}

module.exports = { serve, types };

if (require.main === module) {
  const args = process.argv.slice(2);
  let dir = null, bind = '127.0.0.1', port = 8080;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--bind') bind = args[++i];
    else if (args[i] === '--port') port = Number(args[++i]);
    else dir = args[i];
  }
  if (!dir || !bind || !Number.isInteger(port)) {
    console.error('usage: serve.js DIR [--bind ADDR] [--port N]');
    process.exit(2);
  }
  serve(dir, bind, port, (server, url) => {
    console.log(`serving ${dir} at ${url} (Ctrl-C stops)`);
    // Bound to every address: name the ones a tablet on the home network can open.
    if (bind === '0.0.0.0' || bind === '::')
      for (const nets of Object.values(require('os').networkInterfaces()))
        for (const n of nets || [])
          if (n.family === 'IPv4' && !n.internal) console.log(`  from another device: http://${n.address}:${server.address().port}/`);
  })
    .on('error', (e) => { console.error(`serve.js: ${e.message}`); process.exit(1); });
}
