// Runs the DataTable benchmark page in headless Chromium and prints the figures.
import { median, runBenchPage } from '../lib/page.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 15);

await runBenchPage('datatable', async (page) => {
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
}, { gc: true, viewport: { width: 1440, height: 900 } });
