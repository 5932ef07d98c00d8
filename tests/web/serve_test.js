// The page's server (tools/serve-web.js) over real HTTP: it serves the site folder's own
// files and nothing else, survives malformed requests, answers HEAD, and compresses.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {after, before, describe, it} = require('node:test');
const {serve} = require('../../tools/serve-web.js');

const kPage = '<!doctype html><title>t</title>' + '<p>曜衡匣</p>'.repeat(200);
const kScript = 'console.log(1);\n'.repeat(300);
let dir;
let server;

// A raw request, so that paths reach the server exactly as written.
function request(method, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({host: '127.0.0.1', port: server.address().port, method,
                              path: target, headers}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
                                        body: Buffer.concat(chunks)}));
    });
    req.on('error', reject);
    req.end();
  });
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-web-'));
  const site = path.join(dir, 'site');
  fs.mkdirSync(path.join(site, 'sub'), {recursive: true});
  fs.writeFileSync(path.join(site, 'index.html'), kPage);
  fs.writeFileSync(path.join(site, 'index.js'), kScript);
  fs.writeFileSync(path.join(site, 'index.wasm'), Buffer.alloc(4096, 7));
  fs.writeFileSync(path.join(site, 'index.wasm.br'), 'precompressed');
  fs.writeFileSync(path.join(site, 'icon-192.png'), Buffer.alloc(300, 1));
  fs.writeFileSync(path.join(site, '.hidden'), 'secret');
  fs.writeFileSync(path.join(site, 'sub', 'inner.txt'), 'inner');
  fs.writeFileSync(path.join(dir, 'Makefile'), 'outside');
  server = await serve(site);
});

after(() => {
  server.close();
  fs.rmSync(dir, {recursive: true, force: true});
});

describe('the page server', () => {
  it('serves the folder\'s own files with their types', async () => {
    for (const [target, type, body] of [
      ['/', 'text/html; charset=utf-8', kPage],
      ['/index.html?name=abc', 'text/html; charset=utf-8', kPage],
      ['/index.js', 'text/javascript; charset=utf-8', kScript],
      ['/%69ndex.js', 'text/javascript; charset=utf-8', kScript],
    ]) {
      const response = await request('GET', target);
      assert.equal(response.status, 200, target);
      assert.equal(response.headers['content-type'], type, target);
      assert.equal(response.body.toString(), body, target);
    }
  });

  it('refuses what is not one of the folder\'s files, and keeps running', async () => {
    for (const [target, status] of [
      ['/%', 400], ['/%E0%A4%A', 400], ['/%zz', 400],
      ['/../Makefile', 404], ['/%2e%2e/Makefile', 404], ['/..%2fMakefile', 404],
      ['/sub/inner.txt', 404], ['/sub', 404], ['/.hidden', 404], ['/index.wasm.br', 404],
      ['/missing.js', 404], ['/index.html/', 404],
    ]) {
      assert.equal((await request('GET', target)).status, status, target);
    }
    assert.equal((await request('GET', '/')).status, 200);
  });

  it('answers HEAD as GET without the body, and other methods with 405 and Allow', async () => {
    const get = await request('GET', '/index.js');
    const head = await request('HEAD', '/index.js');
    assert.equal(head.status, 200);
    assert.equal(head.body.length, 0);
    assert.equal(head.headers['content-length'], get.headers['content-length']);
    assert.equal(head.headers['content-type'], get.headers['content-type']);
    for (const method of ['POST', 'PUT', 'DELETE']) {
      const response = await request(method, '/index.js');
      assert.equal(response.status, 405, method);
      assert.equal(response.headers.allow, 'GET, HEAD', method);
    }
  });

  it('compresses as the browser accepts, precompressed files first', async () => {
    const decode = {br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync};
    for (const [accept, coding] of [
      ['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['br;q=0, gzip', 'gzip'],
      ['identity', undefined], ['', undefined], ['*', 'br'], ['br;q=0, gzip;q=0', undefined],
    ]) {
      const response = await request('GET', '/index.js', {'accept-encoding': accept});
      assert.equal(response.headers['content-encoding'], coding, accept);
      assert.equal(response.headers.vary, 'Accept-Encoding', accept);
      assert.equal(Number(response.headers['content-length']), response.body.length, accept);
      const body = coding ? decode[coding](response.body) : response.body;
      assert.equal(body.toString(), kScript, accept);
      if (coding) assert.ok(response.body.length < kScript.length / 10, accept);
    }
    // A precompressed copy is sent as it is; images are never compressed again.
    const wasm = await request('GET', '/index.wasm', {'accept-encoding': 'br'});
    assert.equal(wasm.headers['content-encoding'], 'br');
    assert.equal(wasm.body.toString(), 'precompressed');
    const gz = await request('GET', '/index.wasm', {'accept-encoding': 'gzip'});
    assert.deepEqual(zlib.gunzipSync(gz.body), Buffer.alloc(4096, 7));
    const png = await request('GET', '/icon-192.png', {'accept-encoding': 'br, gzip'});
    assert.equal(png.headers['content-encoding'], undefined);
    assert.equal(png.body.length, 300);
  });
});
