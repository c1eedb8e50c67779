// Gzip size of the interface code that the sign-in route needs.
// 1. Static: the entry chunk of index.html and every chunk it imports statically.
// 2. Measured: the script files headless Chromium actually fetches to show /login
//    (lazy route chunks included), served from ui/dist by a small local server.
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import { join, extname, normalize } from 'node:path';
import { gzipSync } from 'node:zlib';

const dist = process.argv[2];
const TARGET_KB = 150;
const gz = (file) => gzipSync(readFileSync(join(dist, file)), { level: 9 }).length;
const kb = (bytes) => (bytes / 1024).toFixed(1);

function staticGraph() {
  const html = readFileSync(join(dist, 'index.html'), 'utf8');
  const entry = /<script[^>]*type="module"[^>]*src="\/([^"]+)"/.exec(html)?.[1];
  if (!entry) throw new Error('no module entry in index.html');
  const seen = new Set();
  const visit = (file) => {
    if (seen.has(file)) return;
    seen.add(file);
    const code = readFileSync(join(dist, file), 'utf8');
    const dir = file.slice(0, file.lastIndexOf('/') + 1);
    // Static forms only: `from"./x.js"` and `import"./x.js"`; never `import("./x.js")`.
    for (const m of code.matchAll(/(?:\bfrom\s*|\bimport\s*)["'](\.\.?\/[^"']+\.js)["']/g)) {
      visit(normalize(dir + m[1]).replace(/\\/g, '/'));
    }
  };
  visit(entry);
  const css = [...html.matchAll(/<link[^>]*rel="stylesheet"[^>]*href="\/([^"]+)"/g)].map((m) => m[1]);
  return { js: [...seen], css };
}

const TYPES = { '.js': 'text/javascript', '.css': 'text/css', '.html': 'text/html', '.svg': 'image/svg+xml', '.png': 'image/png', '.json': 'application/json', '.webmanifest': 'application/manifest+json' };

async function measured() {
  let chromium;
  try {
    ({ chromium } = await import('@playwright/test'));
  } catch {
    return null;
  }
  const requested = new Set();
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path === '/runtime-config.js') {
      const origin = `http://127.0.0.1:${server.address().port}`;
      res.writeHead(200, { 'content-type': 'text/javascript' });
      res.end(`window.__DOMUSVERA_CONFIG__ = { apiBase: "${origin}/api/v1", siteUrl: "${origin}" };`);
      return;
    }
    if (path.startsWith('/api/')) {
      res.writeHead(404, { 'content-type': 'application/json' });
      res.end('{"message":"Nu există."}');
      return;
    }
    let file = join(dist, normalize(path));
    if (!file.startsWith(dist) || !existsSync(file) || path === '/') file = join(dist, 'index.html');
    if (path.startsWith('/assets/') && path.endsWith('.js')) requested.add(path.slice(1));
    res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/login`, { waitUntil: 'networkidle' });
    await page.waitForTimeout(500);
    return [...requested];
  } finally {
    await browser.close();
    server.close();
  }
}

const { js, css } = staticGraph();
const staticJs = js.reduce((sum, f) => sum + gz(f), 0);
const cssSize = css.reduce((sum, f) => sum + gz(f), 0);
console.log(`entry chunk + static imports: ${js.length} files, ${kb(staticJs)} KB gzip (target ≤ ${TARGET_KB} KB)`);
for (const f of js) console.log(`  ${f}  ${kb(gz(f))} KB`);
console.log(`initial style sheet: ${kb(cssSize)} KB gzip`);
const loaded = await measured().catch((error) => {
  console.log(`measured /login load skipped: ${error.message.split('\n')[0]}`);
  return null;
});
if (loaded) {
  const size = loaded.reduce((sum, f) => sum + gz(f), 0);
  console.log(`scripts fetched to show /login in Chromium: ${loaded.length} files, ${kb(size)} KB gzip (target ≤ ${TARGET_KB} KB)`);
  for (const f of loaded.filter((f) => !js.includes(f))) console.log(`  + lazy ${f}  ${kb(gz(f))} KB`);
}
