/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { entryChunkGroups } from './chunkGroups.ts';
import { initialLoadBudget } from './src/buildChecks/initialLoadBudget.ts';

// The host embeds dist/ as-is and serves it under a content security policy
// that admits no inline script: every script must be a module file under
// /assets/, so the preload polyfill (which would otherwise be emitted into the
// entry) stays off and the preload hints remain plain <link> elements.
export default defineConfig({
  base: '/',
  plugins: [react(), tailwindcss(), initialLoadBudget()],
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: { codeSplitting: { includeDependenciesRecursively: false, groups: entryChunkGroups } },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['src/test-support/setup.ts'],
    // Tests that load the whole shell afresh take a while on a busy or small machine.
    testTimeout: 30_000,
    clearMocks: true,
    restoreMocks: true,
    unstubGlobals: true,
  },
});
