#!/usr/bin/env node
// Serves the web program's folder on 127.0.0.1 only, and prints the address.
//   node tools/serve-web.js DIR [PORT]     (PORT 0 or none: any free port)
// The browser tests and make bench start it the same way, through serve().
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Resolves to the listening server; its address is server.url.
function serve(dir, port = 0) {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = url.pathname.endsWith('/') ? url.pathname + 'index.html' : url.pathname;
    const file = path.join(root, path.normalize(decodeURIComponent(name)));
    if (!file.startsWith(root + path.sep) || request.method !== 'GET') {
      response.writeHead(request.method === 'GET' ? 404 : 405).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(body);
    });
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
