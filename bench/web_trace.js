// Where a run's main-thread time goes in the page: Chromium's tracing over RUNS runs of
// "abc" (after one run not counted), each of the page's main-thread tasks inside a run
// sorted by what started it, with its wall time and its thread (CPU) time per run.
// Tracing slows every traced call, so the sums are above the bench's figure; the
// shares are what this is for.
//   node bench/web_trace.js PAGE_DIR CHROMIUM [RUNS]
'use strict';
const puppeteer = require('puppeteer-core');
const {serve} = require('../tools/serve-web.js');

const [pageDir, chromium, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 5);
const kCategories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel',
                     'v8.execute', 'blink', 'blink.user_timing', 'cc', 'input', 'accessibility'];

// Complete events of one thread, in order, from its X events and B/E pairs.
function completeEvents(events) {
  const complete = [];
  const open = [];
  for (const e of events.slice().sort((a, b) => a.ts - b.ts)) {
    if (e.ph === 'X') {
      complete.push({...e, dur: e.dur || 0});
    } else if (e.ph === 'B') {
      open.push(e);
    } else if (e.ph === 'E' && open.length) {
      const begin = open.pop();
      complete.push({...begin, dur: e.ts - begin.ts,
                     tdur: e.tts != null && begin.tts != null ? e.tts - begin.tts : undefined});
    }
  }
  return complete.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
}

// What a top-level task was for, from the events inside it.
function kindOf(task) {
  const names = new Set(task.inside.map((e) => e.name));
  const dispatched = task.inside.filter((e) => e.name === 'EventDispatch')
                         .map((e) => e.args.data.type);
  const called = task.inside.filter((e) => e.name === 'FunctionCall')
                     .map((e) => e.args.data && e.args.data.functionName).filter(Boolean);
  if (dispatched.includes('click')) return 'the click (input events, the program drawing the first line)';
  if (dispatched.length) return `input: ${[...new Set(dispatched)].join(', ')}`;
  if (names.has('TimerFire')) {
    return called.includes('resume') ? 'a pause ends (the program resumes, draws)' :
                                       'a timer of the live region (a line put in)';
  }
  if (names.has('ProxyMain::BeginMainFrame')) {
    return names.has('Commit') ? 'a frame: style, layout, paint, commit' : 'a frame with nothing to commit';
  }
  if (names.has('Receive mojo message')) return 'messages from the browser (the bench\'s DevTools commands among them)';
  return 'other tasks of the renderer (its own timers, scheduling)';
}

async function main() {
  const server = await serve(pageDir);
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []});
  try {
    const page = await browser.newPage();
    const session = await page.createCDPSession();
    await page.goto(server.url);
    await page.waitForSelector('body[data-state=running]');
    await page.type('input', 'abc');
    const box = await (await page.$('button')).boundingBox();
    const run = async () => {
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForFunction(() => document.querySelectorAll('.live > div').length >= 4,
                                 {polling: 'mutation'});
    };
    await run();
    await new Promise((resolve) => setTimeout(resolve, 500));
    const events = [];
    session.on('Tracing.dataCollected', (e) => events.push(...e.value));
    const complete = new Promise((resolve) => session.once('Tracing.tracingComplete', resolve));
    await session.send('Tracing.start', {transferMode: 'ReportEvents', traceConfig: {
      includedCategories: kCategories, excludedCategories: ['*']}});
    for (let i = 0; i < runs; ++i) {
      await page.evaluate(() => performance.mark('yaoheng-run-start'));
      await run();
      await page.evaluate(() => performance.mark('yaoheng-run-end'));
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    await session.send('Tracing.end');
    await complete;

    const mark = events.find((e) => e.name === 'yaoheng-run-start');
    const own = events.filter((e) => e.pid === mark.pid && e.tid === mark.tid);
    const times = (name) => own.filter((e) => e.name === name).map((e) => e.ts).sort((a, b) => a - b);
    const starts = times('yaoheng-run-start');
    const ends = times('yaoheng-run-end');
    const inRun = (ts) => starts.some((start, i) => ts >= start && ts <= ends[i]);
    const tasks = [];
    for (const e of completeEvents(own)) {
      const last = tasks[tasks.length - 1];
      if (last && e.ts < last.ts + last.dur) {
        last.inside.push(e);
      } else if (inRun(e.ts)) {
        tasks.push({...e, inside: []});
      }
    }
    const kinds = new Map();
    for (const task of tasks) {
      const kind = kinds.get(kindOf(task)) || {count: 0, wall: 0, cpu: 0};
      kind.count += 1;
      kind.wall += task.dur;
      kind.cpu += task.tdur || 0;
      kinds.set(kindOf(task), kind);
    }
    const perRun = (us) => (us / 1000 / runs).toFixed(2);
    const wall = tasks.reduce((sum, t) => sum + t.dur, 0);
    const cpu = tasks.reduce((sum, t) => sum + (t.tdur || 0), 0);
    console.log(`\nThe page's main thread over ${runs} runs of "abc", traced ` +
                `(${await browser.version()}), per run:\n`);
    console.log('| tasks per run | what started them | wall ms | CPU ms | share of CPU |');
    console.log('|---|---|---|---|---|');
    for (const [kind, k] of [...kinds].sort((a, b) => b[1].cpu - a[1].cpu)) {
      console.log(`| ${(k.count / runs).toFixed(1)} | ${kind} | ${perRun(k.wall)} | ` +
                  `${perRun(k.cpu)} | ${(100 * k.cpu / cpu).toFixed(0)} % |`);
    }
    console.log(`| ${(tasks.length / runs).toFixed(1)} | all | ${perRun(wall)} | ${perRun(cpu)} | 100 % |`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(`web_trace: ${error.stack || error}`);
  process.exit(1);
});
