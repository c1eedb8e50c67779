import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// Development-only build of the component gallery (ui/gallery.html) into ui/dist-gallery.
// The product build (vite.config.ts) never includes it.
export default defineConfig({
  root: 'ui',
  base: './',
  plugins: [react()],
  publicDir: false,
  build: {
    outDir: 'dist-gallery',
    emptyOutDir: true,
    target: 'es2022',
    rollupOptions: { input: 'ui/gallery.html' },
  },
});
