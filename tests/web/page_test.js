// The web program in a real headless Chromium, driven as a person uses it: real key and
// mouse input through the browser, the panel read back from the canvas's pixels, the
// page's own elements for focus, the live region, the end screen and the notice.
//   node page_test.js PAGE_DIR LINUX_SCORES CHROMIUM OUTPUT_DIR KEY_CASES
'use strict';
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {after, before, describe, it} = require('node:test');
const puppeteer = require('puppeteer-core');
const {serve} = require('../../tools/serve-web.js');

const [pageDir, linuxScores, chromium, outputDir, keyCasesFile] = process.argv.slice(2);
// The key table's cases (tests/support/key_cases.h), as the browser's keys.
const kKeyCases = JSON.parse(fs.readFileSync(keyCasesFile, 'utf8'));

// Colours as the core writes them, 0x00BBGGRR.
const kGreen = 0x0000FF00;
const kWhite = 0x00FFFFFF;
const kRed = 0x000000FF;
const kComment19 = 0x00BF883A;
const kComment18 = 0x00BF87BD;
const kFirstLine = '正在计算你的人品....';
const kThirdLine = '正在准备对你进行评论';
const kScorePrefix = '计算完成,你的人品是:';
const kDeadline = 15000;

let server;
let browser;

before(async () => {
  server = await serve(pageDir);
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // Chromium's sandbox cannot start as root.
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// Installed in every page before its scripts: reads the panel's line bands and counts
// what the page showed that a test must not see.
function pageProbe() {
  window.__probe = {dialogs: 0, errors: []};
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (node.nodeName === 'DIALOG') window.__probe.dialogs++;
      }
    }
  }).observe(document, {childList: true, subtree: true});
  window.addEventListener('error', (event) => window.__probe.errors.push(String(event.message)));
  // Anything the page's Content-Security-Policy refused.
  document.addEventListener('securitypolicyviolation', (event) =>
      window.__probe.errors.push(`refused by ${event.violatedDirective}: ${event.blockedURI}`));
  // For each line band of the panel (top k*(h+2), h high, h the height of "W" in the
  // panel's font), how many pixels are lit and how many of them show each colour. Text is
  // anti-aliased: a glyph pixel is the colour scaled by its coverage, at least one half.
  window.__bands = (colours) => {
    const canvas = document.querySelector('canvas.panel');
    if (!canvas) return null;
    const probe = document.createElement('canvas').getContext('2d');
    probe.font = canvas.getContext('2d').font;
    const metrics = probe.measureText('W');
    const h = Math.ceil(metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent);
    const ratio = canvas.width / canvas.clientWidth;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = colours.map((c) => [c & 255, (c >>> 8) & 255, (c >>> 16) & 255]);
    const bands = [];
    for (let top = 0; top * ratio < canvas.height; top += h + 2) {
      const band = {top, lit: 0, counts: colours.map(() => 0)};
      const end = Math.min(canvas.height, Math.round((top + h) * ratio));
      for (let y = Math.round(top * ratio); y < end; ++y) {
        for (let x = 0; x < canvas.width; ++x) {
          const i = (y * canvas.width + x) * 4;
          const p = [data[i], data[i + 1], data[i + 2]];
          if (p[0] + p[1] + p[2] < 48) continue;
          band.lit++;
          rgb.forEach((c, k) => {
            const scale = (p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) /
                          (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            if (scale >= 0.5 && p.every((v, j) => Math.abs(v - scale * c[j]) <= 24)) {
              band.counts[k]++;
            }
          });
        }
      }
      bands.push(band);
    }
    return {h, ratio, width: canvas.width, height: canvas.height, bands};
  };
}

async function openPage(options = {}) {
  const page = await browser.newPage();
  if (options.deviceScaleFactor) {
    await page.setViewport({width: 800, height: 600, deviceScaleFactor: options.deviceScaleFactor});
  }
  await page.evaluateOnNewDocument(pageProbe);
  if (options.beforeStart) await page.evaluateOnNewDocument(options.beforeStart);
  await page.goto(server.url);
  if (!options.beforeStart) {
    await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
  }
  return page;
}

// Keeps a screenshot of a failing check under the build tree.
async function checked(page, name, body) {
  try {
    await body();
  } catch (error) {
    fs.mkdirSync(outputDir, {recursive: true});
    await page.screenshot({path: path.join(outputDir, `${name}.png`)}).catch(() => {});
    throw error;
  } finally {
    await page.close();
  }
}

// The colour a band shows: the one of `colours` that nearly all of its matching pixels
// match, or null for a band with (almost) nothing in it. Thin strokes leave many pixels
// below half coverage, which match no colour.
function bandColours(reading, colours) {
  return reading.bands.map((band) => {
    if (band.lit < 12) return null;
    const matched = band.counts.reduce((sum, n) => sum + n, 0);
    let best = 0;
    band.counts.forEach((n, k) => {
      if (n > band.counts[best]) best = k;
    });
    const n = band.counts[best];
    return n >= 12 && n >= 0.8 * matched && matched >= 0.3 * band.lit ? colours[best] : 'mixed';
  });
}

async function readColours(page, colours) {
  return bandColours(await page.evaluate((c) => window.__bands(c), colours), colours);
}

async function liveLines(page) {
  return page.$$eval('.live > div', (lines) => lines.map((line) => line.textContent));
}

async function waitForLines(page, count) {
  await page.waitForFunction((n) => document.querySelectorAll('.live > div').length >= n,
                             {timeout: kDeadline}, count);
  return liveLines(page);
}

async function focusedId(page) {
  return page.evaluate(() => document.activeElement && document.activeElement.id);
}

async function exitStatus(page) {
  await page.waitForSelector('body[data-state=ended]', {timeout: kDeadline});
  return page.evaluate(() => document.body.dataset.exitStatus);
}

const kEdit = 'unit-16010002';
const kButton = 'unit-16010005';
const kPanelColours = [kGreen, kWhite, kRed, kComment19, kComment18];

function linuxScoresOf(names) {
  const input = names.map((name) => Array.from({length: name.length},
      (_, i) => name.charCodeAt(i).toString(16).padStart(4, '0')).join('')).join('\n') + '\n';
  return execFileSync(linuxScores, {input, maxBuffer: 1 << 24}).toString().trim().split('\n')
      .map(Number);
}

// What a sighted user reads: Tesseract with its simplified-Chinese data on a picture of a
// part of the page, scaled up three times and prepared as that part reads best (dark text
// on light binarised and given a margin, the button's thin grey text as grey, coloured
// text on black by its brightest channel, negated), read as a block and as scattered
// words.
const kOcrPreparations = {
  binarised: ['-colorspace', 'Gray', '-normalize', '-threshold', '50%',
              '-bordercolor', 'white', '-border', '20'],
  grey: ['-colorspace', 'Gray', '-normalize'],
  brightest: ['-separate', '-evaluate-sequence', 'Max', '-negate'],
};
function ocrLines(png, name, preparation, pageModes) {
  fs.mkdirSync(outputDir, {recursive: true});
  const stem = path.join(outputDir, `ocr-${name}`);
  fs.writeFileSync(`${stem}.png`, png);
  execFileSync('convert', [`${stem}.png`, '-resize', '300%', ...kOcrPreparations[preparation],
                           `${stem}-prepared.png`]);
  const lines = [];
  for (const mode of pageModes) {
    const text = execFileSync('tesseract', [`${stem}-prepared.png`, 'stdout', '-l', 'chi_sim',
                                            '--psm', String(mode)],
                              {env: {...process.env, OMP_THREAD_LIMIT: '1'},
                               stdio: ['ignore', 'pipe', 'ignore']}).toString();
    lines.push(...text.split('\n').filter((line) => words(line).length > 0));
  }
  return lines;
}
// Only what a reader reads as words counts: Chinese characters, ASCII letters and
// digits; OCR confuses punctuation with its full-width forms or drops it.
function words(text) {
  return Array.from(text).filter((c) => /[0-9A-Za-z\u4e00-\u9fff]/u.test(c));
}
// 1 minus the edit distance from `expected` to the closest stretch of `read`, over the
// length of `expected`.
function similarity(expected, read) {
  const want = words(expected);
  const seen = words(read);
  let previous = new Array(seen.length + 1).fill(0);
  for (let i = 1; i <= want.length; ++i) {
    const current = [i];
    for (let j = 1; j <= seen.length; ++j) {
      current[j] = Math.min(previous[j - 1] + (want[i - 1] === seen[j - 1] ? 0 : 1),
                            previous[j] + 1, current[j - 1] + 1);
    }
    previous = current;
  }
  return 1 - Math.min(Math.min(...previous), want.length) / want.length;
}
function bestLine(expected, lines) {
  return lines.reduce((best, line) => {
    const score = similarity(expected, line);
    return score > best.score ? {line, score} : best;
  }, {line: '', score: -1});
}

describe('the web program', {concurrency: 1}, () => {
  it('opens as the window, with the focus in the name box', async () => {
    const page = await openPage();
    await checked(page, 'window', async () => {
      const box = await page.$eval('.window', (w) => {
        const r = w.getBoundingClientRect();
        return {width: r.width, height: r.height, left: r.left, top: r.top,
                title: w.querySelector('.title').textContent,
                icon: w.querySelector('.icon').naturalWidth,
                close: !!w.querySelector('.close-box')};
      });
      assert.deepEqual([box.width, box.height], [414, 222]);
      assert.equal(box.left, Math.trunc((800 - 414) / 2));
      assert.equal(box.top, Math.trunc((600 - 222) / 2));
      assert.equal(box.title, '曜衡匣');
      assert.equal(box.icon, 72);
      assert.ok(box.close);
      assert.equal(await page.title(), '曜衡匣');
      assert.equal(await focusedId(page), kEdit);
      // The label names the box; the panel is black from its first paint.
      assert.equal(await page.$eval(`#${kEdit}`, (e) => e.getAttribute('aria-labelledby')),
                   await page.$eval('.label', (l) => l.id));
      assert.equal(await page.$eval('.label', (l) => l.textContent), '名称:');
      // As assistive technology sees it: a text box named by the label, and the panel's
      // lines in a polite live region.
      const tree = await page.accessibility.snapshot({interestingOnly: false});
      const nodes = [];
      const walk = (node) => {
        nodes.push(node);
        (node.children || []).forEach(walk);
      };
      walk(tree);
      assert.ok(nodes.some((n) => n.role === 'textbox' && n.name === '名称:' && n.focused));
      assert.ok(nodes.some((n) => n.role === 'button' && n.name === '计算'));
      assert.equal(await page.$eval('.live', (l) => l.getAttribute('aria-live')), 'polite');
      const pixel = await page.$eval('canvas.panel', (c) =>
          Array.from(c.getContext('2d').getImageData(5, 5, 1, 1).data));
      assert.deepEqual(pixel, [0, 0, 0, 255]);
    });
  });

  it('plays a run for abc: green at once, then white, red and comment 19', async () => {
    const page = await openPage();
    await checked(page, 'abc', async () => {
      await page.keyboard.type('abc');
      await page.click(`#${kButton}`);
      // Drawn when the click has been handled, before any pause has passed.
      assert.deepEqual((await readColours(page, kPanelColours)).slice(0, 2), [kGreen, null]);
      assert.deepEqual(await liveLines(page), [kFirstLine]);
      const lines = await waitForLines(page, 4);
      assert.deepEqual(lines.slice(0, 3), [kFirstLine, kScorePrefix + '7', kThirdLine]);
      assert.match(lines[3], /^评论:/);
      assert.deepEqual((await readColours(page, kPanelColours)).slice(0, 5),
                       [kGreen, kWhite, kRed, kComment19, null]);
    });
  });

  it('tells the live region one line at a time, at least 150 ms apart, in drawn order', async () => {
    // Orca on Chromium spoke lines added together, or 20 ms apart, out of order.
    const page = await openPage();
    await checked(page, 'live-spacing', async () => {
      // Timed as each line is put in (an observer would hear it only when its task ends).
      await page.evaluate(() => {
        window.__told = [];
        const live = document.querySelector('.live');
        live.appendChild = function(node) {
          window.__told.push([performance.now(), node.textContent]);
          return Node.prototype.appendChild.call(this, node);
        };
      });
      await page.keyboard.type('abc');
      await page.click(`#${kButton}`);
      await waitForLines(page, 4);
      const told = await page.evaluate(() => window.__told);
      assert.deepEqual(told.slice(0, 3).map(([, text]) => text),
                       [kFirstLine, kScorePrefix + '7', kThirdLine]);
      assert.equal(told.length, 4);
      const gaps = told.slice(1).map(([time], i) => time - told[i][0]);
      // Timers never fire early: a gap below 150 ms (less the clock's coarseness) is a fault.
      assert.ok(gaps.every((gap) => gap >= 149), `gaps ${gaps.map((g) => g.toFixed(1))}`);
    });
  });

  it('reads as words after a run for abc: 名称, 计算 and every panel line, by OCR', async () => {
    const page = await openPage();
    await checked(page, 'ocr', async () => {
      await page.keyboard.type('abc');
      await page.click(`#${kButton}`);
      await waitForLines(page, 4);
      const rect = (selector) => page.$eval(selector, (e) => {
        const r = e.getBoundingClientRect();
        return {x: r.left, y: r.top, width: r.width, height: r.height};
      });
      const label = await rect('.label');
      const button = await rect(`#${kButton}`);
      const panel = await rect('canvas.panel');
      // The label alone (beside the name box's frame its bold glyphs read as nothing),
      // the button inside its focus ring, the panel as drawn.
      const around = {x: label.x - 2, y: label.y - 2, width: label.width + 4,
                      height: label.height + 4};
      const inside = {x: button.x + 5, y: button.y + 5, width: button.width - 10,
                      height: button.height - 10};
      // Within the viewport: a capture beyond it resizes the viewport to 1 x 1 and back for
      // a moment, which the page answers by scaling the window, and the panel goes black.
      const shot = (clip) => page.screenshot({clip, captureBeyondViewport: false});
      const controls = [
        ...ocrLines(await shot(around), 'label', 'binarised', [6, 11]),
        ...ocrLines(await shot(inside), 'button', 'grey', [6, 11])];
      const lines = ocrLines(await shot(panel), 'panel', 'brightest', [6]);
      const transcript = `controls:\n  ${controls.join('\n  ')}\npanel:\n  ${lines.join('\n  ')}`;
      console.log(`OCR transcript (page):\n${transcript}`);
      for (const word of ['名称', '计算']) {
        assert.equal(bestLine(word, controls).score, 1, `no control reads ${word}\n${transcript}`);
      }
      // Known answers: the run's lines for abc, its score 7 and comment 19 of twenty.
      const expected = [kFirstLine, kScorePrefix + '7', kThirdLine,
                        '评论:无可救药，你可以想想怎么安排后事了'];
      for (const text of expected) {
        const best = bestLine(text, lines);
        assert.ok(best.score >= 0.75, `"${text}" reads at best "${best.line}"\n${transcript}`);
      }
      const scoreLine = bestLine(kScorePrefix + '7', lines).line;
      assert.equal(scoreLine.replace(/[^0-9]/g, ''), '7', `score line: ${scoreLine}`);
    });
  });

  it('scores the empty name 11 with comment 18', async () => {
    const page = await openPage();
    await checked(page, 'empty', async () => {
      await page.click(`#${kButton}`);
      const lines = await waitForLines(page, 4);
      assert.equal(lines[1], kScorePrefix + '11');
      assert.deepEqual((await readColours(page, kPanelColours)).slice(0, 4),
                       [kGreen, kWhite, kRed, kComment18]);
    });
  });

  it('nests a run clicked in the first pause, then finishes the first below it', async () => {
    const page = await openPage();
    await checked(page, 'nested', async () => {
      await page.keyboard.type('abc');
      await page.click(`#${kButton}`);
      await page.click(`#${kButton}`);
      const lines = await waitForLines(page, 7);
      assert.deepEqual(lines.slice(0, 3), [kFirstLine, kScorePrefix + '7', kThirdLine]);
      assert.deepEqual(lines.slice(4, 6), [kScorePrefix + '7', kThirdLine]);
      assert.deepEqual((await readColours(page, kPanelColours)).slice(0, 5),
                       [kGreen, kWhite, kRed, kComment19, kWhite]);
      assert.equal(await page.evaluate(() => window.__probe.errors.length), 0);
    });
  });

  it('moves the focus by the key table; Enter and F1 start nothing; space clicks', async () => {
    const page = await openPage();
    await checked(page, 'keys', async () => {
      const steps = [
        [['Tab'], kButton], [['Tab'], kEdit], [['Shift', 'Tab'], kButton],
        [['Shift', 'Tab'], kEdit], [['Enter'], kEdit], [['F1'], kEdit], [['Tab'], kButton],
        [['Enter'], kButton], [['F1'], kButton],
      ];
      for (const [keys, expected] of steps) {
        for (const key of keys) await page.keyboard.down(key);
        for (const key of keys.slice().reverse()) await page.keyboard.up(key);
        assert.equal(await focusedId(page), expected, keys.join('+'));
      }
      // Each key has been handled by the program when its event returns: no run began.
      assert.deepEqual(await liveLines(page), []);
      // A click on the panel or the label leaves the focus where it is.
      await page.click('canvas.panel');
      await page.click('.label');
      await page.click('.title-bar .title');
      assert.equal(await focusedId(page), kButton);
      // The title bar moves the window and leaves the focus alone.
      const at = await page.$eval('.window', (w) => [w.offsetLeft, w.offsetTop]);
      const bar = await (await page.$('.title-bar .title')).boundingBox();
      await page.mouse.move(bar.x + 20, bar.y + 5);
      await page.mouse.down();
      await page.mouse.move(bar.x + 70, bar.y + 35, {steps: 5});
      await page.mouse.up();
      assert.deepEqual(await page.$eval('.window', (w) => [w.offsetLeft, w.offsetTop]),
                       [at[0] + 50, at[1] + 30]);
      assert.equal(await focusedId(page), kButton);
      await page.keyboard.press('Space');
      assert.deepEqual(await liveLines(page), [kFirstLine]);
      // Typing during the run changes the box, not the running run.
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      await page.keyboard.type('x y');
      assert.equal(await page.$eval(`#${kEdit}`, (e) => e.value), 'x y');
      const lines = await waitForLines(page, 4);
      assert.equal(lines[1], kScorePrefix + '11');
    });
  });

  it('carries out every case of the key table, pressed as the browser\'s keys', async () => {
    // The cases that leave the window and start nothing share one page; a case that
    // closes the window or starts a run has one of its own.
    const shared = await openPage();
    await checked(shared, 'key-cases', async () => {
      for (const c of kKeyCases) {
        const page = c.closes || c.clicks ? await openPage() : shared;
        await page.focus(`#${c.focused}`);
        for (const key of c.modifiers) await page.keyboard.down(key);
        await page.keyboard.press(c.key);
        for (const key of c.modifiers.slice().reverse()) await page.keyboard.up(key);
        if (c.closes) {
          assert.equal(await exitStatus(page), '0', c.name);
        } else if (c.clicks) {
          assert.deepEqual((await waitForLines(page, 1)).slice(0, 1), [kFirstLine], c.name);
          assert.equal(await focusedId(page), c.focusAfter, c.name);
        } else {
          assert.equal(await focusedId(page), c.focusAfter, c.name);
          assert.deepEqual(await liveLines(page), [], c.name);
          assert.equal(await page.$eval(`#${kEdit}`, (e) => e.value), '', c.name);
        }
        if (page !== shared) await page.close();
      }
      assert.equal(await shared.evaluate(() => window.__probe.errors.length), 0);
    });
  });

  for (const [name, close] of [
    ['Escape in the name box', async (page) => page.keyboard.press('Escape')],
    ['Escape on the button', async (page) => {
      await page.keyboard.press('Tab');
      await page.keyboard.press('Escape');
    }],
    ['the close box', async (page) => page.click('.close-box')],
  ]) {
    it(`ends with status 0 on ${name}, and offers to start again`, async () => {
      const page = await openPage();
      await checked(page, 'close-idle', async () => {
        await close(page);
        assert.equal(await exitStatus(page), '0');
        assert.equal(await page.$('.window'), null);
        assert.equal(await page.evaluate(() => window.__probe.dialogs), 0);
        await Promise.all([page.waitForNavigation(), page.click('.ended button')]);
        await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
        assert.equal(await focusedId(page), kEdit);
      });
    });
  }

  for (const [name, close] of [
    ['the close box', async (page) => page.click('.close-box')],
    ['Escape', async (page) => page.keyboard.press('Escape')],
  ]) {
    it(`ends with -1 and no notice when closed by ${name} in a pause`, async () => {
      const page = await openPage();
      await checked(page, 'close-pause', async () => {
        await page.click(`#${kButton}`);
        await close(page);
        assert.equal(await exitStatus(page), '-1');
        assert.equal(await page.evaluate(() => window.__probe.dialogs), 0);
        assert.equal(await page.evaluate(() => window.__probe.errors.length), 0);
      });
    });
  }

  it('stays alive through a click storm, 64 runs deep, and still closes', async () => {
    const page = await openPage();
    await checked(page, 'storm', async () => {
      const button = await page.$(`#${kButton}`);
      const box = await button.boundingBox();
      for (let i = 0; i < 150; ++i) {
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      }
      // The program still takes keys while its runs wait.
      await page.keyboard.press('Tab');
      assert.equal(await focusedId(page), kEdit);
      assert.equal(await page.evaluate(() => window.__probe.errors.length), 0);
      await page.keyboard.press('Escape');
      assert.equal(await exitStatus(page), '-1');
      assert.equal(await page.evaluate(() => window.__probe.errors.length), 0);
    });
  });

  it('draws on a canvas at the device pixel ratio', async () => {
    const page = await openPage({deviceScaleFactor: 2});
    await checked(page, 'ratio', async () => {
      const size = await page.$eval('canvas.panel', (c) => [c.width, c.height, c.clientWidth]);
      assert.deepEqual(size, [816, 176, 408]);
      await page.keyboard.type('abc');
      await page.click(`#${kButton}`);
      await waitForLines(page, 4);
      assert.deepEqual((await readColours(page, kPanelColours)).slice(0, 4),
                       [kGreen, kWhite, kRed, kComment19]);
    });
  });

  it('shows a fatal error as the modal notice 错误 with OK, then ends with -1', async () => {
    // A page that cannot hold the window: creating MainWindow fails.
    const page = await openPage({
      beforeStart: () => document.addEventListener(
          'DOMContentLoaded', () => document.getElementById('yaoheng').remove()),
    });
    await checked(page, 'notice', async () => {
      await page.waitForSelector('dialog.notice[open]', {timeout: kDeadline});
      const notice = await page.$eval('dialog.notice', (d) => ({
        modal: d.matches(':modal'),
        title: d.querySelector('.title').textContent,
        text: d.querySelector('p').textContent,
        buttons: Array.from(d.querySelectorAll('button')).map((b) => b.textContent),
      }));
      assert.deepEqual(notice, {modal: true, title: '错误',
                                text: '运行时出错!\n\n错误信息：载入启动窗口失败\n', buttons: ['OK']});
      await page.keyboard.press('Enter');
      assert.equal(await exitStatus(page), '-1');
      assert.equal(await page.$('dialog'), null);
    });
  });

  it('scores pasted names as the Linux program does, 100 000 characters included', async () => {
    const names = ['abc', 'dg', '张三', '曜衡匣', 'a😀b', 'x²', 'Ωmega', 'été', '测'.repeat(100000),
                   'ab'.repeat(50000)];
    const expected = linuxScoresOf(names);
    await browser.defaultBrowserContext().overridePermissions(
        server.url.replace(/\/$/, ''),
        ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const page = await openPage();
    await checked(page, 'scores', async () => {
      const scores = [];
      for (const name of names) {
        // Through the clipboard: select all, then Ctrl+V over it.
        await page.evaluate((text) => navigator.clipboard.writeText(text), name);
        await page.focus(`#${kEdit}`);
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyA', {commands: ['selectAll']});
        await page.keyboard.press('KeyV', {commands: ['paste']});
        await page.keyboard.up('Control');
        assert.equal(await page.$eval(`#${kEdit}`, (e) => e.value), name);
        await page.click(`#${kButton}`);
        const lines = await waitForLines(page, 4);
        scores.push(Number(lines[1].slice(kScorePrefix.length)));
      }
      assert.deepEqual(scores, expected);
    });
  });

  // The table that the end-to-end tests paste into the Windows and the Linux program:
  // each text scores what the Windows program's box keeps of it.
  it('scores a pasted text with line breaks as the Windows program does', async () => {
    const table = fs.readFileSync(path.join(__dirname, '..', 'e2e', 'pasted_line_breaks.txt'), 'utf8');
    const rows = table.split('\n').filter((line) => line.startsWith('"')).map((line) => {
      const [, pasted, kept] = line.match(/^("(?:[^"\\]|\\.)*")\s+("(?:[^"\\]|\\.)*")\s*$/);
      return {pasted: JSON.parse(pasted), kept: JSON.parse(kept)};
    });
    assert.ok(rows.length > 0);
    const expected = linuxScoresOf(rows.map((row) => row.kept));
    await browser.defaultBrowserContext().overridePermissions(
        server.url.replace(/\/$/, ''),
        ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const page = await openPage();
    await checked(page, 'line-breaks', async () => {
      const scores = [];
      for (const row of rows) {
        await page.evaluate((text) => navigator.clipboard.writeText(text), row.pasted);
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), row.pasted);
        await page.focus(`#${kEdit}`);
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyA', {commands: ['selectAll']});
        await page.keyboard.press('KeyV', {commands: ['paste']});
        await page.keyboard.up('Control');
        await page.click(`#${kButton}`);
        const lines = await waitForLines(page, 4);
        scores.push(Number(lines[1].slice(kScorePrefix.length)));
      }
      assert.deepEqual(scores.map((score, i) => [rows[i].pasted, score]),
                       expected.map((score, i) => [rows[i].pasted, score]));
    });
  });
});

// What the page itself must do for the program's keys and focus, and for the window's
// place and sharpness on the page, each where only the browser shows it.
describe('the page around the program', {concurrency: 1}, () => {
  it('holds the key table\'s keys back from the browser, F1 among them', async () => {
    const page = await openPage();
    await checked(page, 'held-keys', async () => {
      // Heard last, after the page's own listener: was the browser's action stopped?
      await page.evaluate(() => {
        window.__prevented = [];
        window.addEventListener('keydown', (event) =>
          window.__prevented.push([event.key, event.defaultPrevented]));
      });
      for (const key of ['a', 'F1', 'Enter', 'Tab', 'Tab', 'Escape']) {
        await page.keyboard.press(key);
      }
      assert.deepEqual(await page.evaluate(() => window.__prevented), [
        ['a', false], ['F1', true], ['Enter', true], ['Tab', true], ['Tab', true],
        ['Escape', true],
      ]);
      assert.equal(await exitStatus(page), '0');
    });
  });

  for (const key of ['Enter', 'Escape']) {
    it(`leaves ${key} to the notice shown over the window`, async () => {
      // The module's memory may not grow: the name read at the click cannot be held, which
      // the program reports as a fatal error with its window still open.
      const page = await openPage({
        beforeStart: () => {
          const grow = WebAssembly.Memory.prototype.grow;
          WebAssembly.Memory.prototype.grow = function(pages) {
            if (window.__refuseGrowth) throw new RangeError('no more memory');
            return grow.call(this, pages);
          };
        },
      });
      await checked(page, `notice-${key}`, async () => {
        await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
        await page.evaluate((id) => {
          window.__refuseGrowth = true;
          document.getElementById(id).value = 'a'.repeat(1 << 23);
        }, kEdit);
        await page.click(`#${kButton}`);
        await page.waitForSelector('dialog.notice[open]', {timeout: kDeadline});
        assert.notEqual(await page.$('.window'), null);
        assert.match(await page.$eval('#notice-text', (p) => p.textContent), /内存失败/);
        await page.keyboard.press(key);
        assert.equal(await exitStatus(page), '-1');
        assert.equal(await page.$('dialog'), null);
      });
    });
  }

  it('follows every change of the device pixel ratio, not just the first', async () => {
    const page = await openPage();
    await checked(page, 'ratios', async () => {
      // As a zoom does: the ratio and the page's width in CSS pixels change together.
      for (const [ratio, width, pageWidth] of [[2, 816, 810], [3, 1224, 820], [1, 408, 800]]) {
        await page.setViewport({width: pageWidth, height: 600, deviceScaleFactor: ratio});
        // The bitmap at the new ratio, and painted black again by the program.
        await page.waitForFunction((w) => {
          const canvas = document.querySelector('canvas.panel');
          const alpha = canvas.getContext('2d').getImageData(5, 5, 1, 1).data[3];
          return canvas.width === w && alpha === 255;
        }, {timeout: kDeadline}, width);
      }
    });
  });

  it('gives the focus back to the control that had it when the page is back', async () => {
    const page = await openPage();
    await checked(page, 'focus-back', async () => {
      await page.keyboard.press('Tab');
      assert.equal(await focusedId(page), kButton);
      // Away to another window, where the page's focused element lost the focus.
      const other = await browser.newPage();
      await other.bringToFront();
      await page.evaluate(() => document.activeElement.blur());
      await other.close();
      await page.bringToFront();
      await page.waitForFunction(() => document.activeElement !== document.body,
                                 {timeout: kDeadline});
      assert.equal(await focusedId(page), kButton);
    });
  });

  it('keeps the title bar on the page when it is dragged above the top', async () => {
    const page = await openPage();
    await checked(page, 'drag-up', async () => {
      const bar = await (await page.$('.title-bar .title')).boundingBox();
      await page.mouse.move(bar.x + 20, bar.y + 5);
      await page.mouse.down();
      await page.mouse.move(bar.x + 40, 1, {steps: 5});
      await page.mouse.up();
      const [left, top] = await page.$eval('.window', (w) => [w.offsetLeft, w.offsetTop]);
      assert.equal(top, 0);
      assert.equal(left, Math.trunc((800 - 414) / 2) + 20);
    });
  });
});

// A name typed through an input method, as the browser hands one to the page: the
// composition shows in the box (CDP Input.imeSetComposition), a pick commits it
// (Input.insertText), and a key the input method takes reaches the page marked as its:
// flagged isComposing while the composition lasts, or with keyCode 229 when it comes
// after the composition has ended (as WebKit orders them). Cancelling empties the
// composition.
describe('the web program, with an input method', {concurrency: 1}, () => {
  it('scores 李雷 picked for lilei; Escape cancels, Enter commits, a second Escape closes',
     async () => {
       const expected = linuxScoresOf(['李雷', '李雷lilei']);
       assert.equal(expected[0], 49);
       const page = await openPage();
       await checked(page, 'input-method', async () => {
         const ime = await page.target().createCDPSession();
         const compose = (text) => ime.send('Input.imeSetComposition',
             {text, selectionStart: text.length, selectionEnd: text.length});
         const key = async (down) => {
           await ime.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', ...down});
           await ime.send('Input.dispatchKeyEvent', {type: 'keyUp', ...down});
         };
         const boxText = () => page.$eval(`#${kEdit}`, (e) => e.value);
         const state = () => page.evaluate(() => document.body.dataset.state);
         const score = async () => {
           const lines = await waitForLines(page, 4);
           return Number(lines[1].slice(kScorePrefix.length));
         };

         await compose('lilei');
         assert.equal(await boxText(), 'lilei');
         await ime.send('Input.insertText', {text: '李雷'});
         assert.equal(await boxText(), '李雷');
         await page.click(`#${kButton}`);
         assert.equal(await score(), 49);

         // Escape while composing, both ways it can arrive: the composition is
         // cancelled and the window stays.
         await page.click(`#${kEdit}`);
         for (const [order, escape] of [
           ['during', {key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27}],
           ['after', {key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 229}],
         ]) {
           await compose('lilei');
           if (order === 'during') await key(escape);
           await compose('');
           if (order === 'after') await key(escape);
           assert.equal(await boxText(), '李雷', order);
           assert.equal(await state(), 'running', order);
         }

         // Enter while composing: the input method commits the letters; no run starts.
         await compose('lilei');
         await key({key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13});
         await ime.send('Input.insertText', {text: 'lilei'});
         assert.equal(await boxText(), '李雷lilei');
         assert.equal((await liveLines(page))[1], kScorePrefix + '49');
         assert.equal((await liveLines(page)).length, 4);
         await page.click(`#${kButton}`);
         assert.equal(await score(), expected[1]);

         // With nothing composed, Escape is the program's again: it closes.
         await page.click(`#${kEdit}`);
         await key({key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
         assert.equal(await exitStatus(page), '0');
         assert.equal(await page.evaluate(() => window.__probe.errors.length), 0);
       });
     });
});

// Keeps a screenshot under the build tree whatever the outcome, for the record.
async function keepScreenshot(page, name) {
  fs.mkdirSync(outputDir, {recursive: true});
  const file = path.join(outputDir, `${name}.png`);
  await page.screenshot({path: file});
  return file;
}

async function windowRect(page) {
  return page.$eval('.window', (w) => {
    const r = w.getBoundingClientRect();
    const root = document.documentElement;
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom,
            viewWidth: root.clientWidth, viewHeight: root.clientHeight};
  });
}

function assertInside(rect, what) {
  assert.ok(rect.left >= 0 && rect.top >= 0 && rect.right <= rect.viewWidth &&
            rect.bottom <= rect.viewHeight, `${what}: ${JSON.stringify(rect)}`);
}

describe('the page on small screens, offline, shared and when it cannot start',
         {concurrency: 1}, () => {
  for (const [width, height, ratio] of [[320, 480, 2], [360, 640, 3], [390, 844, 3]]) {
    it(`shows the whole window at ${width} x ${height} with touch, and a tap plays a run`,
       async () => {
      const page = await browser.newPage();
      await page.setViewport({width, height, deviceScaleFactor: ratio, isMobile: true,
                              hasTouch: true});
      await page.evaluateOnNewDocument(pageProbe);
      await page.goto(server.url);
      await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
      await checked(page, `phone-${width}`, async () => {
        const rect = await windowRect(page);
        assertInside(rect, 'the window');
        // Scaled as a whole, keeping its proportions, to the width less a margin.
        const scale = (rect.right - rect.left) / 414;
        assert.ok(scale < 1 && Math.abs((rect.bottom - rect.top) / 222 - scale) < 0.01, scale);
        assert.ok(rect.right - rect.left >= width - 24, JSON.stringify(rect));
        // The panel's bitmap follows the scale: one bitmap pixel to a device pixel.
        const bitmap = await page.$eval('canvas.panel', (c) => c.width);
        assert.equal(bitmap, Math.round(408 * ratio * scale));
        const edit = await (await page.$(`#${kEdit}`)).boundingBox();
        await page.touchscreen.tap(edit.x + edit.width / 2, edit.y + edit.height / 2);
        await page.keyboard.type('abc');
        const button = await (await page.$(`#${kButton}`)).boundingBox();
        await page.touchscreen.tap(button.x + button.width / 2, button.y + button.height / 2);
        const lines = await waitForLines(page, 4);
        assert.equal(lines[1], kScorePrefix + '7');
        assert.deepEqual((await readColours(page, kPanelColours)).slice(0, 4),
                         [kGreen, kWhite, kRed, kComment19]);
        await keepScreenshot(page, `screen-${width}x${height}`);
      });
    });
  }

  it('keeps the title bar inside the viewport when dragged, and after a resize', async () => {
    const page = await openPage();
    await checked(page, 'drag-bounds', async () => {
      const bar = await (await page.$('.title-bar .title')).boundingBox();
      await page.mouse.move(bar.x + 20, bar.y + 5);
      await page.mouse.down();
      await page.mouse.move(bar.x - 600, bar.y + 5, {steps: 4});
      await page.mouse.up();
      let rect = await windowRect(page);
      assert.equal(rect.left, 0);
      const at = await (await page.$('.title-bar .title')).boundingBox();
      await page.mouse.move(at.x + 20, at.y + 5);
      await page.mouse.down();
      await page.mouse.move(at.x + 2000, at.y + 2000, {steps: 4});
      await page.mouse.up();
      rect = await windowRect(page);
      assert.equal(Math.round(rect.right), 800);
      assert.ok(rect.top > 0 && rect.top + 26 <= 600, JSON.stringify(rect));
      // A smaller viewport brings the dragged window back in and scales it to fit.
      await page.setViewport({width: 360, height: 640});
      await page.waitForFunction(() => {
        const r = document.querySelector('.window').getBoundingClientRect();
        return r.left >= 0 && r.right <= 360 && r.bottom <= 640;
      }, {timeout: kDeadline});
      assertInside(await windowRect(page), 'after the resize');
    });
  });

  it('opens a ?name= link with the name in the box, and runs it only when asked', async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(pageProbe);
    await page.goto(server.url + '?name=' + encodeURIComponent('曜衡 abc'));
    await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
    await checked(page, 'linked-name', async () => {
      assert.equal(await page.$eval(`#${kEdit}`, (e) => e.value), '曜衡 abc');
      assert.equal(await focusedId(page), kEdit);
      assert.deepEqual(await liveLines(page), []);
      // The box is as plain as the desktop one: no capitals, corrections or suggestions.
      assert.deepEqual(await page.$eval(`#${kEdit}`, (e) => ['autocapitalize', 'autocorrect',
          'autocomplete', 'spellcheck'].map((a) => e.getAttribute(a))),
                       ['off', 'off', 'off', 'false']);
      await page.click(`#${kButton}`);
      const lines = await waitForLines(page, 4);
      assert.equal(lines[1], kScorePrefix + linuxScoresOf(['曜衡 abc'])[0]);
    });
  });

  it('offers to share after a run, as a PNG of the window as it stands', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const downloads = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'yaoheng-share-'));
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior',
                       {behavior: 'allow', downloadPath: downloads, browserContextId: context.id});
    await page.setViewport({width: 800, height: 600, deviceScaleFactor: 2});
    await page.evaluateOnNewDocument(pageProbe);
    await page.goto(server.url);
    await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
    try {
      await checked(page, 'share', async () => {
        assert.equal(await page.$eval('.share', (s) => s.hidden), true);
        await page.keyboard.type('abc');
        await page.click(`#${kButton}`);
        await waitForLines(page, 4);
        await page.waitForSelector('.share:not([hidden])', {timeout: kDeadline});
        // Beside the window, never over it.
        const share = await (await page.$('.share')).boundingBox();
        const rect = await windowRect(page);
        assert.ok(share.y >= rect.bottom || share.y + share.height <= rect.top,
                  JSON.stringify([share, rect]));
        await page.click('.share');
        const file = path.join(downloads, '曜衡匣.png');
        const deadline = Date.now() + kDeadline;
        while (!fs.existsSync(file) && Date.now() < deadline) {
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        const png = fs.readFileSync(file);
        assert.equal(png.subarray(1, 4).toString(), 'PNG');
        // The picture's panel is the panel's own bitmap, line for line.
        const same = await page.evaluate(async (data) => {
          const image = new Image();
          image.src = 'data:image/png;base64,' + data;
          await image.decode();
          const canvas = document.querySelector('canvas.panel');
          const picture = document.createElement('canvas');
          picture.width = image.width;
          picture.height = image.height;
          const g = picture.getContext('2d');
          g.drawImage(image, 0, 0);
          const client = document.querySelector('.client');
          const x = (3 + client.offsetLeft + canvas.offsetLeft) * 2;
          const y = (3 + client.offsetTop + canvas.offsetTop) * 2;
          const a = g.getImageData(x, y, canvas.width, canvas.height).data;
          const b = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          let differ = 0;
          for (let i = 0; i < a.length; ++i) if (Math.abs(a[i] - b[i]) > 8) differ++;
          const title = g.getImageData(600, 12, 1, 1).data;
          return {size: [image.width, image.height], differ, lit: b.some((v, i) => i % 4 && v > 128),
                  title: Array.from(title)};
        }, png.toString('base64'));
        assert.deepEqual(same.size, [828, 444]);
        assert.equal(same.differ, 0);
        assert.ok(same.lit);
        // The title bar's dark blue.
        assert.ok(same.title[2] > same.title[0] + 40, JSON.stringify(same.title));
      });
    } finally {
      await context.close();
      fs.rmSync(downloads, {recursive: true, force: true});
    }
  });

  it('opens and plays offline after the first visit', async () => {
    // A server of its own, stopped before the reload.
    const own = await serve(pageDir);
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.evaluateOnNewDocument(pageProbe);
      await page.goto(own.url);
      await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
      await page.evaluate(() => navigator.serviceWorker.ready);
      await new Promise((resolve) => {
        own.close(resolve);
        own.closeAllConnections();
      });
      await checked(page, 'offline', async () => {
        assert.equal((await fetch(own.url).catch(() => null)), null);
        await page.goto(own.url + '?name=abc');
        await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
        await page.click(`#${kButton}`);
        const lines = await waitForLines(page, 4);
        assert.equal(lines[1], kScorePrefix + '7');
      });
    } finally {
      await context.close();
    }
  });

  for (const [name, setUp, text, retry] of [
    ['a module that is not found (404)', {missing: 'index.wasm'}, /没能载入/, true],
    ['a script that is not found (404)', {missing: 'index.js'}, /没能载入/, true],
    ['a browser without WebAssembly (--jitless)', {flags: ['--js-flags=--jitless']},
     /不能运行 WebAssembly/, false],
    ['the page opened as a file', {file: true}, /不能直接从文件打开/, false],
  ]) {
    it(`says so in Chinese for ${name}`, async () => {
      const own = setUp.flags ? await puppeteer.launch({
        executablePath: chromium, headless: true,
        args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
               ...setUp.flags]}) : null;
      const context = await (own || browser).createBrowserContext();
      try {
        const page = await context.newPage();
        await page.setRequestInterception(true);
        page.on('request', (request) => {
          if (setUp.missing && new URL(request.url()).pathname === '/' + setUp.missing) {
            request.respond({status: 404, body: ''});
          } else {
            request.continue();
          }
        });
        await page.goto(setUp.file ? 'file://' + path.resolve(pageDir, 'index.html') : server.url);
        await checked(page, 'not-started', async () => {
          await page.waitForSelector('body[data-state=failed] .boot[role=alert]',
                                     {timeout: kDeadline});
          assert.match(await page.$eval('.boot p', (p) => p.textContent), text);
          assert.equal(await page.$('.window'), null);
          const again = await page.$('.boot button');
          assert.equal(!!again, retry);
          if (retry) {
            assert.equal(await page.$eval('.boot button', (b) => b.textContent), '重试');
            assert.equal(await page.evaluate(() => document.activeElement.textContent), '重试');
            // Retried once the file is there again, the page starts.
            setUp.missing = null;
            await Promise.all([page.waitForNavigation(), page.click('.boot button')]);
            await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
          }
        });
      } finally {
        await context.close();
        if (own) await own.close();
      }
    });
  }

  it('says in Chinese, then English, that it needs JavaScript when that is off', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setJavaScriptEnabled(false);
      await page.goto(server.url);
      const text = await page.$eval('main', (m) => m.innerText.trim().split(/\n+/));
      assert.equal(text.length, 2, text.join(' | '));
      assert.match(text[0], /^曜衡匣需要 JavaScript/);
      assert.match(text[1], /needs JavaScript/);
    } finally {
      await context.close();
    }
  });

  it('follows the dark scheme around the window, and the window keeps its colours', async () => {
    const page = await openPage();
    await checked(page, 'dark', async () => {
      const colours = () => page.evaluate(() => [document.body, document.querySelector('.window'),
          document.querySelector('.client')].map((e) => getComputedStyle(e).backgroundColor));
      const light = await colours();
      await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
      const dark = await colours();
      assert.notEqual(dark[0], light[0]);
      assert.deepEqual(dark.slice(1), light.slice(1));
      assert.equal(await page.evaluate(() => window.__probe.errors.length), 0);
    });
  });

  it('shows a word in Chinese while a slow module loads', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setRequestInterception(true);
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      page.on('request', async (request) => {
        if (new URL(request.url()).pathname === '/index.wasm') await held;
        request.continue();
      });
      await page.goto(server.url);
      await checked(page, 'loading', async () => {
        await page.waitForSelector('.boot[role=status]', {timeout: kDeadline});
        assert.match(await page.$eval('.boot p', (p) => p.textContent), /^正在载入/);
        assert.equal(await page.evaluate(() => document.body.dataset.state), 'loading');
        release();
        await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
        assert.equal(await page.$('.boot'), null);
      });
    } finally {
      await context.close();
    }
  });
});

const kAxe = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// axe-core's violations on the page as it stands, as "rule: selectors" lines.
async function axeViolations(page) {
  await page.evaluate(kAxe);
  const result = await page.evaluate(() => window.axe.run(document, {resultTypes: ['violations']}));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

describe('the page as assistive technology and an installing browser see it',
         {concurrency: 1}, () => {
  it('is installable: a worker, and a manifest whose icons load', async () => {
    // Not in a context of its own: those are incognito, where nothing installs.
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
    await checked(page, 'installable', async () => {
      await page.evaluate(() => navigator.serviceWorker.ready);
      const session = await page.createCDPSession();
      const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const manifest = await session.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      const icons = JSON.parse(manifest.data).icons;
      const loaded = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
        const image = new Image();
        image.src = icon.src;
        await image.decode();
        return `${icon.purpose} ${image.naturalWidth}x${image.naturalHeight}`;
      })), icons);
      assert.deepEqual(loaded, ['any 192x192', 'any 512x512', 'maskable 512x512']);
    });
  });

  for (const [state, reach] of [
    ['loading', async (context) => {
      const page = await context.newPage();
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        // The module never comes: the page stays loading.
        if (new URL(request.url()).pathname === '/index.wasm') return;
        request.continue();
      });
      await page.goto(server.url, {waitUntil: 'domcontentloaded'});
      await page.waitForSelector('.boot[role=status]', {timeout: kDeadline});
      return page;
    }],
    ['running', async (context) => {
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
      await page.keyboard.type('abc');
      await page.click(`#${kButton}`);
      await page.waitForSelector('.live > div', {timeout: kDeadline});
      return page;
    }],
    ['after a run, with the share control', async (context) => {
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
      await page.click(`#${kButton}`);
      await page.waitForSelector('.share:not([hidden])', {timeout: kDeadline});
      return page;
    }],
    ['the notice', async (context) => {
      const page = await context.newPage();
      await page.evaluateOnNewDocument(() => document.addEventListener(
          'DOMContentLoaded', () => document.getElementById('yaoheng').remove()));
      await page.goto(server.url);
      await page.waitForSelector('dialog.notice[open]', {timeout: kDeadline});
      return page;
    }],
    ['the end screen', async (context) => {
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForSelector('body[data-state=running]', {timeout: kDeadline});
      await page.keyboard.press('Escape');
      await page.waitForSelector('body[data-state=ended]', {timeout: kDeadline});
      return page;
    }],
    ['the failure message', async (context) => {
      const page = await context.newPage();
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (new URL(request.url()).pathname === '/index.wasm') {
          request.respond({status: 404, body: ''});
        } else {
          request.continue();
        }
      });
      await page.goto(server.url);
      await page.waitForSelector('body[data-state=failed]', {timeout: kDeadline});
      return page;
    }],
  ]) {
    it(`has no axe-core violation: ${state}`, async () => {
      const context = await browser.createBrowserContext();
      try {
        const page = await reach(context);
        assert.deepEqual(await axeViolations(page), []);
      } finally {
        await context.close();
      }
    });
  }
});
