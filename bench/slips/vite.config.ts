import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';

// Build of the payment-slips benchmark page into bench/.out/slips-dist.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: './',
  publicDir: false,
  logLevel: 'warn',
  build: {
    outDir: fileURLToPath(new URL('../.out/slips-dist', import.meta.url)),
    emptyOutDir: true,
    target: 'es2022',
  },
});
