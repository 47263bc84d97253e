import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';
import tailwindcss from '@tailwindcss/vite';

export default defineConfig({
  base: './',
  plugins: [tailwindcss()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    sourcemap: false,
    rollupOptions: {
      input: { index: 'index.html', auditfileViewer: 'auditfile-viewer.html' },
      // Radix marks its modules "use client"; that directive means nothing in a single-page bundle.
      onwarn(warning, warn) {
        if (warning.code !== 'MODULE_LEVEL_DIRECTIVE') warn(warning);
      },
      output: { entryFileNames: 'assets/[name]-[hash].js', chunkFileNames: 'assets/[name]-[hash].js' },
    },
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx', 'eslint/**/*.test.ts'],
    environment: 'node',
    env: { TZ: 'Europe/Amsterdam' },
    // Generous: a loaded build machine must not turn slow into failed (speed is measured in benchmarks).
    testTimeout: 60_000,
    // Vitest keeps a core for itself by default, which on two cores runs one test file at a time while its
    // own process mostly waits: a file's import and page set-up take longer than its tests.
    maxWorkers: availableParallelism(),
  },
});
