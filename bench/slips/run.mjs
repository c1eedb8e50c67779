// Runs the payment-slips benchmark page in headless Chromium and prints the figures.
import { median, runBenchPage } from '../lib/page.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 3);

await runBenchPage('slips', async (page) => {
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
});
