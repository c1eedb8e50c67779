// Runs the payment-slips benchmark page in headless Chromium and prints the figures.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const root = resolve(process.argv[2]);
const ROUNDS = Number(process.env.ROUNDS ?? 3);
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.otf': 'font/otf', '.ttf': 'font/ttf' };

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
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await page.waitForFunction(() => document.title === 'ready');
  const cases = [['classic, two a page', 'classic', 2], ['individual statement', 'individual', 1]];
  let builderTotal = 0;
  let rawTotal = 0;
  console.log(`Payment slips for 1,000 apartments, headless Chromium, median of ${ROUNDS} runs (ms)`);
  for (const [label, layout, perPage] of cases) {
    await page.evaluate(([l, p]) => window.benchSlips(l, p), [layout, perPage]); // warm-up: fonts fetched once
    const runs = [];
    for (let i = 0; i < ROUNDS; i++) runs.push(await page.evaluate(([l, p]) => window.benchSlips(l, p), [layout, perPage]));
    const b = median(runs.map((r) => r.builder));
    const r = median(runs.map((x) => x.raw));
    builderTotal += b;
    rawTotal += r;
    console.log(`${label.padEnd(22)} ${String(runs[0].pages).padStart(5)} pages  builder ${b.toFixed(0).padStart(6)}  raw pdf-lib ${r.toFixed(0).padStart(6)}  ratio ${(b / r).toFixed(2)}`);
  }
  console.log(`RATIO builder/raw pdf-lib (both layouts): ${(builderTotal / rawTotal).toFixed(2)} (target <= 1.5)`);
} finally {
  await browser.close();
  server.close();
}
