#!/usr/bin/env node
// A small static server for the built site: node web/serve.js DIR [--bind ADDR] [--port N]
// Serves the files of DIR only (no listing, nothing outside it, links that lead out of it
// neither), streamed, with the types browsers need (application/wasm lets them compile while
// downloading), and gzip when the browser asks for it, as a static host would: the build's .gz
// copy, or small files compressed here. Prints "serving DIR at http://ADDR:PORT/" once listening.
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

// Files larger than this are never compressed here: sent as they are, or as the build's own .gz
// copy beside them. Smaller ones are compressed off the event loop and kept.
const maxZipBytes = 1 << 20;
const maxZippedCache = 64;

// onSent(path, body bytes, status), when given, hears of every file sent.
function serve(dir, bind, port, onReady, onSent) {
  const root = fs.realpathSync(path.resolve(dir));
  const zipped = new Map(); // file -> [mtime, gzip bytes]
  const inside = (real) => real.startsWith(root + path.sep);
  const notFound = (res) => res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
  // The file the name resolves to, links followed, when it is a regular file inside the folder.
  const resolve = (file, done) =>
    fs.realpath(file, (err, real) => {
      if (err || !inside(real)) return done(null);
      fs.stat(real, (err2, st) => done(err2 || !st.isFile() ? null : { real, st }));
    });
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
    resolve(file, (found) => {
      if (!found) return notFound(res);
      const { real, st } = found;
      const wantsGzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      resolve(file + '.gz', (copy) => {
        // The build's copy, when it is as new as the file; else small files are compressed here.
        const precompressed = wantsGzip && copy && copy.st.mtimeMs >= st.mtimeMs ? copy : null;
        const gzip = wantsGzip && (precompressed !== null || st.size <= maxZipBytes);
        // Browsers may keep a copy but ask every time whether it is still current. The gzip body
        // and the plain one are different bodies, so each has its own tag.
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
        if (gzip) headers['Content-Encoding'] = 'gzip';
        const send = (body) => {
          headers['Content-Length'] = body.length;
          res.writeHead(200, headers);
          res.end(req.method === 'HEAD' ? undefined : body);
          if (onSent) onSent(rel, req.method === 'HEAD' ? 0 : body.length, 200);
        };
        // A file sent as it is goes out as it is read, a piece at a time.
        const stream = ({ real: from, st: of }) => {
          headers['Content-Length'] = of.size;
          if (req.method === 'HEAD') {
            res.writeHead(200, headers).end();
            if (onSent) onSent(rel, 0, 200);
            return;
          }
          const input = fs.createReadStream(from);
          // Gone or unreadable since the stat: one failed request, never a stopped server.
          input.on('error', () => (res.headersSent ? res.destroy() : notFound(res)));
          input.once('open', () => res.writeHead(200, headers));
          input.on('end', () => onSent && onSent(rel, of.size, 200));
          input.pipe(res);
        };
        if (!gzip) return stream(found);
        if (precompressed) return stream(precompressed);
        const hit = zipped.get(real);
        if (hit && hit[0] === st.mtimeMs) return send(hit[1]);
        fs.readFile(real, (err, plain) => {
          if (err) return notFound(res);
          zlib.gzip(plain, { level: 9 }, (err2, body) => {
            if (err2) return notFound(res);
            if (zipped.size >= maxZippedCache) zipped.delete(zipped.keys().next().value);
            zipped.set(real, [st.mtimeMs, body]);
            send(body);
          });
        });
      });
    });
  });
  // A request too large to read is answered, and the rest of it read and dropped before the
  // connection closes: closed at once, the unread bytes would reset it before the answer arrives.
  server.on('clientError', (err, socket) => {
    if (!socket.writable) return socket.destroy();
    const status = err.code === 'HPE_HEADER_OVERFLOW' ? '431 Request Header Fields Too Large' : '400 Bad Request';
    socket.on('data', () => {});
    socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    setTimeout(() => socket.destroy(), 2000).unref();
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
