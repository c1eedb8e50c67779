// The Vite build of a benchmark's own page: bench/<name>/index.html into bench/.out/<name>-dist.
import { defineConfig, type PluginOption, type UserConfig } from 'vite';
import { fileURLToPath } from 'node:url';

export function benchPageConfig(name: string, plugins: PluginOption[] = []): UserConfig {
  return defineConfig({
    root: fileURLToPath(new URL(`../${name}/`, import.meta.url)),
    base: './',
    plugins,
    publicDir: false,
    logLevel: 'warn',
    build: {
      outDir: fileURLToPath(new URL(`../.out/${name}-dist`, import.meta.url)),
      emptyOutDir: true,
      target: 'es2022',
    },
  });
}
