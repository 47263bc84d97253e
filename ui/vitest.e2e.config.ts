import { defineConfig } from 'vitest/config';

// End-to-end tests: the real program in loopback mode, driven by Debian's Chromium.
export default defineConfig({
  test: {
    include: ['e2e/**/*.test.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // The program answers in its own time on a loaded machine: a wait ends as soon as the page
    // shows what the test expects, so a long limit costs nothing on a quick one.
    expect: { poll: { timeout: 15_000 } },
  },
});
