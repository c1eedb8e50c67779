// Runs the DataTable benchmark page in headless Chromium and prints the figures.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const root = resolve(process.argv[2]);
const ROUNDS = Number(process.env.ROUNDS ?? 15);
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

const server = createServer(async (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  try {
    const body = await readFile(join(root, path === '/' ? 'index.html' : path));
    res.writeHead(200, { 'content-type': TYPES[extname(path)] ?? 'application/octet-stream' });
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--js-flags=--expose-gc', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await page.waitForFunction(() => document.title === 'ready');
  const results = {};
  for (const [label, sortKey] of [['amount', 'debt'], ['text', 'owner']]) {
    // Warm up both sizes, then alternate so drift affects both alike.
    for (const n of [50, 5000, 50, 5000]) await page.evaluate(([n, k]) => window.benchDataTable(n, k), [n, sortKey]);
    const runs = { 50: [], 5000: [] };
    for (let i = 0; i < ROUNDS; i++) {
      for (const n of [50, 5000]) runs[n].push(await page.evaluate(([n, k]) => window.benchDataTable(n, k), [n, sortKey]));
    }
    results[label] = runs;
  }
  const fmt = (x) => x.toFixed(2).padStart(7);
  console.log(`DataTable, headless Chromium, median of ${ROUNDS} runs (ms)`);
  console.log('sort column      rows   first render    one sort    render+sort');
  for (const [label, runs] of Object.entries(results)) {
    const summary = {};
    for (const n of [50, 5000]) {
      const r = median(runs[n].map((x) => x.render));
      const s = median(runs[n].map((x) => x.sort));
      const t = median(runs[n].map((x) => x.render + x.sort));
      summary[n] = { r, s, t };
      console.log(`${label.padEnd(12)} ${String(n).padStart(8)}  ${fmt(r)}        ${fmt(s)}     ${fmt(t)}`);
    }
    console.log(`${label.padEnd(12)}    ratio  ${fmt(summary[5000].r / summary[50].r)}        ${fmt(summary[5000].s / summary[50].s)}     ${fmt(summary[5000].t / summary[50].t)}`);
  }
  const a = results.amount;
  const total = (n) => median(a[n].map((x) => x.render + x.sort));
  console.log(`RATIO 5000/50 (first render + one sort, amount column): ${(total(5000) / total(50)).toFixed(2)} (target <= 1.5)`);
} finally {
  await browser.close();
  server.close();
}
