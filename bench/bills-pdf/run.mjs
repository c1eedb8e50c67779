// Runs the payment-list benchmark page in headless Chromium and prints the figures: the builder against
// plain pdf-lib, then the viewer scrolled through the default list from top to bottom.
import { median, runBenchPage } from '../lib/page.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 3);

await runBenchPage('bills-pdf', async (page) => {
  const cases = [['default options', 'oficial'], ['Casaris layout', 'casaris']];
  let builderTotal = 0;
  let rawTotal = 0;
  console.log(`Payment list for 1,000 apartments, headless Chromium, median of ${ROUNDS} runs (ms)`);
  for (const [label, format] of cases) {
    await page.evaluate((f) => window.benchList(f), format); // warm-up: writer and fonts loaded once
    const runs = [];
    for (let i = 0; i < ROUNDS; i++) runs.push(await page.evaluate((f) => window.benchList(f), format));
    const b = median(runs.map((r) => r.builder));
    const r = median(runs.map((x) => x.raw));
    builderTotal += b;
    rawTotal += r;
    console.log(`${label.padEnd(18)} ${String(runs[0].pages).padStart(4)} pages  builder ${b.toFixed(0).padStart(6)}  raw pdf-lib ${r.toFixed(0).padStart(6)}  ratio ${(b / r).toFixed(2)}`);
  }
  console.log(`RATIO builder/raw pdf-lib (both layouts): ${(builderTotal / rawTotal).toFixed(2)} (target <= 1.5)`);

  // The viewer: scrolled a screen at a time to the end, the canvases it holds counted after each step.
  const pages = await page.evaluate(() => window.benchViewer('oficial'));
  const alive = () => page.evaluate(() => {
    const canvases = [...document.querySelectorAll('.dv-pdf__page canvas')];
    return { count: canvases.length, pixels: canvases.reduce((s, c) => s + c.width * c.height, 0) };
  });
  let most = { count: 0, pixels: 0 };
  let steps = 0;
  const started = Date.now();
  for (;;) {
    const end = await page.evaluate(() => {
      const area = document.querySelector('.dv-pdf__area');
      area.scrollTop += area.clientHeight * 0.8;
      return area.scrollTop + area.clientHeight >= area.scrollHeight - 1;
    });
    steps += 1;
    // Long enough for the pages that came into view to be drawn and those far behind to be cleared.
    await page.waitForTimeout(120);
    const now = await alive();
    most = { count: Math.max(most.count, now.count), pixels: Math.max(most.pixels, now.pixels) };
    if (end) break;
  }
  const last = await alive();
  console.log(
    `Viewer, default list: ${pages} pages scrolled in ${steps} steps (${((Date.now() - started) / 1000).toFixed(1)} s); ` +
      `canvases alive at most ${most.count} (${(most.pixels / 1e6).toFixed(1)} M pixels), ${last.count} at the end`,
  );
  console.log(`BOUNDED canvases alive while scrolling: ${most.count} of ${pages} pages (bounded when far below the page count)`);
}, { viewport: { width: 1100, height: 900 } });
