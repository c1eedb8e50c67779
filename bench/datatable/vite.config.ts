import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

// Build of the DataTable benchmark page into bench/.out/datatable-dist.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: './',
  plugins: [react()],
  publicDir: false,
  logLevel: 'warn',
  build: {
    outDir: fileURLToPath(new URL('../.out/datatable-dist', import.meta.url)),
    emptyOutDir: true,
    target: 'es2022',
  },
});
