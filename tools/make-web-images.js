#!/usr/bin/env node
// Regenerates the web page's images in assets/web/ with Debian's Chromium: the app icons
// at 192 and 512 pixels and the maskable one from assets/icon/yaoheng.svg (the one icon),
// and run.png, the window after a run of "abc", for link previews, from a built page.
//   node tools/make-web-images.js [PAGE_DIR] [CHROMIUM]
// PAGE_DIR is the web build's folder with index.html (build/web/src/platform/web).
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serve} = require('./serve-web.js');

const root = path.resolve(__dirname, '..');
const [pageDir = path.join(root, 'build/web/src/platform/web'), chromium = '/usr/bin/chromium'] =
    process.argv.slice(2);
const out = path.join(root, 'assets/web');
const svg = fs.readFileSync(path.join(root, 'assets/icon/yaoheng.svg'), 'utf8');

async function icon(browser, size, inset, name) {
  const page = await browser.newPage();
  await page.setViewport({width: size, height: size});
  // Maskable: the icon inside the safe circle (80 %) on a black field of its own colour.
  const background = inset ? '#000' : 'transparent';
  const side = Math.round(size * (1 - 2 * inset));
  const image = 'data:image/svg+xml;base64,' + Buffer.from(svg).toString('base64');
  await page.setContent(`<html><body style="margin:0;background:${background}">` +
      `<img src="${image}" style="position:absolute;width:${side}px;height:${side}px;` +
      `left:${(size - side) / 2}px;top:${(size - side) / 2}px"></body></html>`);
  await page.waitForFunction(() => document.images[0].complete);
  await page.screenshot({path: path.join(out, name), omitBackground: !inset});
  await page.close();
}

async function main() {
  fs.mkdirSync(out, {recursive: true});
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  const server = await serve(pageDir);
  try {
    await icon(browser, 192, 0, 'icon-192.png');
    await icon(browser, 512, 0, 'icon-512.png');
    await icon(browser, 512, 0.15, 'icon-maskable-512.png');
    const page = await browser.newPage();
    await page.setViewport({width: 800, height: 600, deviceScaleFactor: 2});
    await page.goto(server.url);
    await page.waitForSelector('body[data-state=running]');
    await page.type('input', 'abc');
    await page.click('button');
    await page.waitForFunction(() => document.querySelectorAll('.live > div').length >= 4,
                               {timeout: 15000});
    await page.evaluate(() => document.activeElement.blur());
    await (await page.$('.window')).screenshot({path: path.join(out, 'run.png')});
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`make-web-images: wrote ${out}/icon-192.png, icon-512.png, icon-maskable-512.png, run.png`);
}

main().catch((error) => {
  console.error(`make-web-images: ${error.stack || error}`);
  process.exit(1);
});
