// Gathers the page's static site in one folder: exactly the files a static host serves
// (and the only ones tools/serve-web.js serves). Writes the Content-Security-Policy with
// the hashes of the page's inline script and style, and the offline worker with the
// release's version.
// Usage: node make_site.js BUILD_DIR SOURCE_DIR SITE_DIR LICENCE...
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [buildDir, sourceDir, siteDir, ...licences] = process.argv.slice(2);
const root = path.resolve(sourceDir, '../../..');
const images = path.join(root, 'assets/web');

const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text).digest('base64')}'`;
let page = fs.readFileSync(path.join(buildDir, 'index.html'), 'utf8');
const scripts = [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => hash(m[1]));
const styles = [...page.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => hash(m[1]));
// Its own origin only; the module needs wasm-unsafe-eval; the icon is a data: URL and the
// shared picture a blob: URL. The page's scripts set element styles through the DOM,
// which a policy does not govern.
const policy = [
  "default-src 'self'",
  `script-src 'self' 'wasm-unsafe-eval' ${scripts.join(' ')}`,
  `style-src 'self' ${styles.join(' ')}`,
  "img-src 'self' data: blob:",
  "object-src 'none'",
  "base-uri 'none'",
].join('; ');
page = page.replace('<meta charset="utf-8">',
                    `<meta charset="utf-8">\n<meta http-equiv="Content-Security-Policy" content="${policy}">`);

const files = {
  'index.html': page,
  'index.js': fs.readFileSync(path.join(buildDir, 'index.js')),
  'index.wasm': fs.readFileSync(path.join(buildDir, 'index.wasm')),
  'manifest.webmanifest': fs.readFileSync(path.join(sourceDir, 'manifest.webmanifest')),
};
for (const name of ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'run.png']) {
  files[name] = fs.readFileSync(path.join(images, name));
}
files['LICENSES.txt'] = licences.map((file) => {
  const text = fs.readFileSync(file, 'utf8').trimEnd();
  return `${'='.repeat(78)}\n${path.relative(root, file).startsWith('..') ? file : path.relative(root, file)}\n${'='.repeat(78)}\n\n${text}\n`;
}).join('\n');
const cached = ['./', 'index.js', 'index.wasm'];
const version = crypto.createHash('sha256')
                    .update(files['index.html']).update(files['index.js']).update(files['index.wasm'])
                    .digest('hex').slice(0, 16);
files['sw.js'] = fs.readFileSync(path.join(sourceDir, 'service_worker.js'), 'utf8')
                     .replace('@VERSION@', version).replace('@FILES@', JSON.stringify(cached));

fs.rmSync(siteDir, {recursive: true, force: true});
fs.mkdirSync(siteDir, {recursive: true});
for (const [name, body] of Object.entries(files)) fs.writeFileSync(path.join(siteDir, name), body);
