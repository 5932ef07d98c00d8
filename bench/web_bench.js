// make bench, the web program: the page served on 127.0.0.1 and measured in headless
// Chromium (Debian's), printed as a table.
//   node bench/web_bench.js PAGE_DIR CHROMIUM [REPETITIONS]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');
const {serve} = require('../tools/serve-web.js');

const [pageDir, chromium, repetitionsArg] = process.argv.slice(2);
const repetitions = Number(repetitionsArg || 7);

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The page's goals from the bench's goals file (its "web" lines): key -> {text, atMost,
// above, why}. A goal that is only a word is shown and not judged.
function loadGoals(file) {
  const goals = new Map();
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line.trim() || line.trim().startsWith('#')) continue;
    const [key, column, text = '', why = ''] = line.split('|').map((field) => field.trim());
    if (column !== 'web') continue;
    const atMost = /<=\s*([\d.]+)/.exec(text);
    const above = /(?:^|,)\s*>\s*([\d.]+)/.exec(text);
    goals.set(key, {text, why, atMost: atMost && Number(atMost[1]),
                    above: above && Number(above[1])});
  }
  return goals;
}
const goals = loadGoals(path.join(__dirname, 'goals.txt'));

// A row: the figure, its goal and the value shown with the verdict (a missed goal with
// the reason the goals file gives, if any). `value` is in the goal's unit.
function row(key, figure, value, shown) {
  const goal = goals.get(key) || {text: '-'};
  if (goal.atMost == null && goal.above == null) return [figure, goal.text, shown];
  const met = (goal.atMost == null || value <= goal.atMost) &&
              (goal.above == null || value > goal.above);
  const verdict = met ? 'met' : (goal.why ? `MISSED: ${goal.why}` : 'MISSED');
  const [first, ...rest] = shown.split('; ');
  return [figure, goal.text, [`${first} (${verdict})`, ...rest].join('; ')];
}

async function taskMs(session) {
  return (await metricsMs(session)).TaskDuration;
}

// Chromium's main-thread counters, in ms: TaskDuration (time in tasks), ThreadTime (the
// thread's CPU time), the parts of tasks spent in script, style and layout, and the part
// spent on this bench's own DevTools commands.
const kParts = ['TaskDuration', 'ThreadTime', 'ScriptDuration', 'RecalcStyleDuration',
                'LayoutDuration', 'DevToolsCommandDuration'];
async function metricsMs(session) {
  const {metrics} = await session.send('Performance.getMetrics');
  return Object.fromEntries(kParts.map((name) =>
      [name, metrics.find((m) => m.name === name).value * 1000]));
}

async function main() {
  const server = await serve(pageDir);
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  const rows = [];
  try {
    // Everything the page loads, each file as the server sends it and gzipped.
    {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const files = [];
      page.on('response', async (response) => {
        // The icon's data: URL is part of the page itself.
        if (response.url().startsWith('data:')) return;
        const body = await response.buffer().catch(() => Buffer.alloc(0));
        const sent = Number(response.headers()['content-length']);
        files.push({url: new URL(response.url()).pathname, raw: body.length,
                    gzip: zlib.gzipSync(body, {level: 9}).length,
                    served: Number.isFinite(sent) ? sent : body.length,
                    coding: response.headers()['content-encoding'] || 'none',
                    external: !response.url().startsWith(server.url)});
      });
      await page.goto(server.url);
      await page.waitForSelector('body[data-state=running]');
      await new Promise((resolve) => setTimeout(resolve, 200));  // the last bodies
      await context.close();
      const raw = files.reduce((sum, f) => sum + f.raw, 0);
      const gzip = files.reduce((sum, f) => sum + f.gzip, 0);
      const each = files.map((f) => `${f.url} ${(f.gzip / 1024).toFixed(1)}`).join(', ');
      rows.push(row('web_transfer_gzip', 'transfer size, everything the page loads (gzip -9)',
                    gzip / 1024,
                    `${(gzip / 1024).toFixed(1)} KB; ` +
                    `${files.length} files: ${each}; ${(raw / 1024).toFixed(1)} KB uncompressed; ` +
                    `${files.filter((f) => f.external).length} from elsewhere`));
      // As the page's server sends it (Brotli): the page itself (the document, its script
      // and its module), and beside it what the browser fetches for installing it.
      const own = new Set(['/', '/index.js', '/index.wasm']);
      const page3 = files.filter((f) => own.has(f.url));
      const served = page3.reduce((sum, f) => sum + f.served, 0);
      const others = files.filter((f) => !own.has(f.url));
      rows.push(row('web_transfer_br', 'the page as served (its document, script and module)',
                    served / 1024,
                    `${(served / 1024).toFixed(1)} KB; ` +
                    page3.map((f) => `${f.url} ${(f.served / 1024).toFixed(1)} (${f.coding})`)
                        .join(', ') +
                    `; fetched beside it for installing: ` +
                    (others.map((f) => `${f.url} ${(f.served / 1024).toFixed(1)}`).join(', ') ||
                     'nothing')));
    }

    // Navigation to the page accepting input: the window shown, the focus in the name box.
    const ready = [];
    for (let i = 0; i < repetitions; ++i) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForSelector('body[data-state=running]');
      ready.push(await page.evaluate(() =>
          performance.getEntriesByName('yaoheng-ready')[0].startTime));
      await context.close();
    }
    const readyMs = median(ready);
    rows.push(row('web_ready', 'navigation to accepting input', readyMs,
                  `${readyMs.toFixed(1)} ms; ` +
                  `${Math.min(...ready).toFixed(1)} to ${Math.max(...ready).toFixed(1)} ms`));

    // The same on throttled networks, first visit in a fresh context with the cache off,
    // compressed as the page's server sends it: Chromium's "Slow 4G" (400 ms, 1.6 Mbit/s
    // down, 750 kbit/s up), and a slower one (400 ms, 400 kbit/s each way).
    async function throttled(latency, down, up) {
      const times = [];
      for (let i = 0; i < Math.min(3, repetitions); ++i) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        const session = await page.createCDPSession();
        await session.send('Network.enable');
        await session.send('Network.setCacheDisabled', {cacheDisabled: true});
        await session.send('Network.emulateNetworkConditions', {
          offline: false, latency, downloadThroughput: down / 8, uploadThroughput: up / 8});
        await page.goto(server.url, {timeout: 60000});
        await page.waitForSelector('body[data-state=running]', {timeout: 60000});
        times.push(await page.evaluate(() =>
            performance.getEntriesByName('yaoheng-ready')[0].startTime));
        await context.close();
      }
      return times;
    }
    const slow4g = await throttled(400, 1600000, 750000);
    rows.push(row('web_ready_slow4g',
                  'navigation to accepting input, "Slow 4G" (400 ms, 1.6 Mbit/s; first visit)',
                  median(slow4g),
                  `${median(slow4g).toFixed(0)} ms; ${Math.min(...slow4g).toFixed(0)} to ` +
                  `${Math.max(...slow4g).toFixed(0)} ms`));
    const slow = await throttled(400, 400000, 400000);
    rows.push(['navigation to accepting input, 400 ms and 400 kbit/s (first visit)', 'report',
               `${median(slow).toFixed(0)} ms; ${Math.min(...slow).toFixed(0)} to ` +
               `${Math.max(...slow).toFixed(0)} ms; "正在载入" shows from 300 ms`]);

    // Click to the first line, and main-thread CPU for a whole run, on one page.
    const page = await browser.newPage();
    const session = await page.createCDPSession();
    await session.send('Performance.enable');
    await page.goto(server.url);
    await page.waitForSelector('body[data-state=running]');
    await page.evaluate(() => {
      window.__clicks = [];
      // The page's own listener is on the button; these run before and after it.
      document.addEventListener('click', (event) => {
        const entry = {input: event.timeStamp};
        window.__clicks.push(entry);
        document.addEventListener('click', () => {
          entry.drawn = performance.now();
          requestAnimationFrame((frame) => { entry.frame = frame; });
        }, {once: true});
      }, {capture: true});
    });
    await page.type('input', 'abc');
    // Clicked where the button is, by the mouse alone: page.click would also run its own
    // scripts in the page (scrolling the button into view, checking that it is visible)
    // on every run, which the page's main thread would count.
    const box = await (await page.$('button')).boundingBox();
    const cpu = [];
    const idle = [];
    for (let i = 0; i < repetitions; ++i) {
      const before = await metricsMs(session);
      const start = Date.now();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      // Watched by DOM mutation, so that the watching costs the page next to nothing.
      await page.waitForFunction(() => document.querySelectorAll('.live > div').length >= 4,
                                 {polling: 'mutation'});
      const after = await metricsMs(session);
      cpu.push(Object.fromEntries(kParts.map((name) => [name, after[name] - before[name]])));
      // The same stretch with nothing happening.
      const wall = Date.now() - start;
      const idleBefore = await taskMs(session);
      await new Promise((resolve) => setTimeout(resolve, wall));
      idle.push((await taskMs(session)) - idleBefore);
    }
    await page.waitForFunction((n) => window.__clicks.length === n && window.__clicks.every(
        (c) => c.frame !== undefined), {}, repetitions);
    const clicks = await page.evaluate(() => window.__clicks);
    const drawn = median(clicks.map((c) => c.drawn - c.input));
    const frame = median(clicks.map((c) => Math.max(c.frame, c.drawn) - c.input));
    rows.push(row('web_click', 'click to first line on the canvas (input event to drawn)', drawn,
                  `${drawn.toFixed(2)} ms`));
    rows.push(row('web_click_frame',
                  'click to the frame that shows it (input event to next animation frame)', frame,
                  `${frame.toFixed(1)} ms`));
    const part = (name) => median(cpu.map((c) => c[name]));
    const cpuMs = part('TaskDuration');
    const other = cpuMs - part('ScriptDuration') - part('RecalcStyleDuration') -
                  part('LayoutDuration');
    rows.push(row('web_cpu', 'main-thread CPU per run (TaskDuration, click to comment line)',
                  cpuMs,
                  `${cpuMs.toFixed(1)} ms; thread CPU time ${part('ThreadTime').toFixed(1)} ms; ` +
                  `script ${part('ScriptDuration').toFixed(1)}, style ` +
                  `${part('RecalcStyleDuration').toFixed(1)}, layout ` +
                  `${part('LayoutDuration').toFixed(1)}, the rest (paint, commit, input, ` +
                  `scheduling) ${other.toFixed(1)} ms; the bench's own DevTools commands in them ` +
                  `${part('DevToolsCommandDuration').toFixed(1)} ms; idle over the same time ` +
                  `${median(idle).toFixed(1)} ms`));
    await page.close();
  } finally {
    await browser.close();
    server.close();
  }
  const version = (await puppeteer.launch({executablePath: chromium, headless: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []})
      .then(async (b) => { const v = await b.version(); await b.close(); return v; }));
  console.log(`\nThe web program in ${version}, headless, ${repetitions} repetitions ` +
              '(medians):\n');
  console.log('| figure | goal | web page |');
  console.log('|---|---|---|');
  for (const [figure, goal, value] of rows) console.log(`| ${figure} | ${goal} | ${value} |`);
}

main().catch((error) => {
  console.error(`web_bench: ${error.stack || error}`);
  process.exit(1);
});
