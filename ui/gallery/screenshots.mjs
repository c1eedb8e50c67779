// Takes gallery screenshots with Debian's Chromium: serves ui/dist-gallery on a loopback port
// and shoots each (theme, width[, extra query]) into the output folder.
// Usage: npx vite build -c vite.gallery.config.ts && node ui/gallery/screenshots.mjs [out-dir]
import { createServer } from 'node:http';
import { readFile, mkdir } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const root = resolve('ui/dist-gallery');
const out = resolve(process.argv[2] ?? 'bench/.out/gallery');
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

const server = createServer(async (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  try {
    const body = await readFile(join(root, path === '/' ? 'gallery.html' : path));
    res.writeHead(200, { 'content-type': TYPES[extname(path)] ?? 'application/octet-stream' });
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const base = `http://127.0.0.1:${server.address().port}/gallery.html`;

const shots = (process.env.SHOTS ?? 'light-1440,dark-1440,light-700,dark-700').split(',');
await mkdir(out, { recursive: true });
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  for (const shot of shots) {
    const [theme, width, extra] = shot.split('-');
    const page = await browser.newPage({ viewport: { width: Number(width), height: 1000 } });
    page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') console.log(`[${shot}] console ${m.type()}: ${m.text()}`); });
    page.on('pageerror', (e) => console.log(`[${shot}] page error: ${e.message}`));
    const q = new URLSearchParams({ theme, width: Number(width) < 700 + 1 ? 'narrow' : 'wide' });
    let click = null;
    if (extra) for (const pair of extra.split('+')) { const [k, v] = pair.split('='); if (k === 'click') click = v; else q.set(k, v); }
    await page.goto(`${base}?${q}`);
    await page.waitForTimeout(400);
    if (click) {
      await page.getByRole('button', { name: click }).first().click();
      await page.waitForTimeout(300);
    }
    const file = join(out, `${shot}.png`);
    await page.screenshot({ path: file, fullPage: !extra });
    console.log(file);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
