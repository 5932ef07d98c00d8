// One run of the released page as a person plays it, in headless Chromium: the page at
// URL starts, a name is typed and 计算 clicked, and the panel's lines come out in its live
// region. Prints the lines; fails when the page does not start, shows an error or a
// notice, or the run does not end with its comment.
//   node web_run.js URL CHROMIUM NAME SCREENSHOT
'use strict';
const puppeteer = require('puppeteer-core');

const [url, chromium, name, screenshot] = process.argv.slice(2);
const kDeadline = 30000;

(async () => {
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // Chromium's sandbox cannot start as root.
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  let page;
  try {
    page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('requestfailed', (request) => errors.push(`failed: ${request.url()}`));
    page.on('response', (response) => {
      if (response.status() >= 400) errors.push(`${response.status()}: ${response.url()}`);
    });
    await page.goto(url);
    await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
    await page.keyboard.type(name);
    await page.click('button::-p-text(计算)');
    await page.waitForFunction(() => document.querySelectorAll('.live > div').length >= 4,
                               {timeout: kDeadline});
    const lines = await page.$$eval('.live > div', (all) => all.map((line) => line.textContent));
    const dialogs = await page.$$eval('dialog', (all) => all.length);
    console.log(lines.join('\n'));
    if (errors.length > 0) throw new Error(`the page reported: ${errors.join('; ')}`);
    if (dialogs > 0) throw new Error('the page showed a notice');
  } catch (error) {
    if (page) await page.screenshot({path: screenshot}).catch(() => {});
    throw error;
  } finally {
    await browser.close();
  }
})().catch((error) => {
  console.error(error.message || error);
  process.exit(1);
});
