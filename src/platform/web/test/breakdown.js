// Where the time to the first screen goes, load by load with an empty cache as
// bench.js loads: milestones read in the page (its response, the screen shown
// and painted, the program's fetch, compile and instantiation, its first
// frame) as medians and as medians of the steps between them; with --trace,
// also the busy time of the page's main thread from chromium's trace, which
// slows everything by itself.
// Usage: taskset -c 0,1 node breakdown.js [--trace] [loads]  (after the web build; QOLT_SITE names another;
// QOLT_TRACE=file.json keeps the last load's trace)
'use strict';
const fs = require('node:fs');
const h = require('./harness');

const TRACING = process.argv.includes('--trace');
const LOADS = Number(process.argv.slice(2).find((arg) => /^\d+$/.test(arg)) || 11);
const median = (values) => {
  const sorted = values.filter((v) => v !== null && v !== undefined && !Number.isNaN(v)).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};

// Notes each milestone once, in the page's clock and as a mark in its trace.
function instrument(page) {
  return page.evaluateOnNewDocument(() => {
    const at = {};
    window.__at = at;
    const mark = (name) => {
      if (at[name] !== undefined) return;
      at[name] = performance.now();
      performance.mark('qolt: ' + name);
    };
    mark('first script');
    const compileStreaming = WebAssembly.compileStreaming;
    WebAssembly.compileStreaming = function (...args) {
      mark('compile asked');
      const made = compileStreaming.apply(this, args);
      made.then(() => mark('compiled'), () => {});
      return made;
    };
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = function (...args) {
      mark('instantiate asked');
      const made = instantiate.apply(this, args);
      made.then(() => mark('instantiated'), () => {});
      return made;
    };
    const instantiateStreaming = WebAssembly.instantiateStreaming;
    WebAssembly.instantiateStreaming = function (...args) {
      mark('compile asked');
      mark('instantiate asked');
      const made = instantiateStreaming.apply(this, args);
      made.then(() => { mark('compiled'); mark('instantiated'); }, () => {});
      return made;
    };
    let create;
    Object.defineProperty(window, 'createQolt', {
      configurable: true,
      get: () => create,
      set: (value) => {
        mark('program script run');
        create = (instance) => {
          mark('module created');
          const present = instance.qoltPresent;
          instance.qoltPresent = (frame) => { mark('first present'); return present(frame); };
          return value(instance);
        };
      },
    });
    // As bench.js: the title in the document and in sight, then the frame that paints it.
    new MutationObserver(() => {
      const screen = document.getElementById('screen');
      if (!screen || screen.textContent.trim() === '' || at['title in sight'] !== undefined ||
          !screen.checkVisibility({visibilityProperty: true})) return;
      mark('title in sight');
      requestAnimationFrame(() => {
        mark('its frame begun');
        scheduler.postTask(() => mark('title painted'), {priority: 'user-blocking'});
      });
    }).observe(document, {childList: true, subtree: true, characterData: true, attributes: true});
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.name === 'first-contentful-paint') at['first contentful paint'] = entry.startTime;
      }
    }).observe({type: 'paint', buffered: true});
    document.addEventListener('DOMContentLoaded', () => mark('DOMContentLoaded'));
  });
}

const TRACE_CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.wasm',
                          'disabled-by-default-v8.wasm.detailed', 'blink', 'loading', 'toplevel',
                          'blink.user_timing'];

// Busy time on the renderer's main thread until `until` (trace microseconds), by kind of event.
function mainThreadTime(events, main, from, until) {
  if (!main) return {};
  const sums = {};
  const names = {
    ParseHTML: 'parse HTML', EvaluateScript: 'scripts (compile and run)', 'v8.compile': 'JS compile',
    FunctionCall: 'JS calls', RunMicrotasks: 'microtasks', UpdateLayoutTree: 'style', Layout: 'layout',
    Paint: 'paint', 'PrePaint': 'pre-paint', Layerize: 'layerize', 'v8.wasm.compileLazy': 'wasm lazy compile',
  };
  for (const e of events) {
    if (e.pid !== main.pid || e.tid !== main.tid || e.ph !== 'X' || e.ts > until || e.ts < from) continue;
    const name = names[e.name];
    if (name) sums[name] = (sums[name] || 0) + Math.min(e.dur, until - e.ts) / 1000;
  }
  return sums;
}

async function load(browser) {
  const {context, page, server, url} = await h.coldPage(browser, instrument, process.env.QOLT_GZIP === '1');
  try {
    if (TRACING) await page.tracing.start({categories: TRACE_CATEGORIES});
    await page.goto(url);
    await page.waitForFunction(() => window.__at['title painted'] !== undefined && window.__at['first present'] !== undefined,
                               {timeout: 10000});
    const at = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      const wasm = performance.getEntriesByType('resource').find((r) => r.name.endsWith('qolt.wasm'));
      return {
        ...window.__at,
        'page: first byte': nav.responseStart, 'page: last byte': nav.responseEnd,
        'wasm: asked': wasm && wasm.startTime, 'wasm: first byte': wasm && wasm.responseStart,
        'wasm: last byte': wasm && wasm.responseEnd,
      };
    });
    server.close();
    if (!TRACING) return {at, busy: {}};
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString());
    if (process.env.QOLT_TRACE) fs.writeFileSync(process.env.QOLT_TRACE, JSON.stringify(trace));
    const events = trace.traceEvents;
    // The trace's clock against the page's, by the first mark.
    const first = events.find((e) => e.name === 'qolt: first script');
    const origin = first ? first.ts - at['first script'] * 1000 : 0;
    const until = first ? origin + at['title painted'] * 1000 : Infinity;
    return {at, busy: mainThreadTime(events, first, origin, until)};
  } finally {
    await context.close();
  }
}

(async () => {
  const launched = await h.launch();
  if (!launched.browser) throw new Error(launched.reason);
  const runs = [];
  try {
    for (let i = 0; i < LOADS; i++) runs.push(await load(launched.browser));
  } finally {
    await launched.close();
  }
  const names = [...new Set(runs.flatMap((r) => Object.keys(r.at)))];
  const rows = names.map((name) => [name, median(runs.map((r) => r.at[name]))]).sort((a, b) => a[1] - b[1]);
  console.log(`milestones, ms from navigation (median of ${LOADS} cold loads), and the step from the one before:`);
  rows.forEach(([name, value], i) => {
    const step = i ? median(runs.map((r) => r.at[name] - r.at[rows[i - 1][0]])) : value;
    console.log(`  ${value.toFixed(1).padStart(7)}  ${step.toFixed(1).padStart(6)}  ${name}`);
  });
  if (!TRACING) return;
  const kinds = [...new Set(runs.flatMap((r) => Object.keys(r.busy)))];
  console.log('main thread busy from the first script until the title is painted, ms (median, traced):');
  for (const kind of kinds) console.log(`  ${median(runs.map((r) => r.busy[kind] || 0)).toFixed(1).padStart(7)}  ${kind}`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
