#!/usr/bin/env node
// Serves the web page's static site (the folder of only its files, build/web/src/platform/
// web/site) on 127.0.0.1 only, and prints the address.
//   node tools/serve-web.js DIR [PORT]     (PORT 0 or none: any free port)
// The browser tests and make bench start it the same way, through serve(). It serves the
// files directly in DIR and nothing else, compressed (Brotli or gzip, a precompressed
// NAME.br or NAME.gz beside a file where there is one) when the browser accepts it.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
};
// Already compressed: sent as they are.
const kPacked = new Set(['.png']);
const kEncodings = [
  ['br', '.br', (body) => zlib.brotliCompressSync(body, {params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length}})],
  ['gzip', '.gz', (body) => zlib.gzipSync(body, {level: 9})],
];

// The codings the request accepts, by its Accept-Encoding (q=0 refuses one).
function accepted(header) {
  const codings = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    codings.set(name, q ? Number(q.slice(2)) : 1);
  }
  const ok = (name) => (codings.has(name) ? codings.get(name) > 0 :
                        codings.has('*') && codings.get('*') > 0);
  return kEncodings.filter(([name]) => ok(name));
}

function readIfFile(file) {
  try {
    return fs.statSync(file).isFile() ? fs.readFileSync(file) : null;
  } catch {
    return null;
  }
}

// Resolves to the listening server; its address is server.url.
function serve(dir, port = 0) {
  const root = path.resolve(dir);
  const compressed = new Map();  // path + coding -> {mtime, body}
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {'Allow': 'GET, HEAD'}).end();
      return;
    }
    let name;
    try {
      const url = new URL(request.url, 'http://127.0.0.1');
      name = decodeURIComponent(url.pathname.slice(1)) || 'index.html';
    } catch {
      response.writeHead(400).end();
      return;
    }
    // A plain name of the folder itself: no subfolder, no hidden file, no precompressed
    // copy asked for by its own name.
    const extension = path.extname(name);
    const file = path.join(root, name);
    const body = /^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(name) && !/\.(br|gz)$/.test(name) &&
                 path.dirname(file) === root ? readIfFile(file) : null;
    if (!body) {
      response.writeHead(404).end();
      return;
    }
    const headers = {
      'Content-Type': kTypes[extension] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
      'Vary': 'Accept-Encoding',
    };
    let sent = body;
    if (!kPacked.has(extension)) {
      const mtime = fs.statSync(file).mtimeMs;
      for (const [coding, suffix, compress] of accepted(request.headers['accept-encoding'])) {
        const ready = readIfFile(file + suffix);
        if (ready) {
          sent = ready;
        } else {
          const key = `${file}\n${coding}`;
          let entry = compressed.get(key);
          if (!entry || entry.mtime !== mtime) {
            entry = {mtime, body: compress(body)};
            compressed.set(key, entry);
          }
          sent = entry.body;
        }
        headers['Content-Encoding'] = coding;
        break;
      }
    }
    headers['Content-Length'] = sent.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : sent);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.url = `http://127.0.0.1:${server.address().port}/`;
      resolve(server);
    });
  });
}

module.exports = {serve};

if (require.main === module) {
  const [dir, port] = process.argv.slice(2);
  if (!dir || !fs.existsSync(path.join(dir, 'index.html'))) {
    console.error('usage: serve-web.js DIR [PORT]   (DIR holds index.html)');
    process.exit(2);
  }
  serve(dir, Number(port || 0)).then((server) => {
    console.log(`yaoheng web: ${server.url}  (Ctrl+C ends)`);
  }, (error) => {
    console.error(`serve-web.js: ${error.message}`);
    process.exit(1);
  });
}
